#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer; address and undefined-behaviour checks in every
# library) in a build folder of their own and runs each target.
#
#   scripts/fuzz.sh                        each target for 10 seconds (what CI runs)
#   scripts/fuzz.sh --time 3600            each target for an hour
#   scripts/fuzz.sh --runs 10000000        each target for ten million executions
#   scripts/fuzz.sh [option] fuzz_pacote_serial fuzz_hex_grf …     only these targets
#
# Each run starts from the seeds in fuzz/corpus/<target> and keeps what it finds in
# <build>/corpus/<target>; a crash leaves its input in <build>/crashes and the run fails.
# Long runs share the machine: `nice -n 19 scripts/fuzz.sh --runs 10000000`.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PCR_FUZZ_BUILD_DIR:-$here/build-fuzz}
limit=(-max_total_time=10)
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
  --time) limit=(-max_total_time="$2"); shift 2 ;;
  --runs) limit=(-runs="$2"); shift 2 ;;
  -h | --help) sed -n "2,13p" "$0"; exit 0 ;;
  fuzz_*) targets+=("$1"); shift ;;
  *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_codigo_lido fuzz_pacote_serial fuzz_retorno_servico fuzz_etiqueta_zpl fuzz_hex_grf)
fi

bash "$here/scripts/install-deps.sh"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
  -DPCR_FUZZ=ON -DPCR_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

mkdir -p "$build/crashes" "$build/logs"
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log="$build/logs/$t.log"
  start=$(date +%s)
  if QT_QPA_PLATFORM=offscreen "$build/fuzz/$t" "${limit[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "$here/fuzz/corpus/$t" >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "$t: $status, ${runs:-?} executions in $(($(date +%s) - start)) s (log: $log)"
  [ "$status" = ok ] || tail -40 "$log"
done
exit $failed
