#!/usr/bin/env bash
# The Windows zip under wine and Xvfb, as a player gets it:
#  1. the zip holds the two programs, the data, the fonts and the licences; the programs need no DLL
#     beyond Windows' own, pelmark.exe is a windowed program with its icon and version information;
#  2. pelmark-headless.exe, started from another working directory, plays a whole scripted game with
#     shots and a visit to the sound room, and its trace is byte-identical to the Linux build's
#     trace of the same script and seed (else the first differing frame is printed);
#  3. pelmark.exe opens its window, a real X click on the start button starts a game, the play field
#     moves, and closing the window through the window manager protocol ends it with exit code 0.
#
# Usage: tests/windows/wine_test.sh ZIP LINUX_PELMARK_HEADLESS
# Needs wine (wine64), Xvfb, xdotool, python3 with PIL. Leaves its files in a temporary folder it
# removes, unless PELMARK_KEEP_TMP=1.
set -euo pipefail
ZIP=$(realpath "$1")
LINUX_HEADLESS=$(realpath "$2")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)

TMP=$(mktemp -d /tmp/pelmark-wine.XXXXXX)
XVFB="" GAME_PID=""
cleanup() {
  [[ -n $GAME_PID ]] && kill "$GAME_PID" 2>/dev/null || true
  [[ -n ${WINEPREFIX:-} && -d ${WINEPREFIX:-/nonexistent} ]] && wineserver -k 2>/dev/null || true
  [[ -n $XVFB ]] && kill "$XVFB" 2>/dev/null || true
  if [[ ${PELMARK_KEEP_TMP:-} == 1 ]]; then echo "wine-test: files kept in $TMP"; else rm -rf "$TMP"; fi
}
trap cleanup EXIT
fail() { echo "wine-test: FAILED: $*" >&2; exit 1; }

# A private wine set-up, quiet, without the .NET and HTML engines (nothing here needs them, and
# their installers would ask).
export WINEPREFIX=$TMP/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=$(command -v wine64 || command -v wine || true)
[[ -n $WINE ]] || fail "wine not found (apt-get install wine wine64)"

# Our own X server for the whole run, on a display number of its own choosing (another test may hold
# any fixed one). -noreset: an X server starts over when its last client leaves and refuses
# connections meanwhile, which a program started just then would see as "no display".
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$TMP/display.txt" >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 600); do [[ -s $TMP/display.txt ]] && break; sleep 0.1; done
[[ -s $TMP/display.txt ]] || fail "Xvfb did not name its display"
export DISPLAY=":$(cat "$TMP/display.txt")"
for _ in $(seq 600); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# ---- 1. the zip ----
mkdir "$TMP/unpacked"
(cd "$TMP/unpacked" && cmake -E tar xf "$ZIP")
GAME_DIR=$(find "$TMP/unpacked" -mindepth 1 -maxdepth 1 -type d | head -n1)
[[ -n $GAME_DIR ]] || fail "the zip holds no folder"
for f in pelmark.exe pelmark-headless.exe README.txt pic/back.png sound fonts/ipag.ttf fonts/ipagp.ttf \
  fonts/ipam.ttf fonts/LICENSE-ipafont-gothic.txt licenses/libsdl2.txt licenses/musl.txt; do
  [[ -e $GAME_DIR/$f ]] || fail "the zip has no $f"
done
/usr/bin/python3 "$HERE/pe_check.py" "$GAME_DIR/pelmark.exe" --gui "$GAME_DIR/pelmark-headless.exe" --console ||
  fail "the programs' headers"
echo "wine-test: zip contents, imports, subsystems and resources are as expected"

# wine's first start sets the prefix up; done once here so the runs below time only the game.
timeout 600 "$WINE" wineboot --init >/dev/null 2>&1 || fail "wineboot did not set the prefix up"

# ---- 2. the same trace as Linux ----
cat "$ROOT/tests/game/whole_game.input" "$HERE/after_the_game.input" >"$TMP/game.input"
mkdir "$TMP/elsewhere"
FRAMES=3900 SEED=11
OPS=play_sound,stop_sound,change_scene,set_mouse,movie,draw_image,draw_text,release_all_images,release_all_sounds
(cd "$TMP/elsewhere" && SDL_AUDIODRIVER=dummy "$LINUX_HEADLESS" --frames $FRAMES --seed $SEED \
  --input ../game.input --trace ../linux.jsonl --trace-ops $OPS --screenshot 600:../playfield.png) ||
  fail "the Linux headless run"
(cd "$TMP/elsewhere" && timeout 900 "$WINE" "$GAME_DIR/pelmark-headless.exe" --frames $FRAMES --seed $SEED \
  --input ../game.input --trace ../windows.jsonl --trace-ops $OPS) || fail "pelmark-headless.exe under wine"
/usr/bin/python3 "$HERE/compare_traces.py" "$TMP/linux.jsonl" "$TMP/windows.jsonl" --names linux windows ||
  fail "the Windows trace differs from the Linux trace"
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
(cd "$TMP/elsewhere" && exec "$WINE" "$GAME_DIR/pelmark.exe") &
GAME_PID=$!
# wine, like SDL, may open and close windows of its own while the game starts; a search that meets one
# as it goes gets an X error, so the window counts only once it is mapped, drawn and the same on two
# looks in a row (x_waits.sh polls for exactly that, and fails at once if the game ends first).
X_WAITS_DIR=$ROOT/tests/smoke
# shellcheck source=tests/smoke/x_waits.sh
. "$X_WAITS_DIR/x_waits.sh"
wait_game_window 300 '^Pelmark!$' || fail "no visible window named Pelmark!"
WINDOW=$GAME_WINDOW
echo "wine-test: window $WINDOW"
PELMARK_X_WINDOW_LAST=$TMP/last_window.png /usr/bin/python3 "$HERE/x_window.py" play "$WINDOW" "$TMP/playfield.png" || fail "the click on the start button did not start a moving game"
/usr/bin/python3 "$ROOT/tests/smoke/close_window.py" "$WINDOW"
STATUS=0
for _ in $(seq 600); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null && fail "pelmark.exe did not end when its window was closed"
wait "$GAME_PID" || STATUS=$?
GAME_PID=""
[[ $STATUS == 0 ]] || fail "pelmark.exe ended with exit code $STATUS"
echo "wine-test: pelmark.exe closed with exit code 0"
echo "wine-test: all passed"
