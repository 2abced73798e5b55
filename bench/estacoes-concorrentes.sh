#!/usr/bin/env bash
# Eight stations registering at once against the service simulator (EstacoesConcorrentes.cpp),
# calm and with one station's service trickling, on a throw-away PostgreSQL cluster with the
# demo plant. PCR_BUILD_DIR: a build folder configured with -DPCR_BUILD_BENCH=ON (default
# build-bench, made here in RelWithDebInfo). Arguments go to the program (--animals N, …).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PCR_BUILD_DIR:-$here/build-bench}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPCR_BUILD_BENCH=ON -DPCR_BUILD_TESTS=OFF >/dev/null
fi
nice -n 10 cmake --build "$build" -j2 --target EstacoesConcorrentes >/dev/null
work=$(mktemp -d)
trap 'bash "$here/scripts/test-cluster.sh" stop "$work" >/dev/null 2>&1; rm -rf "$work"' EXIT
bash "$here/scripts/test-cluster.sh" start "$work" >/dev/null
# shellcheck disable=SC1091
. "$work/cluster.env"
PGPASSWORD=$PCR_SUPERPASSWORD psql -q -h "$PCR_PGHOST" -p "$PCR_PGPORT" -U "$PCR_SUPERUSER" -d postgres \
  -c "CREATE DATABASE bench_estacoes TEMPLATE plant_demo"
printf '[database]\ndriver=QPSQL\nrole_password=bench\n[log]\nfolder=%s/log\n' "$work" >"$work/bench.ini"
echo "$(date -u '+%Y-%m-%d %H:%M'), commit $(git -C "$here" rev-parse --short HEAD), $(nproc) cores"
PCR_SETTINGS="$work/bench.ini" PCR_DB_PASSWORD=$PCR_APPPASSWORD \
  "$build/bench/EstacoesConcorrentes" --server "//$PCR_PGHOST:$PCR_PGPORT/bench_estacoes" --user "$PCR_APPUSER" \
  --sim "$here/tools/ecotrace-sim/ecotrace_sim.py" "$@"
