// The service misbehaving: replies that are not HTTP or not its JSON, a
// refusal sent with 200, hanging and trickling servers, tokens that would add
// headers, long error pages and secrets echoed back in any escaping.
#include "EcotraceFixture.h"
#include "module/Mascara.h"
#include "traceability/UCorrelacionamentoEcotrace.h"
#include "traceability/UFalhaServico.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace {

using FalhaServicoTest = EcotraceTest;

TMemDataSet umaCorrelacao() {
    TMemDataSet ds;
    ds.AddField("data_abate", QMetaType::fromType<QDate>());
    ds.AddField("nr_lote_abate", QMetaType::fromType<QString>());
    ds.AddField("nr_sequencial", QMetaType::fromType<int>());
    ds.AppendRow({QDate(2024, 5, 5), "345-2", 12});
    return ds;
}

TEST(TextoLegivelCorte, AnyLimitCutsWithinItAndKeepsSurrogatePairsWhole) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x90\x84"); // two UTF-16 units
    struct Caso {
        QString texto;
        int limite;
        QString esperado;
    } casos[] = {
        {"abc", 0, ""},
        {"abc", -5, ""},
        {"abc", 1, QString(QChar(0x2026))},
        {"abc", 2, "a" + QString(QChar(0x2026))},
        {"abc", 3, "abc"},
        {"a" + emoji + "b", 3, "a" + QString(QChar(0x2026))},
        {"<html><body>Gateway</body>", 1, QString(QChar(0x2026))},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoLegivel(c.texto, c.limite), c.esperado) << c.limite;
}

TEST(HttpCliente, HeaderNameOrValueWithALineBreakIsRefused) {
    THttpCliente c;
    for (const QByteArray& v :
         {QByteArray("abc\r\nX-Injetado: 1"), QByteArray("abc\n"), QByteArray("a\0b", 3)})
        EXPECT_THROW(c.AdicionaHeader("x-access-token", v), AppError);
    EXPECT_THROW(c.AdicionaHeader("X-A\r\nB", "1"), AppError);
    EXPECT_THROW(c.AdicionaHeader("X-A: B", "1"), AppError);
    EXPECT_NO_THROW(c.AdicionaHeader("Authorization", "Bearer a\tb"));
    EXPECT_EQ(c.Headers().size(), 1);
}

// What the operator reads when the address points at something that is not the service's HTTP.
TEST_F(FalhaServicoTest, ReplyThatIsNotHttpSaysSoNotInvalidUrl) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"login","times":1,"not_http":true})");
    const QString m = mensagemDe([&] { novoCliente().AutenticacaoExceptionEcoTraceMETODO(); });
    EXPECT_TRUE(
        m.startsWith(QString::fromUtf8("Autenticação falhou: O servidor %1 respondeu algo que não é HTTP: "
                                       "confira o endereço e a porta do serviço")
                         .arg(s.url())))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QString::fromUtf8("URL inválida")));

    // https:// to a plain HTTP server.
    apontaPara(QString(s.url()).replace("http://", "https://"));
    const QString t = mensagemDe([&] { novoCliente().AutenticacaoExceptionEcoTraceMETODO(); });
    EXPECT_TRUE(
        t.contains(QString::fromUtf8("não respondeu com conexão segura (HTTPS): confira se o endereço do "
                                     "serviço deve começar com http://")))
        << t.toStdString();

    apontaPara("http://127.0.0.1:99999");
    EXPECT_EQ(
        mensagemDe([&] { novoCliente().AutenticacaoExceptionEcoTraceMETODO(); }),
        QString::fromUtf8("Autenticação falhou: URL inválida: http://127.0.0.1:99999/Ecotrace/Autenticacao"));
}

TEST_F(FalhaServicoTest, TokenWithALineBreakIsRefusedAndNoHeaderIsAdded) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"login","body":{"success":true,"token":"tok-1\r\nX-Injetado: sim"}})");
    TMemDataSet ds = umaCorrelacao();
    TFMXEcoTrace& cli = novoCliente();
    EXPECT_EQ(
        mensagemDe([&] { cli.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); }),
        QString::fromUtf8("Token recusado: o serviço de autenticação devolveu um token com quebra de linha "
                          "ou caractere de controle."));
    EXPECT_EQ(cli.UltimaFalha(), TTipoFalha::Erro);
    EXPECT_EQ(s.requisicoes("/Ecotrace/Autenticacao").size(), 3);
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 0);
    for (const auto& r : s.requisicoes())
        EXPECT_TRUE(header(r, "X-Injetado").isEmpty());
    EXPECT_EQ(logs().size(), 3u);
}

// Silence ends an attempt after the read time-out; a reply that never stops
// trickling ends it at the attempt's deadline. On a loaded machine a silent
// service can also run into the deadline first (the login took its share):
// either time-out message, never another one, and never past the deadlines.
TEST_F(FalhaServicoTest, HangingOrTricklingServiceEndsEachAttemptAtItsDeadline) {
    const QString prazoEsgotado =
        QString::fromUtf8("Tempo esgotado: o serviço não respondeu por completo em 1200 ms.");
    const struct {
        const char* regra;
        QStringList mensagens;
    } casos[] = {
        {R"({"match":"operation","hang":true})", {"Read timed out.", prazoEsgotado}},
        {R"({"match":"operation","trickle_ms":100})", {prazoEsgotado}},
        {R"({"match":"login","trickle_ms":100})",
         {QString::fromUtf8("Autenticação falhou: ") + prazoEsgotado}},
    };
    for (const auto& c : casos) {
        Simulador& s = iniciaSimulador();
        s.regra(c.regra);
        fresh->admin("DELETE FROM vorta_mat.integracao_log");
        TMemDataSet ds = umaCorrelacao();
        TFMXEcoTrace& cli = novoCliente();
        cli.SetPrazoTentativaMs(1200);
        std::vector<int> progresso;
        cli.SetProgresso([&](int t, int total) {
            EXPECT_EQ(total, 3);
            progresso.push_back(t);
        });
        QElapsedTimer relogio;
        relogio.start();
        const QString m = mensagemDe([&] { cli.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); });
        const qint64 gastoMs = relogio.elapsed();
        EXPECT_TRUE(c.mensagens.contains(m)) << c.regra << ": " << m.toStdString();
        // Three attempts of 1200 ms each; the slack covers a loaded machine, not another attempt.
        EXPECT_LT(gastoMs, 3 * 1200 + 3000) << c.regra << ": the three attempts took " << gastoMs << " ms";
        EXPECT_EQ(cli.UltimaFalha(), TTipoFalha::Inacessivel);
        EXPECT_EQ(progresso, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(logs().size(), 3u) << c.regra;
    }
}

TEST_F(FalhaServicoTest, LongErrorPageIsCutForTheOperatorAndKeptWholeInTheLocalLog) {
    Simulador& s = iniciaSimulador();
    QString pagina =
        "<!DOCTYPE html><html><head><title>502 Bad Gateway</title><style>p{color:red}</style></head>"
        "<body><h1>Bad Gateway</h1>";
    for (int i = 0; i < 400; ++i)
        pagina += QStringLiteral("<p>O proxy nao conseguiu falar com o servidor de origem (linha %1).</p>\n")
                      .arg(i);
    pagina += "<p>cfg: senha=demo-ecotrace</p><p>FIM-DA-PAGINA</p></body></html>";
    ASSERT_GT(pagina.size(), 20000);
    s.regra(QString::fromUtf8(QJsonDocument(QJsonObject{{"match", "operation"},
                                                        {"status", 502},
                                                        {"body", pagina},
                                                        {"content_type", "text/html"}})
                                  .toJson()));
    TMemDataSet ds = umaCorrelacao();
    const QString m = mensagemDe([&] { novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); });
    EXPECT_LE(m.size(), 240);
    EXPECT_TRUE(m.startsWith("502 Bad Gateway: Bad Gateway O proxy nao conseguiu")) << m.toStdString();
    EXPECT_TRUE(m.endsWith(QChar(0x2026)));
    const auto l = logs();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2].mensagem, m);
    const QString local = logLocalEcotrace();
    EXPECT_EQ(local.count("FIM-DA-PAGINA"), 3); // the whole page, once per attempt
    EXPECT_TRUE(local.contains("senha=****"));
    EXPECT_FALSE(local.contains("demo-ecotrace"));
}

// The service echoes the password back in other escapings; none reaches the
// operator, the call log or the local log, however short the password is.
TEST_F(FalhaServicoTest, PasswordEchoedInAnyEscapingIsMaskedEverywhere) {
    for (const QString& senha : {QStringLiteral("ab1"), QString::fromUtf8("sã\"o/x")}) {
        Simulador& s = iniciaSimulador({"--password", senha});
        Query q(db(), "UPDATE vorta_mat.integracao_api SET senha = :s WHERE nome = 'ECOTRACE'");
        q.bind("s", senha);
        q.exec();
        fresh->admin("DELETE FROM vorta_mat.integracao_log");
        // The error member holds it plain (after decoding) and the raw body escaped.
        QString escapada;
        for (QChar c : senha)
            escapada += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
        const QString corpo = QStringLiteral("{\"error\":\"senha %1 recusada\",\"detalhe\":\"%2 / %3\"}")
                                  .arg(escapada, escapada.toUpper(), QString(senha).replace("\"", "\\\""));
        s.regra(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"match", "operation"}, {"status", 400}, {"body", corpo}}).toJson()));
        TMemDataSet ds = umaCorrelacao();
        const QString m = mensagemDe([&] { novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); });
        EXPECT_EQ(m, "senha **** recusada");
        QStringList textos{m, logLocalEcotrace()};
        for (const auto& l : logs())
            textos << l.jsonEnvio << l.jsonRetorno.value_or(QString()) << l.mensagem;
        for (const QString& t : textos) {
            EXPECT_FALSE(t.contains(senha)) << t.toStdString();
            EXPECT_EQ(MascaraSegredos(t, {senha}), t) << t.toStdString(); // no escaped form left either
        }
    }
}

// --- a refusal sent with HTTP 200 --------------------------------------------

TEST_F(FalhaServicoTest, RefusalWith200StopsAtOnceAndKeepsTheServicesMessage) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","refuse":"Animal já correlacionado"})");
    TMemDataSet ds = umaCorrelacao();
    TFMXEcoTrace& cli = novoCliente();
    EXPECT_EQ(mensagemDe([&] { cli.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); }),
              QString::fromUtf8("Animal já correlacionado"));
    EXPECT_EQ(cli.UltimaFalha(), TTipoFalha::Recusa);
    EXPECT_TRUE(cli.UltimaRecusaDoPayload());
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 1);
    const auto l = logs();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].situacao, QString::fromUtf8("Falha na Execução"));
    EXPECT_EQ(l[0].mensagem, QString::fromUtf8("Animal já correlacionado"));
    EXPECT_TRUE(l[0].jsonRetorno.has_value()); // the service's own reply
    EXPECT_TRUE(s.aceitas().isEmpty());
}

// The other operations that run the same attempts: a refusal is not an
// acceptance, a proxy's page is not an answer.
TEST_F(FalhaServicoTest, OtherOperationsNoLongerCountARefusalOrAPageAsAccepted) {
    TMemDataSet peso;
    peso.AddField("DATA_ABATE", QMetaType::fromType<QDate>());
    peso.AddField("SEQUENCIA", QMetaType::fromType<int>());
    peso.AppendRow({QDate(2024, 5, 5), 12});
    const struct {
        const char* regra;
        int pedidos;
    } casos[] = {{R"({"match":"operation","refuse":"Carcaça inexistente"})", 1},
                 {R"({"match":"operation","not_json":true})", 3}};
    for (const auto& c : casos) {
        Simulador& s = iniciaSimulador();
        s.regra(c.regra);
        peso.First();
        EXPECT_FALSE(novoCliente().AtualizaPesoEcotraceMETODO(&peso)) << c.regra;
        EXPECT_EQ(s.requisicoes("/Ecotrace/AtualizaPeso").size(), c.pedidos) << c.regra;
    }
}

} // namespace
