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
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/windows-env.sh"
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
  'BaseForms.ToolbarFrameGeometry|pixel sizes of Linux fonts (Windows buttons come out 74 px, not 70)'
  'PortaTest.EachStageReportsItsOwnMessage|the system text of a missing folder differs ("Path not found.")'
  'PortaTest.LowerCaseTsprnIsNeitherThePrinterNorAFileHere|Linux case rules for "tsprn"; Windows names are case-blind'
  'LayoutTextoTest.PortFailuresCarryThePlatformText|Linux system texts'
  'ImpressaoGrfTest.PrnIsTheSystemPrinterHere|needs a Wine default printer (a private CUPS queue): not set up yet'
  'ImpressoraSistemaTest.*|needs a Wine default printer (a private CUPS queue): not set up yet'
  'LayoutTextoTest.SystemPrinterGetsTheLinesAsText|needs a Wine default printer (a private CUPS queue): not set up yet'
  'DialogoServicoTest.*|the service simulator is a Linux program a Windows test cannot start'
  'ReservaSequencia.*|the service simulator is a Linux program a Windows test cannot start'
  'MatrizReinicioTest.*|the service simulator is a Linux program a Windows test cannot start'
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
  'test_station|crashes under Wine in a QtCore worker thread (page fault at start-up); being diagnosed'
)

pcr_wine_prefix
cluster="$build/pgtest"
wineserver_bin="$(dirname "$(readlink -f "$(command -v "$WINE")")")/wineserver"
[ -x "$wineserver_bin" ] || wineserver_bin=wineserver
cleanup() {
  "$wineserver_bin" -k 2>/dev/null || true
  bash "$here/scripts/test-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
}
trap cleanup EXIT
bash "$here/scripts/test-cluster.sh" start "$cluster"
# One Wine server for the whole run.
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
  (cd "$build/tests" && QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 timeout 1800 \
    "$WINE" "$exe" --gtest_filter="$filtro" --gtest_brief=1 >"$log" 2>&1) || rc=$?
  resumo="$(grep -E '^\[  (PASSED|FAILED)  \]' "$log" | tr '\n' ' ' || true)"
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
