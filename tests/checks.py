"""What the script-driven checkers share: failed checks gathered and reported together, so one
failure does not hide the rest, and the headless runner's JSON Lines trace read and searched.

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from checks import check, events, read_trace, report
"""
import json

FAILURES = []


def check(cond, message):
    """Notes `message` as a failure unless `cond` holds; returns `cond`."""
    if not cond:
        FAILURES.append(message)
    return cond


def expect_eq(got, want, what):
    return check(got == want, f"{what}: got {got!r}, want {want!r}")


def read_trace(path):
    """Every line of a trace file, as the runner wrote them."""
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def events(line, op):
    """The events of kind `op` in one trace line."""
    return [e for e in line["events"] if e["op"] == op]


def report(name="checks"):
    """Prints every failure, then the verdict; the exit status (1 when anything failed)."""
    for failure in FAILURES:
        print("FAIL:", failure)
    print(f"{name}: ok" if not FAILURES else f"{name}: {len(FAILURES)} check(s) failed")
    return 1 if FAILURES else 0
