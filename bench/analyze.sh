#!/bin/sh
# Benchmark of `tarnwick analyze` on a large synthetic estate document against
# the floor of a bare simdjson DOM parse of the same file.
#
#   bench/analyze.sh [work-dir]
#
# Builds Release into <work-dir>/build, generates <work-dir>/estate.json (scale
# from ESTATE_SCALE, default 1), runs both programs once under /usr/bin/time -v
# and prints wall time, peak RSS and the ratios against the targets (analyze
# within 2x the parse floor; peak RSS within 2x the file size).
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
scale=${ESTATE_SCALE:-1}
mkdir -p "$work"

cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$work/build" -j2 --target tarnwick estate_gen parse_floor >/dev/null

doc="$work/estate.json"
"$work/build/tools/estate_gen/estate_gen" --scale "$scale" --out "$doc"
size=$(stat -c %s "$doc")

# measure NAME COMMAND...: runs once, leaves seconds and KiB in $wall and $rss.
measure() {
  name=$1
  shift
  log="$work/$name.time"
  /usr/bin/time -v "$@" >"$work/$name.out" 2>"$log"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
    n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
}

# Warm the page cache so that both runs read from memory.
cat "$doc" >/dev/null

measure parse_floor "$work/build/bench/parse_floor" "$doc"
floor_wall=$wall
floor_rss=$rss

rm -rf "$work/report"
measure analyze "$work/build/tarnwick" analyze --in "$doc" --out "$work/report"
an_wall=$wall
an_rss=$rss

awk -v size="$size" -v fw="$floor_wall" -v fr="$floor_rss" -v aw="$an_wall" -v ar="$an_rss" 'BEGIN {
  mb = size / 1048576
  printf "document:     %.1f MiB\n", mb
  printf "parse floor:  %.2f s, peak RSS %.1f MiB (%.2fx file)\n", fw, fr / 1024, fr * 1024 / size
  printf "analyze:      %.2f s, peak RSS %.1f MiB (%.2fx file)\n", aw, ar / 1024, ar * 1024 / size
  printf "time ratio:   %.2fx the parse floor (target <= 2)\n", aw / fw
  printf "memory ratio: %.2fx the file size (target <= 2)\n", ar * 1024 / size
}'
