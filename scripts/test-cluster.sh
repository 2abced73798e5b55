#!/usr/bin/env bash
# Starts or stops the throw-away PostgreSQL cluster of one test run.
#   test-cluster.sh start DIR   → cluster running, DIR/cluster.env describes it
#   test-cluster.sh stop DIR
#   test-cluster.sh demo DIR NAME  → template NAME: the demo plant as of the server's date
# Two template databases are made: plant_empty (schema only) and plant_demo
# (schema and the demo plant); each test copies one. The demo's dates are relative
# to the day it was loaded, written in the database's comment ("YYYY-MM-DD"); a test
# run that outlives that day has the fixture load another template for the new day.
# PCR_DB_DIR names another copy of db/ to build them from (the package check uses
# the installed one).
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?folder}
here=$(cd "$(dirname "$0")/.." && pwd)
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
dbdir=${PCR_DB_DIR:-$here/db}

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The demo plant into template NAME, dated by the server's current day; a day that
# ends during the load leaves nothing behind and fails, so the caller loads again.
make_demo() {
  local name=$1 log=$2 antes depois
  antes=$(psql -XAtq -c "SELECT to_char(CURRENT_DATE, 'YYYY-MM-DD')")
  if bash "$dbdir/create.sh" "$name" >>"$log" 2>&1 && bash "$dbdir/load-demo.sh" "$name" >>"$log" 2>&1; then
    depois=$(psql -XAtq -c "SELECT to_char(CURRENT_DATE, 'YYYY-MM-DD')")
    if [ "$antes" = "$depois" ]; then
      psql -q -v ON_ERROR_STOP=1 -c "COMMENT ON DATABASE $name IS '$antes'" \
        -c "ALTER DATABASE $name IS_TEMPLATE true" >/dev/null
      return 0
    fi
    echo "the day changed while loading the demo plant ($antes, $depois)" >>"$log"
  fi
  psql -q -c "DROP DATABASE IF EXISTS $name WITH (FORCE)" >/dev/null 2>&1 || true
  return 1
}

stop_cluster() {
  [ -f "$dir/cluster.env" ] || return 0
  # shellcheck disable=SC1091
  . "$dir/cluster.env"
  if [ -n "${PCR_PGDATA:-}" ] && [ -d "$PCR_PGDATA" ]; then
    as_pg "$PGBIN/pg_ctl" -D "$PCR_PGDATA" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$(dirname "$PCR_PGDATA")"
  fi
  rm -f "$dir/cluster.env"
}

case "$cmd" in
demo)
  name=${3:?template name}
  [[ "$name" =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "bad template name: $name" >&2; exit 2; }
  # shellcheck disable=SC1091
  . "$dir/cluster.env"
  export PGHOST=$PCR_PGHOST PGPORT=$PCR_PGPORT PGUSER=$PCR_SUPERUSER PGPASSWORD=$PCR_SUPERPASSWORD PGDATABASE=postgres
  export VORTA_LOGIN=$PCR_APPUSER VORTA_LOGIN_PASSWORD=$PCR_APPPASSWORD
  log="$(dirname "$PCR_PGDATA")/create.log"
  make_demo "$name" "$log" || make_demo "$name" "$log" || { tail -n 30 "$log" >&2; exit 1; }
  exit 0
  ;;
stop)
  stop_cluster
  exit 0
  ;;
start)
  stop_cluster
  mkdir -p "$dir"
  base=$(mktemp -d /tmp/pcr-pgtest.XXXXXX)
  chmod 755 "$base"
  data="$base/data"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  superpw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  apppw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  printf '%s\n' "$superpw" >"$base/pw"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$base"; fi
  as_pg "$PGBIN/initdb" -D "$data" -U pcr_admin -A scram-sha-256 --pwfile="$base/pw" -E UTF8 --locale=C.UTF-8 >"$base/initdb.log" 2>&1 ||
    { cat "$base/initdb.log"; exit 1; }
  rm -f "$base/pw"
  as_pg "$PGBIN/pg_ctl" -D "$data" -l "$base/server.log" -w -t 60 \
    -o "-p $port -k $base -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$base/server.log"; exit 1; }
  cat >"$dir/cluster.env" <<ENV
PCR_PGDATA=$data
PCR_PGHOST=127.0.0.1
PCR_PGPORT=$port
PCR_SUPERUSER=pcr_admin
PCR_SUPERPASSWORD=$superpw
PCR_APPUSER=pcr_app
PCR_APPPASSWORD=$apppw
ENV
  export PGHOST=127.0.0.1 PGPORT=$port PGUSER=pcr_admin PGPASSWORD=$superpw PGDATABASE=postgres
  export VORTA_LOGIN=pcr_app VORTA_LOGIN_PASSWORD=$apppw
  if [ -f "$dbdir/create.sh" ]; then
    bash "$dbdir/create.sh" plant_empty >"$base/create.log" 2>&1 || { cat "$base/create.log"; exit 1; }
    make_demo plant_demo "$base/create.log" || make_demo plant_demo "$base/create.log" || { cat "$base/create.log"; exit 1; }
  else
    # No plant schema yet: session routines only.
    for d in plant_empty plant_demo; do
      psql -q -v ON_ERROR_STOP=1 -c "CREATE DATABASE $d" >/dev/null
      psql -q -v ON_ERROR_STOP=1 -d "$d" -f "$here/scripts/minimal-session.sql" \
        -v login="$VORTA_LOGIN" -v loginpw="$VORTA_LOGIN_PASSWORD" >/dev/null
    done
  fi
  psql -q -v ON_ERROR_STOP=1 -c "ALTER DATABASE plant_empty IS_TEMPLATE true" -c "ALTER DATABASE plant_demo IS_TEMPLATE true" >/dev/null
  echo "test cluster on 127.0.0.1:$port"
  ;;
*)
  echo "usage: $0 start|stop DIR | demo DIR NAME" >&2
  exit 2
  ;;
esac
