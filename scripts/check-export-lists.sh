#!/usr/bin/env bash
# The Linux version script and the Windows module-definition file name the same exports.
#   scripts/check-export-lists.sh [src/exports]
set -euo pipefail
dir="${1:-$(cd "$(dirname "$0")/.." && pwd)/src/exports}"
map=$(sed -n '/global:/,/local:/p' "$dir/exports.map" | grep -v -e 'global:' -e 'local:' | tr -d ' ;\t' | grep -v '^$' | sort)
def=$(awk '/^EXPORTS/{f=1;next} f&&NF&&$1!~/^;/{print $1}' "$dir/exports.def" | sort)
if [ "$map" != "$def" ]; then
  echo "exports.map and exports.def differ:" >&2
  diff <(echo "$map") <(echo "$def") >&2 || true
  exit 1
fi
echo "exports: $(echo $map)"
