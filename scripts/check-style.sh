#!/usr/bin/env bash
# Style checks of CI: clang-format on every C++ file of the tree, no empty catch in the
# program's code, and the repository's small clang-tidy set (.clang-tidy) on the module's and
# the host's sources, against a configured build folder.
#   scripts/check-style.sh [BUILD_DIR]      (default: build; needs its compile_commands.json)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m -- "${1:-$here/build}")
cd "$here"

mapfile -t fontes < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#fontes[@]} files"
clang-format --dry-run -Werror "${fontes[@]}"

# An error caught is handled, reported or shown, never dropped silently: a catch with nothing
# in its braces (a comment saying why counts as something) is refused.
mapfile -t programa < <(git ls-files 'src/*.cpp' 'src/*.h' 'host/*.cpp' 'host/*.h' 'tools/*.cpp' 'tools/*.h')
python3 - "${programa[@]}" <<'PY'
import re, sys
vazio = re.compile(r'catch\s*\([^()]*\)\s*\{\s*\}')
achados = []
for f in sys.argv[1:]:
    texto = open(f, encoding='utf-8').read()
    for m in vazio.finditer(texto):
        achados.append(f'{f}:{texto.count(chr(10), 0, m.start()) + 1}: empty catch')
print('\n'.join(achados) or 'empty catch: none')
sys.exit(1 if achados else 0)
PY

# Threads that touch Qt are QThreads: on Windows (MinGW) a std::thread that used Qt's SQL crashes
# at its end in Qt's clean-up of threads it did not start. Linux-only tests may keep theirs.
if git grep -nE '^[^/]*std::thread' -- 'src' 'host' 'tests' ':!tests/labels/ImpressorasLinuxTest.cpp'; then
  echo "check-style: std::thread above: use QThread::create (see the comment in this script)" >&2
  exit 1
fi

# The station's layers by what their files include, not only by what they link.
python3 "$here/scripts/check-layers.py" "$here"

if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-style: no $build/compile_commands.json (configure the build first)" >&2
  exit 2
fi
mapfile -t unidades < <(git ls-files 'src/*.cpp' 'host/*.cpp')
echo "clang-tidy: ${#unidades[@]} files"
# Paths are matched as patterns against the build's compile commands.
if ! run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${unidades[@]/#/$here/}" >"$build/clang-tidy.log" 2>&1; then
  grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u | head -100
  echo "clang-tidy: see $build/clang-tidy.log" >&2
  exit 1
fi
echo "clang-tidy: clean"
