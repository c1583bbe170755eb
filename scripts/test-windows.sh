#!/usr/bin/env bash
# Tests the Windows zip and installer under wine and Xvfb (tests/windows/wine_test.sh): the zip's
# contents and headers, the same trace as the Linux build for a whole scripted game with a visit to
# the sound room from a folder and with files named in accents and Japanese, the windowed game
# started, played, sized for a scaled display and closed with real X events, the word when no data
# is found, the game playing for a real score board (the Linux build's pelmark-scores on 127.0.0.1),
# and the installer and uninstaller run silently.
#
#   scripts/test-windows.sh [--install-packages]
#     --install-packages   install what the test needs (scripts/install-deps.sh windows)
#   PELMARK_WINDOWS_BUILD=DIR  the Windows build folder (default build-windows/, made by build-windows.sh)
#   PELMARK_LINUX_BUILD=DIR    the Linux build with pelmark-headless and scores/pelmark-scores (default
#                              build/, made by test.sh)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WIN_BUILD=${PELMARK_WINDOWS_BUILD:-$ROOT/build-windows}
LINUX_BUILD=${PELMARK_LINUX_BUILD:-$ROOT/build}

case $#:${1:-} in
  0:) ;;
  1:--install-packages) "$ROOT/scripts/install-deps.sh" windows ;;
  *) echo "usage: scripts/test-windows.sh [--install-packages]" >&2; exit 2 ;;
esac

zip=$(find "$WIN_BUILD" -maxdepth 1 -name 'pelmark-*-windows-x64.zip' | head -n1)
[[ -n $zip ]] || { echo "test-windows: no zip in $WIN_BUILD (run scripts/build-windows.sh)" >&2; exit 1; }
[[ -x $LINUX_BUILD/src/pelmark-headless ]] ||
  { echo "test-windows: $LINUX_BUILD/src/pelmark-headless missing (run scripts/test.sh)" >&2; exit 1; }
[[ -x $LINUX_BUILD/src/scores/pelmark-scores ]] ||
  { echo "test-windows: $LINUX_BUILD/src/scores/pelmark-scores missing (run scripts/test.sh)" >&2; exit 1; }
"$ROOT/tests/windows/wine_test.sh" "$zip" "$LINUX_BUILD/src/pelmark-headless"
