#!/bin/sh
# One command to play: install what is needed, build, start the game.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPELMARK_BUILD_TESTS=OFF -DPELMARK_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)" --target pelmark
exec build/src/pelmark
