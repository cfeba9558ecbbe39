#!/bin/sh
# Benchmark of `tarnwick push` against a real Zabbix (scripts/zabbix-servers.sh):
# a generated estate of NODES nodes (default 3000) drafted by analyze --zabbix,
# then, with the stock templates of the family table and again with every
# node on ICMP Ping alone (a rule file):
#   floor  the files imported one by one with configuration.import through
#          curl, as the README's loop does, into a pristine database;
#   push   `tarnwick push` into a pristine database (plan, import, check);
#   again  `tarnwick push` of the same files once more (nothing to change).
# Prints hosts, files, seconds and the ratio push / floor (target <= 1.20).
#
#   export $(bash scripts/zabbix-servers.sh start)   # with TARNWICK_ZABBIX_PG_PORT etc.
#   bench/push.sh [work-dir]                          # VERSION=6.0 for the 6.0 server
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/tarnwick-bench-push}
nodes=${NODES:-3000}
version=${VERSION:-7.0}
if [ "$version" = 7.0 ]; then url=${TARNWICK_ZABBIX_70_URL:?start the servers first}; else url=${TARNWICK_ZABBIX_60_URL:?start the servers first}; fi
mkdir -p "$work"
build=${BENCH_BUILD:-$work/build}
if [ -z "${BENCH_BUILD:-}" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target tarnwick >/dev/null

# An estate of $nodes nodes: the bundled sample's twelve kinds of node in turn.
python3 - "$src/samples/estate-document.json" "$work/estate.json" "$nodes" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
kinds = d["nodes"]
out = []
for i in range(1, int(sys.argv[3]) + 1):
    n = dict(kinds[(i - 1) % len(kinds)])
    n["id"] = i
    n["caption"] = "bench-%05d" % i
    n["ip_address"] = "10.%d.%d.%d" % (i >> 16 & 255, i >> 8 & 255, i & 255)
    n["dns"] = "bench-%05d.corp.example" % i
    out.append(n)
d["nodes"] = out
for k in ("interfaces", "volumes", "custom_pollers", "device_inventory"):
    d[k] = []
json.dump(d, open(sys.argv[2], "w"))
PY

reset() { bash "$src/scripts/zabbix-servers.sh" reset "$version"; }
rpc() { # METHOD PARAMS [SESSION]: the answer
  if [ -n "${3:-}" ] && [ "$version" = 7.0 ]; then
    curl -s -H 'Content-Type: application/json-rpc' -H "Authorization: Bearer $3" \
      --data-binary "{\"jsonrpc\":\"2.0\",\"method\":\"$1\",\"params\":$2,\"id\":1}" "$url"
  elif [ -n "${3:-}" ]; then
    curl -s -H 'Content-Type: application/json-rpc' \
      --data-binary "{\"jsonrpc\":\"2.0\",\"method\":\"$1\",\"params\":$2,\"auth\":\"$3\",\"id\":1}" "$url"
  else
    curl -s -H 'Content-Type: application/json-rpc' \
      --data-binary "{\"jsonrpc\":\"2.0\",\"method\":\"$1\",\"params\":$2,\"id\":1}" "$url"
  fi
}
session() { rpc user.login '{"username":"Admin","password":"zabbix"}' | sed 's/.*"result":"\([^"]*\)".*/\1/'; }
token() {
  s=$(session)
  id=$(rpc token.create '{"name":"bench","userid":"1"}' "$s" | sed 's/.*"tokenids":\["\([0-9]*\)".*/\1/')
  rpc token.generate "[\"$id\"]" "$s" | sed 's/.*"token":"\([^"]*\)".*/\1/'
}
now() { date +%s.%N; }
if [ "$version" = 7.0 ]; then groups=host_groups; extra='"template_groups":{"createMissing":true},'; else groups=groups; extra=; fi
rules="{\"$groups\":{\"createMissing\":true},$extra\"hosts\":{\"createMissing\":true},\"templates\":{\"createMissing\":true},\"templateLinkage\":{\"createMissing\":true},\"items\":{\"createMissing\":true},\"discoveryRules\":{\"createMissing\":true}}"

printf 'poll\tsnmp\tsnmp\tICMP Ping\npoll\ticmp\tagent\tICMP Ping\npoll\twmi\tagent\tICMP Ping\npoll\tagent\tagent\tICMP Ping\n' >"$work/ping.tsv"

for mode in stock ping; do
  rm -rf "$work/report-$mode"
  if [ $mode = stock ]; then more=; else more="--zabbix-templates $work/ping.tsv"; fi
  # shellcheck disable=SC2086
  "$build/tarnwick" analyze --in "$work/estate.json" --out "$work/report-$mode" --zabbix \
    --zabbix-version "$version" $more
  z="$work/report-$mode/zabbix"
  files=$(ls "$z" | grep -c '^hosts-[0-9]*\.json$')
  hosts=$(cat "$z"/hosts-*.json | grep -o '{"host":"' | wc -l)

  reset
  s=$(session)
  t0=$(now)
  for f in "$z"/hosts-*.json; do
    # The request in a file: a file's text is longer than one argument may be.
    python3 -c 'import json, sys
auth = {} if sys.argv[4] == "7.0" else {"auth": sys.argv[3]}
print(json.dumps(dict(jsonrpc="2.0", method="configuration.import", id=1, params=dict(
    format="json", rules=json.loads(sys.argv[2]), source=open(sys.argv[1]).read()), **auth)))' \
      "$f" "$rules" "$s" "$version" >"$work/body.json"
    if [ "$version" = 7.0 ]; then
      a=$(curl -s -H 'Content-Type: application/json-rpc' -H "Authorization: Bearer $s" --data-binary @"$work/body.json" "$url")
    else
      a=$(curl -s -H 'Content-Type: application/json-rpc' --data-binary @"$work/body.json" "$url")
    fi
    case "$a" in *'"result":true'*) ;; *) echo "floor import of $f failed: $a" >&2; exit 1 ;; esac
  done
  t1=$(now)
  floor=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')

  reset
  tok=$(token)
  t0=$(now)
  ZABBIX_API_TOKEN=$tok "$build/tarnwick" push --zabbix-url "$url" --in "$work/report-$mode" >"$work/push-$mode.out" 2>&1
  t1=$(now)
  ZABBIX_API_TOKEN=$tok "$build/tarnwick" push --zabbix-url "$url" --in "$work/report-$mode" >"$work/again-$mode.out" 2>&1
  t2=$(now)
  push=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  again=$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')
  awk -v m="$mode" -v v="$version" -v h="$hosts" -v f="$files" -v fl="$floor" -v p="$push" -v a="$again" 'BEGIN {
    printf "%s templates, Zabbix %s: %d hosts in %d files: floor (curl import loop) %.1f s, push %.1f s (%.0f hosts/s), ratio %.2f; push again (unchanged) %.1f s\n", m, v, h, f, fl, p, h / p, p / fl, a }'
  grep -h '^plan:\|^verify:' "$work/push-$mode.out" "$work/again-$mode.out"
done
