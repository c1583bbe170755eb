# shellcheck shell=bash
# Sourced by the bash build and test scripts. Installs those of the given Debian packages that are
# not installed yet (apt-get update first, and only when something is missing). Needs root.
install_missing_packages() {  # package...
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
