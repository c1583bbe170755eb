#!/usr/bin/env bash
# The one way Pelmark!'s scripts install Debian packages. Each purpose has its own list,
# scripts/packages/<purpose>.txt (one package a line, # starts a comment); the "package" purpose also
# takes the package build's Build-Depends from debian/control. Only what is missing is installed, after
# one apt-get update; when nothing is missing apt is not run at all (so a script that calls this while
# another installs is not held by dpkg's lock).
#
#   scripts/install-deps.sh [PURPOSE...]   default: build
#     build test lint sanitize web windows package board   (the files in scripts/packages/)
#     --test    the same as "build test"
#     --all     every list
#     --check   install nothing: name what is missing and exit 1 if anything is
#
# Needs root, or sudo.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LISTS=$ROOT/scripts/packages
usage() {
  echo "usage: scripts/install-deps.sh [--check] [--test | --all | PURPOSE...]; purposes:" \
    "$(cd "$LISTS" && ls ./*.txt | sed 's|^\./||; s|\.txt$||' | tr '\n' ' ')" >&2
  exit 2
}

purposes=() check=0
for arg in "$@"; do
  case $arg in
    --test) purposes+=(build test) ;;
    --all) for f in "$LISTS"/*.txt; do purposes+=("$(basename "$f" .txt)"); done ;;
    --check) check=1 ;;
    -*) echo "install-deps: unknown option $arg" >&2; usage ;;
    *)
      [[ -f $LISTS/$arg.txt ]] || { echo "install-deps: no package list for '$arg'" >&2; usage; }
      purposes+=("$arg") ;;
  esac
done
((${#purposes[@]})) || purposes=(build)

wanted=() build_dep=0
for purpose in "${purposes[@]}"; do
  [[ $purpose == package ]] && build_dep=1
  while read -r pkg _; do
    [[ -n $pkg && $pkg != \#* ]] && wanted+=("$pkg")
  done <"$LISTS/$purpose.txt"
done
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
# dpkg-checkbuilddeps (dpkg-dev) reads debian/control; without dpkg-dev apt-get build-dep is needed anyway.
unmet_build_deps=0
if ((build_dep)) && ! (cd "$ROOT" && dpkg-checkbuilddeps >/dev/null 2>&1); then unmet_build_deps=1; fi

if ((${#missing[@]} == 0 && unmet_build_deps == 0)); then
  echo "install-deps: ${purposes[*]}: all ${#wanted[@]} packages installed"
  exit 0
fi
if ((check)); then
  ((${#missing[@]})) && echo "install-deps: missing: ${missing[*]}" >&2
  ((unmet_build_deps)) && echo "install-deps: debian/control's Build-Depends are not all installed" >&2
  exit 1
fi

SUDO=()
[[ $(id -u) == 0 ]] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
APT=("${SUDO[@]}" apt-get -y -qq -o DPkg::Lock::Timeout=600)
what=${missing[*]}
((unmet_build_deps == 0)) || what+="${what:+ and }debian/control's Build-Depends"
echo "install-deps: ${purposes[*]}: installing $what"
"${APT[@]}" update
((${#missing[@]} == 0)) || "${APT[@]}" install --no-install-recommends "${missing[@]}"
((unmet_build_deps == 0)) || "${APT[@]}" build-dep --no-install-recommends "$ROOT"
