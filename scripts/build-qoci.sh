#!/usr/bin/env bash
# Builds Qt's Oracle driver (the QOCI plugin, libqsqloci.so) for the Qt installed
# on this machine: Debian does not ship it.
#
#   build-qoci.sh [--dest DIR] [--work DIR] [--fetch-sources] INSTANT_CLIENT_DIR [QT_SOURCES]
#
# INSTANT_CLIENT_DIR  Oracle Instant Client unpacked: the "Basic" (or "Basic Light")
#                     package and the "SDK" package of the same version in one folder
#                     (libclntsh.so and sdk/include/oci.h).
# QT_SOURCES          Qt's sources of the installed Qt version: a qtbase source folder,
#                     or its archive (qtbase-everywhere-src-X.Y.Z.tar.xz from
#                     download.qt.io, or Debian's qt6-base_X.Y.Z+dfsg.orig.tar.xz).
#                     Default: $QT_SOURCES; --fetch-sources takes Debian's source
#                     package through apt-get source (needs deb-src lines).
# --dest DIR          where the plugin goes (DIR/sqldrivers/libqsqloci.so);
#                     default: the work folder. Point QT_PLUGIN_PATH at DIR, or
#                     give Qt's own plugin folder (needs root).
# --work DIR          build folder (default: ./build-qoci).
#
# Exit status: 0 built; 1 something missing (the message says what); 2 bad usage.
set -euo pipefail

usage() {
  sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2
  exit 2
}
fail() {
  echo "build-qoci: $*" >&2
  exit 1
}

dest="" work="$PWD/build-qoci" fetch=0 args=()
while [ $# -gt 0 ]; do
  case "$1" in
  --dest) [ $# -ge 2 ] || usage; dest=$2; shift 2 ;;
  --work) [ $# -ge 2 ] || usage; work=$2; shift 2 ;;
  --fetch-sources) fetch=1; shift ;;
  -h | --help) usage ;;
  -*) echo "build-qoci: unknown option $1" >&2; usage ;;
  *) args+=("$1"); shift ;;
  esac
done
[ ${#args[@]} -ge 1 ] && [ ${#args[@]} -le 2 ] || usage
client=${args[0]}
sources=${args[1]:-${QT_SOURCES:-}}

# --- Oracle Instant Client ---------------------------------------------------
[ -d "$client" ] || fail "Oracle Instant Client folder not found: $client
  Download the Instant Client \"Basic\" and \"SDK\" packages for Linux x86-64 from
  Oracle's Instant Client download page and unpack both into one folder."
client=$(cd "$client" && pwd)
lib=""
for f in "$client"/libclntsh.so "$client"/libclntsh.so.*; do
  [ -e "$f" ] && { lib=$f; break; }
done
[ -n "$lib" ] || fail "no libclntsh.so in $client: this is not an Oracle Instant Client folder
  (unpack the \"Basic\" or \"Basic Light\" package there)."
[ -f "$client/sdk/include/oci.h" ] || fail "no sdk/include/oci.h in $client:
  the Instant Client \"SDK\" package is missing; unpack it into the same folder."

# --- the installed Qt -----------------------------------------------------------
command -v qtpaths6 >/dev/null || fail "qtpaths6 not found: install qt6-base-dev-tools."
qt_version=$(qtpaths6 --query QT_VERSION)
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS)
qt_bins=$(qtpaths6 --query QT_HOST_BINS)
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)

# --- Qt's sources ---------------------------------------------------------------
mkdir -p "$work"
work=$(cd "$work" && pwd)
if [ -z "$sources" ] && [ $fetch -eq 1 ]; then
  deb_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
    fail "qt6-base-dev is not installed."
  (cd "$work" && apt-get source --only-source "qt6-base=$deb_version") ||
    fail "apt-get source qt6-base=$deb_version failed: add a deb-src line for your Debian
  release to /etc/apt/sources.list, run apt-get update, and try again (or pass the sources)."
  sources=$(find "$work" -maxdepth 1 -type d -name "qt6-base-*" | head -n 1)
fi
[ -n "$sources" ] || fail "Qt's sources are missing: Qt $qt_version is installed and its
  Oracle plugin is built from the matching qtbase sources. Pass a qtbase source folder or
  archive (qtbase-everywhere-src-$qt_version.tar.xz from https://download.qt.io/archive/qt/),
  set QT_SOURCES, or use --fetch-sources to take Debian's qt6-base source package."
if [ -f "$sources" ]; then
  case "$sources" in
  *.tar.xz | *.tar.gz | *.tgz | *.tar.bz2 | *.tar) ;;
  *) fail "not a source archive: $sources" ;;
  esac
  echo "unpacking $sources"
  rm -rf "$work/src"
  mkdir -p "$work/src"
  tar -xf "$sources" -C "$work/src" || fail "cannot unpack $sources"
  top=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$top" ] || fail "the archive $sources holds no folder"
  sources=$top
fi
[ -d "$sources" ] || fail "Qt sources not found: $sources"
sources=$(cd "$sources" && pwd)
sqldrivers="$sources/src/plugins/sqldrivers"
[ -f "$sqldrivers/oci/qsql_oci.cpp" ] && [ -f "$sqldrivers/CMakeLists.txt" ] ||
  fail "$sources is not a qtbase source tree (no src/plugins/sqldrivers/oci/qsql_oci.cpp)."
src_version=$(sed -n 's/^set(QT_REPO_MODULE_VERSION "\([^"]*\)").*/\1/p' "$sources/.cmake.conf" 2>/dev/null || true)
[ "$src_version" = "$qt_version" ] ||
  fail "the sources are Qt ${src_version:-of an unknown version}, the installed Qt is $qt_version:
  a plugin only loads into the Qt it was built for; use the $qt_version sources."

# --- Qt's private headers (the driver builds on QtSql's private classes) ------
[ -f "$qt_headers/QtSql/$qt_version/QtSql/private/qsqlcachedresult_p.h" ] ||
  fail "Qt's private headers are missing: apt-get install qt6-base-private-dev"

# --- build ------------------------------------------------------------------------
cmake_cmd=cmake
[ -x "$qt_bins/qt-cmake" ] && cmake_cmd="$qt_bins/qt-cmake"
drivers=(psql mysql odbc sqlite db2 ibase)
off=()
for d in "${drivers[@]}"; do off+=("-DFEATURE_sql_$d=OFF"); done
"$cmake_cmd" -S "$sqldrivers" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DFEATURE_sql_oci=ON "${off[@]}" \
  -DOracle_INCLUDE_DIR="$client/sdk/include" -DOracle_LIBRARY="$lib" ||
  fail "configuring the plugin failed (see above)."
cmake --build "$work/build" --parallel "$(nproc)" || fail "building the plugin failed (see above)."
built=$(find "$work/build" -name libqsqloci.so -type f | head -n 1)
[ -n "$built" ] || fail "the build made no libqsqloci.so (see above)."

[ -n "$dest" ] || dest=$work
mkdir -p "$dest/sqldrivers"
cp "$built" "$dest/sqldrivers/"
dest=$(cd "$dest" && pwd)
cat <<EOF
Built $dest/sqldrivers/libqsqloci.so for Qt $qt_version.
To use it:
  - the plugin: copy it into $qt_plugins/sqldrivers (root), or
      export QT_PLUGIN_PATH=$dest
  - the client: export LD_LIBRARY_PATH=$client (or list $client in /etc/ld.so.conf.d/
    and run ldconfig); Instant Client also needs libaio1.
  - the module's settings file: database/driver=QOCI (see the README, "A plant's Oracle").
EOF
