#!/usr/bin/env bash
# A real Zabbix 6.0 server daemon that polls, for the tests whose hosts must
# answer: bookworm's zabbix_server (the package scripts/zabbix-servers.sh
# unpacks) against a database of its own, with a frontend of its own over that
# database, and test hosts that are network namespaces running net-snmp's snmpd.
#
#   scripts/zabbix-poller.sh start      # the poller's frontend on a fresh database; prints its URL
#   scripts/zabbix-poller.sh reset      # the daemon stopped, the database fresh again
#   scripts/zabbix-poller.sh daemon start|stop
#   scripts/zabbix-poller.sh host add [--snmp v1v2c|v1|v2c|v3] [--interfaces N] NAME INDEX CREDENTIAL [PORT]
#                                       # prints the host's address (v3: passphrases on stdin)
#   scripts/zabbix-poller.sh host get NAME VERSION OID   # as the host answers v1, v2c or v3
#   scripts/zabbix-poller.sh host remove NAME
#   scripts/zabbix-poller.sh cleanup    # the daemon and every test host, by PID and by name
#   scripts/zabbix-poller.sh stop       # cleanup, then the frontend
#   scripts/zabbix-poller.sh status
#
# It needs the PostgreSQL cluster and the pristine 6.0 database of
# scripts/zabbix-servers.sh (run its `start` first, with the same variables) and
# root (network namespaces; the daemon runs as root with AllowRoot, as it
# reaches the cluster's socket only as root).
#
# Safety: the daemon polls every host of its database. Its database,
# zabbix60_poller, is made from the pristine copy and holds only what a test
# puts in through the poller's own frontend; the stock "Zabbix server" host and
# every network discovery rule are disabled in it, network discovery is off
# (StartDiscoverers=0), and `daemon start` refuses to run when any interface of
# the database names an address outside 127.0.0.0/8 and the test hosts' /24
# ($TARNWICK_ZABBIX_POLLER_NET, default 10.250.0: hosts at NET.4k+2, their
# host side at NET.4k+1, INDEX k from 0 to 63), or an address of that range
# with no test host of this folder up on it (with the namespace gone, the
# address would be routed off the machine). Nothing is routed off the machine
# while a test host is up: its veth pair joins the namespace to this machine
# only. The check is made once, at start: add no hosts while the daemon runs.
#
# Files: $TARNWICK_ZABBIX_DIR/poller (configuration, log, PID, socket, the
# frontend copy, one folder per test host). Ports: the frontend on
# 127.0.0.1:$TARNWICK_ZABBIX_POLLER_WEB_PORT (18065), the daemon's trapper on
# 127.0.0.1:$TARNWICK_ZABBIX_POLLER_PORT (20065). `start` prints on standard
# output TARNWICK_ZABBIX_POLLER_URL and TARNWICK_ZABBIX_POLLER_NET.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="${TARNWICK_ZABBIX_DIR:-$root/build/zabbix}"
pg_port="${TARNWICK_ZABBIX_PG_PORT:-55460}"
web_port="${TARNWICK_ZABBIX_POLLER_WEB_PORT:-18065}"
trap_port="${TARNWICK_ZABBIX_POLLER_PORT:-20065}"
net="${TARNWICK_ZABBIX_POLLER_NET:-10.250.0}"
pgbin=/usr/lib/postgresql/15/bin
php=/usr/bin/php8.2
dir="$scratch/poller"
src="$scratch/root/6.0"
db=zabbix60_poller
pg_sock="$scratch/pg/sock"
url="http://127.0.0.1:$web_port/api_jsonrpc.php"

say() { echo "zabbix-poller: $*" >&2; }
die() {
  say "$*"
  exit 1
}

psql_admin() {
  PGOPTIONS='-c client_min_messages=warning' runuser -u postgres -- "$pgbin/psql" -X -q \
    -v ON_ERROR_STOP=1 -h "$pg_sock" -p "$pg_port" -d postgres "$@"
}

need_cluster() {
  [ "$(id -u)" -eq 0 ] || die "needs root (network namespaces, the cluster's socket)"
  [ -S "$pg_sock/.s.PGSQL.$pg_port" ] ||
    die "no PostgreSQL at $pg_sock: run scripts/zabbix-servers.sh start first, with the same variables"
  [ "$(psql_admin -tAc "SELECT 1 FROM pg_database WHERE datname = 'zabbix60_pristine_done'")" = 1 ] ||
    die "the pristine 6.0 database is not loaded: run scripts/zabbix-servers.sh start first"
  [ -x "$src/usr/sbin/zabbix_server" ] || die "no unpacked Zabbix 6.0 server under $src"
}

install_packages() {
  # The daemon's libraries the system lacks, fping for ICMP, snmpd for the hosts.
  bash "$root/scripts/install-packages.sh" libodbc2 libopenipmi0 fping snmpd iproute2 >&2
}

# --- the database ---------------------------------------------------------------

fresh_database() {
  psql_admin -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" \
    -c "CREATE DATABASE $db OWNER zabbix TEMPLATE zabbix60_pristine STRATEGY FILE_COPY"
  # Nothing of the stock data polls: the "Zabbix server" host (an agent on
  # 127.0.0.1) and the network discovery rules are disabled.
  psql_admin -d "$db" -c "UPDATE hosts SET status = 1 WHERE flags = 0 AND status = 0" \
    -c "UPDATE drules SET status = 1"
}

# True when a test host of this folder has the address and its veth is up.
live_test_host() {
  local h
  for h in "$dir"/hosts/*; do
    [ -f "$h/address" ] && [ "$(cat "$h/address")" = "$1" ] &&
      ip link show "$(cat "$h/veth")" >/dev/null 2>&1 && return 0
  done
  return 1
}

# Every interface address must be loopback or a test host's: prints the others.
foreign_addresses() {
  # Those of hosts (plain and discovered; not of templates nor of host prototypes).
  psql_admin -d "$db" -tA -F ' ' -c "SELECT i.useip, i.ip, i.dns FROM interface i
    JOIN hosts h ON h.hostid = i.hostid WHERE h.status <> 3 AND h.flags <> 2" |
    while read -r useip ip dns; do
      case "$useip:$ip" in
        1:127.*) ;;
        # A test range address only while its test host is up: with its
        # namespace gone, the address would be routed off the machine.
        1:"$net".*) live_test_host "$ip" || echo "$ip (no test host up there)" ;;
        *) echo "${ip:-$dns}" ;;
      esac
    done
  psql_admin -d "$db" -tA -c "SELECT 'discovery rule ' || name FROM drules WHERE status = 0"
  # A host prototype on a host would make hosts of addresses a discovery finds.
  psql_admin -d "$db" -tA -c "SELECT 'host prototype ' || h.host FROM hosts h
    JOIN host_discovery d ON d.hostid = h.hostid JOIN items r ON r.itemid = d.parent_itemid
    JOIN hosts p ON p.hostid = r.hostid WHERE h.flags = 2 AND p.status <> 3"
}

# --- the frontend ---------------------------------------------------------------

php_running() {
  local p
  p="$(cat "$dir/php.pid" 2>/dev/null || true)"
  [ -n "$p" ] && kill -0 "$p" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q -- "-S 127.0.0.1:$web_port "
}

api_version() {
  curl -s -m 5 -H 'Content-Type: application/json-rpc' \
    -d '{"jsonrpc":"2.0","method":"apiinfo.version","params":{},"id":1}' "$url" 2>/dev/null |
    sed -n 's/.*"result":"\([^"]*\)".*/\1/p' || true
}

start_frontend() {
  php_running && [ -n "$(api_version)" ] && return 0
  stop_by_pid_file "$dir/php.pid" "-S 127.0.0.1:$web_port " children
  if curl -s -m 2 -o /dev/null "http://127.0.0.1:$web_port/"; then
    die "port $web_port is taken: choose another with TARNWICK_ZABBIX_POLLER_WEB_PORT"
  fi
  if [ ! -f "$dir/ui/.copied" ]; then
    rm -rf "$dir/ui"
    cp -a "$src/usr/share/zabbix" "$dir/ui"
    touch "$dir/ui/.copied"
  fi
  local conf="$dir/ui/conf/zabbix.conf.php"
  sed -i "s|const CONFIG_FILE_PATH = '[^']*';|const CONFIG_FILE_PATH = '$conf';|" \
    "$dir/ui/include/classes/core/CConfigFile.php"
  cat >"$conf" <<EOF
<?php
// Written by scripts/zabbix-poller.sh: the frontend over the poller's own database.
\$DB['TYPE'] = 'POSTGRESQL';
\$DB['SERVER'] = '$pg_sock';
\$DB['PORT'] = '$pg_port';
\$DB['DATABASE'] = '$db';
\$DB['USER'] = 'zabbix';
\$DB['PASSWORD'] = '';
\$DB['SCHEMA'] = '';
\$DB['ENCRYPTION'] = false;
\$DB['KEY_FILE'] = '';
\$DB['CERT_FILE'] = '';
\$DB['CA_FILE'] = '';
\$DB['VERIFY_HOST'] = false;
\$DB['CIPHER_LIST'] = '';
\$DB['VAULT'] = '';
\$DB['VAULT_URL'] = '';
\$DB['VAULT_DB_PATH'] = '';
\$DB['VAULT_TOKEN'] = '';
\$DB['DOUBLE_IEEE754'] = true;
\$ZBX_SERVER = '127.0.0.1';
\$ZBX_SERVER_PORT = '$trap_port';
\$ZBX_SERVER_NAME = 'tarnwick poller 6.0';
\$IMAGE_FORMAT_DEFAULT = IMAGE_FORMAT_PNG;
EOF
  PHP_CLI_SERVER_WORKERS=2 detached setsid "$php" -S "127.0.0.1:$web_port" -t "$dir/ui" \
    -d memory_limit=512M -d post_max_size=64M -d max_execution_time=0 -d date.timezone=UTC \
    -d display_errors=0 -d log_errors=1 </dev/null >"$dir/php.log" 2>&1 &
  echo $! >"$dir/php.pid"
  local deadline=$((SECONDS + 60))
  until [ -n "$(api_version)" ]; do
    php_running || die "the poller's frontend ended: see $dir/php.log"
    [ $SECONDS -lt $deadline ] || die "the poller's frontend did not answer: see $dir/php.log"
    sleep 0.3
  done
}

# A process by its recorded PID, if it is still the one (its command line holds
# `mark`), with its children when asked; TERM, then KILL after five seconds.
stop_by_pid_file() {
  local file="$1" mark="$2" kids="${3:-}" p list k
  p="$(cat "$file" 2>/dev/null || true)"
  if [ -n "$p" ] && kill -0 "$p" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q -- "$mark"; then
    list="$p"
    [ -n "$kids" ] && list="$p $(ps -o pid= --ppid "$p" || true)"
    for k in $list; do kill -TERM "$k" 2>/dev/null || true; done
    for _ in $(seq 50); do
      local alive=0
      for k in $list; do kill -0 "$k" 2>/dev/null && alive=1; done
      [ $alive = 0 ] && break
      sleep 0.1
    done
    for k in $list; do kill -KILL "$k" 2>/dev/null || true; done
  fi
  rm -f "$file"
}

# Runs a program that stays in the background with only standard input, output
# and error open: descriptors the caller passed on (a test's output pipes) would
# otherwise stay open in it, and the caller would wait for their end forever.
# It replaces the shell it runs in: call it in a subshell or in the background.
detached() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd="${fd##*/}"
    [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-"
  done
  exec "$@"
}

# --- the daemon -----------------------------------------------------------------

daemon_pid() { cat "$dir/server.pid" 2>/dev/null || true; }
daemon_running() {
  local p
  p="$(daemon_pid)"
  [ -n "$p" ] && kill -0 "$p" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q zabbix_server
}

daemon_start() {
  need_cluster
  daemon_running && die "the daemon runs already (PID $(daemon_pid))"
  local foreign
  foreign="$(foreign_addresses)"
  [ -z "$foreign" ] ||
    die "refusing to poll: the database names what is not a test host: $(echo $foreign)"
  mkdir -p "$dir/sock" "$dir/alert" "$dir/external"
  cat >"$dir/zabbix_server.conf" <<EOF
# Written by scripts/zabbix-poller.sh: polls only the hosts of $db.
ListenIP=127.0.0.1
ListenPort=$trap_port
LogFile=$dir/server.log
LogFileSize=0
PidFile=$dir/server.pid
SocketDir=$dir/sock
AlertScriptsPath=$dir/alert
ExternalScripts=$dir/external
DBHost=$pg_sock
DBPort=$pg_port
DBName=$db
DBUser=zabbix
AllowRoot=1
StartPollers=2
StartPollersUnreachable=1
StartPreprocessors=2
StartHistoryPollers=1
StartTrappers=1
StartPingers=1
StartDiscoverers=0
StartHTTPPollers=0
StartTimers=1
StartEscalators=1
StartAlerters=1
StartProxyPollers=0
StartLLDProcessors=1
StartODBCPollers=0
StartDBSyncers=1
CacheUpdateFrequency=5
HousekeepingFrequency=0
Timeout=3
FpingLocation=/usr/bin/fping
Fping6Location=
EOF
  rm -f "$dir/server.log"
  # The daemon forks into the background and writes its PID file.
  (detached "$src/usr/sbin/zabbix_server" -c "$dir/zabbix_server.conf") \
    </dev/null >"$dir/server.out" 2>&1 || die "the daemon did not start: see $dir/server.out"
  local deadline=$((SECONDS + 30))
  until daemon_running && grep -q "server #0 started" "$dir/server.log" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || die "the daemon did not start: see $dir/server.log"
    sleep 0.3
  done
  say "Zabbix 6.0 server daemon polling $db (PID $(daemon_pid))"
}

daemon_stop() {
  local p
  p="$(daemon_pid)"
  if daemon_running; then
    # The main process ends its own children.
    kill -TERM "$p" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$p" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$p" 2>/dev/null && kill -KILL "$p" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
}

# --- test hosts -----------------------------------------------------------------

# The SNMP versions a test host answers: v1 and v2c on one community
# (net-snmp's rocommunity), v1 only or v2c only (a community mapped to a
# security name whose group has access under that security model alone: the
# other version's requests get no answer), or v3 (one user, authPriv with SHA
# and AES).
snmp_kinds="v1v2c v1 v2c v3"

# What every test host serves beyond snmpd's own MIBs, for the custom pollers:
# an INTEGER scalar in NET-SNMP-MIB's playpen (netSnmpPlaypen, the arc the
# enterprise keeps for experiments).
playpen_scalar=.1.3.6.1.4.1.8072.9999.9999.1.0
playpen_value=4242

# snmpget from this machine's side as the host's kind asks, to see it answer:
# for v3 the user and passphrases come from the host's client configuration
# (SNMPCONFPATH, a 0600 file), never from the command line.
host_snmpget() {
  local h="$1" kind="$2" credential="$3" target="$4" oid="$5"
  case "$kind" in
    v1) snmpget -v1 -c "$credential" -t 1 -r 0 "$target" "$oid" ;;
    v3) SNMPCONFPATH="$h/client" SNMP_PERSISTENT_DIR="$h/client" \
      snmpget -v3 -t 1 -r 0 "$target" "$oid" ;;
    *) snmpget -v2c -c "$credential" -t 1 -r 0 "$target" "$oid" ;;
  esac
}

# host add [--snmp KIND] [--interfaces N] NAME INDEX CREDENTIAL [PORT]
# CREDENTIAL is the community, or for v3 the user name; a v3 host reads its
# authentication (SHA) and privacy (AES) passphrases from standard input, one a
# line: 8 to 64 printable characters, no '"' nor '\'. N more interfaces
# (0 to 8) twd0, twd1... (up, MTU 1400, 1401...) join the namespace's lo and
# its end of the veth pair.
host_add() {
  local kind=v1v2c dummies=0
  while [ $# -gt 0 ]; do
    case "$1" in
      --snmp)
        kind="${2:-}"
        shift 2 || die "--snmp needs a value"
        ;;
      --interfaces)
        dummies="${2:-}"
        shift 2 || die "--interfaces needs a value"
        ;;
      --*) die "unknown option $1" ;;
      *) break ;;
    esac
  done
  [ $# -ge 3 ] ||
    die "usage: zabbix-poller.sh host add [--snmp KIND] [--interfaces N] NAME INDEX CREDENTIAL [PORT]"
  local name="$1" index="$2" credential="$3" port="${4:-161}" ns h auth="" priv="" pass
  [[ "$name" =~ ^[a-z0-9]{1,8}$ ]] || die "a host's name is 1 to 8 letters or digits: $name"
  [[ "$index" =~ ^[0-9]+$ ]] && [ "$index" -le 63 ] || die "INDEX is 0 to 63: $index"
  [[ " $snmp_kinds " == *" $kind "* ]] || die "--snmp is one of: $snmp_kinds"
  [[ "$dummies" =~ ^[0-8]$ ]] || die "--interfaces is 0 to 8: $dummies"
  [[ "$port" =~ ^[0-9]{1,5}$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] ||
    die "PORT is 1 to 65535: $port"
  if [ "$kind" = v3 ]; then
    [[ "$credential" =~ ^[A-Za-z0-9._-]{1,32}$ ]] || die "a v3 user name of letters, digits, . _ -"
    IFS= read -r auth || true
    IFS= read -r priv || true
    for pass in "$auth" "$priv"; do
      [[ "$pass" =~ ^[[:print:]]{8,64}$ && "$pass" != *'"'* && "$pass" != *'\'* ]] ||
        die "a v3 host reads two passphrases on standard input: 8 to 64 printable characters, no '\"' nor '\\'"
    done
  else
    [[ "$credential" =~ ^[A-Za-z0-9._-]+$ ]] || die "a community of letters, digits, . _ -"
  fi
  ns="tw-$name"
  h="$dir/hosts/$name"
  [ ! -e "$h" ] || die "test host $name exists: remove it first"
  ip netns list | grep -qw "$ns" && die "a namespace $ns exists already"
  local outside="$net.$((index * 4 + 1))" inside="$net.$((index * 4 + 2))"
  [ -z "$(ip -4 -o addr show to "$net.$((index * 4))/30")" ] ||
    die "$net.$((index * 4))/30 is in use on this machine: choose another INDEX or TARNWICK_ZABBIX_POLLER_NET"
  # The host's folder holds its secrets (the v3 configuration, snmpd's
  # persistent keys): root's only.
  (umask 077 && mkdir -p "$h/persist" "$h/client")
  chmod 700 "$h"
  echo "$ns" >"$h/netns"
  ip netns add "$ns"
  ip link add "twh-$name" type veth peer name "twn-$name" netns "$ns"
  echo "twh-$name" >"$h/veth"
  ip addr add "$outside/30" dev "twh-$name"
  ip link set "twh-$name" up
  ip -n "$ns" addr add "$inside/30" dev "twn-$name"
  ip -n "$ns" link set "twn-$name" up
  ip -n "$ns" link set lo up
  local i
  for ((i = 0; i < dummies; i++)); do
    # macvlan links on the namespace's veth end: the kernel of a test machine
    # need not have the dummy driver, and these are up when the veth is.
    ip -n "$ns" link add link "twn-$name" name "twd$i" mtu $((1400 + i)) type macvlan mode bridge
    ip -n "$ns" link set "twd$i" up
  done
  local access
  case "$kind" in
    v1v2c) access="rocommunity $credential $outside/32" ;;
    v1 | v2c) access="com2sec twsec $outside/32 $credential
group twgroup $kind twsec
view twall included .1
access twgroup \"\" $kind noauth exact twall none none" ;;
    v3) access="createUser $credential SHA \"$auth\" AES \"$priv\"
rouser $credential priv" ;;
  esac
  (umask 077 && cat >"$h/snmpd.conf" <<CONF
# Written by scripts/zabbix-poller.sh: test host $name (SNMP $kind).
agentAddress udp:$inside:$port
$access
sysLocation tarnwick test host $name
sysContact nobody
sysName $name
override $playpen_scalar integer $playpen_value
# UCD-SNMP-MIB's dskTable for every mounted file system, as the stock templates
# read it beside HOST-RESOURCES-MIB.
includeAllDisks 10%
CONF
  )
  if [ "$kind" = v3 ]; then
    (umask 077 && cat >"$h/client/snmp.conf" <<CONF
defSecurityName $credential
defSecurityLevel authPriv
defAuthType SHA
defPrivType AES
defAuthPassphrase $auth
defPrivPassphrase $priv
CONF
    )
  fi
  echo "$kind" >"$h/kind"
  echo "$port" >"$h/port"
  (umask 077 && echo "$credential" >"$h/credential")
  # Its own configuration only (-C), in the foreground (-f) but backgrounded
  # here, so that the PID recorded is snmpd's own; its persistent state (the
  # v3 engine ID, the localized keys) in the host's folder, not the system's.
  SNMP_PERSISTENT_DIR="$h/persist" detached ip netns exec "$ns" /usr/sbin/snmpd -f -C \
    -c "$h/snmpd.conf" -Lf "$h/snmpd.log" -p "$h/snmpd.pid.unused" -I -smux </dev/null \
    >/dev/null 2>&1 &
  echo $! >"$h/snmpd.pid"
  local deadline=$((SECONDS + 10))
  until host_snmpget "$h" "$kind" "$credential" "$inside:$port" 1.3.6.1.2.1.1.5.0 >/dev/null 2>&1; do
    kill -0 "$(cat "$h/snmpd.pid")" 2>/dev/null || die "snmpd of $name ended: see $h/snmpd.log"
    [ $SECONDS -lt $deadline ] || die "snmpd of $name does not answer: see $h/snmpd.log"
    sleep 0.2
  done
  echo "$inside" >"$h/address"
  echo "$inside"
}

# host get NAME VERSION OID: the value of OID as the host answers SNMP
# VERSION (v1, v2c or v3) asked with its own credential, from this machine's
# side (snmpget's output line; status 1 when it gets no answer).
host_get() {
  local name="$1" version="$2" oid="$3" h="$dir/hosts/$1"
  [ -f "$h/address" ] || die "no test host $name"
  case "$version" in
    v1 | v2c | v3) ;;
    *) die "VERSION is v1, v2c or v3: $version" ;;
  esac
  [ "$version" != v3 ] || [ "$(cat "$h/kind")" = v3 ] || die "test host $name has no v3 user"
  host_snmpget "$h" "$version" "$(cat "$h/credential")" "$(cat "$h/address"):$(cat "$h/port")" \
    "$oid" 2>/dev/null || return 1
}

host_remove() {
  local name="$1" h="$dir/hosts/$1"
  [ -d "$h" ] || return 0
  stop_by_pid_file "$h/snmpd.pid" snmpd
  if [ -f "$h/veth" ] && ip link show "$(cat "$h/veth")" >/dev/null 2>&1; then
    ip link del "$(cat "$h/veth")" || true
  fi
  if [ -f "$h/netns" ] && ip netns list | grep -qw "$(cat "$h/netns")"; then
    ip netns del "$(cat "$h/netns")"
  fi
  rm -rf "$h"
}

cleanup() {
  daemon_stop
  local h
  for h in "$dir"/hosts/*; do
    [ -d "$h" ] && host_remove "$(basename "$h")"
  done
  return 0
}

status() {
  local rc=0 h
  if php_running && [ -n "$(api_version)" ]; then say "frontend at $url (PID $(cat "$dir/php.pid"))"; else
    say "frontend: not running"
    rc=1
  fi
  if daemon_running; then say "daemon (PID $(daemon_pid))"; else say "daemon: not running"; fi
  for h in "$dir"/hosts/*; do
    [ -d "$h" ] && say "test host $(basename "$h") in namespace $(cat "$h/netns")" \
      "(SNMP $(cat "$h/kind" 2>/dev/null || echo ?) at $(cat "$h/address" 2>/dev/null || echo ?):$(cat "$h/port" 2>/dev/null || echo ?))"
  done
  return $rc
}

mkdir -p "$dir/hosts"
case "${1:-}" in
  start)
    need_cluster
    install_packages
    daemon_stop
    fresh_database
    start_frontend
    say "Zabbix $(api_version) poller frontend at $url"
    echo "TARNWICK_ZABBIX_POLLER_URL=$url"
    echo "TARNWICK_ZABBIX_POLLER_NET=$net"
    ;;
  reset)
    need_cluster
    daemon_stop
    fresh_database
    ;;
  daemon)
    case "${2:-}" in
      start) daemon_start ;;
      stop) daemon_stop ;;
      *) die "usage: zabbix-poller.sh daemon start|stop" ;;
    esac
    ;;
  host)
    [ "$(id -u)" -eq 0 ] || die "needs root (network namespaces)"
    case "${2:-}" in
      add)
        shift 2
        host_add "$@"
        ;;
      get) [ $# -ge 5 ] || die "usage: zabbix-poller.sh host get NAME VERSION OID"
        host_get "$3" "$4" "$5" ;;
      remove) [ $# -ge 3 ] || die "usage: zabbix-poller.sh host remove NAME"
        host_remove "$3" ;;
      *) die "usage: zabbix-poller.sh host add|get|remove ..." ;;
    esac
    ;;
  cleanup) cleanup ;;
  stop)
    cleanup
    stop_by_pid_file "$dir/php.pid" "-S 127.0.0.1:$web_port " children
    say "stopped"
    ;;
  status) status ;;
  *) die "usage: zabbix-poller.sh start | reset | daemon start|stop | host add|remove | cleanup | stop | status" ;;
esac
