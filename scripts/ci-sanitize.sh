#!/bin/sh
# Everything built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (the
# "sanitize" preset, build-sanitize/), then the whole test suite under it, including the fault runs
# and the random-input soak at 100000 frames. Any sanitizer report fails the run.
# Usage: scripts/ci-sanitize.sh [extra ctest arguments]   (PELMARK_JOBS=N: parallel jobs, default all cores)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
SOAK_FRAMES=${PELMARK_SOAK_FRAMES:-100000}
JOBS=${PELMARK_JOBS:-$(nproc)}
cmake --preset sanitize -DPELMARK_SOAK_FRAMES="$SOAK_FRAMES"
cmake --build --preset sanitize -j"$JOBS"
ctest --preset sanitize -j"$JOBS" --no-tests=error "$@"
