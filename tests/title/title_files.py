#!/usr/bin/python3
"""The page starts the game with the title's files alone (packaging/web/title_files.txt) and brings the
rest while the title shows, the play scene's (packaging/web/play_files.txt) first: checks that the
title opens nothing else, and with --play that a game played to its end opens nothing but those two
lists' files. pelmark-headless plays the title (left alone for a long while, and clicked about), and a
whole game up to the pass that asks for its result, with only the listed files in its data folder,
under strace: every file of that folder it looks for must be there, and its trace must be the one a
run with every file writes. Exits 77 (skipped) without strace.

Usage: title_files.py --bin PELMARK_HEADLESS --assets ASSETS --list TITLE_FILES --scripts DIR --work DIR
                      [--play PLAY_FILES --game GAME_INPUT]"""
import argparse
import os
import re
import shutil
import subprocess
import sys

OPS = "play_sound,stop_sound,change_scene,set_mouse,movie,draw_image,draw_text,release_all_images,release_all_sounds"
# (input script or None, passes): the title left alone, and the title's ripples and button played with.
RUNS = [(None, 1800), ("ripples.input", 600)]


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def run(args, data, script, frames, trace, strace_log=None):
    cmd = [args.bin, "--frames", str(frames), "--data", data, "--trace", trace, "--trace-ops", OPS]
    if script:
        cmd += ["--input", os.path.join(args.scripts, script)]
    env = None
    if strace_log:
        # Only the traced calls stop the program (seccomp), not its threads' every futex.
        cmd = ["strace", "-f", "--seccomp-bpf", "-qq", "-o", strace_log, "-e", "trace=%file"] + cmd
        # The leak checker of a sanitizer build stops the program's threads with ptrace, which strace
        # already holds; the run without strace below keeps the check.
        env = dict(os.environ)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=300, env=env)
    if result.returncode != 0:
        sys.exit(f"title_files: {' '.join(cmd)} exited with {result.returncode}: {result.stderr.strip()}")
    return result.stderr


def copy_listed(args, lists, data):
    names = []
    for path in lists:
        for name in read_list(path):
            source = os.path.join(args.assets, name)
            if not os.path.isfile(source):
                sys.exit(f"title_files: {path} names {name}, which is not in {args.assets}")
            os.makedirs(os.path.dirname(os.path.join(data, name)), exist_ok=True)
            shutil.copyfile(source, os.path.join(data, name))
            names.append(name)
    return names


def passes_to_result(args, game, work):
    """The passes of `game` up to and with the one that asks for the result scene."""
    trace = os.path.join(work, "to-result.jsonl")
    run(args, args.assets, game, 6000, trace)
    with open(trace, encoding="utf-8") as f:
        for line in f:
            if '"to":"CResultScene"' in line:
                return int(re.match(r'\{"frame":(\d+)', line).group(1)) + 1
    sys.exit(f"title_files: {game} does not reach the result within 6000 passes")


def main():
    p = argparse.ArgumentParser()
    for name in ("--bin", "--assets", "--list", "--scripts", "--work"):
        p.add_argument(name, required=True)
    p.add_argument("--play")
    p.add_argument("--game")
    args = p.parse_args()
    if bool(args.play) != bool(args.game):
        sys.exit("title_files: --play and --game go together")
    if shutil.which("strace") is None:
        print("title_files: skipped: strace is not installed")
        return 77
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    work = os.path.abspath(args.work)
    # (what, the lists, the data folder, the runs)
    stages = [("the title", [args.list], os.path.join(work, "title-data"), RUNS)]
    if args.play:
        stages.append(("play", [args.list, args.play], os.path.join(work, "play-data"),
                       [(os.path.abspath(args.game), passes_to_result(args, os.path.abspath(args.game), work))]))
    failures = []
    counts = []
    for stage, lists, data, runs in stages:
        counts.append(f"{stage}: {len(copy_listed(args, lists, data))} files")
        listed = " and ".join(lists)
        for script, frames in runs:
            what = os.path.basename(script) if script else "the title left alone"
            tag = f"{stage.replace(' ', '-')}-{os.path.basename(script) if script else 'alone'}"
            log = os.path.join(work, f"strace-{tag}.log")
            listed_trace = os.path.join(work, f"listed-{tag}.jsonl")
            whole_trace = os.path.join(work, f"whole-{tag}.jsonl")
            warned = run(args, data, script, frames, listed_trace, log)
            run(args, args.assets, script, frames, whole_trace)
            looked_for = set()
            with open(log, encoding="utf-8", errors="replace") as f:
                for line in f:
                    for path in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                        if path.startswith(data + "/") and "ENOENT" in line:
                            looked_for.add(os.path.relpath(path, data))
            missing = sorted(n for n in looked_for if n.startswith(("pic/", "sound/")))
            if missing:
                failures.append(f"{what}: {stage} looks for files that are not in {listed}: {' '.join(missing)}")
            if warned.strip():
                failures.append(f"{what}: with the files of {listed} alone the game says: {warned.strip()}")
            with open(listed_trace, "rb") as a, open(whole_trace, "rb") as b:
                if a.read() != b.read():
                    failures.append(f"{what}: the trace with the files of {listed} alone differs from the one "
                                    f"with every file ({listed_trace}, {whole_trace})")
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print(f"title_files: each keeps to its listed files ({'; '.join(counts)})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
