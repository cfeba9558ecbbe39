#!/usr/bin/env bash
# Resume benchmark: `tarnwick extract --resume` against the SWIS test service
# serving a large generated estate, killed with SIGKILL when about half of its
# requests are served, then run again to completion.
#
#   bench/resume.sh [build folder]      (NODES=100000 by default)
#
# Checks that the resumed run writes the same bytes as an uninterrupted run from
# the same extraction instant (one that resumes from the killed run's
# checkpoint cut after its header) and that the checkpoint is gone afterwards,
# and prints the requests of the killed and the resumed run against those of
# one uninterrupted run (target: at most 2% more in total).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
nodes="${NODES:-100000}"
work="$build/bench-resume"
mkdir -p "$work"

echo "== build (Release) into $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarnwick swis_service fixture_gen >/dev/null

. "$root/bench/service.sh"
bench_fixture "$build" "$nodes"
echo "fixture: $(du -h "$fixture" | cut -f1)"

user=bench password=bench-password
log="$work/requests.log"
rm -f "$log"
pid=
start_service "$build" "$fixture" "$work" "$log"
trap 'kill $svc 2>/dev/null || true; [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true' EXIT

requests() { if [ -f "$log" ]; then wc -l <"$log"; else echo 0; fi; }
now() { date +%s.%N; }
calc() { awk "BEGIN { print $1 }"; }
extract() {
  ORION_USER=$user ORION_PASSWORD=$password "$build/tarnwick" extract --host "$host" "$@"
}

echo "== warm-up extraction (the service computes and caches its row orders)"
extract --out "$work/plain.json"

# One uninterrupted run, as the figure to compare with.
: >"$log"
t0=$(now); extract --out "$work/plain.json"; t1=$(now)
full=$(requests)
full_s=$(calc "$t1 - $t0")
half=$((full / 2))

# (a) A run with --resume, killed once half of the requests are served.
out="$work/resumed.json"
cp="$out.checkpoint"
rm -f "$out" "$cp" "$work"/.tw-*.tmp
: >"$log"
t0=$(now)
# Started as a simple command, so that $! is the program itself.
ORION_USER=$user ORION_PASSWORD=$password "$build/tarnwick" extract --host "$host" --out "$out" \
  --resume &
pid=$!
while [ "$(requests)" -lt "$half" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the run ended before half of its requests were served" >&2
    exit 1
  fi
  sleep 0.01
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=
t1=$(now)
killed=$(requests)
killed_s=$(calc "$t1 - $t0")
if [ -e "$out" ] || [ ! -s "$cp" ]; then
  echo "after the kill: expected a checkpoint and no document" >&2
  exit 1
fi
cp_bytes=$(stat -c %s "$cp")
# The temporary file of the killed run stays behind (nothing can remove it
# after SIGKILL); it is not the document.
rm -f "$work"/.tw-*.tmp

# The checkpoint cut after its header: magic line, header record line, header.
ref_dir="$work/reference"
rm -rf "$ref_dir"
mkdir -p "$ref_dir"
head_lines=$(head -2 "$cp")
header_len=$(sed -n 2p "$cp" | cut -d' ' -f3)
head -c $(($(printf '%s\n' "$head_lines" | wc -c) + header_len + 1)) "$cp" \
  >"$ref_dir/estate.json.checkpoint"
# A checkpoint is used only when nobody else may read or write it.
chmod 600 "$ref_dir/estate.json.checkpoint"

# (b) The same command again, to completion.
: >"$log"
t0=$(now); extract --out "$out" --resume; t1=$(now)
resumed=$(requests)
resumed_s=$(calc "$t1 - $t0")
left=no
[ -e "$cp" ] && left=yes

# (c) The uninterrupted run from the same instant.
: >"$log"
extract --out "$ref_dir/estate.json" --resume
reference=$(requests)
same=no
cmp -s "$out" "$ref_dir/estate.json" && same=yes

# (d) The figures.
total=$((killed + resumed))
printf 'uninterrupted run:  %d requests, %.2f s (no --resume)\n' "$full" "$full_s"
printf 'killed run:         %d requests, %.2f s (checkpoint %.1f MiB)\n' "$killed" "$killed_s" \
  "$(calc "$cp_bytes / 1048576")"
printf 'resumed run:        %d requests, %.2f s\n' "$resumed" "$resumed_s"
printf 'reference run:      %d requests (from the header alone: no probe)\n' "$reference"
printf 'requests in total:  %d, %+d against one uninterrupted run\n' "$total" "$((total - full))"
printf 'request ratio:      %.4f (target <= 1.02)\n' "$(calc "$total / $full")"
printf 'byte-identical:     %s (%s against %s)\n' "$same" "$out" "$ref_dir/estate.json"
printf 'checkpoint left:    %s\n' "$left"
[ "$same" = yes ] && [ "$left" = no ]
