#!/bin/sh
# Benchmark of `tarnwick analyze` on a large synthetic estate document against
# the floor of a bare simdjson DOM parse of the same file.
#
#   bench/analyze.sh [work-dir]
#
# Builds Release into <work-dir>/build, generates <work-dir>/estate.json (scale
# from ESTATE_SCALE, default 1: 100,000 nodes, 1,000,000 interfaces), runs both
# programs RUNS times (default 5) under /usr/bin/time -v and prints wall and CPU
# time (user and system), peak RSS and the ratios against the targets (analyze
# no slower than the parse floor, in wall and in CPU time; peak RSS within 1.3x
# the file size). bench/analyze_limit.sh finds the address space it needs.
#
# With NODES set, the document is instead the one `tarnwick extract` writes
# from the SWIS test service serving the generated fixture of that many nodes
# (tools/fixture_gen, as bench/extract.sh serves it): <work-dir>/estate-NODES.json,
# made once and kept for later runs.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
scale=${ESTATE_SCALE:-1}
mkdir -p "$work"

# A Release build folder named by BENCH_BUILD is used as it is.
build=${BENCH_BUILD:-$work/build}
if [ -z "${BENCH_BUILD:-}" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target tarnwick estate_gen parse_floor >/dev/null

if [ -n "${NODES:-}" ]; then
  doc="$work/estate-$NODES.json"
  if [ ! -s "$doc" ]; then
    cmake --build "$build" -j2 --target swis_service fixture_gen >/dev/null
    fixture="$work/fixture-$NODES.json"
    [ -s "$fixture" ] || "$build/tools/fixture_gen/fixture_gen" --nodes "$NODES" --out "$fixture"
    # The test service on a free loopback port (it prints the port first).
    rm -f "$work/service.out"
    SWIS_SERVICE_USER=bench SWIS_SERVICE_PASSWORD=bench-password \
      "$build/tools/swis_service/swis_service" --fixture "$fixture" --port 0 \
      >"$work/service.out" 2>"$work/service.err" &
    svc=$!
    n=0
    while [ ! -s "$work/service.out" ] && [ "$n" -lt 600 ]; do
      sleep 0.5
      n=$((n + 1))
    done
    host="http://127.0.0.1:$(head -1 "$work/service.out")"
    ORION_USER=bench ORION_PASSWORD=bench-password \
      "$build/tarnwick" extract --host "$host" --out "$doc.part" >/dev/null 2>"$work/extract.err" || {
      kill "$svc" 2>/dev/null || true
      cat "$work/extract.err" >&2
      exit 1
    }
    kill "$svc" 2>/dev/null || true
    mv "$doc.part" "$doc"
  fi
else
  doc="$work/estate.json"
  "$build/tools/estate_gen/estate_gen" --scale "$scale" --out "$doc"
fi
size=$(stat -c %s "$doc")

# measure NAME COMMAND...: runs once, leaves seconds in $wall and $cpu (user
# and system) and KiB in $rss.
measure() {
  name=$1
  shift
  log="$work/$name.time"
  /usr/bin/time -v "$@" >"$work/$name.out" 2>"$log"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
    n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$log")
  cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
}

# Warm the page cache so that both runs read from memory.
cat "$doc" >/dev/null

# The floor and analyze run in turn, RUNS times each (default 5); times are
# medians, the time ratio the median of each pair's ratio, so that a drift in
# the machine's speed cancels out; peak RSS is the largest of the runs.
runs=${RUNS:-5}
: >"$work/pairs.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  measure parse_floor "$build/bench/parse_floor" "$doc"
  floor_wall=$wall
  floor_cpu=$cpu
  floor_rss=$rss
  rm -rf "$work/report"
  measure analyze "$build/tarnwick" analyze --in "$doc" --out "$work/report"
  echo "$floor_wall $floor_rss $wall $rss $floor_cpu $cpu" >>"$work/pairs.txt"
  i=$((i + 1))
done

. "$src/bench/median.sh"
fw=$(awk '{ print $1 }' "$work/pairs.txt" | median)
aw=$(awk '{ print $3 }' "$work/pairs.txt" | median)
fc=$(awk '{ print $5 }' "$work/pairs.txt" | median)
ac=$(awk '{ print $6 }' "$work/pairs.txt" | median)
ratio=$(awk '{ print $3 / $1 }' "$work/pairs.txt" | median)
cratio=$(awk '{ print $6 / $5 }' "$work/pairs.txt" | median)
fr=$(awk '{ print $2 }' "$work/pairs.txt" | sort -g | tail -1)
ar=$(awk '{ print $4 }' "$work/pairs.txt" | sort -g | tail -1)

awk -v size="$size" -v fw="$fw" -v fr="$fr" -v aw="$aw" -v ar="$ar" -v ratio="$ratio" \
  -v fc="$fc" -v ac="$ac" -v cratio="$cratio" -v runs="$runs" 'BEGIN {
  mb = size / 1048576
  printf "document:     %.1f MiB\n", mb
  printf "parse floor:  %.2f s, CPU %.2f s (medians of %d), peak RSS %.1f MiB (%.2fx file)\n", fw, fc, runs, fr / 1024, fr * 1024 / size
  printf "analyze:      %.2f s, CPU %.2f s (medians of %d), peak RSS %.1f MiB (%.2fx file)\n", aw, ac, runs, ar / 1024, ar * 1024 / size
  printf "time ratio:   %.2fx the parse floor (median of the pairs; target <= 1.00)\n", ratio
  printf "CPU ratio:    %.2fx the parse floor (median of the pairs; target <= 1.00)\n", cratio
  printf "memory ratio: %.2fx the file size (target <= 1.30)\n", ar * 1024 / size
}'
