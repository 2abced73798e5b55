#pragma once
#include "module/Nullable.h"
#include "shared/RotinasTexto.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Free routines every screen uses. Each one that touches the database runs one
// statement on the main connection and opens no transaction of its own.

QString NomeEstacao();
QString NomeEstacaoValidado();
// The station-name rules with their inputs given (environment value, computer name).
QString NomeEstacaoDe(const QString& clientName, const QString& computerName);
QString NomeEstacaoValidadoDe(const QString& clientName, const QString& computerName);

QDateTime DataHoraServidor();
int EmpresaSessao();
// Value of a column of the configuration row, with its database type; null without a row.
QVariant LeConfiguracao(const QString& coluna);
Nullable<QString> BuscaValorCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                                  const QVariant& valorChave, const QString& filtro);
double ProximoValorSequence(const QString& nomeSequence);
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const QVariant& valor);
// What a key of the IN-list holds in the main connection's current session, as the code that
// filled it names it (empty: unknown). Clearing or inserting under the key forgets it; so does
// a new session. A filler that finds its own name there may leave the key as it is.
QString ConteudoClausulaIn(int chave);
void MarcarConteudoClausulaIn(int chave, const QString& conteudo);
void SetarDataUtilizacaoLayout(double idLayout);

// Statement texts, as sent to the database (Oracle form).
namespace RotinasSql {
QString insereClausulaIn(const QVariant& valor); // raises "Tipo de dado inválido!"
QString buscaValorCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                        const QString& filtro);
} // namespace RotinasSql

// Raises AppError unless the text is a plain (optionally schema-qualified) identifier.
QString checkedIdentifier(const QString& name);
