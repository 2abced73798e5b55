#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine (CTest's emulator in build-windows).
#   scripts/wine-run.sh program.exe [arguments]
set -euo pipefail
. "$(dirname "$0")/windows-env.sh"
pcr_wine_prefix
exec "$WINE" "$@"
