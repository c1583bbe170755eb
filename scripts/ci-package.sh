#!/bin/sh
# Builds the Debian package, installs it on this machine, and runs the installed game in a real
# (virtual) window from a folder that holds none of its data. Needs root (apt-get install).
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DPELMARK_BUILD_TESTS=OFF -DPELMARK_BUILD_BENCH=OFF
cmake --build build-package -j"$(nproc)"
(cd build-package && cpack -G DEB)
DEB=$(ls build-package/pelmark_*.deb | head -n 1)
echo "ci-package: built $DEB"
dpkg-deb --info "$DEB" | sed -n '/Depends/p'
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --reinstall "./$DEB"
appstreamcli validate --no-net /usr/share/metainfo/io.github.pelmark.Pelmark.metainfo.xml
test -f /usr/share/applications/pelmark.desktop
test -f /usr/share/icons/hicolor/256x256/apps/pelmark.png
man -w 6 pelmark >/dev/null 2>&1 || test -f /usr/share/man/man6/pelmark.6.gz
ELSEWHERE=$(mktemp -d)
"$ROOT/tests/smoke/smoke.sh" "$(command -v pelmark)" "$ELSEWHERE"
rmdir "$ELSEWHERE"
