#!/usr/bin/env bash
# The station as the plant's client opens it: the deploy folder copied beside the plain Win32
# host (no Qt of its own), under Wine on a private Xvfb, against the demo plant's PostgreSQL over
# TCP; the demo's scripted line played modal and then modeless. Passes when each run ends well,
# leaves its screenshots and sent the line's two correlations to the service simulator.
#   scripts/windows-host-check.sh [FOLDER]   (default: a temporary folder, removed at the end)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
keep="${1:-}"
data="${keep:-$(mktemp -d /tmp/pcr-win-host.XXXXXX)}"
mkdir -p "$data"
chmod 755 "$data"
export XDG_DATA_HOME="$data"
# Ports of its own, so that a demo already running on this machine is left alone.
read -r PCR_DEMO_PGPORT PCR_DEMO_SIMPORT < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
export PCR_DEMO_PGPORT PCR_DEMO_SIMPORT
cleanup() {
  bash "$here/scripts/demo.sh" --stop >/dev/null 2>&1 || true
  [ -n "$keep" ] || rm -rf "$data"
}
trap cleanup EXIT

demo="$data/pcr-demo"
# Correlations the service simulator has recorded so far.
contar() {
  local n
  n=$(grep -c '"path": "/Ecotrace/EnviaCorrelacionamentoAbate"' "$demo/ecotrace-requests.jsonl" 2>/dev/null || true)
  echo "${n:-0}"
}
falhas=0
for modo in modal modeless; do
  extra=()
  [ "$modo" = modeless ] && extra=(--modeless)
  t0=$(date +%s)
  antes=$(contar)
  rc=0
  timeout 600 bash "$here/scripts/demo.sh" --windows --line --reset "${extra[@]}" \
    --screenshot "$data/estacao-$modo.png" >"$data/$modo.log" 2>&1 || rc=$?
  enviados=$(($(contar) - antes))
  telas=$(find "$demo/windows/telas" -name '*.png' 2>/dev/null | wc -l)
  if [ "$rc" -eq 0 ] && [ -s "$data/estacao-$modo.png" ] && [ "$telas" -ge 5 ] && [ "$enviados" -ge 2 ]; then
    echo "windows-host-check: $modo: passed in $(( $(date +%s) - t0 )) s ($telas screenshots, $enviados correlations sent)"
  else
    echo "windows-host-check: $modo: FAILED (rc $rc, $telas screenshots, $enviados correlations sent)" >&2
    tail -20 "$data/$modo.log" >&2
    falhas=$((falhas + 1))
  fi
done
[ "$falhas" -eq 0 ]
