#!/usr/bin/env bash
# Measures the worst wait of one F12 on a misbehaving traceability service
# (EcotraceServicoParado.cpp) on a throw-away PostgreSQL cluster with the demo plant.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PCR_BUILD_DIR:-$here/build-bench}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPCR_BUILD_BENCH=ON -DPCR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target EcotraceServicoParado >/dev/null
work=$(mktemp -d)
trap 'bash "$here/scripts/test-cluster.sh" stop "$work" >/dev/null 2>&1; rm -rf "$work"' EXIT
bash "$here/scripts/test-cluster.sh" start "$work" >/dev/null
# shellcheck disable=SC1091
. "$work/cluster.env"
PGPASSWORD=$PCR_SUPERPASSWORD psql -q -h "$PCR_PGHOST" -p "$PCR_PGPORT" -U "$PCR_SUPERUSER" -d postgres \
  -c "CREATE DATABASE bench_ecotrace TEMPLATE plant_demo"
printf '[database]\ndriver=QPSQL\nrole_password=bench\n[log]\nfolder=%s/log\n' "$work" >"$work/bench.ini"
PCR_SETTINGS="$work/bench.ini" PCR_DB_PASSWORD=$PCR_APPPASSWORD \
  "$build/bench/EcotraceServicoParado" --server "//$PCR_PGHOST:$PCR_PGPORT/bench_ecotrace" --user "$PCR_APPUSER" \
  --sim "$here/tools/ecotrace-sim/ecotrace_sim.py" "$@"
