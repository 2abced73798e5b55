/*
 * Draws a slaughter number ahead of its registration and tracks it as a row of
 * RESERVA_SEQUENCIA_ABATE, held while ID_REGISTRO_ABATE is set and free once it is null.
 * ReservarSequenciaAbate comes first and commits by itself, reusing a free row or inserting a new
 * one. TomarReservaSequencia then deletes the row inside the registration's transaction, and
 * LiberarReservaSequencia frees it if that transaction rolled back. These three find the row
 * through the key NumeracaoDoRegistro derives, so they need the same lot, parameters and date.
 * RemoverReservaDoRegistro goes by the registration's id alone.
 */
#include "station/ConsultasReservaSequencia.h"

#include "module/Falhas.h"
#include "module/Transacao.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasComum.h"
#include "station/ConsultasLote.h"
#include "station/RegrasLote.h"

#include <algorithm>

namespace Consultas {

namespace {

// Starts with AND, so it has to follow an existing condition (hence the WHERE 1 = 1 in some
// statements), and it needs the table aliased as R. Its three names are bound by bindNumeracao.
const QString chaveNumeracao = QStringLiteral("   AND R.DATA_ABATE = :DATA_ABATE\n"
                                              "   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                              "   AND R.ID_LOTE_SEQUENCIA = :ID_LOTE_SEQUENCIA\n");

// ID_LOTE_SEQUENCIA is the lot of the numbering, 0 when the day is numbered as a whole; it is a
// different column from ID_LOTE_ABATE, the lot of the animal. A 0 is bound rather than null
// because an equality with null would match no row.
void bindNumeracao(Query& q, const NumeracaoAbate& n) {
    bindData(q, "DATA_ABATE", n.dataAbate);
    q.bind("CODIGO_EMPRESA", n.codigoEmpresa);
    q.bind("ID_LOTE_SEQUENCIA", n.idLote);
}

// The lot's row for the short step only: two stations cannot both take its last head. On
// PostgreSQL the weaker lock, which a registration's foreign key check (KEY SHARE) does not wait
// for: the lot's own registrations in flight never hold it up.
void Q_BloqueiaLoteReserva(double idLoteAbate) {
    const QString sql = QStringLiteral("SELECT L.ID_LOTE_ABATE\n"
                                       "  FROM VORTA_PEC.LOTE_ABATE L\n"
                                       " WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
                                       "   FOR UPDATE");
    Query q(DBXConnection(), sql);
    q.setPostgresSql(QString(sql).replace(QStringLiteral("FOR UPDATE"), QStringLiteral("FOR NO KEY UPDATE")));
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    // The row's content is not used, just its lock, which lasts until the transaction ends.
    // Outside a transaction it would protect nothing.
    q.exec();
}

struct CabecasReservadas {
    double cabecas = 0, abatidas = 0, reservadas = 0;
};

// Heads of the lot, its registrations of every date and the numbers held for it by stations
// still at work (an abandoned one no longer counts).
CabecasReservadas Q_CabecasLoteReservadas(double idLoteAbate) {
    // One statement gives the three counts one snapshot: a registration that commits meanwhile,
    // removing its reservation, is seen either as reserved or as registered, not as both or
    // neither. A lot without LOTE_ABATE_CURRAL rows has 0 heads and so counts as used up.
    const QString sql =
        QStringLiteral("SELECT (SELECT COALESCE(SUM(LC.QUANTIDADE), 0) FROM VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
                       "         WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE) CABECAS,\n"
                       "       (SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R\n"
                       "         WHERE R.ID_LOTE_ABATE = :ID_LOTE_ABATE) ABATIDAS,\n"
                       "       (SELECT COUNT(*) FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE S\n"
                       "         WHERE S.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
                       "           AND S.ID_REGISTRO_ABATE IS NOT NULL\n"
                       "           AND S.DATA_RESERVA >= %1) RESERVADAS\n"
                       "  FROM DUAL");
    // Oracle date arithmetic is in days, so 60 / 86400 is one minute; PostgreSQL gets an interval
    // instead. The age is measured on the database's clock, which also wrote DATA_RESERVA, so the
    // stations' clocks play no part.
    Query q(DBXConnection(), sql.arg(QStringLiteral("SYSDATE - :SEGUNDOS / 86400")));
    q.setPostgresSql(
        sql.arg(QStringLiteral("LOCALTIMESTAMP(0) - CAST(:SEGUNDOS AS INTEGER) * INTERVAL '1 second'")));
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    q.bind("SEGUNDOS", SegundosReservaAbandonada);
    q.exec();
    return {q.number("CABECAS"), q.number("ABATIDAS"), q.number("RESERVADAS")};
}

// Numbers of the numbering free again (their registration rolled back) or abandoned (held by a
// station that dropped between the steps), lowest first, locked; a number another station's
// registration is taking right now stays locked by it and is skipped, never waited for.
QList<double> Q_ReservasLivres(const NumeracaoAbate& n) {
    const QString sql = QStringLiteral("SELECT R.SEQUENCIA_ABATE\n"
                                       "  FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE R\n"
                                       " WHERE 1 = 1\n") +
                        chaveNumeracao +
                        QStringLiteral("   AND (R.ID_REGISTRO_ABATE IS NULL OR R.DATA_RESERVA < %1)\n"
                                       " ORDER BY R.SEQUENCIA_ABATE\n"
                                       "   FOR UPDATE SKIP LOCKED");
    Query q(DBXConnection(), sql.arg(QStringLiteral("SYSDATE - :SEGUNDOS / 86400")));
    q.setPostgresSql(
        sql.arg(QStringLiteral("LOCALTIMESTAMP(0) - CAST(:SEGUNDOS AS INTEGER) * INTERVAL '1 second'")));
    bindNumeracao(q, n);
    q.bind("SEGUNDOS", SegundosReservaAbandonada);
    q.exec();
    // The rows returned stay locked until the transaction ends, including those the caller does
    // not use. A simultaneous draw of the same numbering that is not waiting on the same lot skips
    // them and goes on to a new number.
    QList<double> r;
    for (; !q.eof(); q.next())
        r.append(q.number("SEQUENCIA_ABATE"));
    return r;
}

// Whether a registration holds the number already (written by something that does not draw here,
// or while the reservation was abandoned).
bool Q_SequenciaRegistrada(const NumeracaoAbate& n, double seq) {
    // Company 0 stands for the numbering shared by the companies, so the second half of the OR
    // then switches the company test off.
    Query q(DBXConnection(),
            QStringLiteral("SELECT COUNT(*) QTD FROM VORTA_PEC.REGISTRO_ABATE R\n"
                           " WHERE R.DATA_ABATE = :DATA_ABATE\n"
                           "   AND R.SEQUENCIA_ABATE = :SEQUENCIA_ABATE\n"
                           "   AND (R.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)"));
    bindData(q, "DATA_ABATE", n.dataAbate);
    q.bind("SEQUENCIA_ABATE", seq);
    q.bind("CODIGO_EMPRESA", n.codigoEmpresa);
    q.exec();
    return q.number("QTD") > 0;
}

// Meant for a row that Q_ReservasLivres has just locked, so the delete does not wait. If the row
// stayed, later draws would find it and reject it again.
void Q_ApagaReserva(const NumeracaoAbate& n, double seq) {
    Query q(DBXConnection(), QStringLiteral("DELETE FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE R\n"
                                            " WHERE R.SEQUENCIA_ABATE = :SEQUENCIA_ABATE\n") +
                                 chaveNumeracao);
    bindNumeracao(q, n);
    q.bind("SEQUENCIA_ABATE", seq);
    q.exec();
}

// Overwriting the holder is what tells the former one that an abandoned number is gone: its
// TomarReservaSequencia no longer finds its own id on the row. The new DATA_RESERVA starts the 60
// seconds again for the new holder.
void Q_TomaReserva(const NumeracaoAbate& n, double seq, double idRegistro, double idLote) {
    Query q(DBXConnection(),
            QStringLiteral("UPDATE VORTA_PEC.RESERVA_SEQUENCIA_ABATE R\n"
                           "   SET ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE, ID_LOTE_ABATE = :ID_LOTE_ABATE,\n"
                           "       DATA_RESERVA = SYSDATE\n"
                           " WHERE R.SEQUENCIA_ABATE = :SEQUENCIA_ABATE\n") +
                chaveNumeracao);
    bindNumeracao(q, n);
    q.bind("SEQUENCIA_ABATE", seq);
    q.bind("ID_REGISTRO_ABATE", idRegistro);
    q.bind("ID_LOTE_ABATE", idLote);
    q.exec();
}

// Counts free and held rows alike and does not wait for locks. Null when the numbering has no
// reservation. A row another station has inserted but not committed is not seen, which is how two
// draws can arrive at the same number.
Nullable<double> Q_MaiorReserva(const NumeracaoAbate& n) {
    Query q(DBXConnection(), QStringLiteral("SELECT MAX(R.SEQUENCIA_ABATE) SEQUENCIA\n"
                                            "  FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE R\n"
                                            " WHERE 1 = 1\n") +
                                 chaveNumeracao);
    bindNumeracao(q, n);
    q.exec();
    return numero(q, "SEQUENCIA");
}

// If another station has the same key in an open transaction, this insert waits for it and then
// raises a unique violation, which ReservarSequenciaAbate answers with a new attempt.
void Q_InsereReserva(const NumeracaoAbate& n, double seq, double idRegistro, double idLote) {
    Query q(DBXConnection(),
            QStringLiteral(
                "INSERT INTO VORTA_PEC.RESERVA_SEQUENCIA_ABATE\n"
                "  (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_SEQUENCIA, SEQUENCIA_ABATE, ID_REGISTRO_ABATE,\n"
                "   ID_LOTE_ABATE, DATA_RESERVA)\n"
                "VALUES\n"
                "  (:DATA_ABATE, :CODIGO_EMPRESA, :ID_LOTE_SEQUENCIA, :SEQUENCIA_ABATE, "
                ":ID_REGISTRO_ABATE,\n"
                "   :ID_LOTE_ABATE, SYSDATE)"));
    bindNumeracao(q, n);
    q.bind("SEQUENCIA_ABATE", seq);
    q.bind("ID_REGISTRO_ABATE", idRegistro);
    q.bind("ID_LOTE_ABATE", idLote);
    q.exec();
}

} // namespace

NumeracaoAbate NumeracaoDoRegistro(const TRegistroAbate& reg, const TParametros& par,
                                   const QDate& dataAbate) {
    NumeracaoAbate n;
    n.dataAbate = dataAbate;
    n.codigoEmpresa = Regras::EmpresaSequencia(par);
    // In the per-lot mode the lot is part of the key, so reg.idLoteAbate must not change between
    // drawing the number and taking or freeing it: the later steps would look under another
    // numbering and find no row.
    n.idLote = Regras::SequenciaPorLote(par) ? reg.idLoteAbate.value_or(0) : 0;
    return n;
}

// Works in a fixed order: lock the lot, count its heads, look for a number to reuse, and compute a
// new one if there is none. The lot's lock has to precede the count, or two stations could both
// see the last head as free.
SituacaoReserva ReservarSequenciaAbate(TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate) {
    Database& db = DBXConnection();
    const NumeracaoAbate n = NumeracaoDoRegistro(reg, par, dataAbate);
    const double id = reg.idRegistroAbate.value_or(0);
    const double lote = reg.idLoteAbate.value_or(0);
    // Two stations drawing the same new number at once: the second meets the first's key, waits
    // for its short commit and draws again. Bounded: eight stations cannot collide this often.
    constexpr int Tentativas = 20;
    for (int tentativa = 1;; ++tentativa) {
        try {
            // Each attempt needs a transaction of its own: after a unique violation PostgreSQL
            // refuses further statements until the failed one is rolled back.
            if (db.inTransaction()) db.rollback();
            Transacao t(db);
            if (db.dialect() == SqlDialectKind::PostgreSQL) {
                // The step's commit does not wait for a disk flush: a reservation lost with the
                // server is found missing by its registration, which then draws again (and the
                // registration's own commit flushes it anyway).
                Query q(db,
                        QStringLiteral("SELECT set_config('synchronous_commit', 'off', true) X FROM DUAL"));
                // The last argument, true, limits the setting to this transaction, so the
                // registration's commit on the same connection keeps the normal setting.
                q.exec();
            }
            if (lote != 0) {
                Q_BloqueiaLoteReserva(lote);
                const CabecasReservadas c = Q_CabecasLoteReservadas(lote);
                // With 40 heads, 38 registered and 1 reserved, 39 < 40 lets the draw go on; the
                // next station then counts 40 and stops here. Nothing has been written yet, so
                // leaving without a commit loses nothing.
                if (c.abatidas + c.reservadas >= c.cabecas) return SituacaoReserva::LoteEsgotado;
            }
            double seq = 0;
            // Lowest first: with 12 and 15 free and 12 registered meanwhile, the row of 12 is
            // deleted and 15 is taken. seq stays 0 when no number can be reused.
            for (const double livre : Q_ReservasLivres(n)) {
                if (!Q_SequenciaRegistrada(n, livre)) {
                    seq = livre;
                    break;
                }
                Q_ApagaReserva(n, livre); // taken by a registration meanwhile: nothing to reuse
            }
            if (seq != 0) {
                Q_TomaReserva(n, seq, id, lote);
            } else {
                const double calculada = SequenciaCalculada(reg, par, dataAbate);
                if (calculada == 0) {
                    // Committed although nothing is reserved, so that the rows deleted in the loop
                    // above stay deleted.
                    t.commit();
                    AplicarSequenciaAbate(reg, 0);
                    return SituacaoReserva::SemSequencia;
                }
                // Registrations and reservations are both looked at, since a reserved number is
                // not registered yet. With 41 the highest registered, calculada is 42; if 42 and
                // 43 are reserved, 43 + 1 = 44 wins. Without reservations the second term is 1 and
                // 42 stands.
                seq = std::max(calculada, Q_MaiorReserva(n).value_or(0) + 1);
                Q_InsereReserva(n, seq, id, lote);
            }
            t.commit();
            // reg receives the number after the commit, so it does not carry one whose reservation
            // failed to be stored.
            AplicarSequenciaAbate(reg, seq);
            return SituacaoReserva::Reservada;
        } catch (const DbError& e) {
            // Just the collision on a key is tried again. Another database error, or a violation
            // on the twentieth attempt, goes to the caller.
            if (e.uniqueViolation() && tentativa < Tentativas) continue;
            throw;
        }
    }
}

// The age is not tested: a reservation older than 60 seconds is still good while nobody has taken
// it over. If a draw is taking it at this moment, the delete waits for that commit, then finds
// another id on the row and removes nothing, which gives false.
bool TomarReservaSequencia(const TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate) {
    const NumeracaoAbate n = NumeracaoDoRegistro(reg, par, dataAbate);
    Query q(DBXConnection(), QStringLiteral("DELETE FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE R\n"
                                            " WHERE R.SEQUENCIA_ABATE = :SEQUENCIA_ABATE\n"
                                            "   AND R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n") +
                                 chaveNumeracao);
    bindNumeracao(q, n);
    q.bind("SEQUENCIA_ABATE", reg.sequenciaAbate.value_or(0));
    q.bind("ID_REGISTRO_ABATE", reg.idRegistroAbate.value_or(0));
    q.exec();
    return q.numRowsAffected() > 0;
}

// The id in the condition protects a row already taken over: it belongs to another registration
// and is left as it is. DATA_RESERVA can keep its old value, because a row with a null
// ID_REGISTRO_ABATE is free whatever its age.
void LiberarReservaSequencia(const TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate) {
    const NumeracaoAbate n = NumeracaoDoRegistro(reg, par, dataAbate);
    Query q(DBXConnection(), QStringLiteral("UPDATE VORTA_PEC.RESERVA_SEQUENCIA_ABATE R\n"
                                            "   SET ID_REGISTRO_ABATE = NULL, ID_LOTE_ABATE = NULL\n"
                                            " WHERE R.SEQUENCIA_ABATE = :SEQUENCIA_ABATE\n"
                                            "   AND R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n") +
                                 chaveNumeracao);
    bindNumeracao(q, n);
    q.bind("SEQUENCIA_ABATE", reg.sequenciaAbate.value_or(0));
    q.bind("ID_REGISTRO_ABATE", reg.idRegistroAbate.value_or(0));
    q.exec();
}

// Needs no numbering, so the caller does not have to rebuild reg. A row that was taken over
// carries another id and is not touched; finding no row is not reported.
void RemoverReservaDoRegistro(double idRegistroAbate) {
    Query q(DBXConnection(), QStringLiteral("DELETE FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE\n"
                                            " WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"));
    q.bind("ID_REGISTRO_ABATE", idRegistroAbate);
    q.exec();
}

} // namespace Consultas
