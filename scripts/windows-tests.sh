#!/usr/bin/env bash
# Runs the Windows test programs of build-windows/ under Wine (Windows 10 prefix, offscreen Qt),
# against the suite's throw-away PostgreSQL cluster on this machine over TCP.
#   scripts/windows-tests.sh                    every Windows test program
#   scripts/windows-tests.sh test_station      only the programs named
#   GTEST_FILTER=... scripts/windows-tests.sh  GoogleTest's own selection
# Each program runs once with all its tests (a Wine process per test would take most of an
# hour). Left out of the Windows build (tests/CMakeLists.txt says which and why): the tests that
# need pseudo-terminals, BSD sockets, CUPS, Linux device files or the barcode decoder. Tests
# that build but cannot pass under Wine are in the list below, each with its reason.
# test_windows gets the devices of a Windows desk (scripts/wine-devices.sh): a private CUPS
# server whose default raw queue is Wine's default printer, a reader on a pseudo-terminal
# behind COM1, and a remote-desktop session's CLIENTNAME. What cannot be made
# here is printed as skipped, with the reason.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/windows-env.sh"
. "$here/scripts/wine-devices.sh"
build="${PCR_WINDOWS_BUILD:-$here/build-windows}"
if [ ! -f "$build/PontoControleRastreabilidade.dll" ]; then
  echo "windows-tests: no Windows build in $build; run scripts/windows-build.sh first" >&2
  exit 2
fi

# Not run under Wine, each with the reason (pattern|reason). The list is printed on every run;
# shortening it is the open Windows work.
nao_sob_wine=(
  'TelaDemoTest.*|the demo template of a new day is made by a bash script a Windows test cannot start'
  'ContingenciaTest.*|the service simulator is a Linux program a Windows test cannot start'
  'CorrelacionamentoTest.*|the service simulator is a Linux program a Windows test cannot start'
  'FalhaServicoTest.*|the service simulator is a Linux program a Windows test cannot start'
  'TelaTest.StartsWithEveryControlNamedAndTheDemoParameters|pixel sizes of Linux fonts: the toolbar is as wide as its captions, wider in Wine'"'"'s fonts (1655 design px, not 1536)'
  'BaseForms.ToolbarFrameGeometry|pixel sizes of Linux fonts (Windows buttons come out 74 px, not 70)'
  'PortaTest.EachStageReportsItsOwnMessage|the system text of a missing folder differs ("Path not found.")'
  'PortaTest.LowerCaseTsprnIsNeitherThePrinterNorAFileHere|Linux case rules for "tsprn"; Windows names are case-blind'
  'LayoutTextoTest.PortFailuresCarryThePlatformText|Linux system texts'
  'ImpressaoGrfTest.PrnIsTheSystemPrinterHere|the PDF stand-in of the system printer is Linux'"'"'s; on Windows "PRN" is the spooler (SpoolerWine.*)'
  'ImpressoraSistemaTest.*|the PDF stand-in of the system printer is Linux'"'"'s; on Windows "TSPRN" is the spooler (SpoolerWine.*)'
  'LayoutTextoTest.SystemPrinterGetsTheLinesAsText|the PDF stand-in of the system printer is Linux'"'"'s; on Windows "TSPRN" is the spooler (SpoolerWine.*)'
  'DialogoServicoTest.*|the service simulator is a Linux program a Windows test cannot start'
  'ReservaSequencia.*|the service simulator is a Linux program a Windows test cannot start'
  'MatrizReinicioTest.*|the service simulator is a Linux program a Windows test cannot start'
  'Concorrencia.*|the service simulator is a Linux program a Windows test cannot start'
  'Modos/ConcorrenciaPorModo.*|the service simulator is a Linux program a Windows test cannot start'
  'Casos/OutraEstacaoNaoEspera.*|the service simulator is a Linux program a Windows test cannot start'
  'Falhas/MatrizFalhasTest.*|the service simulator is a Linux program a Windows test cannot start'
  'EquivalenciaTest.*|its data is loaded with the Linux psql, which a Windows test cannot start'
  'TelaConfirmacaoTest.*|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'TelaFilaResumoTest.*|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'TelaOperadorTest.*|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'TelaServicoTest.*|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'TelaTest.AnAnimalFromLotToRegistrationWithTheKeysAndTheKeyboardReader|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'TelaTest.EveryTextReadDuringTheLineIsLargeEnoughAt1366x768|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'TelaTest.SecondCopyAsksForTheSequenceAndPrintsItOnEnter|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'TelaTest.TheScreenScalesToFitTheCommonPanelsAndBackToItsDesign|the offscreen platform under Wine finds no fonts (sizes read -1) and no label printer'
  'Cases/SettingsCheck.NamesEveryProblemAndNoSecret/KeyInTheWrongCase|QSettings keys are case-blind on Windows: the wrong-case key also counts as the right one'
  'Zones/StationClock.*|sets TZ to IANA zone names, which Windows does not read'
  'LayoutTextoTest.DemoHideLabelGolden|not diagnosed yet under Wine'
  'VerificaEtiquetas.EachFaultIsCalledOnce|not diagnosed yet under Wine'
  'VerificaEtiquetasTest.*|not diagnosed yet under Wine'
)

# Test programs not run under Wine, each with the reason (program|reason).
programas_nao_sob_wine=(
)

pcr_wine_prefix
cluster="$build/pgtest"
wineserver_bin="$(dirname "$(readlink -f "$(command -v "$WINE")")")/wineserver"
[ -x "$wineserver_bin" ] || wineserver_bin=wineserver
dispositivos="$build/wine-dispositivos"
cleanup() {
  pcr_wine_devices_stop "$dispositivos"
  pcr_wine_sessao_console
  "$wineserver_bin" -k 2>/dev/null || true
  bash "$here/scripts/test-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
}
trap cleanup EXIT
bash "$here/scripts/test-cluster.sh" start "$cluster"
# The desk's devices, for test_windows only (the other programs run as before).
mkdir -p "$dispositivos"
if ! pcr_wine_cups_start "$dispositivos" >"$dispositivos/motivo"; then
  echo "windows-tests: skipped: SpoolerWine.* (the default printer through the spooler): $(cat "$dispositivos/motivo")"
fi
if ! pcr_wine_com1_start "$dispositivos" >"$dispositivos/motivo"; then
  echo "windows-tests: skipped: ComWine.* (a reader behind COM1): $(cat "$dispositivos/motivo")"
fi
# Wine's mount manager reads the COM1 mapping as Wine starts: one Wine server for the whole
# run, started after it.
"$wineserver_bin" -k 2>/dev/null || true
"$wineserver_bin" -w 2>/dev/null || true
"$wineserver_bin" -p 60 2>/dev/null || true

filtro="${GTEST_FILTER:-*}"
padroes=()
echo "windows-tests: not run under Wine (${#nao_sob_wine[@]} patterns):"
for e in "${nao_sob_wine[@]}"; do
  padroes+=("${e%%|*}")
  echo "  skipped: ${e%%|*}: ${e#*|}"
done
negativos="$(IFS=:; echo "${padroes[*]}")"
[[ "$filtro" == *-* ]] && filtro="$filtro:$negativos" || filtro="$filtro-$negativos"

programas=("$@")
if [ ${#programas[@]} -eq 0 ]; then
  for f in "$build"/tests/test_*.exe; do
    p="$(basename "$f" .exe)"
    fora=""
    for e in "${programas_nao_sob_wine[@]}"; do
      [ "${e%%|*}" = "$p" ] && fora="${e#*|}"
    done
    if [ -n "$fora" ]; then
      echo "windows-tests: skipped: $p: $fora"
    else
      programas+=("$p")
    fi
  done
fi
falhas=()
for p in "${programas[@]}"; do
  exe="$build/tests/$p.exe"
  [ -f "$exe" ] || { echo "windows-tests: no $exe" >&2; falhas+=("$p (missing)"); continue; }
  log="$build/tests/$p.wine.log"
  t0=$(date +%s)
  rc=0
  # test_windows runs in a remote-desktop session, whose client machine names the desk, with
  # the desk's devices.
  desk=()
  if [ "$p" = test_windows ]; then
    pcr_wine_sessao_remota BALANCA07
    [ -n "${PCR_WINE_FILA:-}" ] && desk+=(CUPS_SERVER="$PCR_WINE_CUPS_SERVER" PCR_WINE_FILA="$PCR_WINE_FILA")
    [ -n "${PCR_WINE_COM:-}" ] && desk+=(PCR_WINE_COM="$PCR_WINE_COM" PCR_WINE_COM_RECEBIDO="$PCR_WINE_COM_RECEBIDO")
  fi
  (cd "$build/tests" && env "${desk[@]}" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 timeout 1800 \
    "$WINE" "$exe" --gtest_filter="$filtro" --gtest_brief=1 >"$log" 2>&1) &
  pid=$!
  # A program still running 60 s after GoogleTest's closing lines is stopped and named below
  # (test_station under Wine ends its tests but not its process: being diagnosed).
  preso="" visto=""
  while kill -0 "$pid" 2>/dev/null; do
    if grep -qE '^\[==========\] [0-9]+ tests? from .* ran\.' "$log"; then
      visto=${visto:-$(date +%s)}
      if [ $(($(date +%s) - visto)) -ge 60 ]; then
        preso=1
        "$wineserver_bin" -k 2>/dev/null || true
        break
      fi
    fi
    sleep 2
  done
  wait "$pid" || rc=$?
  if [ -n "$preso" ]; then
    # Its tests' own verdict stands.
    rc=0
    grep -qE '^\[  PASSED  \] [0-9]+ tests?\.' "$log" && ! grep -q 'FAILED TEST' "$log" || rc=1
    echo "windows-tests: $p: its tests ended but the program did not exit within 60 s under Wine: stopped"
  fi
  [ "$p" = test_windows ] && pcr_wine_sessao_console
  resumo="$(grep -E '^\[  (PASSED  |FAILED  |SKIPPED )\]' "$log" | tr '\n' ' ' || true)"
  # A crash under Wine can still end with status 0: no closing summary is a failure.
  if [ "$rc" -eq 0 ] && ! grep -qE '^\[  PASSED  \] [0-9]+ tests?\.' "$log"; then
    rc=99
    grep -E 'Unhandled|page fault' "$log" | head -3 || true
  fi
  echo "windows-tests: $p: rc $rc in $(( $(date +%s) - t0 )) s: ${resumo:-no summary}"
  if [ "$rc" -ne 0 ]; then
    falhas+=("$p")
    grep -E '^\[  FAILED  \]|Failure|error' "$log" | head -40 || true
    echo "  (whole log: $log)"
  fi
done
if [ ${#falhas[@]} -gt 0 ]; then
  echo "windows-tests: FAILED: ${falhas[*]}" >&2
  exit 1
fi
echo "windows-tests: every program passed under Wine"
