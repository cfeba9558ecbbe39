#!/bin/sh
# Benchmark of the HTML assessment page: `tarnwick analyze --html` against
# `tarnwick analyze` (the floor: the same run without the page) on a large
# synthetic estate document, the page's size, and how long headless Chromium
# takes to load it and build its DOM.
#
#   bench/html.sh [work-dir]
#
# Builds Release into <work-dir>/build (or uses the Release build folder named
# by BENCH_BUILD, as it is), generates <work-dir>/estate.json (scale
# from ESTATE_SCALE, default 1: 100,000 nodes), runs both commands RUNS times
# (default 5) in turn and prints the medians, the ratio (median of each pair's
# ratio; target <= 1.15), the page size (target < 5 MB) and the browser's time
# (target < 2 s), taken as the time beyond loading an empty page.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
scale=${ESTATE_SCALE:-1}
mkdir -p "$work"

build=${BENCH_BUILD:-$work/build}
if [ -z "${BENCH_BUILD:-}" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target tarnwick estate_gen >/dev/null

doc="$work/estate.json"
"$build/tools/estate_gen/estate_gen" --scale "$scale" --out "$doc"
cat "$doc" >/dev/null

# seconds COMMAND...: runs once, prints the wall time in seconds.
seconds() {
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f\n", $2 - $1 }'
}

runs=${RUNS:-5}
: >"$work/html-pairs.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  rm -rf "$work/report-md" "$work/report-html"
  plain=$(seconds "$build/tarnwick" analyze --in "$doc" --out "$work/report-md")
  page=$(seconds "$build/tarnwick" analyze --html --in "$doc" --out "$work/report-html")
  echo "$plain $page" >>"$work/html-pairs.txt"
  i=$((i + 1))
done
# The Markdown and the gaps file do not change with the page.
cmp "$work/report-md/estate-report.md" "$work/report-html/estate-report.md"
cmp "$work/report-md/gaps.json" "$work/report-html/gaps.json"

html="$work/report-html/estate-report.html"
size=$(stat -c %s "$html")

# The browser: loads of the page with its DOM dumped, offline, each paired with
# a load of an empty page (the floor: starting the browser), three pairs.
browser=none
if command -v chromium >/dev/null 2>&1; then
  profile=$(mktemp -d)
  printf '<!DOCTYPE html><title>floor</title>\n' >"$work/empty.html"
  load() {
    rm -rf "$profile/p"
    seconds timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run \
      --disable-extensions --disable-background-networking --disable-component-update \
      --host-resolver-rules="MAP * ~NOTFOUND" --proxy-server=127.0.0.1:9 \
      --user-data-dir="$profile/p" --dump-dom "file://$1"
  }
  : >"$work/browser-pairs.txt"
  for _ in 1 2 3; do
    echo "$(load "$work/empty.html") $(load "$html")" >>"$work/browser-pairs.txt"
  done
  rm -rf "$profile"
fi

. "$src/bench/median.sh"
pw=$(awk '{ print $1 }' "$work/html-pairs.txt" | median)
hw=$(awk '{ print $2 }' "$work/html-pairs.txt" | median)
ratio=$(awk '{ print $2 / $1 }' "$work/html-pairs.txt" | median)
if [ "$browser" != none ] || [ -s "$work/browser-pairs.txt" ]; then
  browser=$(awk '{ print $2 - $1 }' "$work/browser-pairs.txt" | median)
  whole=$(awk '{ print $2 }' "$work/browser-pairs.txt" | median)
fi

awk -v size="$size" -v pw="$pw" -v hw="$hw" -v ratio="$ratio" -v runs="$runs" -v br="$browser" -v whole="${whole:-0}" \
  -v doc="$(stat -c %s "$doc")" 'BEGIN {
  printf "document:        %.1f MiB\n", doc / 1048576
  printf "analyze:         %.2f s (median of %d)\n", pw, runs
  printf "analyze --html:  %.2f s (median of %d)\n", hw, runs
  printf "time ratio:      %.3fx analyze without the page (median of the pairs; target <= 1.15)\n", ratio
  printf "page size:       %d bytes, %.2f MB (target < 5 MB)\n", size, size / 1e6
  if (br != "none") printf "chromium render: %.2f s beyond an empty page (median of 3 pairs; whole run %.2f s; target < 2 s)\n", br, whole
  else print "chromium load:   not measured (no chromium)"
}'
