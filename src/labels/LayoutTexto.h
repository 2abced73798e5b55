#pragma once
#include "labels/U_EtiquetaZPLD7.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Fixed-field text label layouts: the layout's statement wrapped in a SELECT
// that pads and formats every field in the database, printed line by line.

// One field row of Q_Campos.
struct TCampoLayoutTexto {
    QVariant ordemRegistro; // R.ORDEM
    QVariant idLayoutExpCampo;
    QVariant idLayoutExpRegistro;
    QVariant ordem;
    QString tipo; // "V" = column of the layout statement, else constant text
    QString formato;
    QVariant tamanho;
    QString conteudo;
    QString nome;
};

// How a column of the layout statement is formatted.
enum class TTipoColunaLayout { Numero, DataHora, Texto, Outro };
TTipoColunaLayout tipoColunaLayout(QMetaType tipo);

// Appends field k (counted from 0) to the statement S under construction.
// tipoColuna is the type of the layout statement's column named by CONTEUDO
// (ignored for constant fields).
void MontarCampoLayoutTexto(const TCampoLayoutTexto& campo, TTipoColunaLayout tipoColuna, QString& S, int k);

namespace LayoutTexto {
// x as an SQL string literal.
QString literal(const QString& x);
// The final Oracle statement over the layout's statement.
QString sqlFinal(const QString& S, const QString& sqlLayout);
// The same for PostgreSQL, translated: the derived table is named and its
// columns are renamed to the names the first run reported, so the quoted
// column names of the fields resolve as they do on Oracle; text columns
// (by tipos) give NULL for an empty value, as Oracle stores no empty text.
QString sqlFinalPostgres(const QString& S, const QString& sqlLayout, const QStringList& colunas,
                         const QList<QMetaType>& tipos = {});
// The Q_Campos statement.
QString sqlCampos();
// The group of a result column: its name up to the first underscore.
QString grupo(const QString& coluna);
// One result row as output lines: consecutive columns of one group joined,
// each line trimmed of leading and trailing blanks.
QStringList linhas(const QStringList& colunas, const QStringList& textos);
} // namespace LayoutTexto

// Prints a text layout: Consulta holds the layout statement and the label
// parameters; its text is replaced by the generated statement. Database errors
// propagate before anything is written; port failures are raised with the
// platform's input/output text. The usage date is stamped after a successful close.
void ImprimirLayoutTexto(TConsultaEtiqueta& Consulta, const QString& Porta, double IdLayout);
