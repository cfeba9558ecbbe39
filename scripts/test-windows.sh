#!/usr/bin/env bash
# Builds tarnwick.exe (scripts/build-windows.sh) and tests it under Wine:
#   1. the unit tests, built as Windows programs, run under Wine;
#   2. the test drivers, built for Linux, run every case that starts the program
#      against tarnwick.exe through scripts/wine-tarnwick, with the SWIS test
#      service running natively on 127.0.0.1.
# Cases that cannot hold under Wine skip with the reason in their message.
#
#   bash scripts/test-windows.sh [Windows build folder, default build-win]
#                                [Linux build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
winbuild="${1:-build-win}"
linbuild="${2:-build}"
jobs="$(nproc)"
start=$SECONDS

bash scripts/build-windows.sh "$winbuild"
built=$SECONDS

bash scripts/install-packages.sh wine wine64 libgnutls30

echo "== Linux test drivers ($linbuild)"
bash scripts/setup.sh
bash scripts/build.sh "$linbuild" -DCMAKE_BUILD_TYPE=Release
drivers=$SECONDS

# A scratch Wine prefix for this run only, its server kept up between the many
# short runs and stopped at the end.
export WINEPREFIX
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-wine-XXXXXX")"
export WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
echo "== Wine prefix $WINEPREFIX"
# The server first, kept up (its own reports, such as objects left at its end,
# are not the program's), then the prefix with its background services: they
# start now, with no test's output pipes to hold open.
wineserver -p >/dev/null 2>&1
wineboot --init >/dev/null 2>&1 || true
# As Windows 10: libcurl picks its Schannel code paths by the reported version
# (as Windows 7, the default, it cannot match a name-only certificate).
wine winecfg -v win10 >/dev/null 2>&1

echo "== unit tests as Windows programs"
status=0
while read -r exe; do
  echo "-- $(basename "$exe")"
  wine "$exe" --gtest_brief=1 </dev/null || status=1
done <"$winbuild/test-programs.txt"

echo "== test drivers against tarnwick.exe"
export TARNWICK_TEST_EXE="$root/scripts/wine-tarnwick"
export TARNWICK_WINE_EXE="$root/dist/tarnwick.exe"
export TARNWICK_TEST_TARGET=windows
# Puts a test CA into the Wine prefix's root store (the default-trust cases).
export TARNWICK_WIN_TRUST_ROOT
TARNWICK_WIN_TRUST_ROOT="$(cd "$winbuild" && pwd)/tests/trust_root.exe"
# The drivers must reach the .exe, not fall back to the Linux binary.
version="$("$TARNWICK_TEST_EXE" --version)"
[ "$version" = "tarnwick version pilot" ] || { echo "wine-tarnwick: got \"$version\"" >&2; exit 1; }
ctest --test-dir "$linbuild" --output-on-failure -j"$jobs" || status=1

echo "Windows build $((built - start)) s, Linux drivers build $((drivers - built)) s," \
  "tests under Wine $((SECONDS - drivers)) s"
if [ "$status" -ne 0 ]; then
  echo "Windows tests failed" >&2
  exit 1
fi
echo "all Windows tests passed"
