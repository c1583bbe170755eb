#!/usr/bin/env bash
# Builds the libraries the Windows version links (SDL2, SDL2_image, SDL2_ttf with FreeType, libogg,
# libvorbis, giflib) for 64-bit Windows with Debian's MinGW-w64 cross compiler, from Debian's own
# source packages, as static libraries.
#
#   scripts/build-windows-deps.sh          # builds what is missing, reuses what is there
#   PELMARK_WINDOWS_PREFIX=DIR ...         # where they are installed (default ~/.cache/pelmark-windows-deps)
#   PELMARK_WINDOWS_DEPS_BUILD=DIR ...     # scratch folder (default build-windows-deps/ in the source tree)
#   PELMARK_WINDOWS_JOBS=N ...             # parallel compile jobs (default 2)
#   PELMARK_WINDOWS_FORCE=1 ...            # rebuild everything
#
# Needs g++-mingw-w64-x86-64-posix and dpkg-dev. The compilers and the CMake toolchain are the ones
# the game itself is built with (cmake/windows.cmake).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=${PELMARK_WINDOWS_PREFIX:-$HOME/.cache/pelmark-windows-deps}
WORK=${PELMARK_WINDOWS_DEPS_BUILD:-$ROOT/build-windows-deps}
JOBS=${PELMARK_WINDOWS_JOBS:-2}
# Bump when the way a library is configured changes, so existing prefixes get rebuilt.
RECIPE=1

PACKAGES=(libsdl2 libsdl2-image libsdl2-ttf freetype libogg libvorbis giflib)
HOST=x86_64-w64-mingw32

DEPS_TAG=windows-deps
DEPS_FORCE=${PELMARK_WINDOWS_FORCE:-}
# shellcheck source=scripts/lib/debian-source-deps.sh
source "$ROOT/scripts/lib/debian-source-deps.sh"

deps_require_tools "$HOST-gcc-posix" "$HOST-g++-posix" "$HOST-ar" "$HOST-windres" cmake apt-get dpkg-source \
  -- "apt-get install g++-mingw-w64-x86-64-posix dpkg-dev cmake"

if deps_all_built "${PACKAGES[@]}"; then
  log "all libraries present in $PREFIX"
  exit 0
fi

CFLAGS_WIN="-O2"
DEPS_CMAKE=(cmake)
DEPS_CMAKE_ARGS=(
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/windows.cmake"
  -DPELMARK_WINDOWS_PREFIX="$PREFIX"
  -DCMAKE_C_FLAGS="$CFLAGS_WIN" -DCMAKE_CXX_FLAGS="$CFLAGS_WIN")

build_libsdl2() {
  local src; src=$(fetch_source libsdl2)
  cmake_build SDL2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF
}

build_libsdl2-image() {
  local src; src=$(fetch_source libsdl2-image)
  # PNG only, read by the bundled stb_image loader (no libpng/zlib needed), as in the browser build.
  cmake_build SDL2_image "$src" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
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
  build_giflib_with "$HOST-gcc-posix" "$HOST-ar" $CFLAGS_WIN
}

# Order matters: SDL2 before its add-ons, freetype before SDL2_ttf, libogg before libvorbis.
deps_run_recipes libsdl2 libsdl2-image freetype libsdl2-ttf libogg libvorbis giflib
