/*
 * Reads and changes the rows of VORTA_MAT.INTEGRACAO_PENDENTE for the people who work that queue.
 * Q_FilaEcotrace supplies the id and SITUACAO of each row shown, and a resend takes both back, so
 * a stale screen ends as JaTratado rather than as a change. SITUACAO is the state the functions
 * share: 'R' or 'V' returns to 'P' on a resend or becomes 'D' on a drop, after which the row
 * leaves the listing but is still counted. Each of the two writers works in its own Transacao and
 * reads numRowsAffected to learn whether the row was still in a state it may change.
 */
#include "station/ConsultasFilaEcotrace.h"

#include "module/Errors.h"
#include "module/Transacao.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasComum.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

namespace Consultas {

QList<Regras::LinhaFilaEcotrace> Q_FilaEcotrace() {
    Query q(DBXConnection(),
            QStringList{
                QStringLiteral("SELECT P.ID_INTEGRACAO_PENDENTE, P.SITUACAO, P.TENTATIVAS, P.SEM_RESPOSTA,"),
                QStringLiteral("       P.MENSAGEM, P.IDENTIFICADOR, P.DATA_GRAVACAO, P.ID_REGISTRO_ABATE,"),
                QStringLiteral("       R.SEQUENCIA_ABATE, R.NUMERO_BRINCO, R.DATA_ABATE, L.NUMERO_LOTE"),
                QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_PENDENTE P"),
                // A row whose registration went (a plant without the cascade) is still work to see.
                QStringLiteral(
                    "  LEFT JOIN VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = P.ID_REGISTRO_ABATE"),
                QStringLiteral("  LEFT JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"),
                QStringLiteral(" WHERE P.SITUACAO IN ('R', 'V', 'P')"),
                QStringLiteral(" ORDER BY CASE P.SITUACAO WHEN 'R' THEN 1 WHEN 'V' THEN 2 ELSE 3 END,"),
                QStringLiteral("          P.ID_INTEGRACAO_PENDENTE"),
            });
    q.exec();
    QList<Regras::LinhaFilaEcotrace> fila;
    for (; !q.eof(); q.next()) {
        Regras::LinhaFilaEcotrace l;
        l.idIntegracaoPendente = q.number(QStringLiteral("ID_INTEGRACAO_PENDENTE"));
        l.situacao = q.text(QStringLiteral("SITUACAO"));
        l.tentativas = int(q.number(QStringLiteral("TENTATIVAS")));
        l.semResposta = int(q.number(QStringLiteral("SEM_RESPOSTA")));
        l.mensagem = q.text(QStringLiteral("MENSAGEM"));
        l.identificador = q.text(QStringLiteral("IDENTIFICADOR"));
        l.dataGravacao = q.asDateTime(QStringLiteral("DATA_GRAVACAO")).value_or(QDateTime());
        l.idRegistroAbate = q.number(QStringLiteral("ID_REGISTRO_ABATE"));
        // Sequence and lot number go through numero, which can give null: the left joins leave
        // both columns NULL when the registration or its lot is missing, and that must not read as
        // number 0.
        l.sequenciaAbate = numero(q, QStringLiteral("SEQUENCIA_ABATE"));
        l.brinco = q.text(QStringLiteral("NUMERO_BRINCO"));
        l.numeroLote = numero(q, QStringLiteral("NUMERO_LOTE"));
        // Without a joined registration there is no date, and dataAbate keeps its default.
        if (const auto d = q.asDateTime(QStringLiteral("DATA_ABATE"))) l.dataAbate = d->date();
        fila << l;
    }
    return fila;
}

Regras::ContagemFila Q_ContagemFilaEcotrace() {
    Query q(DBXConnection(),
            QStringLiteral("SELECT SITUACAO, COUNT(*) AS QTD FROM VORTA_MAT.INTEGRACAO_PENDENTE\n"
                           " WHERE SITUACAO IN ('P', 'R', 'V', 'D')\n"
                           " GROUP BY SITUACAO"));
    q.exec();
    Regras::ContagemFila c;
    // GROUP BY gives no row for a state that has none, so that state's count stays as ContagemFila
    // starts it.
    for (; !q.eof(); q.next())
        Regras::ContarSituacao(c, q.text(QStringLiteral("SITUACAO")), int(q.number(QStringLiteral("QTD"))));
    return c;
}

TResultadoReenvio Q_ReenviaPendenteEcotrace(double idIntegracaoPendente, const QString& situacaoVista,
                                            const QString& usuario) {
    // The result starts as JaTratado, so a bare "return r" below means that the row was not in the
    // state shown.
    TResultadoReenvio r;
    if (!Regras::PodeTratarNaFila(situacaoVista)) return r;
    Database& db = DBXConnection();
    Transacao t(db);
    // Held until the commit: the state checked is the state changed, and no other station
    // sends it again or drops it meanwhile.
    Query trava(db, QStringList{
                        QStringLiteral("SELECT SITUACAO, ID_REGISTRO_ABATE, JSON_ENVIO"),
                        QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_PENDENTE"),
                        QStringLiteral(" WHERE ID_INTEGRACAO_PENDENTE = :ID_INTEGRACAO_PENDENTE"),
                        QStringLiteral("   FOR UPDATE"),
                    });
    trava.bind(QStringLiteral("ID_INTEGRACAO_PENDENTE"), idIntegracaoPendente);
    trava.exec();
    // The lock may have waited for another station's commit, so the state is compared only now. A
    // row that went meanwhile gives an empty result and ends the same way.
    if (trava.isEmpty() || trava.text(QStringLiteral("SITUACAO")) != situacaoVista) return r;
    const double idRegistro = trava.number(QStringLiteral("ID_REGISTRO_ABATE"));
    const QString anterior = trava.text(QStringLiteral("JSON_ENVIO"));

    // The lot as the registration holds it now: a registration moved to another lot is
    // correlated with that one.
    Query reg(db, QStringLiteral("SELECT ID_LOTE_ABATE FROM VORTA_PEC.REGISTRO_ABATE\n"
                                 " WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"));
    reg.bind(QStringLiteral("ID_REGISTRO_ABATE"), idRegistro);
    reg.exec();
    if (reg.isEmpty()) {
        r.resultado = TReenvioFila::RegistroInexistente;
        return r;
    }
    const Nullable<double> idLote = numero(reg, QStringLiteral("ID_LOTE_ABATE"));
    TRequisicaoCorrelacionamento req;
    try {
        // Thrown to the catch just below, so a registration without a lot is reported as
        // FalhaMontagem with this text. The cast to qint64 keeps the id whole: as a double,
        // 1234567 would print as 1.23457e+06.
        if (!idLote) throw AppError(QStringLiteral("O registro %1 está sem lote.").arg(qint64(idRegistro)));
        // Built on the same connection, hence inside the transaction that holds the row. Only an
        // AppError becomes a result; another exception type passes to the caller.
        req = MontaCorrelacionamentoEcotrace(db, *idLote, idRegistro);
    } catch (const AppError& e) {
        // The transaction goes back untouched (after a database error it cannot go on anyway).
        r.resultado = TReenvioFila::FalhaMontagem;
        r.mensagem = e.message();
        return r;
    }

    // SEM_RESPOSTA starts again from 0 while TENTATIVAS keeps its count. The new note goes in
    // front of the old MENSAGEM, so the latest resend reads first.
    Query q(db, QStringList{
                    QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_PENDENTE"),
                    QStringLiteral("   SET SITUACAO = 'P', SEM_RESPOSTA = 0,"),
                    QStringLiteral("       JSON_ENVIO = :JSON_ENVIO, IDENTIFICADOR = :IDENTIFICADOR,"),
                    QStringLiteral("       MENSAGEM = :NOTA || COALESCE(MENSAGEM, '')"),
                    QStringLiteral(" WHERE ID_INTEGRACAO_PENDENTE = :ID_INTEGRACAO_PENDENTE"),
                    QStringLiteral("   AND SITUACAO = :SITUACAO"),
                });
    q.bind(QStringLiteral("JSON_ENVIO"), req.payload);
    // Only the stored copy is cut to 500 characters; the result returned below carries the whole
    // identifier.
    q.bind(QStringLiteral("IDENTIFICADOR"), req.identificador.left(500));
    q.bind(QStringLiteral("NOTA"), Regras::NotaReenvio(usuario, DataHoraServidor()));
    q.bind(QStringLiteral("ID_INTEGRACAO_PENDENTE"), idIntegracaoPendente);
    q.bind(QStringLiteral("SITUACAO"), situacaoVista);
    q.exec();
    // Leaves without a commit, so neither the new request nor the note stays.
    if (q.numRowsAffected() != 1) return r;
    t.commit();
    r.resultado = TReenvioFila::Reenviado;
    r.identificador = req.identificador;
    // An exact text comparison with the request read under the lock: a registration moved to
    // another lot shows up here when that alters the payload.
    r.requisicaoMudou = req.payload != anterior;
    return r;
}

bool Q_DescartaPendenteEcotrace(double idIntegracaoPendente, const QString& motivo, const QString& usuario) {
    // Checked before the database is touched; an unacceptable reason raises and changes nothing.
    if (const QString erro = Regras::ValidarMotivoDescarte(motivo); !erro.isEmpty()) throw AppError(erro);
    Database& db = DBXConnection();
    // The condition accepts 'R' or 'V', whichever the row holds now, since no seen state is passed
    // in. A row already back in 'P' or dropped in 'D' does not match.
    Query q(db, QStringList{
                    QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_PENDENTE"),
                    QStringLiteral("   SET SITUACAO = 'D', MOTIVO_DESCARTE = :MOTIVO_DESCARTE,"),
                    QStringLiteral("       USUARIO_DESCARTE = :USUARIO_DESCARTE, DATA_DESCARTE = SYSDATE"),
                    QStringLiteral(" WHERE ID_INTEGRACAO_PENDENTE = :ID_INTEGRACAO_PENDENTE"),
                    QStringLiteral("   AND SITUACAO IN ('R', 'V')"),
                });
    q.bind(QStringLiteral("MOTIVO_DESCARTE"), motivo.trimmed());
    bindTexto(q, QStringLiteral("USUARIO_DESCARTE"), usuario.trimmed().left(64));
    q.bind(QStringLiteral("ID_INTEGRACAO_PENDENTE"), idIntegracaoPendente);
    Transacao t(db);
    q.exec();
    // False means the row was gone or no longer 'R' or 'V'; the commit that follows then has no
    // change to keep.
    const bool feito = q.numRowsAffected() == 1;
    t.commit();
    return feito;
}

} // namespace Consultas
