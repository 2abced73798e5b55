#!/usr/bin/env bash
# Benchmark data: a PostgreSQL cluster of its own and plant databases of a given size.
#
#   bench/dados.sh cluster                 starts the cluster (made on first use)
#   bench/dados.sh base DOCUMENTS          plant database "bench_<D>" and its naive copy
#   bench/dados.sh stop                    stops the cluster
#
# Everything lives under PCR_BENCH_DIR (default /work/benchdata): the cluster in
# pg/, its connection in cluster.env. A database is generated once and reused while
# the generator, the demo plant and the table definitions stay the same; indexes and
# server routines are brought up to date in place. The naive copy "bench_<D>_naive"
# keeps only primary-key and constraint indexes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${PCR_BENCH_DIR:-/work/benchdata}
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
export PGOPTIONS="-c client_min_messages=warning"

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
log() { printf '[dados %s] %s\n' "$(date +%T)" "$*" >&2; }

# Production-like settings: every commit waits for its disk flush.
cluster_conf() {
  cat <<CONF
listen_addresses = '127.0.0.1'
port = $1
unix_socket_directories = '$dir/pg'
max_connections = 40
shared_buffers = 1GB
effective_cache_size = 6GB
work_mem = 16MB
maintenance_work_mem = 1GB
max_parallel_maintenance_workers = 2
max_wal_size = 8GB
checkpoint_timeout = 30min
random_page_cost = 1.1
jit = off
fsync = on
synchronous_commit = on
full_page_writes = on
CONF
  servidor_conf
}

# The server's account of the statements' time (bench/run.sh reads it into the floor).
servidor_conf() {
  cat <<CONF
shared_preload_libraries = 'pg_stat_statements'
pg_stat_statements.track = top
pg_stat_statements.track_utility = off
pg_stat_statements.track_planning = on
CONF
}

cluster_env() {
  # shellcheck disable=SC1091
  . "$dir/cluster.env"
  export PGHOST=127.0.0.1 PGPORT=$BENCH_PGPORT PGUSER=$BENCH_SUPERUSER PGPASSWORD=$BENCH_SUPERPASSWORD PGDATABASE=postgres
  export VORTA_LOGIN=$BENCH_APPUSER VORTA_LOGIN_PASSWORD=$BENCH_APPPASSWORD
}

start_cluster() {
  mkdir -p "$dir"
  if [ ! -f "$dir/cluster.env" ]; then
    log "new cluster in $dir/pg"
    rm -rf "$dir/pg"
    mkdir -p "$dir/pg"
    local port superpw apppw
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    superpw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    apppw=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    printf '%s\n' "$superpw" >"$dir/pg/pw"
    if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$dir/pg"; fi
    as_pg "$PGBIN/initdb" -D "$dir/pg/data" -U bench_admin -A scram-sha-256 --pwfile="$dir/pg/pw" -E UTF8 \
      --locale=C.UTF-8 >"$dir/pg/initdb.log" 2>&1 || { cat "$dir/pg/initdb.log"; exit 1; }
    rm -f "$dir/pg/pw"
    cluster_conf "$port" | as_pg tee -a "$dir/pg/data/postgresql.conf" >/dev/null
    umask 077
    cat >"$dir/cluster.env" <<ENV
BENCH_PGPORT=$port
BENCH_SUPERUSER=bench_admin
BENCH_SUPERPASSWORD=$superpw
BENCH_APPUSER=bench_app
BENCH_APPPASSWORD=$apppw
ENV
  fi
  # A cluster made before the statement statistics: add them (a restart loads them).
  if ! grep -q "^shared_preload_libraries = 'pg_stat_statements'" "$dir/pg/data/postgresql.conf"; then
    servidor_conf | as_pg tee -a "$dir/pg/data/postgresql.conf" >/dev/null
    as_pg "$PGBIN/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  if ! as_pg "$PGBIN/pg_ctl" -D "$dir/pg/data" status >/dev/null 2>&1; then
    as_pg "$PGBIN/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/server.log" -w -t 300 start >/dev/null ||
      { tail -20 "$dir/pg/server.log"; exit 1; }
  fi
  cluster_env
}

stop_cluster() {
  [ -d "$dir/pg/data" ] || return 0
  as_pg "$PGBIN/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null 2>&1 || true
}

q() { psql -X -q -v ON_ERROR_STOP=1 "$@"; }

# What the generated rows depend on, and what the rest of the schema is.
chave_dados() {
  {
    grep -m1 '^-- Rows version:' "$here/bench/gerar-historico.sql"
    cat "$here"/db/demo/*.sql
    awk '/^CREATE TABLE/,/^\);/' "$here"/db/schema/*.sql
  } | sha256sum | cut -c1-16
}
chave_esquema() {
  cat "$here"/db/schema/*.sql | sha256sum | cut -c1-16
}

comentario() { q -d postgres -At -c "SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = '$1'"; }
marcar() { q -d postgres -c "COMMENT ON DATABASE $1 IS '$2'"; }

aplicar_esquema() {
  local db=$1 f
  for f in "$here"/db/schema/*.sql; do
    q -d "$db" -1 -f "$f"
  done
  # Indexes the schema no longer names (renamed or dropped since the data was made).
  local nomes
  nomes=$(grep -hoiE 'CREATE (UNIQUE )?INDEX (IF NOT EXISTS )?[A-Za-z0-9_]+' "$here"/db/schema/*.sql |
    awk '{print tolower($NF)}' | sort -u | paste -sd, - | sed "s/,/','/g")
  q -d "$db" <<SQL
DO \$\$
DECLARE r RECORD;
BEGIN
  FOR r IN SELECT n.nspname, c.relname
             FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname LIKE 'vorta%'
              AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)
              AND c.relname NOT IN ('$nomes')
  LOOP
    EXECUTE format('DROP INDEX %I.%I', r.nspname, r.relname);
  END LOOP;
END
\$\$;
SQL
}

# Every index that does not back a constraint (primary keys and unique keys stay).
sem_indices() {
  q -d "$1" <<'SQL'
DO $$
DECLARE r RECORD;
BEGIN
  FOR r IN SELECT n.nspname, c.relname
             FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE n.nspname LIKE 'vorta%'
              AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)
  LOOP
    EXECUTE format('DROP INDEX %I.%I', r.nspname, r.relname);
  END LOOP;
END
$$;
SQL
}

gerar() {
  local db=$1 docs=$2
  log "$db: generating $docs documents"
  q -d postgres -c "DROP DATABASE IF EXISTS ${db}_naive" -c "DROP DATABASE IF EXISTS $db"
  bash "$here/db/create.sh" "$db" >/dev/null
  ECOTRACE_URL=http://127.0.0.1:9 bash "$here/db/load-demo.sh" "$db" >/dev/null
  sem_indices "$db"
  local t0=$SECONDS
  q -d "$db" -v documentos="$docs" -f "$here/bench/gerar-historico.sql"
  log "$db: rows in $((SECONDS - t0)) s; building indexes"
  t0=$SECONDS
  aplicar_esquema "$db"
  log "$db: indexes in $((SECONDS - t0)) s; vacuum"
  q -d "$db" -c "VACUUM (ANALYZE, FREEZE)"
  q -d "$db" -c "CHECKPOINT"
  marcar "$db" "$(chave_dados) $(chave_esquema)"
}

base() {
  local docs=$1 db="bench_$1"
  local marca dados esquema
  dados=$(chave_dados)
  esquema=$(chave_esquema)
  marca=$(comentario "$db")
  if [ "${marca%% *}" != "$dados" ]; then
    gerar "$db" "$docs"
  elif [ "${marca##* }" != "$esquema" ]; then
    log "$db: data reused; schema brought up to date"
    aplicar_esquema "$db"
    q -d "$db" -c "ANALYZE"
    marcar "$db" "$dados $esquema"
  else
    log "$db: reused"
  fi
  if [ "$(comentario "${db}_naive")" != "$dados $esquema" ]; then
    log "${db}_naive: copying"
    q -d postgres -c "DROP DATABASE IF EXISTS ${db}_naive" -c "CREATE DATABASE ${db}_naive TEMPLATE $db STRATEGY FILE_COPY"
    sem_indices "${db}_naive"
    q -d "${db}_naive" -c "ANALYZE"
    marcar "${db}_naive" "$dados $esquema"
  fi
}

case "${1:-}" in
cluster) start_cluster ;;
base)
  start_cluster
  base "${2:?documents}"
  ;;
stop) stop_cluster ;;
*)
  echo "usage: $0 cluster | base DOCUMENTS | stop" >&2
  exit 2
  ;;
esac
