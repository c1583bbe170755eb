#!/usr/bin/env bash
# Builds the libraries the Windows version links (SDL2, SDL2_image, SDL2_ttf with FreeType, libogg,
# libvorbis, giflib, and libcurl for the score board) for 64-bit Windows with Debian's MinGW-w64 cross compiler, from Debian's own
# source packages, as static libraries.
#
#   scripts/build-windows-deps.sh          # builds what is missing, reuses what is there
#   PELMARK_WINDOWS_PREFIX=DIR ...         # where they are installed (default ~/.cache/pelmark-windows-deps)
#   PELMARK_WINDOWS_DEPS_BUILD=DIR ...     # scratch folder (default build-windows-deps/ in the source tree)
#   PELMARK_WINDOWS_JOBS=N ...             # parallel compile jobs (default PELMARK_JOBS, or all cores)
#   PELMARK_WINDOWS_FORCE=1 ...            # rebuild everything
#
# Needs g++-mingw-w64-x86-64-posix and dpkg-dev. The compilers and the CMake toolchain are the ones
# the game itself is built with (cmake/windows.cmake).
set -euo pipefail
(($# == 0)) || { echo "usage: scripts/build-windows-deps.sh (no arguments; see the variables above)" >&2; exit 2; }

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PREFIX=${PELMARK_WINDOWS_PREFIX:-$HOME/.cache/pelmark-windows-deps}
WORK=${PELMARK_WINDOWS_DEPS_BUILD:-$ROOT/build-windows-deps}
JOBS=${PELMARK_WINDOWS_JOBS:-${PELMARK_JOBS:-$(nproc)}}
# Bump when the way a library is configured changes, so existing prefixes get rebuilt.
RECIPE=1

PACKAGES=(libsdl2 libsdl2-image libsdl2-ttf freetype libogg libvorbis giflib curl)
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

build_giflib() {
  build_giflib_with "$HOST-gcc-posix" "$HOST-ar" $CFLAGS_WIN
}

# libcurl for the score board: HTTP and HTTPS only, TLS by Windows' own Schannel (no OpenSSL to
# ship), no compression, IDN, PSL or SSH, so the library needs nothing but Windows' DLLs.
build_curl() {
  local src; src=$(fetch_source curl)
  cmake_build curl "$src" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DBUILD_LIBCURL_DOCS=OFF \
    -DBUILD_STATIC_LIBS=ON -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_USE_MBEDTLS=OFF -DCURL_USE_WOLFSSL=OFF -DCURL_USE_GNUTLS=OFF -DCURL_USE_BEARSSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DCURL_USE_GSSAPI=OFF \
    -DENABLE_UNIX_SOCKETS=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DENABLE_UNICODE=ON
}

# Order matters: SDL2 before its add-ons, freetype before SDL2_ttf, libogg before libvorbis; the
# five chains build side by side.
deps_run_recipes libsdl2,libsdl2-image freetype libogg,libvorbis giflib curl -- libsdl2-ttf
