#!/usr/bin/env bash
# Plays the browser build as a phone does, in headless Chromium made a 390x844 touch phone
# (tests/web/*.test.js, one file a concern, on node's own test runner, one file after another): the title reached over a phone's link (emulated), title, sound room by
# keys and by the page's touch keys, a game started by a tap and played to the result screen, the
# back gesture, sound after the first touch, the app's manifest, offline play and updates, the
# remembered volume, the picture and replay downloads (the replay played again by pelmark-headless),
# a whole scripted game played in the page whose trace must equal the Linux build's (again with the
# files the title does not need held back by the server, which the game must wait for), with every
# scene's frame rate and the page's cost a pass, also with the CPU slowed 4x
# (build-web/screenshots/frame-rate.json); then the title and a game in Firefox ESR. Then the same
# files again in WebKit (WebKitGTK's MiniBrowser over WebKitWebDriver, under a virtual X server of
# its own: the engine of every browser on an iPhone), where a check that needs what WebKit's driver
# cannot do (CDP's network and CPU emulation, a script before the page's) is skipped with the reason
# (figures in build-web/screenshots/frame-rate-webkit.json). Screenshots land in build-web/screenshots/.
#
#   scripts/test-web.sh [--build] [--install-packages]
#     --build              run scripts/build-web.sh first
#     --install-packages   install what the build and the test need (scripts/install-deps.sh web)
#   PELMARK_WEB_BUILD=DIR  the build folder (default build-web/)
#   PELMARK_WEB_PRESENT=webgl|canvas  how the page presents its frames (default: the page's own)
#   PELMARK_WEB_REQUIRE_SHOWN=1  fail (not only report) a scene showing fewer than 58 frames a second
#   PELMARK_WEB_ONLY=title-time,trace,...  only those files of tests (tests/web/NAME.test.js: title-time,
#                          phone, trace, audio, rates, files, offline, firefox)
#   PELMARK_WEB_ENGINES=chromium,webkit  the engines the files run in, one after the other (default
#                          both; Firefox's own file runs with Chromium's)
#   PELMARK_WEB_WEBKIT_TRACE=1  also the whole-game trace in WebKit (skipped: WebKitGTK's web process
#                          does not survive its unpaced run)
#   PELMARK_WEB_TITLE_RUNS=N  measure the time to the title N times (the median is printed)
#   PELMARK_LINUX_BUILD=DIR  the Linux build whose pelmark-headless the page is compared with (default
#                          build/, made by scripts/test.sh; when it has none, its pelmark-headless is
#                          built here, with the configuration build/ already has or a plain Release one)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PELMARK_WEB_BUILD=${PELMARK_WEB_BUILD:-$ROOT/build-web}
build=0 install=0
for arg in "$@"; do
  case $arg in
    --build) build=1 ;;
    --install-packages) install=1 ;;
    *) echo "test-web: unknown option $arg" >&2; exit 2 ;;
  esac
done

((install == 0)) || "$ROOT/scripts/install-deps.sh" web
[[ -x /usr/bin/chromium ]] ||
  { echo "test-web: /usr/bin/chromium missing (scripts/install-deps.sh web, or pass --install-packages)" >&2; exit 1; }

((build == 0)) || "$ROOT/scripts/build-web.sh"

LINUX_BUILD=${PELMARK_LINUX_BUILD:-$ROOT/build}
export PELMARK_HEADLESS=${PELMARK_HEADLESS:-$LINUX_BUILD/src/pelmark-headless}
# The score board the page plays for in board.test.js (it verifies with the same pelmark-headless).
export PELMARK_SCORES=${PELMARK_SCORES:-$LINUX_BUILD/src/scores/pelmark-scores}
if [[ ! -x $PELMARK_HEADLESS || ! -x $PELMARK_SCORES ]]; then
  echo "test-web: building $PELMARK_HEADLESS and $PELMARK_SCORES (the Linux trace the page's is compared with, the board)"
  if [[ ! -f $LINUX_BUILD/CMakeCache.txt ]]; then
    cmake -S "$ROOT" -B "$LINUX_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null ||
      { echo "test-web: could not configure $LINUX_BUILD for pelmark-headless" >&2; exit 1; }
  fi
  cmake --build "$LINUX_BUILD" -j "${PELMARK_WEB_JOBS:-${PELMARK_JOBS:-$(nproc)}}" --target pelmark-headless pelmark-scores >/dev/null ||
    { echo "test-web: could not build pelmark-headless and pelmark-scores in $LINUX_BUILD" >&2; exit 1; }
fi

cd "$ROOT/tests/web"
if [[ ! -d node_modules/puppeteer-core ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
files=()
if [[ -n ${PELMARK_WEB_ONLY:-} ]]; then
  IFS=, read -ra names <<<"$PELMARK_WEB_ONLY"
  for name in "${names[@]}"; do
    [[ -f $name.test.js ]] || { echo "test-web: no tests/web/$name.test.js (PELMARK_WEB_ONLY)" >&2; exit 2; }
    files+=("$name.test.js")
  done
else
  # Every file, the time to the title first, while the machine is not yet busy with the others.
  files=(title-time.test.js)
  for f in *.test.js; do [[ $f == title-time.test.js ]] || files+=("$f"); done
fi
IFS=, read -ra engines <<<"${PELMARK_WEB_ENGINES:-chromium,webkit}"
for engine in "${engines[@]}"; do
  case $engine in
    chromium) ;;
    webkit)
      for f in /usr/bin/WebKitWebDriver /usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser /usr/bin/Xvfb; do
        [[ -x $f ]] || { echo "test-web: $f missing (scripts/install-deps.sh web, or pass --install-packages)" >&2; exit 1; }
      done ;;
    *) echo "test-web: unknown engine $engine in PELMARK_WEB_ENGINES (chromium, webkit)" >&2; exit 2 ;;
  esac
done
# One file after another: each has a browser of its own, and the figures need the machine to themselves.
log=$(mktemp)
trap 'rm -f "$log" "$log".*' EXIT
status=0
for engine in "${engines[@]}"; do
  run=()
  for f in "${files[@]}"; do
    # Firefox's file drives Firefox whatever the engine; the version's needs no browser.
    [[ $engine == chromium || ($f != firefox.test.js && $f != version.test.js) ]] && run+=("$f")
  done
  ((${#run[@]})) || continue
  echo "test-web: in $engine: ${run[*]}"
  start=$SECONDS
  PELMARK_WEB_ENGINE=$engine node --test --test-concurrency=1 --test-reporter=spec "${run[@]}" | tee "$log.$engine" ||
    status=1
  echo "test-web: $engine took $((SECONDS - start)) s"
  # A run in which no check passed (every one skipped) is a failure.
  grep -Eq '^. pass [1-9]' "$log.$engine" || { echo "test-web: no check ran in $engine" >&2; status=1; }
  rm -f "$log.$engine"
done
exit $status
