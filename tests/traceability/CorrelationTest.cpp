// The station's correlation of a registration, inside the registration's
// transaction on the main connection.
#include "EcotraceFixture.h"
#include "module/Clock.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

namespace {

// Cases share one pattern: begin a transaction on db(), insert the registration, correlate on that
// same connection, then commit or roll back. The correlation has to run before the transaction
// ends, because the row it reads is not committed yet.
class CorrelacionamentoTest : public EcotraceTest {
protected:
    // A registration of lot 101 (order 1001, 10 heads, sequences 1 and 2 taken).
    void insereRegistro(double id, double seq, double lote = 1) {
        Query q(db(),
                "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                "ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA, SEXO, RESULTADO_CLASSIFICACAO, MANUAL, ID_ESPECIE) "
                "VALUES (:id, TO_DATE('05/05/2024', 'DD/MM/YYYY'), 1, :lote, :seq, '0003', 'M', 'EX', 0, 1)");
        q.bind("id", id);
        q.bind("lote", lote);
        q.bind("seq", seq);
        q.exec();
    }
    // The id is formatted as a double with six significant digits, so 900 becomes "900"; ids of
    // seven digits or more would be rounded and could count the wrong row.
    int registros(double id) {
        return fresh
            ->adminValue(QStringLiteral("SELECT count(*) FROM vorta_pec.registro_abate WHERE "
                                        "id_registro_abate = %1")
                             .arg(id))
            .toInt();
    }
    TResultadoCorrelacionamento correlaciona(double id, double lote = 1) {
        return CorrelacionaRegistroEcotrace(db(), 1, lote, id, 7, loteTela);
    }
    // Handed to the correlation as its last argument. It starts at 0 in each test and is expected
    // to become 7, the value passed just before it, when the service is active, and to stay 0 when
    // it is not.
    int loteTela = 0;
};

TEST_F(CorrelacionamentoTest, SendsTheRegistrationWrittenInTheOpenTransaction) {
    Simulador& s = iniciaSimulador();
    db().beginTransaction();
    insereRegistro(900, 3);
    const auto r = correlaciona(900);
    EXPECT_TRUE(r.integracaoAtiva);
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    EXPECT_EQ(loteTela, 7);
    db().commit();
    EXPECT_EQ(registros(900), 1);
    const QJsonArray req = s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate");
    ASSERT_EQ(req.size(), 1);
    // Compares the body byte for byte, so a change in member order or spacing fails as well as a
    // changed value.
    EXPECT_EQ(corpo(req[0]), golden("correlacionamento.txt"));
    const auto l = logs();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].identificador, QString::fromUtf8("Lote 1001-1 - Sequêncial 3"));
    EXPECT_EQ(l[0].situacao, "Executada");
}

TEST_F(CorrelacionamentoTest, RefusalRollsTheRegistrationBackAndARetrySucceeds) {
    Simulador& s = iniciaSimulador();
    // The rule is used up after three operation calls, which is exactly one correlation with its
    // three attempts. The fourth call, made by the retry below, gets the simulator's normal reply.
    s.regra(R"({"match":"operation","times":3,"status":500,"body":{"error":"Serviço indisponível"}})");
    db().beginTransaction();
    insereRegistro(900, 3);
    auto r = correlaciona(900);
    EXPECT_TRUE(r.integracaoAtiva);
    EXPECT_FALSE(r.sucesso);
    EXPECT_EQ(r.mensagem, QString::fromUtf8("Serviço indisponível"));
    db().rollback();
    EXPECT_EQ(registros(900), 0);
    EXPECT_EQ(logs().size(), 3u); // the log rows outlive the rolled-back registration
    // Each attempt logs in again, hence three logins for the three refused calls.
    EXPECT_EQ(s.requisicoes("/Ecotrace/Autenticacao").size(), 3);

    db().beginTransaction();
    // Sequence 3 can be used again because the rollback removed row 900; only the id is new.
    insereRegistro(901, 3);
    r = correlaciona(901);
    EXPECT_TRUE(r.sucesso) << r.mensagem.toStdString();
    db().commit();
    EXPECT_EQ(registros(901), 1);
    // Three rows from the refused attempts plus one from the successful retry.
    EXPECT_EQ(logs().size(), 4u);
}

TEST_F(CorrelacionamentoTest, UnreachableServiceFailsWithTheSocketMessage) {
    apontaPara("http://127.0.0.1:9"); // discard port: nothing listens
    db().beginTransaction();
    insereRegistro(900, 3);
    const auto r = correlaciona(900);
    db().rollback();
    EXPECT_FALSE(r.sucesso);
    // The prefix shows that the login already failed, so the correlation itself was never posted.
    EXPECT_EQ(r.mensagem, QString::fromUtf8("Autenticação falhou: Socket Error - Servidor não Localizado"));
    EXPECT_EQ(registros(900), 0);
}

TEST_F(CorrelacionamentoTest, WithoutTheServiceRowNothingIsSent) {
    // Two ways for the service to be absent: a row whose name differs only in letter case, which
    // shows that the name is matched exactly, and no row at all. Registration 900 is inserted in
    // both rounds, which works because each round rolls back.
    for (const char* sql :
         {"UPDATE vorta_mat.integracao_api SET nome = 'ecotrace'",
          "DELETE FROM vorta_mat.integracao_recurso; DELETE FROM vorta_mat.integracao_api"}) {
        fresh->admin(sql);
        db().beginTransaction();
        insereRegistro(900, 3);
        const auto r = correlaciona(900);
        db().rollback();
        EXPECT_FALSE(r.integracaoAtiva) << sql;
        // An inactive integration counts as success, so a caller that tests only sucesso can still
        // commit the registration.
        EXPECT_TRUE(r.sucesso);
        EXPECT_EQ(loteTela, 0);
    }
    EXPECT_TRUE(logs().empty());
}

TEST_F(CorrelacionamentoTest, UrlWithoutPortOrWithAPathFailsEveryConfirmation) {
    const struct {
        const char* url;
        QString mensagem;
    } casos[] = {
        {"http://127.0.0.1", QString::fromUtf8("'' não é um valor inteiro válido")},
        {"http://127.0.0.1:18080/api", QString::fromUtf8("'18080/api' não é um valor inteiro válido")},
        {"", QString::fromUtf8("Atenção! URL não informada na API ECOTRACE")}};
    // The port is what follows the colon after the host, up to the end of the address: nothing in
    // the first case, "18080/api" in the second. Both fail to convert to an integer, and the
    // message quotes the text that was tried.
    for (const auto& c : casos) {
        apontaPara(c.url);
        db().beginTransaction();
        insereRegistro(900, 3);
        const auto r = correlaciona(900);
        db().rollback();
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(r.mensagem, c.mensagem) << c.url;
    }
    // These failures come before an attempt is logged, unlike an HTTP 500, which leaves one row
    // per attempt.
    EXPECT_TRUE(logs().empty());
}

TEST_F(CorrelacionamentoTest, MissingResourceIsLoggedAndTheRegistrationCommits) {
    Simulador& s = iniciaSimulador();
    fresh->admin(
        "DELETE FROM vorta_mat.integracao_recurso WHERE nome_recurso = 'EnviaCorrelacionamentoAbate'");
    db().beginTransaction();
    insereRegistro(900, 3);
    const auto r = correlaciona(900);
    EXPECT_TRUE(r.sucesso);
    db().commit();
    EXPECT_EQ(registros(900), 1);
    EXPECT_EQ(logs().size(), 1u);
    // Counts requests to every path, so not even a login was made: the missing resource is noticed
    // before the service is contacted.
    EXPECT_EQ(s.requisicoes().size(), 0);
}

TEST_F(CorrelacionamentoTest, LotWithoutSupplierSendsDefaultMembers) {
    Simulador& s = iniciaSimulador();
    db().beginTransaction();
    insereRegistro(900, 19, 3); // order 1003 has no owner: the joins give no row
    const auto r = correlaciona(900, 3);
    db().rollback();
    EXPECT_TRUE(r.sucesso);
    const QJsonArray req = s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate");
    ASSERT_EQ(req.size(), 1);
    QFile f(
        QStringLiteral(PCR_TEST_DATA_DIR "/traceability/payloads/correlacionamento_sem_linha/expected.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(corpo(req[0]), f.readAll());
}

// A station reads the service's settings once: later correlations reuse them until they are a
// minute old, or until one does not go through.
TEST_F(CorrelacionamentoTest, TheSessionReadsTheServiceSettingsOnceAndAgainOnChange) {
    Simulador& s = iniciaSimulador();
    const QDateTime fixo = Clock::now();
    QDateTime agora = fixo;
    // The clock reads agora by reference, so assigning to agora moves the time that the settings'
    // age is measured by.
    Clock::setNow([&] { return agora; });
    // Puts a clock back that owns its value. The lambda above refers to a local variable, so it
    // must not outlive this test; the destructor also runs when an ASSERT returns early, and
    // before agora is destroyed.
    struct Relogio {
        QDateTime fixo;
        ~Relogio() {
            Clock::setNow([f = fixo] { return f; });
        }
    } relogio{fixo};
    TConfiguracaoEcotrace configuracao;
    TOpcoesCorrelacionamento opcoes;
    // One settings object serves all the calls below, as in a station's session; its leituras()
    // counter shows when the database is read again.
    opcoes.configuracao = &configuracao;
    double id = 900;
    const auto correlacionaNaSessao = [&] {
        db().beginTransaction();
        // The sequence follows the id: 900 gives 3, 901 gives 4, and so on.
        insereRegistro(id, id - 897);
        const auto r = CorrelacionaRegistroEcotrace(db(), 1, 1, id, 7, loteTela, opcoes);
        db().rollback();
        ++id;
        return r;
    };
    auto r = correlacionaNaSessao();
    ASSERT_TRUE(r.sucesso) << r.mensagem.toStdString();
    const int primeira = configuracao.leituras();
    EXPECT_EQ(primeira, 4); // switch, contingency, company, login

    // Unchanged: not read again, however many animals follow.
    agora = agora.addSecs(TConfiguracaoEcotrace::ValidadeS - 1);
    for (int i = 0; i < 2; ++i) {
        r = correlacionaNaSessao();
        EXPECT_EQ(r.situacao, TSituacaoCorrelacionamento::Enviada) << r.mensagem.toStdString();
    }
    EXPECT_EQ(configuracao.leituras(), primeira);
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 3);

    // Changed (the service switched off) while every call succeeds: taken up once the reading
    // is a minute old.
    fresh->admin("UPDATE vorta_mat.integracao_api SET nome = 'ECOTRACE-DESLIGADO' WHERE nome = 'ECOTRACE'");
    // The age is now exactly ValidadeS, which already counts as expired.
    agora = agora.addSecs(1);
    r = correlacionaNaSessao();
    EXPECT_FALSE(r.integracaoAtiva);
    // Only the switch is read: once it finds no active row, the other three readings are skipped.
    EXPECT_EQ(configuracao.leituras(), primeira + 1);
    r = correlacionaNaSessao();
    EXPECT_FALSE(r.integracaoAtiva);
    EXPECT_EQ(configuracao.leituras(), primeira + 1); // "off" is kept as well

    // A correlation that does not go through reads them again at the next: a new address takes
    // effect at once.
    fresh->admin("UPDATE vorta_mat.integracao_api SET nome = 'ECOTRACE' WHERE nome = 'ECOTRACE-DESLIGADO'");
    // The kept "off" has to expire too before the renamed row is noticed.
    agora = agora.addSecs(TConfiguracaoEcotrace::ValidadeS);
    apontaPara("http://127.0.0.1:9"); // discard port: nothing listens
    r = correlacionaNaSessao();
    EXPECT_EQ(r.situacao, TSituacaoCorrelacionamento::Inacessivel);
    apontaPara(s.url());
    const int antes = configuracao.leituras();
    r = correlacionaNaSessao();
    EXPECT_EQ(r.situacao, TSituacaoCorrelacionamento::Enviada) << r.mensagem.toStdString();
    // The clock has not moved since the failure, so the four new readings are due to the failure
    // alone.
    EXPECT_EQ(configuracao.leituras(), antes + 4);
    // Three sends before the switch-off and this one; the inactive and unreachable calls added
    // none.
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 4);
}

TEST(CorrelacionamentoSql, StationSwitchStatementIsExact) {
    EXPECT_EQ(SqlTestaMetodo,
              "select id_integracao_api from vorta_mat.integracao_api where nome = 'ECOTRACE'");
    EXPECT_EQ(MensagemFalhaCorrelacionamento,
              QString::fromUtf8("Falha na Integração Ecotrace - Correlacionamento"));
}

} // namespace
