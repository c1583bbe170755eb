#!/bin/sh
# The real game in a real (virtual) X window under environment faults:
#   close   the window closed in each of the four scenes exits 0 (the result screen needs a whole
#           game in real time: about a minute)
#   audio   no usable audio device (a driver that does not exist): the game runs and exits 0
#   focus   another window takes the focus: the picture stands still; focus back: it moves on
#   display no display at all: a clear message and a non-zero exit
# Usage: window_faults.sh PATH/TO/pelmark WORKDIR close|audio|focus|display
set -eu
GAME=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
WORK=$2
CASE=$3
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
cd "$WORK"

if [ "$CASE" = display ]; then
  STATUS=0
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 120 "$GAME" >out.txt 2>err.txt || STATUS=$?
  echo "no display: exit code $STATUS, stderr: $(cat err.txt)"
  [ "$STATUS" != 0 ] && [ "$STATUS" != 124 ] || { echo "FAIL: expected a non-zero exit without hanging"; exit 1; }
  grep -qi "display" err.txt || { echo "FAIL: the message does not name the display"; exit 1; }
  exit 0
fi

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
X_WAITS_DIR=$HERE/../smoke
. "$X_WAITS_DIR/x_waits.sh"
XVFB_PID=""
GAME_PID=""
GAME_ERR_FILE=game-err.txt  # what the game said, shown when it ends before its window shows
OTHER_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb "$(pwd)"

# A sanitizer build: SDL loads the GL driver and unloads it at exit, and what the driver leaks can
# then no longer be named for the suppressions of tests/lsan.supp. Loading the driver up front keeps
# it named; the game itself is unchanged.
if ldd "$GAME" | grep -q libasan; then
  ASAN_LIB=$(ldd "$GAME" | awk '/libasan/ {print $1; exit}')
  PRELOAD="$ASAN_LIB"
  for lib in libGLX_mesa.so.0 libEGL_mesa.so.0 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so; do
    if [ -e "$lib" ] || ldconfig -p | grep -q "$lib"; then PRELOAD="$PRELOAD $lib"; fi
  done
  GAME_ENV="LD_PRELOAD=$PRELOAD"
else
  GAME_ENV="PELMARK_PLAIN_BUILD=1"
fi

alive() {
  kill -0 "$GAME_PID" 2>/dev/null || { echo "FAIL: the game died ($1)"; cat game-err.txt; exit 1; }
}

# Starts the game and waits for the window it finally shows (SDL may replace its first window while it
# chooses how to draw: a window found too early can be gone when it is given the focus), then gives
# it the focus and puts the pointer in a corner of it.
WINDOW=""
start_game() {
  env "$GAME_ENV" "$GAME" >game-out.txt 2>game-err.txt &
  GAME_PID=$!
  wait_game_window 120 '^Pelmark!$' || { cat game-err.txt; exit 1; }
  WINDOW=$GAME_WINDOW
  alive "as its window showed"
  xdotool windowfocus "$WINDOW"
  wait_until 60 "the game's window has the focus" has_focus "$WINDOW" || exit 1
  xdotool mousemove --sync --window "$WINDOW" 20 20
}

close_and_expect_zero() {
  alive "before the close in $1"
  /usr/bin/python3 "$HERE/../smoke/close_window.py" "$WINDOW"
  wait_until 120 "the game ends on close in $1" ended "$GAME_PID" || exit 1
  STATUS=0
  wait "$GAME_PID" || STATUS=$?
  GAME_PID=""
  echo "closed in $1: exit code $STATUS"
  [ "$STATUS" = 0 ] || { cat game-err.txt; exit 1; }
}

# The window shows the play scene (the play frame's clock label where the play scene draws it).
in_play() {
  alive "while waiting for the play scene"
  $XSHOT save "$WINDOW" probe.png && /usr/bin/python3 "$HERE/in_play.py" probe.png "$HERE/../../assets/pic/frame.png"
}
# The play scene has ended: it is gone on two looks in a row (a look can catch a half-drawn frame).
_gone_once=0
out_of_play() {
  if in_play; then _gone_once=0; return 1; fi
  [ "$_gone_once" = 1 ] && return 0
  _gone_once=1
  return 1
}

# The sound room is text on black.
dark() {
  alive "while waiting for the sound room"
  LEVEL=$(window_brightness "$WINDOW") && [ "$LEVEL" -lt 40 ]
}

# The picture differs from the one summed in $1 (the game draws on).
picture_changed() { [ "$(window_sum "$WINDOW")" != "$1" ]; }

# Holds the left button on the title's start button until the play scene shows: the game starts on
# the second frame of a press, and how long two frames take is up to the machine.
press_start_button() {
  xdotool mousemove --sync --window "$WINDOW" 240 440
  xdotool mousedown 1
  wait_until 300 "the play scene shows after the start button" in_play || { xdotool mouseup 1; exit 1; }
  xdotool mouseup 1
}

case "$CASE" in
  close)
    start_game
    close_and_expect_zero "the title"

    start_game
    # S held on the title opens the sound room: hold it until the room shows.
    xdotool keydown --window "$WINDOW" s
    wait_until 120 "the sound room (text on black) shows" dark || { xdotool keyup --window "$WINDOW" s; exit 1; }
    xdotool keyup --window "$WINDOW" s
    echo "sound room brightness $LEVEL"
    close_and_expect_zero "the sound room"

    start_game
    press_start_button
    close_and_expect_zero "the play scene"

    start_game
    press_start_button
    # 120 countdown frames, 3000 of play and the ending: about 55 s in real time when not loaded.
    wait_until 900 "the play scene ends" out_of_play || exit 1
    close_and_expect_zero "the result screen"
    ;;
  audio)
    export SDL_AUDIODRIVER=no_such_driver
    start_game
    # A click on the title plays a ripple's sounds, with no device to play them on.
    xdotool click 1
    press_start_button
    close_and_expect_zero "the play scene without an audio device"
    ;;
  focus)
    start_game
    A=$(window_sum "$WINDOW")
    wait_until 60 "the title moves while focused" picture_changed "$A" || exit 1
    # A second client's window takes the focus.
    rm -f hold
    mkfifo hold
    /usr/bin/python3 "$HERE/other_window.py" <hold >other.txt &
    OTHER_PID=$!
    exec 3>hold
    wait_until 60 "the other window is up" test -s other.txt || exit 1
    OTHER=$(cat other.txt)
    xdotool windowfocus "$OTHER"
    wait_until 60 "the other window has the focus" has_focus "$OTHER" || exit 1
    # Once the game has seen the focus go, its picture stands still: the same on six looks in a row
    # (a game that went on at any usual pace would show a new frame between two of them).
    C=$(window_sum "$WINDOW")
    SAME=0
    still() {
      D=$(window_sum "$WINDOW")
      if [ "$D" = "$C" ]; then SAME=$((SAME + 1)); else SAME=0; C=$D; fi
      [ "$SAME" -ge 5 ]
    }
    wait_until 60 "the game holds while another window has the focus" still || exit 1
    echo "focus away: held at $C"
    alive "while held"
    xdotool windowfocus "$WINDOW"
    wait_until 60 "the game's window has the focus back" has_focus "$WINDOW" || exit 1
    wait_until 60 "the game resumes with the focus back" picture_changed "$C" || exit 1
    echo "focus back: moving again"
    exec 3>&-
    close_and_expect_zero "the title after the focus came back"
    ;;
  *)
    echo "unknown case $CASE"; exit 2 ;;
esac
