#!/usr/bin/env bash
# The station benchmark at two sizes of plant history in one run.
#
#   bash bench/run.sh [--documents N] [--animals A] [--rounds R] [--naive-animals K] [--no-readme]
#                     [--build-dir DIR]
#
# Sizes: N documents (default 20 000 000) and N/10, N/4 registrations each. The databases
# live in a cluster of their own under PCR_BENCH_DIR (default /work/benchdata), are made
# once and reused while the generator and the schema stay the same (bench/dados.sh); each
# has a copy with only primary and foreign keys for the naive figures. The station runs
# per size and round (R rounds, default 3) company 1's whole day (about 2 000 heads) and
# 80 animals of company 2, or A animals in all when given, through its real code,
# offscreen, with the printer writing to /dev/null and the traceability service switched
# off; the naive copies run K (default 6). Each figure is the median of the rounds, with
# the load of each round. The report goes to the terminal and, unless --no-readme, into
# bench/README.md ("Last results"). The benchmark is built optimized (RelWithDebInfo) in
# build-bench/, or added to an existing build folder with --build-dir (CI).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${PCR_BENCH_DIR:-/work/benchdata}
export PCR_BENCH_DIR=$dir
documentos=20000000
animais=0
rodadas=3
ingenuos=6
readme=1
build_dir=""
while [ $# -gt 0 ]; do
  case "$1" in
  --documents) documentos=$2; shift ;;
  --animals) animais=$2; shift ;;
  --rounds) rodadas=$2; shift ;;
  --naive-animals) ingenuos=$2; shift ;;
  --no-readme) readme=0 ;;
  --build-dir) build_dir=$2; shift ;;
  -h | --help) sed -n '2,19p' "$0"; exit 0 ;;
  *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
case "$documentos" in '' | *[!0-9]*) echo "--documents takes a number" >&2; exit 2 ;; esac
pequeno=$((documentos / 10))

log() { printf '[bench %s] %s\n' "$(date +%T)" "$*" >&2; }

bash "$here/scripts/install-deps.sh" >/dev/null
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -n "$build_dir" ]; then
  build=$build_dir
  cmake -S "$here" -B "$build" -DPCR_BUILD_BENCH=ON >/dev/null
else
  build=$here/build-bench
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPCR_BUILD_BENCH=ON -DPCR_BUILD_TESTS=OFF \
    "${launcher[@]}" >/dev/null
fi
log "building the benchmark in $build"
cmake --build "$build" -j"$(nproc)" --target pcr_bench >/dev/null

for n in "$pequeno" "$documentos"; do
  bash "$here/bench/dados.sh" base "$n"
done

# shellcheck disable=SC1091
. "$dir/cluster.env"
saida="$dir/resultados/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$saida"
cat >"$saida/PontoControleRastreabilidade.ini" <<INI
[database]
driver=QPSQL
role_password=bench
INI
export PCR_SETTINGS="$saida/PontoControleRastreabilidade.ini"
export PCR_BENCH_USUARIO=$BENCH_APPUSER PCR_BENCH_SENHA=$BENCH_APPPASSWORD
export PCR_BENCH_ADMIN=$BENCH_SUPERUSER PCR_BENCH_ADMIN_SENHA=$BENCH_SUPERPASSWORD
export QT_QPA_PLATFORM=offscreen

# A run that fails (most confirmations refused, say) still reports; the script fails at the end.
arquivos=()
falhou=0
for n in "$pequeno" "$documentos"; do
  for r in $(seq 1 "$rodadas"); do
    log "size $n, round $r: station run; load $(cut -d' ' -f1-3 /proc/loadavg)"
    "$build/bench/pcr_bench" --servidor "//127.0.0.1:$BENCH_PGPORT/bench_$n" --rotulo "$n" \
      --animais "$animais" --saida "$saida/$n-$r.json" || falhou=1
    arquivos+=("$saida/$n-$r.json")
  done
  log "size $n: naive run ($ingenuos animals); load $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build/bench/pcr_bench" --ingenuo --servidor "//127.0.0.1:$BENCH_PGPORT/bench_${n}_naive" --rotulo "$n" \
    --plano "bench_$n" --animais "$ingenuos" --saida "$saida/$n-naive.json" || falhou=1
  arquivos+=("$saida/$n-naive.json")
done

# Eight stations at once against the service simulator (a throw-away cluster of its own).
log "eight stations at once; load $(cut -d' ' -f1-3 /proc/loadavg)"
PCR_BUILD_DIR=$build bash "$here/bench/estacoes-concorrentes.sh" >"$saida/estacoes.txt" 2>&1 || falhou=1

{
  echo "$(date '+%Y-%m-%d %H:%M'), commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores, load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  "$build/bench/pcr_bench" --resumo "${arquivos[@]}"
  grep -v '^20[0-9][0-9]-' "$saida/estacoes.txt" | sed 's/^/stations: /'
} | tee "$saida/report.txt"

if [ "$readme" = 1 ] && [ "$falhou" = 0 ]; then
  python3 - "$here/bench/README.md" "$saida/report.txt" <<'PY'
import sys
readme, report = sys.argv[1], open(sys.argv[2]).read().rstrip("\n")
text = open(readme).read()
start, end = "<!-- results -->", "<!-- /results -->"
i, j = text.index(start) + len(start), text.index(end)
open(readme, "w").write(text[:i] + "\n```\n" + report + "\n```\n" + text[j:])
PY
  log "report written into bench/README.md"
fi
if [ "$falhou" = 1 ]; then
  log "a station run failed (see above)"
  exit 1
fi
