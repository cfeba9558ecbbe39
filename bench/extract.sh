#!/usr/bin/env bash
# Extraction benchmark: `tarnwick extract` against the SWIS test service serving
# a large generated estate, compared with a fetch-only floor (bench/fetch_floor.cpp:
# the same statements, in the same order, to the same service, bodies discarded).
#
#   bench/extract.sh [build folder]      (NODES=100000 by default)
#
# Also times the export a user could write in Python with requests
# (bench/python_export.py: the same statements, whole result kept, json.dump).
#
# Prints wall times and their ratios (targets: extract at most 3x the floor, at
# least 8x faster than the Python export), the peak resident set of the
# extraction and the size of the written document (target: peak at most 1.3x).
# Times are medians of RUNS runs (default 5; the Python export PYTHON_RUNS, 3).
# With DELAY_MS set, the service pauses that long before every answer (a
# server that takes its time over each page; the floor waits the same pauses):
# then decoding can hide behind the wire, and extract should come within 1.02x
# of the floor.
#
# Then the slow-server case: behind a service that pauses SLOW_DELAYS
# milliseconds before every answer (default "30 100", one case each; empty:
# none), on an estate of SLOW_NODES nodes (default 20000), extract with one
# connection against the fetch-only floor (target <= 1.02) and with
# --connections 4 against one connection (target <= 0.30); SLOW_RUNS triples
# (default 3) of floor, one connection and four, medians of the pairs' ratios.
# SLOW_ONLY=1 runs that case alone.
#
# Then the monitoring case: on an estate of MONITORING_NODES nodes (default
# 20000) that also serves the monitoring facts (fixture_gen --monitoring),
# extract without and with --monitoring in turn, MONITORING_RUNS pairs
# (default 5): medians, and the median of the pairs' ratios (target <= 1.10).
# MONITORING_ONLY=1 runs that case alone; with SERVICE_FAULTS='{"delay_ms":30}'
# as well, against a server that pauses before every answer (where the time
# follows the statements: about 9% more of them at 20,000 nodes).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
nodes="${NODES:-100000}"
work="$build/bench-extract"
mkdir -p "$work"

echo "== build (Release) into $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarnwick swis_service fixture_gen fetch_floor >/dev/null
cp "$build/bench/fetch_floor" "$work/fetch_floor"

. "$root/bench/service.sh"
. "$root/bench/median.sh"
user=bench password=bench-password
now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }

# The slow-server case (above): one service per pause, on its own port.
slow_case() {
  local delay="$1" slow_fixture slow_work="$work/slow-$1" runs="${SLOW_RUNS:-3}"
  mkdir -p "$slow_work"
  bench_fixture "$build" "${SLOW_NODES:-20000}"
  slow_fixture="$fixture"
  rm -f "$slow_work/requests.log"
  SERVICE_FAULTS="{\"delay_ms\":$delay}" start_service "$build" "$slow_fixture" "$slow_work" "$slow_work/requests.log"
  local slow_svc=$svc slow_url="$host/SolarWinds/InformationService/v3/Json/Query"
  slow_extract() {
    ORION_USER=$user ORION_PASSWORD=$password "$build/tarnwick" extract --host "$host" \
      --out "$slow_work/estate.json" "$@" 2>>"$slow_work/extract.err"
  }
  echo "== slow server: a pause of $delay ms before every answer, ${SLOW_NODES:-20000} nodes"
  slow_extract
  sed -n 's/.*"query":"\([^"]*\)".*/\1/p' "$slow_work/requests.log" >"$slow_work/statements.txt"
  echo "statements: $(wc -l <"$slow_work/statements.txt")"
  : >"$slow_work/floors.txt"; : >"$slow_work/ones.txt"; : >"$slow_work/fours.txt"
  : >"$slow_work/one_ratios.txt"; : >"$slow_work/four_ratios.txt"
  local t0 t1 f x1 x4
  for _ in $(seq 1 "$runs"); do
    t0=$(now); "$work/fetch_floor" "$slow_url" $user $password "$slow_work/statements.txt" 2>/dev/null; t1=$(now)
    f=$(calc "$t1 - $t0")
    t0=$(now); slow_extract --connections 1; t1=$(now)
    x1=$(calc "$t1 - $t0")
    t0=$(now); slow_extract --connections 4; t1=$(now)
    x4=$(calc "$t1 - $t0")
    echo "$f" >>"$slow_work/floors.txt"; echo "$x1" >>"$slow_work/ones.txt"; echo "$x4" >>"$slow_work/fours.txt"
    calc "$x1 / $f" >>"$slow_work/one_ratios.txt"; calc "$x4 / $x1" >>"$slow_work/four_ratios.txt"
  done
  kill "$slow_svc" 2>/dev/null || true
  list() { tr '\n' ' ' <"$1" | xargs printf '%.2f '; }
  printf 'fetch-only floor:   %.2f s (median of %d; runs: %s)\n' "$(median <"$slow_work/floors.txt")" "$runs" "$(list "$slow_work/floors.txt")"
  printf 'one connection:     %.2f s (median of %d; runs: %s)\n' "$(median <"$slow_work/ones.txt")" "$runs" "$(list "$slow_work/ones.txt")"
  printf 'four connections:   %.2f s (median of %d; runs: %s)\n' "$(median <"$slow_work/fours.txt")" "$runs" "$(list "$slow_work/fours.txt")"
  printf 'one / floor:        %.3f (median of the pairs; target <= 1.02; pairs: %s)\n' "$(median <"$slow_work/one_ratios.txt")" "$(list "$slow_work/one_ratios.txt")"
  printf 'four / one:         %.3f (median of the pairs; target <= 0.30; pairs: %s)\n' "$(median <"$slow_work/four_ratios.txt")" "$(list "$slow_work/four_ratios.txt")"
}

# The monitoring case (above), on a service of its own.
monitoring_case() {
  local mon_work="$work/monitoring" runs="${MONITORING_RUNS:-5}" mon_nodes="${MONITORING_NODES:-20000}"
  mkdir -p "$mon_work"
  bench_fixture "$build" "$mon_nodes" monitoring
  start_service "$build" "$fixture" "$mon_work"
  local mon_svc=$svc
  mon_extract() {
    ORION_USER=$user ORION_PASSWORD=$password "$build/tarnwick" extract --host "$host" \
      --out "$mon_work/estate.json" "$@" 2>>"$mon_work/extract.err"
  }
  echo "== monitoring facts: ${mon_nodes} nodes, without and with --monitoring"
  mon_extract; mon_extract --monitoring  # warm-up: the service caches its row orders
  : >"$mon_work/plains.txt"; : >"$mon_work/withs.txt"; : >"$mon_work/ratios.txt"
  local t0 t1 p m
  for _ in $(seq 1 "$runs"); do
    t0=$(now); mon_extract; t1=$(now)
    p=$(calc "$t1 - $t0")
    t0=$(now); mon_extract --monitoring; t1=$(now)
    m=$(calc "$t1 - $t0")
    echo "$p" >>"$mon_work/plains.txt"; echo "$m" >>"$mon_work/withs.txt"
    calc "$m / $p" >>"$mon_work/ratios.txt"
  done
  kill "$mon_svc" 2>/dev/null || true
  list() { tr '\n' ' ' <"$1" | xargs printf '%.3f '; }
  printf 'without:            %.3f s (median of %d; runs: %s)\n' "$(median <"$mon_work/plains.txt")" "$runs" "$(list "$mon_work/plains.txt")"
  printf 'with --monitoring:  %.3f s (median of %d; runs: %s)\n' "$(median <"$mon_work/withs.txt")" "$runs" "$(list "$mon_work/withs.txt")"
  printf 'monitoring ratio:   %.3f (median of the pairs; target <= 1.10; pairs: %s)\n' "$(median <"$mon_work/ratios.txt")" "$(list "$mon_work/ratios.txt")"
}

if [ "${MONITORING_ONLY:-}" = 1 ]; then
  monitoring_case
  exit 0
fi

if [ "${SLOW_ONLY:-}" = 1 ]; then
  for d in ${SLOW_DELAYS-30 100}; do slow_case "$d"; done
  exit 0
fi

[ -z "${DELAY_MS:-}" ] || export SERVICE_FAULTS="{\"delay_ms\":$DELAY_MS}"
bench_fixture "$build" "$nodes"
echo "fixture: $(du -h "$fixture" | cut -f1)"

rm -f "$work/requests.log"
start_service "$build" "$fixture" "$work" "$work/requests.log"
trap 'kill $svc 2>/dev/null || true' EXIT
port="${host##*:}"
url="$host/SolarWinds/InformationService/v3/Json/Query"
echo "service on port $port"

run_extract() {
  ORION_USER=$user ORION_PASSWORD=$password /usr/bin/time -v -o "$work/time.txt" \
    "$build/tarnwick" extract --host "$host" --out "$work/estate.json" "$@" 2>>"$work/extract.err"
}

# The floor must measure the wire, not a stall: a small query must answer in
# well under a millisecond.
small=$(cat <<'JSON'
{"query":"SELECT TOP 1 EngineVersion FROM Orion.Engines","parameters":{}}
JSON
)
for _ in 1 2 3; do curl -s -o /dev/null -u $user:$password -H 'Content-Type: application/json' -d "$small" "$url"; done
small_s=$(curl -s -o /dev/null -w '%{time_total}' -u $user:$password -H 'Content-Type: application/json' -d "$small" "$url")
printf 'small query:        %.3f ms\n' "$(awk "BEGIN { print $small_s * 1000 }")"

bash "$root/scripts/install-packages.sh" python3-requests

echo "== warm-up extraction (the service computes and caches its row orders)"
run_extract
sed -n 's/.*"query":"\([^"]*\)".*/\1/p' "$work/requests.log" >"$work/statements.txt"
echo "statements: $(wc -l <"$work/statements.txt")"

# Floor and extraction run in turn, RUNS times each; the figures are medians
# (one slow or lucky run must not decide), the time ratio the median of the
# ratios of each pair, so that a drift in the machine's speed cancels out.
runs="${RUNS:-5}"
: >"$work/floors.txt"; : >"$work/extracts.txt"; : >"$work/ratios.txt"; : >"$work/rss.txt"
for _ in $(seq 1 "$runs"); do
  t0=$(now); "$work/fetch_floor" "$url" $user $password "$work/statements.txt" 2>/dev/null; t1=$(now)
  f=$(calc "$t1 - $t0")
  t0=$(now); run_extract; t1=$(now)
  x=$(calc "$t1 - $t0")
  echo "$f" >>"$work/floors.txt"; echo "$x" >>"$work/extracts.txt"; calc "$x / $f" >>"$work/ratios.txt"
  sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt" >>"$work/rss.txt"
done
floor=$(median <"$work/floors.txt")
extract=$(median <"$work/extracts.txt")
ratio=$(median <"$work/ratios.txt")

: >"$work/pythons.txt"
for _ in $(seq 1 "${PYTHON_RUNS:-3}"); do
  t0=$(now); /usr/bin/python3 "$root/bench/python_export.py" "$url" $user $password "$work/statements.txt" "$work/python.json"; t1=$(now)
  calc "$t1 - $t0" >>"$work/pythons.txt"
done
python=$(median <"$work/pythons.txt")

# The cost of --resume on a run that is never interrupted: the checkpoint is
# written as the run goes and removed at its end. Plain and checkpointed runs
# in turn; the ratio is the median of the pairs' ratios (target <= 1.10). The
# processor time of the program (user and system, all its threads) is compared
# as well: on a machine whose cores are all busy it is what the wall time follows.
cpu_time() { awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$work/time.txt"; }
: >"$work/plains.txt"; : >"$work/resumes.txt"; : >"$work/resume_ratios.txt"; : >"$work/resume_cpu_ratios.txt"
for _ in $(seq 1 "$runs"); do
  t0=$(now); run_extract; t1=$(now)
  p=$(calc "$t1 - $t0"); pc=$(cpu_time)
  t0=$(now); run_extract --resume; t1=$(now)
  r=$(calc "$t1 - $t0"); rc=$(cpu_time)
  echo "$p" >>"$work/plains.txt"; echo "$r" >>"$work/resumes.txt"; calc "$r / $p" >>"$work/resume_ratios.txt"
  calc "$rc / $pc" >>"$work/resume_cpu_ratios.txt"
done

rss_kb=$(sort -g "$work/rss.txt" | tail -1)
doc_bytes=$(stat -c %s "$work/estate.json")
printf 'extract wall time:  %.2f s (median of %d; runs: %s)\n' "$extract" "$runs" "$(tr '\n' ' ' <"$work/extracts.txt" | xargs printf '%.2f ')"
printf 'fetch-only floor:   %.2f s (median of %d; runs: %s)\n' "$floor" "$runs" "$(tr '\n' ' ' <"$work/floors.txt" | xargs printf '%.2f ')"
if [ -n "${DELAY_MS:-}" ]; then time_target=1.02; else time_target=3.00; fi
printf 'time ratio:         %.2f (median of the pairs; target <= %s)\n' "$ratio" "$time_target"
printf 'with --resume:      %.2f s (median of %d; runs: %s)\n' "$(median <"$work/resumes.txt")" "$runs" "$(tr '\n' ' ' <"$work/resumes.txt" | xargs printf '%.2f ')"
printf 'without --resume:   %.2f s (median of %d; runs: %s)\n' "$(median <"$work/plains.txt")" "$runs" "$(tr '\n' ' ' <"$work/plains.txt" | xargs printf '%.2f ')"
printf 'resume cost ratio:  %.2f (median of the pairs; target <= 1.10)\n' "$(median <"$work/resume_ratios.txt")"
printf 'resume pair ratios: %s\n' "$(tr '\n' ' ' <"$work/resume_ratios.txt" | xargs printf '%.2f ')"
printf 'resume CPU ratio:   %.2f (median of the pairs; pairs: %s)\n' "$(median <"$work/resume_cpu_ratios.txt")" "$(tr '\n' ' ' <"$work/resume_cpu_ratios.txt" | xargs printf '%.2f ')"
printf 'python export:      %.2f s (median of %d)\n' "$python" "${PYTHON_RUNS:-3}"
printf 'python / extract:   %.1f (target >= 8)\n' "$(calc "$python / $extract")"
printf 'peak RSS:           %.1f MiB (largest of the runs)\n' "$(calc "$rss_kb / 1024")"
printf 'document size:      %.1f MiB\n' "$(calc "$doc_bytes / 1048576")"
printf 'RSS / document:     %.2f (target <= 1.30)\n' "$(calc "$rss_kb * 1024 / $doc_bytes")"

unset SERVICE_FAULTS
kill $svc 2>/dev/null || true
for d in ${SLOW_DELAYS-30 100}; do slow_case "$d"; done
monitoring_case
