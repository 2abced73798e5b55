#!/usr/bin/env bash
# The Windows DLL exports exactly the names of its module-definition file, undecorated.
#   scripts/windows-check-exports.sh build-windows/PontoControleRastreabilidade.dll [src/exports/exports.def]
set -euo pipefail
dll="$1"
def="${2:-$(cd "$(dirname "$0")/.." && pwd)/src/exports/exports.def}"
objdump="${OBJDUMP:-x86_64-w64-mingw32-objdump}"
[ -f "$dll" ] || { echo "no $dll" >&2; exit 2; }
want=$(awk '/^EXPORTS/{f=1;next} f&&NF&&$1!~/^;/{print $1}' "$def" | sort)
have=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{f=1;next} f&&/^\t\[ *[0-9]+\]/{print $NF;next} f&&!/^\t/{f=0}' | sort)
if [ "$want" != "$have" ]; then
  echo "exports of $dll differ from $def:" >&2
  diff <(echo "$want") <(echo "$have") >&2 || true
  exit 1
fi
echo "exports of $(basename "$dll"): $(echo $have)"
