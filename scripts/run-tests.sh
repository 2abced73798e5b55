#!/usr/bin/env bash
# Builds everything and runs the whole test suite (the suite starts and stops
# its own throw-away PostgreSQL cluster).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PCR_BUILD_DIR:-$here/build}
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPCR_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure --timeout 300 "$@"
