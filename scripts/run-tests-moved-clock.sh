#!/usr/bin/env bash
# Runs the tests that depend on the date with the clock moved, to show they hold on any
# day: a day later, the last day of a month, and 31 December at 23:59 (that run crosses
# midnight into a new year while it goes). One offset (libfaketime, Debian's faketime
# package) is shared by every process of a run: ctest, the test cluster's server, the
# tests and what they start, so the server and the station see the same moved clock
# (the library's thread-safe variant: the station, the server and the simulators are threaded;
# the monotonic clocks move with the offset too, as sleeping on them fails when only they stay).
#
#   run-tests-moved-clock.sh BUILD_DIR [MOMENT ...]
#
# MOMENT is anything `date -d` reads; without one, the three moments above. The build
# folder must hold a finished build (scripts/run-tests.sh makes one).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
shift
[ -f "$build/CTestTestfile.cmake" ] || { echo "no build in $build" >&2; exit 2; }
bash "$here/scripts/install-deps.sh"

# Every test but the long ones that never read the date (the stations racing, serial
# ports, the Oracle driver script): the demo plant's days, labels with the slaughter date,
# the lot and sequence of the day, ages in months, the server-clock check, the service's
# dated payloads and the local logs named by date are spread over the whole suite.
not_date_tests='(^|/)(Concorrencia|ConcorrenciaPorModo|LeitorSerial|BuildQociScript)[.]'

if [ $# -eq 0 ]; then
  now=$(date +%s)
  year=$(date +%Y)
  end_of_month=$(date -d "$(date -d "$(date +%Y-%m-01) + 1 month" +%F) - 1 day" +%F)
  [ "$(date +%F)" = "$end_of_month" ] &&
    end_of_month=$(date -d "$(date -d "$(date +%Y-%m-01) + 2 month" +%F) - 1 day" +%F)
  new_year_eve="$year-12-31 23:59:00"
  [ "$(date -d "$new_year_eve" +%s)" -le "$now" ] && new_year_eve="$((year + 1))-12-31 23:59:00"
  set -- "now + 1 day" "$end_of_month 12:00:00" "$new_year_eve"
fi

failed=()
for moment in "$@"; do
  target=$(date -d "$moment" +%s)
  offset=$((target - $(date +%s)))
  sign=+
  [ "$offset" -lt 0 ] && sign=
  echo "== tests with the clock at $(date -d "@$target" '+%F %T') (offset $sign${offset}s)"
  if ! (cd "$build" && QT_QPA_PLATFORM=offscreen \
    faketime -m -f "$sign$offset" ctest -j"$(nproc)" --output-on-failure --timeout 300 -E "$not_date_tests"); then
    failed+=("$moment")
  fi
done
bash "$here/scripts/test-cluster.sh" stop "$build/pgtest"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed with the clock moved to: ${failed[*]}" >&2
  exit 1
fi
echo "the date-dependent tests passed at every moved clock"
