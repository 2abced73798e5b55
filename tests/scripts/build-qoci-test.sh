#!/usr/bin/env bash
# scripts/build-qoci.sh stops with a clear message when the Oracle client or
# Qt's sources are missing (no Oracle client can be fetched here).
set -uo pipefail
script=$(realpath "${1:?path of build-qoci.sh}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# expect STATUS TEXT ARGS...: the script exits with STATUS and says TEXT.
expect() {
  local status=$1 text=$2
  shift 2
  local out rc
  out=$(cd "$tmp" && QT_SOURCES= timeout 60 bash "$script" --work "$tmp/work" "$@" 2>&1)
  rc=$?
  if [ "$rc" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: build-qoci.sh $* → status $rc, expected $status and \"$text\":"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  else
    echo "ok: $* → $rc, \"$text\""
  fi
}

expect 2 "INSTANT_CLIENT_DIR"
expect 2 "unknown option" --bogus "$tmp"
expect 1 "Oracle Instant Client folder not found: $tmp/none" "$tmp/none"

mkdir -p "$tmp/empty"
expect 1 "no libclntsh.so in $tmp/empty" "$tmp/empty"

mkdir -p "$tmp/basic"
touch "$tmp/basic/libclntsh.so.21.1"
expect 1 "the Instant Client \"SDK\" package is missing" "$tmp/basic"

# A client folder that looks complete: the sources are asked for next.
mkdir -p "$tmp/client/sdk/include"
touch "$tmp/client/libclntsh.so" "$tmp/client/sdk/include/oci.h"
if command -v qtpaths6 >/dev/null; then
  version=$(qtpaths6 --query QT_VERSION)
  expect 1 "Qt's sources are missing: Qt $version is installed" "$tmp/client"
  expect 1 "Qt sources not found: $tmp/nosrc" "$tmp/client" "$tmp/nosrc"
  mkdir -p "$tmp/notqt"
  expect 1 "is not a qtbase source tree" "$tmp/client" "$tmp/notqt"
  touch "$tmp/notes.txt"
  expect 1 "not a source archive" "$tmp/client" "$tmp/notes.txt"
  mkdir -p "$tmp/qtbase/src/plugins/sqldrivers/oci"
  touch "$tmp/qtbase/src/plugins/sqldrivers/CMakeLists.txt" "$tmp/qtbase/src/plugins/sqldrivers/oci/qsql_oci.cpp"
  echo 'set(QT_REPO_MODULE_VERSION "6.0.0")' >"$tmp/qtbase/.cmake.conf"
  expect 1 "the sources are Qt 6.0.0, the installed Qt is $version" "$tmp/client" "$tmp/qtbase"
  tar -cJf "$tmp/qtbase-everywhere-src-6.0.0.tar.xz" -C "$tmp" qtbase
  expect 1 "the sources are Qt 6.0.0, the installed Qt is $version" "$tmp/client" "$tmp/qtbase-everywhere-src-6.0.0.tar.xz"
else
  echo "qtpaths6 missing: source checks skipped"
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
