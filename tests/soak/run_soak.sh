#!/bin/sh
# A long random-input run through every scene: it must end cleanly and visit all four scenes.
# Usage: run_soak.sh HEADLESS FRAMES WORKDIR
set -eu
HEADLESS=$1
FRAMES=$2
WORK=$3
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
/usr/bin/python3 "$HERE/make_script.py" --frames "$FRAMES" "$WORK/soak-input.txt"
"$HEADLESS" --frames "$FRAMES" --seed 99 --input "$WORK/soak-input.txt" \
  --trace "$WORK/soak-trace.jsonl" --trace-ops change_scene
/usr/bin/python3 - "$WORK/soak-trace.jsonl" "$FRAMES" <<'PY'
import json, sys
path, frames = sys.argv[1], int(sys.argv[2])
scenes, lines = {}, 0
for line in open(path):
    record = json.loads(line)
    lines += 1
    scenes[record["scene"]] = scenes.get(record["scene"], 0) + 1
print("soak: %d frames, frames per scene: %s" % (lines, scenes))
assert lines == frames, "the run ended early"
missing = {"CMenuScene", "CGameScene", "CResultScene", "CConfigScene"} - set(scenes)
assert not missing, "scenes never visited: %s" % missing
PY
