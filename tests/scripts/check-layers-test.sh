#!/usr/bin/env bash
# The layer check finds a widget, SQL or database routine reached through a shared header, and
# passes the same tree without it.
set -euo pipefail
check="$1"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/src/station" "$root/src/shared" "$root/src/module" "$root/src/labels"
cat >"$root/src/station/RegrasExemplo.h" <<'H'
#pragma once
#include "shared/Comum.h"
#include <QString>
H
cat >"$root/src/station/DialogoEstacaoExemplo.cpp" <<'H'
#include "station/RegrasExemplo.h"
H
echo '#pragma once' >"$root/src/shared/Comum.h"
cat >"$root/src/labels/PortaImpressao.cpp" <<'H'
#include "labels/PortaImpressao.h"
H
echo '#pragma once' >"$root/src/labels/PortaImpressao.h"
echo '#pragma once' >"$root/src/labels/PreviaZpl.h"
python3 "$check" "$root" >/dev/null || { echo "a clean tree was refused"; exit 1; }

expect() { # <what> <line the report must hold>
  local out
  if out=$(python3 "$check" "$root"); then echo "not found: $1"; exit 1; fi
  grep -qF -- "$2" <<<"$out" || { echo "$1: report lacks '$2':"; echo "$out"; exit 1; }
}
# A widget through a shared header: both the rule and the model that includes it are refused.
echo '#include <QLabel>' >>"$root/src/shared/Comum.h"
expect "widget in a rule" "src/station/RegrasExemplo.h (rules): includes QtWidgets <QLabel> through station/RegrasExemplo.h -> shared/Comum.h"
expect "widget in the model" "src/station/DialogoEstacaoExemplo.cpp (model): includes QtWidgets <QLabel>"
# SQL in a rule (allowed in the model).
echo '#pragma once' >"$root/src/shared/Comum.h"
echo '#include <QtSql/QSqlQuery>' >>"$root/src/shared/Comum.h"
expect "SQL in a rule" "(rules): includes QtSql <QtSql/QSqlQuery>"
# A database routine's header reached from a rule.
echo '#pragma once' >"$root/src/shared/Comum.h"
echo '#pragma once' >"$root/src/module/Database.h"
echo '#include "module/Database.h"' >>"$root/src/shared/Comum.h"
expect "database routine in a rule" "includes module/Database.h through station/RegrasExemplo.h -> shared/Comum.h"
# The labels' output part reaching their drawing part, and a drawing header in the model.
echo '#pragma once' >"$root/src/shared/Comum.h"
python3 "$check" "$root" >/dev/null || { echo "a clean tree with labels was refused"; exit 1; }
echo '#include "labels/PreviaZpl.h"' >>"$root/src/labels/PortaImpressao.h"
expect "drawing in the label output" "src/labels/PortaImpressao.cpp (label output): includes labels/PreviaZpl.h through labels/PortaImpressao.cpp -> labels/PortaImpressao.h"
echo '#include "labels/PreviaZpl.h"' >>"$root/src/station/DialogoEstacaoExemplo.cpp"
expect "label drawing in the model" "src/station/DialogoEstacaoExemplo.cpp (model): includes labels/PreviaZpl.h"
echo "layer check: every fault found"
