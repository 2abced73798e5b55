#pragma once
// Statements of the animal identification, one function per named query, on the main connection:
//  - the short-number lookups Q_14Digitos, Q_SISBOV, Q_SISBOVLote and BuscasNumeroCurto (the three
//    bound to a date, company and lot, for Regras::NormalizarCodigoLido);
//  - Q_VerificaDia (the document of a tag in the lot) and AplicarDocumento;
//  - Q_RegistroAbate (repeat checks by document and by tag), Q_Desclassificacao (pre-slaughter
//    anomalies), Q_VerificaDiaCurral (pen registration), Q_VerificaCracha,
//    Q_VerificaIdentificadorRFIDLote.
#include "module/Nullable.h"
#include "station/Registros.h"
#include "station/RegrasIdentificacao.h"
#include "station/RegrasLeitura.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Consultas {

Nullable<Regras::Linha14Digitos> Q_14Digitos(const QString& sisbov);
Nullable<Regras::LinhaSisbov> Q_SISBOV(const QDate& dataAbate, double empresa, const QString& sisbov);
Nullable<QString> Q_SISBOVLote(double idLote, const QString& sisbov);
Regras::BuscasNumeroCurto BuscasNumeroCurto(const QDate& dataAbate, double empresa, double idLote);

using Regras::LinhaDia;
Nullable<LinhaDia> Q_VerificaDia(double idLote, const QString& tag);
// ValidarBrinco step 5: the document's values into reg.DIA (all null without a document).
void AplicarDocumento(TRegistroAbate& reg, const Nullable<LinhaDia>& dia);

// Repeat checks. By document: registrations of the date with that ID_DIA (any lot).
bool Q_RegistroAbateDia(const QDate& dataAbate, double idDia);
// By tag: registrations of the date in the lot with that NUMERO_BRINCO; the lot's markers are
// never repeats (those its destination defines and those the station uses, `siglas`).
bool Q_RegistroAbateBrinco(const QDate& dataAbate, const QString& numeroBrinco, double idLote,
                           const TSiglaRastreabilidade& siglas);

// Pre-slaughter anomalies of the document that disqualify for the destination, one row per
// distinct motive and result.
using Regras::LinhaDesclassificacao;
QList<LinhaDesclassificacao> Q_Desclassificacao(double idLote, double idDia, const QString& siglaDestino);

// The pen registration of the animal before slaughter.
using Regras::LinhaDiaCurral;
Nullable<LinhaDiaCurral> Q_VerificaDiaCurral(double idLote, const QString& tag);

// True when the badge was already used on the slaughter date.
bool Q_VerificaCracha(const QString& cracha, const QDate& dataAbate);
// True when a registration of the lot already carries the RFID identifier.
bool Q_VerificaIdentificadorRFIDLote(const Nullable<double>& idLote, const Nullable<QString>& tagRFID);

// A tag without document in the lot, looked for elsewhere (so that the operator is told where it
// belongs). The tag matches a document whose number is the tag, the tag with the leading "0" of
// a 16-character number, or (a 6-character tag) whose characters 10–15 are the tag.
// Another lot of the slaughter date and company that holds the document (the first in schedule
// order), with whether it was registered today already.
Nullable<Regras::BrincoOutroLote> Q_BrincoOutroLote(const QDate& dataAbate, double empresa, double idLote,
                                                    const QString& tag);
// The latest registration of the tag (its number or its document) on another slaughter date.
Nullable<Regras::BrincoOutroDia> Q_BrincoOutroDia(const QDate& dataAbate, const QString& tag);

// Texts of the statements whose form differs from the plain reading of the documents (their
// equivalence is tested row by row against that reading).
namespace Sql {
QString Q_VerificaDia();
QString Q_SISBOVLote();
} // namespace Sql

} // namespace Consultas
