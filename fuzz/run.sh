#!/usr/bin/env bash
# Builds and runs every fuzz target.
#   fuzz/run.sh short            about 20 seconds per target (CI)
#   fuzz/run.sh long [seconds]   a longer run per target (default 600)
# Findings are written to fuzz/out/findings; the run fails on the first one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-short}"
case "$mode" in
  short) seconds=20 ;;
  long) seconds="${2:-600}" ;;
  *) echo "usage: fuzz/run.sh short | long [seconds]" >&2; exit 2 ;;
esac
out="$root/fuzz/out"
bash "$root/fuzz/build.sh" "$out"

seeds="$out/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/text_scanner" "$seeds/xml_walk" "$seeds/estate_reader" "$seeds/readable_condition" \
  "$seeds/checkpoint_reader" "$seeds/estate_pieces" "$out/findings"

# Seeds written from the shapes the tests use.
i=0
seed() { i=$((i + 1)); printf '%s' "$2" >"$seeds/$1/gen-$i"; }
seed text_scanner "Nodes.Caption LIKE 'core%' AND (Status<>2 OR Nodes.Vendor = \"Cisco\")"
seed text_scanner "x between 1 and 2, NOT y IS NULL AND z = 'O''Brien'"
seed text_scanner "Core.Dynamic <Value>x</Value> AND Status = 1"
seed xml_walk '<Expr><NodeType>Field</NodeType><Value>Orion.Nodes|Caption</Value></Expr>'
seed xml_walk '<ExprTree xmlns:a="http://schemas.datacontract.org/2004/07/SolarWinds.Orion.Core.Models.Alerting" xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><a:Child i:nil="true"/><a:NodeType>Operator</a:NodeType><a:Value>ISNOTNULL</a:Value></ExprTree>'
seed xml_walk '<Configuration>&lt;Value&gt;x&lt;/Value&gt;</Configuration>'
seed xml_walk '<Value>a<![CDATA[<b>&]]>c&amp;&#x9;</Value>'
seed readable_condition '<Trigger><Conditions><ConditionChainItem><ChainType>Trigger</ChainType><Condition><ExprTree><Child><Expr><Child><Expr><NodeType>Field</NodeType><Value>Orion.Nodes|Caption</Value></Expr><Expr><NodeType>Constant</NodeType><Value>sw-%</Value></Expr></Child><NodeType>Operator</NodeType><Value>LIKE</Value></Expr></Child><NodeType>Operator</NodeType><Value>AND</Value></ExprTree></Condition></ConditionChainItem></Conditions></Trigger>'
seed estate_reader '{"schema_version":"1.0","source":{"product":"Orion","version":"2024.2","modules":["NPM"],"extracted_at":"2024-05-01T10:00:00.12Z","redacted":false},"nodes":[{"id":1,"caption":"core-sw-01","ip_address":"10.0.0.1","status":2,"group_ids":[7],"custom_properties":{"City":"Leeds"},"unmanage_from":"x"}],"interfaces":[{"id":2,"node_id":1,"if_speed":1e21}],"volumes":[],"groups":[{"id":7,"name":"g","member_node_ids":[1]}],"custom_pollers":null,"alert_definitions":[{"id":42,"name":"a","trigger_conditions":["Status = 2"],"reset_conditions":["<Value>x</Value>"],"notification_actions":[{"medium":"settings","recipient":"r"}]}],"alert_history_available":true,"subnets":[{"id":5,"cidr":"10.0.0.0/24"}],"device_inventory":[{"node_id":1,"serial":"S"}],"gaps":[{"kind":"unsupported_module","subject_ref":"NCM","detail":"module absent from source"}]}'

# The same document read in pieces of 8 bytes (the leading byte is the chunk
# size less one), with texts that hold brackets and escapes.
seed estate_pieces $'\a{"schema_version":"1.0","nodes":[{"id":1,"caption":"a]}\\"{[","group_ids":[7]},null],"Volumes":[],"extra":[[{"x":"]"}]],"gaps":[{"kind":"k"}]}'

# The shared corpus, when it is beside the repository, seeds the condition targets.
corpus="$root/../shared/corpus"
if [ -d "$corpus/alert-conditions" ]; then
  cp "$corpus"/alert-conditions/* "$seeds/xml_walk/" 2>/dev/null || true
  cp "$corpus"/alert-conditions/* "$seeds/text_scanner/" 2>/dev/null || true
  cp "$corpus"/alert-conditions/* "$seeds/readable_condition/" 2>/dev/null || true
fi
if [ -d "$corpus/swis-responses" ]; then
  cp "$corpus"/swis-responses/* "$seeds/estate_reader/" 2>/dev/null || true
fi

# A checkpoint for the identity the target uses, with two pages and a
# temporary file's record; the leading byte 1 has the target put the digests
# right.
header='{"host":"h","port":1,"user":"u","program_version":"v","orion_version":"1","modules":["NPM"],"extracted_at":"2030-01-01T00:00:00Z","redact":false}'
printf '\001tarnwick checkpoint 1\nH 0 %d 0\n%s\nP 2 15 0\nS1{"results":[]}\nT 0 14 0\n.tw-abc123.tmp\nP 2 28 0\nS2{"results":[{"NodeID":1}]}\n' \
  "${#header}" "$header" >"$seeds/checkpoint_reader/gen-journal"

for target in text_scanner xml_walk estate_reader estate_pieces readable_condition checkpoint_reader; do
  echo "== fuzzing $target for ${seconds}s"
  mkdir -p "$out/corpus/$target"
  chmod -R u+w "$seeds/$target"
  "$out/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/findings/$target-" -print_final_stats=0 \
    "$out/corpus/$target" "$seeds/$target" 2>"$out/$target.log" || {
    tail -n 60 "$out/$target.log" >&2
    echo "fuzz target $target failed; inputs in $out/findings" >&2
    exit 1
  }
  grep -E "^#[0-9]+.*DONE" "$out/$target.log" | tail -n 1 || true
done
echo "fuzzing passed"
