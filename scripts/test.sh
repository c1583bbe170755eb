#!/bin/sh
# One command to test: install what is needed, build everything, run every test.
# Every setting the test build needs is given here, so a build/ configured otherwise before (by
# hand, say) is set right again; a run in which no test ran is a failure.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMARK_BUILD_TESTS=ON -DPELMARK_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"
cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)"
