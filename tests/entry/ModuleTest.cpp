#include "entry/Module.h"
#include "Simulador.h"
#include "SimuladorImpressora.h"
#include "TestDb.h"
#include "entry/VerificaConfiguracao.h"
#include "forms/Dialogs.h"
#include "module/Clock.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "module/Versao.h"
#include "shared/RotinasGerais.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ClockRule, ThreeHoursEitherWayPasses) {
    const QDateTime s(QDate(2026, 1, 10), QTime(12, 0, 0));
    struct {
        qint64 offset;
        bool ok;
    } cases[] = {
        {0, true},     {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false},
        {86400, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Module::clocksAgree(s, s.addSecs(c.offset)), c.ok) << c.offset;
}

class Entry : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::unique_ptr<FreshDatabase> fresh;
    void SetUp() override {
        fresh = std::make_unique<FreshDatabase>(true);
        Settings::useFile(writeTestSettings(tmp.path()));
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
        Module::load();
    }
    void TearDown() override {
        Module::LibExit();
        Clock::setNow({});
        Dialogs::setAutoAnswer(false);
        fresh.reset();
    }
    void connect(const QString& company = "1") {
        Module::DBSyncXE(fresh->connectionText(company).toLocal8Bit());
    }
    int company() {
        Query q(DBXConnection(), "select VORTA.PKG_VORTA.Get_Empresa EMPRESA from dual");
        q.exec();
        return int(q.asInt("EMPRESA").value_or(-1));
    }
};

TEST_F(Entry, ConnectsWithLowerCaseNamesAndSwitchesCompany) {
    const TestCluster& c = TestCluster::get();
    const QString text = QStringLiteral("server name=%1\nuser name=%2\npassword=%3\ndefault company=2\n")
                             .arg(fresh->serverName(), c.appUser, c.appPassword);
    Module::DBSyncXE(text.toLocal8Bit());
    EXPECT_EQ(company(), 2);
    Module::SetEmpresa(3);
    EXPECT_EQ(company(), 3);
}

TEST_F(Entry, WithoutDefaultCompanyTheSessionCompanyIsZero) {
    connect(QString());
    EXPECT_EQ(company(), 0);
}

TEST_F(Entry, ModalRefusesWhenTheClocksDisagree) {
    connect();
    const QDateTime server = DataHoraServidor();
    // Well past three hours, so the second or two the call takes cannot matter.
    Clock::setNow([server] { return server.addSecs(3 * 3600 + 5); });
    Module::Ex_F_PontoControleRastreabilidade1(true);
    ASSERT_FALSE(Dialogs::shown().isEmpty());
    EXPECT_TRUE(Dialogs::shown().last().endsWith(Module::ClockMessage));
    EXPECT_EQ(Module::station(), nullptr); // freed unshown
}

TEST_F(Entry, ModalShowsTheScreenWithinThreeHours) {
    connect();
    const QDateTime server = DataHoraServidor();
    Clock::setNow([server] { return server.addSecs(-3 * 3600 + 5); });
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = qobject_cast<TF_PontoControleRastreabilidade1*>(w) != nullptr;
            w->close();
        }
    });
    Module::Ex_F_PontoControleRastreabilidade1(true);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Dialogs::shown().join('\n').contains(Module::ClockMessage));
}

TEST_F(Entry, ModelessIgnoresTheClockAndKeepsEveryScreen) {
    connect();
    Clock::setNow([] { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); });
    Module::Ex_F_PontoControleRastreabilidade1(false);
    QPointer<TF_PontoControleRastreabilidade1> first = Module::station();
    Module::Ex_F_PontoControleRastreabilidade1(false);
    QPointer<TF_PontoControleRastreabilidade1> second = Module::station();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(Dialogs::shown().join('\n').contains(Module::ClockMessage));
    delete first.data();
    delete second.data();
}

TEST_F(Entry, BadConnectionTextGivesAClearErrorWithoutSecrets) {
    const QString text =
        "SERVER NAME=" + fresh->serverName() + "\r\nUSER NAME=pcr_app\r\nPASSWORD=Not-The-Password\r\n";
    try {
        Module::DBSyncXE(text.toLocal8Bit());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("Not-The-Password"));
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("conectar"));
    }
    EXPECT_THROW(Module::DBSyncXE(QByteArray("\x01garbage\nmore=junk")), std::exception);
}

TEST_F(Entry, SettingsWithErrorsStopTheStartNamingThem) {
    Settings::useFile(writeTestSettings(tmp.path(), "[ecotrace]\ncafile=/x\n"));
    try {
        connect();
        FAIL() << "connected with a misspelt key";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains("\"ecotrace/cafile\" (seria \"ecotrace/ca_file\"?)")) << e.what();
        EXPECT_FALSE(e.message().contains("papel-secreto")) << e.what();
    }
    EXPECT_FALSE(DBXConnection().isOpen());
}

TEST_F(Entry, ACompanyWithoutParametersIsRefusedWithAMessage) {
    connect("7");
    auto* before = Module::station();
    Module::Ex_F_PontoControleRastreabilidade1(false);
    Module::Ex_F_PontoControleRastreabilidade1(true);
    EXPECT_EQ(Module::station(), before); // no screen made
    ASSERT_EQ(Dialogs::shown().size(), 2);
    EXPECT_TRUE(Dialogs::shown().last().endsWith(Module::MensagemEmpresaSemParametros(7)));
    EXPECT_TRUE(Module::MensagemEmpresaSemParametros(7).contains("empresa 7"));
}

// The installation report: every check named, errors counted, no secret shown.
class CheckConfig : public Entry {
protected:
    QStringList lines;
    void SetUp() override {
        Entry::SetUp();
        qputenv("ClientName", "DEMO-ESTACAO");
        Settings::useFile(
            writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + tmp.path() + "/\n"));
        // Nothing listens on port 1.
        fresh->admin(
            "UPDATE VORTA_MAT.INTEGRACAO_API SET URL = 'http://127.0.0.1:1' WHERE NOME = 'ECOTRACE'");
    }
    void TearDown() override {
        qunsetenv("ClientName");
        Entry::TearDown();
    }
    Module::ResultadoVerificacao run(const QString& text) {
        lines.clear();
        return Module::VerificarConfiguracao(text.toLocal8Bit(), [this](const QString& l) { lines << l; });
    }
    bool has(const QString& mark, const QString& subject) const {
        return !lines
                    .filter(QRegularExpression("^\\[" + mark + "\\] *" + QRegularExpression::escape(subject)))
                    .isEmpty();
    }
};

TEST_F(CheckConfig, AWorkingInstallationReportsEachCheck) {
    const auto r = run(fresh->connectionText("1"));
    const QString all = lines.join('\n');
    EXPECT_EQ(r.erros, 1) << all.toStdString(); // the service
    for (const char* subject : {"Módulo", "Configuração", "Log local", "Banco de dados", "Papel VORTA_USER",
                                "Sessão", "Relógio", "Empresa 1", "Estação", "Leitor de código de barras",
                                "Impressora da etiqueta de identificação", "Impressora da etiqueta de couro"})
        EXPECT_TRUE(has("ok", subject)) << subject << "\n" << all.toStdString();
    EXPECT_TRUE(has("erro", "Serviço de rastreabilidade: http://127.0.0.1:1 não respondeu"))
        << all.toStdString();
    EXPECT_TRUE(lines.last().startsWith("Resultado: 1 erro(s)")) << all.toStdString();
    EXPECT_FALSE(all.contains(TestCluster::get().appPassword));
    EXPECT_FALSE(all.contains("papel-secreto"));
}

TEST_F(CheckConfig, ProblemsAreNamedAndCounted) {
    // A company without parameters, and a service that is not registered.
    fresh->admin("DELETE FROM VORTA_MAT.INTEGRACAO_RECURSO");
    fresh->admin("DELETE FROM VORTA_MAT.INTEGRACAO_API");
    auto r = run(fresh->connectionText("7"));
    EXPECT_EQ(r.erros, 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(has("erro", "Empresa 7")) << lines.join('\n').toStdString();
    EXPECT_TRUE(has("ok", "Serviço de rastreabilidade: ECOTRACE não cadastrado"));
    Module::LibExit();
    Module::load();

    // A wrong database password stops at the database, without showing it.
    const TestCluster& c = TestCluster::get();
    r = run("SERVER NAME=" + fresh->serverName() + "\r\nUSER NAME=" + c.appUser +
            "\r\nPASSWORD=Not-The-Pw-123\r\n");
    EXPECT_EQ(r.erros, 1);
    EXPECT_TRUE(has("erro", "Banco de dados")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains("Not-The-Pw-123"));
    Module::LibExit();
    Module::load();

    // Settings errors are reported, and the rest is still checked.
    Settings::useFile(writeTestSettings(tmp.path(), "[database]\nrole_pasword=x\n"));
    r = run(fresh->connectionText("1"));
    EXPECT_TRUE(has("erro", "Configuração: chave desconhecida \"database/role_pasword\""))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(has("ok", "Empresa 1"));
}

// The plant's contingency switch on: the outbox must be there and usable by the station's role,
// or a registration made while the service is away fails. Each case changes the test database,
// runs the report on a new session and puts the database back.
TEST_F(CheckConfig, ContingencyOnNeedsItsOutbox) {
    const struct {
        const char* caso;
        const char* muda;
        const char* desfaz;
        const char* marca;
        const char* texto;
    } casos[] = {
        {"desligada", "", "", "ok", "Contingência do serviço: desligada"},
        {"pronta", "UPDATE VORTA_MAT.INTEGRACAO_API SET CONTINGENCIA = 1", "", "ok",
         "Contingência do serviço: ligada; fila VORTA_MAT.INTEGRACAO_PENDENTE pronta (0 pendentes, 0 "
         "recusados, 0 sem resposta, 0 descartados)"},
        {"com recusados",
         "INSERT INTO VORTA_MAT.INTEGRACAO_PENDENTE (ID_INTEGRACAO_PENDENTE, ID_REGISTRO_ABATE, "
         "CODIGO_EMPRESA, "
         "NOME_RECURSO, JSON_ENVIO, SITUACAO, MOTIVO_DESCARTE) SELECT 900 + ID_REGISTRO_ABATE, "
         "ID_REGISTRO_ABATE, 1, 'EnviaCorrelacionamentoAbate', '{}', CASE WHEN SEQUENCIA_ABATE = 1 THEN 'R' "
         "ELSE 'D' END, 'conferido no serviço' "
         "FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE",
         "DELETE FROM VORTA_MAT.INTEGRACAO_PENDENTE", "aviso",
         "pronta (0 pendentes, 1 recusado, 0 sem resposta, 1 descartado); 1 recusada(s) ou sem resposta "
         "esperam alguém: Fila Ecotrace (Alt+E)"},
        {"sem as colunas do descarte",
         "ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE RENAME COLUMN MOTIVO_DESCARTE TO MD",
         "ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE RENAME COLUMN MD TO MOTIVO_DESCARTE", "aviso",
         "o descarte pela estação (Alt+E) não funciona"},
        {"sem a tabela", "ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE RENAME TO INTEGRACAO_PENDENTE_X",
         "ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE_X RENAME TO INTEGRACAO_PENDENTE", "erro",
         "Contingência do serviço: ligada, mas a estação não pode usar a fila de pendências"},
        {"sem SEM_RESPOSTA", "ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE RENAME COLUMN SEM_RESPOSTA TO SR",
         "ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE RENAME COLUMN SR TO SEM_RESPOSTA", "erro",
         "sem_resposta"},
        {"sem a sequência", "ALTER SEQUENCE VORTA_MAT.SQ_INTEGRACAO_PENDENTE RENAME TO SQ_X",
         "ALTER SEQUENCE VORTA_MAT.SQ_X RENAME TO SQ_INTEGRACAO_PENDENTE", "erro",
         "sequência VORTA_MAT.SQ_INTEGRACAO_PENDENTE"},
        {"sem direito de marcar", "REVOKE UPDATE ON VORTA_MAT.INTEGRACAO_PENDENTE FROM vorta_user",
         "GRANT UPDATE ON VORTA_MAT.INTEGRACAO_PENDENTE TO vorta_user", "erro", "marcação na fila"},
        {"sem direito de gravar", "REVOKE INSERT ON VORTA_MAT.INTEGRACAO_PENDENTE FROM vorta_user",
         "GRANT INSERT ON VORTA_MAT.INTEGRACAO_PENDENTE TO vorta_user", "erro", "gravação na fila"},
    };
    for (const auto& c : casos) {
        if (*c.muda) fresh->admin(QString::fromUtf8(c.muda));
        Module::LibExit();
        Module::load();
        const auto r = run(fresh->connectionText("1"));
        const QString all = lines.join('\n');
        const QStringList linha = lines.filter("Contingência do serviço");
        ASSERT_EQ(linha.size(), 1) << c.caso << "\n" << all.toStdString();
        EXPECT_TRUE(has(c.marca, "Contingência do serviço")) << c.caso << "\n" << all.toStdString();
        EXPECT_TRUE(linha.first().contains(QString::fromUtf8(c.texto), Qt::CaseInsensitive))
            << c.caso << "\n"
            << linha.first().toStdString();
        if (QLatin1String(c.marca) == QLatin1String("erro")) {
            EXPECT_EQ(r.erros, 2) << c.caso << "\n" << all.toStdString(); // and the service, which is down
            EXPECT_TRUE(linha.first().contains("db/oracle/10_vorta_mat_pendente.sql")) << c.caso;
        }
        if (*c.desfaz) fresh->admin(QString::fromUtf8(c.desfaz));
    }
}

// Reprints need their table to reach every station's summary; without it (or its rights) the
// labels still print: a warning naming the script, not an error.
TEST_F(CheckConfig, LabelReprintsNeedTheirTable) {
    const struct {
        const char* caso;
        const char* muda;
        const char* desfaz;
        const char* marca;
    } casos[] = {
        {"pronta", "", "", "ok"},
        {"sem a tabela", "ALTER TABLE VORTA_MAT.REIMPRESSAO_ETIQUETA RENAME TO REIMPRESSAO_ETIQUETA_X",
         "ALTER TABLE VORTA_MAT.REIMPRESSAO_ETIQUETA_X RENAME TO REIMPRESSAO_ETIQUETA", "aviso"},
        {"sem direito de gravar", "REVOKE INSERT ON VORTA_MAT.REIMPRESSAO_ETIQUETA FROM vorta_user",
         "GRANT INSERT ON VORTA_MAT.REIMPRESSAO_ETIQUETA TO vorta_user", "aviso"},
    };
    for (const auto& c : casos) {
        if (*c.muda) fresh->admin(QString::fromUtf8(c.muda));
        Module::LibExit();
        Module::load();
        const auto r = run(fresh->connectionText("1"));
        const QString all = lines.join('\n');
        EXPECT_TRUE(has(c.marca, "Reimpressões de etiquetas")) << c.caso << "\n" << all.toStdString();
        EXPECT_EQ(r.erros, 1) << c.caso << "\n" << all.toStdString(); // only the service, which is down
        if (QLatin1String(c.marca) == QLatin1String("aviso")) {
            EXPECT_TRUE(lines.filter("Reimpressões de etiquetas")
                            .value(0)
                            .contains("db/oracle/15_vorta_mat_reimpressao.sql"))
                << c.caso;
        }
        if (*c.desfaz) fresh->admin(QString::fromUtf8(c.desfaz));
    }
}

// Every registration draws its sequence in VORTA_PEC.RESERVA_SEQUENCIA_ABATE: the report says when
// the station cannot.
TEST_F(CheckConfig, TheSequenceReservationsNeedTheirTableAndRights) {
    const struct {
        const char* caso;
        const char* muda;
        const char* desfaz;
        const char* marca;
        const char* texto;
    } casos[] = {
        {"pronta", "", "", "ok", "Sequência de abate: reservas em VORTA_PEC.RESERVA_SEQUENCIA_ABATE prontas"},
        {"sem a tabela", "ALTER TABLE VORTA_PEC.RESERVA_SEQUENCIA_ABATE RENAME TO RESERVA_X",
         "ALTER TABLE VORTA_PEC.RESERVA_X RENAME TO RESERVA_SEQUENCIA_ABATE", "erro", "leitura e bloqueio"},
        {"sem direito de liberar", "REVOKE UPDATE ON VORTA_PEC.RESERVA_SEQUENCIA_ABATE FROM vorta_user",
         "GRANT UPDATE ON VORTA_PEC.RESERVA_SEQUENCIA_ABATE TO vorta_user", "erro", "liberação"},
        {"sem direito de remover", "REVOKE DELETE ON VORTA_PEC.RESERVA_SEQUENCIA_ABATE FROM vorta_user",
         "GRANT DELETE ON VORTA_PEC.RESERVA_SEQUENCIA_ABATE TO vorta_user", "erro", "remoção"},
    };
    for (const auto& c : casos) {
        if (*c.muda) fresh->admin(QString::fromUtf8(c.muda));
        Module::LibExit();
        Module::load();
        run(fresh->connectionText("1"));
        const QString all = lines.join('\n');
        const QStringList linha = lines.filter("Sequência de abate");
        ASSERT_EQ(linha.size(), 1) << c.caso << "\n" << all.toStdString();
        EXPECT_TRUE(has(c.marca, "Sequência de abate")) << c.caso << "\n" << all.toStdString();
        EXPECT_TRUE(linha.first().contains(QString::fromUtf8(c.texto))) << c.caso << "\n"
                                                                        << linha.first().toStdString();
        if (QLatin1String(c.marca) == QLatin1String("erro")) {
            EXPECT_TRUE(linha.first().contains("db/oracle/30_vorta_pec_reserva.sql")) << c.caso;
        }
        if (*c.desfaz) fresh->admin(QString::fromUtf8(c.desfaz));
    }
}

// A service that answers a bare request with 401 is not passed as working: the report logs in as
// the station would, with the credentials registered for it, and says whether that works.
TEST_F(CheckConfig, TheServiceLoginIsTriedWithTheRegisteredCredentials) {
    Simulador sim(Simulador::credenciaisDemo());
    fresh->admin(QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_API SET URL = '%1' WHERE NOME = 'ECOTRACE'")
                     .arg(sim.url()));
    auto r = run(fresh->connectionText("1"));
    QString all = lines.join('\n');
    EXPECT_TRUE(has("ok", "Serviço de rastreabilidade: " + sim.url() + " respondeu (HTTP 401)"))
        << all.toStdString();
    EXPECT_TRUE(has("ok", "Login no serviço de rastreabilidade: aceito (usuário "
                          "integracao@valedopantanal.com.br"))
        << all.toStdString();
    EXPECT_EQ(r.erros, 0) << all.toStdString();
    EXPECT_EQ(sim.requisicoes("/Ecotrace/Autenticacao").size(), 1);

    fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET SENHA = 'Senha-Errada-77' WHERE NOME = 'ECOTRACE'");
    Module::LibExit();
    Module::load();
    r = run(fresh->connectionText("1"));
    all = lines.join('\n');
    EXPECT_TRUE(has("erro", "Login no serviço de rastreabilidade: falhou (usuário "
                            "integracao@valedopantanal.com.br"))
        << all.toStdString();
    EXPECT_TRUE(all.contains("Credenciais inválidas")) << all.toStdString();
    EXPECT_FALSE(all.contains("Senha-Errada-77")) << all.toStdString();
    EXPECT_EQ(r.erros, 1) << all.toStdString();
    EXPECT_TRUE(lines.last().startsWith("Resultado: 1 erro(s)"));
}

// A settings file that is not text: one line says so, and none of its bytes reach the terminal
// (escape sequences among them could rewrite what the terminal shows).
TEST_F(CheckConfig, ASettingsFileThatIsNotTextIsNamedNotShown) {
    static const char binario[] = "\x7f"
                                  "ELF\x02\x01\x01\0\0[host]\nserver=\x1b]0;titulo\x07\x1b[2J\n"
                                  "user=\xff\xfe\n[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-9\n";
    static const char utf16[] = "\xff\xfe[\0d\0a\0t\0a\0b\0a\0s\0e\0]\0\n\0";
    static const char escape[] =
        "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-9\n[host]\nserver=\x1b[31mtitulo\n";
    const struct {
        const char* caso;
        QByteArray bytes;
        const char* texto;
    } casos[] = {
        {"binario", QByteArray(binario, sizeof(binario) - 1), "o arquivo não é texto"},
        {"UTF-16", QByteArray(utf16, sizeof(utf16) - 1), "UTF-16"},
        {"escape-no-meio", QByteArray(escape, sizeof(escape) - 1), "byte de controle 0x1b na(s) linha(s) 5"},
    };
    for (const auto& c : casos) {
        const QString path = tmp.filePath(QStringLiteral("config-%1.ini").arg(QLatin1String(c.caso)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        Settings::useFile(path);
        const auto r = run(fresh->connectionText("1"));
        const QString all = lines.join('\n');
        EXPECT_GE(r.erros, 1) << c.caso;
        EXPECT_TRUE(has("erro", "Configuração")) << c.caso;
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.texto))) << c.caso << "\n" << all.toStdString();
        for (const QChar ch : all)
            EXPECT_TRUE(ch == '\n' ||
                        (ch.unicode() >= 0x20 && ch.unicode() != 0x7f && ch.unicode() != 0xfffd))
                << c.caso << ": U+" << std::hex << int(ch.unicode());
        EXPECT_FALSE(all.contains("titulo")) << c.caso;
        // Nothing read from it is used: the report stops at the settings.
        EXPECT_TRUE(lines.filter("Banco de dados").isEmpty()) << c.caso << "\n" << all.toStdString();
    }
}

// The report names the installed build first, with the project's version.
TEST_F(CheckConfig, NamesTheInstalledVersion) {
    run(fresh->connectionText("1"));
    EXPECT_EQ(VersaoModulo(), QStringLiteral(PCR_VERSAO_PROJETO));
    EXPECT_TRUE(has("ok", QStringLiteral("Versão: ") + PCR_VERSAO_PROJETO)) << lines.join('\n').toStdString();
}

// A label printer is asked "~HS" as the station asks it; one that stays silent is named with what
// that means at the line (labels unchecked, asked again only after printer/status_retry_s).
TEST_F(CheckConfig, ALabelPrinterThatDoesNotAnswerTheStatusQueryIsNamed) {
    struct Caso {
        bool responde;
        const char* marca;
        const char* texto;
    };
    for (const Caso& c : {Caso{false, "aviso", "não respondeu à consulta de status (~HS) em 300 ms"},
                          Caso{true, "ok", "respondeu à consulta de status, pronta"}}) {
        SCOPED_TRACE(c.marca);
        SimuladorImpressora impressora;
        SimuladorImpressora::Config cfg;
        cfg.respondeStatus = c.responde;
        const int porta = impressora.iniciarTcp(cfg);
        Settings::useFile(
            writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + tmp.path() +
                                              "/\nstatus_timeout_ms=300\nstatus_retry_s=900\n"));
        fresh->admin(QStringLiteral("UPDATE VORTA_PEC.PARAMETROS SET PORTA_IMPRESSAO_PONTO1_COURO = "
                                    "'tcp:127.0.0.1:%1' WHERE CODIGO_EMPRESA = 1")
                         .arg(porta));
        const auto r = run(fresh->connectionText("1"));
        const QString all = lines.join('\n');
        const QString couro = lines.filter(QStringLiteral("Impressora da etiqueta de couro")).join('\n');
        EXPECT_TRUE(has(c.marca, "Impressora da etiqueta de couro")) << all.toStdString();
        EXPECT_TRUE(couro.contains(QString::fromUtf8(c.texto))) << couro.toStdString();
        EXPECT_TRUE(couro.contains(QStringLiteral("impressora de rede 127.0.0.1:%1").arg(porta)))
            << couro.toStdString();
        if (!c.responde) {
            EXPECT_TRUE(couro.contains("900 s depois de cada silêncio (printer/status_retry_s)"))
                << couro.toStdString();
            EXPECT_GE(r.avisos, 1) << all.toStdString();
        }
        EXPECT_GE(impressora.consultasStatus(), c.responde ? 1 : 0);
        Module::LibExit();
        Module::load();
    }
}
