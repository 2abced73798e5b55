#pragma once
// A registration lost with its transaction after the traceability service may have taken its
// correlation (the database connection dropped between the service's answer and the commit).
//
// The service then may hold (lot, sequence) for this animal while the plant holds nothing, and
// the next sequence drawn (the highest registered + 1) would give that very sequence to another
// animal: a correlation at the service for an animal the plant does not hold under it. The
// service's messages cannot change and have no cancellation of a correlation, so the plant side
// is put right instead: the registration exactly as it was being written (row, history rows, the
// correlation's text when its fate was unknown) is kept in a file of the station's own folder,
// written before anything else is tried, so that neither a database still away nor a station
// that stops loses it. As soon as the database answers (at once, the station's timer, its start,
// or the next F12, which waits for it) the registration is written again under the same id and
// sequence: the plant then holds the animal under the sequence the service may hold, the
// sequence cannot go to anyone else (it is registered), and an unknown fate goes on through the
// outbox. Only when the plant can no longer take it (another station registered that sequence or
// that document while the database was away for this one) is it left to people: the entry stays,
// marked, on the station's indicator and in its log until someone deals with it.
#include "module/Nullable.h"
#include "station/ConsultasConfirmacao.h"
#include "station/RegrasConfirmacao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace Consultas {

struct RegistroPerdido {
    double idRegistroAbate = 0;
    double idLoteAbate = 0;
    double sequenciaAbate = 0;
    QDate dataAbate;
    QString brinco;
    Nullable<double> idDIA;
    QString lote;                            // the lot as the screen shows it, for the messages
    QList<ValorRegistro> valores;            // Q_InsereRegistro's binds
    QList<Regras::LinhaHistorico> historico; // its history rows
    // The correlation's fate is unknown (no answer): it goes to the outbox with the registration.
    bool incerta = false;
    int codigoEmpresa = 0;
    QString identificador;
    QString payload;
    QString conflito; // not empty: the plant cannot take it any more (why), left to people
};

// The station's file of lost registrations: registros-perdidos.json in the local log folder
// (LogLocal::pasta()). Read tolerates a missing file (nothing lost); Grava raises AppError when the
// file cannot be written and removes it when the list is empty.
QString ArquivoRegistrosPerdidos();
QList<RegistroPerdido> LeRegistrosPerdidos();
void GravaRegistrosPerdidos(const QList<RegistroPerdido>& lista);

enum class SituacaoRefeito {
    Gravado,   // written again, committed
    JaGravado, // the lost commit had reached the database after all
    Conflito   // the sequence or the document is registered to another registration
};
struct ResultadoRefeito {
    SituacaoRefeito situacao = SituacaoRefeito::Gravado;
    QString conflito; // Conflito: why
};

// Writes a lost registration again in one transaction, removing the reservation of its number
// (still held for it unless abandoned long enough to be taken over); `naTransacao` runs inside it before the
// commit (the outbox row of an unknown fate). Raises the database's error when it cannot reach it.
ResultadoRefeito RefazerRegistroPerdido(const RegistroPerdido& r, const TParametros& par,
                                        const std::function<void()>& naTransacao = {});

} // namespace Consultas
