#!/bin/sh
# Source hygiene: clang-format and clang-tidy over the game and platform sources, and ESLint
# (.eslintrc.js) over the page's modules, its service worker and the browser tests.
# Usage: scripts/lint.sh [build-dir-with-compile_commands]   (default: build-lint/, configured here)
#   PELMARK_JOBS=N   clang-tidy runs side by side (default all cores)
set -eu
cd "$(dirname "$0")/.."
[ $# -le 1 ] || { echo "usage: scripts/lint.sh [build-dir-with-compile_commands]" >&2; exit 2; }
BUILD=${1:-build-lint}
JOBS=${PELMARK_JOBS:-$(nproc)}
if [ ! -f "$BUILD/compile_commands.json" ]; then
  # clang-tidy reads the compile commands; configure with clang so every flag is one it knows.
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD" -DPELMARK_BUILD_BENCH=OFF >/dev/null
fi
# Of the ports' files (src/platform/ports/), those the native build compiles: what the Linux port's
# lists name (scripts/check-layers.py reads them), and the headers of the folders it draws on. The
# browser's and Windows' own files are compiled only by their cross builds (no compile commands here).
NATIVE_PORT_FILES=$(python3 scripts/check-layers.py --port-files linux)
FILES=$(git ls-files 'src/*.cpp' 'src/*.h' | grep -v '^src/platform/ports/' || true)
FILES="$FILES $NATIVE_PORT_FILES $(git ls-files 'src/platform/ports/linux/*.h' 'src/platform/ports/shared/*.h')"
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
  xargs -P"$JOBS" -n1 clang-tidy -p "$BUILD" --quiet
echo "lint: eslint"
# Debian's eslint finds its own modules under /usr/share/nodejs (the machine's node may be another).
# shellcheck disable=SC2046
NODE_PATH=/usr/share/nodejs eslint --max-warnings 0 -f unix $(git ls-files 'packaging/web/*.js' 'tests/web/*.js' 'tests/web/**/*.js' | sort -u)
echo "lint: clean"
