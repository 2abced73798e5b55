#!/usr/bin/env bash
# The plan of every statement the station runs, at the benchmark's sizes: buffers read and time
# of each, from EXPLAIN (ANALYZE, BUFFERS) logged by the server (auto_explain) while the
# benchmark drives a few animals through the station's real code.
#
#   bash bench/explicar.sh [--documents N] [--animals A]
#
# Needs the databases of bench/run.sh at N/10 and N documents (default 20 000 000) and the
# benchmark program it built. Prints, per size, one line per statement (and per statement run
# inside a server routine): runs, buffers (mean and largest), milliseconds (mean), text.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${PCR_BENCH_DIR:-/work/benchdata}
export PCR_BENCH_DIR=$dir
documentos=20000000
animais=12
while [ $# -gt 0 ]; do
  case "$1" in
  --documents) documentos=$2; shift ;;
  --animals) animais=$2; shift ;;
  *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
build=${PCR_BENCH_BUILD:-$here/build-bench}
[ -x "$build/bench/pcr_bench" ] || { echo "run bench/run.sh first (no $build/bench/pcr_bench)" >&2; exit 1; }
bash "$here/bench/dados.sh" cluster
# shellcheck disable=SC1091
. "$dir/cluster.env"
export PGHOST=127.0.0.1 PGPORT=$BENCH_PGPORT PGUSER=$BENCH_SUPERUSER PGPASSWORD=$BENCH_SUPERPASSWORD
export PCR_BENCH_USUARIO=$BENCH_APPUSER PCR_BENCH_SENHA=$BENCH_APPPASSWORD
export PCR_BENCH_ADMIN=$BENCH_SUPERUSER PCR_BENCH_ADMIN_SENHA=$BENCH_SUPERPASSWORD
export QT_QPA_PLATFORM=offscreen
saida=$(mktemp -d "$dir/explicar.XXXXXX")
trap 'rm -rf "$saida"' EXIT
printf '[database]\ndriver=QPSQL\nrole_password=bench\n' >"$saida/bench.ini"
export PCR_SETTINGS=$saida/bench.ini
log=$dir/pg/server.log

for n in $((documentos / 10)) "$documentos"; do
  db=bench_$n
  psql -X -q -d postgres <<SQL
ALTER ROLE $BENCH_APPUSER IN DATABASE $db SET session_preload_libraries = 'auto_explain';
ALTER ROLE $BENCH_APPUSER IN DATABASE $db SET auto_explain.log_min_duration = 0;
ALTER ROLE $BENCH_APPUSER IN DATABASE $db SET auto_explain.log_analyze = on;
ALTER ROLE $BENCH_APPUSER IN DATABASE $db SET auto_explain.log_buffers = on;
ALTER ROLE $BENCH_APPUSER IN DATABASE $db SET auto_explain.log_timing = off;
ALTER ROLE $BENCH_APPUSER IN DATABASE $db SET auto_explain.log_nested_statements = on;
ALTER ROLE $BENCH_APPUSER IN DATABASE $db SET auto_explain.log_format = json;
SQL
  inicio=$(stat -c %s "$log")
  "$build/bench/pcr_bench" --servidor "//127.0.0.1:$BENCH_PGPORT/$db" --rotulo "$n" --animais "$animais" \
    --arranques 0 --saida "$saida/$n.json" >/dev/null 2>&1 || true
  psql -X -q -d postgres -c "ALTER ROLE $BENCH_APPUSER IN DATABASE $db RESET ALL"
  echo "== $n documents ($animais animals, load $(cut -d' ' -f1-3 /proc/loadavg))"
  tail -c +"$((inicio + 1))" "$log" | python3 -c '
import json, re, sys
stats = {}
def guardar(duracao, linhas):
    try:
        plan = json.loads("".join(linhas))
    except ValueError:
        return
    q = " ".join(plan.get("Query Text", "").split())
    q = re.sub(r"^PREPARE \w+ AS ", "", q)  # the driver names the statements per session
    top = plan.get("Plan", {})
    buffers = top.get("Shared Hit Blocks", 0) + top.get("Shared Read Blocks", 0)
    s = stats.setdefault(q[:110], [0, 0, 0, 0.0])
    s[0] += 1
    s[1] += buffers
    s[2] = max(s[2], buffers)
    s[3] += duracao
duracao, linhas = None, []
for l in sys.stdin:
    m = re.search(r"duration: ([0-9.]+) ms\s+plan:", l)
    if m:
        if duracao is not None:
            guardar(duracao, linhas)
        duracao, linhas = float(m.group(1)), []
    elif duracao is not None and l.startswith("\t"):
        linhas.append(l[1:])
    elif duracao is not None:
        guardar(duracao, linhas)
        duracao, linhas = None, []
if duracao is not None:
    guardar(duracao, linhas)
print("%6s %8s %8s %8s  %s" % ("runs", "buffers", "max", "ms", "statement"))
for q, (n, b, mx, ms) in sorted(stats.items(), key=lambda kv: -kv[1][2]):
    print("%6d %8.0f %8d %8.3f  %s" % (n, b / n, mx, ms / n, q))
'
done
