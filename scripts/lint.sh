#!/bin/sh
# Source hygiene: clang-format and clang-tidy over the game and platform sources, and ESLint
# (.eslintrc.js) over the page's modules, its service worker and the browser tests.
# Usage: scripts/lint.sh [build-dir-with-compile_commands]   (default: build-lint/, configured here)
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build-lint}
if [ ! -f "$BUILD/compile_commands.json" ]; then
  # clang-tidy reads the compile commands; configure with clang so every flag is one it knows.
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD" -DPELMARK_BUILD_BENCH=OFF >/dev/null
fi
# The browser's and Windows' own parts (the system folders, and those of the jobs and movie libraries)
# are compiled only by their cross builds (no compile commands here).
FILES=$(git ls-files 'src/*.cpp' 'src/*.h' | grep -v '^src/platform/\(system/\(web\|windows\)\|jobs/\(web\|windows\)\|movie/web\)/')
echo "lint: clang-format"
# shellcheck disable=SC2086
clang-format --dry-run --Werror $FILES
echo "lint: clang-tidy"
# One file a run: clang-tidy 14 carries analyzer state from one file into the next and then reports
# faults that are not there. Only the files this build compiles: another system's variant of a file
# is compiled by its own build.
# shellcheck disable=SC2086
python3 -c 'import json, os, sys
built = {os.path.realpath(c["file"]) for c in json.load(open(sys.argv[1]))}
print("\n".join(f for f in sys.argv[2:] if os.path.realpath(f) in built))' "$BUILD/compile_commands.json" $FILES |
  xargs -P"$(nproc)" -n1 clang-tidy -p "$BUILD" --quiet
echo "lint: eslint"
# Debian's eslint finds its own modules under /usr/share/nodejs (the machine's node may be another).
# shellcheck disable=SC2046
NODE_PATH=/usr/share/nodejs eslint --max-warnings 0 -f unix $(git ls-files 'packaging/web/*.js' 'tests/web/*.js' 'tests/web/**/*.js' | sort -u)
echo "lint: clean"
