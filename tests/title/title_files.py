#!/usr/bin/python3
"""The page starts the game with the title's files alone (packaging/web/title_files.txt) and brings the
rest while the title shows: checks that the title opens nothing else. pelmark-headless plays the
title (left alone for a long while, and clicked about) with only the listed files in its data folder,
under strace: every file of that folder it looks for must be there, and its trace must be the one a
run with every file writes. Exits 77 (skipped) without strace.

Usage: title_files.py --bin PELMARK_HEADLESS --assets ASSETS --list TITLE_FILES --scripts DIR --work DIR"""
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


def main():
    p = argparse.ArgumentParser()
    for name in ("--bin", "--assets", "--list", "--scripts", "--work"):
        p.add_argument(name, required=True)
    args = p.parse_args()
    if shutil.which("strace") is None:
        print("title_files: skipped: strace is not installed")
        return 77
    names = read_list(args.list)
    data = os.path.join(os.path.abspath(args.work), "title-data")
    shutil.rmtree(args.work, ignore_errors=True)
    for name in names:
        source = os.path.join(args.assets, name)
        if not os.path.isfile(source):
            sys.exit(f"title_files: {args.list} names {name}, which is not in {args.assets}")
        os.makedirs(os.path.dirname(os.path.join(data, name)), exist_ok=True)
        shutil.copyfile(source, os.path.join(data, name))
    failures = []
    for script, frames in RUNS:
        what = script or "the title left alone"
        log = os.path.join(args.work, f"strace-{script or 'alone'}.log")
        title_trace = os.path.join(args.work, f"title-{script or 'alone'}.jsonl")
        whole_trace = os.path.join(args.work, f"whole-{script or 'alone'}.jsonl")
        warned = run(args, data, script, frames, title_trace, log)
        run(args, args.assets, script, frames, whole_trace)
        looked_for = set()
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                for path in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                    if path.startswith(data + "/") and "ENOENT" in line:
                        looked_for.add(os.path.relpath(path, data))
        missing = sorted(n for n in looked_for if n.startswith(("pic/", "sound/")))
        if missing:
            failures.append(f"{what}: the title looks for files that are not in {args.list}: {' '.join(missing)}")
        if warned.strip():
            failures.append(f"{what}: with the title's files alone the game says: {warned.strip()}")
        with open(title_trace, "rb") as a, open(whole_trace, "rb") as b:
            if a.read() != b.read():
                failures.append(f"{what}: the trace with the title's files alone differs from the one with "
                                f"every file ({title_trace}, {whole_trace})")
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print(f"title_files: the title keeps to the {len(names)} files of {args.list}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
