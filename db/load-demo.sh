#!/usr/bin/env bash
# Loads the demo plant into a database made by create.sh.
#
#   db/load-demo.sh DBNAME
#
# Connection: the standard PG* variables (a superuser or the database owner).
# Optional: ECOTRACE_URL (default http://127.0.0.1:18080), ECOTRACE_USUARIO,
# ECOTRACE_SENHA (the traceability service login of the demo), DEMO_PORTA_LEITOR
# and DEMO_PORTA_LEITOR_RFID (serial devices of the demo workstation's readers;
# without them the workstation opens no serial port).
# Dates are relative to the server's current date. Refuses a database that
# already holds plant data.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 DBNAME" >&2; exit 2; }
dbname="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

psql_db() { PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 -d "$dbname" "$@"; }

has_data="$(psql_db -At -c "SELECT count(*) FROM vorta_fis.empresa")"
if [ "$has_data" != 0 ]; then
    echo "database $dbname already holds plant data; load the demo into a fresh database" >&2
    exit 1
fi

args=()
for f in "$here"/demo/*.sql; do
    args+=(-f "$f")
done

psql_db -1 \
    -v ecotrace_url="${ECOTRACE_URL:-http://127.0.0.1:18080}" \
    -v ecotrace_usuario="${ECOTRACE_USUARIO:-integracao@valedopantanal.com.br}" \
    -v ecotrace_senha="${ECOTRACE_SENHA:-demo-ecotrace}" \
    -v porta_leitor="${DEMO_PORTA_LEITOR:-}" \
    -v porta_leitor_rfid="${DEMO_PORTA_LEITOR_RFID:-}" \
    "${args[@]}"

echo "demo plant loaded into $dbname (workstation DEMO-ESTACAO, company 1)"
