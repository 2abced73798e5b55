#pragma once
// Statements of the traceability service's queue (VORTA_MAT.INTEGRACAO_PENDENTE) as people work
// it, on the main connection:
//  - Q_FilaEcotrace: the pending, refused and unanswered rows with their animal;
//  - Q_ContagemFilaEcotrace: rows per state (the dropped ones too);
//  - Q_ReenviaPendenteEcotrace: a refused or unanswered row goes back to the sender with its
//    request built again from the plant's rows as they are now (corrected since);
//  - Q_DescartaPendenteEcotrace: a refused or unanswered row is dropped with its reason, who and
//    when; the row stays (state 'D') as the record of it.
// Each change commits on its own and touches the row only in the state the person saw.
#include "station/RegrasFilaEcotrace.h"

#include <QList>
#include <QString>

namespace Consultas {

// Refused first, then unanswered, then pending; oldest first within each.
QList<Regras::LinhaFilaEcotrace> Q_FilaEcotrace();
// Raises when the outbox is not installed.
Regras::ContagemFila Q_ContagemFilaEcotrace();

enum class TReenvioFila {
    Reenviado,           // rebuilt and back to the sender
    JaTratado,           // no longer in the state shown (or gone): someone else dealt with it
    RegistroInexistente, // its registration is no longer in the plant: nothing to rebuild from
    FalhaMontagem        // the request could not be built from the current rows
};
struct TResultadoReenvio {
    TReenvioFila resultado = TReenvioFila::JaTratado;
    QString mensagem;             // why it could not be rebuilt
    QString identificador;        // the rebuilt request's
    bool requisicaoMudou = false; // the rebuilt request differs from the stored one
};
// The row's request is rebuilt (MontaCorrelacionamentoEcotrace) from its registration's current
// rows, stored, and the row goes back to 'P', all in one transaction and only while the row is
// still in situacaoVista ('R' or 'V'); anything else leaves the row as it was.
TResultadoReenvio Q_ReenviaPendenteEcotrace(double idIntegracaoPendente, const QString& situacaoVista,
                                            const QString& usuario);
// The reason must pass Regras::ValidarMotivoDescarte (raises AppError with its message otherwise).
bool Q_DescartaPendenteEcotrace(double idIntegracaoPendente, const QString& motivo, const QString& usuario);

} // namespace Consultas
