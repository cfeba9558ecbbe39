#!/bin/sh
# Benchmark of the HTML assessment page: `tarnwick analyze --html` against
# `tarnwick analyze` (the floor: the same run without the page) on a large
# synthetic estate document, the page's size, and how long headless Chromium
# takes to load it and build its DOM.
#
#   bench/html.sh [work-dir]
#
# Builds Release into <work-dir>/build, generates <work-dir>/estate.json (scale
# from ESTATE_SCALE, default 1: 100,000 nodes), runs both commands RUNS times
# (default 5) in turn and prints the medians, the ratio (median of each pair's
# ratio; target <= 1.15), the page size (target < 5 MB) and the browser's time
# (target < 2 s; it includes starting the browser).
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
scale=${ESTATE_SCALE:-1}
mkdir -p "$work"

cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$work/build" -j2 --target tarnwick estate_gen >/dev/null

doc="$work/estate.json"
"$work/build/tools/estate_gen/estate_gen" --scale "$scale" --out "$doc"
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
  plain=$(seconds "$work/build/tarnwick" analyze --in "$doc" --out "$work/report-md")
  page=$(seconds "$work/build/tarnwick" analyze --html --in "$doc" --out "$work/report-html")
  echo "$plain $page" >>"$work/html-pairs.txt"
  i=$((i + 1))
done
# The Markdown and the gaps file do not change with the page.
cmp "$work/report-md/estate-report.md" "$work/report-html/estate-report.md"
cmp "$work/report-md/gaps.json" "$work/report-html/gaps.json"

html="$work/report-html/estate-report.html"
size=$(stat -c %s "$html")

# The browser: one load of the page with its DOM dumped, offline.
browser=none
if command -v chromium >/dev/null 2>&1; then
  profile=$(mktemp -d)
  : >"$work/browser-times.txt"
  for _ in 1 2 3; do
    rm -rf "$profile/p"
    seconds timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run \
      --disable-extensions --disable-background-networking --disable-component-update \
      --host-resolver-rules="MAP * ~NOTFOUND" --proxy-server=127.0.0.1:9 \
      --user-data-dir="$profile/p" --dump-dom "file://$html" >>"$work/browser-times.txt"
  done
  rm -rf "$profile"
fi

. "$src/bench/median.sh"
pw=$(awk '{ print $1 }' "$work/html-pairs.txt" | median)
hw=$(awk '{ print $2 }' "$work/html-pairs.txt" | median)
ratio=$(awk '{ print $2 / $1 }' "$work/html-pairs.txt" | median)
[ -s "$work/browser-times.txt" ] 2>/dev/null && browser=$(median <"$work/browser-times.txt")

awk -v size="$size" -v pw="$pw" -v hw="$hw" -v ratio="$ratio" -v runs="$runs" -v br="$browser" \
  -v doc="$(stat -c %s "$doc")" 'BEGIN {
  printf "document:        %.1f MiB\n", doc / 1048576
  printf "analyze:         %.2f s (median of %d)\n", pw, runs
  printf "analyze --html:  %.2f s (median of %d)\n", hw, runs
  printf "time ratio:      %.3fx analyze without the page (median of the pairs; target <= 1.15)\n", ratio
  printf "page size:       %d bytes, %.2f MB (target < 5 MB)\n", size, size / 1e6
  if (br != "none") printf "chromium load:   %.2f s (median of 3, browser start included; target < 2 s)\n", br
  else print "chromium load:   not measured (no chromium)"
}'
