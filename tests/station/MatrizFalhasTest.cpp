// The plant and the traceability service agree whatever fails. Each case drives the station's
// dialogue on a fresh demo plant against the service simulator: a first animal confirmed while
// the fault is on, the operator's next step (F12 again when the screen says the animal is not
// registered), a second animal once the fault is over, and the outbox drained. Then what the
// simulator accepted is compared with what the plant holds: every (lot, sequence) the service took
// is held by the plant under that lot and sequence, by the animal that was being confirmed when
// the service took it (no phantom, no sequence under two animals), and every registration reached
// the service.
//
// When the database drops after the service took the correlation, the registration is lost with
// its transaction while the service holds its (lot, sequence): the station keeps it in its own file
// and writes it again as soon as the database answers, before any other sequence is drawn, so the
// operator may move on to the next animal and another station may confirm on the same lot.
#include "Aguarda.h"
#include "DialogoSuporte.h"
#include "module/U_Global_Library.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

using Tela::Cor;

namespace {

const QString AnimalA = QStringLiteral("105500123400041");
const QString AnimalB = QStringLiteral("105500123400058");

// What the first F12 leaves.
enum class Desfecho {
    Registrado,    // committed, correlation accepted
    Verificacao,   // committed, correlation sent without an answer: pending for another send
    Pendente,      // committed in contingency, correlation waiting for the service
    NaoRegistrado, // rolled back: nothing reached the service; F12 again once the fault is over
    BancoCaiu,     // the connection dropped before anything reached the service: F12 again
    Guardado       // the database away after the service took it: kept by the station
};

// What the operator does once the fault is over, when the first animal is not registered.
enum class Depois {
    F12DeNovo,   // the same animal again
    Segue,       // the next animal, without F12 on the first
    OutraEstacao // the screen's timer writes the kept registration, another station confirms an
                 // animal of the same lot, then the next animal here
};

const QString AnimalC = QStringLiteral("105500123400066"); // the other station's

struct CasoFalha {
    const char* nome;
    const char* regra; // simulator rule during the first F12 (empty: none)
    bool cai;          // the service stops listening (connections refused)
    bool contingencia;
    int prazoMs; // deadline of one attempt
    Desfecho desfecho;
    bool matarBanco = false;    // the station's connection is killed once the service took the correlation
    bool falhaEtiqueta = false; // the identification label fails after the commit
    bool bancoFora = false;     // ... and no connection is taken until the fault is over
    Depois depois = Depois::F12DeNovo;
};

void PrintTo(const CasoFalha& c, std::ostream* os) {
    *os << c.nome;
}

const CasoFalha Casos[] = {
    {"LentoDentroDoPrazo", R"({"match":"operation","reply_delay_ms":1500})", false, false, 2500,
     Desfecho::Registrado},
    {"LentoAlemDoPrazo", R"({"match":"operation","times":1,"reply_delay_ms":1500})", false, false, 800,
     Desfecho::Verificacao},
    {"LentoAlemDoPrazoContingencia", R"({"match":"operation","times":1,"reply_delay_ms":1500})", false, true,
     800, Desfecho::Verificacao},
    {"Gotejando", R"({"match":"operation","times":1,"trickle_ms":100})", false, false, 800,
     Desfecho::Verificacao},
    {"GotejandoContingencia", R"({"match":"operation","times":1,"trickle_ms":100})", false, true, 800,
     Desfecho::Verificacao},
    {"MudoSemGuardar", R"({"match":"operation","times":1,"hang":true})", false, false, 800,
     Desfecho::Verificacao},
    {"MudoDepoisDeGuardar", R"({"match":"operation","times":1,"hang":true,"accept":true})", false, false, 800,
     Desfecho::Verificacao},
    {"MudoContingencia", R"({"match":"operation","times":1,"hang":true,"accept":true})", false, true, 800,
     Desfecho::Verificacao},
    {"CaiDepoisDeLer", R"({"match":"operation","times":1,"drop":"close"})", false, false, 800,
     Desfecho::Verificacao},
    {"CaiDepoisDeGuardar", R"({"match":"operation","times":1,"drop":"reset","accept":true})", false, false,
     800, Desfecho::Verificacao},
    {"ForaDoAr", "", true, false, 800, Desfecho::NaoRegistrado},
    {"ForaDoArContingencia", "", true, true, 800, Desfecho::Pendente},
    {"Erro503", R"({"match":"operation","status":503,"body":{"error":"fora"}})", false, false, 800,
     Desfecho::NaoRegistrado},
    {"Erro503Contingencia", R"({"match":"operation","status":503,"body":{"error":"fora"}})", false, true, 800,
     Desfecho::Pendente},
    {"Recusa", R"({"match":"operation","refuse":"Lote não encontrado"})", false, false, 800,
     Desfecho::NaoRegistrado},
    {"RecusaContingencia", R"({"match":"operation","refuse":"Lote não encontrado"})", false, true, 800,
     Desfecho::NaoRegistrado},
    // The connection comes back at once: the kept registration is written within the same F12.
    {"BancoCaiDepoisDoServico", R"({"match":"operation","times":1,"reply_delay_ms":700})", false, false, 2500,
     Desfecho::Registrado, true},
    {"BancoForaDepoisDoServico", R"({"match":"operation","times":1,"reply_delay_ms":700})", false, false,
     2500, Desfecho::Guardado, true, false, true},
    {"BancoForaDepoisDoServicoOperadorSegue", R"({"match":"operation","times":1,"reply_delay_ms":700})",
     false, false, 2500, Desfecho::Guardado, true, false, true, Depois::Segue},
    {"BancoForaDepoisDoServicoOutraEstacao", R"({"match":"operation","times":1,"reply_delay_ms":700})", false,
     false, 2500, Desfecho::Guardado, true, false, true, Depois::OutraEstacao},
    {"BancoForaSemRespostaOutraEstacao", R"({"match":"operation","times":1,"hang":true,"accept":true})",
     false, false, 800, Desfecho::Guardado, true, false, true, Depois::OutraEstacao},
    {"EtiquetaFalhaDepoisDoCommit", "", false, false, 2500, Desfecho::Registrado, false, true},
    {"EtiquetaFalhaContingencia", "", true, true, 800, Desfecho::Pendente, false, true},
};

class MatrizFalhasTest : public DialogoTest, public ::testing::WithParamInterface<CasoFalha> {
protected:
    void SetUp() override {
        DialogoTest::SetUp();
        ligarServico();
        const CasoFalha& c = GetParam();
        settings = writeTestSettings(tmp.path(), QStringLiteral("[ecotrace]\nprazo_tentativa_ms=%1\n"
                                                                "prazo_envio_ms=1500\n"
                                                                "espera_minima_ms=50\n"
                                                                "espera_maxima_ms=300\n"
                                                                "intervalo_envio_ms=100\n")
                                                     .arg(c.prazoMs));
        Settings::useFile(settings);
        if (c.contingencia)
            fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET CONTINGENCIA = 1 WHERE NOME = 'ECOTRACE'");
    }

    void TearDown() override {
        if (!banco.isEmpty())
            fresh->admin(QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT -1").arg(banco));
        DialogoTest::TearDown();
    }
    QString settings;
    QString banco; // the database's name while it refuses new connections

    // Another station: its own process and connection, one animal of the lot (ConcorrenciaTest).
    QString outraEstacao(double lote, const QString& brinco) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PCR_SETTINGS", settings);
        env.insert("PCR_CONEXAO", fresh->connectionText());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PCR_BINARY_DIR "/tests/station_worker"),
                QStringList{QString::number(lote), QStringLiteral("global"), brinco});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(5000);
            ADD_FAILURE() << "the other station did not finish";
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    struct Aceita {
        QString lote;
        int sequencia = 0;
        QString animal; // who was being confirmed when the service took it (empty: the outbox)
    };
    QList<Aceita> aceitas;
    int vistas = 0;

    // What the service took since the last look, put down to the animal being confirmed.
    void anota(const QString& animal) {
        const QJsonArray a = sim->aceitas();
        for (; vistas < a.size(); ++vistas) {
            const QJsonObject o =
                QJsonDocument::fromJson(a[vistas].toObject()["body"].toString().toUtf8()).object();
            aceitas.append({o["v_nr_lote_abate"].toString(), o["v_nr_sequencial"].toInt(), animal});
        }
    }
    void confirma(const QString& animal) {
        anota(QString());
        op->f(12);
        anota(animal);
    }
    int registrado(const QString& animal) const {
        return contar(QStringLiteral("DATA_ABATE = CURRENT_DATE AND NUMERO_BRINCO = '%1'").arg(animal));
    }
    // Outbox rows in any of the situations given ("PE": pending or sent), in one look.
    int outbox(const char* situacoes) const {
        return valor(QStringLiteral("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_PENDENTE "
                                    "WHERE POSITION(SITUACAO IN '%1') > 0")
                         .arg(QLatin1String(situacoes)))
            .toInt();
    }
};

TEST_P(MatrizFalhasTest, ThePlantHoldsEveryCorrelationTheServiceTook) {
    const CasoFalha& c = GetParam();
    DialogoEstacao& d = abrir();
    escolherLote(0);
    completarAnimal(AnimalA);
    if (c.regra[0]) sim->regra(QString::fromUtf8(c.regra));
    if (c.cai) sim->cai();
    if (c.falhaEtiqueta)
        etiquetas.falha = QStringLiteral("Problemas ao abrir a porta tcp:127.0.0.1:9 da impressora ! "
                                         "Conexão recusada por 127.0.0.1:9.");

    // The station's own connection dies once the service has taken the correlation, before the
    // commit (the service's reply is held meanwhile).
    std::atomic<bool> fim{false};
    std::unique_ptr<QThread> matador; // not a std::thread: Qt's SQL in it crashes on Windows
    if (c.matarBanco) {
        Query q(DBXConnection(),
                QStringLiteral("SELECT pg_backend_pid() AS PID, current_database() AS BANCO FROM DUAL"));
        q.exec();
        const int pid = int(q.number("PID"));
        const QString nomeBanco = q.text("BANCO");
        matador.reset(QThread::create([&, pid, nomeBanco] {
            while (!fim && sim->aceitas().isEmpty())
                QThread::msleep(20);
            if (fim) return;
            if (c.bancoFora) {
                // The station's connections are refused until the fault is over (the superuser's
                // checks are not).
                banco = nomeBanco;
                fresh->admin(QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT 0").arg(nomeBanco));
            }
            fresh->admin(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        }));
        matador->start();
    }
    confirma(AnimalA);
    fim = true;
    if (matador) matador->wait();

    switch (c.desfecho) {
    case Desfecho::Registrado:
        EXPECT_EQ(registrado(AnimalA), 1);
        if (c.falhaEtiqueta) {
            EXPECT_TRUE(msg().contains("Animal REGISTRADO")) << msg().toStdString();
            EXPECT_EQ(corMsg(), Cor::Vermelho);
        } else {
            EXPECT_EQ(msg(), "CONFIRMADO!");
        }
        break;
    case Desfecho::Verificacao:
        EXPECT_EQ(registrado(AnimalA), 1);
        EXPECT_EQ(msg(), QStringLiteral("CONFIRMADO!\n") + OrientacaoIncerta);
        EXPECT_EQ(outbox("PE"), 1) << tecnica().toStdString();
        break;
    case Desfecho::Pendente:
        EXPECT_EQ(registrado(AnimalA), 1);
        if (!c.falhaEtiqueta) {
            EXPECT_EQ(msg(), QStringLiteral("CONFIRMADO!\n") + OrientacaoPendente);
        }
        break;
    case Desfecho::NaoRegistrado:
        EXPECT_EQ(registrado(AnimalA), 0);
        EXPECT_TRUE(msg().startsWith(MensagemFalhaCorrelacionamento)) << msg().toStdString();
        EXPECT_TRUE(msg().contains(QString::fromUtf8("NÃO registrado"))) << msg().toStdString();
        break;
    case Desfecho::BancoCaiu:
        EXPECT_EQ(registrado(AnimalA), 0);
        EXPECT_EQ(msg(), OrientacaoBancoCaiu);
        break;
    case Desfecho::Guardado: {
        EXPECT_EQ(registrado(AnimalA), 0);
        const QList<Consultas::RegistroPerdido> guardados = Consultas::LeRegistrosPerdidos();
        ASSERT_EQ(guardados.size(), 1) << msg().toStdString() << " / " << tecnica().toStdString();
        EXPECT_EQ(guardados[0].brinco, AnimalA);
        EXPECT_EQ(msg(), MensagemRegistroGuardado(Regras::TextoSequencia(guardados[0].sequenciaAbate)));
        EXPECT_EQ(corMsg(), Cor::Vermelho);
        // The screen's timer finds the database still away: the registration stays kept.
        EXPECT_TRUE(d.RegistrosPerdidosPendentes());
        EXPECT_FALSE(d.ResolverRegistrosPerdidos());
        EXPECT_EQ(Consultas::LeRegistrosPerdidos().size(), 1);
        break;
    }
    }

    // The fault is over; the operator does what the screen said.
    sim->limpaRegras();
    if (c.cai) sim->volta();
    if (!banco.isEmpty()) {
        fresh->admin(QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT -1").arg(banco));
        banco.clear();
    }
    etiquetas.falha.clear();
    const bool outraEstacaoConfirma = c.depois == Depois::OutraEstacao;
    if (c.desfecho == Desfecho::NaoRegistrado || c.desfecho == Desfecho::BancoCaiu ||
        (c.desfecho == Desfecho::Guardado && c.depois == Depois::F12DeNovo)) {
        confirma(AnimalA);
        EXPECT_EQ(registrado(AnimalA), 1) << msg().toStdString() << " / " << tecnica().toStdString();
        if (c.desfecho == Desfecho::Guardado) {
            EXPECT_TRUE(msg().startsWith("CONFIRMADO!")) << msg().toStdString();
        }
    }
    if (outraEstacaoConfirma) {
        // The screen's service timer writes the kept registration as soon as the database answers.
        EXPECT_TRUE(d.RegistrosPerdidosPendentes());
        EXPECT_TRUE(d.ResolverRegistrosPerdidos());
        EXPECT_EQ(registrado(AnimalA), 1);
        // A correlation without an answer went to the outbox with it: sent again before the
        // other station's goes, so that what the service takes is put down to the right animal.
        ASSERT_TRUE(aguarda([&] { return outbox("P") == 0; }, 20000)) << outbox("P") << " still pending";
        anota(QString());
        const QString linha = outraEstacao(d.RegistroAbate.idLoteAbate.value_or(0), AnimalC);
        EXPECT_TRUE(linha.startsWith("GRAVADO " + AnimalC)) << linha.toStdString();
        anota(AnimalC);
    }
    if (c.falhaEtiqueta) {
        // The carcass in front of the operator gets its label from "Ultima Etiqueta".
        d.B_UltimaEtiquetaClick();
        EXPECT_EQ(etiquetas.chamadas.count("ultima"), 1);
    }

    // What waits in the outbox goes first, so that whatever the service takes while the second
    // animal is confirmed is that animal's own correlation.
    ASSERT_TRUE(aguarda([&] { return outbox("P") == 0; }, 20000)) << outbox("P") << " still pending";
    anota(QString());
    completarAnimal(AnimalB);
    confirma(AnimalB);
    EXPECT_EQ(registrado(AnimalB), 1) << msg().toStdString() << " / " << tecnica().toStdString();
    // Moving on wrote the first animal's registration before the second drew its sequence.
    EXPECT_EQ(registrado(AnimalA), 1);
    EXPECT_TRUE(Consultas::LeRegistrosPerdidos().isEmpty());

    // The outbox drains (the sender runs while rows wait, contingency or not).
    ASSERT_TRUE(aguarda([&] { return outbox("P") == 0; }, 20000)) << outbox("P") << " still pending";
    anota(QString());
    EXPECT_EQ(outbox("V") + outbox("R"), 0);

    // What the plant holds today, by lot and sequence.
    QMap<QPair<QString, int>, QStringList> planta;
    {
        Query q(
            DBXConnection(),
            QStringLiteral("SELECT L.ID_ORDEM_COMPRA_GADO || '-' || L.SEQUENCIA AS LOTE, R.SEQUENCIA_ABATE, "
                           "R.NUMERO_BRINCO FROM VORTA_PEC.REGISTRO_ABATE R "
                           "JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
                           "WHERE R.DATA_ABATE = CURRENT_DATE"));
        q.exec();
        for (; !q.eof(); q.next())
            planta[{q.text("LOTE"), int(q.number("SEQUENCIA_ABATE"))}] << q.text("NUMERO_BRINCO");
    }
    // The demo plant's own registrations of the day are there too; the two animals must be.
    int nossos = 0;
    for (const QStringList& animais : planta)
        nossos += int(animais.count(AnimalA) + animais.count(AnimalB) + animais.count(AnimalC));
    ASSERT_EQ(nossos, outraEstacaoConfirma ? 3 : 2);
    QSet<QPair<QString, int>> noServico;
    for (const Aceita& a : aceitas) {
        const QPair<QString, int> chave{a.lote, a.sequencia};
        noServico.insert(chave);
        const QStringList animais = planta.value(chave);
        // No phantom: the plant holds what the service took, under one animal.
        ASSERT_EQ(animais.size(), 1) << "service holds " << a.lote.toStdString() << " / " << a.sequencia
                                     << " and the plant " << animais.size() << " animal(s)";
        // No swap: the animal the service took it for.
        if (!a.animal.isEmpty()) {
            EXPECT_EQ(animais.first(), a.animal) << a.sequencia;
        }
    }
    // Nothing lost: both registrations reached the service.
    for (auto it = planta.begin(); it != planta.end(); ++it)
        if (it.value().contains(AnimalA) || it.value().contains(AnimalB) || it.value().contains(AnimalC)) {
            EXPECT_TRUE(noServico.contains(it.key()))
                << it.value().join(',').toStdString() << " never reached it";
        }
    d.FormClose();
    dialogo.reset();
}

// The station dies (killed, nothing closed) while its sender drains the outbox, a reply on its way:
// started again, it delivers every row, in order, none lost; only the one whose reply never
// arrived may reach the service twice, right behind itself (its fate was unknown).
class MatrizReinicioTest : public DialogoTest {
protected:
    void SetUp() override {
        DialogoTest::SetUp();
        ligarServico();
        settings = writeTestSettings(tmp.path(), QStringLiteral("[ecotrace]\nprazo_tentativa_ms=800\n"
                                                                "prazo_envio_ms=3000\n"
                                                                "espera_minima_ms=50\n"
                                                                "espera_maxima_ms=300\n"
                                                                "intervalo_envio_ms=100\n"));
        Settings::useFile(settings);
        fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET CONTINGENCIA = 1 WHERE NOME = 'ECOTRACE'");
    }
    int outbox(const char* situacao) const {
        return valor(
                   QStringLiteral("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE SITUACAO = '%1'")
                       .arg(QLatin1String(situacao)))
            .toInt();
    }
    QString settings;
};

TEST_F(MatrizReinicioTest, StationKilledWhileTheSenderDrainsLosesNothingAndKeepsTheOrder) {
    const QStringList animais{AnimalA, AnimalB, AnimalC};
    abrir();
    escolherLote(0);
    sim->cai();
    QStringList sequencias; // as the plant gave them, in order
    for (const QString& a : animais) {
        completarAnimal(a);
        op->f(12);
        ASSERT_TRUE(msg().startsWith("CONFIRMADO")) << a.toStdString() << ": " << msg().toStdString();
        sequencias << QString::number(
            valor(QStringLiteral("SELECT SEQUENCIA_ABATE FROM VORTA_PEC.REGISTRO_ABATE WHERE "
                                 "DATA_ABATE = CURRENT_DATE AND NUMERO_BRINCO = '%1'")
                      .arg(a))
                .toInt());
    }
    dialogo->FormClose();
    dialogo.reset();
    ASSERT_EQ(outbox("P"), 3);

    // The service is back; the second row's reply is held after the service took it, and the
    // station's process dies right then.
    sim->volta();
    sim->regra(R"([{"match":"operation","times":1},
                   {"match":"operation","times":1,"reply_delay_ms":3000}])");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PCR_SETTINGS", settings);
    env.insert("PCR_CONEXAO", fresh->connectionText());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess estacao;
    estacao.setProcessEnvironment(env);
    estacao.start(QStringLiteral(PCR_BINARY_DIR "/tests/station_worker"), QStringList{"envio"});
    ASSERT_TRUE(estacao.waitForStarted(10000));
    const bool tomou = aguarda([&] { return sim->aceitas().size() >= 2; }, 20000);
    estacao.kill();
    estacao.waitForFinished(10000);
    ASSERT_TRUE(tomou) << estacao.readAllStandardError().toStdString();
    EXPECT_EQ(outbox("E"), 1);

    // Started again: the station's sender picks the rows up.
    sim->limpaRegras();
    abrir();
    ASSERT_TRUE(aguarda([&] { return outbox("P") == 0; }, 20000)) << outbox("P") << " still pending";
    EXPECT_EQ(outbox("E"), 3);
    QStringList recebidas;
    for (const QJsonValue& a : sim->aceitas())
        recebidas << QString::number(QJsonDocument::fromJson(a.toObject()["body"].toString().toUtf8())
                                         .object()["v_nr_sequencial"]
                                         .toInt());
    // Once each, in order; the one in flight when the station died may come twice in a row.
    QStringList semRepeticao;
    for (const QString& r : recebidas)
        if (semRepeticao.isEmpty() || semRepeticao.last() != r) semRepeticao << r;
    EXPECT_EQ(semRepeticao, sequencias) << recebidas.join(',').toStdString();
    EXPECT_LE(recebidas.size(), 4) << recebidas.join(',').toStdString();
    if (recebidas.size() == 4) {
        EXPECT_EQ(recebidas[1], recebidas[2]) << recebidas.join(',').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Falhas, MatrizFalhasTest, ::testing::ValuesIn(Casos),
                         [](const ::testing::TestParamInfo<CasoFalha>& i) {
                             return std::string(i.param.nome);
                         });

} // namespace
