// Service client against the simulator and the demo plant: logins, each
// operation's route and bytes, the attempt loop with its log rows, time-outs,
// broken replies and TLS.
#include "EcotraceFixture.h"
#include "module/Settings.h"
#include "traceability/UBancoAlias.h"
#include "traceability/UFMXAutenticacao.h"

#include <QJsonDocument>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using LoginTest = EcotraceTest;
using OperacaoTest = EcotraceTest;
using FalhaTest = EcotraceTest;

TEST_F(LoginTest, StrictLoginSendsTheExactBodyAndHeaders) {
    Simulador& s = iniciaSimulador();
    const QString token = novoCliente().AutenticacaoExceptionEcoTraceMETODO();
    EXPECT_TRUE(token.startsWith("tok-"));
    const QJsonArray r = s.requisicoes();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].toObject()["method"].toString(), "POST");
    EXPECT_EQ(r[0].toObject()["path"].toString(), "/Ecotrace/Autenticacao");
    EXPECT_EQ(corpo(r[0]), golden("login.txt"));
    EXPECT_EQ(header(r[0], "Cache-Control"), "no-cache");
    EXPECT_EQ(header(r[0], "Content-Type"), "application/json");
    EXPECT_TRUE(logs().empty());
}

TEST_F(LoginTest, StrictLoginFailuresCarryTheirMessage) {
    Simulador& s = iniciaSimulador();
    const struct {
        const char* regra;
        QString mensagem;
    } casos[] = {
        {R"({"match":"login","times":1,"status":401,"body":{"error":"Credenciais inválidas"}})",
         QString::fromUtf8("Credenciais inválidas")},
        {R"({"match":"login","times":1,"status":403,"body":{"message":"Conta bloqueada"}})",
         "Conta bloqueada"},
        {R"({"match":"login","times":1,"status":500,"body":"Erro interno","content_type":"text/plain"})",
         QString::fromUtf8("Autenticação falhou: Erro interno")},
        {R"({"match":"login","times":1,"status":502,"body":{"code":"X"}})",
         QString::fromUtf8("Autenticação falhou: {\"code\": \"X\"}")},
        {R"({"match":"login","times":1,"no_token":true})",
         QString::fromUtf8("Campo \"token\" não encontrado na resposta de autenticação.")},
        {R"({"match":"login","times":1,"not_json":true})",
         QString::fromUtf8("Resposta de autenticação inválida: o serviço não respondeu um objeto JSON "
                           "(Service Unavailable)")},
        {R"({"match":"login","times":1,"drop":"close"})",
         QString::fromUtf8("Autenticação falhou: Connection Closed Gracefully.")},
        {R"({"match":"login","times":1,"drop":"reset"})",
         QString::fromUtf8("Autenticação falhou: Socket Error - Servidor não Localizado")},
    };
    TFMXEcoTrace& cli = novoCliente();
    for (const auto& c : casos) {
        s.regra(c.regra);
        EXPECT_EQ(mensagemDe([&] { cli.AutenticacaoExceptionEcoTraceMETODO(); }), c.mensagem) << c.regra;
    }
    EXPECT_TRUE(logs().empty()); // the strict login logs nothing itself
}

TEST_F(LoginTest, WrongPasswordIsRefusedAndNeverEchoed) {
    iniciaSimulador({}, QString());
    fresh->admin("UPDATE vorta_mat.integracao_api SET senha = 'outra-senha-9'");
    sim->regra(R"({"match":"login","status":401,"body":{"error":"senha outra-senha-9 incorreta"}})");
    const QString m = mensagemDe([&] { novoCliente().AutenticacaoExceptionEcoTraceMETODO(); });
    EXPECT_EQ(m, "senha **** incorreta");
}

// One correlation reads the login settings once: a client given the settings its caller read logs
// in with those, whatever the row says by then; without them it reads the row itself.
TEST_F(LoginTest, TheSettingsReadForTheCallAreTheOnesTheLoginUses) {
    iniciaSimulador();
    const auto lidas = std::make_shared<const TFMXAutenticacao>(&db(), 1, QStringLiteral("ECOTRACE"), 0);
    fresh->admin("UPDATE vorta_mat.integracao_api SET senha = 'outra-senha-9'");
    TFMXEcoTrace& cli = novoCliente();
    cli.SetAutenticacaoLida(lidas);
    EXPECT_TRUE(cli.AutenticacaoExceptionEcoTraceMETODO().startsWith("tok-"));
    EXPECT_NE(mensagemDe([&] { novoCliente().AutenticacaoExceptionEcoTraceMETODO(); }), "<no error>");
}

TEST_F(LoginTest, UnreachableServiceIsASocketError) {
    // A port that was free a moment ago: nobody listens there.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    const int porta = ntohs(a.sin_port);
    close(fd);
    apontaPara(QStringLiteral("http://127.0.0.1:%1").arg(porta));
    EXPECT_EQ(mensagemDe([&] { novoCliente().AutenticacaoExceptionEcoTraceMETODO(); }),
              QString::fromUtf8("Autenticação falhou: Socket Error - Servidor não Localizado"));
}

TEST_F(LoginTest, TolerantLoginTriesThreeTimesAndLogsEachFailure) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"login","status":500,"body":"fora"})");
    EXPECT_EQ(novoCliente().AutenticacaoEcoTraceMETODO(), "");
    EXPECT_EQ(s.requisicoes("/Ecotrace/Autenticacao").size(), 3);
    const auto l = logs();
    ASSERT_EQ(l.size(), 3u);
    for (const auto& x : l) {
        EXPECT_EQ(x.jsonEnvio,
                  QString::fromUtf8(
                      "Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "));
        EXPECT_EQ(x.situacao, QString::fromUtf8("Falha na Execução"));
        EXPECT_TRUE(x.mensagem.contains("500")) << x.mensagem.toStdString();
    }
}

TEST_F(LoginTest, IaLoginAndItsFailures) {
    Simulador& s = iniciaSimulador();
    TFMXEcoTrace& cli = novoCliente();
    EXPECT_TRUE(cli.AutenticacaoExceptionEcoTraceMETODO_IA().startsWith("tok-"));
    const QJsonArray r = s.requisicoes("/auth/get-token");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(corpo(r[0]), golden("login_ia.txt"));
    s.regra(R"({"match":"login_ia","times":1,"status":500,"body":""})");
    EXPECT_EQ(mensagemDe([&] { cli.AutenticacaoExceptionEcoTraceMETODO_IA(); }),
              QString::fromUtf8("Autenticação falhou. Código: 500 Mensagem:  Erro desconhecido"));
    s.regra(R"({"match":"login_ia","times":1,"status":401,"body":{"message":"Token expirado"}})");
    EXPECT_EQ(mensagemDe([&] { cli.AutenticacaoExceptionEcoTraceMETODO_IA(); }),
              QString::fromUtf8("Autenticação falhou. Código: 401 Mensagem: Token expirado"));
}

// --- operations ------------------------------------------------------------

// Checks the one operation request the simulator got and the one log row.
void verificaEnvio(EcotraceTest& t, Simulador& s, const QString& path, const QString& metodo,
                   const QByteArray& esperado) {
    const QJsonArray r = s.requisicoes(path);
    ASSERT_EQ(r.size(), 1) << path.toStdString();
    const QJsonObject req = r[0].toObject();
    EXPECT_EQ(req["method"].toString(), metodo);
    EXPECT_EQ(EcotraceTest::corpo(req), esperado);
    EXPECT_TRUE(EcotraceTest::header(req, "x-access-token").startsWith("tok-"));
    EXPECT_EQ(EcotraceTest::header(req, "Cache-Control"), "no-cache");
    EXPECT_TRUE(req["headers"].toObject().contains("Content-type")); // spelled as the service expects
    EXPECT_EQ(s.requisicoes("/Ecotrace/Autenticacao").size(), 1);
}

TMemDataSet pesoDataSet() {
    TMemDataSet ds;
    ds.AddField("DATA_ABATE", QMetaType::fromType<QDate>());
    ds.AddField("SEQUENCIA", QMetaType::fromType<int>());
    ds.AddField("CARCACA", QMetaType::fromType<int>());
    ds.AddField("PESO", QMetaType::fromType<double>());
    ds.AddField("ID_LOTE_ECOTRACE", QMetaType::fromType<QString>());
    ds.AppendRow({QDate(2024, 5, 5), 12, 2, 1234.5, "L-9"});
    ds.AppendRow({QDate(2024, 5, 6), 13, 1, 10.0, "L-10"});
    ds.First();
    return ds;
}

TEST_F(OperacaoTest, WeightOperationsSendTheirListsToTheirResources) {
    Simulador& s = iniciaSimulador();
    {
        TMemDataSet ds = pesoDataSet();
        EXPECT_TRUE(novoCliente().AtualizaPesoResgateEcotraceMETODO(&ds));
        verificaEnvio(*this, s, "/Ecotrace/AtualizaPesoResgate", "POST", golden("peso_resgate.txt"));
    }
    {
        iniciaSimulador();
        TMemDataSet ds = pesoDataSet();
        EXPECT_TRUE(novoCliente().AtualizaPesoEcotraceMETODO(&ds));
        verificaEnvio(*this, *sim, "/Ecotrace/AtualizaPeso", "POST", golden("atualiza_peso.txt"));
    }
    {
        iniciaSimulador();
        TMemDataSet ds = pesoDataSet();
        EXPECT_TRUE(novoCliente().CancelaPesoEcotraceMETODO(&ds)); // the last row
        verificaEnvio(*this, *sim, "/Ecotrace/CancelaPeso", "POST", golden("cancela_peso.txt"));
    }
    const auto l = logs();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].idRecurso, 5);
    EXPECT_EQ(l[1].idRecurso, 6);
    EXPECT_EQ(l[2].idRecurso, 7);
    for (const auto& x : l)
        EXPECT_EQ(x.situacao, "Executada");
    EXPECT_EQ(l[2].jsonEnvio.toUtf8(), golden("cancela_peso.txt"));
}

TEST_F(OperacaoTest, EmptyPayloadsAreLoggedWithTheirTexts) {
    iniciaSimulador();
    TFMXEcoTrace& cli = novoCliente();
    EXPECT_FALSE(cli.AtualizaPesoEcotraceMETODO(nullptr));
    EXPECT_FALSE(cli.CancelaPesoEcotraceMETODO(nullptr));
    EXPECT_FALSE(cli.EscalaAbateEcotraceMETODO(nullptr, nullptr));
    EXPECT_FALSE(cli.EnviaCorrelacionamentoAbateEcotraceMETODO(nullptr));
    EXPECT_FALSE(cli.SolicitaCodigoBarrasEcotraceMETODO(nullptr));
    EXPECT_EQ(sim->requisicoes().size(), 0);
    const auto l = logs();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0].jsonEnvio,
              QString::fromUtf8("Problema com a geração do JSON em AtualizaPesoResgateMETODO"));
    EXPECT_EQ(l[1].jsonEnvio, QString::fromUtf8("Problema com a geração do JSON em CancelaPesoMETODO"));
    EXPECT_EQ(l[2].jsonEnvio,
              QString::fromUtf8("Problema com a geração do JSON em EscalaAbateEcotraceMETODO"));
    EXPECT_EQ(l[3].jsonEnvio,
              QString::fromUtf8("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO"));
    EXPECT_EQ(l[3].mensagem,
              QString::fromUtf8("Não foi possível gerar o JSON em EnviaCorrelacionamentoAbateMETODO."));
    EXPECT_EQ(l[4].jsonRetorno, std::nullopt); // that reply text is not valid JSON
    for (const auto& x : l)
        EXPECT_EQ(x.situacao, QString::fromUtf8("Falha na Execução"));
}

TEST_F(OperacaoTest, ClassificationSendsEveryRowWithItsOwnAttempts) {
    Simulador& s = iniciaSimulador();
    TMemDataSet ds;
    ds.AddField("id_acabamento", QMetaType::fromType<int>());
    ds.AddField("data_abate", QMetaType::fromType<QDate>());
    ds.AddField("nr_banda", QMetaType::fromType<int>());
    ds.AddField("nr_sequencial", QMetaType::fromType<int>());
    ds.AddField("peso", QMetaType::fromType<double>());
    ds.AppendRow({2, QDate(2024, 5, 5), 1, 12, 241.37});
    ds.AppendRow({2, QDate(2024, 5, 5), 2, 12, 240.0});
    ds.AppendRow({2, QDate(2024, 5, 5), 1, 13, 250.0});
    ds.First();
    // The first row goes through; the service then refuses everything.
    s.regra(R"({"match":"operation","times":1,"status":200,"body":{"success":true,"msg":"ok"}})");
    s.regra(R"({"match":"operation","status":422,"body":{"message":"Banda duplicada"}})");
    EXPECT_TRUE(novoCliente().EnviaClassificaoAbateEcotraceMETODO(&ds));
    const QJsonArray r = s.requisicoes("/Ecotrace/EnviaClassificacaoAbate");
    ASSERT_EQ(r.size(), 7); // 1 + 3 + 3
    EXPECT_EQ(corpo(r[0]), golden("classificacao_1.txt"));
    EXPECT_EQ(s.requisicoes("/Ecotrace/Autenticacao").size(), 7);
    const auto l = logs();
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0].situacao, "Executada");
    EXPECT_EQ(l[6].mensagem, "Banda duplicada");
    EXPECT_TRUE(ds.Eof());
}

TEST_F(OperacaoTest, ScheduleIsOneArrayWithPlainCharactersAndItsInvoices) {
    Simulador& s = iniciaSimulador();
    TMemDataSet cab;
    cab.AddField("NUMERO_ORDEM_PRODUCAO", QMetaType::fromType<QString>());
    cab.AddField("DATA_ABATE", QMetaType::fromType<QDate>());
    cab.AddField("PROPRIEDADE_RURAL", QMetaType::fromType<QString>());
    cab.AddField("PROPRIEDADE_CIDADE", QMetaType::fromType<QString>());
    cab.AddField("QUANTIDADE", QMetaType::fromType<int>());
    cab.AppendRow({"OP-1", QDate(2024, 5, 5), QString::fromUtf8("Fazenda São João"),
                   QString::fromUtf8("São Paulo"), 40});
    cab.AppendRow({"OP-2", QDate(2024, 5, 5), QString::fromUtf8("Fazenda São João"),
                   QString::fromUtf8("São Paulo"), 40});
    TMemDataSet notas;
    notas.AddField("NUMERO_NOTA_FISCAL_PRODUTOR", QMetaType::fromType<QString>());
    notas.AddField("SERIE", QMetaType::fromType<QString>());
    for (const char* n : {"1001", "1002", "1003"})
        notas.AppendRow({n, "1"});
    EXPECT_TRUE(novoCliente().EscalaAbateEcotraceMETODO(&cab, &notas));
    verificaEnvio(*this, s, "/Ecotrace/EscalaAbate", "POST", golden("escala.txt"));
}

TEST_F(OperacaoTest, ScheduleFailureCarriesTheClosingMessage) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","status":500,"body":{"error":"Escala fechada"}})");
    TMemDataSet cab;
    cab.AddField("NUMERO_ORDEM_PRODUCAO", QMetaType::fromType<QString>());
    cab.AppendRow({"OP-1"});
    TMemDataSet notas;
    notas.AddField("SERIE", QMetaType::fromType<QString>());
    EXPECT_FALSE(novoCliente().EscalaAbateEcotraceMETODO(&cab, &notas)); // gives up silently
    const auto l = logs();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_TRUE(l[2].mensagem.startsWith(QString::fromUtf8("Não foi possível fechar a Escala de Abate")));
    EXPECT_TRUE(l[2].mensagem.endsWith("\rEscala fechada"));
}

TMemDataSet codigoBarrasDataSet() {
    TMemDataSet ds;
    ds.AddField("DT_ABATE", QMetaType::fromType<QDate>());
    ds.AddField("NR_SEQUENCIAL", QMetaType::fromType<int>());
    ds.AddField("NR_LOTE_ABATE", QMetaType::fromType<QString>());
    ds.AddField("NR_LADO", QMetaType::fromType<int>());
    ds.AddField("ID_CARCACA_PESAGEM", QMetaType::fromType<int>());
    ds.AppendRow({QDate(2024, 5, 5), 12, "345-2", 1, 77});
    return ds;
}

TEST_F(OperacaoTest, BarcodeRequestIsAGetWithTheQueryAndIsStoredOnlyThroughAnAlias) {
    Simulador& s = iniciaSimulador();
    TMemDataSet ds = codigoBarrasDataSet();
    EXPECT_TRUE(novoCliente().SolicitaCodigoBarrasEcotraceMETODO(&ds));
    QJsonArray r = s.requisicoes("/Ecotrace/SolicitaCodigoBarras");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].toObject()["method"].toString(), "GET");
    EXPECT_EQ(r[0].toObject()["query"].toString(),
              "in_dt_abate=2024-05-05&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=1");
    EXPECT_EQ(fresh->adminValue("SELECT count(*) FROM vorta_pec.carcaca_pesagem_ecotrace").toInt(), 0);
    auto l = logs();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].identificador, QString::fromUtf8("Sequência: 12 Banda: 1 Lote: 345-2"));
    EXPECT_EQ(l[0].mensagem, QString::fromUtf8("Código Solicitado com Sucesso"));
    EXPECT_EQ(l[0].jsonEnvio,
              "in_dt_abate=2024-05-05&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=1");

    // Through an alias the answer is stored; a record without "pesoCarcaca" stores 0.
    BancoAlias::Registra("PLANTA", &db());
    TFMXEcoTrace porAlias(QString(), 0);
    porAlias.SetCodigoEmpresaAutenticacao(1);
    porAlias.SetDataBaseNameLog("PLANTA");
    ds.First();
    EXPECT_TRUE(porAlias.SolicitaCodigoBarrasEcotraceMETODO(&ds));
    s.regra(
        R"({"match":"operation","times":1,"body":{"success":true,"msg":"{\"cod_barra\":\"B2\",\"dt_abate\":\"2024-05-06T03:00:00.000Z\",\"nr_sequencial\":13,\"nr_lote_abate\":\"345-2\",\"tipo_selo\":\"S\",\"pesoVivo\":\"1\",\"pesoPagadoria\":\"2\",\"nr_lado\":2}"}})");
    ds.First();
    EXPECT_TRUE(porAlias.SolicitaCodigoBarrasEcotraceMETODO(&ds));
    BancoAlias::Remove("PLANTA");
    EXPECT_EQ(
        fresh
            ->adminValue(
                "SELECT string_agg(id_carcaca_pesagem || '|' || codigo_barra || '|' || "
                "to_char(data_abate, 'YYYY-MM-DD') || '|' || sequencial || '|' || peso_carcaca || "
                "'|' || numero_lado, ';' ORDER BY codigo_barra) FROM vorta_pec.carcaca_pesagem_ecotrace")
            .toString(),
        "77|7890000121|2024-05-05|12|241.370|1;77|B2|2024-05-06|13|0.000|2");
}

TEST_F(OperacaoTest, BarcodeReplyWithoutItsRecordFailsTheAttempts) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","body":{"success":true,"msg":{"cod_barra":"1"}}})");
    BancoAlias::Registra("PLANTA", &db());
    TFMXEcoTrace porAlias(QString(), 0);
    porAlias.SetCodigoEmpresaAutenticacao(1);
    porAlias.SetDataBaseNameLog("PLANTA");
    TMemDataSet ds = codigoBarrasDataSet();
    EXPECT_FALSE(porAlias.SolicitaCodigoBarrasEcotraceMETODO(&ds));
    BancoAlias::Remove("PLANTA");
    const auto l = logs();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_TRUE(l[0].mensagem.contains("dt_abate")) << l[0].mensagem.toStdString();
    EXPECT_EQ(l[0].jsonEnvio, R"({"success": true, "msg": {"cod_barra": "1"}})"); // the reply had arrived
}

TEST_F(OperacaoTest, DeadAnimalCancellationSendsAnEmptyBody) {
    Simulador& s = iniciaSimulador();
    EXPECT_TRUE(novoCliente().CancelaPesoMortoEcotraceMETODO());
    verificaEnvio(*this, s, "/Ecotrace/CancelaPesoMorto", "POST", QByteArray());
    EXPECT_TRUE(logs().empty()); // its reply is not logged
}

TEST_F(OperacaoTest, SequenceQueryUsesTheIaLoginAndABearerToken) {
    Simulador& s = iniciaSimulador();
    QString retorno = "antes";
    EXPECT_TRUE(novoCliente().ConsultaSequencialMETODO_IA(QDateTime(QDate(2024, 5, 5), QTime(9, 0)), "12", 2,
                                                          retorno));
    const QJsonArray r = s.requisicoes("/ia/ConsultaSequencial");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].toObject()["method"].toString(), "GET");
    EXPECT_EQ(r[0].toObject()["query"].toString(), "sequenceNr=12&sideNr=2&slaughterDt=2024-05-05");
    EXPECT_TRUE(header(r[0], "Authorization").startsWith("Bearer tok-"));
    EXPECT_EQ(s.requisicoes("/auth/get-token").size(), 1);
    EXPECT_TRUE(retorno.contains("\"sequenceNr\": \"12\""));
    s.regra(R"({"match":"operation","status":404,"body":{"message":"Sem carcaça"}})");
    EXPECT_FALSE(
        cliente->ConsultaSequencialMETODO_IA(QDateTime(QDate(2024, 5, 5), QTime()), "12", 2, retorno));
    EXPECT_EQ(retorno, "");
    const auto l = logs();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(
        l[3].mensagem,
        QString::fromUtf8("O Serviço (/ia/ConsultaSequencial) falhou. Código: 404 Mensagem: Sem carcaça"));
}

// --- attempts and failures -------------------------------------------------

TMemDataSet correlacionamentoDataSet() {
    TMemDataSet ds;
    ds.AddField("data_abate", QMetaType::fromType<QDate>());
    ds.AddField("nr_lote_abate", QMetaType::fromType<QString>());
    ds.AddField("nr_sequencial", QMetaType::fromType<int>());
    ds.AppendRow({QDate(2024, 5, 5), "345-2", 12});
    return ds;
}

TEST_F(FalhaTest, CorrelationRefusedThreeTimesRaisesTheLastErrorAfterThreeLogins) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","times":2,"status":500,"body":{"error":"Primeiro"}})");
    s.regra(R"({"match":"operation","times":1,"status":400,"body":{"code":"E42"}})");
    TMemDataSet ds = correlacionamentoDataSet();
    TFMXEcoTrace& cli = novoCliente();
    cli.SetIdentificador("Lote 345-2 - Sequêncial 12");
    EXPECT_EQ(mensagemDe([&] { cli.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); }), "E42");
    EXPECT_EQ(s.requisicoes("/Ecotrace/Autenticacao").size(), 3);
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 3);
    const auto l = logs();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(*l[0].jsonRetorno, "{\"msg\":\"Primeiro\",\"success\":false}");
    EXPECT_EQ(l[2].mensagem, "E42");
    for (const auto& x : l) {
        EXPECT_EQ(x.situacao, QString::fromUtf8("Falha na Execução"));
        EXPECT_EQ(x.identificador, QString::fromUtf8("Lote 345-2 - Sequêncial 12"));
        EXPECT_EQ(x.idRecurso, 1);
    }
}

TEST_F(FalhaTest, SecondAttemptSucceeds) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","times":1,"status":503,"body":"ocupado","content_type":"text/plain"})");
    TMemDataSet ds = correlacionamentoDataSet();
    EXPECT_TRUE(novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    const auto l = logs();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].mensagem, "ocupado");
    EXPECT_EQ(l[1].situacao, "Executada");
    EXPECT_EQ(s.requisicoes("/Ecotrace/Autenticacao").size(), 2);
}

TEST_F(FalhaTest, MissingResourceIsLoggedOnceAndReturnsFalse) {
    Simulador& s = iniciaSimulador();
    fresh->admin(
        "DELETE FROM vorta_mat.integracao_recurso WHERE nome_recurso = 'EnviaCorrelacionamentoAbate'");
    TMemDataSet ds = correlacionamentoDataSet();
    EXPECT_FALSE(novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    EXPECT_EQ(s.requisicoes().size(), 0);
    const auto l = logs();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(*l[0].jsonRetorno, QString::fromUtf8("{\"msg\":\"EnviaCorrelacionamentoAbate , Recurso não "
                                                   "encontrado/não cadastrado\",\"success\":\"false\"}"));
    EXPECT_EQ(l[0].situacao, QString::fromUtf8("Falha na Execução"));
}

TEST_F(FalhaTest, BrokenRepliesAreLoggedFailuresNeverCrashes) {
    const struct {
        const char* regra;
        QString mensagem;
    } casos[] = {
        {R"({"match":"operation","delay_ms":3000})",
         QString::fromUtf8("Tempo esgotado: o serviço não respondeu por completo em 2500 ms.")},
        {R"({"match":"operation","drop":"close"})", "Connection Closed Gracefully."},
        {R"({"match":"operation","drop":"reset"})",
         QString::fromUtf8("Socket Error - Servidor não Localizado")},
        {R"({"match":"operation","huge_bytes":9000000})",
         QString::fromUtf8("Resposta do serviço maior que o limite de 8388608 bytes.")},
        {R"({"match":"operation","status":500,"body":""})", "HTTP/1.0 500 Internal Server Error"},
        {R"({"match":"login","delay_ms":3000})",
         QString::fromUtf8(
             "Autenticação falhou: Tempo esgotado: o serviço não respondeu por completo em 2500 ms.")},
    };
    for (const auto& c : casos) {
        Simulador& s = iniciaSimulador();
        s.regra(c.regra);
        fresh->admin("DELETE FROM vorta_mat.integracao_log");
        TMemDataSet ds = correlacionamentoDataSet();
        EXPECT_EQ(mensagemDe([&] { novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); }),
                  c.mensagem)
            << c.regra;
        // A request that went out unanswered is not sent again (its fate is unknown).
        const bool incerta = QString::fromLatin1(c.regra).contains("\"operation\"") &&
                             !QString::fromLatin1(c.regra).contains("status");
        const auto l = logs();
        ASSERT_EQ(l.size(), incerta ? 1u : 3u) << c.regra;
        EXPECT_EQ(l.back().mensagem, c.mensagem);
    }
}

// A 200 reply that is not the service's JSON (a proxy's page) is a failed attempt.
TEST_F(FalhaTest, NonJsonReplyIsAFailedAttempt) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","not_json":true})");
    TMemDataSet ds = correlacionamentoDataSet();
    TFMXEcoTrace& cli = novoCliente();
    EXPECT_EQ(mensagemDe([&] { cli.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); }),
              QString::fromUtf8("O serviço respondeu sem o JSON esperado: Service Unavailable"));
    EXPECT_EQ(cli.UltimaFalha(), TTipoFalha::Inacessivel);
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 3);
    const auto l = logs();
    ASSERT_EQ(l.size(), 3u);
    for (const auto& x : l) {
        EXPECT_EQ(x.situacao, QString::fromUtf8("Falha na Execução"));
        EXPECT_EQ(x.mensagem,
                  QString::fromUtf8("O serviço respondeu sem o JSON esperado: Service Unavailable"));
    }
}

TEST_F(FalhaTest, NoPasswordOrTokenReachesTheLog) {
    Simulador& s = iniciaSimulador();
    s.regra(R"({"match":"operation","times":1,"status":401,"body":{"error":"token invalido"}})");
    TMemDataSet ds = correlacionamentoDataSet();
    TFMXEcoTrace& cli = novoCliente();
    EXPECT_TRUE(cli.EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    s.regra(R"({"match":"login","status":500,"body":"demo-ecotrace rejeitada"})");
    cli.AutenticacaoEcoTraceMETODO();
    QStringList segredos{"demo-ecotrace"};
    for (const auto& r : s.requisicoes()) {
        const QString t = header(r, "x-access-token");
        if (!t.isEmpty()) segredos << t;
    }
    ASSERT_GE(segredos.size(), 3);
    const auto l = logs();
    ASSERT_EQ(l.size(), 5u);
    for (const auto& x : l)
        for (const QString& seg : segredos) {
            EXPECT_FALSE(x.jsonEnvio.contains(seg));
            EXPECT_FALSE(x.jsonRetorno.value_or("").contains(seg));
            EXPECT_FALSE(x.mensagem.contains(seg));
        }
}

TEST_F(FalhaTest, SimulatorRecordFileKeepsNoPasswordOrToken) {
    const QString arquivo = tmp.filePath("requisicoes.jsonl");
    Simulador& s = iniciaSimulador({"--record", arquivo});
    TMemDataSet ds = correlacionamentoDataSet();
    EXPECT_TRUE(novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    const QString token = header(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate")[0], "x-access-token");
    ASSERT_TRUE(token.startsWith("tok-"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArrayList linhas = f.readAll().trimmed().split('\n');
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].contains("/Ecotrace/Autenticacao"));
    EXPECT_TRUE(linhas[1].contains("/Ecotrace/EnviaCorrelacionamentoAbate"));
    for (const QByteArray& l : linhas) {
        EXPECT_FALSE(l.contains("demo-ecotrace"));
        EXPECT_FALSE(l.contains(token.toUtf8()));
    }
}

// --- TLS -------------------------------------------------------------------

TEST_F(FalhaTest, HttpsTrustsTheConfiguredAuthorityOnly) {
    const auto certs = Simulador::geraCertificados();
    const QStringList tls{"--cert", certs->cert(), "--key", certs->chave()};

    Settings::useFile(writeTestSettings(tmp.path(), "[ecotrace]\nca_file=" + certs->ca() + "\n"));
    Simulador& s = iniciaSimulador(tls, certs->ca());
    ASSERT_TRUE(s.url().startsWith("https://"));
    TMemDataSet ds = correlacionamentoDataSet();
    EXPECT_TRUE(novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    EXPECT_EQ(s.requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 1);

    for (const QString& ca : {certs->outraCa(), QString()}) { // unknown authority, then the system store
        Settings::useFile(
            writeTestSettings(tmp.path(), ca.isEmpty() ? QString() : "[ecotrace]\nca_file=" + ca + "\n"));
        fresh->admin("DELETE FROM vorta_mat.integracao_log");
        ds.First();
        const QString m = mensagemDe([&] { novoCliente().EnviaCorrelacionamentoAbateEcotraceMETODO(&ds); });
        EXPECT_TRUE(
            m.startsWith(QString::fromUtf8("Autenticação falhou: Falha na conexão segura com o serviço: "
                                           "certificado do servidor não reconhecido")))
            << m.toStdString();
        EXPECT_EQ(logs().size(), 3u);
    }
    EXPECT_EQ(s.requisicoes().size(), 2); // the refused handshakes reached no route
}

} // namespace
