#!/usr/bin/python3
"""Scripted headless runs of the game with damaged or missing data files.

Each run plays tour.input (the sound room, a whole game, the result screen, back to the title) or,
where a short run says enough, only its first SHORT_PASSES passes (the sound room and the play
scene's first frames). Every run must exit 0 within its time limit; a full run must reach the
result screen and return to the title; a missing file must never be drawn or played. A start
without any picture says so on stderr, naming the folder it looked in; a file or two missing
does not.

  run_faults.py MODE --headless BIN --assets DIR --work DIR
  MODE: empty      no pic/ and sound/ at all
        missing    each asset removed in turn (short runs)
        rotation   every asset missing in one of ROTATION full runs (files k, k+N, k+2N, ...)
        truncated  every asset cut to half its length
        corrupt    every asset with random bytes overwritten (fixed seeds)
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOUR = os.path.join(HERE, "tour.input")
FULL_PASSES = 3540      # the tour ends back on the title at about pass 3502
SHORT_PASSES = 300      # the sound room, then the countdown and the first play frames with a shot
ROTATION = 6
NO_PICTURES = "none of the game's pictures were found"
TIMEOUT = int(os.environ.get("PELMARK_FAULT_TIMEOUT", "240"))  # seconds per run (sanitizer builds are slow)
OPS = "change_scene,draw_image,play_sound,movie"

failures = []


def asset_files(assets):
    files = []
    for sub in ("pic", "sound"):
        for name in sorted(os.listdir(os.path.join(assets, sub))):
            files.append(f"{sub}/{name}")
    return files


def make_data(assets, work, name, drop=(), alter=None):
    """A copy of the assets in work/name without the files in drop, each kept file passed
    through alter(relpath, bytes) -> bytes."""
    root = os.path.join(work, name)
    shutil.rmtree(root, ignore_errors=True)
    for sub in ("pic", "sound"):
        os.makedirs(os.path.join(root, sub))
    for rel in asset_files(assets):
        if rel in drop:
            continue
        src = os.path.join(assets, rel)
        if alter is None:
            shutil.copyfile(src, os.path.join(root, rel))
        else:
            with open(src, "rb") as f:
                data = f.read()
            with open(os.path.join(root, rel), "wb") as f:
                f.write(alter(rel, data))
    return root


def run(headless, data, work, label, passes, missing=(), no_pictures=False):
    trace = os.path.join(work, "trace.jsonl")
    cmd = [headless, "--frames", str(passes), "--seed", "17", "--data", data, "--input", TOUR,
           "--trace", trace, "--trace-ops", OPS]
    start = time.monotonic()
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        failures.append(f"{label}: no exit within {TIMEOUT} s (hang)")
        return
    took = time.monotonic() - start
    if proc.returncode != 0:
        tail = proc.stderr.decode(errors="replace")[-3000:]
        failures.append(f"{label}: exit code {proc.returncode}\n{tail}")
        return
    err = proc.stderr.decode(errors="replace")
    if no_pictures and not (NO_PICTURES in err and data in err):
        failures.append(f"{label}: no word on stderr that no picture was found in {data}:\n{err[-2000:]}")
    if not no_pictures and NO_PICTURES in err:
        failures.append(f"{label}: says no picture was found though the pictures are there")
    scenes, used, last = [], set(), None
    with open(trace) as f:
        for line in f:
            record = json.loads(line)
            if record["scene"] != last:
                scenes.append(record["scene"])
                last = record["scene"]
            for e in record.get("events", []):
                if "file" in e and e["op"] in ("draw_image", "play_sound", "movie"):
                    used.add(e["file"])
    want = ["CMenuScene", "CConfigScene", "CMenuScene", "CGameScene"]
    if passes >= FULL_PASSES:
        want += ["CResultScene", "CMenuScene"]
    if scenes != want:
        failures.append(f"{label}: scenes {scenes}, expected {want}")
    drawn = sorted(used & set(missing))
    if drawn:
        failures.append(f"{label}: missing files drawn or played: {drawn}")
    print(f"  {label}: ok in {took:.1f} s", flush=True)


def truncate(_rel, data):
    return data[: len(data) // 2]


def corrupter(seed):
    def alter(rel, data):
        rng = random.Random(f"{seed}:{rel}")
        buf = bytearray(data)
        for _ in range(max(8, len(buf) // 200)):
            buf[rng.randrange(len(buf))] = rng.randrange(256)
        return bytes(buf)
    return alter


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["empty", "missing", "rotation", "truncated", "corrupt"])
    ap.add_argument("--headless", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    work = os.path.join(a.work, a.mode)
    os.makedirs(work, exist_ok=True)
    files = asset_files(a.assets)
    print(f"{a.mode}: {len(files)} asset files", flush=True)

    if a.mode == "empty":
        empty = os.path.join(work, "empty")
        shutil.rmtree(empty, ignore_errors=True)
        os.makedirs(empty)
        run(a.headless, empty, work, "no pic/ and no sound/", FULL_PASSES, missing=files, no_pictures=True)
    elif a.mode == "missing":
        for rel in files:
            data = make_data(a.assets, work, "data", drop={rel})
            run(a.headless, data, work, f"without {rel}", SHORT_PASSES, missing={rel})
    elif a.mode == "rotation":
        for k in range(ROTATION):
            drop = set(files[k::ROTATION])
            data = make_data(a.assets, work, "data", drop=drop)
            run(a.headless, data, work, f"group {k + 1}/{ROTATION} missing ({len(drop)} files)", FULL_PASSES,
                missing=drop)
    elif a.mode == "truncated":
        data = make_data(a.assets, work, "data", alter=truncate)
        run(a.headless, data, work, "every file cut to half", FULL_PASSES)
    else:
        for seed in (1, 2):
            data = make_data(a.assets, work, "data", alter=corrupter(seed))
            run(a.headless, data, work, f"random bytes overwritten (seed {seed})", FULL_PASSES)

    for failure in failures:
        print("FAIL " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
