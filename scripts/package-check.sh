#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root and checks the
# installation from there as a plant's IT would after installing it: the files
# are where they belong, the host finds its module and settings relative to
# itself, the commented sample refuses to start naming what is missing, and,
# once filled in, `pcr_host --check-config` passes against a database made with
# the packaged scripts and the traceability service simulator over HTTPS.
#
#   scripts/package-check.sh [BUILD_DIR]      (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build}")

fail() {
  echo "package check: $*" >&2
  exit 1
}

# A build configured without a prefix installs and packages for /usr too.
probe=$(mktemp -d /tmp/pcr-prefix.XXXXXX)
cmake -S "$here" -B "$probe" -DPCR_BUILD_TESTS=OFF >/dev/null
grep -qx 'CMAKE_INSTALL_PREFIX:PATH=/usr' "$probe/CMakeCache.txt" || fail "the default prefix is not /usr"
rm -rf "$probe"
cmake -S "$here" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"$(nproc)" --target pcr_host PontoControleRastreabilidade >/dev/null
rm -f "$build"/ponto-controle-rastreabilidade_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { tail -20 "$build/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/ponto-controle-rastreabilidade_*.deb)
echo "package: $deb ($(du -h "$deb" | cut -f1))"

work=$(mktemp -d /tmp/pcr-package.XXXXXX)
chmod 755 "$work"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  bash "$here/scripts/test-cluster.sh" stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT

root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "no dependency on Qt found (dpkg-shlibdeps)"
dpkg-deb -f "$deb" Depends | grep -q libqt6sql6-psql || fail "the PostgreSQL driver is not a dependency"
if dpkg-deb -f "$deb" Description | grep -q ';'; then fail "stray ';' in the package description"; fi
for f in usr/bin/pcr_host usr/lib/pcr/libPontoControleRastreabilidade.so etc/pcr/PontoControleRastreabilidade.ini \
  usr/share/applications/pcr-estacao.desktop usr/share/icons/hicolor/scalable/apps/pcr-estacao.svg \
  usr/share/pcr/db/create.sh usr/share/pcr/db/load-demo.sh usr/share/pcr/db/schema/10_vorta.sql \
  usr/share/pcr/db/demo/10_cadastros.sql usr/share/pcr/db/oracle/10_vorta_mat_pendente.sql \
  usr/share/doc/ponto-controle-rastreabilidade/README.md; do
  [ -e "$root/$f" ] || fail "missing from the package: /$f"
done
dpkg-deb -I "$deb" conffiles | grep -qx /etc/pcr/PontoControleRastreabilidade.ini || fail "settings file is not a conffile"
grep -q '^Exec=pcr_host$' "$root/usr/share/applications/pcr-estacao.desktop" || fail "desktop entry does not run pcr_host"
if grep -qF "$build" "$root/usr/bin/pcr_host"; then fail "the host still names the build folder"; fi

host="$root/usr/bin/pcr_host"
unset PCR_SETTINGS DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export ClientName=DEMO-ESTACAO
export XDG_RUNTIME_DIR="$work/run" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# The sample as shipped: everything commented, so the check names the required keys.
if "$host" --check-config >"$work/sample.txt" 2>&1; then fail "the commented sample passed the check"; fi
grep -q 'falta a chave obrigatória "database/driver"' "$work/sample.txt" || { cat "$work/sample.txt"; fail "sample: driver not named"; }
grep -q "Configuração: /.*/etc/pcr/PontoControleRastreabilidade.ini" "$work/sample.txt" ||
  { cat "$work/sample.txt"; fail "settings not found relative to the module"; }

# A database made by the packaged scripts, and the service simulator over HTTPS.
PCR_DB_DIR="$root/usr/share/pcr/db" bash "$here/scripts/test-cluster.sh" start "$work/pg" >/dev/null
# shellcheck disable=SC1091
. "$work/pg/cluster.env"
export PGHOST=$PCR_PGHOST PGPORT=$PCR_PGPORT PGUSER=$PCR_SUPERUSER PGPASSWORD=$PCR_SUPERPASSWORD PGDATABASE=postgres
psql -qX -v ON_ERROR_STOP=1 -c "CREATE DATABASE plant TEMPLATE plant_demo" >/dev/null
bash "$here/tools/ecotrace-sim/make-certs.sh" "$work/certs" >/dev/null
python3 "$here/tools/ecotrace-sim/ecotrace_sim.py" --port 0 --port-file "$work/sim.port" \
  --cert "$work/certs/server.pem" --key "$work/certs/server.key" --quiet >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/sim.port" ] && break; sleep 0.1; done
[ -s "$work/sim.port" ] || fail "service simulator did not start"
psql -qX -v ON_ERROR_STOP=1 -d plant \
  -c "UPDATE vorta_mat.integracao_api SET url = 'https://127.0.0.1:$(cat "$work/sim.port")' WHERE nome = 'ECOTRACE'"

# IT fills the sample in.
ini="$root/etc/pcr/PontoControleRastreabilidade.ini"
sed -i -e 's|^;driver=.*|driver=QPSQL|' -e 's|^;role_password=.*|role_password=papel-do-pacote|' \
  -e "s|^;server=.*|server=//127.0.0.1:$PCR_PGPORT/plant|" -e "s|^;user=.*|user=$PCR_APPUSER|" \
  -e "s|^;password=.*|password=$PCR_APPPASSWORD|" -e 's|^;company=.*|company=1|' \
  -e "s|^;system_printer_pdf=.*|system_printer_pdf=$work/etiquetas/|" \
  -e "s|^;ca_file=.*|ca_file=$work/certs/ca.pem|" -e "s|^;folder=.*|folder=$work/log|" "$ini"
mkdir -p "$work/etiquetas"
chmod 640 "$ini"
if ! "$host" --check-config >"$work/check.txt" 2>&1; then cat "$work/check.txt"; fail "check-config failed"; fi
cat "$work/check.txt"
grep -q "certificado TLS verificado com $work/certs/ca.pem" "$work/check.txt" || fail "TLS not verified"
grep -qF "$PCR_APPPASSWORD" "$work/check.txt" && fail "the report shows the database password"

# A misspelt key stops the check and is named.
sed -i 's|^driver=QPSQL|driver=QPSQL\ndrvier=QOCI|' "$ini"
if "$host" --check-config >"$work/typo.txt" 2>&1; then fail "a misspelt key passed"; fi
grep -q 'chave desconhecida "database/drvier" (seria "database/driver"?)' "$work/typo.txt" ||
  { cat "$work/typo.txt"; fail "misspelt key not named"; }
sed -i '/^drvier=/d' "$ini"

# The installed station opens (offscreen, one screenshot).
"$host" --screenshot "$work/station.png" >"$work/station.log" 2>&1 || { cat "$work/station.log"; fail "station did not open"; }
[ -s "$work/station.png" ] || fail "no screenshot of the installed station"
echo "package check passed: $(basename "$deb")"
