#!/usr/bin/env bash
# Builds the libraries the web version links (SDL2, SDL2_image, SDL2_ttf with FreeType, libogg,
# libvorbis, giflib) for WebAssembly, from Debian's own source packages, as static libraries.
#
#   scripts/build-web-deps.sh            # builds what is missing, reuses what is there
#   PELMARK_WEB_PREFIX=DIR ...           # where they are installed (default ~/.cache/pelmark-web-deps)
#   PELMARK_WEB_DEPS_BUILD=DIR ...       # scratch folder (default build-web-deps/ in the source tree)
#   PELMARK_WEB_JOBS=N ...               # parallel compile jobs (default PELMARK_JOBS, or all cores)
#   PELMARK_WEB_FORCE=1 ...              # rebuild everything
#
# Needs Debian's emscripten and dpkg-dev (apt-get install emscripten dpkg-dev). The sources come through a
# private apt configuration with deb-src entries derived from the system's own Debian entries, so the
# system's apt set-up is left untouched. Emscripten's own "ports" (-sUSE_SDL=2 and friends) download
# from the internet and are not used.
set -euo pipefail
(($# == 0)) || { echo "usage: scripts/build-web-deps.sh (no arguments; see the variables above)" >&2; exit 2; }

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=${PELMARK_WEB_PREFIX:-$HOME/.cache/pelmark-web-deps}
WORK=${PELMARK_WEB_DEPS_BUILD:-$ROOT/build-web-deps}
JOBS=${PELMARK_WEB_JOBS:-${PELMARK_JOBS:-$(nproc)}}
# Bump when the way a library is configured changes, so existing prefixes get rebuilt.
RECIPE=1

# Debian source package -> what it provides.
PACKAGES=(libsdl2 libsdl2-image libsdl2-ttf freetype libogg libvorbis giflib)

# The machine's node may not be Debian's; emscripten's tools find their modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EMCC_SKIP_SANITY_CHECK=1
# Debian's emcc runs the python3 first on the PATH; a version manager's shim there costs a few tenths
# of a second a call (and runs another Python), thousands of times in a build.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}

DEPS_TAG=web-deps
DEPS_FORCE=${PELMARK_WEB_FORCE:-}
# shellcheck source=scripts/lib/debian-source-deps.sh
source "$ROOT/scripts/lib/debian-source-deps.sh"

deps_require_tools emcc emcmake emar cmake apt-get dpkg-source -- "apt-get install emscripten dpkg-dev cmake"

if deps_all_built "${PACKAGES[@]}"; then
  log "all libraries present in $PREFIX"
  exit 0
fi

CFLAGS_WEB="-O2"
DEPS_CMAKE=(emcmake cmake)
# The libraries are optimised by the Release build type's flags (-O3 -DNDEBUG, which an -O2 before
# them would not change). Not in CMAKE_C_FLAGS: the configure checks would link each of their
# hundreds of test programs optimised, through Binaryen and the JavaScript optimiser, for nothing.
DEPS_CMAKE_ARGS=(
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch")

build_libsdl2() {
  local src; src=$(fetch_source libsdl2)
  # No threads: the web build runs on the browser's main thread (Asyncify), without SharedArrayBuffer.
  cmake_build SDL2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

build_giflib() {
  build_giflib_with emcc emar $CFLAGS_WEB
}

# Order matters: SDL2 before its add-ons, freetype before SDL2_ttf, libogg before libvorbis; the
# four chains build side by side.
deps_run_recipes libsdl2,libsdl2-image freetype libogg,libvorbis giflib -- libsdl2-ttf
