#!/usr/bin/env bash
# Runs the Windows test programs of build-windows/ under Wine (Windows 10 prefix, offscreen Qt),
# against the suite's throw-away PostgreSQL cluster on this machine over TCP.
#   scripts/windows-tests.sh                 every Windows test CTest knows
#   scripts/windows-tests.sh -R Regras       CTest's own options pass through
# Left out of the Windows build (tests/CMakeLists.txt says which and why): the tests that need
# pseudo-terminals, BSD sockets, CUPS, Linux device files or the barcode decoder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/windows-env.sh"
build="${PCR_WINDOWS_BUILD:-$here/build-windows}"
if [ ! -f "$build/PontoControleRastreabilidade.dll" ]; then
  echo "windows-tests: no Windows build in $build; run scripts/windows-build.sh first" >&2
  exit 2
fi
pcr_wine_prefix
cd "$build"
# One Wine server for the whole run, instead of one started and stopped per test.
wineserver_bin="$(dirname "$(readlink -f "$(command -v "$WINE")")")/wineserver"
[ -x "$wineserver_bin" ] || wineserver_bin=wineserver
"$wineserver_bin" -p 60 2>/dev/null || true
trap '"$wineserver_bin" -k 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 "$@"
