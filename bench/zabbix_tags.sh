#!/bin/sh
# Benchmark of a host's tags in `tarnwick analyze --zabbix`: one node with
# 100,000 custom properties against 10 nodes with 10,000 each (the same
# number of tags, every tenth value with a '{' that is written safe). With
# tags kept once per host in a table the two take about the same time; when
# each tag is compared with every tag before it, the one node takes ten times
# the comparisons of the ten.
#
#   bench/zabbix_tags.sh [work-dir]
#
# Builds Release into <work-dir>/build (or uses the Release build folder named
# by BENCH_BUILD, as it is; BENCH_BIN names another program to time instead),
# writes the two documents, runs analyze --zabbix and analyze (the floor: the
# same documents without the import files) on each RUNS times (default 5) and
# prints the medians and the ratio of the one node's time to the ten's
# (target <= 2: at some 50 ms a run the clock's 10 ms steps count; comparing
# each tag with every one before it gives 10 and more).
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
mkdir -p "$work"
build=${BENCH_BUILD:-$work/build}
if [ -z "${BENCH_BUILD:-}" ] && [ -z "${BENCH_BIN:-}" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target tarnwick >/dev/null
fi
bin=${BENCH_BIN:-$build/tarnwick}

# document NODES PROPERTIES FILE: NODES SNMP nodes with PROPERTIES custom
# properties each.
document() {
  awk -v nodes="$1" -v props="$2" 'BEGIN {
    printf "{\"schema_version\": \"1.0\", \"nodes\": ["
    for (n = 1; n <= nodes; n++) {
      printf "%s\n{\"id\": %d, \"caption\": \"node-%d\", \"ip_address\": \"10.0.0.%d\", \"object_subtype\": \"SNMP\", \"custom_properties\": {", (n > 1 ? "," : ""), n, n, n
      for (p = 1; p <= props; p++)
        printf "%s\"Property %06d\": \"%s %d\"", (p > 1 ? ", " : ""), p, (p % 10 ? "value" : "{$VALUE}"), p
      printf "}}"
    }
    printf "]}\n"
  }' >"$3"
}
document 1 100000 "$work/tags-one.json"
document 10 10000 "$work/tags-ten.json"

cpu() {
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time.txt"
}

runs=${RUNS:-5}
: >"$work/tags-runs.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  for d in one ten; do
    rm -rf "$work/report-tags"
    plain=$(cpu "$bin" analyze --in "$work/tags-$d.json" --out "$work/report-tags")
    rm -rf "$work/report-tags"
    files=$(cpu "$bin" analyze --zabbix --in "$work/tags-$d.json" --out "$work/report-tags")
    echo "$d $plain $files" >>"$work/tags-runs.txt"
  done
  i=$((i + 1))
done
tags=$(grep -o '"tag":' "$work/report-tags/zabbix/hosts-0001.json" | wc -l)

. "$src/bench/median.sh"
m() { awk -v d="$1" -v c="$2" '$1 == d { print $c }' "$work/tags-runs.txt" | median; }
awk -v op="$(m one 2)" -v oz="$(m one 4)" -v ozc="$(m one 5)" -v tp="$(m ten 2)" \
  -v tz="$(m ten 4)" -v tzc="$(m ten 5)" -v runs="$runs" -v tags="$tags" 'BEGIN {
  printf "1 node, 100,000 properties:   analyze %.2f s, --zabbix %.2f s wall (%.2f s processor)\n", op, oz, ozc
  printf "10 nodes, 10,000 properties:  analyze %.2f s, --zabbix %.2f s wall (%.2f s processor)\n", tp, tz, tzc
  printf "ratio one/ten, --zabbix:      %.2fx wall, %.2fx processor (medians of %d; target <= 2)\n", oz / tz, ozc / tzc, runs
  printf "tags written (ten nodes):     %d\n", tags
}'
