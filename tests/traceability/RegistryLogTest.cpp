// Resource registry, login settings and the call log, on the demo plant.
#include "EcotraceFixture.h"
#include "traceability/UBancoAlias.h"
#include "traceability/UCorrelacionamentoEcotrace.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UFMXRecursosAPI.h"
#include "traceability/UFilaLogEcotrace.h"

#include <QFile>

namespace {

using RegistryTest = EcotraceTest;

TEST_F(RegistryTest, FindsEveryOperationResourceAndRemembersItsRow) {
    TFMXRecursosAPI r(&db(), "ECOTRACE", 0);
    const struct {
        QString (TFMXRecursosAPI::*f)();
        const char* path;
        int id;
    } casos[] = {
        {&TFMXRecursosAPI::EnviaCorrelacionamentoAbate, "/Ecotrace/EnviaCorrelacionamentoAbate", 1},
        {&TFMXRecursosAPI::EnviaClassificacaoAbate, "/Ecotrace/EnviaClassificacaoAbate", 2},
        {&TFMXRecursosAPI::SolicitaCodigoBarras, "/Ecotrace/SolicitaCodigoBarras", 3},
        {&TFMXRecursosAPI::EscalaAbate, "/Ecotrace/EscalaAbate", 4},
        {&TFMXRecursosAPI::AtualizaPesoResgate, "/Ecotrace/AtualizaPesoResgate", 5},
        {&TFMXRecursosAPI::AtualizaPeso, "/Ecotrace/AtualizaPeso", 6},
        {&TFMXRecursosAPI::CancelaPeso, "/Ecotrace/CancelaPeso", 7},
        {&TFMXRecursosAPI::CancelaPesoMorto, "/Ecotrace/CancelaPesoMorto", 8},
        {&TFMXRecursosAPI::ConsultaSequencialIA, "/ia/ConsultaSequencial", 9},
    };
    for (const auto& c : casos) {
        EXPECT_EQ((r.*c.f)(), QString::fromLatin1(c.path));
        EXPECT_EQ(r.ULTIMOIDINTEGRACAO(), c.id) << c.path;
    }
}

TEST_F(RegistryTest, NameMatchesWithoutCaseButTheStationSwitchNeedsExactName) {
    fresh->admin("UPDATE vorta_mat.integracao_api SET nome = 'ecotrace'");
    TFMXRecursosAPI porNome(&db(), "ECOTRACE", 0);
    EXPECT_EQ(porNome.EscalaAbate(), "/Ecotrace/EscalaAbate");
    TFMXRecursosAPI porId(&db(), "QUALQUER", 1);
    EXPECT_EQ(porId.EscalaAbate(), "/Ecotrace/EscalaAbate");
    EXPECT_FALSE(IntegracaoEcotraceAtiva(db()));
    fresh->admin("UPDATE vorta_mat.integracao_api SET nome = 'ECOTRACE'");
    EXPECT_TRUE(IntegracaoEcotraceAtiva(db()));
}

TEST_F(RegistryTest, MissingOrBlankResourceIsNotRegistered) {
    fresh->admin("UPDATE vorta_mat.integracao_recurso SET nome_recurso = 'ConsultaSequencialIA' WHERE "
                 "id_integracao_recurso = 9");
    fresh->admin(
        "UPDATE vorta_mat.integracao_recurso SET stored_procedure = '   ' WHERE id_integracao_recurso = 4");
    TFMXRecursosAPI r(&db(), "ECOTRACE", 0);
    try {
        r.ConsultaSequencialIA();
        FAIL() << "expected an error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "ConsultaSequencial , Recurso não encontrado/não cadastrado");
    }
    EXPECT_EQ(r.ULTIMOIDINTEGRACAO(), 0);
    try {
        r.EscalaAbate();
        FAIL() << "expected an error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "EscalaAbate , Recurso não encontrado/não cadastrado");
    }
    EXPECT_EQ(r.ULTIMOIDINTEGRACAO(), 4);
}

TEST_F(RegistryTest, ApiNameIsWrittenAsAQuotedLiteral) {
    const QString sql = TFMXRecursosAPI::MontaSqlBusca("O'BRIEN", 0);
    EXPECT_TRUE(sql.contains("Upper(A.NOME) = Upper('O''BRIEN')"));
    EXPECT_TRUE(sql.contains("AND 0 = 0"));
    EXPECT_TRUE(sql.contains("UNION ALL"));
    TFMXRecursosAPI r(&db(), "X' OR '1'='1", 0);
    EXPECT_THROW(r.EscalaAbate(), AppError); // no API of that name; the quote stays inside the literal
}

TEST_F(RegistryTest, AliasBindingReadsThroughTheRegisteredConnection) {
    TFMXRecursosAPI semAlias("NAO_REGISTRADO", "ECOTRACE", 0);
    EXPECT_THROW(semAlias.EscalaAbate(), AppError);
    BancoAlias::Registra("PLANTA", &db());
    TFMXRecursosAPI r("PLANTA", "ECOTRACE", 0);
    EXPECT_FALSE(r.IsDBX());
    EXPECT_EQ(r.CancelaPeso(), "/Ecotrace/CancelaPeso");
    BancoAlias::Remove("PLANTA");
}

// --- login settings --------------------------------------------------------

TEST(AutenticacaoUrl, SplitsHostAndPortText) {
    const struct {
        const char *url, *host, *porta;
    } casos[] = {
        {"http://10.0.0.5:8443", "10.0.0.5", "8443"},
        {"https://10.0.0.5", "10.0.0.5", ""},
        {"http://10.0.0.5:8443/api", "10.0.0.5", "8443/api"},
        {"http://h:123456789012345", "h", "1234567890"},
        {"10.0.0.5:80", "0.0.0.5", "80"},
    };
    for (const auto& c : casos) {
        QString h, p;
        TFMXAutenticacao::DivideURL(c.url, h, p);
        EXPECT_EQ(h, c.host) << c.url;
        EXPECT_EQ(p, c.porta) << c.url;
    }
}

using AutenticacaoTest = EcotraceTest;

TEST_F(AutenticacaoTest, ReadsCredentialsAndDigitsOnlyTaxNumber) {
    TFMXAutenticacao a(&db(), 1, "ECOTRACE", 0);
    EXPECT_EQ(a.CNPJ(), "12345678000195");
    EXPECT_EQ(a.EMAIL(), "integracao@valedopantanal.com.br");
    EXPECT_EQ(a.SENHA(), "demo-ecotrace");
    EXPECT_EQ(a.BASEURL(), "http://127.0.0.1:18080");
    EXPECT_EQ(a.HOST(), "127.0.0.1");
    EXPECT_EQ(a.PORTA(), "18080");
    EXPECT_TRUE(a.IsDBX());
    TFMXAutenticacao semEmpresa(&db(), 77, "ECOTRACE", 0);
    EXPECT_EQ(semEmpresa.CNPJ(), "");
    TFMXAutenticacao porId(&db(), 1, "OUTRA", 1);
    EXPECT_EQ(porId.EMAIL(), "integracao@valedopantanal.com.br");
}

TEST_F(AutenticacaoTest, MissingUrlOrApiRowFailsBeforeAnyTraffic) {
    for (const char* sql :
         {"UPDATE vorta_mat.integracao_api SET url = '  '", "UPDATE vorta_mat.integracao_api SET url = NULL",
          "UPDATE vorta_mat.integracao_api SET nome = 'OUTRA'"}) {
        fresh->admin(sql);
        try {
            TFMXAutenticacao a(&db(), 1, "ECOTRACE", 0);
            ADD_FAILURE() << "expected an error after " << sql;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), "Atenção! URL não informada na API ECOTRACE");
        }
    }
}

// --- call log --------------------------------------------------------------

struct CasoLog {
    const char* nome;
    QString resposta;
    bool porAlias;
    const char* situacao;
    bool guardaJson;
    QString mensagem;
};

void PrintTo(const CasoLog& c, std::ostream* os) {
    *os << c.nome;
}

class LogTest : public EcotraceTest, public ::testing::WithParamInterface<CasoLog> {};

TEST_P(LogTest, WritesOneRowByTheRules) {
    const CasoLog& c = GetParam();
    TFMXEcoTrace cli(QString(), 0);
    if (c.porAlias) {
        BancoAlias::Registra("PLANTA", &db());
        cli.SetDataBaseNameLog("PLANTA");
    } else {
        cli.SetSQLConexao(&db());
    }
    cli.RecursoAPI()->EnviaCorrelacionamentoAbate();
    cli.SetIdentificador("Lote 1001-1 - Sequêncial 3");
    cli.GravaLogEcotrace("{\"a\":1}", c.resposta);
    BancoAlias::Remove("PLANTA");
    const auto l = logs();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].idRecurso, 1);
    EXPECT_EQ(l[0].dataHora, "05/05/2024  14:30:15");
    EXPECT_EQ(l[0].identificador, "Lote 1001-1 - Sequêncial 3");
    EXPECT_EQ(l[0].situacao, c.situacao);
    EXPECT_EQ(l[0].jsonEnvio, "{\"a\":1}");
    EXPECT_EQ(l[0].jsonRetorno.has_value(), c.guardaJson);
    if (c.guardaJson) {
        EXPECT_EQ(*l[0].jsonRetorno, c.resposta);
    }
    EXPECT_EQ(l[0].mensagem, c.mensagem);
}

const QString falhaMsg = R"({"success":false,"msg":"Lote inexistente"})";
const QString semMsg = R"({"success":true,"error":"aviso"})";
INSTANTIATE_TEST_SUITE_P(
    Casos, LogTest,
    ::testing::Values(
        CasoLog{"booleanFalse", falhaMsg, false, "Falha na Execução", true, "Lote inexistente"},
        CasoLog{"stringFalse", R"({"success":"false","msg":"Lote inexistente"})", false, "Falha na Execução",
                true, "Lote inexistente"},
        CasoLog{"successTrue", R"({"success":true,"msg":"ok"})", false, "Executada", true, "ok"},
        CasoLog{"noSuccessMember", R"({"msg":"ok"})", false, "Falha na Execução", true, "ok"},
        CasoLog{"notJson", QString::fromUtf8("Socket Error - Servidor não Localizado"), false,
                "Falha na Execução", false, QString::fromUtf8("Socket Error - Servidor não Localizado")},
        CasoLog{"noMsgConnection", semMsg, false, "Executada", true, semMsg},
        CasoLog{"noMsgAlias", semMsg, true, "Executada", true, "aviso"},
        CasoLog{"aliasFalse", falhaMsg, true, "Falha na Execução", true, "Lote inexistente"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EcotraceTest, BarcodeLogUsesTheIdentifierPiecesAndSuccessText) {
    TFMXEcoTrace& cli = novoCliente();
    const QString consulta = cli.MontaConsultaCodigoBarras(
        R"({"in_dt_abate":"2024-05-05","in_nr_sequencial":12,"in_nr_lote_abate":"345-2","in_nr_lado":1})");
    EXPECT_EQ(consulta, "in_dt_abate=2024-05-05&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=1");
    // The kind is set by the request step; reach it through a real call's logging path.
    TMemDataSet vazio;
    cli.SetIdentificador("nao usado");
    cli.SolicitaCodigoBarrasEcotraceMETODO(&vazio); // no rows: nothing sent, kind set
    cli.MontaConsultaCodigoBarras(
        R"({"in_dt_abate":"2024-05-05","in_nr_sequencial":12,"in_nr_lote_abate":"345-2","in_nr_lado":1})");
    cli.GravaLogEcotrace(consulta, R"({"success":true,"msg":{"cod_barra":"1"}})");
    const auto l = logs();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].identificador, "Sequência: 12 Banda: 1 Lote: 345-2");
    EXPECT_EQ(l[0].situacao, "Executada");
    EXPECT_EQ(l[0].mensagem, "Código Solicitado com Sucesso");
    EXPECT_EQ(l[0].idRecurso, 3);
}

TEST_F(EcotraceTest, BlankReplyIsNotLoggedAndAFailingLogLeavesTheTransactionUsable) {
    TFMXEcoTrace& cli = novoCliente();
    cli.GravaLogEcotrace("x", "   ");
    EXPECT_TRUE(logs().empty());

    fresh->admin("DROP FUNCTION pkg_integracao_log.inserir_log_ecotrace");
    db().beginTransaction();
    Query(db(), "INSERT INTO vorta_mat.integracao_api (id_integracao_api, nome) VALUES (50, 'OUTRA')").exec();
    EXPECT_NO_THROW(cli.GravaLogEcotrace("x", "{\"success\":true}"));
    Query(db(), "INSERT INTO vorta_mat.integracao_api (id_integracao_api, nome) VALUES (51, 'MAIS')").exec();
    db().commit();
    EXPECT_EQ(
        fresh->adminValue("SELECT count(*) FROM vorta_mat.integracao_api WHERE id_integracao_api IN (50, 51)")
            .toInt(),
        2);
}

// Rows of attempts made while the database was away wait in the station's folder and reach the
// call log, in order and with their attempts' own times, with the next row written once it is back.
TEST_F(EcotraceTest, RowsTheDatabaseMissedReachTheCallLogWhenItIsBack) {
    QFile::remove(FilaLogEcotrace::Arquivo());
    TFMXEcoTrace& cli = novoCliente();
    cli.RecursoAPI()->EnviaCorrelacionamentoAbate();
    cli.SetIdentificador("Lote 1001-1 - Sequêncial 3");
    cli.GravaLogEcotrace("{\"a\":0}", R"({"success":true,"msg":"ok"})");
    const QString banco = fresh->adminValue("SELECT current_database()").toString();

    // The database goes away: every connection dropped, none taken again.
    fresh->admin(QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT 0").arg(banco));
    fresh->killSessions();
    cli.GravaLogEcotrace("{\"a\":1}", R"({"success":true,"msg":"ok"})");
    Clock::setNow([] { return QDateTime(QDate(2024, 5, 5), QTime(14, 30, 20)); });
    cli.GravaLogEcotrace("{\"a\":2}", R"({"success":false,"msg":"Lote inexistente"})");
    EXPECT_EQ(FilaLogEcotrace::Pendentes(), 2);
    fresh->admin(QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT -1").arg(banco));
    EXPECT_EQ(fresh->adminValue("SELECT count(*) FROM vorta_mat.integracao_log").toInt(), 1);

    // Back: the next row takes the waiting ones in before it.
    Clock::setNow([] { return QDateTime(QDate(2024, 5, 5), QTime(14, 31, 0)); });
    cli.GravaLogEcotrace("{\"a\":3}", R"({"success":true,"msg":"ok"})");
    const auto l = logs();
    ASSERT_EQ(l.size(), 4u);
    const QStringList envios{l[0].jsonEnvio, l[1].jsonEnvio, l[2].jsonEnvio, l[3].jsonEnvio};
    EXPECT_EQ(envios, (QStringList{"{\"a\":0}", "{\"a\":1}", "{\"a\":2}", "{\"a\":3}"}));
    EXPECT_EQ(l[1].dataHora, "05/05/2024  14:30:15");
    EXPECT_EQ(l[2].dataHora, "05/05/2024  14:30:20");
    EXPECT_EQ(l[2].situacao, "Falha na Execução");
    EXPECT_EQ(l[2].mensagem, "Lote inexistente");
    EXPECT_EQ(l[2].identificador, "Lote 1001-1 - Sequêncial 3");
    EXPECT_EQ(l[3].dataHora, "05/05/2024  14:31:00");
    EXPECT_EQ(FilaLogEcotrace::Pendentes(), 0);
    EXPECT_FALSE(QFile::exists(FilaLogEcotrace::Arquivo()));
}

// Inside a transaction the waiting rows stay waiting: its rollback would take them along.
TEST_F(EcotraceTest, WaitingRowsAreNotWrittenInsideATransaction) {
    QFile::remove(FilaLogEcotrace::Arquivo());
    FilaLogEcotrace::Linha linha;
    linha.idIntegracaoRecurso = 1;
    linha.datahora = "05/05/2024  14:30:15";
    linha.identificador = "x";
    linha.situacao = "Executada";
    linha.jsonEnvio = "{}";
    linha.mensagemRetorno = "ok";
    FilaLogEcotrace::Enfileira(linha);
    db().beginTransaction();
    EXPECT_EQ(FilaLogEcotrace::Descarrega(db(), TFMXEcoTrace::SqlLog()), 0);
    db().rollback();
    EXPECT_EQ(FilaLogEcotrace::Pendentes(), 1);
    EXPECT_EQ(FilaLogEcotrace::Descarrega(db(), TFMXEcoTrace::SqlLog()), 1);
    EXPECT_EQ(logs().size(), 1u);
    EXPECT_EQ(FilaLogEcotrace::Pendentes(), 0);
}

TEST_F(EcotraceTest, UnboundClientLogsNothingAndFailsClearly) {
    TFMXEcoTrace cli(QString(), 0);
    EXPECT_NO_THROW(cli.GravaLogEcotrace("x", "{\"success\":true}"));
    EXPECT_FALSE(cli.EnviaCorrelacionamentoAbateEcotraceMETODO(nullptr));
    EXPECT_THROW(cli.AutenticacaoExceptionEcoTraceMETODO(), AppError);
    EXPECT_TRUE(logs().empty());
}

} // namespace
