// Confirmation on the dialogue model: what is refused, what is written in one transaction,
// and what stays when something fails.
#include "DialogoSuporte.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Tela::Campo;
using Tela::Cor;

namespace {
// A local port where nothing listens (taken and given back at once).
int portaFechada() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return 9; // discard port: nothing answers there either
    ::close(fd);
    return ntohs(a.sin_port);
}
} // namespace

class DialogoConfirmacaoTest : public DialogoTest {
protected:
    // Lot 101, the animal of document 104 read, gender and stamp given: ready to confirm.
    DialogoEstacao& animalPronto(const QString& brinco = QStringLiteral("105500123400041")) {
        DialogoEstacao& d = abrir();
        escolherLote(0);
        completarAnimal(brinco);
        return d;
    }
};

TEST_F(DialogoConfirmacaoTest, ADocumentRegisteredMeanwhileIsRefusedInsideTheTransaction) {
    DialogoEstacao& d = animalPronto();
    EXPECT_EQ(msg(), "");
    EXPECT_TRUE(d.tela.confirmaHabilitado);
    // Another station registers the same animal a moment before F12.
    registrado(1, 50, QStringLiteral("105500123400041"), QStringLiteral("104"));
    op->f(12);
    EXPECT_EQ(msg(), QStringLiteral("Atenção! Brinco já registrado na sequência 050"));
    EXPECT_EQ(tecnica(), QStringLiteral("Mensagem Técnica:  "));
    EXPECT_EQ(d.tela.mensagemTecnica.cor, Cor::Branco);
    EXPECT_EQ(d.tela.mensagemTecnica.tamanho, Tela::TamanhoMinimoTecnica); // 11 raised
    EXPECT_EQ(atalho(), 113);
    EXPECT_TRUE(d.tela.destacadoAtalho(113));
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 3"), 0);
    EXPECT_EQ(etiquetas.chamadas.count("registro"), 0);
    // The dialogue keeps the animal; the operator may read the next one.
    EXPECT_EQ(d.tela.brinco, "105500123400041");
}

TEST_F(DialogoConfirmacaoTest, AnUnreachableServiceRollsBackAndTheSameAnimalConfirmsLater) {
    // The service is registered at a port where nothing listens.
    const int porta = portaFechada();
    fresh->admin(QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE', URL = "
                                "'http://127.0.0.1:%1' WHERE NOME = 'ECOTRACE-DESLIGADO'")
                     .arg(porta));
    // The service's column-to-member tables, as the module builds them at load.
    CriarTabelasJSON();
    struct Fim {
        ~Fim() { LiberarTabelasJSON(); }
    } fim;
    DialogoEstacao& d = animalPronto();
    op->f(12);
    // The Part's caption, then what to do next.
    EXPECT_EQ(msg(),
              QStringLiteral("Falha na Integração Ecotrace - Correlacionamento\n") + OrientacaoInacessivel);
    EXPECT_EQ(corMsg(), Cor::Vermelho);
    EXPECT_TRUE(tecnica().startsWith(QStringLiteral("Mensagem Técnica: ")));
    EXPECT_GT(tecnica().size(), QStringLiteral("Mensagem Técnica: ").size());
    EXPECT_EQ(atalho(), 123);
    EXPECT_TRUE(d.tela.destacadoAtalho(123));
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA").toInt(), 0);
    EXPECT_TRUE(d.operacaoTela.leuBrinco);
    EXPECT_EQ(etiquetas.chamadas.count("registro"), 0);

    // The service is answered for (here: switched off); F12 again confirms the same animal.
    fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE-DESLIGADO' WHERE NOME = 'ECOTRACE'");
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
}

// A label that fails after the commit leaves the animal registered (its label waits for "Ultima
// Etiqueta"): the screen says so in red, with the cause, and moves on to the next animal, so F12
// cannot register the same carcass twice.
TEST_F(DialogoConfirmacaoTest, ALabelFailureAfterTheCommitKeepsTheAnimalRegisteredAndSaysSo) {
    DialogoEstacao& d = animalPronto();
    etiquetas.falha = QStringLiteral("Impressora desligada");
    op->f(12);
    const QString sequencia =
        valor("SELECT SEQUENCIA_ABATE FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_DIA = 104").toString();
    EXPECT_EQ(msg(), MensagemEtiquetaPendente(sequencia));
    EXPECT_TRUE(msg().contains("Animal REGISTRADO"));
    EXPECT_EQ(corMsg(), Cor::Vermelho);
    EXPECT_EQ(tecnica(), QStringLiteral("Mensagem Técnica: Impressora desligada"));
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
    EXPECT_FALSE(d.operacaoTela.leuBrinco);
    EXPECT_EQ(atalho(), 113);
    op->f(12); // nothing to register twice
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
    etiquetas.falha.clear();
    d.B_UltimaEtiquetaClick();
    EXPECT_EQ(etiquetas.chamadas.count("registro"), 1);
    EXPECT_EQ(etiquetas.chamadas.last(), "ultima");
}

// Where the labels went is said on the technical line, after a registration and after a reprint.
TEST_F(DialogoConfirmacaoTest, LabelsSentAreSaidOnTheTechnicalLine) {
    DialogoEstacao& d = animalPronto();
    etiquetas.envios = {QStringLiteral("Etiqueta de identificação enviada para LPT1 (TCP p:9100)."),
                        QStringLiteral("Etiqueta do couro enviada para COM1 (serial /dev/ttyS0).")};
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(tecnica(), etiquetas.envios.join(' '));
    etiquetas.envios = {QStringLiteral("Etiqueta de identificação enviada para LPT1 (TCP p:9100).")};
    d.B_UltimaEtiquetaClick();
    EXPECT_EQ(tecnica(), etiquetas.envios.first());
}

// Two motives ticked in the F8 list: one disqualifies for UE, one does not.
TEST_F(DialogoConfirmacaoTest, ManualMotivesBecomeHistoryRowsWithoutChangingTheResult) {
    DialogoEstacao& d = animalPronto();
    op->f(8);
    ASSERT_EQ(d.tela.foco, Campo::Desclassificacao);
    EXPECT_TRUE(d.tela.motivosAbertos);
    EXPECT_EQ(d.tela.motivos.size(), 6);
    EXPECT_TRUE(d.RegistroAbate.anomalias.desclassificadoCanaleta);
    EXPECT_TRUE(d.tela.vermelho.desclassificacao);
    for (int i = 0; i < 3; ++i)
        op->baixo(); // ABSCESSO, CISTICERC, CONTUSAO
    op->tecla(Qt::Key_Space, Qt::NoModifier, " ");
    op->digitar("HEM"); // type-ahead over the descriptions: "HEMATOMA EXTENSO"
    EXPECT_EQ(d.tela.motivos.value(d.tela.motivoAtual).sigla, "HEMATOMA");
    op->tecla(Qt::Key_Space, Qt::NoModifier, " ");
    op->enter();
    EXPECT_TRUE(d.KeyPreview);
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(historico(3), "NE/CONTUSAO/CAL,EX/HEMATOMA/CAL");
    EXPECT_EQ(valor("SELECT RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
                    "CURRENT_DATE AND SEQUENCIA_ABATE = 3")
                  .toString(),
              "EX");
    // The next animal starts with nothing ticked.
    EXPECT_TRUE(d.tela.motivos.isEmpty());
    EXPECT_FALSE(d.tela.vermelho.desclassificacao);
}

// Mode 2: the sex is checked against the document on every change.
TEST_F(DialogoConfirmacaoTest, F5TogglesTheSexAndTheDocumentDecidesTheRedField) {
    DialogoEstacao& d = animalPronto(); // document 104: male
    EXPECT_FALSE(d.tela.vermelho.sexo);
    for (const char* s : {"F", "M", "F"}) {
        op->f(5);
        EXPECT_EQ(d.tela.sexo, s);
        EXPECT_EQ(d.tela.vermelho.sexo, QString(s) == "F") << s;
    }
    op->enter(); // leave the field; the reader's codes go to the form again
    // A male gender no longer fits the sex.
    op->f(12);
    EXPECT_EQ(msg(), QStringLiteral("Sexo informado difere do Sexo do Gênero Selecionado!"));
    EXPECT_EQ(corMsg(), Cor::Vermelho);
    EXPECT_EQ(atalho(), 116);
    op->leitorTeclado("G3"); // VACA GORDA
    EXPECT_EQ(d.tela.genero.texto().value_or(""), "VACA GORDA");
    op->f(12);
    ASSERT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE)"))) << msg().toStdString();
    EXPECT_EQ(
        valor("SELECT SEXO || RESULTADO_CLASSIFICACAO || ID_ESPECIE FROM VORTA_PEC.REGISTRO_ABATE WHERE "
              "DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "FNE3");
    EXPECT_EQ(historico(3), "NE/S#D.I.A./CAL");
}

// A typed tag is checked as typed; a valid one is registered as manual.
TEST_F(DialogoConfirmacaoTest, TypedTagsAreCheckedAndMarkedManual) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    op->f(2);
    ASSERT_EQ(d.tela.foco, Campo::Brinco);
    EXPECT_EQ(d.tela.brinco, ""); // emptied for typing
    EXPECT_FALSE(d.KeyPreview);
    op->digitar("12A45");
    op->enter();
    EXPECT_EQ(msg(), QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"));
    EXPECT_EQ(corMsg(), Cor::Branco);
    EXPECT_EQ(atalho(), 113);
    EXPECT_FALSE(d.operacaoTela.leuBrinco);

    op->f(2);
    op->digitar("1' OR '1'='1");
    op->enter();
    EXPECT_EQ(msg(), QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"));

    op->f(2);
    op->digitar("105500123400066"); // document 106: withdrawal period, disqualifying for UE
    op->enter();
    EXPECT_TRUE(d.operacaoTela.leuBrinco);
    EXPECT_TRUE(msg().startsWith(QStringLiteral("ANIMAL EM PER"))) << msg().toStdString();
    EXPECT_EQ(corMsg(), Cor::Vermelho);
    EXPECT_EQ(d.operacaoTela.brincoManual, 1);
    op->leitorTeclado("G1");
    op->f(10);
    op->baixo();
    op->enter();
    op->f(12);
    ASSERT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE)"))) << msg().toStdString();
    EXPECT_EQ(
        valor("SELECT MANUAL || RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
              "CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "1NE");
    EXPECT_EQ(historico(3), "NE/CARENCIA/CUR");
}

// Badge station (method "C" at point 1): the badge is required, bound as text, used once a day.
TEST_F(DialogoConfirmacaoTest, BadgesAreRequiredStoredAsReadAndRefusedTheSecondTime) {
    parametro("METODO_IDENTIFICA_ANIMAL_ABATE", "'C'");
    DialogoEstacao& d = abrir();
    EXPECT_EQ(d.tela.tituloCracha, QStringLiteral("Crachá"));
    escolherLote(0);
    op->leitorTeclado("105500123400041");
    EXPECT_EQ(atalho(), 115); // on to the badge
    EXPECT_FALSE(d.tela.confirmaHabilitado);
    const QString cracha = QStringLiteral("C-7'; DROP TABLE X;--");
    manual(cracha);
    EXPECT_TRUE(d.operacaoTela.leuCracha);
    EXPECT_EQ(atalho(), 116);
    EXPECT_TRUE(d.tela.confirmaHabilitado);
    op->leitorTeclado("G1");
    op->f(10);
    op->baixo();
    op->enter();
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(valor("SELECT CRACHA FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND "
                    "SEQUENCIA_ABATE = 3")
                  .toString(),
              cracha.toUpper());

    op->leitorTeclado("105500123400058");
    manual(cracha);
    EXPECT_FALSE(d.operacaoTela.leuCracha);
    EXPECT_EQ(msg(), QStringLiteral("Crachá já lido nesta data de abate (%1) !")
                         .arg(QDate::currentDate().toString("dd/MM/yyyy")));
    EXPECT_FALSE(d.tela.confirmaHabilitado);
    op->f(12);
    EXPECT_EQ(msg(), QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"));
    EXPECT_EQ(atalho(), 115);
}

// Reader noise and codes far longer than any tag: a message, never a half-written row.
TEST_F(DialogoConfirmacaoTest, OverlongAndNonAsciiCodesEndInAMessageAndNothingWritten) {
    abrir();
    escolherLote(0);
    const int antes = contar("1 = 1");
    // No tag is that long: refused as a tag, so the confirmation never sees it.
    manual(QString(300, QChar('7')));
    EXPECT_TRUE(msg().contains(QStringLiteral("não é brinco"))) << msg().toStdString();
    EXPECT_FALSE(dialogo->operacaoTela.leuBrinco);
    for (const char* c : {"S1", "I3", "R1", "G1"})
        op->leitorTeclado(c);
    op->f(10);
    op->baixo();
    op->enter();
    op->f(12);
    EXPECT_NE(msg(), "CONFIRMADO!");
    EXPECT_FALSE(etiquetas.chamadas.contains(QStringLiteral("registro")));
    EXPECT_EQ(contar("1 = 1"), antes);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA").toInt(), 0);

    manual(QStringLiteral("ÁÇ\u00ff\u0001€ 'x'"));
    EXPECT_EQ(contar("1 = 1"), antes);
}

// After a failed confirmation the screen still shows the animal F12 would write; the next tag
// read is that of the next animal on the line and replaces it, and F12 then writes the one
// shown, never the previous.
class FalhaNaConfirmacao : public DialogoConfirmacaoTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(FalhaNaConfirmacao, TheNextTagReadIsTheAnimalWritten) {
    const bool servico = QLatin1String(GetParam()) == QLatin1String("service_unreachable");
    CriarTabelasJSON();
    struct Fim {
        ~Fim() { LiberarTabelasJSON(); }
    } fim;
    DialogoEstacao& d = animalPronto();
    if (servico)
        fresh->admin(QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE', URL = "
                                    "'http://127.0.0.1:%1' WHERE NOME = 'ECOTRACE-DESLIGADO'")
                         .arg(portaFechada()));
    else
        fresh->admin("CREATE FUNCTION VORTA_PEC.RECUSA_TESTE() RETURNS TRIGGER AS $$ BEGIN RAISE EXCEPTION "
                     "'disco cheio'; END $$ LANGUAGE plpgsql; CREATE TRIGGER RECUSA_TESTE BEFORE INSERT ON "
                     "VORTA_PEC.REGISTRO_ABATE FOR EACH ROW EXECUTE FUNCTION VORTA_PEC.RECUSA_TESTE()");
    op->f(12);
    ASSERT_NE(msg(), "CONFIRMADO!");
    EXPECT_TRUE(tecnica().startsWith(QStringLiteral("Mensagem Técnica: ")));
    EXPECT_EQ(d.tela.brinco, "105500123400041");
    EXPECT_EQ(d.RegistroAbate.numeroBrinco.value_or(""), d.tela.brinco);
    if (servico)
        fresh->admin(
            "UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE-DESLIGADO' WHERE NOME = 'ECOTRACE'");
    else
        fresh->admin("DROP TRIGGER RECUSA_TESTE ON VORTA_PEC.REGISTRO_ABATE");

    // The next animal's tag, read while F12 is still the key to press.
    op->leitorTeclado("105500123400058");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(d.tela.brinco, "105500123400058");
    EXPECT_EQ(d.RegistroAbate.DIA.idDIA.value_or(0), 105);
    op->leitorTeclado("G1");
    op->f(10);
    op->baixo();
    op->enter();
    op->f(12);
    ASSERT_EQ(msg(), QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE) - CRONOLOGIA"));
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 105"), 1);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 0);
    EXPECT_EQ(etiquetas.chamadas.count("registro"), 1);
}

INSTANTIATE_TEST_SUITE_P(Falhas, FalhaNaConfirmacao,
                         ::testing::Values("service_unreachable", "database_refuses_the_row"));

// A tag read while the animal on screen is being completed is dropped, as before, but with a
// message: F12 writes the animal shown.
TEST_F(DialogoConfirmacaoTest, ATagReadWhileCompletingAnAnimalIsRefusedWithAMessage) {
    DialogoEstacao& d = animalPronto();
    op->leitorTeclado("105500123400058");
    EXPECT_EQ(msg(), QStringLiteral("Leitura ignorada! Confirme com F12 ou tecle F2."));
    EXPECT_EQ(corMsg(), Cor::Vermelho);
    EXPECT_EQ(d.tela.brinco, "105500123400041");
    EXPECT_EQ(d.RegistroAbate.numeroBrinco.value_or(""), "105500123400041");
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 105"), 0);
}
