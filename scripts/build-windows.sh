#!/usr/bin/env bash
# Cross-builds the Windows version of Pelmark! with Debian's MinGW-w64 (posix threads) into
# build-windows/ and packs build-windows/pelmark-<version>-windows-x64.zip: pelmark.exe (windowed),
# pelmark-headless.exe (console), pic/, sound/, the IPA fonts with their licence, the libraries'
# licences and README.txt, and beside it build-windows/pelmark-<version>-setup.exe, the same folder as
# an installer for the current user (NSIS). Everything is linked statically: no DLL beyond Windows'
# own is needed.
# Builds the Windows libraries first when they are not there yet (scripts/build-windows-deps.sh,
# reused from ~/.cache afterwards).
#
#   scripts/build-windows.sh [--install-packages]
#     --install-packages   install what the build and its test need (scripts/install-deps.sh windows)
#   PELMARK_WINDOWS_BUILD=DIR    build folder (default build-windows/)
#   PELMARK_WINDOWS_PREFIX=DIR   the libraries' prefix (default ~/.cache/pelmark-windows-deps)
#   PELMARK_WINDOWS_JOBS=N       parallel jobs (default PELMARK_JOBS, or all cores)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${PELMARK_WINDOWS_BUILD:-$ROOT/build-windows}
JOBS=${PELMARK_WINDOWS_JOBS:-${PELMARK_JOBS:-$(nproc)}}
export PELMARK_WINDOWS_PREFIX=${PELMARK_WINDOWS_PREFIX:-$HOME/.cache/pelmark-windows-deps}
export PELMARK_WINDOWS_JOBS=$JOBS

case $#:${1:-} in
  0:) ;;
  1:--install-packages) "$ROOT/scripts/install-deps.sh" windows ;;
  *) echo "usage: scripts/build-windows.sh [--install-packages]" >&2; exit 2 ;;
esac
for tool in x86_64-w64-mingw32-g++-posix cmake python3 makensis; do
  command -v "$tool" >/dev/null ||
    { echo "build-windows: $tool not found; run scripts/install-deps.sh windows (or pass --install-packages)" >&2; exit 1; }
done

"$ROOT/scripts/build-windows-deps.sh"

mkdir -p "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/windows.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DPELMARK_WINDOWS_PREFIX="$PELMARK_WINDOWS_PREFIX" -DPELMARK_BUILD_TESTS=OFF -DPELMARK_BUILD_BENCH=OFF \
  >"$BUILD/configure.log" 2>&1 || { tail -n 30 "$BUILD/configure.log" >&2; exit 1; }
cmake --build "$BUILD" -j "$JOBS" --target windows_zip windows_installer bench_math_agreement

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
zip="$BUILD/pelmark-$version-windows-x64.zip"
[[ -f $zip ]] || { echo "build-windows: $zip was not produced" >&2; exit 1; }
setup="$BUILD/pelmark-$version-setup.exe"
[[ -f $setup ]] || { echo "build-windows: $setup was not produced" >&2; exit 1; }
for made in "$zip" "$setup"; do
  printf 'build-windows: %s (%d KiB)\n' "$made" $(($(stat -c %s "$made") / 1024))
done
