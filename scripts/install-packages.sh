#!/usr/bin/env bash
# Installs those of the given Debian packages that are not installed yet (apt,
# as root or through sudo). Safe to run again.
#
#   scripts/install-packages.sh PACKAGE...
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "== installing ${missing[*]}"
# Another install running (an unattended upgrade, a second script) holds the
# package manager's locks: wait for it, up to five minutes, instead of failing.
lock_wait=(-o DPkg::Lock::Timeout=300)
apt_get() {
  local deadline=$((SECONDS + 300)) log
  log="$(mktemp)"
  until DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock_wait[@]}" "$@" >"$log" 2>&1; do
    if ! grep -q "Could not get lock\|Unable to lock\|is held by process" "$log" ||
      [ $SECONDS -ge $deadline ]; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    echo "== waiting for the package manager's lock"
    sleep 5
  done
  rm -f "$log"
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
