#pragma once
// The slaughter sequence drawn apart from the registration (VORTA_PEC.RESERVA_SEQUENCIA_ABATE).
//
// The next sequence is the highest registered + 1. Drawn inside the registration's transaction,
// two stations would draw the same number unless one waited for the other's commit, and that
// transaction also waits on the traceability service: one slow call held every station of the
// plant (or of the lot). So the number is drawn first in a short transaction of its own that
// leaves a row here (a primary key per numbering and number: two stations drawing at once
// collide on it for a few milliseconds and the second draws again), and the registration's
// transaction takes that row (a row lock for as long as it runs) and removes it with its commit.
// The unique keys of REGISTRO_ABATE stay the last guard of the sequence and of the document: a
// second writer of the same key waits only for that key's holder.
//
// No number is lost: a registration that rolls back frees its row, and the next draw takes the
// lowest freed number before a new one. A station that drops between the steps leaves its row
// held but unlocked; after SegundosReservaAbandonada a draw of the same numbering takes it over
// (the delay leaves a station whose connection dropped after the service took the correlation
// time to write that registration again under its number, ConsultasRegistroPerdido.h).
#include "station/Registros.h"

#include <QDate>

namespace Consultas {

constexpr int SegundosReservaAbandonada = 60;

// The numbering a registration draws from: the day's (of the company, or of every company) or,
// in the per-lot mode, its lot's.
struct NumeracaoAbate {
    QDate dataAbate;
    double codigoEmpresa = 0; // 0: every company's numbers
    double idLote = 0;        // 0: the day's numbering
};
NumeracaoAbate NumeracaoDoRegistro(const TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate);

enum class SituacaoReserva {
    Reservada,    // reg.sequenciaAbate holds the number, reserved for reg.idRegistroAbate
    SemSequencia, // the parameters give 0 (a lot outside the day's orders): nothing reserved
    LoteEsgotado  // the lot's heads are registered or drawn already
};

// The short step, committed before it returns: for reg.idRegistroAbate (already drawn), a lot
// that still has a head free (the lot's row locked meanwhile, so two stations cannot both take its
// last head), then the lowest freed or abandoned number of the numbering, or else one above every
// number registered or drawn. Sets reg.sequenciaAbate (and the tag where the installation
// identifies animals by their sequence). Rolls back whatever transaction the connection has open.
SituacaoReserva ReservarSequenciaAbate(TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate);

// Inside the registration's transaction: removes the reservation of reg's number, which stays
// locked until commit (gone) or rollback (back, held). False when it is no longer reg's (it was
// taken over as abandoned): draw again.
bool TomarReservaSequencia(const TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate);

// After the registration's transaction rolled back, outside any transaction: reg's number is
// free for the next draw.
void LiberarReservaSequencia(const TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate);

// Inside the transaction that writes a lost registration again: its reservation, if still its own.
void RemoverReservaDoRegistro(double idRegistroAbate);

} // namespace Consultas
