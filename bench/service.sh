# Sourced by the benchmark scripts: starts the SWIS test service of a build on
# a free loopback port and waits until it listens, and makes the generated
# fixtures it serves.
#
#   start_service BUILD FIXTURE WORK [LOG]   sets svc (its pid) and host
#                                            (http://127.0.0.1:PORT); the
#                                            credentials are $user / $password
# With SERVICE_FAULTS set, the service starts with that control document
# (tools/swis_service/faults.hpp), e.g. {"delay_ms":30} for a slow server.
start_service() {
  local build="$1" fixture="$2" work="$3" log="${4:-}"
  local args=(--fixture "$fixture" --port 0)
  [ -z "$log" ] || args+=(--log "$log")
  [ -z "${SERVICE_FAULTS:-}" ] || args+=(--faults "$SERVICE_FAULTS")
  rm -f "$work/service.out"
  SWIS_SERVICE_USER=$user SWIS_SERVICE_PASSWORD=$password \
    "$build/tools/swis_service/swis_service" "${args[@]}" \
    >"$work/service.out" 2>"$work/service.err" &
  svc=$!
  for _ in $(seq 1 600); do
    [ -s "$work/service.out" ] && break
    sleep 0.5
  done
  host="http://127.0.0.1:$(head -1 "$work/service.out")"
}

# Sets fixture to a generated fixture of NODES nodes, made once in the build
# folder (bench-fixtures/) and kept for later runs of any benchmark; with
# "monitoring" as third argument, one that also serves the monitoring facts
# (fixture_gen --monitoring).
#
#   bench_fixture BUILD NODES [monitoring]
bench_fixture() {
  local build="$1" nodes="$2" kind="${3:-}" flags=()
  mkdir -p "$build/bench-fixtures"
  fixture="$build/bench-fixtures/fixture-$nodes.json"
  if [ "$kind" = monitoring ]; then
    fixture="$build/bench-fixtures/fixture-$nodes-monitoring.json"
    flags=(--monitoring)
  fi
  if [ ! -s "$fixture" ]; then
    echo "== generate fixture ($nodes nodes${kind:+, $kind})"
    "$build/tools/fixture_gen/fixture_gen" --nodes "$nodes" "${flags[@]}" --out "$fixture.part"
    mv "$fixture.part" "$fixture"
  fi
}
