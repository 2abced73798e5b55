// The confirmation while the traceability service misbehaves, on the dialogue model: progress
// on the message line during the calls, what the operator reads when it fails, a refusal sent
// with HTTP 200, and contingency mode keeping the line running.
#include "Aguarda.h"
#include "DialogoSuporte.h"
#include "Simulador.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using Tela::Cor;

namespace {

class DialogoServicoTest : public DialogoTest {
protected:
    void SetUp() override {
        DialogoTest::SetUp();
        ligarServico();
    }
    int logs() const { return valor("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_LOG").toInt(); }
};

// The service answering with errors: three attempts, nothing stays, the toolbar says it is out.
TEST_F(DialogoServicoTest, AnOutageShowsEachAttemptAndTellsWhatToDoNext) {
    Settings::useFile(writeTestSettings(tmp.path(), "[ecotrace]\nprazo_tentativa_ms=1200\n"));
    sim->regra(
        R"({"match":"operation","delay_ms":100,"status":503,"body":{"error":"Serviço em manutenção"}})");
    DialogoEstacao& d = abrir();
    EXPECT_EQ(d.tela.servico.texto, "Ecotrace: ligado");
    EXPECT_EQ(d.tela.servico.sinal, Tela::SinalServico::Ligado);
    escolherLote(0);
    completarAnimal("105500123400041");
    op->f(12);
    EXPECT_EQ(dialogos.pinturas,
              (QStringList{TextoProgressoCorrelacionamento(1, 3), TextoProgressoCorrelacionamento(2, 3),
                           TextoProgressoCorrelacionamento(3, 3)}));
    EXPECT_EQ(dialogos.pinturas.value(1),
              QString::fromUtf8("Enviando ao serviço de rastreabilidade… tentativa 2 de 3"));
    EXPECT_EQ(msg(), MensagemFalhaCorrelacionamento + '\n' + OrientacaoInacessivel);
    EXPECT_EQ(corMsg(), Cor::Vermelho);
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: Serviço em manutenção"));
    EXPECT_TRUE(d.tela.destacadoAtalho(123));
    // Without contingency nothing else would tell: the toolbar no longer says "ligado".
    EXPECT_EQ(d.tela.servico.texto, TextoEcotraceForaDoAr);
    EXPECT_EQ(d.tela.servico.sinal, Tela::SinalServico::ForaDoAr);
    EXPECT_EQ(d.tela.servico.detalhe, QString::fromUtf8("Serviço em manutenção"));
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 0);
    EXPECT_EQ(logs(), 3); // the attempts' rows outlive the rolled-back registration
    EXPECT_EQ(EnvioPendentesEcotrace::Atual(), nullptr); // contingency is off

    // The service answers again: the same animal confirms.
    sim->limpaRegras();
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
    EXPECT_EQ(logs(), 4);
    EXPECT_EQ(d.tela.servico.texto, "Ecotrace: ligado");
    EXPECT_EQ(d.tela.servico.sinal, Tela::SinalServico::Ligado);
}

// Issue-9 case: the service refuses with HTTP 200 and "success": false.
TEST_F(DialogoServicoTest, ARefusalSentWith200RollsBackWithTheServicesMessage) {
    sim->regra(R"({"match":"operation","refuse":"Animal já correlacionado neste lote"})");
    DialogoEstacao& d = abrir();
    escolherLote(0);
    completarAnimal("105500123400041");
    op->f(12);
    EXPECT_EQ(msg(), MensagemFalhaCorrelacionamento + '\n' + OrientacaoRecusada);
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: Animal já correlacionado neste lote"));
    EXPECT_EQ(sim->requisicoes("/Ecotrace/EnviaCorrelacionamentoAbate").size(), 1);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 0);
    EXPECT_EQ(valor("SELECT MENSAGEM_RETORNO FROM VORTA_MAT.INTEGRACAO_LOG").toString(),
              QString::fromUtf8("Animal já correlacionado neste lote"));
    EXPECT_TRUE(d.operacaoTela.leuBrinco); // the animal stays for another F12
}

TEST_F(DialogoServicoTest, ContingencyKeepsTheLineRunningAndSendsInOrderLater) {
    fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET CONTINGENCIA = 1 WHERE NOME = 'ECOTRACE'");
    Settings::useFile(writeTestSettings(
        tmp.path(), "[ecotrace]\nespera_minima_ms=50\nespera_maxima_ms=300\nintervalo_envio_ms=100\n"));
    sim->cai();
    DialogoEstacao& d = abrir();
    ASSERT_NE(EnvioPendentesEcotrace::Atual(), nullptr);
    escolherLote(0);
    completarAnimal("105500123400041");
    op->f(12);
    EXPECT_EQ(msg(), QStringLiteral("CONFIRMADO!\n") + OrientacaoPendente);
    EXPECT_EQ(d.tela.servico.texto, "Ecotrace: 1 pendente");
    EXPECT_EQ(d.tela.servico.sinal, Tela::SinalServico::Pendente);
    completarAnimal("105500123400058");
    op->f(12);
    // Behind the first one, whether the service is up or not: it waits its turn.
    EXPECT_EQ(msg(), QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE) - CRONOLOGIA\n") + OrientacaoFila);
    EXPECT_EQ(dialogos.pinturas.size(), 3); // the first animal tried the service; the second went behind it
    EXPECT_EQ(d.tela.servico.texto, "Ecotrace: 2 pendentes");
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA IN (104, 105)"), 2);

    sim->volta();
    ASSERT_TRUE(aguarda([&] {
        d.AtualizarEstadoServico(false);
        return d.tela.servico.texto == QLatin1String("Ecotrace: ligado");
    })) << d.tela.servico.texto.toStdString();
    EXPECT_EQ(d.tela.servico.sinal, Tela::SinalServico::Ligado);
    const QJsonArray aceitas = sim->aceitas();
    ASSERT_EQ(aceitas.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(QJsonDocument::fromJson(aceitas[i].toObject()["body"].toString().toUtf8())
                      .object()["v_nr_sequencial"]
                      .toInt(),
                  3 + i);
    d.FormClose();
    EXPECT_EQ(EnvioPendentesEcotrace::Atual(), nullptr);
    dialogo.reset();
}

} // namespace
