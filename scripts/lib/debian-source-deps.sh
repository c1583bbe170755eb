# shellcheck shell=bash
# Shared by the scripts that build the game's libraries for another platform from Debian's own
# source packages (scripts/build-web-deps.sh, scripts/build-windows-deps.sh). Sourced, not run.
#
# The caller sets, before sourcing:
#   DEPS_TAG      short name for messages ("web-deps")
#   PREFIX        where the libraries are installed (stamps go to $PREFIX/stamps)
#   WORK          scratch folder: the private apt set-up, the unpacked sources, build folders, logs
#   RECIPE        a number bumped when the recipes change, so an existing prefix gets rebuilt
#   DEPS_FORCE    non-empty: rebuild everything
# PELMARK_DEPS_NICE (environment) sets the compilers' niceness (default 19: the libraries build in the
# background of whatever else the machine does).
# and then calls deps_all_built / deps_run_recipes (chains built side by side), with its own build_libsdl2 and build_giflib defined
# (the other recipes are below).

DEPS_NICE=${PELMARK_DEPS_NICE:-19}

log() { printf '[%s] %s\n' "$DEPS_TAG" "$*" >&2; }
die() { printf '[%s] error: %s\n' "$DEPS_TAG" "$*" >&2; exit 1; }

deps_require_tools() {  # tool... (the last argument may be a hint after "--")
  local hint="" t tools=()
  while (($#)); do
    if [[ $1 == -- ]]; then hint=$2; break; fi
    tools+=("$1"); shift
  done
  for t in "${tools[@]}"; do
    command -v "$t" >/dev/null || die "$t not found${hint:+ ($hint)}"
  done
}

done_stamp() { echo "$PREFIX/stamps/$1.done"; }
is_built() {
  [[ -z "${DEPS_FORCE:-}" ]] && [[ -f "$(done_stamp "$1")" ]] &&
    [[ "$(cat "$(done_stamp "$1")")" == "recipe=$RECIPE" ]]
}
mark_built() { echo "recipe=$RECIPE" >"$(done_stamp "$1")"; }

# True when every named package is built with the current recipe.
deps_all_built() {
  local p
  for p in "$@"; do is_built "$p" || return 1; done
}

# ---------------------------------------------------------------------------------------------
# Sources: a private apt configuration with deb-src lines made from the system's Debian entries,
# so the system's apt set-up is left untouched. It is used whatever APT_CONFIG the environment holds
# (another configuration has no deb-src entries of ours).
# ---------------------------------------------------------------------------------------------
setup_apt() {
  APTDIR=$WORK/apt
  [[ ${APT_CONFIG:-} != "$APTDIR/apt.conf" || ! -f $APTDIR/apt.conf ]] || return 0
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
  cat >"$APTDIR/apt.conf" <<CONF
Dir::Etc::SourceList "$APTDIR/sources.list";
Dir::Etc::SourceParts "$APTDIR/sources.list.d";
Dir::Etc::Preferences "$APTDIR/preferences";
Dir::Etc::PreferencesParts "$APTDIR/preferences.d";
Dir::State "$APTDIR/state";
Dir::State::Lists "$APTDIR/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$APTDIR/cache";
APT::Sandbox::User "root";
CONF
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
  dir=$(find "$WORK/src/$pkg" -maxdepth 2 -name ".pelmark-source-$pkg" -printf '%h\n' 2>/dev/null | head -n1) || true
  if [[ -n $dir ]]; then echo "$dir"; return; fi
  setup_apt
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
# Configures, builds and installs one CMake project into $PREFIX as static libraries.
# DEPS_CMAKE is the configure command (an array: ("cmake") or ("emcmake" "cmake")), DEPS_CMAKE_ARGS
# the platform's own arguments (toolchain, flags), JOBS the parallel jobs.
cmake_build() {  # name srcdir [cmake args...]
  local name=$1 src=$2; shift 2
  local bdir=$WORK/build/$name
  rm -rf "$bdir"
  log "building $name"
  nice -n "$DEPS_NICE" "${DEPS_CMAKE[@]}" -S "$src" -B "$bdir" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF \
    "${DEPS_CMAKE_ARGS[@]}" \
    "$@" >"$WORK/$name-configure.log" 2>&1 || { tail -n 40 "$WORK/$name-configure.log" >&2; die "configure of $name failed"; }
  nice -n "$DEPS_NICE" cmake --build "$bdir" -j "$JOBS" >"$WORK/$name-build.log" 2>&1 ||
    { tail -n 40 "$WORK/$name-build.log" >&2; die "build of $name failed"; }
  cmake --install "$bdir" >"$WORK/$name-install.log" 2>&1 ||
    { tail -n 20 "$WORK/$name-install.log" >&2; die "install of $name failed"; }
}

# giflib builds with a plain Makefile; its library is a handful of C files, compiled here with the
# given compiler and archiver.
build_giflib_with() {  # cc ar [cflags...]
  local cc=$1 ar=$2; shift 2
  local src; src=$(fetch_source giflib)
  local bdir=$WORK/build/giflib
  rm -rf "$bdir"; mkdir -p "$bdir"
  log "building giflib"
  local f objs=()
  for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
    [[ -f "$src/$f.c" ]] || continue
    nice -n "$DEPS_NICE" "$cc" "$@" -c "$src/$f.c" -o "$bdir/$f.o" >>"$WORK/giflib-build.log" 2>&1 ||
      { tail -n 20 "$WORK/giflib-build.log" >&2; die "build of giflib failed"; }
    objs+=("$bdir/$f.o")
  done
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  rm -f "$PREFIX/lib/libgif.a"
  "$ar" rcs "$PREFIX/lib/libgif.a" "${objs[@]}"
  install -m 644 "$src/gif_lib.h" "$PREFIX/include/gif_lib.h"
}

# The recipes that are the same for every platform (each script adds build_libsdl2 and
# build_giflib). SDL2 before its add-ons, freetype before SDL2_ttf, libogg before libvorbis.
build_libsdl2-image() {
  local src; src=$(fetch_source libsdl2-image)
  # PNG only, read by the bundled stb_image loader (no libpng/zlib needed, nor Windows' WIC).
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

# Builds one package (build_<package>) unless it is built already, and keeps its Debian copyright
# file (the licences of everything in it) as $PREFIX/share/licenses/<package>.txt for whoever ships
# the libraries.
deps_build_one() {  # package
  local p=$1
  if is_built "$p"; then
    log "$p already in $PREFIX"
    return 0
  fi
  "build_$p"
  cp "$(fetch_source "$p")/debian/copyright" "$PREFIX/share/licenses/$p.txt"
  mark_built "$p"
}

# Builds every package that is not built yet. The arguments before "--" are chains, the packages of
# one joined by commas and built in that order; the chains are built side by side (each build with
# JOBS jobs), then the packages after "--" one after another.
deps_run_recipes() {  # chain... -- package...
  local p arg chain pid failed=0 chains=() after=() pids=() seen_sep=0
  for arg in "$@"; do
    if [[ $arg == -- ]]; then seen_sep=1
    elif ((seen_sep)); then after+=("$arg")
    else chains+=("$arg"); fi
  done
  mkdir -p "$PREFIX/stamps" "$PREFIX/share/licenses" "$WORK"
  # Here, not in fetch_source: that runs in a subshell, which would set it up again for every package.
  setup_apt
  # Every source first, one after another, so no two apt-get runs share the private set-up at once.
  for chain in "${chains[@]}" "${after[@]}"; do
    for p in ${chain//,/ }; do is_built "$p" || fetch_source "$p" >/dev/null; done
  done
  for chain in "${chains[@]}"; do
    (for p in ${chain//,/ }; do deps_build_one "$p"; done) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  ((failed == 0)) || die "a library did not build (its log's end is above)"
  for p in "${after[@]}"; do deps_build_one "$p"; done
  log "done: libraries in $PREFIX/lib"
  ls -1 "$PREFIX/lib"/*.a >&2
}
