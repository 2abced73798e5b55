# Sourced by the Windows scripts: where the tool chain is, and how Windows programs run here
# (Wine with a private prefix set to Windows 10, the DLL folders on WINEPATH).
#   PCR_WINDOWS_TOOLCHAIN  tool-chain cache (default ${XDG_CACHE_HOME:-$HOME/.cache}/pcr-windows-toolchain)
#   PCR_WINE_PREFIX        Wine prefix (default <cache>/wine-x86_64)
#   WINE                   Wine's program (default: wine, else Debian's /usr/lib/wine/wine64)
PCR_WINDOWS_TOOLCHAIN="${PCR_WINDOWS_TOOLCHAIN:-${XDG_CACHE_HOME:-$HOME/.cache}/pcr-windows-toolchain}"
PCR_WINDOWS_TRIPLE=x86_64-w64-mingw32
PCR_WINDOWS_PREFIX="$PCR_WINDOWS_TOOLCHAIN/$PCR_WINDOWS_TRIPLE"
PCR_WINDOWS_STAMPS="$PCR_WINDOWS_TOOLCHAIN/stamps/$PCR_WINDOWS_TRIPLE"
export PCR_WINDOWS_TOOLCHAIN

if [ -z "${WINE:-}" ]; then
  if command -v wine >/dev/null; then WINE=wine; else WINE=/usr/lib/wine/wine64; fi
fi
export WINE
export WINEPREFIX="${PCR_WINE_PREFIX:-$PCR_WINDOWS_TOOLCHAIN/wine-x86_64}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono or Gecko prompts
# Z:\ is Wine's view of /.
pcr_windows_path() { printf 'Z:%s' "$(realpath -m -- "$1" | tr / '\\')"; }
WINEPATH="$(pcr_windows_path "$PCR_WINDOWS_PREFIX/bin");$(pcr_windows_path /usr/lib/gcc/$PCR_WINDOWS_TRIPLE/12-posix);$(pcr_windows_path /usr/$PCR_WINDOWS_TRIPLE/lib)"
export WINEPATH
export QT_PLUGIN_PATH="$(pcr_windows_path "$PCR_WINDOWS_PREFIX/plugins")"

# The pieces the module needs, present in the cache?
pcr_windows_toolchain_ready() {
  local p
  # qtserialport is optional: without it the module's own Win32 serial layer stands in.
  for p in libpq zint curl qtbase googletest; do
    [ -f "$PCR_WINDOWS_STAMPS/$p" ] || { echo "$p"; return 1; }
  done
}

# A Wine prefix that reports Windows 10 (Qt 6 expects it), made once.
pcr_wine_prefix() {
  [ -f "$WINEPREFIX/.pcr-win10" ] && return 0
  command -v "$WINE" >/dev/null || { echo "Wine is missing (apt-get install wine64)" >&2; return 1; }
  mkdir -p "$WINEPREFIX"
  "$WINE" wineboot --init >/dev/null 2>&1 || true
  "$WINE" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
  touch "$WINEPREFIX/.pcr-win10"
}
