# Sourced by the analyze-side benchmarks (html.sh, zabbix.sh): builds Release
# into $work/build (or uses the Release build folder named by BENCH_BUILD, as it
# is), with the extra targets given, and generates $work/estate.json at scale
# $ESTATE_SCALE (default 1: 100,000 nodes). Sets `build` and `doc`.
#
#   . "$src/bench/estate_doc.sh"; estate_doc [target...]
estate_doc() {
  build=${BENCH_BUILD:-$work/build}
  if [ -z "${BENCH_BUILD:-}" ]; then
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j2 --target tarnwick estate_gen "$@" >/dev/null
  doc="$work/estate.json"
  "$build/tools/estate_gen/estate_gen" --scale "${ESTATE_SCALE:-1}" --out "$doc"
  cat "$doc" >/dev/null
}
