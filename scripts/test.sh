#!/bin/sh
# One command to test: install what is needed, build everything, run every test.
# Every setting the test build needs is given here, so a build/ configured otherwise before (by
# hand, say) is set right again; a run in which no test ran is a failure.
# Usage: scripts/test.sh   (PELMARK_JOBS=N: parallel jobs, default all cores)
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 0 ] || { echo "usage: scripts/test.sh (no arguments)" >&2; exit 2; }
JOBS=${PELMARK_JOBS:-$(nproc)}
scripts/install-deps.sh build test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMARK_BUILD_TESTS=ON -DPELMARK_BUILD_BENCH=ON
cmake --build build -j"$JOBS"
cd build && ctest --output-on-failure --no-tests=error -j"$JOBS"
