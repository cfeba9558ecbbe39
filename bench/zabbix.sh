#!/bin/sh
# Benchmark of the Zabbix import files: `tarnwick analyze --zabbix` against
# `tarnwick analyze` (the floor: the same run without the files) on a large
# synthetic estate document.
#
#   bench/zabbix.sh [work-dir]
#
# Builds Release into <work-dir>/build (or uses the Release build folder named
# by BENCH_BUILD, as it is), generates <work-dir>/estate.json (scale from
# ESTATE_SCALE, default 1: 100,000 nodes), runs both commands RUNS times
# (default 5) in turn and prints the medians, the ratio (median of each pair's
# ratio; target <= 1.20) and what was written (files, hosts, bytes).
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench}
mkdir -p "$work"
. "$src/bench/estate_doc.sh"
estate_doc

# cpu COMMAND...: runs once, prints the wall time and the processor time (user
# and system) in seconds; the processor time moves less when the machine is
# shared.
cpu() {
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time.txt"
}

runs=${RUNS:-5}
: >"$work/zabbix-pairs.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  rm -rf "$work/report-plain" "$work/report-zabbix"
  plain=$(cpu "$build/tarnwick" analyze --in "$doc" --out "$work/report-plain")
  files=$(cpu "$build/tarnwick" analyze --zabbix --in "$doc" --out "$work/report-zabbix")
  echo "$plain $files" >>"$work/zabbix-pairs.txt"
  i=$((i + 1))
done
# The report does not change with the import files; the gaps file only in the
# detail of the custom pollers that became templates.
cmp "$work/report-plain/estate-report.md" "$work/report-zabbix/estate-report.md"
sed -E 's/"detail": "emitted in the Zabbix import files as the template \\".*\\""$/"detail": "custom pollers are inventoried, not emitted in the pilot"/' \
  "$work/report-zabbix/gaps.json" | cmp "$work/report-plain/gaps.json" -

out="$work/report-zabbix/zabbix"
count=$(ls "$out" | grep -c '^hosts-[0-9]*\.json$')
hosts=$(cat "$out"/hosts-*.json | grep -o '"host":' | wc -l)
bytes=$(cat "$out"/* | wc -c)

. "$src/bench/median.sh"
pw=$(awk '{ print $1 }' "$work/zabbix-pairs.txt" | median)
zw=$(awk '{ print $3 }' "$work/zabbix-pairs.txt" | median)
ratio=$(awk '{ print $3 / $1 }' "$work/zabbix-pairs.txt" | median)
pc=$(awk '{ print $2 }' "$work/zabbix-pairs.txt" | median)
zc=$(awk '{ print $4 }' "$work/zabbix-pairs.txt" | median)
cratio=$(awk '{ print $4 / $2 }' "$work/zabbix-pairs.txt" | median)

awk -v pw="$pw" -v zw="$zw" -v ratio="$ratio" -v runs="$runs" -v pc="$pc" -v zc="$zc" \
  -v cratio="$cratio" -v count="$count" -v hosts="$hosts" -v bytes="$bytes" \
  -v doc="$(stat -c %s "$doc")" 'BEGIN {
  printf "document:          %.1f MiB\n", doc / 1048576
  printf "analyze:           %.2f s wall, %.2f s processor (medians of %d)\n", pw, pc, runs
  printf "analyze --zabbix:  %.2f s wall, %.2f s processor (medians of %d)\n", zw, zc, runs
  printf "time ratio:        %.3fx wall, %.3fx processor time of analyze without the files\n", ratio, cratio
  printf "                   (medians of the pairs\047 ratios; target <= 1.20)\n"
  printf "written:           %d import files, %d hosts, %.1f MiB with mapping.csv\n", count, hosts, bytes / 1048576
}'
