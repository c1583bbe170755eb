#!/usr/bin/env bash
# Plays the browser build as a phone does, in headless Chromium made a 390x844 touch phone
# (tests/web/web_test.js): title, sound room by keys and by the page's touch keys, a game started by
# a tap and played to the result screen, the back gesture, sound after the first touch, the app's
# manifest, offline play and updates, the remembered volume, the picture and replay downloads (the
# replay played again by build/src/pelmark-headless when it is built), with every scene's frame rate
# and the page's cost a pass (build-web/screenshots/frame-rate.json); then the title and a game in
# Firefox ESR. Screenshots land in build-web/screenshots/.
#
#   scripts/test-web.sh [--build] [--install-packages]
#     --build              run scripts/build-web.sh first
#     --install-packages   apt-get install chromium and firefox-esr (and, with --build, the web
#                          build's packages); as root a missing chromium is installed anyway
#   PELMARK_WEB_BUILD=DIR  the build folder (default build-web/)
#   PELMARK_WEB_PRESENT=webgl|canvas  how the page presents its frames (default: the page's own)
#   PELMARK_WEB_REQUIRE_SHOWN=1  fail (not only report) a scene showing fewer than 58 frames a second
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

browsers=()
[[ -x /usr/bin/chromium ]] || browsers+=(chromium)
((install)) && [[ ! -x /usr/bin/firefox-esr ]] && browsers+=(firefox-esr)
if ((${#browsers[@]})) && { ((install)) || [[ $(id -u) == 0 ]]; }; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${browsers[@]}"
fi
[[ -x /usr/bin/chromium ]] || { echo "test-web: /usr/bin/chromium missing (apt-get install chromium)" >&2; exit 1; }

if ((build)); then
  if ((install)); then "$ROOT/scripts/build-web.sh" --install-packages; else "$ROOT/scripts/build-web.sh"; fi
fi

cd "$ROOT/tests/web"
if [[ ! -d node_modules/puppeteer-core ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
node web_test.js "$PELMARK_WEB_BUILD"
