/*
 * Keeps one process-wide table from upper-cased alias to a connection it does not own, so lookups
 * ignore case and registering an alias again replaces the earlier pointer.
 */
#include "traceability/UBancoAlias.h"

#include <QHash>

namespace {
QHash<QString, Database*>& tabela() {
    static QHash<QString, Database*> t;
    return t;
}
} // namespace

void BancoAlias::Registra(const QString& alias, Database* db) {
    tabela().insert(alias.toUpper(), db);
}

void BancoAlias::Remove(const QString& alias) {
    tabela().remove(alias.toUpper());
}

Database& BancoAlias::Banco(const QString& alias) {
    Database* db = tabela().value(alias.toUpper());
    if (!db) throw AppError(QStringLiteral("Alias de banco de dados não encontrado: %1").arg(alias));
    return *db;
}
