#!/usr/bin/env bash
# Creates the plant database on a PostgreSQL 15 server.
#
#   db/create.sh [--existing] DBNAME
#
# Connection: the standard PG* variables (PGHOST, PGPORT, PGUSER, PGPASSWORD),
# as a superuser. Application login: VORTA_LOGIN (default "vorta") and
# VORTA_LOGIN_PASSWORD (required). --existing fills a database that already
# exists and is empty (e.g. a test template) instead of creating it.
set -euo pipefail

usage() {
    echo "usage: $0 [--existing] DBNAME" >&2
    exit 2
}

existing=0
dbname=""
while [ $# -gt 0 ]; do
    case "$1" in
        --existing) existing=1 ;;
        -h|--help) usage ;;
        -*) echo "unknown option: $1" >&2; usage ;;
        *) [ -z "$dbname" ] || usage; dbname="$1" ;;
    esac
    shift
done
[ -n "$dbname" ] || usage

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
login="${VORTA_LOGIN:-vorta}"
password="${VORTA_LOGIN_PASSWORD:-}"

if [ -z "$password" ]; then
    echo "VORTA_LOGIN_PASSWORD must be set (password of the application login role)" >&2
    exit 2
fi
# Names go into SQL text unquoted: accept plain identifiers only.
if ! [[ "$dbname" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
    echo "database name must be a plain identifier: $dbname" >&2
    exit 2
fi
if ! [[ "$login" =~ ^[a-z_][a-z0-9_]*$ ]]; then
    echo "VORTA_LOGIN must be a lower-case identifier: $login" >&2
    exit 2
fi

psql_admin() { psql -X -q -v ON_ERROR_STOP=1 -d postgres "$@"; }
psql_db() { PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 -d "$dbname" "$@"; }

if [ "$existing" = 1 ]; then
    # Only the target database is needed; connecting fails when it is missing.
    psql_db -At -c "SELECT 1" >/dev/null
else
    exists="$(psql_admin -At -c "SELECT 1 FROM pg_database WHERE datname = '$dbname'")"
    if [ "$exists" = 1 ]; then
        echo "database $dbname already exists (use --existing to fill it)" >&2
        exit 1
    fi
    psql_admin -c "CREATE DATABASE \"$dbname\" ENCODING 'UTF8' TEMPLATE template0"
fi

# Roles are cluster-wide: create or refresh them. The password travels on
# stdin (not the command line) and statement logging is off for it.
quoted_password="${password//\'/\'\'}"
psql_db <<SQL
SET log_statement = 'none';
SET log_min_duration_statement = -1;
DO \$\$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vorta_user') THEN
        CREATE ROLE vorta_user NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '$login') THEN
        CREATE ROLE $login LOGIN NOINHERIT;
    END IF;
END
\$\$;
ALTER ROLE $login LOGIN NOINHERIT PASSWORD '$quoted_password';
GRANT vorta_user TO $login;
ALTER ROLE $login SET search_path = public, oracle;
ALTER DATABASE "$dbname" SET search_path = public, oracle;
GRANT CONNECT, TEMPORARY ON DATABASE "$dbname" TO $login;
SQL

for f in "$here"/schema/*.sql; do
    psql_db -1 -f "$f"
done

echo "database $dbname ready (login role $login, application role vorta_user)"
