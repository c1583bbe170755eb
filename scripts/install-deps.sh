#!/bin/sh
# Installs what building, playing and testing Pelmark! need, from Debian's packages.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES="build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev libgif-dev libfontconfig-dev
  libboost-dev libsqlite3-dev libpq-dev libssl-dev libicu-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core"
if [ "${1:-}" = "--test" ]; then
  # Tests also regenerate a few assets, drive the real window under a virtual X server and watch which
  # files the title opens (strace).
  PACKAGES="$PACKAGES googletest libgtest-dev python3 python3-numpy python3-pil
    vorbis-tools espeak-ng sox xvfb xauth x11-utils xdotool appstream dpkg-dev openbox strace
    postgresql-15 wrk"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $PACKAGES
