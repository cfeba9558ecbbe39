#!/bin/sh
# The smallest address space limit (ulimit -v) under which `tarnwick analyze`
# still succeeds on a large synthetic estate document, found by bisection, and
# that limit against the document's size (target: at most 2x).
#
#   bench/analyze_limit.sh [work-dir] [tarnwick binary]
#
# Builds Release into <work-dir>/build (unless a binary is given) and generates
# <work-dir>/estate.json at scale ESTATE_SCALE (default 1: 100,000 nodes). The
# search runs from LOW to HIGH MiB (defaults: 16 and 8192) down to STEP MiB
# (default 4); each try is one run of analyze under `ulimit -v`.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
mkdir -p "$work"
if [ -n "${2:-}" ]; then
  program=$2
  gen=$(dirname "$program")/tools/estate_gen/estate_gen
else
  cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
  cmake --build "$work/build" -j2 --target tarnwick estate_gen >/dev/null
  program=$work/build/tarnwick
  gen=$work/build/tools/estate_gen/estate_gen
fi

doc="$work/estate.json"
[ -f "$doc" ] || "$gen" --scale "${ESTATE_SCALE:-1}" --out "$doc"
size=$(stat -L -c %s "$doc")

# ok MIB: true when analyze succeeds under a limit of MIB mebibytes.
ok() {
  rm -rf "$work/limit-report"
  sh -c "ulimit -v $(($1 * 1024)); exec \"\$0\" analyze --in \"\$1\" --out \"\$2\"" \
    "$program" "$doc" "$work/limit-report" >/dev/null 2>"$work/limit.err"
}

low=${LOW:-16}
high=${HIGH:-8192}
step=${STEP:-4}
if ! ok "$high"; then
  echo "analyze fails even under $high MiB: $(head -1 "$work/limit.err")"
  exit 1
fi
while [ $((high - low)) -gt "$step" ]; do
  mid=$(((low + high) / 2))
  if ok "$mid"; then high=$mid; else low=$mid; fi
done
ok "$low" || true
awk -v size="$size" -v high="$high" -v low="$low" -v err="$(head -1 "$work/limit.err")" 'BEGIN {
  printf "document:        %.1f MiB\n", size / 1048576
  printf "ulimit -v needed: %d MiB (fails at %d MiB: %s)\n", high, low, err
  printf "limit / document: %.2fx (target <= 2)\n", high * 1048576 / size
}'
