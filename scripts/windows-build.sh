#!/usr/bin/env bash
# Cross-builds the module for 64-bit Windows into build-windows/ against the tool chain of
# scripts/windows-toolchain.sh: PontoControleRastreabilidade.dll, pcr_host.exe and the test
# programs; checks the DLL's exports; gathers a folder to copy to a Windows desk.
#   scripts/windows-build.sh                 configure and build (Release)
#   PCR_WINDOWS_BUILD=dir                    build folder (default <checkout>/build-windows)
#   PCR_WINDOWS_JOBS=2                       parallel jobs
# Result: build-windows/deploy/ holds the DLL, the host, the Qt, PostgreSQL, curl, zint and
# MinGW run-time DLLs and Qt's plug-ins, as they go beside the plant client's program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/windows-env.sh"
build="${PCR_WINDOWS_BUILD:-$here/build-windows}"
jobs="${PCR_WINDOWS_JOBS:-2}"

if ! missing=$(pcr_windows_toolchain_ready); then
  echo "windows-build: the tool chain in $PCR_WINDOWS_TOOLCHAIN lacks $missing; run scripts/windows-toolchain.sh first" >&2
  exit 2
fi

# ccache, when there, keeps a second build of the same sources short, also from another clone.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/windows-x86_64.cmake" \
  -DPCR_WINDOWS_TOOLCHAIN="$PCR_WINDOWS_TOOLCHAIN" \
  -DCMAKE_BUILD_TYPE="${PCR_WINDOWS_BUILD_TYPE:-Release}" -DPCR_WERROR=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$here/scripts/wine-run.sh"
nice cmake --build "$build" -j"$jobs"

dll="$build/PontoControleRastreabilidade.dll"
"$here/scripts/windows-check-exports.sh" "$dll" "$here/src/exports/exports.def"

# What a Windows desk needs beside the client's program.
deploy="$build/deploy"
rm -rf "$deploy" && mkdir -p "$deploy"
cp "$dll" "$build/host/pcr_host.exe" "$deploy/"
for p in platforms/qwindows sqldrivers/qsqlpsql printsupport/windowsprintersupport styles/qwindowsvistastyle; do
  if [ -f "$PCR_WINDOWS_PREFIX/plugins/$p.dll" ]; then
    mkdir -p "$deploy/$(dirname "$p")"
    cp "$PCR_WINDOWS_PREFIX/plugins/$p.dll" "$deploy/$p.dll"
  fi
done
# Every DLL these import, found in the tool chain or the MinGW run time, followed through.
dirs=("$PCR_WINDOWS_PREFIX/bin" "/usr/lib/gcc/$PCR_WINDOWS_TRIPLE/12-posix" "/usr/$PCR_WINDOWS_TRIPLE/lib")
todo=("$deploy"/*.dll "$deploy"/*.exe "$deploy"/*/*.dll)
while [ ${#todo[@]} -gt 0 ]; do
  f="${todo[0]}"
  todo=("${todo[@]:1}")
  while read -r name; do
    # Windows names are case-blind: Qt's driver imports "LIBPQ.dll", the file is libpq.dll.
    [ -n "$(find "$deploy" -maxdepth 1 -iname "$name" -print -quit)" ] && continue
    for d in "${dirs[@]}"; do
      found=$(find "$d" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)
      if [ -n "$found" ]; then
        cp "$found" "$deploy/"
        todo+=("$deploy/$(basename "$found")")
        break
      fi
    done
  done < <(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\tDLL Name: //p')
done
cp "$here/packaging/PontoControleRastreabilidade.ini" "$deploy/"
echo "windows-build: $build (deploy folder: $deploy)"
