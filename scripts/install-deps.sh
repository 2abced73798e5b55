#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need.
# Does nothing when they are all present.
#   scripts/install-deps.sh [--windows]   also what the Windows build and its Wine runs need
set -euo pipefail
PKGS=(
  cmake g++ make pkg-config clang-format clang-tidy clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-psql qt6-serialport-dev
  libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libgtest-dev libgmock-dev
  postgresql-15 postgresql-client-15 postgresql-15-orafce
  fonts-dejavu-core python3 poppler-utils
  dpkg-dev faketime
  libcups2-dev cups cups-client libzint-dev libzxing-dev fonts-dejavu-extra fonts-urw-base35
)
if [ "${1:-}" = "--windows" ]; then
  PKGS+=(g++-mingw-w64-x86-64-posix wine64 nsis xvfb xauth imagemagick ccache ninja-build googletest)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
