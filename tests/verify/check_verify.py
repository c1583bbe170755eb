#!/usr/bin/python3
"""pelmark-headless --verify plays a session with only what the rules read, and pelmark-verify does the
same on the null platform (no SDL: no picture file, font or sound card of SDL's); this holds both to
the full headless run: for every input script of the tests and a long random session, the trace of
every event kind (scenes, sounds, movies, the pointer, every picture and text asked for) is byte for
byte the full run's, and both print the same lines. Then the replay road, for both programs: a
scripted run recorded with --record verifies from standard input as the script does; a replay of the
first format still verifies; one of another game's version, a damaged one and a cut one are refused
with their reason and nothing on standard output."""
import argparse
import glob
import itertools
import os
import re
import subprocess
import sys

ALL_OPS = ("change_scene,draw_image,draw_text,movie,play_sound,release_all_images,"
           "release_all_sounds,set_mouse,stop_sound")
LINE = re.compile(r"game [1-9][0-9]* cleared [0-3] passes [0-9]+ clears (-|[0-9]+(,[0-9]+)*) "
                  r"ended (result|title|running)\n")
END = re.compile(r"end passes [0-9]+ games [0-9]+\n")
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run(cmd, stdin=None):
    return subprocess.run(cmd, input=stdin, capture_output=True, timeout=1200)


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def rewrite_header(replay, header):
    """The replay with another first line, its check made again to match."""
    lines = replay.split(b"\n")
    body = header + b"\n" + b"\n".join(lines[1:-2]) + b"\n"
    passes = lines[-2].split()[2]
    return body + b"# end %s check %08x\n" % (passes, fnv1a(body))


def well_formed(out):
    lines = out.decode().splitlines(keepends=True)
    return (len(lines) >= 1 and END.fullmatch(lines[-1]) is not None
            and all(LINE.fullmatch(l) for l in lines[:-1])
            and int(lines[-1].split()[4]) == len(lines) - 1)


def both_ways(a, name, script, frames, seed):
    traces, verified = [], []
    for label, program in (("full", [a.headless]), ("verify", [a.headless, "--verify"]),
                           ("pelmark-verify", [a.verifier])):
        trace = os.path.join(a.work, "%s-%s.jsonl" % (name, label))
        r = run(program + ["--input", script, "--frames", str(frames), "--seed", str(seed),
                           "--data", a.data, "--trace", trace, "--trace-ops", ALL_OPS])
        if r.returncode != 0:
            check(False, "%s %s: exit %d: %s" % (name, label, r.returncode, r.stderr.decode()))
            return None
        with open(trace, "rb") as f:
            traces.append(f.read())
        if label != "full":
            verified.append(r.stdout)
    check(traces[0] == traces[1], "%s: the trace of --verify is the full run's (%d passes)" % (name, frames))
    check(traces[0] == traces[2], "%s: the trace of pelmark-verify is the full run's" % name)
    check(well_formed(verified[0]), "%s: --verify's lines are well formed" % name)
    check(verified[0] == verified[1], "%s: pelmark-verify prints --verify's lines" % name)
    return verified[0]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--headless", required=True)
    p.add_argument("--verifier", required=True, help="pelmark-verify")
    p.add_argument("--data", required=True)
    p.add_argument("--tests", required=True)
    p.add_argument("--soak-frames", type=int, default=20000)
    p.add_argument("--work", required=True)
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)

    for script in sorted(glob.glob(os.path.join(a.tests, "*", "*.input"))):
        name = os.path.relpath(script, a.tests).replace(os.sep, "_")
        both_ways(a, name, script, 4000, 11)

    soak = os.path.join(a.work, "soak.input")
    subprocess.run([sys.executable, os.path.join(a.tests, "soak", "make_script.py"), "--seed", "3571",
                    "--frames", str(a.soak_frames), soak], check=True)
    both_ways(a, "soak", soak, a.soak_frames, 99)

    # The replay road: record a scripted whole game, verify the recording from standard input.
    whole = os.path.join(a.tests, "game", "whole_game.input")
    replay_path = os.path.join(a.work, "whole.replay")
    r = run([a.headless, "--input", whole, "--frames", "3900", "--seed", "11", "--data", a.data,
             "--record", replay_path])
    check(r.returncode == 0, "--record writes a replay of a scripted run")
    with open(replay_path, "rb") as f:
        replay = f.read()
    from_script = run([a.headless, "--verify", "--input", whole, "--frames", "3900", "--seed", "11",
                       "--data", a.data])
    verifiers = (("pelmark-headless --verify", [a.headless, "--verify"]), ("pelmark-verify", [a.verifier]))
    for label, program in verifiers:
        from_stdin = run(program + ["--input", "-", "--data", a.data], stdin=replay)
        check(from_stdin.returncode == 0 and from_stdin.stdout == from_script.stdout and
              from_stdin.stdout.endswith(b"end passes 3900 games 1\n"),
              "%s: the recording verifies from standard input as its script does: %r" %
              (label, from_stdin.stdout))
    version = replay.split(b"\n")[0].split()[-1]
    check(replay.startswith(b"# pelmark replay 2 seed 11 game "), "the replay names its game: %r" %
          replay.split(b"\n")[0])

    traces = []
    for source in (["--input", whole, "--frames", "3900", "--seed", "11"], ["--input", replay_path]):
        trace = os.path.join(a.work, "recorded-%d.jsonl" % len(traces))
        r = run([a.headless] + source + ["--data", a.data, "--trace", trace])
        with open(trace, "rb") as f:
            traces.append(f.read() if r.returncode == 0 else None)
    check(traces[0] is not None and traces[0] == traces[1], "the recorded replay plays as its script did")

    old = rewrite_header(replay, b"# pelmark replay 1 seed 11")
    for label, program in verifiers:
        r = run(program + ["--input", "-", "--data", a.data], stdin=old)
        check(r.returncode == 0 and r.stdout == from_script.stdout,
              "%s: a replay of the first format verifies" % label)

    cases = [
        ("another game's version", rewrite_header(replay, b"# pelmark replay 2 seed 11 game 0.0.1"), 1,
         b"recorded by pelmark 0.0.1, this is pelmark " + version),
        ("a changed line", replay.replace(b"press left", b"press right", 1), 2, b"check does not match"),
        ("no end line", replay[:replay.rfind(b"# end")], 2, b"truncated"),
        ("nothing at all", b"", 2, b"not a replay"),
    ]
    for (what, text, code, says), (label, program) in itertools.product(cases, verifiers):
        r = run(program + ["--input", "-", "--data", a.data], stdin=text)
        check(r.returncode == code and r.stdout == b"" and says in r.stderr,
              "%s, %s: exit %d, nothing on stdout, says %r (%r)" % (label, what, r.returncode, says,
                                                                    r.stderr))
    for label, program in verifiers:
        r = run(program + ["--data", a.data])
        check(r.returncode == 2 and b"--verify wants" in r.stderr, "%s without a replay is refused" % label)
    r = run([a.headless, "--verify", "--input", whole, "--screenshot", "5:x.png", "--data", a.data])
    check(r.returncode == 2 and r.stdout == b"", "--verify takes no screenshot")
    # pelmark-verify takes only what verifying takes.
    for option in (["--screenshot", "5:x.png"], ["--audio-out", "x.wav"], ["--record", "x.replay"]):
        r = run([a.verifier, "--input", whole] + option)
        check(r.returncode == 2 and r.stdout == b"" and b"unknown option " + option[0].encode() in r.stderr,
              "pelmark-verify refuses %s" % option[0])
    # Without --data it finds the game's data as pelmark-headless does, from any folder.
    r = subprocess.run([a.verifier, "--input", "-"], input=replay, capture_output=True, timeout=1200,
                       cwd="/")
    check(r.returncode == 0 and r.stdout == from_script.stdout,
          "pelmark-verify run from / finds the game's data: %r %r" % (r.stdout, r.stderr))

    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
