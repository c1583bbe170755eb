#!/bin/sh
# Everything built with ThreadSanitizer (the "tsan" preset, build-tsan/), then the whole test suite
# under it, including the random-input soak (PELMARK_TSAN_SOAK_FRAMES, default 20000 frames, a few
# minutes). Any race report fails the run; tests/tsan.supp silences only reports inside system
# libraries, each with the reason it is not ours.
# Usage: scripts/ci-tsan.sh [extra ctest arguments]   (PELMARK_JOBS=N: parallel jobs, default all cores)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
SOAK_FRAMES=${PELMARK_TSAN_SOAK_FRAMES:-20000}
JOBS=${PELMARK_JOBS:-$(nproc)}
cmake --preset tsan -DPELMARK_SOAK_FRAMES="$SOAK_FRAMES"
cmake --build --preset tsan -j"$JOBS"
ctest --preset tsan -j"$JOBS" --no-tests=error "$@"
