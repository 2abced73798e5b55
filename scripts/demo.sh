#!/usr/bin/env bash
# Runs the demo: installs what is missing, builds, starts a private PostgreSQL
# cluster with the demo plant and the traceability service simulator, and
# opens the station screen through the host.
#
#   scripts/demo.sh [--screenshot FILE] [--script FILE | --line] [--modeless] [--reset] [--stop]
#                   [--windows]
#
# Without a display it runs offscreen and saves a screenshot of the station. --windows opens the
# Windows build (scripts/windows-build.sh) under Wine instead, through the plain Win32 host, from
# a copy of its deploy folder, on this display or a private Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PCR_BUILD_DIR:-$here/build-demo}
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
port=${PCR_DEMO_PGPORT:-55432}
simport=${PCR_DEMO_SIMPORT:-18080}

orig_args=("$@")
shot="" script="" modeless="" stop="" reset="" windows=""
while [ $# -gt 0 ]; do
  case "$1" in
  # Paths are taken from where the command was given, before the demo moves to its folder.
  --screenshot) shot=$(realpath -m -- "$2"); shift 2 ;;
  --script) script=$(realpath -m -- "$2"); shift 2 ;;
  --line) script=$here/scripts/demo-line.txt; shift ;;
  --modeless) modeless=1; shift ;;
  --stop) stop=1; shift ;;
  --reset) reset=1; shift ;;
  --windows) windows=1; shift ;;
  -h | --help) sed -n "2,12p" "$0"; exit 0 ;;
  *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

datahome=${XDG_DATA_HOME:-$HOME/.local/share}
demo="$datahome/pcr-demo"
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
pgdata="$demo/pgdata"
if [ "$(id -u)" -eq 0 ]; then
  # The server runs as postgres, which must reach the data folder.
  mkdir -p "$demo"
  # One cluster per demo folder, so its secrets always match it.
  if ! runuser -u postgres -- test -x "$demo"; then
    pgdata=/var/lib/postgresql/pcr-demo-$(printf %s "$demo" | md5sum | cut -c1-8)/pgdata
  fi
fi

if [ -n "$stop" ]; then
  [ -d "$pgdata" ] && as_pg "$PGBIN/pg_ctl" -D "$pgdata" -m fast stop || true
  [ -f "$demo/sim.pid" ] && kill "$(cat "$demo/sim.pid")" 2>/dev/null || true
  exit 0
fi

if [ -n "$windows" ]; then
  winbuild=${PCR_WINDOWS_BUILD_DIR:-$here/build-windows}
  for f in "$winbuild/deploy/PontoControleRastreabilidade.dll" "$winbuild/host/pcr_win32_host.exe"; do
    [ -f "$f" ] || { echo "no $f: run scripts/windows-build.sh first" >&2; exit 2; }
  done
  # Wine draws on an X display: a private Xvfb of the panel's size when there is none.
  if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run (apt-get install xvfb)" >&2; exit 2; }
    exec xvfb-run -a -s "-screen 0 1366x768x24" bash "$0" "${orig_args[@]}"
  fi
else
  bash "$here/scripts/install-deps.sh"
  echo "building (log: $build/build.log)"
  mkdir -p "$build"
  { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPCR_BUILD_TESTS=OFF &&
    cmake --build "$build" -j"$(nproc)" --target pcr_host PontoControleRastreabilidade reader-sim; } >"$build/build.log" 2>&1 ||
    { tail -30 "$build/build.log"; exit 1; }
fi

mkdir -p "$demo" "$demo/etiquetas"
chmod 700 "$demo"
secrets="$demo/secrets.env"
if [ ! -f "$secrets" ]; then
  umask 077
  {
    echo "SUPERPW=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
    echo "APPPW=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
    echo "ROLEPW=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
    echo "ECOPW=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
  } >"$secrets"
  umask 022
fi
# shellcheck disable=SC1090
. "$secrets"

# Private cluster.
if [ ! -f "$pgdata/PG_VERSION" ]; then
  mkdir -p "$(dirname "$pgdata")"
  pwfile=$(mktemp)
  echo "$SUPERPW" >"$pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$pwfile" "$(dirname "$pgdata")"; fi
  as_pg "$PGBIN/initdb" -D "$pgdata" -U pcr_admin -A scram-sha-256 --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 >/dev/null
  rm -f "$pwfile"
fi
if ! as_pg "$PGBIN/pg_ctl" -D "$pgdata" status >/dev/null 2>&1; then
  as_pg "$PGBIN/pg_ctl" -D "$pgdata" -l "$pgdata/../server.log" -w -t 60 \
    -o "-p $port -k /tmp -c listen_addresses=127.0.0.1" start >/dev/null
fi
export PGHOST=127.0.0.1 PGPORT=$port PGUSER=pcr_admin PGPASSWORD=$SUPERPW PGDATABASE=postgres
export VORTA_LOGIN=vorta_demo VORTA_LOGIN_PASSWORD=$APPPW
export ECOTRACE_URL="http://127.0.0.1:$simport"
export ECOTRACE_USUARIO=integracao@valedopantanal.com.br ECOTRACE_SENHA=$ECOPW
# The demo plant's lots and documents are dated from the day it was loaded (kept in the
# database's comment): on a later day it is loaded again, or the station has no lot of today.
today=$(psql -XAtq -c "SELECT to_char(CURRENT_DATE, 'YYYY-MM-DD')")
loaded=$(psql -XAtq -c "SELECT COALESCE(shobj_description(oid, 'pg_database'), '?') FROM pg_database WHERE datname = 'plant'")
if [ -n "$loaded" ] && [ "$loaded" != "$today" ] && [ -z "$reset" ]; then
  echo "the demo plant is of another day ($loaded): loading it again for today ($today)"
  reset=1
fi
if [ -n "$reset" ]; then
  echo "dropping the demo plant database"
  psql -q -c "DROP DATABASE IF EXISTS plant WITH (FORCE)"
fi
if ! psql -tAc "SELECT 1 FROM pg_database WHERE datname = 'plant'" | grep -q 1; then
  echo "creating the demo plant database"
  bash "$here/db/create.sh" plant >"$demo/create.log" 2>&1 || { tail -20 "$demo/create.log"; exit 1; }
  bash "$here/db/load-demo.sh" plant >>"$demo/create.log" 2>&1 || { tail -20 "$demo/create.log"; exit 1; }
  psql -q -c "COMMENT ON DATABASE plant IS '$today'"
fi

# Traceability service simulator.
sim="$here/tools/ecotrace-sim/ecotrace_sim.py"
if [ -f "$sim" ]; then
  if [ -f "$demo/sim.pid" ] && kill -0 "$(cat "$demo/sim.pid")" 2>/dev/null; then :; else
    python3 "$sim" --port "$simport" --email "$ECOTRACE_USUARIO" --password "$ECOTRACE_SENHA" \
      --record "$demo/ecotrace-requests.jsonl" --quiet >"$demo/sim.out" 2>&1 &
    echo $! >"$demo/sim.pid"
    for _ in $(seq 50); do grep -q LISTENING "$demo/sim.out" 2>/dev/null && break; sleep 0.1; done
  fi
fi

# Module settings: secrets stay in this private folder.
umask 077
cat >"$demo/PontoControleRastreabilidade.ini" <<INI
[database]
driver=QPSQL
role_password=$ROLEPW
[printer]
system_printer_pdf=$demo/etiquetas/
system_printer_raw=true
[notice]
error_sound=$demo/erro.wav
INI
umask 022
export PCR_SETTINGS="$demo/PontoControleRastreabilidade.ini"
export ClientName=DEMO-ESTACAO
export PCR_DB_PASSWORD=$APPPW
cd "$demo"

if [ -n "$windows" ]; then
  # What a plant that copies the zip beside its client has: the deploy folder and the client
  # (here the plain Win32 host), the settings beside the DLL; no tool-chain folder on the path.
  . "$here/scripts/windows-env.sh"
  pcr_wine_prefix
  unset WINEPATH QT_PLUGIN_PATH
  client="$demo/windows"
  rm -rf "$client" && mkdir -p "$client/telas"
  cp -r "$winbuild/deploy/." "$client/"
  cp "$winbuild/host/pcr_win32_host.exe" "$client/"
  umask 077
  # Forward slashes: a backslash starts an escape in a settings file.
  cat >"$client/PontoControleRastreabilidade.ini" <<INI
[database]
driver=QPSQL
role_password=$ROLEPW
[notice]
error_sound=$(pcr_windows_path "$demo/erro.wav" | tr '\\' /)
INI
  unset PCR_SETTINGS
  # The connection text as the client hands it over, in the system code page.
  printf 'SERVER NAME=//127.0.0.1:%s/plant\r\nUSER NAME=vorta_demo\r\nPASSWORD=%s\r\nDEFAULT COMPANY=1\r\n' \
    "$port" "$APPPW" >"$demo/conexao.txt"
  umask 022
  wargs=(--connection "$(pcr_windows_path "$demo/conexao.txt")")
  [ -n "$modeless" ] && wargs+=(--modeless)
  [ -n "$script" ] && wargs+=(--script "$(pcr_windows_path "$script")")
  [ -z "$shot" ] && shot="$demo/station-windows.png"
  wargs+=(--screenshot "$(pcr_windows_path "${shot%.png}.bmp")")
  echo "station under Wine: database //127.0.0.1:$port/plant, files in $client"
  # Windows' default printer ("TSPRN"): a private CUPS server's raw queue, as Wine's printers
  # are the queues libcups reports; each job lands in etiquetas/ETIQUETAS.prn.
  # (Its folder outside the demo's private one: the queue's backend runs as lp.)
  . "$here/scripts/wine-devices.sh"
  impressora=""
  cupsdir=$(mktemp -d /tmp/pcr-demo-cups.XXXXXX)
  if pcr_wine_cups_start "$cupsdir" >"$cupsdir/motivo" 2>&1; then
    export CUPS_SERVER="$PCR_WINE_CUPS_SERVER"
    impressora="$demo/etiquetas-windows/ETIQUETAS.prn"
  else
    echo "no default printer under Wine: $(cat "$cupsdir/motivo")"
  fi
  rc=0
  (cd "$client/telas" && "$WINE" "$client/pcr_win32_host.exe" "${wargs[@]}") || rc=$?
  "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w 2>/dev/null || true
  if [ -n "$impressora" ]; then
    mkdir -p "$demo/etiquetas-windows"
    cp "$cupsdir/cups/out/ETIQUETAS.prn" "$impressora" 2>/dev/null || impressora=""
    pcr_wine_cups_stop "$cupsdir" >/dev/null 2>&1 || true
  fi
  rm -rf "$cupsdir"
  rm -f "$demo/conexao.txt"
  # The host saves BMP files; the demo's screenshots are PNG.
  for b in "${shot%.png}.bmp" "$client"/telas/*.bmp; do
    [ -f "$b" ] || continue
    convert "$b" "${b%.bmp}.png" && rm -f "$b"
  done
  [ -f "$shot" ] && echo "screenshot: $shot (steps' screenshots in $client/telas)"
  [ -n "$impressora" ] && echo "last label printed to TSPRN (Windows' default printer): $impressora"
  exit $rc
fi

args=(--server "//127.0.0.1:$port/plant" --user vorta_demo --company 1)
[ -n "$modeless" ] && args+=(--modeless)
if [ -n "$script" ]; then
  [ -r "$script" ] || { echo "cannot read the script $script" >&2; exit 2; }
  args+=(--script "$script")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  [ -z "$shot" ] && shot="$demo/station.png"
fi
[ -n "$shot" ] && args+=(--screenshot "$shot")
echo "station: database //127.0.0.1:$port/plant, files in $demo"
"$build/host/pcr_host" "${args[@]}"
[ -n "$shot" ] && echo "screenshot: $shot"
echo "labels printed to: $demo/etiquetas"
