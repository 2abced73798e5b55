// The screen while the confirmation waits on the traceability service: the message line is
// painted at each attempt without the event loop running anything else, and the toolbar shows
// the service's state.
#include "Simulador.h"
#include "TelaSuporte.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QLabel>

namespace {

// Texts a label showed each time it was painted.
class Pinturas : public QObject {
public:
    QStringList textos;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) textos << static_cast<QLabel*>(o)->text();
        return false;
    }
};

class TelaServicoTest : public TelaTest {
protected:
    void SetUp() override {
        TelaTest::SetUp();
        Settings::useFile(
            writeTestSettings(tmp.path(), QStringLiteral("[printer]\nsystem_printer_pdf=%1\n"
                                                         "[ecotrace]\nprazo_tentativa_ms=1200\n")
                                              .arg(pastaEtiquetas)));
        ligarServico();
    }
};

TEST_F(TelaServicoTest, EachAttemptIsPaintedWhileNothingElseRuns) {
    sim->regra(R"({"match":"operation","delay_ms":100,"status":503,"body":{"error":"fora do ar"}})");
    abrir();
    auto* estado = controle<QLabel>("lblEstadoServico");
    EXPECT_EQ(estado->text(), "Ecotrace: ligado");
    escolherLote(0);
    completarAnimal("105500123400041");

    Pinturas pinturas;
    controle<QLabel>("lblMensagem")->installEventFilter(&pinturas);
    // A timer due at once: it would run inside the confirmation if the wait let events through.
    QString noTemporizador = QStringLiteral("<não rodou>");
    QTimer::singleShot(0, [&] { noTemporizador = msg(); });
    tecla(Qt::Key_F12);
    EXPECT_EQ(noTemporizador, QStringLiteral("<não rodou>"));
    for (int t = 1; t <= 3; ++t)
        EXPECT_TRUE(pinturas.textos.contains(TextoProgressoCorrelacionamento(t, 3))) << t;
    const QString falha = MensagemFalhaCorrelacionamento + '\n' + OrientacaoInacessivel;
    EXPECT_EQ(msg(), falha);
    if (!qEnvironmentVariableIsEmpty("PCR_TELA_PNG"))
        tela->grab().save(qEnvironmentVariable("PCR_TELA_PNG") + ".falha.png");
    QApplication::processEvents();
    EXPECT_EQ(noTemporizador, falha);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 0);
    controle<QLabel>("lblMensagem")->removeEventFilter(&pinturas);
}

TEST_F(TelaServicoTest, TheToolbarShowsTheServiceAtAGlance) {
    fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET CONTINGENCIA = 1 WHERE NOME = 'ECOTRACE'");
    sim->cai();
    abrir();
    auto* estado = controle<QLabel>("lblEstadoServico");
    EXPECT_EQ(estado->text(), "Ecotrace: ligado");
    escolherLote(0);
    completarAnimal("105500123400041");
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("CONFIRMADO!\n") + OrientacaoPendente);
    EXPECT_EQ(estado->text(), "Ecotrace: 1 pendente");
    EXPECT_EQ(TF_PontoControleRastreabilidade1::corFundo(estado), QColor(255, 192, 0));
    EXPECT_FALSE(estado->toolTip().isEmpty()); // why it waits
    if (!qEnvironmentVariableIsEmpty("PCR_TELA_PNG"))
        tela->grab().save(qEnvironmentVariable("PCR_TELA_PNG") + ".pendente.png");

    fechar();
    fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE-DESLIGADO' WHERE NOME = 'ECOTRACE'");
    abrir();
    EXPECT_EQ(controle<QLabel>("lblEstadoServico")->text(), "Ecotrace: desligado");
}

} // namespace
