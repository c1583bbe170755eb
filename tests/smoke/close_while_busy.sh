#!/bin/sh
# Every close request counts, even on a busy machine and even as the game starts: the game and busy
# processes share one core, and a close (WM_DELETE_WINDOW) goes to every window the game has, from
# the moment its first window exists up to well after it shows, windowed and fullscreen in turn. Each
# round the game must end with exit code 0. A window that SDL replaced while choosing how to draw
# took the close with it to a window that no longer existed, and the game ran on.
# Usage: close_while_busy.sh PATH/TO/pelmark [working-directory]
#   CLOSE_DELAYS: the delays (ms after the first window exists) of the rounds, one round each
set -eu
GAME=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
WORKDIR=${2:-$(pwd)}
HERE=$(cd "$(dirname "$0")" && pwd)
X_WAITS_DIR=$HERE
. "$X_WAITS_DIR/x_waits.sh"
DELAYS=${CLOSE_DELAYS:-0 30 60 90 120 160 200 250 300 400 600 900}
BUSY_PIDS=""
x_test_start
trap 'kill $BUSY_PIDS 2>/dev/null || true; x_test_end' EXIT
GAME_ENV=$(game_env "$GAME")

# One core of those this test may use, shared by the game, the close's sender and four busy loops.
CORE=$(/usr/bin/python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
for _ in 1 2 3 4; do
  taskset -c "$CORE" timeout 900 sh -c 'while :; do :; done' &
  BUSY_PIDS="$BUSY_PIDS $!"
done

ROUND=0
for DELAY in $DELAYS; do
  ROUND=$((ROUND + 1))
  MODE=--windowed
  [ $((ROUND % 2)) = 0 ] && MODE=--fullscreen
  export XDG_CONFIG_HOME="$XWORK/config$ROUND"
  (cd "$WORKDIR" && exec env "$GAME_ENV" taskset -c "$CORE" "$GAME" $MODE) >"$XWORK/out.txt" 2>"$XWORK/err.txt" &
  GAME_PID=$!
  SENT=$(taskset -c "$CORE" /usr/bin/python3 "$HERE/close_at_start.py" "$GAME_PID" "$DELAY" $((120 * ${WAIT_SCALE:-1}))) || {
    cat "$XWORK/err.txt"
    exit 1
  }
  wait_until 60 "round $ROUND ($MODE): the close sent ${DELAY} ms after the first window (to $SENT) ends the game" \
    ended "$GAME_PID" || exit 1
  STATUS=0
  wait "$GAME_PID" || STATUS=$?
  GAME_PID=""
  [ "$STATUS" = 0 ] || { echo "FAIL: round $ROUND: exit code $STATUS"; cat "$XWORK/err.txt"; exit 1; }
done
echo "close_while_busy: $ROUND of $ROUND closes honoured (core $CORE, load $(cut -d' ' -f1-3 /proc/loadavg))"
