#!/usr/bin/env bash
# Builds the browser version of Pelmark! into build-web/: pelmark.html and its modules (page/),
# pelmark.js, pelmark.wasm (the game's code, with WebAssembly SIMD), pelmark-scalar.wasm (the same
# without SIMD, for the browsers that lack it; built in build-web/scalar/), pelmark.data (the title's
# pictures and sounds, and the fonts), pelmark-play.data (what the play scene opens) and
# pelmark-rest.data (the other pictures, sounds and movies), which the page fetches one after the
# other while the title shows, and what makes it an installable app that plays offline: sw.js (the
# service worker, stamped with this build's version), pelmark.webmanifest and its icons. Builds the
# WebAssembly libraries first when they are not there yet (scripts/build-web-deps.sh, about ten
# minutes once; reused after that).
#
#   scripts/build-web.sh [--install-packages] [--board URL]
#     --install-packages   install what the build and its test need (scripts/install-deps.sh web)
#     --board URL          the world score board the page plays for (pelmark-scores, answering the
#                          page's origin with --allow-origin); the page's ?board=URL names another.
#                          Without it the page has none unless its address names one.
#   PELMARK_WEB_BUILD=DIR    build folder (default build-web/)
#   PELMARK_WEB_PREFIX=DIR   the libraries' prefix (default ~/.cache/pelmark-web-deps)
#   PELMARK_WEB_JOBS=N       parallel jobs (default PELMARK_JOBS, or all cores)
#
# Play: node tests/web/serve.js build-web 8080, then open http://127.0.0.1:8080/pelmark.html
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${PELMARK_WEB_BUILD:-$ROOT/build-web}
JOBS=${PELMARK_WEB_JOBS:-${PELMARK_JOBS:-$(nproc)}}
export PELMARK_WEB_PREFIX=${PELMARK_WEB_PREFIX:-$HOME/.cache/pelmark-web-deps}
export PELMARK_WEB_JOBS=$JOBS
# The machine's node may not be Debian's; emscripten's tools find their modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EMCC_SKIP_SANITY_CHECK=1
# Debian's emcc runs the python3 first on the PATH; a version manager's shim there costs a few tenths
# of a second a call (and runs another Python), thousands of times in a build.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}

usage() { echo "usage: scripts/build-web.sh [--install-packages] [--board URL]" >&2; exit 2; }
install=0 board=
while (($#)); do
  case $1 in
    --install-packages) install=1 ;;
    --board) (($# >= 2)) || usage; board=$2; shift ;;
    --board=*) board=${1#--board=} ;;
    *) usage ;;
  esac
  shift
done
if [[ -n $board && ! $board =~ ^https?://[^\"\<\>\&[:space:]]+$ ]]; then
  echo "build-web: --board wants an http:// or https:// address, not '$board'" >&2
  exit 2
fi
((install == 0)) || "$ROOT/scripts/install-deps.sh" web
for tool in emcc emcmake cmake; do
  command -v "$tool" >/dev/null ||
    { echo "build-web: $tool not found; run scripts/install-deps.sh web (or pass --install-packages)" >&2; exit 1; }
done

"$ROOT/scripts/build-web-deps.sh"

mkdir -p "$BUILD"
emcmake cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
  -DPELMARK_WEB_PREFIX="$PELMARK_WEB_PREFIX" -DPELMARK_WEB_BOARD="$board" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" >"$BUILD/configure.log" 2>&1 ||
  { tail -n 30 "$BUILD/configure.log" >&2; exit 1; }
cmake --build "$BUILD" -j "$JOBS" --target pelmark_web_app

cd "$BUILD"
# Every file the page is made of (packaging/web/page_files.txt).
while read -r f; do
  [[ -f $f ]] || { echo "build-web: $f was not produced" >&2; exit 1; }
done < <(python3 "$ROOT/packaging/web/page_files.py" "$ROOT/packaging/web/page_files.txt")
echo "build-web: $BUILD/pelmark.html"
for f in pelmark.wasm pelmark-scalar.wasm pelmark.js pelmark.data pelmark-play.data pelmark-rest.data; do
  printf '  %-19s %8d KiB (gzip %d KiB)\n' "$f" $(($(stat -c %s "$f") / 1024)) $(($(gzip -9c "$f" | wc -c) / 1024))
done
