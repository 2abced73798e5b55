/*
 * Reports one slaughter registration to the traceability service and decides whether the
 * registration may commit. CorrelacionaRegistroEcotrace takes the service's row and contingency
 * switch from TConfiguracaoEcotrace, then either puts the request in the outbox behind older ones
 * or sends it through EnviaCorrelacionamentoEcotrace. The send fills a TEnvioCorrelacionamento on
 * success and on failure alike, and its payload and failure type choose between outbox, rollback
 * and plain success. Everything runs on the caller's connection, so an outbox row and the
 * registration commit or roll back together. MontaCorrelacionamentoEcotrace builds the same
 * request without sending it.
 */
#include "traceability/UCorrelacionamentoEcotrace.h"

#include "module/Clock.h"
#include "module/LogLocal.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UDataSet.h"
#include "traceability/UDeDadosParaJSON.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UMetodosECOTRACE.h"

#include <memory>

// The row's existence is the whole answer: none of its columns is looked at, so a row with the
// contingency switch off still counts as active.
bool IntegracaoEcotraceAtiva(Database& db) {
    Query q(db, SqlTestaMetodo);
    q.exec();
    return q.rowCount() > 0;
}

// An invalid lidaEm means nothing is kept, so there is nothing to expire. With ValidadeS at 60,
// settings first read at 12:00:00 are still used at 12:00:59 (age 59) and dropped at 12:01:00 (age
// 60).
void TConfiguracaoEcotrace::expirar() {
    if (!lidaEm.isValid()) return;
    const qint64 idade = lidaEm.secsTo(Clock::now());
    // A clock set back counts as expired too.
    if (idade < 0 || idade >= ValidadeS) esquecer();
}

// The three values and their time go together, because one lidaEm dates them all. empresaLogin may
// stay: it is not compared while login is null. A send in progress holds its own shared_ptr, so
// its login outlives this reset.
void TConfiguracaoEcotrace::esquecer() {
    ativa.reset();
    contingente.reset();
    login.reset();
    lidaEm = QDateTime();
}

// The Nullable tells "not read yet" from "read, and off", so a false is kept as well and does not
// cause a query on each call. If the query raises, ativa stays empty and the next call tries
// again.
bool TConfiguracaoEcotrace::integracaoAtiva(Database& db) {
    expirar();
    if (!ativa) {
        // The time is set by whichever setting is read first and not moved by later ones. A switch
        // read 40 seconds after the row is therefore dropped 20 seconds later, together with the
        // row.
        if (!lidaEm.isValid()) lidaEm = Clock::now();
        ++lidas;
        ativa = IntegracaoEcotraceAtiva(db);
    }
    return *ativa;
}

// Same pattern as integracaoAtiva. The false returned for a missing row or column is kept too,
// until the settings expire or are forgotten.
bool TConfiguracaoEcotrace::contingencia(Database& db) {
    expirar();
    if (!contingente) {
        if (!lidaEm.isValid()) lidaEm = Clock::now();
        ++lidas;
        contingente = ContingenciaEcotraceAtiva(db);
    }
    return *contingente;
}

// The login belongs to one company, so a call for another company reads again even when the kept
// one is still fresh.
std::shared_ptr<const TFMXAutenticacao> TConfiguracaoEcotrace::autenticacao(Database& db, int codigoEmpresa) {
    expirar();
    if (!login || empresaLogin != codigoEmpresa) {
        if (!lidaEm.isValid()) lidaEm = Clock::now();
        lidas += 2; // the company's tax id and the service's row
        // The constructor may raise. login and empresaLogin change only after it succeeds, so the
        // pair still matches: a failed read for company 2 leaves the login of company 1 labelled
        // as company 1.
        login = std::make_shared<const TFMXAutenticacao>(&db, codigoEmpresa, QStringLiteral("ECOTRACE"), 0);
        empresaLogin = codigoEmpresa;
    }
    return login;
}

// The inner query yields every registration of the lot and the outer WHERE picks one. That filter
// must stay outside: MIN(...) OVER needs the whole lot to find its first sequence. A lot of 40
// head starting at sequence 101 gives 101 + 40 - 1 = 140 as nr_sequencial_final for each of its
// animals; filtered inside, animal 117 would give 156. The joins are inner, so a missing purchase
// order, property, supplier or species leaves no row at all.
QString SqlCorrelacionamento() {
    // The lot's head count is summed over its lote_abate_curral rows before the join, so several
    // of them do not multiply the registrations. The property's document and registration number
    // come first; the supplier's stand in when those are null.
    return QStringList{
        QStringLiteral("SELECT *"),
        QStringLiteral("  FROM (SELECT r.data_abate,"),
        QStringLiteral("               COALESCE(pr.cnpj_propriedade, fornecedor.cpf_cnpj) st_forn_cpf_cnpj,"),
        QStringLiteral("               COALESCE(pr.inscricao_produtor, fornecedor.rg_inscricao) st_forn_ie,"),
        QStringLiteral("               "
                       "vorta_pec.pkg_nota_fiscal_produtor.CONCATENA_NOTA_PRODUTOR(oc.id_ordem_compra_gado) "
                       "forn_nfs,"),
        QStringLiteral("               lote.id_ordem_compra_gado || '-' || lote.sequencia nr_lote_abate,"),
        QStringLiteral("               r.sequencia_abate nr_sequencial,"),
        QStringLiteral("               MIN(r.sequencia_abate) OVER (PARTITION BY r.id_lote_abate) + "
                       "lote.quantidade_cabecas - 1 nr_sequencial_final,"),
        QStringLiteral("               lote.sequencia id_escala_abate,"),
        QStringLiteral("               r.id_registro_abate"),
        QStringLiteral("          FROM vorta_pec.especie_gado e,"),
        QStringLiteral("               vorta_ven.entidade fornecedor,"),
        QStringLiteral("               vorta_pec.propriedade_rural pr,"),
        QStringLiteral("               vorta_pec.ordem_compra_gado oc,"),
        QStringLiteral("               vorta_pec.registro_abate r,"),
        QStringLiteral("               (SELECT ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, "
                       "ll.sequencia,"),
        QStringLiteral("                       SUM(lc.quantidade) quantidade_cabecas"),
        QStringLiteral("                  FROM vorta_pec.lote_abate_curral lc"),
        QStringLiteral(
            "                 INNER JOIN vorta_pec.lote_abate ll ON ll.id_lote_abate = lc.id_lote_abate"),
        QStringLiteral("                 WHERE ll.id_lote_abate = :id_lote_abate_1"),
        QStringLiteral("                 GROUP BY ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, "
                       "ll.sequencia) lote"),
        QStringLiteral("         WHERE e.id_especie_gado = r.id_especie"),
        QStringLiteral("           AND lote.id_lote_abate = r.id_lote_abate"),
        QStringLiteral("           AND lote.id_ordem_compra_gado = oc.id_ordem_compra_gado"),
        QStringLiteral("           AND pr.id_propriedade_rural = oc.id_propriedade_rural"),
        QStringLiteral("           AND oc.id_entidade_proprietario = fornecedor.id_entidade"),
        QStringLiteral("           AND r.id_lote_abate = :id_lote_abate_2) correlacionamento"),
        QStringLiteral(" WHERE id_registro_abate = :id_registro_abate"),
    }
        .join('\n');
}

// Each fits the second line of the station's message panel.
const QString OrientacaoInacessivel =
    QStringLiteral("Animal NÃO registrado: tecle F12 de novo ou chame a TI");
const QString OrientacaoRecusada = QStringLiteral("Animal NÃO registrado: recusado. Confira e chame a TI");
const QString OrientacaoFalha = QStringLiteral("Animal NÃO registrado: configuração errada, chame a TI");
// Chosen when the database error shows a lost connection; other database errors show
// OrientacaoFalha.
const QString OrientacaoBancoCaiu =
    QStringLiteral("Animal NÃO registrado: conexão com o banco caiu, tecle F12 de novo");
// This text and the next two go with a registration that stays, its correlation in the outbox; the
// ones above go with a rollback.
const QString OrientacaoPendente = QStringLiteral("Ecotrace fora do ar: envio pendente, refeito sozinho");
const QString OrientacaoFila = QStringLiteral("Ecotrace: envio na fila, feito sozinho");
const QString OrientacaoIncerta =
    QStringLiteral("Ecotrace sem resposta: envio em verificação, refeito sozinho");

// Each arg fills the lowest marker left, so the calls must keep this order: the ellipsis (U+2026),
// the attempt, the total.
QString TextoProgressoCorrelacionamento(int tentativa, int total) {
    return QStringLiteral("Enviando ao serviço de rastreabilidade%1 tentativa %2 de %3")
        .arg(QChar(0x2026))
        .arg(tentativa)
        .arg(total);
}

namespace {

// Owns the query that a TQueryDataSet reads from, so it must outlive that data set. The unique_ptr
// lets the struct be returned without the Query itself changing address.
struct TCorrelacao {
    QString identificador;
    std::unique_ptr<Query> q;
};

// Runs the query and leaves it on its first row. An empty result does not raise here; a null
// sequence becomes 0. Order 5120, lot sequence 3 and animal 17 give "Lote 5120-3 - Sequêncial 17".
TCorrelacao LeCorrelacionamento(Database& db, double idLoteAbate, double idRegistroAbate) {
    TCorrelacao c;
    c.q = std::make_unique<Query>(db, SqlCorrelacionamento());
    c.q->bind(QStringLiteral("id_lote_abate_1"), idLoteAbate);
    c.q->bind(QStringLiteral("id_lote_abate_2"), idLoteAbate);
    c.q->bind(QStringLiteral("id_registro_abate"), idRegistroAbate);
    c.q->exec();
    c.q->first();
    const QString lote = c.q->text(QStringLiteral("nr_lote_abate"));
    const qint64 seq = c.q->asInt(QStringLiteral("nr_sequencial")).value_or(0);
    c.identificador = QStringLiteral("Lote %1 - Sequêncial %2").arg(lote).arg(seq);
    return c;
}

} // namespace

// The ids arrive as double; the casts to qint64 in the message print them as whole numbers, where
// a large double could come out in exponent form.
TRequisicaoCorrelacionamento MontaCorrelacionamentoEcotrace(Database& db, double idLoteAbate,
                                                            double idRegistroAbate) {
    TCorrelacao c = LeCorrelacionamento(db, idLoteAbate, idRegistroAbate);
    // An empty read would build an empty request: the service would refuse it again.
    if (c.q->isEmpty())
        throw AppError(QStringLiteral("Correlacionamento do registro %1 não encontrado no lote %2: "
                                      "confira o registro, o lote, a ordem de compra e o fornecedor.")
                           .arg(qint64(idRegistroAbate))
                           .arg(qint64(idLoteAbate)));
    TQueryDataSet ds(*c.q);
    TRequisicaoCorrelacionamento r;
    r.identificador = c.identificador;
    r.payload = GeraJSONRegistro(&ds, CamposCorrelacionamento);
    // An empty text counts as a failure, so the caller does not get a request without a body.
    if (r.payload.isEmpty())
        throw AppError(
            QStringLiteral("Não foi possível gerar o JSON do correlacionamento [%1].").arg(c.identificador));
    return r;
}

// envio is filled once the send itself has started. A failure before that (login, port, query)
// leaves it untouched, and its empty payload tells the caller that there is nothing to queue.
bool EnviaCorrelacionamentoEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                    double idRegistroAbate, const TOpcoesCorrelacionamento& opcoes,
                                    TEnvioCorrelacionamento* envio) {
    const auto aut =
        opcoes.configuracao
            ? opcoes.configuracao->autenticacao(db, codigoEmpresa)
            : std::make_shared<const TFMXAutenticacao>(&db, codigoEmpresa, QStringLiteral("ECOTRACE"), 0);
    bool ok = false;
    // toInt reports an empty, non-numeric or too large text through ok. The check comes before the
    // client exists, so a wrong port ends here with no attempt made.
    const int porta = aut->PORTA().toInt(&ok);
    if (!ok) throw AppError(QStringLiteral("'%1' não é um valor inteiro válido").arg(aut->PORTA()));

    TFMXEcoTrace cliente(aut->HOST(), porta);
    cliente.SetCodigoEmpresaAutenticacao(codigoEmpresa);
    // Read once for this correlation: the login uses the same settings.
    cliente.SetAutenticacaoLida(aut);
    cliente.SetSQLConexao(&db);
    // Counted from the progress call made before each attempt, whether or not the caller wants
    // progress texts. It stays 0 when the send ends before a first attempt.
    int tentativas = 0;
    cliente.SetProgresso([&](int tentativa, int total) {
        tentativas = tentativa;
        if (opcoes.progresso) opcoes.progresso(TextoProgressoCorrelacionamento(tentativa, total));
    });

    TCorrelacao c = LeCorrelacionamento(db, idLoteAbate, idRegistroAbate);
    cliente.SetIdentificador(c.identificador);
    TQueryDataSet ds(*c.q);
    // Must run while cliente is alive, since the payload is taken from it; that is why the catch
    // blocks below call it before the exception leaves this function.
    const auto anota = [&](TTipoFalha falha) {
        if (!envio) return;
        envio->identificador = c.identificador;
        envio->payload = cliente.UltimoPayload();
        envio->falha = falha;
        envio->tentativas = tentativas;
    };
    try {
        const bool enviado = cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds);
        anota(TTipoFalha::Nenhuma);
        if (!enviado && envio && envio->payload.isEmpty()) {
            // Not sent before any attempt (resource not registered): what would have gone out.
            try {
                // Back to the first row, as the send may have moved the cursor.
                ds.First();
                envio->payload = GeraJSONRegistro(&ds, CamposCorrelacionamento);
            } catch (const AppError&) {
                // Not raised: nothing went out, and the empty payload makes the caller skip the
                // outbox.
                envio->payload.clear();
            }
        }
        return enviado;
    } catch (const EFalhaServico& e) {
        anota(e.tipo());
        throw;
    } catch (...) {
        // The bare throw keeps the exception's own type, which the caller's chain of handlers
        // depends on.
        anota(TTipoFalha::Erro);
        throw;
    }
}

TResultadoCorrelacionamento CorrelacionaRegistroEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                                         double idRegistroAbate, int sequenciaLote,
                                                         int& LoteCorrelacionamentoEcoTrace,
                                                         const TOpcoesCorrelacionamento& opcoes) {
    TResultadoCorrelacionamento r;
    TEnvioCorrelacionamento envio;
    bool contingencia = false;
    TConfiguracaoEcotrace soEsta; // without the session's: read for this correlation alone
    TConfiguracaoEcotrace& configuracao = opcoes.configuracao ? *opcoes.configuracao : soEsta;
    // Whatever did not go through may come from a changed setting: the next one reads them again.
    struct Conferir {
        TConfiguracaoEcotrace& c;
        const TResultadoCorrelacionamento& r;
        // Runs on each way out, the early returns included. It reads only situacao, an enum that
        // keeps its value even if the return has moved the strings out of r. Pendente forgets the
        // settings too, so during an outage each registration reads the switch afresh.
        ~Conferir() {
            if (r.situacao != TSituacaoCorrelacionamento::Enviada &&
                r.situacao != TSituacaoCorrelacionamento::Desligada)
                c.esquecer();
        }
    } conferir{configuracao, r};
    const auto pendente = [&](int tentativas, const QString& motivo,
                              const QString& orientacao = OrientacaoPendente) {
        // Comes before any change to r: if the outbox write raises, r does not claim a pending
        // correlation. envio must already hold the identifier and the payload.
        GravaPendenteEcotrace(db, idRegistroAbate, codigoEmpresa, envio.identificador, envio.payload,
                              tentativas, motivo);
        LogLocal::escreve(
            QStringLiteral("ecotrace"),
            QStringLiteral("Correlacionamento [%1]: registrado em contingência, envio pendente (%2)")
                .arg(envio.identificador, motivo));
        r.sucesso = true;
        r.situacao = TSituacaoCorrelacionamento::Pendente;
        r.mensagem = motivo;
        r.orientacao = orientacao;
    };
    try {
        r.integracaoAtiva = configuracao.integracaoAtiva(db);
        // The defaults of r already say "commit, nothing sent"; the caller's lot number is left as
        // it was.
        if (!r.integracaoAtiva) return r;
        // Set before the send, so it holds whatever the outcome.
        LoteCorrelacionamentoEcoTrace = sequenciaLote;
        contingencia = configuracao.contingencia(db);
        // The count is read each time, not kept with the settings, because the sender empties the
        // outbox meanwhile. With 3 rows waiting, this one is stored as the fourth with 0 attempts,
        // and the service is not called.
        if (contingencia && PendentesEcotrace(db) > 0) {
            // Older correlations still wait for the service: this one goes behind them, in order.
            TCorrelacao c = LeCorrelacionamento(db, idLoteAbate, idRegistroAbate);
            TQueryDataSet ds(*c.q);
            envio.identificador = c.identificador;
            envio.payload = GeraJSONRegistro(&ds, CamposCorrelacionamento);
            pendente(0, QStringLiteral("Aguardando o envio dos correlacionamentos anteriores."),
                     OrientacaoFila);
            return r;
        }
        const bool enviado =
            EnviaCorrelacionamentoEcotrace(db, codigoEmpresa, idLoteAbate, idRegistroAbate, opcoes, &envio);
        r.identificador = envio.identificador;
        r.payload = envio.payload;
        r.servicoPodeTer = enviado;
        if (!enviado && contingencia && !envio.payload.isEmpty()) {
            // Not sendable now (resource not registered): in contingency the trace is kept, not dropped.
            pendente(0, QStringLiteral("Correlacionamento não enviado: recurso não cadastrado."));
            return r;
        }
        // Also reached when nothing was sent and nothing could be queued: the registration
        // commits, and servicoPodeTer stays false to tell the two apart.
        r.situacao = TSituacaoCorrelacionamento::Enviada;
    } catch (const EFalhaServico& e) {
        r.mensagem = e.message();
        // The request went out and no answer came: the service may hold this lot and sequence.
        // Rolling back would free the sequence for the next animal while the service keeps it
        // for this one, so the registration stays, its correlation in the outbox to be sent
        // again until the service answers (contingency or not).
        const bool incerta = e.tipo() == TTipoFalha::Incerta;
        r.identificador = envio.identificador;
        r.payload = envio.payload;
        // Both flags need a payload: without one no request can have gone out, and the failure is
        // handled further down as unreachable.
        r.servicoPodeTer = r.incerta = incerta && !envio.payload.isEmpty();
        // An unanswered request is queued whatever the switch says, an unreachable service only in
        // contingency, a refusal in neither case. With the switch off, Inacessivel therefore goes
        // on to the switch below and rolls back.
        if ((incerta || (e.tipo() == TTipoFalha::Inacessivel && contingencia)) && !envio.payload.isEmpty()) {
            // An exception raised inside a handler is not caught by the handlers beside it, so the
            // outbox write needs its own try to turn a failure into a result.
            try {
                if (incerta)
                    pendente(envio.tentativas, QStringLiteral("Sem resposta do serviço: ") + e.message(),
                             OrientacaoIncerta);
                else
                    pendente(envio.tentativas, e.message());
                return r;
            } catch (const AppError& g) {
                r.mensagem = g.message();
            } catch (const std::exception& g) {
                r.mensagem = QString::fromUtf8(g.what());
            }
            // Neither sent nor queued, so the registration rolls back. servicoPodeTer and incerta
            // keep their values: after an unanswered request the service may still hold this
            // sequence.
            r.sucesso = false;
            r.situacao = TSituacaoCorrelacionamento::Falha;
            r.orientacao = OrientacaoFalha;
            return r;
        }
        r.sucesso = false;
        switch (e.tipo()) {
        case TTipoFalha::Recusa:
            r.situacao = TSituacaoCorrelacionamento::Recusada;
            r.orientacao = OrientacaoRecusada;
            break;
        case TTipoFalha::Inacessivel:
        case TTipoFalha::Incerta: // not sendable (no payload): nothing can have been taken
            r.situacao = TSituacaoCorrelacionamento::Inacessivel;
            r.orientacao = OrientacaoInacessivel;
            break;
        // Failures that are neither a refusal nor a matter of reaching the service, such as
        // TTipoFalha::Erro: trying again would not help, so the operator is sent to the IT.
        default:
            r.situacao = TSituacaoCorrelacionamento::Falha;
            r.orientacao = OrientacaoFalha;
            break;
        }
    } catch (const DbError& e) {
        // This handler stands before the one for AppError, which would otherwise take database
        // errors as well and lose the lost-connection case.
        r.sucesso = false;
        r.mensagem = e.message();
        r.situacao = TSituacaoCorrelacionamento::Falha;
        // A connection that dropped comes back on the next statement: F12 again, not the IT.
        r.orientacao = e.connectionLost() || db.connectionLost() ? OrientacaoBancoCaiu : OrientacaoFalha;
    } catch (const AppError& e) {
        r.sucesso = false;
        r.mensagem = e.message();
        r.situacao = TSituacaoCorrelacionamento::Falha;
        r.orientacao = OrientacaoFalha;
    } catch (const std::exception& e) {
        r.sucesso = false;
        r.mensagem = QString::fromUtf8(e.what());
        r.situacao = TSituacaoCorrelacionamento::Falha;
        r.orientacao = OrientacaoFalha;
    }
    return r;
}
