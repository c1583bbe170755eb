#!/bin/sh
# The Debian packages as a distribution builds them: the committed tree (HEAD) unpacked on its own,
# built with dpkg-buildpackage (which makes the data again from tools/assetgen/ and compares it with
# assets/), checked by lintian (no error, no warning), installed with apt-get, played from a folder
# that holds none of its data (the real window under Xvfb, then the headless runner), and purged,
# leaving no file behind. Needs root (apt-get). Builds into build-deb/.
# Usage: scripts/ci-package.sh   (PELMARK_JOBS=N: parallel jobs of the package build, default all cores)
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 0 ] || { echo "usage: scripts/ci-package.sh (no arguments)" >&2; exit 2; }
ROOT=$(pwd)
JOBS=${PELMARK_JOBS:-$(nproc)}
export DEBIAN_FRONTEND=noninteractive
APT="apt-get -y -qq -o DPkg::Lock::Timeout=600"
say() { echo "ci-package: $*"; }
fail() {
  echo "ci-package: FAIL: $*" >&2
  exit 1
}

# What building, checking and playing need (scripts/packages/package.txt and debian/control's
# Build-Depends).
scripts/install-deps.sh package

VERSION=$(dpkg-parsechangelog -l debian/changelog -SVersion)
ARCH=$(dpkg-architecture -qDEB_HOST_ARCH)
# A fixed path, so that two builds of the same tree are built alike.
WORK=$ROOT/build-deb
SRC=$WORK/pelmark-$VERSION
rm -rf "$WORK"
mkdir -p "$SRC"
git -C "$ROOT" archive --format=tar HEAD | tar -x -C "$SRC"
[ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ] ||
  say "note: uncommitted changes are not in the package (it is built from HEAD)"

say "dpkg-buildpackage -us -uc -b in $SRC (log: $WORK/build.log)"
START=$(date +%s)
if ! (cd "$SRC" && dpkg-buildpackage -us -uc -b -J"$JOBS") >"$WORK/build.log" 2>&1; then
  tail -n 60 "$WORK/build.log"
  fail "dpkg-buildpackage"
fi
say "built in $(($(date +%s) - START)) s; the data regenerated as committed"
GAME_DEB=$WORK/pelmark_${VERSION}_${ARCH}.deb
DATA_DEB=$WORK/pelmark-data_${VERSION}_all.deb
SCORES_DEB=$WORK/pelmark-scores_${VERSION}_${ARCH}.deb
CHANGES=$WORK/pelmark_${VERSION}_${ARCH}.changes
for f in "$GAME_DEB" "$DATA_DEB" "$SCORES_DEB" "$CHANGES"; do
  [ -f "$f" ] || fail "no $f"
done
ls -l "$GAME_DEB" "$DATA_DEB" "$SCORES_DEB"

say "lintian"
lintian --fail-on error,warning "$CHANGES" || fail "lintian found errors or warnings"

say "install the three packages"
$APT install "$GAME_DEB" "$DATA_DEB" "$SCORES_DEB" >/dev/null
dpkg -L pelmark pelmark-data pelmark-scores | sort -u >"$WORK/installed.txt"
/usr/games/pelmark-scores --version | grep -q "^pelmark-scores $VERSION " || fail "pelmark-scores --version"
getent passwd pelmark-scores >/dev/null || fail "no pelmark-scores system user"
man -w 6 pelmark-scores >/dev/null || fail "no manual page for pelmark-scores"
test -f /lib/systemd/system/pelmark-scores.service || fail "no systemd unit for pelmark-scores"
[ "$(/usr/games/pelmark --version)" = "pelmark $VERSION" ] || fail "pelmark --version"
[ "$(/usr/games/pelmark-headless --version)" = "pelmark-headless $VERSION" ] || fail "pelmark-headless --version"
[ "$(/usr/games/pelmark-verify --version)" = "pelmark-verify $VERSION" ] || fail "pelmark-verify --version"
man -w 6 pelmark-verify >/dev/null || fail "no manual page for pelmark-verify"
appstreamcli validate --no-net /usr/share/metainfo/io.github.pelmark.Pelmark.metainfo.xml
test -f /usr/share/applications/pelmark.desktop
test -f /usr/share/icons/hicolor/256x256/apps/pelmark.png
man -w 6 pelmark-headless >/dev/null || fail "no manual page for pelmark-headless"
# The installed game's only data is in /usr/share/games/pelmark: not beside the programs, and not in
# the tree it was built from (gone by now).
rm -rf "$SRC"
[ ! -e /usr/share/pelmark ] || fail "/usr/share/pelmark is there: the data would not be the package's"

ELSEWHERE=$(mktemp -d)
"$ROOT/tests/smoke/smoke.sh" /usr/games/pelmark "$ELSEWHERE"
(cd "$ELSEWHERE" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/games/pelmark-headless \
  --frames 300 --trace-ops draw_image --trace trace.jsonl) || fail "pelmark-headless"
grep -q '"op":"draw_image","file":"pic/' "$ELSEWHERE/trace.jsonl" ||
  fail "the installed pelmark-headless drew no picture: it did not find its data"
say "the installed headless runner drew pictures from its data in 300 frames"
rm -rf "$ELSEWHERE"

# The board's service. systemd checks its unit; systemd need not be running here (in a container it
# is not), so the unit's own command line is run by hand as the service's user, on a free port, with
# the state folder systemd would make (setpriv, not runuser: the board itself gets the SIGTERM that
# stops it): it serves /healthz, verifies a run with the installed pelmark-verify and stops cleanly.
UNIT=/lib/systemd/system/pelmark-scores.service
systemd-analyze verify "$UNIT" || fail "systemd-analyze verify $UNIT"
EXEC=$(sed -n 's/^ExecStart=//p' "$UNIT")
case $EXEC in
  "/usr/games/pelmark-scores serve "*) ;;
  *) fail "the unit's ExecStart is not the board: $EXEC" ;;
esac
install -d -o pelmark-scores -g pelmark-scores -m 0750 /var/lib/pelmark-scores
BOARD_OUT=$(mktemp)
# shellcheck disable=SC2086 # the unit's command line, split into words as systemd splits it
(cd /var/lib/pelmark-scores &&
  exec setpriv --reuid=pelmark-scores --regid=pelmark-scores --init-groups -- $EXEC --listen 127.0.0.1:0 --verifiers 1) \
  >"$BOARD_OUT" 2>"$WORK/service.log" &
BOARD=$!
for _ in $(seq 600); do
  grep -q "127.0.0.1:" "$BOARD_OUT" && break
  kill -0 "$BOARD" 2>/dev/null || { cat "$WORK/service.log"; fail "the service's command line did not start"; }
  sleep 0.1
done
URL=$(grep -o "http://127.0.0.1:[0-9]*" "$BOARD_OUT" | head -n 1)
[ -n "$URL" ] || { cat "$WORK/service.log"; fail "the service printed no address"; }
[ "$(curl -fsS "$URL/healthz")" = "ok" ] || fail "the service does not answer /healthz"
NAME="Package test $$"  # a board left by an earlier run keeps its players
PLAYER=$(/usr/games/pelmark-scores player "$URL" "$NAME")
KEY=$(echo "$PLAYER" | python3 -c 'import json, sys; print(json.load(sys.stdin)["key"])')
CHALLENGE=$(/usr/games/pelmark-scores challenge "$URL" --name "$NAME" --key "$KEY")
TOKEN=$(echo "$CHALLENGE" | python3 -c 'import json, sys; print(json.load(sys.stdin)["challenge"])')
SEED=$(echo "$CHALLENGE" | python3 -c 'import json, sys; print(json.load(sys.stdin)["seed"])')
RUN_DIR=$(mktemp -d)
printf '0 mouse 240 440\n' >"$RUN_DIR/play.input"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/games/pelmark-headless --input "$RUN_DIR/play.input" \
  --seed "$SEED" --frames 120 --record "$RUN_DIR/run.replay" >/dev/null || fail "recording a run"
# A run may come no sooner after its challenge than its 120 passes take at 60 a second.
sleep 2.5
/usr/games/pelmark-scores submit "$URL" "$RUN_DIR/run.replay" --name "$NAME" --key "$KEY" \
  --challenge "$TOKEN" --wait >"$RUN_DIR/verdict.json" || { cat "$WORK/service.log"; fail "submitting a run"; }
grep -q '"status": "verified"' "$RUN_DIR/verdict.json" ||
  { cat "$RUN_DIR/verdict.json" "$WORK/service.log"; fail "the service did not verify the run"; }
kill -TERM "$BOARD"
wait "$BOARD" || fail "the service did not stop cleanly on SIGTERM"
[ "$(stat -c %U /var/lib/pelmark-scores/board.db)" = pelmark-scores ] || fail "the database is not the service user's"
rm -rf "$RUN_DIR" "$BOARD_OUT"
say "the service's command line ran as pelmark-scores, served /healthz and verified a run"

say "purge the three packages"
$APT purge pelmark-scores pelmark pelmark-data >/dev/null
[ ! -e /var/lib/pelmark-scores ] || fail "/var/lib/pelmark-scores left behind by the purge"
# Every file is gone; a folder may stay only while another package owns it or something else is in it.
LEFT=0
while IFS= read -r path; do
  # (A link to a folder is a folder here: /lib is one on a merged-/usr system, and the service's
  # /lib/systemd/system/ lies under it.)
  if { [ -L "$path" ] && [ ! -d "$path" ]; } || { [ -f "$path" ] && [ ! -L "$path" ]; }; then
    echo "left behind: $path"
    LEFT=1
  elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
    echo "left behind, empty: $path"
    LEFT=1
  fi
done <"$WORK/installed.txt"
[ "$LEFT" = 0 ] || fail "purging left files of the packages behind"
say "purged: nothing of $(wc -l <"$WORK/installed.txt") paths left behind"
say "done in $(($(date +%s) - START)) s after installing the tools; CPU time (user, system) of the script and its children:"
times
