#include "station/ConsultasConfirmacao.h"

#include "module/Falhas.h"
#include "module/Transacao.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasComum.h"
#include "station/ConsultasLote.h"
#include "station/ConsultasReservaSequencia.h"
#include "station/RegrasConfirmacao.h"
#include "station/RegrasLeitura.h"

#include <cmath>

namespace Consultas {

const QString SqlTestaMetodo =
    QStringLiteral("select id_integracao_api from vorta_mat.integracao_api where nome = 'ECOTRACE'");

bool Q_TestaMetodo() {
    Query q(DBXConnection(), SqlTestaMetodo);
    q.exec();
    return !q.isEmpty();
}

Nullable<RegistroExistente> Q_RepeticaoDocumento(const QDate& dataAbate, double idDia) {
    Query q(DBXConnection(),
            QStringLiteral("SELECT ID_REGISTRO_ABATE, LPAD(SEQUENCIA_ABATE, 3, 0) AS SEQUENCIA_ABATE\n"
                           "  FROM VORTA_PEC.REGISTRO_ABATE\n"
                           " WHERE DATA_ABATE = :DATA_ABATE\n"
                           "   AND ID_DIA = :ID_DIA"));
    bindData(q, "DATA_ABATE", dataAbate);
    q.bind("ID_DIA", idDia);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return RegistroExistente{q.number("ID_REGISTRO_ABATE"), q.text("SEQUENCIA_ABATE")};
}

namespace {
Nullable<qint64> inteiro(const Nullable<double>& v) {
    if (!v) return std::nullopt;
    return qint64(std::llround(*v));
}
} // namespace

namespace {
template <class T> ValorRegistro valor(const QString& nome, const Nullable<T>& v) {
    return {nome, QMetaType::fromType<T>(), v ? Nullable<QVariant>(QVariant::fromValue(*v)) : std::nullopt};
}
ValorRegistro texto(const QString& nome, const Nullable<QString>& v) {
    // As bindTexto: an empty text is NULL.
    return valor(nome, v && !v->isEmpty() ? v : Nullable<QString>());
}
} // namespace

QList<ValorRegistro> ValoresRegistro(const TRegistroAbate& reg, const DadosRegistro& dados) {
    return {
        valor("ID_REGISTRO_ABATE", reg.idRegistroAbate),
        valor("DATA_ABATE", dados.dataAbate.isValid() ? Nullable<QDate>(dados.dataAbate) : std::nullopt),
        valor("MANUAL", Nullable<qlonglong>(dados.manual)),
        valor("CODIGO_EMPRESA", Nullable<double>(dados.codigoEmpresa)),
        texto("NUMERO_BRINCO", reg.numeroBrinco),
        texto("CRACHA", dados.cracha),
        valor("ID_LOTE_ABATE", reg.idLoteAbate),
        valor("SEQUENCIA_ABATE", reg.sequenciaAbate),
        valor("ID_DIA", Nullable<qlonglong>(inteiro(reg.DIA.idDIA))),
        texto("SEXO", reg.sexo.value),
        valor("ID_IDADE", reg.idade.idFaixa),
        valor("IDADE_MESES", Nullable<qlonglong>(inteiro(reg.idade.meses))),
        valor("ID_RACA", Nullable<qlonglong>(inteiro(reg.raca.idRaca))),
        texto("RESULTADO_CLASSIFICACAO", reg.resultadoClassificacao),
        valor("ID_LINHA_ABATE", reg.idLinhaAbate),
        valor("ID_ESPECIE", reg.especie.idEspecieGado),
        valor("ID_RECEBIMENTO_GADO", reg.id_recebimento_gado),
        texto("TAG_RFID", reg.tagRFID),
        valor("ID_TIPIFICACAO", reg.Tipificacao.idTipificacao),
        valor("ID_QUALIDADE", reg.Qualidade.idQualidade),
    };
}

void Q_InsereRegistro(const TRegistroAbate& reg, const DadosRegistro& dados) {
    Q_InsereRegistro(ValoresRegistro(reg, dados));
}

void Q_InsereRegistro(const QList<ValorRegistro>& valores) {
    Query q(DBXConnection(),
            QStringLiteral(
                "BEGIN\n"
                "  INSERT INTO VORTA_PEC.REGISTRO_ABATE\n"
                "    (ID_REGISTRO_ABATE, DATA_ABATE, MANUAL, CODIGO_EMPRESA, NUMERO_BRINCO, CRACHA,\n"
                "     ID_LOTE_ABATE, SEQUENCIA_ABATE, ID_DIA, SEXO, ID_IDADE, IDADE_MESES, ID_RACA,\n"
                "     RESULTADO_CLASSIFICACAO, ID_LINHA_ABATE, ID_ESPECIE, ID_RECEBIMENTO_GADO, TAG_RFID,\n"
                "     ID_TIPIFICACAO, ID_QUALIDADE)\n"
                "  VALUES\n"
                "    (:ID_REGISTRO_ABATE, :DATA_ABATE, :MANUAL, :CODIGO_EMPRESA, :NUMERO_BRINCO, :CRACHA,\n"
                "     :ID_LOTE_ABATE, :SEQUENCIA_ABATE, :ID_DIA, :SEXO, :ID_IDADE, :IDADE_MESES, :ID_RACA,\n"
                "     :RESULTADO_CLASSIFICACAO, :ID_LINHA_ABATE, :ID_ESPECIE, :ID_RECEBIMENTO_GADO, "
                ":TAG_RFID,\n"
                "     :ID_TIPIFICACAO, :ID_QUALIDADE);\n"
                "END;"));
    for (const ValorRegistro& v : valores)
        if (v.valor)
            q.bind(v.nome, *v.valor);
        else
            q.bindNull(v.nome, v.tipo);
    q.exec();
}

void GravarHistoricoAnomalia(double idRegistroAbate, const QString& resultadoClassificacao,
                             const QString& motivoDesclassificacao, const QString& pontoControle) {
    // One row per registration, motive and point, however often it runs. A
    // block counts a placeholder once while the driver binds each occurrence,
    // so each value is named once and kept in a variable.
    Query q(
        DBXConnection(),
        QStringLiteral("DECLARE\n"
                       "  V_ID_REGISTRO_ABATE NUMBER := :ID_REGISTRO_ABATE;\n"
                       "  V_RESULTADO VARCHAR2(2) := :RESULTADO_CLASSIFICACAO;\n"
                       "  V_MOTIVO VARCHAR2(20) := :MOTIVO_DESCLASSIFICACAO;\n"
                       "  V_PONTO VARCHAR2(3) := NVL(:PONTO_CONTROLE, 'CAL');\n"
                       "BEGIN\n"
                       "  INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA\n"
                       "    (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO,\n"
                       "     MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)\n"
                       "  SELECT VORTA_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, V_ID_REGISTRO_ABATE, V_RESULTADO,\n"
                       "         V_MOTIVO, V_PONTO\n"
                       "    FROM DUAL\n"
                       "   WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.HISTORICO_ANOMALIA H\n"
                       "                      WHERE H.ID_REGISTRO_ABATE = V_ID_REGISTRO_ABATE\n"
                       "                        AND H.MOTIVO_DESCLASSIFICACAO = V_MOTIVO\n"
                       "                        AND H.PONTO_CONTROLE = V_PONTO);\n"
                       "END;"));
    q.setPostgresSql(SqlDialect::translate(
        QStringLiteral(
            "INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA\n"
            "  (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO,\n"
            "   MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)\n"
            "SELECT VORTA_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, CAST(:ID_REGISTRO_ABATE AS NUMERIC),\n"
            "       CAST(:RESULTADO_CLASSIFICACAO AS VARCHAR(2)),\n"
            "       CAST(:MOTIVO_DESCLASSIFICACAO AS VARCHAR(20)),\n"
            "       COALESCE(CAST(:PONTO_CONTROLE AS VARCHAR(3)), 'CAL')\n"
            "  FROM DUAL\n"
            " WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.HISTORICO_ANOMALIA H\n"
            "                    WHERE H.ID_REGISTRO_ABATE = CAST(:ID_REGISTRO_ABATE AS NUMERIC)\n"
            "                      AND H.MOTIVO_DESCLASSIFICACAO = CAST(:MOTIVO_DESCLASSIFICACAO AS "
            "VARCHAR(20))\n"
            "                      AND H.PONTO_CONTROLE = COALESCE(CAST(:PONTO_CONTROLE AS VARCHAR(3)), "
            "'CAL'))"),
        SqlDialectKind::PostgreSQL));
    q.bind("ID_REGISTRO_ABATE", idRegistroAbate);
    bindTexto(q, "RESULTADO_CLASSIFICACAO", resultadoClassificacao);
    bindTexto(q, "MOTIVO_DESCLASSIFICACAO", motivoDesclassificacao);
    bindTexto(q, "PONTO_CONTROLE", pontoControle);
    q.exec();
}

namespace {
// The registration row refused by a unique key: another station wrote first.
struct ConflitoUnicidade {
    QString mensagem;
};
struct AoSairDoEscopo {
    std::function<void()> f;
    ~AoSairDoEscopo() { f(); }
};
} // namespace

// Two steps, so that no station waits on another's service call (ConsultasReservaSequencia.h):
// the sequence is drawn and the lot's head taken in a short transaction of their own, then the
// registration's transaction takes that reservation (locked to its end), writes the row and its
// history, calls the service and commits, the reservation going with the commit. The unique keys
// of the row guard the document and the sequence; a second writer of the same document waits
// only for the first one's commit or rollback. Before, the sequence was drawn under a row lock
// of the lot or of the whole installation held across the service call: with a 250 ms service
// the plant registered four animals a second at most, and a trickling one stopped every station.
ResultadoConfirmacao GravarConfirmacao(TRegistroAbate& reg, const TParametros& par, const TOperacao& op,
                                       const TSiglaRastreabilidade& siglas, const QDate& dataAbate,
                                       const QStringList& motivosManuais, const Correlacionar& correlacionar,
                                       const std::function<bool()>& servicoPodeTer) {
    ResultadoConfirmacao r;
    Database& db = DBXConnection();
    auto repetido = [&](const RegistroExistente& e) {
        r.situacao = ResultadoConfirmacao::Repetido;
        r.sequenciaRepetida = e.sequenciaAbate;
        r.mensagemTecnica = QStringLiteral(" ");
        return r;
    };
    // The reservation of the number now in reg, when there is one to give back after a rollback.
    bool reservada = false;
    // The service took the correlation (or may have): the number stays held for the registration
    // that will be written again under it.
    bool numeroNoServico = false;
    auto liberar = [&] {
        if (!reservada || numeroNoServico) return;
        reservada = false;
        try {
            LiberarReservaSequencia(reg, par, dataAbate);
        } catch (const std::exception& e) {
            // Left held: a later draw takes it over once abandoned.
            ErroIgnorado("LiberarReservaSequencia", e);
        }
    };
    constexpr int Tentativas = 3;
    try {
        for (int tentativa = 1;; ++tentativa) {
            try {
                // A transaction someone left open is not committed with ours.
                if (db.inTransaction()) db.rollback();
                reg.idRegistroAbate = ProximoValorSequence(QStringLiteral("VORTA_PEC.SQ_REGISTRO_ABATE"));
                switch (ReservarSequenciaAbate(reg, par, dataAbate)) {
                case SituacaoReserva::LoteEsgotado:
                    r.situacao = ResultadoConfirmacao::Falha;
                    r.mensagemTecnica = QStringLiteral("Lote Esgotado !");
                    return r;
                case SituacaoReserva::Reservada:
                    reservada = true;
                    break;
                case SituacaoReserva::SemSequencia:
                    break;
                }
                // Left in any way but the commit: rolled back first (declared after), then the
                // number given back.
                const AoSairDoEscopo devolver{liberar};
                Transacao transacao(db);
                if (reservada && !TomarReservaSequencia(reg, par, dataAbate)) {
                    // Taken over as abandoned while this station stood still: draw again.
                    reservada = false;
                    if (tentativa < Tentativas) continue;
                    throw AppError(QStringLiteral("Sequência de abate reservada perdida"));
                }
                if (reg.DIA.idDIA)
                    if (const Nullable<RegistroExistente> e = Q_RepeticaoDocumento(dataAbate, *reg.DIA.idDIA))
                        return repetido(*e);
                Regras::ClassificarResultado(reg, siglas);
                try {
                    r.valores = ValoresRegistro(reg, {dataAbate, par.defaultCompany.value_or(0),
                                                      Regras::CrachaDoRegistro(par, reg), op.brincoManual});
                    r.historico.clear();
                    Q_InsereRegistro(r.valores);
                } catch (const DbError& e) {
                    if (e.uniqueViolation()) throw ConflitoUnicidade{e.message()};
                    throw;
                }
                const QString destino = Regras::Texto(reg.destino.siglaDestinoAbate);
                const QList<Regras::LinhaHistorico> historico =
                    Regras::PlanejarHistoricoAnomalias(reg, siglas, motivosManuais, [&](const QString& m) {
                        return Q_MotivoDesclassifica(m, destino);
                    });
                r.historico = historico;
                for (const Regras::LinhaHistorico& h : historico)
                    GravarHistoricoAnomalia(*reg.idRegistroAbate, h.resultado, h.motivo, h.ponto);
                if (correlacionar) {
                    Nullable<QString> falha;
                    try {
                        falha = correlacionar();
                    } catch (const std::exception& e) {
                        falha = MensagemDe(e);
                    }
                    numeroNoServico = !falha || (servicoPodeTer && servicoPodeTer());
                    if (falha) {
                        r.situacao = ResultadoConfirmacao::Falha;
                        r.falhaCorrelacionamento = true;
                        r.mensagemTecnica = *falha;
                        return r;
                    }
                }
                transacao.commit();
                reservada = false;
                r.situacao = ResultadoConfirmacao::Gravado;
                return r;
            } catch (const ConflitoUnicidade& c) {
                // Rolled back when the transaction's scope was left. The other station has committed
                // (the key waited for it), so its row is visible now.
                liberar();
                if (reg.DIA.idDIA)
                    if (const Nullable<RegistroExistente> e = Q_RepeticaoDocumento(dataAbate, *reg.DIA.idDIA))
                        return repetido(*e);
                if (tentativa < Tentativas) continue;
                throw AppError(c.mensagem);
            }
        }
    } catch (const std::exception& e) {
        r.situacao = ResultadoConfirmacao::Falha;
        r.mensagemTecnica = MensagemDe(e);
        const auto* banco = dynamic_cast<const DbError*>(&e);
        r.conexaoPerdida = (banco && banco->connectionLost()) || db.connectionLost();
    }
    return r;
}

} // namespace Consultas
