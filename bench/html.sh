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
# (target < 2 s), as the page measures it from navigation to its first frame
# after the load event.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
mkdir -p "$work"
. "$src/bench/estate_doc.sh"
estate_doc

# seconds COMMAND...: runs once, prints the wall time in seconds.
seconds() {
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f\n", $2 - $1 }'
}

# cpu COMMAND...: runs once, prints the wall time and the processor time (user
# and system) in seconds; the processor time moves less when the machine is
# shared.
cpu() {
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time.txt"
}

runs=${RUNS:-5}
: >"$work/html-pairs.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  rm -rf "$work/report-md" "$work/report-html"
  plain=$(cpu "$build/tarnwick" analyze --in "$doc" --out "$work/report-md")
  page=$(cpu "$build/tarnwick" analyze --html --in "$doc" --out "$work/report-html")
  echo "$plain $page" >>"$work/html-pairs.txt"
  i=$((i + 1))
done
# The Markdown and the gaps file do not change with the page.
cmp "$work/report-md/estate-report.md" "$work/report-html/estate-report.md"
cmp "$work/report-md/gaps.json" "$work/report-html/gaps.json"

html="$work/report-html/estate-report.html"
size=$(stat -c %s "$html")

# The browser: the time from navigation start to the first frame after the load
# event, as the page itself measures it, in a copy of the page whose policy line
# is dropped so that a one-line probe may run; three loads, offline.
browser=none
if command -v chromium >/dev/null 2>&1; then
  profile=$(mktemp -d)
  probe='<script>addEventListener("load",function(){requestAnimationFrame(function(){setTimeout(function(){console.log("painted "+Math.round(performance.now()))},0)})})</script>'
  sed -e '/Content-Security-Policy/d' -e "s|<head>|<head>$probe|" "$html" >"$work/probe.html"
  : >"$work/browser-times.txt"
  for _ in 1 2 3; do
    rm -rf "$profile/p"
    timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run \
      --disable-extensions --disable-background-networking --disable-component-update \
      --host-resolver-rules="MAP * ~NOTFOUND" --proxy-server=127.0.0.1:9 \
      --user-data-dir="$profile/p" --window-size=1280,2000 --enable-logging=stderr --v=0 \
      --dump-dom "file://$work/probe.html" 2>&1 >/dev/null |
      sed -n 's/.*"painted \([0-9]*\)".*/\1/p' >>"$work/browser-times.txt"
  done
  rm -rf "$profile"
fi

. "$src/bench/median.sh"
pw=$(awk '{ print $1 }' "$work/html-pairs.txt" | median)
hw=$(awk '{ print $3 }' "$work/html-pairs.txt" | median)
ratio=$(awk '{ print $3 / $1 }' "$work/html-pairs.txt" | median)
pc=$(awk '{ print $2 }' "$work/html-pairs.txt" | median)
hc=$(awk '{ print $4 }' "$work/html-pairs.txt" | median)
cratio=$(awk '{ print $4 / $2 }' "$work/html-pairs.txt" | median)
if [ -s "$work/browser-times.txt" ]; then
  browser=$(awk '{ print $1 / 1000 }' "$work/browser-times.txt" | median)
fi

awk -v size="$size" -v pw="$pw" -v hw="$hw" -v ratio="$ratio" -v runs="$runs" -v pc="$pc" -v hc="$hc" -v cratio="$cratio" -v br="$browser" \
  -v doc="$(stat -c %s "$doc")" 'BEGIN {
  printf "document:        %.1f MiB\n", doc / 1048576
  printf "analyze:         %.2f s wall, %.2f s processor (medians of %d)\n", pw, pc, runs
  printf "analyze --html:  %.2f s wall, %.2f s processor (medians of %d)\n", hw, hc, runs
  printf "time ratio:      %.3fx wall, %.3fx processor time of analyze without the page\n", ratio, cratio
  printf "                 (medians of the pairs\047 ratios; target <= 1.15)\n"
  printf "page size:       %d bytes, %.2f MB (target < 5 MB)\n", size, size / 1e6
  if (br != "none") printf "chromium render: %.2f s from navigation to the first frame after load (median of 3; target < 2 s)\n", br
  else print "chromium load:   not measured (no chromium)"
}'
