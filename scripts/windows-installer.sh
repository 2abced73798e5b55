#!/usr/bin/env bash
# The Windows installer (NSIS) and a plain zip of the same files, from the deploy folder of
# scripts/windows-build.sh.
#   scripts/windows-installer.sh            build both into build-windows/
#   scripts/windows-installer.sh --check    then install and uninstall silently under Wine and
#                                           check what lands where
#   PCR_WINDOWS_BUILD=dir                   build folder (default <checkout>/build-windows)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/windows-env.sh"
build="${PCR_WINDOWS_BUILD:-$here/build-windows}"
deploy="$build/deploy"
check=0
[ "${1:-}" = "--check" ] && check=1

if [ ! -f "$deploy/PontoControleRastreabilidade.dll" ]; then
  echo "windows-installer: no deploy folder in $build; run scripts/windows-build.sh first" >&2
  exit 2
fi
command -v makensis >/dev/null || { echo "windows-installer: makensis is missing (apt-get install nsis)" >&2; exit 1; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
version="${version:-0.0.0}"
name="PontoControleRastreabilidade-$version-win64"

# The file list: one File per file (its folder first) and the matching Delete, so the uninstaller
# removes what was installed and leaves anything else a plant put in the folder.
files="$build/installer-files.nsh"
winrel() { printf '%s' "${1//\//\\}"; }
{
  echo '!macro PcrInstallFiles'
  while read -r d; do
    d="${d#./}"
    if [ "$d" = . ]; then echo '  SetOutPath "$INSTDIR"'; else echo "  SetOutPath \"\$INSTDIR\\$(winrel "$d")\""; fi
    while read -r f; do
      [ "$d/${f##*/}" = "./PontoControleRastreabilidade.ini" ] && continue
      echo "  File \"$deploy/${f#./}\""
    done < <(cd "$deploy" && find "./${d#.}" -maxdepth 1 -type f | sed 's#^\./\./#./#; s#//#/#' | sort)
  done < <(cd "$deploy" && find . -type d | sort)
  echo '!macroend'
  echo '!macro PcrUninstallFiles'
  while read -r f; do
    echo "  Delete \"\$INSTDIR\\$(winrel "${f#./}")\""
  done < <(cd "$deploy" && find . -type f ! -path ./PontoControleRastreabilidade.ini | sort)
  while read -r d; do
    echo "  RMDir \"\$INSTDIR\\$(winrel "${d#./}")\""
  done < <(cd "$deploy" && find . -mindepth 1 -type d | sort -r)
  echo '!macroend'
} >"$files"

setup="$build/$name-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DDEPLOY="$deploy" -DFILES="$files" -DVERSION="$version" \
  -DOUTFILE="$setup" "$here/packaging/windows/PontoControleRastreabilidade.nsi"
# The zip, for plants that copy the DLL beside their client's program.
zip="$build/$name.zip"
rm -f "$zip"
(cd "$deploy" && cmake -E tar cf "$zip" --format=zip -- *)
echo "windows-installer: $setup"
echo "windows-installer: $zip"
[ "$check" -eq 1 ] || exit 0

# Silent install and uninstall under Wine, in the private prefix.
pcr_wine_prefix
drive_c="$WINEPREFIX/drive_c"
target='C:\PCRTeste\Ponto'  # no blank: /D= cannot be quoted
dir="$drive_c/PCRTeste/Ponto"
programdata="$drive_c/ProgramData/PontoControleRastreabilidade"
rm -rf "$drive_c/PCRTeste"
"$WINE" "$setup" /S "/D=$target"
fail() { echo "windows-installer --check: $*" >&2; exit 1; }
for f in PontoControleRastreabilidade.dll pcr_host.exe Uninstall.exe platforms/qwindows.dll sqldrivers/qsqlpsql.dll; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
[ -f "$programdata/PontoControleRastreabilidade.ini" ] || fail "the sample settings are not in ProgramData"
[ ! -f "$dir/PontoControleRastreabilidade.ini" ] || fail "settings installed beside the DLL"
"$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PontoControleRastreabilidade' /v DisplayVersion >/dev/null 2>&1 \
  || fail "no uninstall entry"
# The installed host finds its DLLs and plug-ins on its own (no WINEPATH) and prints its version.
out="$(env -u WINEPATH -u QT_PLUGIN_PATH "$WINE" "$dir/pcr_host.exe" --version 2>&1 | tr -d '\r' || true)"
echo "installed pcr_host.exe --version: $out"
[[ "$out" == *"$version"* ]] || fail "the installed pcr_host.exe did not run or did not print its version"
# A file of the plant's own in the folder stays; everything installed goes.
echo plant >"$dir/nota-da-planta.txt"
"$WINE" "$dir/Uninstall.exe" /S "_?=$target"
[ ! -f "$dir/PontoControleRastreabilidade.dll" ] || fail "the DLL is still there after uninstall"
[ ! -d "$dir/platforms" ] || fail "a plug-in folder is still there after uninstall"
[ -f "$dir/nota-da-planta.txt" ] || fail "the uninstaller removed a file it did not install"
[ -f "$programdata/PontoControleRastreabilidade.ini" ] || fail "the uninstaller removed the plant's settings"
if "$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PontoControleRastreabilidade' >/dev/null 2>&1; then
  fail "the uninstall entry is still there"
fi
rm -rf "$drive_c/PCRTeste" "$programdata"
echo "windows-installer --check: installed and uninstalled silently under Wine"
