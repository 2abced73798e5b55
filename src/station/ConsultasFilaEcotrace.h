#pragma once
// Statements of the traceability service's queue (VORTA_MAT.INTEGRACAO_PENDENTE) as people work
// it, on the main connection:
//  - Q_FilaEcotrace: the pending, refused and unanswered rows with their animal;
//  - Q_ContagemFilaEcotrace: rows per state (the dropped ones too);
//  - Q_ReenviaPendenteEcotrace: a refused or unanswered row goes back to the sender;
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

// False when the row is no longer refused or unanswered (someone else dealt with it).
bool Q_ReenviaPendenteEcotrace(double idIntegracaoPendente, const QString& usuario);
// The reason must pass Regras::ValidarMotivoDescarte (raises AppError with its message otherwise).
bool Q_DescartaPendenteEcotrace(double idIntegracaoPendente, const QString& motivo, const QString& usuario);

} // namespace Consultas
