#!/bin/sh
# The real game in a real (virtual) X window: it opens a 480x640 window captioned "Pelmark!",
# takes a click and a key, and exits 0 when the window is closed.
# Usage: smoke.sh PATH/TO/pelmark [working-directory]
set -eu
GAME=$1
WORKDIR=${2:-$(pwd)}
HERE=$(cd "$(dirname "$0")" && pwd)
DISPLAY_NUMBER=$(( 90 + $$ % 100 ))
export DISPLAY=":$DISPLAY_NUMBER"
export SDL_AUDIODRIVER=dummy

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
GAME_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

# A sanitizer build: keep the GL driver that SDL loads and unloads named for tests/lsan.supp.
GAME_ENV="PELMARK_PLAIN_BUILD=1"
if ldd "$GAME" | grep -q libasan; then
  GAME_ENV="LD_PRELOAD=$(ldd "$GAME" | awk '/libasan/ {print $1; exit}') libGLX_mesa.so.0 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"
fi
(cd "$WORKDIR" && exec env "$GAME_ENV" "$GAME") &
GAME_PID=$!
WINDOW=$(timeout 20 xdotool search --sync --name '^Pelmark!$' | head -n 1)
[ -n "$WINDOW" ] || { echo "smoke: no window named Pelmark!"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
echo "smoke: window $WINDOW is ${WIDTH}x${HEIGHT}"
[ "$WIDTH" = 480 ] && [ "$HEIGHT" = 640 ] || { echo "smoke: expected 480x640"; exit 1; }

sleep 1
xdotool mousemove --window "$WINDOW" 100 100 click 1
xdotool key --window "$WINDOW" Down
sleep 1
kill -0 "$GAME_PID" || { echo "smoke: the game died after input"; exit 1; }

/usr/bin/python3 "$HERE/close_window.py" "$WINDOW"
STATUS=0
for _ in $(seq 100); do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$GAME_PID" 2>/dev/null; then echo "smoke: the game did not end on close"; exit 1; fi
wait "$GAME_PID" || STATUS=$?
GAME_PID=""
echo "smoke: exit code $STATUS"
[ "$STATUS" = 0 ]
