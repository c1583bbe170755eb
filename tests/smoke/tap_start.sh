#!/bin/sh
# The real game in a real (virtual) X window takes a tap: the left button pressed and let go back to
# back on the start button (what a touchpad's tap-to-click sends, both before the game's next pass)
# starts a game, and the window shows the play field, moving.
# Usage: tap_start.sh PATH/TO/pelmark PATH/TO/pelmark-headless SOURCE_DIR  (PELMARK_KEEP_TMP=1 keeps its files)
set -eu
GAME=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
HEADLESS=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
SOURCE=$(cd "$3" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
X_WAITS_DIR=$HERE
. "$HERE/x_waits.sh"
export SDL_AUDIODRIVER=dummy
XWORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ "${PELMARK_KEEP_TMP:-}" = 1 ]; then echo "tap: files kept in $XWORK"; else rm -rf "$XWORK"; fi
}
trap cleanup EXIT

# What the play field looks like, from the headless runner, to know it when the window shows it.
"$HEADLESS" --frames 601 --input "$SOURCE/tests/game/whole_game.input" \
  --screenshot "600:$XWORK/playfield.png" >/dev/null

start_xvfb "$XWORK"
GAME_ENV="PELMARK_PLAIN_BUILD=1"
if ldd "$GAME" | grep -q libasan; then
  GAME_ENV="LD_PRELOAD=$(ldd "$GAME" | awk '/libasan/ {print $1; exit}') libGLX_mesa.so.0 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"
fi
(cd "$XWORK" && exec env "$GAME_ENV" HOME="$XWORK" "$GAME") &
GAME_PID=$!
wait_game_window 120 '^Pelmark!$' || exit 1
/usr/bin/python3 "$SOURCE/tests/windows/x_window.py" tap "$GAME_WINDOW" "$XWORK/playfield.png"
kill -0 "$GAME_PID" || { echo "tap: the game died"; exit 1; }
echo "tap: a tap on the start button started a game"
