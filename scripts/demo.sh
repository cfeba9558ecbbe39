#!/usr/bin/env bash
# The main job on the bundled sample: sets up the machine, builds, starts the bundled
# SWIS test service on loopback with the sample fixture, then runs doctor, extract
# (plain and redacted) and analyze with the Zabbix import files. With a local
# Zabbix of scripts/zabbix-servers.sh running (TARNWICK_ZABBIX_70_URL set, as
# its `start` prints it), also pushes the files into it and verifies them.
# Files land in ./out/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
# Only what the demo runs: the program and the test service, in a folder of
# their own (the test build keeps its own settings).
cmake -S "$root" -B build-demo -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build build-demo -j"$(nproc)" --target tarnwick swis_service
bin="$root/build-demo/tarnwick"
out="$root/out"
mkdir -p "$out"

if [ -x build-demo/tools/swis_service/swis_service ] && [ -f tools/fixtures/swis-fixture.json ]; then
  export ORION_USER=demo-reader
  ORION_PASSWORD="$(head -c 18 /dev/urandom | base64)"
  export ORION_PASSWORD
  portfile="$(mktemp)"
  SWIS_SERVICE_USER="$ORION_USER" SWIS_SERVICE_PASSWORD="$ORION_PASSWORD" \
    build-demo/tools/swis_service/swis_service --fixture tools/fixtures/swis-fixture.json --bind 127.0.0.1 --port 0 >"$portfile" &
  svc=$!
  trap 'kill $svc 2>/dev/null || true; rm -f "$portfile"' EXIT
  for _ in $(seq 50); do [ -s "$portfile" ] && break; sleep 0.1; done
  port="$(head -n1 "$portfile")"
  host="http://127.0.0.1:$port"
  echo "== doctor (against the test SWIS service at $host)"
  "$bin" doctor --host "$host"
  echo "== extract"
  "$bin" extract --host "$host" --out "$out/estate.json"
  echo "== extract --redact"
  "$bin" extract --host "$host" --redact --out "$out/estate-redacted.json"
  input="$out/estate.json"
else
  echo "(SWIS test service not built yet: analysing the bundled sample document)"
  input="$root/samples/estate-document.json"
fi

echo "== analyze"
"$bin" analyze --html --zabbix --in "$input" --out "$out/report"

if [ -n "${TARNWICK_ZABBIX_70_URL:-}" ]; then
  # An API token of the test server's stock account, made for this run: it
  # travels in the environment only, never on a command line.
  rpc() {
    curl -s -H 'Content-Type: application/json-rpc' ${2:+-H "Authorization: Bearer $2"} \
      --data-binary @- "$TARNWICK_ZABBIX_70_URL" <<<"{\"jsonrpc\":\"2.0\",\"id\":1,$1}"
  }
  session="$(rpc '"method":"user.login","params":{"username":"Admin","password":"zabbix"}' |
    sed -n 's/.*"result":"\([^"]*\)".*/\1/p')"
  tokenid="$(rpc "\"method\":\"token.create\",\"params\":{\"name\":\"demo $$ $(date +%s)\",\"userid\":\"1\"}" "$session" |
    sed -n 's/.*"tokenids":\["\([0-9]*\)".*/\1/p')"
  ZABBIX_API_TOKEN="$(rpc "\"method\":\"token.generate\",\"params\":[\"$tokenid\"]" "$session" |
    sed -n 's/.*"token":"\([^"]*\)".*/\1/p')"
  export ZABBIX_API_TOKEN
  echo "== push --dry-run, push (into the local Zabbix at $TARNWICK_ZABBIX_70_URL)"
  "$bin" push --in "$out/report" --zabbix-url "$TARNWICK_ZABBIX_70_URL" --dry-run
  "$bin" push --in "$out/report" --zabbix-url "$TARNWICK_ZABBIX_70_URL"
  echo "== push --verify"
  "$bin" push --in "$out/report" --zabbix-url "$TARNWICK_ZABBIX_70_URL" --verify
fi
echo
echo "Estate document: $input"
[ -f "$out/estate-redacted.json" ] && echo "Redacted document: $out/estate-redacted.json"
echo "Report:          $out/report/estate-report.md"
echo "Gaps:            $out/report/gaps.json"
echo "Page:            $out/report/estate-report.html"
echo "Import files:    $out/report/zabbix/ (hosts-0001.json, mapping.csv)"
[ -n "${TARNWICK_ZABBIX_70_URL:-}" ] && echo "Push plan:       $out/report/zabbix/push-plan.csv (checked: verify.csv)"
exit 0
