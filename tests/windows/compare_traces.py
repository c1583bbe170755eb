#!/usr/bin/python3
"""Compares two headless traces byte for byte; on a difference, names the first frame that differs
and shows its first differing event from each side.

Usage: compare_traces.py EXPECTED ACTUAL [--names LINUX WINDOWS]"""
import argparse
import json
import sys


def short(text, limit=300):
    return text if len(text) <= limit else text[:limit] + "..."


def first_difference(a_lines, b_lines, a_name, b_name):
    for i in range(max(len(a_lines), len(b_lines))):
        a = a_lines[i] if i < len(a_lines) else None
        b = b_lines[i] if i < len(b_lines) else None
        if a == b:
            continue
        if a is None or b is None:
            longer, name = (b, b_name) if a is None else (a, a_name)
            return f"line {i + 1}: only {name} has it: {short(longer.decode(errors='replace'))}"
        try:
            fa, fb = json.loads(a), json.loads(b)
        except ValueError:
            return f"line {i + 1} differs and is not JSON:\n  {a_name}: {short(a)}\n  {b_name}: {short(b)}"
        out = [f"first differing frame: {fa.get('frame')} (line {i + 1}, scene {fa.get('scene')} / {fb.get('scene')})"]
        ea, eb = fa.get("events", []), fb.get("events", [])
        for k in range(max(len(ea), len(eb))):
            x = ea[k] if k < len(ea) else None
            y = eb[k] if k < len(eb) else None
            if x != y:
                out.append(f"  event {k}: {a_name}: {short(json.dumps(x))}")
                out.append(f"  event {k}: {b_name}: {short(json.dumps(y))}")
                break
        else:
            # Same events, different bytes: the numbers are written differently.
            out.append(f"  {a_name}: {short(a.decode(errors='replace'))}")
            out.append(f"  {b_name}: {short(b.decode(errors='replace'))}")
        return "\n".join(out)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("expected")
    parser.add_argument("actual")
    parser.add_argument("--names", nargs=2, default=["expected", "actual"])
    a = parser.parse_args()
    with open(a.expected, "rb") as f:
        a_lines = f.read().splitlines()
    with open(a.actual, "rb") as f:
        b_lines = f.read().splitlines()
    if not a_lines:
        sys.exit(f"compare_traces: {a.expected} is empty")
    diff = first_difference(a_lines, b_lines, *a.names)
    if diff is None:
        print(f"compare_traces: identical, {len(a_lines)} frames")
        return
    print(f"compare_traces: the traces differ\n{diff}")
    sys.exit(1)


if __name__ == "__main__":
    main()
