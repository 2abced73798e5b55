#pragma once
// Statements of the lot and shift summary, on the main connection. Set-based (one grouped
// statement per part, no row limit), so every station of the line sees the same figures:
//  - Q_ResumoLotes: registrations per lot, by classification result, sequences, hide labels;
//  - Q_ResumoMotivos: disqualification motives (VORTA_PEC.HISTORICO_ANOMALIA) by animals;
//  - Q_ResumoServico: the outbox rows of these registrations by state;
//  - Q_ResumoReimpressoes: the label reprints of these registrations per lot, from every station;
//  - ResumoLote / ResumoTurno: the three as one page's data.
// A lot's summary takes its registrations whatever their date; a shift's, the company's
// registrations of one slaughter date (see RegrasResumoAbate.h).
#include "station/RegrasResumoAbate.h"

#include <QDate>
#include <QList>

namespace Consultas {

struct FiltroResumo {
    double empresa = 0;
    Nullable<double> idLoteAbate; // set: the lot; null: the shift of dataAbate
    QDate dataAbate;
};

QList<Regras::LinhaResumoLote> Q_ResumoLotes(const FiltroResumo& f);
QList<Regras::MotivoResumo> Q_ResumoMotivos(const FiltroResumo& f);
// Raises when the outbox is not installed.
Regras::ContagemFila Q_ResumoServico(const FiltroResumo& f);
// Per lot: ID_LOTE_ABATE with reimpressoesIdentificacao and reimpressoesCouro set (lots without
// reprints are left out). Raises when VORTA_MAT.REIMPRESSAO_ETIQUETA is not installed.
QList<Regras::LinhaResumoLote> Q_ResumoReimpressoes(const FiltroResumo& f);

Regras::ResumoAbate ResumoLote(double empresa, double idLoteAbate, const QDate& dataAbate);
Regras::ResumoAbate ResumoTurno(double empresa, const QDate& dataAbate);

} // namespace Consultas
