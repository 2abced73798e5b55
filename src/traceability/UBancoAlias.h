#pragma once
#include "module/Database.h"

#include <QString>

// Database alias names: objects of the service client bound "by alias" reach
// their connection through here. The owner of a connection registers it and
// removes it before freeing it.
namespace BancoAlias {
void Registra(const QString& alias, Database* db);
void Remove(const QString& alias);
// Raises AppError when the alias is not registered.
Database& Banco(const QString& alias);
} // namespace BancoAlias
