# Sourced by the real-window tests (POSIX sh). A busy machine may run the game, the X server and these
# scripts at any pace, so nothing here sleeps a fixed time hoping the game got somewhere: each step
# waits for what it needs, polling, with a deadline far beyond a normal run that only stops a hang.
# WAIT_SCALE (default 1) multiplies every deadline. Set X_WAITS_DIR to this file's folder first.

# wait_until SECONDS WHAT COMMAND [ARGS...]: runs COMMAND until it succeeds; past the deadline says
# "FAIL: WHAT" and fails.
wait_until() {
  _limit=$(( $1 * ${WAIT_SCALE:-1} ))
  _what=$2
  shift 2
  _end=$(( $(date +%s) + _limit ))
  until "$@"; do
    if [ "$(date +%s)" -ge "$_end" ]; then
      echo "FAIL: $_what (not within $_limit s)"
      return 1
    fi
    sleep 0.1
  done
}

# Starts Xvfb on a display it picks itself (so runs side by side never share one), exports DISPLAY
# and sets XVFB_PID once the server answers. WORK holds its display.txt. -noreset: by default an X
# server starts over when its last client leaves, and refuses connections while it does, so a game
# started just after the previous one closed would find "no display".
start_xvfb() {
  rm -f "$1/display.txt"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$1/display.txt" >/dev/null 2>&1 &
  XVFB_PID=$!
  wait_until 60 "Xvfb named its display" test -s "$1/display.txt" || return 1
  DISPLAY=":$(cat "$1/display.txt")"
  export DISPLAY
  wait_until 60 "Xvfb answers" xdpyinfo_quiet
}
xdpyinfo_quiet() { xdpyinfo >/dev/null 2>&1; }

# Mean brightness (0..255) of a window's picture now; fails when it cannot be read.
XSHOT="/usr/bin/python3 ${X_WAITS_DIR:?set X_WAITS_DIR to the folder of x_waits.sh before sourcing it}/xshot.py"
window_brightness() { $XSHOT brightness "$1"; }
# An MD5 of a window's picture now.
window_sum() { $XSHOT sum "$1"; }

# The game's window as it stays. SDL may replace the first window it opens with another while it
# chooses how to draw, so a window named NAME only counts once it is mapped, shows a picture the
# game drew (the window is black until then) and is the same one on two looks in a row. A game
# (GAME_PID) that ends before that fails the test at once, with its exit code and what it said on
# stderr (GAME_ERR_FILE, when the caller names one).
_final_window() {
  if [ -n "${GAME_PID:-}" ] && ! kill -0 "$GAME_PID" 2>/dev/null; then
    _code=0
    wait "$GAME_PID" 2>/dev/null || _code=$?
    echo "FAIL: the game ended before it showed its window (exit code $_code)"
    if [ -n "${GAME_ERR_FILE:-}" ] && [ -f "$GAME_ERR_FILE" ]; then cat "$GAME_ERR_FILE"; fi
    exit 1
  fi
  _now=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
  if [ -n "$_now" ] && [ "$_now" = "${_seen:-}" ]; then
    _level=$(window_brightness "$_now") || _level=0
    if [ "${_level:-0}" -gt 3 ]; then
      GAME_WINDOW=$_now
      return 0
    fi
  fi
  _seen=$_now
  return 1
}
wait_game_window() {
  _seen=""
  GAME_WINDOW=""
  wait_until "$1" "a drawn window named $2" _final_window "$2"
}

# The X server's focus is on window $1.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Process $1 has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# One real-window test's own X server and folder: sets XWORK (a new folder) and DISPLAY, starts Xvfb,
# and on exit ends the game (GAME_PID) and the server and removes the folder (PELMARK_KEEP_TMP=1
# keeps it). Sound goes nowhere: these tests look, they do not listen.
x_test_start() {
  export SDL_AUDIODRIVER=dummy
  XWORK=$(mktemp -d)
  XVFB_PID=""
  GAME_PID=""
  trap x_test_end EXIT
  start_xvfb "$XWORK"
}
x_test_end() {
  [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ "${PELMARK_KEEP_TMP:-}" = 1 ]; then echo "files kept in $XWORK"; else rm -rf "$XWORK"; fi
}

# The environment to start GAME with: a sanitizer build keeps the GL driver that SDL loads and
# unloads, so that tests/lsan.supp can name it.
game_env() {
  if ldd "$1" | grep -q libasan; then
    echo "LD_PRELOAD=$(ldd "$1" | awk '/libasan/ {print $1; exit}') libGLX_mesa.so.0 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"
  else
    echo "PELMARK_PLAIN_BUILD=1"
  fi
}
