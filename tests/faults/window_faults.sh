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
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 20 "$GAME" >out.txt 2>err.txt || STATUS=$?
  echo "no display: exit code $STATUS, stderr: $(cat err.txt)"
  [ "$STATUS" != 0 ] && [ "$STATUS" != 124 ] || { echo "FAIL: expected a non-zero exit without hanging"; exit 1; }
  grep -qi "display" err.txt || { echo "FAIL: the message does not name the display"; exit 1; }
  exit 0
fi

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Xvfb picks a free display itself, so runs side by side never share one.
rm -f display.txt
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>display.txt >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=":$(cat display.txt)"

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
GAME_PID=""
OTHER_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

WINDOW=""
start_game() {
  env "$GAME_ENV" "$GAME" >game-out.txt 2>game-err.txt &
  GAME_PID=$!
  WINDOW=$(timeout 20 xdotool search --sync --name '^Pelmark!$' | head -n 1)
  [ -n "$WINDOW" ] || { echo "FAIL: no window named Pelmark!"; cat game-err.txt; exit 1; }
  sleep 1
  xdotool windowfocus "$WINDOW"
  xdotool mousemove --window "$WINDOW" 20 20
  sleep 1
}

alive() {
  kill -0 "$GAME_PID" 2>/dev/null || { echo "FAIL: the game died ($1)"; cat game-err.txt; exit 1; }
}

close_and_expect_zero() {
  alive "before the close in $1"
  /usr/bin/python3 "$HERE/../smoke/close_window.py" "$WINDOW"
  for _ in $(seq 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$GAME_PID" 2>/dev/null; then echo "FAIL: the game did not end on close in $1"; exit 1; fi
  STATUS=0
  wait "$GAME_PID" || STATUS=$?
  GAME_PID=""
  echo "closed in $1: exit code $STATUS"
  [ "$STATUS" = 0 ] || { cat game-err.txt; exit 1; }
}

# Mean brightness (0..255) of the game window's picture now.
brightness() {
  import -window "$WINDOW" shot.png 2>/dev/null
  /usr/bin/python3 -c "from PIL import Image, ImageStat; print(int(ImageStat.Stat(Image.open('shot.png').convert('L')).mean[0]))"
}

picture_sum() {
  import -window "$WINDOW" "$1" 2>/dev/null
  /usr/bin/python3 -c "import hashlib,sys; from PIL import Image; print(hashlib.md5(Image.open(sys.argv[1]).convert('RGB').tobytes()).hexdigest())" "$1"
}

# Polls the window until the play scene shows (want=1) or stops showing (want=0), up to $2 seconds.
wait_play() {
  end=$(( $(date +%s) + $2 ))
  while [ "$(date +%s)" -lt "$end" ]; do
    import -window "$WINDOW" probe.png 2>/dev/null || true
    if /usr/bin/python3 "$HERE/in_play.py" probe.png "$HERE/../../assets/pic/frame.png"; then now=1; else now=0; fi
    [ "$now" = "$1" ] && return 0
    alive "while waiting for the play scene to $( [ "$1" = 1 ] && echo start || echo end )"
    sleep 1
  done
  echo "FAIL: the play scene did not $( [ "$1" = 1 ] && echo start || echo end ) within $2 s"
  exit 1
}

press_start_button() {
  xdotool mousemove --window "$WINDOW" 240 440
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 2  # the closing iris runs about a second
}

case "$CASE" in
  close)
    start_game
    close_and_expect_zero "the title"

    start_game
    # Without a window manager the focus can take a moment to arrive: try the key a few times.
    for _ in 1 2 3; do
      xdotool keydown --window "$WINDOW" s
      sleep 0.3
      xdotool keyup --window "$WINDOW" s
      sleep 1
      LEVEL=$(brightness)
      [ "$LEVEL" -lt 40 ] && break
    done
    echo "sound room brightness $LEVEL"
    [ "$LEVEL" -lt 40 ] || { echo "FAIL: the sound room (text on black) was not reached"; exit 1; }
    close_and_expect_zero "the sound room"

    start_game
    press_start_button
    wait_play 1 60
    close_and_expect_zero "the play scene"

    start_game
    press_start_button
    wait_play 1 60
    # 120 countdown frames, 3000 of play and the ending: about 55 s in real time.
    sleep 45
    wait_play 0 900
    sleep 1
    close_and_expect_zero "the result screen"
    ;;
  audio)
    export SDL_AUDIODRIVER=no_such_driver
    start_game
    xdotool click 1
    sleep 0.5
    press_start_button
    wait_play 1 60
    close_and_expect_zero "the play scene without an audio device"
    ;;
  focus)
    start_game
    A=$(picture_sum a.png); sleep 0.3; B=$(picture_sum b.png)
    [ "$A" != "$B" ] || { echo "FAIL: the title does not move while focused"; exit 1; }
    # A second client's window takes the focus.
    rm -f hold
    mkfifo hold
    /usr/bin/python3 "$HERE/other_window.py" <hold >other.txt &
    OTHER_PID=$!
    exec 3>hold
    for _ in $(seq 50); do [ -s other.txt ] && break; sleep 0.1; done
    OTHER=$(cat other.txt)
    xdotool windowfocus "$OTHER"
    sleep 0.6
    C=$(picture_sum c.png); sleep 0.5; D=$(picture_sum d.png)
    echo "focus away: $C $D"
    [ "$C" = "$D" ] || { echo "FAIL: the game did not hold while another window had the focus"; exit 1; }
    alive "while held"
    xdotool windowfocus "$WINDOW"
    sleep 0.6
    E=$(picture_sum e.png); sleep 0.3; F=$(picture_sum f.png)
    echo "focus back: $E $F"
    [ "$E" != "$F" ] || { echo "FAIL: the game did not resume with the focus back"; exit 1; }
    exec 3>&-
    close_and_expect_zero "the title after the focus came back"
    ;;
  *)
    echo "unknown case $CASE"; exit 2 ;;
esac
