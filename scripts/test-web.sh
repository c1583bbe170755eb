#!/usr/bin/env bash
# Plays the browser build in headless Chromium (tests/web/web_test.js): title, sound room, start
# click, countdown, drops, the whole game to the result screen, with every scene's frame rate and the
# page's cost a pass (build-web/screenshots/frame-rate.json). Screenshots land in build-web/screenshots/.
#
#   scripts/test-web.sh [--build] [--install-packages]
#     --build              run scripts/build-web.sh first
#     --install-packages   apt-get install chromium (and, with --build, the web build's packages);
#                          as root a missing chromium is installed anyway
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

if [[ ! -x /usr/bin/chromium ]] && { ((install)) || [[ $(id -u) == 0 ]]; }; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium
fi
[[ -x /usr/bin/chromium ]] || { echo "test-web: /usr/bin/chromium missing (apt-get install chromium)" >&2; exit 1; }

if ((build)); then
  if ((install)); then "$ROOT/scripts/build-web.sh" --install-packages; else "$ROOT/scripts/build-web.sh"; fi
fi

cd "$ROOT/tests/web"
if [[ ! -d node_modules/playwright-core ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
node web_test.js "$PELMARK_WEB_BUILD"
