#!/bin/sh
# The real game in a real (virtual) X window: it opens a 480x640 window captioned "Pelmark!",
# takes a click and a key, and exits 0 when the window is closed.
# Usage: smoke.sh PATH/TO/pelmark [working-directory]
set -eu
GAME=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
WORKDIR=${2:-$(pwd)}
HERE=$(cd "$(dirname "$0")" && pwd)
X_WAITS_DIR=$HERE
. "$HERE/x_waits.sh"
x_test_start
GAME_ENV=$(game_env "$GAME")
(cd "$WORKDIR" && exec env "$GAME_ENV" "$GAME") &
GAME_PID=$!
wait_game_window 120 '^Pelmark!$' || exit 1
WINDOW=$GAME_WINDOW
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
echo "smoke: window $WINDOW is ${WIDTH}x${HEIGHT}"
[ "$WIDTH" = 480 ] && [ "$HEIGHT" = 640 ] || { echo "smoke: expected 480x640"; exit 1; }

# After the input the game goes on drawing (the title always moves), however slow the machine.
xdotool windowfocus "$WINDOW"
wait_until 60 "the window has the focus" has_focus "$WINDOW" || exit 1
xdotool mousemove --sync --window "$WINDOW" 100 100 click 1
xdotool key --window "$WINDOW" Down
BEFORE=$(window_sum "$WINDOW")
moved() { [ "$(window_sum "$WINDOW")" != "$BEFORE" ]; }
wait_until 60 "the game goes on drawing after the input" moved || exit 1
kill -0 "$GAME_PID" || { echo "smoke: the game died after input"; exit 1; }

/usr/bin/python3 "$HERE/close_window.py" "$WINDOW"
wait_until 120 "the game ends on close" ended "$GAME_PID" || exit 1
STATUS=0
wait "$GAME_PID" || STATUS=$?
GAME_PID=""
echo "smoke: exit code $STATUS"
[ "$STATUS" = 0 ]
