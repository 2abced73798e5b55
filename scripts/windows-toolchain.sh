#!/usr/bin/env bash
# Builds, once, the Windows (x86-64, MinGW-w64 posix threads) libraries the module links, from
# Debian's own source packages: libpq, zint, libcurl (Schannel), Qt 6 (base and serial port, of
# the host Qt's version) and GoogleTest.
#
#   scripts/windows-toolchain.sh            build what is missing (each piece leaves a stamp)
#   PCR_WINDOWS_TOOLCHAIN=/some/dir ...     cache folder (default below, outside the checkout)
#   PCR_WINDOWS_JOBS=2                      parallel jobs
#   scripts/windows-toolchain.sh libpq zint build only the pieces named (still in order)
#
# Result: <cache>/x86_64-w64-mingw32 with bin/ (DLLs), lib/, include/, plugins/ and the CMake
# packages, used through cmake/windows-x86_64.cmake.
#
# Qt is built SHARED, and its DLLs ship beside the module. The module is a plug-in inside the
# plant client's process: a static Qt would put a private copy of Qt in our DLL, so the LGPL
# would oblige us to hand out our object files for relinking; every plug-in doing so carries
# its own ~20 MB of Qt; and a static Qt still needs its platform plug-in linked in. Shared Qt
# 6.4.2 DLLs keep the LGPL terms simple (the user may replace them) and are what a Qt plug-in
# normally ships. The cost: Windows loads one Qt6Core.dll per name and process, so another
# plug-in that brings a different Qt 6 into the same client must agree on the version; the
# install notes say where the DLLs go.
set -euo pipefail

ROOT="${PCR_WINDOWS_TOOLCHAIN:-${XDG_CACHE_HOME:-$HOME/.cache}/pcr-windows-toolchain}"
JOBS="${PCR_WINDOWS_JOBS:-2}"
# PCR_WINDOWS_ARCH: x86_64 (default) or i686 (32-bit Windows, for a 32-bit client).
ARCH="${PCR_WINDOWS_ARCH:-x86_64}"
case "$ARCH" in x86_64 | i686) ;; *) echo "PCR_WINDOWS_ARCH must be x86_64 or i686" >&2; exit 2 ;; esac
TRIPLE=$ARCH-w64-mingw32
PREFIX="$ROOT/$TRIPLE"
SRC="$ROOT/src"
BLD="$ROOT/build/$TRIPLE"
STAMPS="$ROOT/stamps/$TRIPLE"
APTDIR="$ROOT/apt"
HERE="$(cd "$(dirname "$0")/.." && pwd)"
TOOLCHAIN_FILE="$ROOT/toolchain-$TRIPLE.cmake"

mkdir -p "$PREFIX" "$SRC" "$BLD" "$STAMPS" "$APTDIR"

# One build at a time per target in a cache (it runs for an hour or more).
lockname=.lock
[ "$ARCH" = x86_64 ] || lockname=.lock-$ARCH
exec 9>"$ROOT/$lockname"
if ! flock -n 9; then
  echo "windows-toolchain: another build is running in $ROOT" >&2
  exit 3
fi

log() { printf '[%s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }
die() { log "ERROR: $*"; exit 1; }

for tool in $TRIPLE-gcc-posix $TRIPLE-g++-posix $TRIPLE-windres cmake ninja make perl dpkg-source apt-get; do
  command -v "$tool" >/dev/null || die "$tool is missing (apt-get install g++-mingw-w64-${ARCH//_/-}-posix cmake ninja-build dpkg-dev)"
done
[ -f /usr/src/googletest/CMakeLists.txt ] || die "/usr/src/googletest is missing (apt-get install googletest)"
QT_HOST_VERSION="$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null)" \
  || die "the host Qt (qt6-base-dev, qt6-base-dev-tools) is needed for moc, rcc and uic"

# The cache's copy of the CMake tool-chain file, with the prefix fixed: Qt remembers the file
# it was configured with and loads it again when building add-on modules.
{
  echo "set(PCR_WINDOWS_TOOLCHAIN \"$ROOT\")"
  echo "set(PCR_WINDOWS_ARCH $ARCH)"
  cat "$HERE/cmake/windows-x86_64.cmake"
} >"$TOOLCHAIN_FILE.new"
if ! cmp -s "$TOOLCHAIN_FILE.new" "$TOOLCHAIN_FILE"; then mv "$TOOLCHAIN_FILE.new" "$TOOLCHAIN_FILE"; else rm "$TOOLCHAIN_FILE.new"; fi

# --- Sources: Debian's source packages, through a private apt folder --------------------------
# A deb-src entry for this machine's own suite, with its own lists and cache, so the system's
# package lists are left as they are.
. /etc/os-release
SUITE="${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}"
APT_OPTS=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$APTDIR/sources.list.d"
  -o "Dir::State::Lists=$APTDIR/lists" -o "Dir::Cache=$APTDIR/cache")
apt_ready() {
  [ -f "$STAMPS/apt-update" ] && return
  mkdir -p "$APTDIR/sources.list.d" "$APTDIR/lists/partial" "$APTDIR/cache/archives/partial"
  cat >"$APTDIR/sources.list.d/debian-src.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $SUITE $SUITE-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $SUITE-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  log "apt-get update (private lists in $APTDIR)"
  apt-get "${APT_OPTS[@]}" update
  touch "$STAMPS/apt-update"
}

# fetch_source <package> <wanted version or ""> -> sets SRCDIR to the unpacked tree.
# The version of the host's package when the archive still has it, else the suite's.
fetch_source() {
  local pkg="$1" want="$2" dir="$SRC/$1" dsc
  if [ ! -f "$dir/.unpacked" ]; then
    apt_ready
    rm -rf "$dir" && mkdir -p "$dir/dl"
    log "apt-get source $pkg${want:+=$want}"
    if ! (cd "$dir/dl" && apt-get "${APT_OPTS[@]}" source --download-only "$pkg${want:+=$want}"); then
      [ -n "$want" ] || die "apt-get source $pkg failed"
      log "$pkg $want is no longer in the archive; taking the suite's version"
      # Explicit returns: a caller may test this function, where errexit does not apply.
      (cd "$dir/dl" && apt-get "${APT_OPTS[@]}" source --download-only "$pkg") || return 1
    fi
    dsc="$(ls "$dir"/dl/*.dsc | head -1)"
    dpkg-source --no-check -x "$dsc" "$dir/tree" >/dev/null || return 1
    basename "$dsc" .dsc >"$dir/.version"
    touch "$dir/.unpacked"
  fi
  SRCDIR="$dir/tree"
}

# --- Pieces --------------------------------------------------------------------------------
declare -a SUMMARY=()
# piece <name> <function>: runs the function unless its stamp is there; times it.
piece() {
  local name="$1" fn="$2" t0 t1
  if [ -f "$STAMPS/$name" ]; then
    log "$name: already built ($(cat "$STAMPS/$name")), reused"
    SUMMARY+=("$name: reused ($(cat "$STAMPS/$name"))")
    return
  fi
  log "$name: building"
  t0=$(date +%s)
  "$fn"
  t1=$(date +%s)
  if [ -f "$STAMPS/$name.unavailable" ]; then
    SUMMARY+=("$name: unavailable ($(cat "$STAMPS/$name.unavailable"))")
    return
  fi
  local took=$(((t1 - t0) / 60)) secs=$(((t1 - t0) % 60))
  echo "built $(date -u +%F) in ${took} min ${secs} s" >"$STAMPS/$name"
  log "$name: done in ${took} min ${secs} s"
  SUMMARY+=("$name: built in ${took} min ${secs} s")
}

CROSS_ENV=(CC=$TRIPLE-gcc-posix CXX=$TRIPLE-g++-posix AR=$TRIPLE-ar RANLIB=$TRIPLE-ranlib
  WINDRES=$TRIPLE-windres RC=$TRIPLE-windres STRIP=$TRIPLE-strip)

# PostgreSQL's client library only (no SSL: no OpenSSL for Windows here; no zlib, readline, ICU).
build_libpq() {
  local want
  want="$(dpkg-query -W -f='${source:Version}' libpq5 2>/dev/null || true)"
  fetch_source postgresql-15 "$want"
  local b="$BLD/libpq"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && env "${CROSS_ENV[@]}" "$SRCDIR/configure" --host=$TRIPLE --prefix="$PREFIX" \
    --without-readline --without-zlib --without-icu --without-openssl --without-gssapi \
    --without-ldap --without-llvm --disable-nls >configure.log 2>&1) || { tail -40 "$b/configure.log"; die "libpq configure failed"; }
  make -C "$b/src/backend" generated-headers
  make -C "$b/src/interfaces/libpq" -j"$JOBS"
  make -C "$b/src/include" install
  make -C "$b/src/interfaces/libpq" install
  # The DLL beside the others, where Windows programs find it.
  mkdir -p "$PREFIX/bin"
  [ -f "$PREFIX/bin/libpq.dll" ] || cp "$PREFIX/lib/libpq.dll" "$PREFIX/bin/"
}

# zint's library only (no PNG: the previews draw through Qt; no front end, no Qt back end).
build_zint() {
  fetch_source zint ""
  local b="$BLD/zint"
  rm -rf "$b"
  cmake -S "$SRCDIR" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF -DZINT_FRONTEND=OFF -DZINT_TEST=OFF \
    -DZINT_SHARED=ON -DZINT_STATIC=OFF -DZINT_UNINSTALL=OFF
  cmake --build "$b" -j"$JOBS"
  cmake --install "$b"
}

# libcurl with Windows' own TLS (Schannel), as a DLL; no command-line tool.
build_curl() {
  local want
  want="$(dpkg-query -W -f='${source:Version}' libcurl4 2>/dev/null || true)"
  fetch_source curl "$want"
  local b="$BLD/curl"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && env "${CROSS_ENV[@]}" "$SRCDIR/configure" --host=$TRIPLE --prefix="$PREFIX" \
    --disable-maintainer-mode --disable-dependency-tracking \
    --with-schannel --without-openssl --without-gnutls --without-zlib --without-brotli \
    --without-zstd --without-nghttp2 --without-libidn2 --without-libpsl --without-librtmp \
    --without-libssh2 --disable-ldap --disable-ldaps --disable-manual --disable-docs \
    --enable-shared --disable-static >configure.log 2>&1) || { tail -40 "$b/configure.log"; die "curl configure failed"; }
  make -C "$b/lib" -j"$JOBS"
  make -C "$b/lib" install
  make -C "$b/include" install
  make -C "$b" install-pkgconfigDATA install-binSCRIPTS
}

QT_FEATURES=(
  -no-opengl -no-dbus -no-icu -no-openssl
  # Debian's source has no src/3rdparty/wintab: no tablet events on Windows.
  -no-feature-tabletevent
  -sql-psql -no-sql-sqlite -no-sql-odbc -no-sql-mysql -no-sql-ibase -no-sql-oci -no-sql-db2
  # Modules and plug-ins the module does not use (it speaks HTTP through libcurl).
  -no-feature-concurrent -no-feature-xml -no-feature-network -no-feature-direct2d
  -no-feature-vulkan -no-feature-jpeg
)
build_qtbase() {
  fetch_source qt6-base "$QT_HOST_VERSION"
  # The Windows print engine and platform plug-in of this Qt use the DirectWrite font engine and
  # font database, which QtGui builds only with Direct2D (left out here): without this they do
  # not link. They then take their GDI path, as with any other font engine.
  local f
  for f in src/printsupport/platform/windows/qprintengine_win.cpp \
    src/plugins/platforms/windows/qwindowsintegration.cpp; do
    if grep -Eq '^#if QT_CONFIG\(directwrite3?\)$' "$SRCDIR/$f"; then
      sed -Ei 's/^#if QT_CONFIG\((directwrite3?)\)$/#if QT_CONFIG(\1) \&\& QT_CONFIG(direct2d)/' "$SRCDIR/$f"
    fi
  done
  local b="$BLD/qtbase"
  # A build stopped half-way (it is the longest piece) carries on where it was.
  if [ -f "$b/.configured" ] && [ -f "$b/build.ninja" ]; then
    log "qtbase: carrying on the build in $b"
  else
    rm -rf "$b" && mkdir -p "$b"
    configure_qtbase "$b"
    touch "$b/.configured"
  fi
  cmake --build "$b" -j"$JOBS"
  cmake --install "$b"
}

configure_qtbase() {
  local b="$1"
  (cd "$b" && "$SRCDIR/configure" -prefix "$PREFIX" -xplatform win32-g++ -qt-host-path /usr \
    -release -shared -nomake examples -nomake tests "${QT_FEATURES[@]}" \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DPostgreSQL_ROOT="$PREFIX" -DPostgreSQL_INCLUDE_DIR="$PREFIX/include" \
    -DPostgreSQL_LIBRARY="$PREFIX/lib/libpq.a")
}

build_qtserialport() {
  local want="${QT_HOST_VERSION%%+*}"
  want="$(dpkg-query -W -f='${source:Version}' libqt6serialport6 2>/dev/null || true)"
  rm -f "$STAMPS/qtserialport.unavailable"
  if ! (fetch_source qt6-serialport "$want"); then
    # Seen here: the archive serves the package's .dsc but not its tarballs (404).
    log "qtserialport: Debian's qt6-serialport source cannot be fetched here; the module's Windows"
    log "  build then uses its own Win32 serial layer (src/platform/win32serial)"
    echo "Debian's source not fetched on $(date -u +%F); the Win32 serial layer stands in" \
      >"$STAMPS/qtserialport.unavailable"
    return 0
  fi
  fetch_source qt6-serialport "$want"
  local b="$BLD/qtserialport"
  rm -rf "$b"
  "$PREFIX/bin/qt-cmake" -S "$SRCDIR" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  cmake --build "$b" -j"$JOBS"
  cmake --install "$b"
}

# GoogleTest as static libraries: the test programs then need no extra DLL.
build_googletest() {
  local b="$BLD/googletest"
  rm -rf "$b"
  cmake -S /usr/src/googletest -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$b" -j"$JOBS"
  cmake --install "$b"
}

ALL=(libpq zint curl qtbase qtserialport googletest)
WANT=("$@")
[ ${#WANT[@]} -gt 0 ] || WANT=("${ALL[@]}")
for w in "${WANT[@]}"; do
  [[ " ${ALL[*]} " == *" $w "* ]] || die "unknown piece $w (pieces: ${ALL[*]})"
done
log "tool chain in $ROOT ($TRIPLE, -j$JOBS; host Qt $QT_HOST_VERSION)"
T0=$(date +%s)
for p in "${ALL[@]}"; do
  for w in "${WANT[@]}"; do
    [ "$w" = "$p" ] && piece "$p" "build_$p"
  done
done
log "summary ($(( ($(date +%s) - T0) / 60 )) min this run):"
for s in "${SUMMARY[@]}"; do log "  $s"; done
