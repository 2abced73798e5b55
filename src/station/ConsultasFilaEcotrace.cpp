#include "station/ConsultasFilaEcotrace.h"

#include "module/Errors.h"
#include "module/Transacao.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasComum.h"

namespace Consultas {

QList<Regras::LinhaFilaEcotrace> Q_FilaEcotrace() {
    Query q(
        DBXConnection(),
        QStringList{
            QStringLiteral("SELECT P.ID_INTEGRACAO_PENDENTE, P.SITUACAO, P.TENTATIVAS, P.SEM_RESPOSTA,"),
            QStringLiteral("       P.MENSAGEM, P.IDENTIFICADOR, P.DATA_GRAVACAO, P.ID_REGISTRO_ABATE,"),
            QStringLiteral("       R.SEQUENCIA_ABATE, R.NUMERO_BRINCO, R.DATA_ABATE, L.NUMERO_LOTE"),
            QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_PENDENTE P"),
            QStringLiteral("  JOIN VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = P.ID_REGISTRO_ABATE"),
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
        l.sequenciaAbate = numero(q, QStringLiteral("SEQUENCIA_ABATE"));
        l.brinco = q.text(QStringLiteral("NUMERO_BRINCO"));
        l.numeroLote = numero(q, QStringLiteral("NUMERO_LOTE"));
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
    for (; !q.eof(); q.next())
        Regras::ContarSituacao(c, q.text(QStringLiteral("SITUACAO")), int(q.number(QStringLiteral("QTD"))));
    return c;
}

bool Q_ReenviaPendenteEcotrace(double idIntegracaoPendente, const QString& usuario) {
    Database& db = DBXConnection();
    Query q(db, QStringList{
                    QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_PENDENTE"),
                    QStringLiteral("   SET SITUACAO = 'P', SEM_RESPOSTA = 0,"),
                    QStringLiteral("       MENSAGEM = :NOTA || COALESCE(MENSAGEM, '')"),
                    QStringLiteral(" WHERE ID_INTEGRACAO_PENDENTE = :ID_INTEGRACAO_PENDENTE"),
                    QStringLiteral("   AND SITUACAO IN ('R', 'V')"),
                });
    q.bind(QStringLiteral("NOTA"), Regras::NotaReenvio(usuario, DataHoraServidor()));
    q.bind(QStringLiteral("ID_INTEGRACAO_PENDENTE"), idIntegracaoPendente);
    Transacao t(db);
    q.exec();
    const bool feito = q.numRowsAffected() == 1;
    t.commit();
    return feito;
}

bool Q_DescartaPendenteEcotrace(double idIntegracaoPendente, const QString& motivo, const QString& usuario) {
    if (const QString erro = Regras::ValidarMotivoDescarte(motivo); !erro.isEmpty()) throw AppError(erro);
    Database& db = DBXConnection();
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
    const bool feito = q.numRowsAffected() == 1;
    t.commit();
    return feito;
}

} // namespace Consultas
