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

log() { printf '[web-deps] %s\n' "$*" >&2; }
die() { printf '[web-deps] error: %s\n' "$*" >&2; exit 1; }

for tool in emcc emcmake emar cmake apt-get dpkg-source; do
  command -v "$tool" >/dev/null || die "$tool not found (apt-get install emscripten dpkg-dev cmake)"
done

mkdir -p "$PREFIX/stamps" "$WORK"

done_stamp() { echo "$PREFIX/stamps/$1.done"; }
is_built() {
  [[ -z "${PELMARK_WEB_FORCE:-}" ]] && [[ -f "$(done_stamp "$1")" ]] &&
    [[ "$(cat "$(done_stamp "$1")")" == "recipe=$RECIPE" ]]
}

all_built=1
for p in "${PACKAGES[@]}"; do is_built "$p" || all_built=0; done
if [[ $all_built == 1 ]]; then
  log "all libraries present in $PREFIX"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# Sources: a private apt configuration with deb-src lines made from the system's Debian entries.
# ---------------------------------------------------------------------------------------------
APTDIR=$WORK/apt
setup_apt() {
  mkdir -p "$APTDIR/sources.list.d" "$APTDIR/lists/partial" "$APTDIR/cache/archives/partial" \
    "$APTDIR/state" "$APTDIR/preferences.d"
  : >"$APTDIR/sources.list"
  : >"$APTDIR/sources.list.d/debian-src.sources"
  local f
  # deb822 files: keep the Debian stanzas, turn them into source entries.
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk -v RS= -v ORS='\n\n' '
      /Types:[^\n]*deb/ && /debian-archive-keyring|URIs:[^\n]*\/debian(-security)?\/?(\n|$| )/ {
        gsub(/Types:[^\n]*/, "Types: deb-src"); print
      }' "$f" >>"$APTDIR/sources.list.d/debian-src.sources"
  done
  # One-line format: keep entries of Debian archives.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    awk '$1 == "deb" && $0 ~ /\/debian(-security)?\/? / { $1 = "deb-src"; print }' "$f" >>"$APTDIR/sources.list"
  done
  [[ -s "$APTDIR/sources.list" || -s "$APTDIR/sources.list.d/debian-src.sources" ]] ||
    die "no Debian entries found in /etc/apt to derive deb-src entries from"
  cat >"$APTDIR/apt.conf" <<EOF
Dir::Etc::SourceList "$APTDIR/sources.list";
Dir::Etc::SourceParts "$APTDIR/sources.list.d";
Dir::Etc::Preferences "$APTDIR/preferences";
Dir::Etc::PreferencesParts "$APTDIR/preferences.d";
Dir::State "$APTDIR/state";
Dir::State::Lists "$APTDIR/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$APTDIR/cache";
APT::Sandbox::User "root";
EOF
  export APT_CONFIG=$APTDIR/apt.conf
  if [[ ! -f "$APTDIR/updated" ]]; then
    log "updating the private source index"
    apt-get update -qq -o APT::Get::List-Cleanup=0 >&2
    touch "$APTDIR/updated"
  fi
}

# Unpacks the Debian source of package $1 under $WORK/src and prints its folder.
fetch_source() {
  local pkg=$1 dir
  dir=$(find "$WORK/src/$pkg" -maxdepth 2 -name ".pelmark-source-$pkg" -printf '%h\n' 2>/dev/null | head -n1)
  if [[ -n $dir ]]; then echo "$dir"; return; fi
  [[ -n "${APT_CONFIG:-}" ]] || setup_apt
  mkdir -p "$WORK/src/$pkg"
  log "fetching the Debian source of $pkg"
  (cd "$WORK/src/$pkg" && apt-get source -qq "$pkg" >&2)
  dir=$(find "$WORK/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
  [[ -n $dir ]] || die "apt-get source $pkg unpacked nothing"
  touch "$dir/.pelmark-source-$pkg"
  echo "$dir"
}

# ---------------------------------------------------------------------------------------------
# Builds.
# ---------------------------------------------------------------------------------------------
CFLAGS_WEB="-O2"
cmake_build() {  # name srcdir [cmake args...]
  local name=$1 src=$2; shift 2
  local bdir=$WORK/build/$name
  rm -rf "$bdir"
  log "building $name"
  nice -n 19 emcmake cmake -S "$src" -B "$bdir" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_CXX_FLAGS="$CFLAGS_WEB" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" \
    -DBUILD_SHARED_LIBS=OFF \
    "$@" >"$WORK/$name-configure.log" 2>&1 || { tail -n 40 "$WORK/$name-configure.log" >&2; die "configure of $name failed"; }
  nice -n 19 cmake --build "$bdir" -j "$JOBS" >"$WORK/$name-build.log" 2>&1 ||
    { tail -n 40 "$WORK/$name-build.log" >&2; die "build of $name failed"; }
  cmake --install "$bdir" >"$WORK/$name-install.log" 2>&1 ||
    { tail -n 20 "$WORK/$name-install.log" >&2; die "install of $name failed"; }
}

mark_built() { echo "recipe=$RECIPE" >"$(done_stamp "$1")"; }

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
  # giflib builds with a plain Makefile; its library is a handful of C files.
  local src; src=$(fetch_source giflib)
  local bdir=$WORK/build/giflib
  rm -rf "$bdir"; mkdir -p "$bdir"
  log "building giflib"
  local f objs=()
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
    [[ -f "$src/$f.c" ]] || continue
    nice -n 19 emcc $CFLAGS_WEB -c "$src/$f.c" -o "$bdir/$f.o" >>"$WORK/giflib-build.log" 2>&1 ||
      { tail -n 20 "$WORK/giflib-build.log" >&2; die "build of giflib failed"; }
    objs+=("$bdir/$f.o")
  done
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  rm -f "$PREFIX/lib/libgif.a"
  emar rcs "$PREFIX/lib/libgif.a" "${objs[@]}"
  install -m 644 "$src/gif_lib.h" "$PREFIX/include/gif_lib.h"
}

# Order matters: SDL2 before its add-ons, freetype before SDL2_ttf, libogg before libvorbis.
for p in libsdl2 libsdl2-image freetype libsdl2-ttf libogg libvorbis giflib; do
  if is_built "$p"; then
    log "$p already in $PREFIX"
    continue
  fi
  "build_$p"
  mark_built "$p"
done
log "done: libraries in $PREFIX/lib"
ls -1 "$PREFIX/lib"/*.a >&2
