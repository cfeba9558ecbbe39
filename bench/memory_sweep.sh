#!/usr/bin/env bash
# Memory-limit sweep: `tarnwick extract` (plain, --redact, --resume and
# --redact --resume) against the SWIS
# test service serving a generated estate, under a range of address space limits
# (ulimit -v). Prints, per limit, how each run ended: "ok", the error line, or
# the signal; and whether a temporary file was left. A sound program succeeds
# from some limit up and fails with one "out of memory while ..." line below it
# (a failed --resume run keeps its checkpoint: that is no file left behind).
#
#   bench/memory_sweep.sh [build folder] [tarnwick binary]
#        (NODES=20000, LIMITS="140 200 280 330 360 400 600 1000" in MB by default,
#         MODES="plain --redact --resume --redact--resume" by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
nodes="${NODES:-20000}"
limits="${LIMITS:-140 200 280 330 360 400 600 1000}"
modes="${MODES:-plain --redact --resume --redact--resume}"
work="$build/bench-sweep"
mkdir -p "$work"

echo "== build into $build"
# A folder already configured (with or without tests) is built as it is.
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tarnwick swis_service fixture_gen >/dev/null
program="${2:-$build/tarnwick}"

user=bench password=bench-password
. "$root/bench/service.sh"
bench_fixture "$build" "$nodes"
start_service "$build" "$fixture" "$work"
trap 'kill $svc 2>/dev/null || true' EXIT
echo "program: $program"
echo "estate: $nodes nodes"

for mode in $modes; do
  flag=""; [ "$mode" = plain ] || flag="${mode//--redact--resume/--redact --resume}"
  for mb in $limits; do
    out="$work/out"; rm -rf "$out"; mkdir -p "$out"
    set +e
    ORION_USER=$user ORION_PASSWORD=$password \
      sh -c "ulimit -v $((mb * 1000)); exec \"\$0\" extract --host \"\$1\" --out \"\$2\" $flag" \
      "$program" "$host" "$out/estate.json" >/dev/null 2>"$work/err.txt"
    rc=$?
    set -e
    if [ $rc -eq 0 ]; then
      outcome="ok"
    elif [ $rc -gt 128 ]; then
      outcome="signal $((rc - 128)), stderr: \"$(head -c 200 "$work/err.txt" | tr '\n' ' ')\""
    else
      outcome="status $rc: $(head -1 "$work/err.txt")"
    fi
    left=$(find "$out" -name '.tw-*' | wc -l)
    printf '%-8s %5d MB  %s%s\n' "$mode" "$mb" "$outcome" "$([ "$left" -gt 0 ] && echo ", temporary file left")"
  done
done
