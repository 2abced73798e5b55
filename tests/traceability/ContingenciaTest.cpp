// Contingency mode: registrations commit while the service cannot be reached,
// their correlations wait in the outbox and a sender delivers them in order,
// once each, across restarts and stations.
#include "Aguarda.h"
#include "EcotraceFixture.h"
#include "module/Settings.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

namespace {

class ContingenciaTest : public EcotraceTest {
protected:
    void ligaContingencia() { fresh->admin("UPDATE vorta_mat.integracao_api SET contingencia = 1"); }

    // One registration of lot 1 and its correlation in one transaction, as the
    // confirmation does: committed unless the correlation says roll back.
    TResultadoCorrelacionamento registra(double id, double seq) {
        db().beginTransaction();
        Query q(db(),
                "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                "ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA, SEXO, RESULTADO_CLASSIFICACAO, MANUAL, ID_ESPECIE) "
                "VALUES (:id, TO_DATE('05/05/2024', 'DD/MM/YYYY'), 1, 1, :seq, '0003', 'M', 'EX', 0, 1)");
        q.bind("id", id);
        q.bind("seq", seq);
        q.exec();
        int lote = 0;
        const auto r = CorrelacionaRegistroEcotrace(db(), 1, 1, id, 1, lote);
        if (r.sucesso)
            db().commit();
        else
            db().rollback();
        return r;
    }
    int conta(const QString& sql) { return fresh->adminValue(sql).toInt(); }
    int registrosCommitados() {
        return conta("SELECT count(*) FROM vorta_pec.registro_abate WHERE id_registro_abate >= 900");
    }
    int pendentes(const char* situacao = "P") {
        return conta(
            QStringLiteral("SELECT count(*) FROM vorta_mat.integracao_pendente WHERE situacao = '%1'")
                .arg(QLatin1String(situacao)));
    }
    std::unique_ptr<TEnvioPendentesEcotrace> novoEnvio() {
        TEnvioPendentesEcotrace::Configuracao c = TEnvioPendentesEcotrace::ConfiguracaoDaSessao();
        c.esperaMinimaMs = 50;
        c.esperaMaximaMs = 400;
        c.intervaloMs = 100;
        c.prazoTentativaMs = 2000;
        return std::make_unique<TEnvioPendentesEcotrace>(c);
    }
    // v_nr_sequencial of every correlation the service accepted, in the order it accepted them.
    std::vector<int> sequenciasAceitas() {
        std::vector<int> r;
        for (const auto& a : sim->aceitas())
            r.push_back(QJsonDocument::fromJson(a.toObject()["body"].toString().toUtf8())
                            .object()["v_nr_sequencial"]
                            .toInt());
        return r;
    }
    static std::vector<int> faixa(int de, int ate) {
        std::vector<int> r;
        for (int i = de; i <= ate; ++i)
            r.push_back(i);
        return r;
    }
};

TEST_F(ContingenciaTest, OutageOverTwentyAnimalsThenRecoveryCorrelatesEachOnceInOrder) {
    Simulador& s = iniciaSimulador();
    ligaContingencia();
    s.cai();
    for (int i = 0; i < 20; ++i) {
        const auto r = registra(900 + i, 101 + i);
        ASSERT_TRUE(r.sucesso) << i << " " << r.mensagem.toStdString();
        EXPECT_EQ(r.situacao, TSituacaoCorrelacionamento::Pendente);
        // The first one found the service out; the rest wait their turn behind it.
        EXPECT_EQ(r.orientacao, i == 0 ? OrientacaoPendente : OrientacaoFila);
    }
    EXPECT_EQ(registrosCommitados(), 20);
    EXPECT_EQ(pendentes(), 20);
    // Only the first animal waited for the service (three attempts); the rest went behind it.
    EXPECT_EQ(logs().size(), 3u);
    EXPECT_EQ(TextoEstadoEcotrace(LeEstadoEcotrace(db())), "Ecotrace: 20 pendentes");

    auto envio = novoEnvio();
    envio->Inicia();
    ASSERT_TRUE(aguarda([&] { return !envio->Estado().ultimaFalha.isEmpty(); }));
    EXPECT_EQ(envio->Estado().pendentes, 20);
    EXPECT_EQ(envio->Enviadas(), 0);

    s.volta();
    ASSERT_TRUE(aguarda([&] { return pendentes() == 0; }));
    envio->Para();
    EXPECT_EQ(envio->Enviadas(), 20);
    EXPECT_EQ(pendentes("E"), 20);
    EXPECT_EQ(sequenciasAceitas(), faixa(101, 120));
    // Sent exactly as written at the registration.
    const QJsonArray aceitas = s.aceitas();
    Query q(db(), "SELECT json_envio FROM vorta_mat.integracao_pendente ORDER BY id_integracao_pendente");
    q.exec();
    for (int i = 0; !q.eof(); q.next(), ++i)
        EXPECT_EQ(aceitas[i].toObject()["body"].toString(), q.text("json_envio"));
    EXPECT_EQ(envio->Estado().pendentes, 0);
    EXPECT_EQ(TextoEstadoEcotrace(envio->Estado()), "Ecotrace: ligado");
    EXPECT_TRUE(logLocalEcotrace().contains("Pendente enviado [Lote 1001-1 - Sequêncial 120]"));
}

TEST_F(ContingenciaTest, WithTheModeOffNothingIsCommittedAndEveryAttemptIsLogged) {
    Simulador& s = iniciaSimulador();
    s.cai();
    const QRegularExpression tentativa("tentativa \\d de 3");
    const int entradasAntes = logLocalEcotrace().count(tentativa);
    for (int i = 0; i < 5; ++i) {
        const auto r = registra(900 + i, 101 + i);
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(r.situacao, TSituacaoCorrelacionamento::Inacessivel);
        EXPECT_EQ(r.mensagem,
                  QString::fromUtf8("Autenticação falhou: Socket Error - Servidor não Localizado"));
        EXPECT_EQ(r.orientacao, OrientacaoInacessivel);
    }
    EXPECT_EQ(registrosCommitados(), 0);
    EXPECT_EQ(pendentes(), 0);
    const auto l = logs();
    ASSERT_EQ(l.size(), 15u); // kept although every registration rolled back
    EXPECT_EQ(l[14].identificador, QString::fromUtf8("Lote 1001-1 - Sequêncial 105"));
    EXPECT_EQ(logLocalEcotrace().count(tentativa) - entradasAntes, 15);
}

TEST_F(ContingenciaTest, ARefusalIsNeverQueued) {
    Simulador& s = iniciaSimulador();
    ligaContingencia();
    for (const char* regra :
         {R"({"match":"operation","times":1,"refuse":"Sequencial fora do lote"})",
          R"({"match":"operation","times":3,"status":422,"body":{"error":"Lote encerrado"}})",
          R"({"match":"login","times":3,"status":401,"body":{"error":"Credenciais inválidas"}})"}) {
        s.regra(regra);
        const auto r = registra(900, 101);
        EXPECT_FALSE(r.sucesso) << regra;
        EXPECT_EQ(r.situacao, TSituacaoCorrelacionamento::Recusada) << regra;
        EXPECT_EQ(r.orientacao, OrientacaoRecusada);
    }
    EXPECT_EQ(registrosCommitados(), 0);
    EXPECT_EQ(pendentes(), 0);
}

TEST_F(ContingenciaTest, APendingRowLeavesWithItsRegistration) {
    Simulador& s = iniciaSimulador();
    ligaContingencia();
    s.cai();
    db().beginTransaction();
    Query(
        db(),
        "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
        "SEQUENCIA_ABATE, SEXO, RESULTADO_CLASSIFICACAO, MANUAL, ID_ESPECIE) VALUES (900, "
        "TO_DATE('05/05/2024', 'DD/MM/YYYY'), 1, 1, 101, 'M', 'EX', 0, 1)")
        .exec();
    int lote = 0;
    EXPECT_EQ(CorrelacionaRegistroEcotrace(db(), 1, 1, 900, 1, lote).situacao,
              TSituacaoCorrelacionamento::Pendente);
    db().rollback(); // a later step of the registration failed
    EXPECT_EQ(pendentes(), 0);

    ASSERT_TRUE(registra(901, 101).sucesso);
    EXPECT_EQ(pendentes(), 1);
    fresh->admin("DELETE FROM vorta_pec.registro_abate WHERE id_registro_abate = 901"); // its label failed
    EXPECT_EQ(pendentes(), 0);
}

TEST_F(ContingenciaTest, ARefusalWhileResendingIsKeptAndShown) {
    Simulador& s = iniciaSimulador();
    ligaContingencia();
    s.cai();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(registra(900 + i, 101 + i).sucesso);
    s.volta();
    s.regra(R"({"match":"operation","times":1,"refuse":"Animal sem GTA no Ecotrace"})");
    auto envio = novoEnvio();
    envio->Inicia();
    ASSERT_TRUE(aguarda([&] { return pendentes() == 0; }));
    envio->Para();
    EXPECT_EQ(pendentes("R"), 1);
    EXPECT_EQ(pendentes("E"), 2);
    EXPECT_EQ(envio->Recusadas(), 1);
    EXPECT_EQ(sequenciasAceitas(), (std::vector<int>{102, 103}));
    const TEstadoEcotrace e = envio->Estado();
    EXPECT_EQ(TextoEstadoEcotrace(e), "Ecotrace: ligado - 1 recusado");
    EXPECT_EQ(e.ultimaRecusa, QString::fromUtf8("Lote 1001-1 - Sequêncial 101: Animal sem GTA no Ecotrace"));
    EXPECT_EQ(fresh->adminValue("SELECT mensagem FROM vorta_mat.integracao_pendente WHERE situacao = 'R'")
                  .toString(),
              QString::fromUtf8("Animal sem GTA no Ecotrace"));
    // Still there for the next start-up.
    EXPECT_EQ(TextoEstadoEcotrace(LeEstadoEcotrace(db())), "Ecotrace: ligado - 1 recusado");
}

TEST_F(ContingenciaTest, PendingRowsSurviveARestartAndTwoSendersNeverSendOneTwice) {
    Simulador& s = iniciaSimulador();
    ligaContingencia();
    s.cai();
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(registra(900 + i, 101 + i).sucesso);
    s.volta();
    // The fourth reply is held after the service took the row: the station closes right then.
    s.regra(R"([{"match":"operation","times":3,"delay_ms":60},
                {"match":"operation","times":1,"reply_delay_ms":600},
                {"match":"operation","delay_ms":60}])"); // each send takes a moment: the senders overlap
    {
        auto primeiro = novoEnvio();
        primeiro->Inicia();
        ASSERT_TRUE(aguarda([&] { return s.aceitas().size() == 4; }));
    } // the station closes while the reply is on its way: the call ends before the sender does
    EXPECT_EQ(pendentes(), 8);
    const int antes = 4;
    // Started again, now beside another station's sender.
    auto a = novoEnvio();
    auto b = novoEnvio();
    a->Inicia();
    b->Inicia();
    ASSERT_TRUE(aguarda([&] { return pendentes() == 0; }));
    a->Para();
    b->Para();
    EXPECT_EQ(antes + a->Enviadas() + b->Enviadas(), 12);
    EXPECT_EQ(pendentes("E"), 12);
    EXPECT_EQ(sequenciasAceitas(), faixa(101, 112));
}

TEST_F(ContingenciaTest, EveryResendCarriesTheSameContent) {
    Simulador& s = iniciaSimulador();
    ligaContingencia();
    s.regra(
        R"({"match":"operation","times":5,"status":503,"body":"fora do ar","content_type":"text/plain"})");
    const auto r = registra(900, 101);
    ASSERT_EQ(r.situacao, TSituacaoCorrelacionamento::Pendente);
    EXPECT_EQ(r.mensagem, "fora do ar");
    auto envio = novoEnvio();
    envio->Inicia();
    ASSERT_TRUE(aguarda([&] { return pendentes() == 0; }));
    envio->Para();
    const QJsonArray pedidos = s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate");
    ASSERT_EQ(pedidos.size(), 6); // three at the registration, three by the sender
    const QString json = fresh->adminValue("SELECT json_envio FROM vorta_mat.integracao_pendente").toString();
    for (const auto& p : pedidos)
        EXPECT_EQ(corpo(p), json.toUtf8());
    EXPECT_EQ(conta("SELECT tentativas FROM vorta_mat.integracao_pendente"), 6);
    EXPECT_EQ(logs().size(), 6u);
}

TEST_F(ContingenciaTest, StateAtAGlance) {
    EXPECT_EQ(TextoEstadoEcotrace(LeEstadoEcotrace(db())), "Ecotrace: ligado");
    EXPECT_FALSE(LeEstadoEcotrace(db()).contingencia);
    ligaContingencia();
    EXPECT_TRUE(LeEstadoEcotrace(db()).contingencia);
    TEstadoEcotrace e;
    e.integracaoAtiva = true;
    e.pendentes = 1;
    EXPECT_EQ(TextoEstadoEcotrace(e), "Ecotrace: 1 pendente");
    e.recusadas = 2;
    EXPECT_EQ(TextoEstadoEcotrace(e), "Ecotrace: 1 pendente - 2 recusados");
    fresh->admin("UPDATE vorta_mat.integracao_api SET nome = 'ecotrace'");
    EXPECT_EQ(TextoEstadoEcotrace(LeEstadoEcotrace(db())), "Ecotrace: desligado");
    // A plant database without the outbox: contingency reads as off, nothing pending.
    fresh->admin(
        "UPDATE vorta_mat.integracao_api SET nome = 'ECOTRACE'; DROP TABLE vorta_mat.integracao_pendente; "
        "ALTER TABLE vorta_mat.integracao_api DROP COLUMN contingencia");
    db().beginTransaction();
    EXPECT_FALSE(ContingenciaEcotraceAtiva(db()));
    EXPECT_EQ(PendentesEcotrace(db()), 0);
    EXPECT_NO_THROW(Query(db(), "SELECT 1 FROM dual").exec()); // the transaction is still usable
    db().rollback();
}

// The service took the correlation and the answer never came: rolling back would hand its
// sequence to the next animal while the service holds it for this one. The registration stays,
// contingency or not, and the outbox sends the same correlation again until the service answers.
TEST_F(ContingenciaTest, AnUnansweredCorrelationKeepsItsRegistrationAndIsSentAgain) {
    Settings::useFile(writeTestSettings(tmp.path(), "[ecotrace]\nprazo_tentativa_ms=700\n"));
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","times":1,"hang":true,"accept":true})");
    const auto r = registra(900, 101);
    EXPECT_TRUE(r.sucesso);
    EXPECT_EQ(r.situacao, TSituacaoCorrelacionamento::Pendente);
    EXPECT_EQ(r.orientacao, OrientacaoIncerta);
    EXPECT_TRUE(r.mensagem.startsWith(QString::fromUtf8("Sem resposta do serviço: Tempo esgotado")))
        << r.mensagem.toStdString();
    EXPECT_EQ(registrosCommitados(), 1);
    EXPECT_EQ(pendentes(), 1);
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 1); // not sent again at once

    // A refused connection is certain: nothing reached the service, nothing stays.
    s.cai();
    const auto recusada = registra(901, 102);
    EXPECT_FALSE(recusada.sucesso);
    EXPECT_EQ(recusada.situacao, TSituacaoCorrelacionamento::Inacessivel);
    EXPECT_EQ(registrosCommitados(), 1);

    s.volta();
    auto envio = novoEnvio();
    envio->Inicia();
    ASSERT_TRUE(aguarda([&] { return pendentes() == 0; }));
    envio->Para();
    EXPECT_EQ(pendentes("E"), 1);
    // Both copies the service took are the one registration the plant holds under 101.
    EXPECT_EQ(sequenciasAceitas(), (std::vector<int>{101, 101}));
    EXPECT_EQ(conta("SELECT count(*) FROM vorta_pec.registro_abate WHERE sequencia_abate = 101 "
                    "AND id_registro_abate = 900"),
              1);
}

// A row the service keeps taking without answering is not sent for ever: after a few unanswered
// sends it waits for someone to check, the screen says so, and the rows behind it go on.
TEST_F(ContingenciaTest, ARowSentWithoutAnswerIsSentABoundedNumberOfTimes) {
    Simulador& s = iniciaSimulador();
    ligaContingencia();
    s.cai();
    ASSERT_TRUE(registra(900, 101).sucesso);
    ASSERT_TRUE(registra(901, 102).sucesso);
    s.volta();
    s.regra(R"({"match":"operation","times":3,"hang":true,"accept":true})");
    TEnvioPendentesEcotrace::Configuracao c = TEnvioPendentesEcotrace::ConfiguracaoDaSessao();
    c.esperaMinimaMs = 50;
    c.esperaMaximaMs = 200;
    c.intervaloMs = 100;
    c.prazoTentativaMs = 500;
    c.maximoSemResposta = 3;
    TEnvioPendentesEcotrace envio(c);
    envio.Inicia();
    ASSERT_TRUE(aguarda([&] { return pendentes() == 0; }, 20000));
    envio.Para();
    EXPECT_EQ(pendentes("V"), 1);
    EXPECT_EQ(pendentes("E"), 1);
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 4);
    EXPECT_EQ(conta("SELECT sem_resposta FROM vorta_mat.integracao_pendente WHERE situacao = 'V'"), 3);
    EXPECT_TRUE(fresh->adminValue("SELECT mensagem FROM vorta_mat.integracao_pendente WHERE situacao = 'V'")
                    .toString()
                    .startsWith(QString::fromUtf8("Sem resposta do serviço em 3 envios")));
    const TEstadoEcotrace e = LeEstadoEcotrace(db());
    EXPECT_EQ(e.semResposta, 1);
    EXPECT_EQ(TextoEstadoEcotrace(e), "Ecotrace: ligado - 1 sem resposta");
    EXPECT_EQ(sequenciasAceitas(), (std::vector<int>{101, 101, 101, 102}));
}

} // namespace
