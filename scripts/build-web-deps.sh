#!/usr/bin/env bash
# Builds the libraries the web version links (SDL2, SDL2_image, SDL2_ttf with FreeType, libogg,
# libvorbis, giflib) for WebAssembly, from Debian's own source packages, as static libraries.
#
#   scripts/build-web-deps.sh            # builds what is missing, reuses what is there
#   PELMARK_WEB_PREFIX=DIR ...           # where they are installed (default ~/.cache/pelmark-web-deps)
#   PELMARK_WEB_DEPS_BUILD=DIR ...       # scratch folder (default build-web-deps/ in the source tree)
#   PELMARK_WEB_JOBS=N ...               # parallel compile jobs (default 2)
#   PELMARK_WEB_FORCE=1 ...              # rebuild everything
#
# Needs Debian's emscripten and dpkg-dev (apt-get install emscripten dpkg-dev). The sources come through a
# private apt configuration with deb-src entries derived from the system's own Debian entries, so the
# system's apt set-up is left untouched. Emscripten's own "ports" (-sUSE_SDL=2 and friends) download
# from the internet and are not used.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=${PELMARK_WEB_PREFIX:-$HOME/.cache/pelmark-web-deps}
WORK=${PELMARK_WEB_DEPS_BUILD:-$ROOT/build-web-deps}
JOBS=${PELMARK_WEB_JOBS:-2}
# Bump when the way a library is configured changes, so existing prefixes get rebuilt.
RECIPE=1

# Debian source package -> what it provides.
PACKAGES=(libsdl2 libsdl2-image libsdl2-ttf freetype libogg libvorbis giflib)

# The machine's node may not be Debian's; emscripten's tools find their modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EMCC_SKIP_SANITY_CHECK=1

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
DEPS_CMAKE_ARGS=(
  -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_CXX_FLAGS="$CFLAGS_WEB"
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch")

build_libsdl2() {
  local src; src=$(fetch_source libsdl2)
  # No threads: the web build runs on the browser's main thread (Asyncify), without SharedArrayBuffer.
  cmake_build SDL2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

build_libsdl2-image() {
  local src; src=$(fetch_source libsdl2-image)
  # PNG only, read by the bundled stb_image loader (no libpng/zlib needed).
  cmake_build SDL2_image "$src" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
}

build_freetype() {
  local src; src=$(fetch_source freetype)
  cmake_build freetype "$src" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_libsdl2-ttf() {
  local src; src=$(fetch_source libsdl2-ttf)
  cmake_build SDL2_ttf "$src" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" \
    -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" \
    -DFREETYPE_INCLUDE_DIR_ft2build="$PREFIX/include/freetype2" \
    -DFREETYPE_INCLUDE_DIR_freetype2="$PREFIX/include/freetype2"
}

build_libogg() {
  local src; src=$(fetch_source libogg)
  cmake_build ogg "$src" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}

build_libvorbis() {
  local src; src=$(fetch_source libvorbis)
  cmake_build vorbis "$src" -DBUILD_TESTING=OFF \
    -DOGG_INCLUDE_DIR="$PREFIX/include" -DOGG_LIBRARY="$PREFIX/lib/libogg.a" \
    -DOgg_DIR="$PREFIX/lib/cmake/Ogg"
}

build_giflib() {
  build_giflib_with emcc emar $CFLAGS_WEB
}

# Order matters: SDL2 before its add-ons, freetype before SDL2_ttf, libogg before libvorbis.
deps_run_recipes libsdl2 libsdl2-image freetype libsdl2-ttf libogg libvorbis giflib
