#pragma once
#include "module/Database.h"

#include <QString>
#include <QVariant>

// Call-log rows that could not be written (the database was away during the attempt) wait in a
// file of the station's local log folder, in order, and go into the call log the next time a
// connection that is not inside a transaction writes one (or the station starts): the plant's
// log then tells the whole story of an outage, not only the local file. A row is written with
// the time of its attempt, not of its late arrival.
namespace FilaLogEcotrace {

// One row: the binds of the log statement, by name (a null QVariant: NULL).
struct Linha {
    int idIntegracaoRecurso = 0;
    QString datahora, identificador, situacao, jsonEnvio, mensagemRetorno;
    QVariant jsonRetorno; // null: NULL
    int chave = 0;
};

// Writes one row through `sql` (the log statement) on db, binding it by name; raises on failure.
void Grava(Database& db, const QString& sql, const Linha& l);
// ecotrace-log-pendente.jsonl in LogLocal::pasta().
QString Arquivo();
// Appends a row. Never raises (a failure is written to the local log).
void Enfileira(const Linha& l);
// Writes the waiting rows through `sql` (the log statement) on db, oldest first, each committed
// on its own; stops at the first failure and keeps that row and the rest. Does nothing inside a
// transaction (a rollback would lose the rows). Returns how many were written. Never raises.
int Descarrega(Database& db, const QString& sql);
// Rows waiting.
int Pendentes();

} // namespace FilaLogEcotrace
