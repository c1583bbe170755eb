#!/usr/bin/env bash
# The scripts' own contract: each refuses an argument it does not know (exit 2, before doing any
# work) rather than ignoring it; every package list is installed (run after scripts/install-deps.sh
# --all, as CI does); and the libraries' sources are fetched through the scripts' own apt
# configuration whatever APT_CONFIG the environment holds (this one fetches giflib's source from
# Debian's archive, as scripts/build-web-deps.sh does).
#   tests/scripts/scripts_test.sh
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
(($# == 0)) || { echo "usage: tests/scripts/scripts_test.sh (no arguments)" >&2; exit 2; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
passed=0 failed=0
ok() { echo "ok: $*"; passed=$((passed + 1)); }
not_ok() { echo "FAILED: $*" >&2; failed=$((failed + 1)); }

# script and arguments -> must exit 2 and say how it is used.
refuses() {
  local out rc
  out=$(cd "$TMP" && timeout 60 "$@" </dev/null 2>&1)
  rc=$?
  if [[ $rc == 2 ]] && grep -qi "usage\|unknown" <<<"$out"; then
    ok "${*#"$ROOT/"} is refused"
  else
    not_ok "${*#"$ROOT/"}: exit $rc (want 2 and a usage line): $(head -n 3 <<<"$out")"
  fi
}
S=$ROOT/scripts
refuses "$S/test.sh" --bogus
refuses "$S/lint.sh" build-lint extra
refuses "$S/fuzz.sh" soon
refuses "$S/fuzz.sh" 60 extra
refuses "$S/ci-package.sh" --bogus
refuses "$S/build-web.sh" --bogus
refuses "$S/build-web.sh" --install-packages --bogus
refuses "$S/build-web-deps.sh" --bogus
refuses "$S/build-windows.sh" --bogus
refuses "$S/build-windows-deps.sh" --bogus
refuses "$S/test-web.sh" --bogus
refuses "$S/test-windows.sh" --bogus
refuses "$S/install-deps.sh" --bogus
refuses "$S/install-deps.sh" no-such-purpose
refuses "$ROOT/.ci/run" no-such-step

if out=$("$S/install-deps.sh" --check --all 2>&1); then
  ok "every package list is installed ($out)"
else
  not_ok "install-deps --check --all: $out"
fi

# A configuration of the environment's with no source entries at all: the one the bug met.
printf 'Dir::Etc::SourceList "/dev/null";\nDir::Etc::SourceParts "/nonexistent";\n' >"$TMP/apt.conf"
# shellcheck disable=SC2016
if out=$(APT_CONFIG=$TMP/apt.conf WORK=$TMP/work DEPS_TAG=test bash -c '
    set -euo pipefail
    source "$1/scripts/lib/debian-source-deps.sh"
    src=$(fetch_source giflib)
    test -f "$src/gif_lib.h" && echo "unpacked: $src"' _ "$ROOT" 2>&1) && grep -q "^unpacked: " <<<"$out"; then
  ok "sources come through the scripts' own apt configuration with APT_CONFIG set"
else
  not_ok "fetching a source with APT_CONFIG set: $(tail -n 5 <<<"$out")"
fi

echo "$passed passed, $failed failed"
((failed == 0 && passed > 0))
