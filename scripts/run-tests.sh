#!/usr/bin/env bash
# Builds everything and runs the whole test suite (the suite starts and stops
# its own throw-away PostgreSQL cluster).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PCR_BUILD_DIR:-$here/build}
bash "$here/scripts/install-deps.sh"
# ccache, when there: paths inside the checkout are hashed relative to it, so another clone of
# the same sources (CI's) reuses what an earlier build compiled.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPCR_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure --timeout 300 "$@"
