#!/usr/bin/env bash
# Real Zabbix 7.0 and 6.0 frontends (their API) on 127.0.0.1, for the tests of
# the import files that `analyze --zabbix` writes.
#
#   scripts/zabbix-servers.sh start          # set up (first time) and start; prints the URLs
#   scripts/zabbix-servers.sh reset VERSION  # 7.0 or 6.0: the database back to its pristine copy
#   scripts/zabbix-servers.sh stop           # every process it started, by its PID
#   scripts/zabbix-servers.sh status
#
# The frontends come from Debian's packages, unpacked and never installed:
# 6.0.14 from bookworm, 7.0.22 from trixie (fetched through a private apt
# configuration, so the system's sources are never changed). Each is served by
# PHP 8.2's built-in server with a few workers, against one PostgreSQL 15
# cluster that listens only on a unix socket in the scratch folder. The Zabbix
# server daemon is not needed: configuration.import is the frontend's work,
# against the schema and stock data of the server's package.
#
# Everything lives in the scratch folder ($TARNWICK_ZABBIX_DIR, default
# build/zabbix); the only change outside it is the packages installed through
# scripts/install-packages.sh. `start` prints, on standard output only, lines
# NAME=VALUE for the tests:
#   TARNWICK_ZABBIX_70_URL, TARNWICK_ZABBIX_60_URL  the API endpoints
#   TARNWICK_ZABBIX_DIR                            the scratch folder (for reset)
#   TARNWICK_ZABBIX_PG_PORT                        the cluster's socket number (for reset)
# Ports: $TARNWICK_ZABBIX_70_PORT (18070), $TARNWICK_ZABBIX_60_PORT (18060),
# $TARNWICK_ZABBIX_PG_PORT (the socket's number, 55460). A start that fails part
# way leaves what it started running: `stop` ends it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="${TARNWICK_ZABBIX_DIR:-$root/build/zabbix}"
pg_port="${TARNWICK_ZABBIX_PG_PORT:-55460}"
pgbin=/usr/lib/postgresql/15/bin
php=/usr/bin/php8.2
workers=4
versions=(7.0 6.0)

say() { echo "zabbix-servers: $*" >&2; }
die() {
  say "$*"
  exit 1
}

tag() { echo "${1/./}"; }  # 7.0 -> 70
web_port() {
  case "$1" in
    7.0) echo "${TARNWICK_ZABBIX_70_PORT:-18070}" ;;
    6.0) echo "${TARNWICK_ZABBIX_60_PORT:-18060}" ;;
  esac
}
url() { echo "http://127.0.0.1:$(web_port "$1")/api_jsonrpc.php"; }
suite() { [ "$1" = 7.0 ] && echo trixie || echo bookworm; }
# The exact package versions the tests were written against.
pkg_version() { [ "$1" = 7.0 ] && echo "1:7.0.22+dfsg-1~deb13u1" || echo "1:6.0.14+dfsg-1"; }
server_pkg_version() { [ "$1" = 7.0 ] && echo "1:7.0.22+dfsg-1~deb13u1" || echo "1:6.0.14+dfsg-1+b1"; }

pg_data="$scratch/pg/data"
pg_sock="$scratch/pg/sock"
as_postgres() { runuser -u postgres -- "$@"; }
psql_admin() {
  PGOPTIONS='-c client_min_messages=warning' as_postgres "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 \
    -h "$pg_sock" -p "$pg_port" -d postgres "$@"
}

# --- packages -----------------------------------------------------------------

install_packages() {
  bash "$root/scripts/install-packages.sh" postgresql-15 php8.2-cli php8.2-opcache php8.2-pgsql \
    php8.2-gd php8.2-bcmath php8.2-mbstring php8.2-xml php8.2-ldap curl debian-archive-keyring
}

# apt-get with a configuration of its own under the scratch folder: its own
# sources list (one suite of Debian's archive), state and cache.
apt_private() {
  local s="$scratch/apt/$1"
  shift
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$s/sources.list.d" \
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts="$s/preferences.d" \
    -o Dir::Etc::Parts="$s/apt.conf.d" -o Dir::State="$s/state" \
    -o Dir::State::status="$s/state/status" -o Dir::Cache="$s/cache" \
    -o APT::Architecture=amd64 -o Acquire::Languages=none -o APT::Sandbox::User=root "$@"
}

fetch_version() {
  local v="$1" s d
  s="$scratch/apt/$(suite "$v")"
  d="$scratch/root/$v"
  [ -f "$d/.unpacked" ] && return 0
  if [ ! -f "$s/state/.updated" ]; then
    mkdir -p "$s/sources.list.d" "$s/preferences.d" "$s/apt.conf.d" "$s/state/lists/partial" \
      "$s/cache/archives/partial"
    touch "$s/state/status"
    cat >"$s/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: http://deb.debian.org/debian
Suites: $(suite "$v")
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    say "reading Debian $(suite "$v")'s package list"
    apt_private "$(suite "$v")" update >"$scratch/log/apt-$(suite "$v").log" 2>&1 ||
      die "apt-get update for $(suite "$v") failed: see $scratch/log/apt-$(suite "$v").log"
    touch "$s/state/.updated"
  fi
  say "fetching Zabbix $v"
  rm -rf "$scratch/debs/$v" "$d"
  mkdir -p "$scratch/debs/$v" "$d"
  (cd "$scratch/debs/$v" &&
    apt_private "$(suite "$v")" download "zabbix-frontend-php=$(pkg_version "$v")" \
      "zabbix-server-pgsql=$(server_pkg_version "$v")") >>"$scratch/log/apt-$(suite "$v").log" 2>&1 ||
    die "could not fetch Zabbix $v's packages: see $scratch/log/apt-$(suite "$v").log"
  local f
  for f in "$scratch/debs/$v"/*.deb; do dpkg-deb -x "$f" "$d"; done
  touch "$d/.unpacked"
}

# --- PostgreSQL ---------------------------------------------------------------

pg_pid() {
  if [ -f "$pg_data/postmaster.pid" ]; then head -1 "$pg_data/postmaster.pid"; fi
}
pg_running() {
  local p
  p="$(pg_pid)"
  [ -n "$p" ] && kill -0 "$p" 2>/dev/null
}

start_postgres() {
  if [ ! -f "$pg_data/PG_VERSION" ]; then
    say "making the database cluster"
    rm -rf "$scratch/pg"
    mkdir -p "$pg_data" "$pg_sock"
    chown -R postgres:postgres "$scratch/pg"
    chmod 0700 "$pg_data" "$pg_sock"
    as_postgres test -w "$pg_data" ||
      die "the user postgres cannot reach $pg_data: set TARNWICK_ZABBIX_DIR to a folder it can reach"
    as_postgres "$pgbin/initdb" -D "$pg_data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
      >"$scratch/log/initdb.log" 2>&1 || die "initdb failed: see $scratch/log/initdb.log"
    # Only the socket, whose folder only postgres (and root) may enter; a test
    # database, so durability is traded for speed.
    cat >>"$pg_data/postgresql.conf" <<EOF
listen_addresses = ''
port = $pg_port
unix_socket_directories = '$pg_sock'
unix_socket_permissions = 0700
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 256MB
wal_level = minimal
max_wal_senders = 0
max_wal_size = 4GB
max_connections = 50
logging_collector = off
EOF
  fi
  pg_running && return 0
  as_postgres "$pgbin/pg_ctl" -D "$pg_data" -l "$scratch/pg/postgres.log" -w -t 60 start \
    >/dev/null || die "PostgreSQL did not start: see $scratch/pg/postgres.log"
}

# The role both versions' databases belong to: made before they are loaded
# side by side, so that the two loads never race to create it.
make_role() {
  psql_admin -tAc "SELECT 1 FROM pg_roles WHERE rolname = 'zabbix'" | grep -q 1 ||
    psql_admin -c "CREATE ROLE zabbix LOGIN"
}

db_exists() {
  [ "$(psql_admin -tAc "SELECT 1 FROM pg_database WHERE datname = '$1'")" = 1 ]
}

# The pristine database of a version: the schema, images and stock data of
# the server's package, loaded once; the working database is a copy of it.
load_database() {
  local v="$1" t pristine sql
  t="$(tag "$v")"
  pristine="zabbix${t}_pristine"
  if ! db_exists "$pristine" || ! db_exists "${pristine}_done"; then
    say "loading Zabbix $v's database"
    psql_admin -c "DROP DATABASE IF EXISTS ${pristine}_done" -c "DROP DATABASE IF EXISTS $pristine"
    psql_admin -c "CREATE DATABASE $pristine OWNER zabbix TEMPLATE template0 ENCODING 'UTF8'"
    sql="$scratch/root/$v/usr/share/zabbix-server-pgsql"
    zcat "$sql/schema.sql.gz" "$sql/images.sql.gz" "$sql/data.sql.gz" |
      as_postgres "$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pg_sock" -p "$pg_port" -U zabbix \
        -d "$pristine" >"$scratch/log/load-$v.log" 2>&1 ||
      die "loading Zabbix $v's database failed: see $scratch/log/load-$v.log"
    # Planner statistics for the copies: without them PostgreSQL joins the
    # stock templates' triggers by nested loops and one template link takes minutes.
    psql_admin -d "$pristine" -c "ANALYZE" >/dev/null
    # Marks the load as complete (a database, so it lives and dies with the cluster).
    psql_admin -c "CREATE DATABASE ${pristine}_done TEMPLATE template0"
    psql_admin -c "DROP DATABASE IF EXISTS zabbix$t WITH (FORCE)"
  fi
  db_exists "zabbix$t" ||
    psql_admin -c "CREATE DATABASE zabbix$t OWNER zabbix TEMPLATE $pristine STRATEGY FILE_COPY"
}

reset_database() {
  local t
  t="$(tag "$1")"
  psql_admin -c "DROP DATABASE IF EXISTS zabbix$t WITH (FORCE)" \
    -c "CREATE DATABASE zabbix$t OWNER zabbix TEMPLATE zabbix${t}_pristine STRATEGY FILE_COPY"
}

# --- the frontends ------------------------------------------------------------

php_pid_file() { echo "$scratch/run/php-$1.pid"; }
php_pid() { cat "$(php_pid_file "$1")" 2>/dev/null || true; }
# True when the recorded PID is still this frontend's server (not a process
# that has since been given the same number).
php_running() {
  local p
  p="$(php_pid "$1")"
  [ -n "$p" ] && kill -0 "$p" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -q -- "-S 127.0.0.1:$(web_port "$1") "
}

api_version() {
  curl -s -m 5 -H 'Content-Type: application/json-rpc' \
    -d '{"jsonrpc":"2.0","method":"apiinfo.version","params":{},"id":1}' "$(url "$1")" 2>/dev/null |
    sed -n 's/.*"result":"\([^"]*\)".*/\1/p' || true
}

write_frontend_config() {
  local v="$1" t conf
  t="$(tag "$v")"
  conf="$scratch/root/$v/usr/share/zabbix/conf/zabbix.conf.php"
  # Debian's frontend reads its configuration from /etc/zabbix: this unpacked
  # copy reads it from its own folder instead.
  sed -i "s|const CONFIG_FILE_PATH = '[^']*';|const CONFIG_FILE_PATH = '$conf';|" \
    "$scratch/root/$v/usr/share/zabbix/include/classes/core/CConfigFile.php"
  cat >"$conf" <<EOF
<?php
// Written by scripts/zabbix-servers.sh: a test frontend on loopback.
\$DB['TYPE'] = 'POSTGRESQL';
\$DB['SERVER'] = '$pg_sock';
\$DB['PORT'] = '$pg_port';
\$DB['DATABASE'] = 'zabbix$t';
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
\$DB['VAULT_PREFIX'] = '';
\$DB['VAULT_DB_PATH'] = '';
\$DB['VAULT_TOKEN'] = '';
\$DB['VAULT_CERT_FILE'] = '';
\$DB['VAULT_KEY_FILE'] = '';
\$DB['DOUBLE_IEEE754'] = true;
\$ZBX_SERVER_NAME = 'tarnwick test $v';
\$IMAGE_FORMAT_DEFAULT = IMAGE_FORMAT_PNG;
EOF
}

# A frontend's port must be free unless that frontend holds it.
check_port() {
  local port
  port="$(web_port "$1")"
  if ! php_running "$1" && curl -s -m 2 -o /dev/null "http://127.0.0.1:$port/"; then
    die "port $port is taken by another program: choose another with TARNWICK_ZABBIX_$(tag "$1")_PORT"
  fi
}

start_frontend() {
  local v="$1" port p
  port="$(web_port "$v")"
  if php_running "$v"; then
    [ -n "$(api_version "$v")" ] && return 0
    stop_frontend "$v"
  fi
  check_port "$v"
  write_frontend_config "$v"
  # A process group of its own (setsid), so that it outlives this script; its
  # workers are its children, found by their parent's PID at stop.
  PHP_CLI_SERVER_WORKERS=$workers setsid "$php" -S "127.0.0.1:$port" \
    -t "$scratch/root/$v/usr/share/zabbix" \
    -d memory_limit=1G -d post_max_size=512M -d max_execution_time=0 -d max_input_time=-1 \
    -d date.timezone=UTC -d display_errors=0 -d log_errors=1 -d opcache.enable_cli=1 \
    -d opcache.memory_consumption=256 -d opcache.validate_timestamps=0 \
    </dev/null >"$scratch/log/php-$v.log" 2>&1 &
  p=$!
  echo "$p" >"$(php_pid_file "$v")"
  local deadline=$((SECONDS + 60))
  until [ -n "$(api_version "$v")" ]; do
    kill -0 "$p" 2>/dev/null || die "Zabbix $v's frontend ended: see $scratch/log/php-$v.log"
    [ $SECONDS -lt $deadline ] || die "Zabbix $v's API did not answer: see $scratch/log/php-$v.log"
    sleep 0.3
  done
}

# The server and then its workers (children of its PID), each by its PID.
stop_frontend() {
  local v="$1" p kids k
  p="$(php_pid "$v")"
  if php_running "$v"; then
    kids="$(ps -o pid= --ppid "$p" || true)"
    kill -TERM "$p" 2>/dev/null || true
    for k in $kids; do kill -TERM "$k" 2>/dev/null || true; done
    for _ in $(seq 50); do
      local alive=0
      for k in $p $kids; do kill -0 "$k" 2>/dev/null && alive=1; done
      [ $alive = 0 ] && break
      sleep 0.1
    done
    for k in $p $kids; do kill -KILL "$k" 2>/dev/null || true; done
  fi
  rm -f "$(php_pid_file "$v")"
}

# --- commands -----------------------------------------------------------------

print_urls() {
  local v
  for v in "${versions[@]}"; do echo "TARNWICK_ZABBIX_$(tag "$v")_URL=$(url "$v")"; done
  echo "TARNWICK_ZABBIX_DIR=$scratch"
  echo "TARNWICK_ZABBIX_PG_PORT=$pg_port"
}

# True when everything is up already: the cluster with every database loaded,
# and both frontends answering as their version.
all_up() {
  local v want=""
  pg_running || return 1
  for v in "${versions[@]}"; do
    want="$want,'zabbix$(tag "$v")','zabbix$(tag "$v")_pristine_done'"
    php_running "$v" && [ "$(api_version "$v" | cut -c1-3)" = "$v" ] || return 1
  done
  [ "$(psql_admin -tAc "SELECT count(*) FROM pg_database WHERE datname IN (${want#,})")" = \
    $((2 * ${#versions[@]})) ] 2>/dev/null
}

start() {
  local v
  mkdir -p "$scratch/log" "$scratch/run"
  if all_up; then
    for v in "${versions[@]}"; do say "Zabbix $v API at $(url "$v") (already up)"; done
    print_urls
    return 0
  fi
  for v in "${versions[@]}"; do check_port "$v"; done
  install_packages >&2
  local pids=() failed=0
  start_postgres
  make_role
  # The versions side by side: fetching waits on the network, loading keeps one
  # database backend busy.
  for v in "${versions[@]}"; do
    (fetch_version "$v" && load_database "$v") &
    pids+=($!)
  done
  for v in "${pids[@]}"; do wait "$v" || failed=1; done
  [ $failed = 0 ] || die "setting up the servers failed (see above)"
  for v in "${versions[@]}"; do
    start_frontend "$v"
    say "Zabbix $(api_version "$v") API at $(url "$v")"
  done
  print_urls
}

stop() {
  local v
  for v in "${versions[@]}"; do stop_frontend "$v"; done
  if pg_running; then
    as_postgres "$pgbin/pg_ctl" -D "$pg_data" -m fast -w -t 60 stop >/dev/null ||
      die "PostgreSQL did not stop"
  fi
  say "stopped"
}

status() {
  local v rc=0 a
  for v in "${versions[@]}"; do
    a="$(api_version "$v")"
    if php_running "$v" && [ -n "$a" ]; then
      say "Zabbix $a API at $(url "$v") (PID $(php_pid "$v"))"
    else
      say "Zabbix $v: not running"
      rc=1
    fi
  done
  if pg_running; then say "PostgreSQL (PID $(pg_pid))"; else
    say "PostgreSQL: not running"
    rc=1
  fi
  return $rc
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  reset)
    case "${2:-}" in
      7.0 | 6.0) ;;
      *) die "usage: zabbix-servers.sh reset 7.0|6.0" ;;
    esac
    pg_running || die "PostgreSQL is not running: run zabbix-servers.sh start first"
    reset_database "$2"
    ;;
  *) die "usage: zabbix-servers.sh start | reset 7.0|6.0 | stop | status" ;;
esac
