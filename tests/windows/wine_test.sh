#!/usr/bin/env bash
# The Windows zip and installer under wine and Xvfb, as a player gets them. The player's user name and
# every folder and file name the game is given have accents and Japanese letters in them:
#  1. the zip holds the two programs, the data, the fonts and the licences; the programs need no DLL
#     beyond Windows' own, pelmark.exe is a windowed program with its icon and version information;
#  2. pelmark-headless.exe, unpacked into such a folder and started from another working directory,
#     plays a whole scripted game with shots and a visit to the sound room, and its trace is
#     byte-identical to the Linux build's trace of the same script and seed (else the first differing
#     frame is printed); its input script, trace, screenshot and WAV file have such names too;
#  3. pelmark.exe, on a display at 150 %, opens its window at 720x960, a real X click on the start
#     button starts a game, the play field moves, F12 saves a screenshot and a new window size is
#     remembered in the player's profile, the session is recorded, and closing the window through the
#     window manager protocol ends it with exit code 0; started again it keeps the size the player
#     left and plays the recording back, writing a trace;
#     a third game opened while the second runs opens beside it, not exactly over it;
#  4. without any data the programs say where they looked, each folder once (stderr, and pelmark.exe a
#     box), and run on, the window's caption saying that the pictures are missing; without its fonts
#     pelmark.exe says so in a box as well, and runs on;
#  5. pelmark.exe plays for a real score board (the Linux pelmark-scores on 127.0.0.1, a port of its
#     own): it takes a challenge at the start, says so on stdout and keeps the player's key in the
#     profile, never printing it; --submit of the session it recorded is verified by the board;
#  6. the installer run silently installs the programs, a Start-menu shortcut, an uninstall entry with
#     its size and the .replay file type,
#     the installed game runs, and the uninstaller run silently leaves no program file behind and the
#     player's settings in place.
#
# Usage: tests/windows/wine_test.sh ZIP LINUX_PELMARK_HEADLESS [SETUP_EXE]
#   (without SETUP_EXE, the pelmark-*-setup.exe beside the zip; the score board is the Linux build's
#   scores/pelmark-scores beside LINUX_PELMARK_HEADLESS, or PELMARK_LINUX_SCORES)
# Needs wine (wine64), Xvfb, xdotool, python3 with PIL. Leaves its files in a temporary folder it
# removes, unless PELMARK_KEEP_TMP=1.
set -euo pipefail
ZIP=$(realpath "$1")
LINUX_HEADLESS=$(realpath "$2")
SETUP=${3:-$(find "$(dirname "$ZIP")" -maxdepth 1 -name 'pelmark-*-setup.exe' | head -n1)}
[[ -n $SETUP && -f $SETUP ]] || { echo "wine-test: FAILED: no installer beside $ZIP" >&2; exit 1; }
SETUP=$(realpath "$SETUP")
SCORES=${PELMARK_LINUX_SCORES:-$(dirname "$LINUX_HEADLESS")/scores/pelmark-scores}
[[ -x $SCORES ]] || { echo "wine-test: FAILED: no score board program at $SCORES" >&2; exit 1; }
SCORES=$(realpath "$SCORES")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

TMP=$(mktemp -d /tmp/pelmark-wine.XXXXXX)
XVFB="" GAME_PID="" BOARD_PID=""
cleanup() {
  [[ -n $GAME_PID ]] && kill "$GAME_PID" 2>/dev/null || true
  [[ -n $BOARD_PID ]] && kill "$BOARD_PID" 2>/dev/null || true
  [[ -n ${WINEPREFIX:-} && -d ${WINEPREFIX:-/nonexistent} ]] && wineserver -k 2>/dev/null || true
  [[ -n $XVFB ]] && kill "$XVFB" 2>/dev/null || true
  if [[ ${PELMARK_KEEP_TMP:-} == 1 ]]; then echo "wine-test: files kept in $TMP"; else rm -rf "$TMP"; fi
}
trap cleanup EXIT
fail() { echo "wine-test: FAILED: $*" >&2; exit 1; }

# A private wine set-up, quiet, without the .NET and HTML engines (nothing here needs them, and
# their installers would ask), and without wine's menu builder (the installer's shortcut would become
# a menu entry of the Linux desktop running the test).
export WINEPREFIX=$TMP/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
WINE=$(command -v wine64 || command -v wine || true)
[[ -n $WINE ]] || fail "wine not found (apt-get install wine wine64)"

# Our own X server for the whole run, on a display number of its own choosing (another test may hold
# any fixed one). -noreset: an X server starts over when its last client leaves and refuses
# connections meanwhile, which a program started just then would see as "no display".
# Tall enough for the game's window at 150 %.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset 5>"$TMP/display.txt" >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 600); do [[ -s $TMP/display.txt ]] && break; sleep 0.1; done
[[ -s $TMP/display.txt ]] || fail "Xvfb did not name its display"
export DISPLAY=":$(cat "$TMP/display.txt")"
for _ in $(seq 600); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# ---- 1. the zip ----
UNPACKED="$TMP/Spiele Café 日本語"
mkdir "$UNPACKED"
(cd "$UNPACKED" && cmake -E tar xf "$ZIP")
GAME_DIR=$(find "$UNPACKED" -mindepth 1 -maxdepth 1 -type d | head -n1)
[[ -n $GAME_DIR ]] || fail "the zip holds no folder"
for f in pelmark.exe pelmark-headless.exe README.txt pic/back.png sound fonts/ipag.ttf fonts/ipagp.ttf \
  fonts/ipam.ttf fonts/LICENSE-ipafont-gothic.txt licenses/libsdl2.txt licenses/musl.txt; do
  [[ -e $GAME_DIR/$f ]] || fail "the zip has no $f"
done
/usr/bin/python3 "$HERE/pe_check.py" "$GAME_DIR/pelmark.exe" --gui "$GAME_DIR/pelmark-headless.exe" --console ||
  fail "the programs' headers"
# The symbols the shipped programs were stripped of, beside the zip, each naming its program.
SYMBOLS_ZIP=${ZIP%.zip}-symbols.zip
[[ -f $SYMBOLS_ZIP ]] || fail "no symbols zip beside the zip ($SYMBOLS_ZIP)"
mkdir "$TMP/symbols"
(cd "$TMP/symbols" && cmake -E tar xf "$SYMBOLS_ZIP")
for f in pelmark.exe pelmark-headless.exe; do
  [[ -n $(find "$TMP/symbols" -name "$f.debug" -size +1k) ]] || fail "the symbols zip has no $f.debug"
  grep -q "$f.debug" "$GAME_DIR/$f" || fail "$f does not name its symbols file"
done
echo "wine-test: zip contents, imports, subsystems and resources are as expected; programs stripped, symbols beside"

# wine's first start sets the prefix up; done once here so the runs below time only the game. wine
# names the player's profile after $USER then, and keeps that name.
PLAYER="Zoé 花子"
export USER=$PLAYER
timeout 600 "$WINE" wineboot --init >/dev/null 2>&1 || fail "wineboot did not set the prefix up"
PROFILE="$WINEPREFIX/drive_c/users/$PLAYER"
[[ -d $PROFILE ]] || fail "wine made no profile named $PLAYER: $(ls "$WINEPREFIX/drive_c/users")"
USER_DATA="$PROFILE/AppData/Roaming/pelmark"

# ---- 2. the same trace as Linux ----
cat "$ROOT/tests/game/whole_game.input" "$HERE/after_the_game.input" >"$TMP/game.input"
cp "$TMP/game.input" "$TMP/入力 Café.input"
mkdir "$TMP/elsewhere"
FRAMES=3900 SEED=11
OPS=play_sound,stop_sound,change_scene,set_mouse,movie,draw_image,draw_text,release_all_images,release_all_sounds
(cd "$TMP/elsewhere" && SDL_AUDIODRIVER=dummy "$LINUX_HEADLESS" --frames $FRAMES --seed $SEED \
  --input ../game.input --trace ../linux.jsonl --trace-ops $OPS --screenshot 600:../playfield.png) ||
  fail "the Linux headless run"
(cd "$TMP/elsewhere" && timeout 900 "$WINE" "$GAME_DIR/pelmark-headless.exe" --frames $FRAMES --seed $SEED \
  --input "../入力 Café.input" --trace "../軌跡 Café.jsonl" --trace-ops $OPS \
  --screenshot "600:../画面 Café.png" --audio-out "../音 Café.wav") || fail "pelmark-headless.exe under wine"
/usr/bin/python3 "$HERE/compare_traces.py" "$TMP/linux.jsonl" "$TMP/軌跡 Café.jsonl" --names linux windows ||
  fail "the Windows trace differs from the Linux trace"
/usr/bin/python3 - "$TMP/playfield.png" "$TMP/画面 Café.png" "$TMP/音 Café.wav" <<'PY' ||
import sys
from PIL import Image, ImageChops
linux, windows = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
if linux.size != windows.size or ImageChops.difference(linux, windows).getbbox() is not None:
    sys.exit("the Windows screenshot of frame 600 is not the Linux one")
with open(sys.argv[3], "rb") as f:
    head = f.read(64)
if head[:4] != b"RIFF" or head[8:12] != b"WAVE" or len(head) < 64:
    sys.exit("no WAV file written")
print("wine-test: screenshot and WAV written under names with accents and Japanese letters")
PY
  fail "the files named on the command line"
/usr/bin/python3 - "$TMP/linux.jsonl" <<'PY' || fail "the scripted run did not go where it should"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
scenes = [l["scene"] for l in lines]
shots = sum(1 for l in lines for e in l["events"] if e["op"] == "play_sound")
for scene in ("CMenuScene", "CGameScene", "CResultScene", "CConfigScene"):
    if scene not in scenes:
        sys.exit(f"the run never reached {scene}")
if not any(e["op"] == "draw_text" for l in lines if l["scene"] == "CConfigScene" for e in l["events"]):
    sys.exit("the sound room drew no text")
print(f"wine-test: {len(lines)} frames through title, game, result and sound room; {shots} sounds played")
PY

# ---- 3. the windowed game ----
X_WAITS_DIR=$ROOT/tests/smoke
# shellcheck source=tests/smoke/x_waits.sh
. "$X_WAITS_DIR/x_waits.sh"
# start_game WHAT ARGS...: pelmark.exe (GAME_EXE, else the unpacked one) started from the other
# folder, its stderr kept; waits for its
# window. wine, like SDL, may open and close windows of its own while the game starts; a search that
# meets one as it goes gets an X error, so the window counts only once it is mapped, drawn and the
# same on two looks in a row (x_waits.sh polls for exactly that, and fails at once if the game ends
# first).
start_game() {
  local what=$1
  shift
  GAME_ERR_FILE=$TMP/game-stderr.txt GAME_OUT_FILE=$TMP/game-stdout.txt
  (cd "$TMP/elsewhere" && exec "$WINE" "${GAME_EXE:-$GAME_DIR/pelmark.exe}" "$@" >"$GAME_OUT_FILE" 2>"$GAME_ERR_FILE") &
  GAME_PID=$!
  wait_game_window 300 '^Pelmark!$' || fail "no visible window named Pelmark! ($what)"
  WINDOW=$GAME_WINDOW
}
# close_game WHAT: closes the window as a window manager would; the game must end with exit code 0.
close_game() {
  /usr/bin/python3 "$ROOT/tests/smoke/close_window.py" "$WINDOW"
  local status=0
  wait_until 60 "pelmark.exe ends when its window is closed ($1)" ended "$GAME_PID" ||
    fail "pelmark.exe did not end when its window was closed ($1)"
  wait "$GAME_PID" || status=$?
  GAME_PID=""
  [[ $status == 0 ]] || { cat "$GAME_ERR_FILE" >&2; fail "pelmark.exe ended with exit code $status ($1)"; }
}
window_size() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'; }
size_is() { [[ $(window_size "$1") == "$2" ]]; }
screenshot_taken() { compgen -G "$USER_DATA/screenshots/*.png" >/dev/null; }

# The display at 150 %, as Windows' Display settings set it.
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  fail "could not set the display's scale"
start_game "first start" --record "../記録 Café.rep"
echo "wine-test: window $WINDOW, $(window_size "$WINDOW") at 150 %"
size_is "$WINDOW" 720x960 || fail "the first window at 150 % is $(window_size "$WINDOW"), not 720x960"
PELMARK_X_WINDOW_LAST=$TMP/last_window.png /usr/bin/python3 "$HERE/x_window.py" play "$WINDOW" "$TMP/playfield.png" ||
  fail "the click on the start button did not start a moving game"
xdotool windowfocus --sync "$WINDOW" key F12
wait_until 60 "F12 saved a screenshot in $USER_DATA/screenshots" screenshot_taken ||
  { cat "$GAME_ERR_FILE" >&2; fail "no screenshot under the player's profile"; }
xdotool windowsize "$WINDOW" 600 800
wait_until 60 "the window resized to 600x800" size_is "$WINDOW" 600x800 || fail "the window was not resized"
close_game "first start"
grep -q 'screenshot saved to .*Zoé 花子' "$GAME_ERR_FILE" || fail "F12 did not say where it saved: $(cat "$GAME_ERR_FILE")"
grep -qx 'window = 600x800' "$USER_DATA/settings.ini" 2>/dev/null ||
  fail "the new window size is not in $USER_DATA/settings.ini"
[[ -s "$TMP/記録 Café.rep" ]] || fail "no replay written to 記録 Café.rep"
echo "wine-test: F12's screenshot and the settings are in the profile of $PLAYER; the session was recorded"

start_game "second start" --replay "../記録 Café.rep" --trace "../再生 Café.jsonl"
size_is "$WINDOW" 600x800 || fail "the second start did not keep the player's 600x800: $(window_size "$WINDOW")"
# Another game while this one is open opens beside it, not exactly over it.
FIRST=$WINDOW
(cd "$TMP/elsewhere" && exec "$WINE" "$GAME_DIR/pelmark.exe" 2>"$TMP/other-stderr.txt") &
OTHER_PID=$!
window_position() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
other_window() {
  local w level
  ended "$OTHER_PID" && { cat "$TMP/other-stderr.txt" >&2; fail "the other game ended"; }
  for w in $(xdotool search --onlyvisible --name '^Pelmark!$' 2>/dev/null); do
    [[ $w == "$FIRST" ]] && continue
    level=$(window_brightness "$w" 2>/dev/null) || level=0
    ((level > 3)) && OTHER=$w && return 0
  done
  return 1
}
wait_until 300 "the other game's window" other_window || fail "no window for the other game"
[[ $(window_position "$OTHER") != "$(window_position "$FIRST")" ]] ||
  fail "two games opened exactly on top of each other at $(window_position "$FIRST")"
echo "wine-test: a second game opens at $(window_position "$OTHER"), the first is at $(window_position "$FIRST")"
/usr/bin/python3 "$ROOT/tests/smoke/close_window.py" "$OTHER"
wait_until 60 "the other game ends when its window is closed" ended "$OTHER_PID" || fail "the other game did not end"
wait "$OTHER_PID" || fail "the other game ended with an error: $(cat "$TMP/other-stderr.txt")"
close_game "second start"
[[ -s "$TMP/再生 Café.jsonl" ]] || fail "the replay's trace was not written to 再生 Café.jsonl"
echo "wine-test: the player's window size kept at 150 %; the recording played back with a trace"
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1

# ---- 4. no data ----
EMPTY="$TMP/leer vide 空"
mkdir "$EMPTY"
(cd "$TMP/elsewhere" && timeout 300 "$WINE" "$GAME_DIR/pelmark-headless.exe" --frames 30 --data "$(winepath -w "$EMPTY")" \
  2>"$TMP/nodata.txt") || fail "pelmark-headless.exe without data did not run on"
grep -q "none of the game's pictures were found" "$TMP/nodata.txt" && grep -q '空' "$TMP/nodata.txt" ||
  fail "pelmark-headless.exe without data did not say where it looked: $(cat "$TMP/nodata.txt")"
# The windowed game alone in a folder: first the box (it comes before the game's window), then the
# game, which runs on.
mkdir "$TMP/alone"
cp "$GAME_DIR/pelmark.exe" "$TMP/alone/"
(cd "$TMP/alone" && exec "$WINE" "$TMP/alone/pelmark.exe" 2>"$GAME_ERR_FILE") &
GAME_PID=$!
wait_game_window 300 '^Pelmark!$' || fail "no box named Pelmark! (without data)"
BOX=$GAME_WINDOW
grep -q "none of the game's pictures were found" "$GAME_ERR_FILE" || fail "pelmark.exe without data said nothing on stderr"
# Started from its own folder, that folder is where it looked first and the current one: said once.
folders=$(grep -c 'alone' "$GAME_ERR_FILE" || true)
[[ $folders == 1 ]] || fail "pelmark.exe without data named its folder $folders times: $(cat "$GAME_ERR_FILE")"
/usr/bin/python3 "$ROOT/tests/smoke/close_window.py" "$BOX"
# Without pictures the game's window stays black: it is the one of the size the player left above, and
# its caption says what is missing.
game_window_after_box() {
  local w
  ended "$GAME_PID" && { cat "$GAME_ERR_FILE" >&2; fail "pelmark.exe without data ended"; }
  for w in $(xdotool search --onlyvisible --name '^Pelmark! \(no pictures found\)$' 2>/dev/null); do
    [[ $w != "$BOX" ]] && size_is "$w" 600x800 && WINDOW=$w && return 0
  done
  return 1
}
wait_until 120 "the game's window after the box" game_window_after_box || fail "no game window after the box"
close_game "without data"
echo "wine-test: without data both programs say where they looked, once each, pelmark.exe in a box and its caption too, and run on"
# The pictures and sounds there but not the fonts: the box, then the game, which runs on.
mkdir "$TMP/no fonts"
cp -r "$GAME_DIR/pelmark.exe" "$GAME_DIR/pic" "$GAME_DIR/sound" "$TMP/no fonts/"
(cd "$TMP/no fonts" && exec "$WINE" "$TMP/no fonts/pelmark.exe" 2>"$GAME_ERR_FILE") &
GAME_PID=$!
wait_game_window 300 '^Pelmark!$' || fail "no box named Pelmark! (without fonts)"
BOX=$GAME_WINDOW
grep -q "no font found (looked for IPAGothic" "$GAME_ERR_FILE" ||
  fail "pelmark.exe without fonts said nothing on stderr: $(cat "$GAME_ERR_FILE")"
/usr/bin/python3 "$ROOT/tests/smoke/close_window.py" "$BOX"
game_window_after_fonts_box() {
  local w
  ended "$GAME_PID" && { cat "$GAME_ERR_FILE" >&2; fail "pelmark.exe without fonts ended"; }
  for w in $(xdotool search --onlyvisible --name '^Pelmark!$' 2>/dev/null); do
    [[ $w != "$BOX" ]] && size_is "$w" 600x800 && WINDOW=$w && return 0
  done
  return 1
}
wait_until 120 "the game's window after the fonts' box" game_window_after_fonts_box || fail "no game window after the fonts' box"
close_game "without fonts"
echo "wine-test: without fonts pelmark.exe says so in a box, naming the fonts looked for, and runs on"

# ---- 5. the score board ----
# The Linux board on a free port of loopback, its verifier the Linux build's: the Windows game's
# replays must play the same there.
BOARD_PORT=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
BOARD_URL=http://127.0.0.1:$BOARD_PORT
mkdir "$TMP/board"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
(cd "$TMP/board" && exec "$SCORES" serve --database "$TMP/board/scores.db" --listen "127.0.0.1:$BOARD_PORT" \
  --data "$ROOT/assets" --verifiers 2 >"$TMP/board/out.txt" 2>"$TMP/board/err.txt") &
BOARD_PID=$!
board_listening() {
  ended "$BOARD_PID" && fail "the score board ended: $(cat "$TMP/board/err.txt")"
  grep -q 'listening on' "$TMP/board/out.txt"
}
wait_until 60 "the score board listens on $BOARD_URL" board_listening || fail "the score board did not start"
# What a Windows program writes to a file in text mode ends its lines with CR LF: read without the CRs.
unix_lines() { tr -d '\r' <"$1"; }
said() { grep -qE "$1" <(unix_lines "$GAME_OUT_FILE"); }
game_said() {
  ended "$GAME_PID" && { cat "$GAME_OUT_FILE" "$GAME_ERR_FILE" >&2; fail "pelmark.exe ended before saying $1"; }
  said "$1"
}
start_game "for the board" --board "$BOARD_URL" --name "Zoé Win 花" --record "../盤 Café.rep"
wait_until 120 "the game takes a challenge" game_said '^board: playing for http://127\.0\.0\.1:[0-9]+/ as Zoé Win 花 \(seed [0-9]+\)$' ||
  { cat "$GAME_OUT_FILE" "$GAME_ERR_FILE" >&2; fail "pelmark.exe took no challenge from the board"; }
close_game "for the board"
KEYS=$USER_DATA/board/players
[[ -s $KEYS ]] || fail "no key kept in $KEYS"
KEY=$(awk -F '\t' -v board="$BOARD_URL" '$1 == board { print $3 }' "$KEYS")
((${#KEY} >= 32)) || fail "no key for $BOARD_URL in $KEYS: $(cut -f1,2 "$KEYS")"
! grep -qF "$KEY" "$GAME_OUT_FILE" "$GAME_ERR_FILE" || fail "the key was printed"
[[ -z $(find "$USER_DATA/board" -maxdepth 1 -name 'session-*') ]] || fail "the game's own recording of the session stayed"
seed=$(unix_lines "$GAME_OUT_FILE" | sed -n 's/^board: playing for .*(seed \([0-9]*\))$/\1/p')
head -n1 "$TMP/盤 Café.rep" | grep -q "^# pelmark replay 2 seed $seed " ||
  fail "the session was not played from the challenge's seed $seed: $(head -n1 "$TMP/盤 Café.rep")"
(cd "$TMP/elsewhere" && timeout 900 "$WINE" "$GAME_DIR/pelmark.exe" --board "$BOARD_URL" --submit "../盤 Café.rep" \
  >"$TMP/submit-out.txt" 2>"$TMP/submit-err.txt") ||
  fail "--submit of the session: $(cat "$TMP/submit-out.txt" "$TMP/submit-err.txt")"
grep -qE '^board: .*盤 Café\.rep verified: no mission cleared' <(unix_lines "$TMP/submit-out.txt") ||
  fail "the board did not verify the session: $(cat "$TMP/submit-out.txt" "$TMP/submit-err.txt")"
kill "$BOARD_PID" && wait "$BOARD_PID" 2>/dev/null || true
BOARD_PID=""
echo "wine-test: pelmark.exe took seed $seed from the board, kept its key unprinted, and its session was verified"

# ---- 6. the installer ----
INSTALLED="$PROFILE/AppData/Local/Programs/Pelmark"
timeout 300 "$WINE" "$SETUP" /S && wineserver -w || fail "the installer did not run"
for f in pelmark.exe pelmark-headless.exe uninstall.exe pic/back.png fonts/ipag.ttf; do
  [[ -e $INSTALLED/$f ]] || fail "the installer put no $f in $INSTALLED"
done
[[ -f "$PROFILE/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pelmark!.lnk" ]] || fail "no Start-menu shortcut"
"$WINE" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmark' >"$TMP/uninstall-entry.txt" 2>&1 ||
  fail "no uninstall entry"
for value in DisplayName DisplayVersion DisplayIcon UninstallString EstimatedSize; do
  grep -q "$value" "$TMP/uninstall-entry.txt" || fail "the uninstall entry has no $value"
done
# A replay opens in the game.
"$WINE" reg query 'HKCU\Software\Classes\Pelmark.Replay\shell\open\command' >"$TMP/replay-open.txt" 2>&1 ||
  fail "the installer registered no way to open a replay"
grep -q -- '--replay' "$TMP/replay-open.txt" || fail "a replay does not open with --replay: $(cat "$TMP/replay-open.txt")"
"$WINE" reg query 'HKCU\Software\Classes\.replay' | grep -q 'Pelmark.Replay' || fail ".replay is not Pelmark's"
(cd "$TMP/elsewhere" && timeout 300 "$WINE" "$INSTALLED/pelmark-headless.exe" --frames 300 --seed 3 \
  --trace ../installed.jsonl --trace-ops draw_image) || fail "the installed game did not run"
grep -q draw_image "$TMP/installed.jsonl" || fail "the installed game drew nothing"
timeout 300 "$WINE" "$INSTALLED/uninstall.exe" /S && wineserver -w || fail "the uninstaller did not run"
left=$( (find "$INSTALLED" -type f 2>/dev/null || true) | head -n 5)
[[ -z $left ]] || fail "the uninstaller left $left"
[[ ! -e "$PROFILE/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pelmark!.lnk" ]] || fail "the shortcut is still there"
"$WINE" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmark' >/dev/null 2>&1 &&
  fail "the uninstall entry is still there"
"$WINE" reg query 'HKCU\Software\Classes\Pelmark.Replay' >/dev/null 2>&1 && fail "the replay file type is still there"
[[ -f $USER_DATA/settings.ini ]] && screenshot_taken || fail "the uninstaller took the player's settings or screenshots"
echo "wine-test: installed, run and uninstalled silently; the player's settings and screenshots stay"
echo "wine-test: all passed"
