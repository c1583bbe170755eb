#!/bin/sh
# One command to play: install what is needed, build, start the game.
# The game builds in its own folder, build-play/, so that playing and testing (scripts/test.sh, in
# build/) never undo each other's settings, whichever runs first.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DPELMARK_BUILD_TESTS=OFF -DPELMARK_BUILD_BENCH=OFF
cmake --build build-play -j"$(nproc)" --target pelmark
exec build-play/src/pelmark "$@"
