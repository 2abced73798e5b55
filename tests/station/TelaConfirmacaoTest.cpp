// Confirmation on the real screen: what is refused, what is written in one
// transaction, and what stays when something fails.
#include "TelaSuporte.h"
#include "traceability/UCamposEcotrace.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using T = TF_PontoControleRastreabilidade1;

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

// History rows of today's registration with that sequence, in motive order.
QString historico(const FreshDatabase& db, int sequencia) {
    return db
        .adminValue(
            QStringLiteral("SELECT STRING_AGG(COALESCE(H.RESULTADO_CLASSIFICACAO, '-') || '/' || "
                           "H.MOTIVO_DESCLASSIFICACAO || '/' || H.PONTO_CONTROLE, ',' ORDER BY "
                           "H.MOTIVO_DESCLASSIFICACAO) FROM VORTA_PEC.HISTORICO_ANOMALIA H JOIN "
                           "VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE WHERE "
                           "R.DATA_ABATE = CURRENT_DATE AND R.SEQUENCIA_ABATE = %1")
                .arg(sequencia))
        .toString();
}
} // namespace

class TelaConfirmacaoTest : public TelaTest {
protected:
    // Lot 101, the animal of document 104 read, gender and stamp given: ready to confirm.
    T* animalPronto(const QString& brinco = QStringLiteral("105500123400041")) {
        T* t = abrir();
        escolherLote(0);
        leitorTeclado(brinco);
        leitorTeclado("G1");
        tecla(Qt::Key_F10);
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);
        return t;
    }
};

TEST_F(TelaConfirmacaoTest, ADocumentRegisteredMeanwhileIsRefusedInsideTheTransaction) {
    auto* t = animalPronto();
    EXPECT_EQ(msg(), "");
    EXPECT_TRUE(t->btnConfirma->isEnabled());
    // Another station registers the same animal a moment before F12.
    registrado(1, 50, QStringLiteral("105500123400041"), QStringLiteral("104"));
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Atenção! Brinco já registrado na sequência 050"));
    EXPECT_EQ(t->lblMensagemTecnica->text(), QStringLiteral("Mensagem Técnica:  "));
    EXPECT_EQ(TF_PontoControleRastreabilidade1::corTexto(t->lblMensagemTecnica), Branco);
    EXPECT_EQ(t->lblMensagemTecnica->font().pointSize(), 11);
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 113);
    EXPECT_EQ(atalho(113), T::corDestaque);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 3"), 0);
    // The screen keeps the animal; the operator may read the next one.
    EXPECT_EQ(t->edtBrinco->text(), "105500123400041");
}

TEST_F(TelaConfirmacaoTest, AnUnreachableServiceRollsBackAndTheSameAnimalConfirmsLater) {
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
    auto* t = animalPronto();
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Falha na Integração Ecotrace - Correlacionamento"));
    EXPECT_EQ(corMsg(), Vermelho);
    EXPECT_TRUE(t->lblMensagemTecnica->text().startsWith(QStringLiteral("Mensagem Técnica: ")));
    EXPECT_GT(t->lblMensagemTecnica->text().size(), QStringLiteral("Mensagem Técnica: ").size());
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 123);
    EXPECT_EQ(atalho(123), T::corDestaque);
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA").toInt(), 0);
    EXPECT_TRUE(t->operacaoTela.leuBrinco);

    // The service is answered for (here: switched off); F12 again confirms the same animal.
    fresh->admin("UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE-DESLIGADO' WHERE NOME = 'ECOTRACE'");
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND ID_DIA = 104"), 1);
}

// Two motives ticked in the F8 list with the keyboard: one disqualifies for UE, one does not.
TEST_F(TelaConfirmacaoTest, ManualMotivesBecomeHistoryRowsWithoutChangingTheResult) {
    auto* t = animalPronto();
    tecla(Qt::Key_F8);
    ASSERT_TRUE(t->dblkDesclassificacao->hasFocus());
    EXPECT_TRUE(t->dblkDesclassificacao->droppedDown());
    EXPECT_EQ(t->dblkDesclassificacao->count(), 6);
    EXPECT_TRUE(t->RegistroAbate.anomalias.desclassificadoCanaleta);
    EXPECT_TRUE(vermelho(t->dblkDesclassificacao));
    for (int i = 0; i < 3; ++i)
        tecla(Qt::Key_Down); // ABSCESSO, CISTICERC, CONTUSAO
    tecla(Qt::Key_Space);
    digitar("HEM"); // type-ahead over the descriptions: "HEMATOMA EXTENSO"
    EXPECT_EQ(t->dblkDesclassificacao->itemText(t->dblkDesclassificacao->currentRow()), "HEMATOMA");
    tecla(Qt::Key_Space);
    EXPECT_EQ(t->dblkDesclassificacao->checkedItems(), (QStringList{"CONTUSAO", "HEMATOMA"}));
    tecla(Qt::Key_Return);
    EXPECT_TRUE(t->KeyPreview);
    tecla(Qt::Key_F12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(historico(*fresh, 3), "NE/CONTUSAO/CAL,EX/HEMATOMA/CAL");
    EXPECT_EQ(
        valor("SELECT RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE "
              "AND SEQUENCIA_ABATE = 3")
            .toString(),
        "EX");
    // The next animal starts with nothing ticked.
    EXPECT_EQ(t->dblkDesclassificacao->count(), 0);
    EXPECT_FALSE(vermelho(t->dblkDesclassificacao));
}

// Mode 2: the sex is checked against the document on every change.
TEST_F(TelaConfirmacaoTest, F5TogglesTheSexAndTheDocumentDecidesTheRedField) {
    auto* t = animalPronto(); // document 104: male
    EXPECT_FALSE(vermelho(t->edtSexo));
    const char* esperado[] = {"F", "M", "F"};
    for (const char* s : esperado) {
        tecla(Qt::Key_F5);
        EXPECT_EQ(t->edtSexo->text(), s);
        EXPECT_EQ(vermelho(t->edtSexo), QString(s) == "F") << s;
    }
    tecla(Qt::Key_Return); // leave the field; the reader's codes go to the screen again
    // A male gender no longer fits the sex.
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Sexo informado difere do Sexo do Gênero Selecionado!"));
    EXPECT_EQ(corMsg(), Vermelho);
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 116);
    leitorTeclado("G3"); // VACA GORDA
    EXPECT_EQ(t->DBLkGenero->currentText(), "VACA GORDA");
    tecla(Qt::Key_F12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(
        valor("SELECT SEXO || RESULTADO_CLASSIFICACAO || ID_ESPECIE FROM VORTA_PEC.REGISTRO_ABATE WHERE "
              "DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "FNE3");
    EXPECT_EQ(historico(*fresh, 3), "NE/S#D.I.A./CAL");
}

// A typed tag is checked as typed; a valid one is registered as manual.
TEST_F(TelaConfirmacaoTest, TypedTagsAreCheckedAndMarkedManual) {
    auto* t = abrir();
    escolherLote(0);
    tecla(Qt::Key_F2);
    ASSERT_TRUE(t->edtBrinco->hasFocus());
    EXPECT_EQ(t->edtBrinco->text(), ""); // emptied for typing
    EXPECT_FALSE(t->KeyPreview);
    digitar("12A45");
    tecla(Qt::Key_Return);
    EXPECT_EQ(msg(), QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"));
    EXPECT_EQ(corMsg(), Branco);
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 113);
    EXPECT_FALSE(t->operacaoTela.leuBrinco);

    tecla(Qt::Key_F2);
    digitar("1' OR '1'='1");
    tecla(Qt::Key_Return);
    EXPECT_EQ(msg(), QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"));

    tecla(Qt::Key_F2);
    digitar("105500123400066"); // document 106: withdrawal period, disqualifying for UE
    tecla(Qt::Key_Return);
    EXPECT_TRUE(t->operacaoTela.leuBrinco);
    EXPECT_TRUE(msg().startsWith(QStringLiteral("ANIMAL EM PER"))) << msg().toStdString();
    EXPECT_EQ(corMsg(), Vermelho);
    EXPECT_EQ(t->operacaoTela.brincoManual, 1);
    leitorTeclado("G1");
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    tecla(Qt::Key_F12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(
        valor("SELECT MANUAL || RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
              "CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "1NE");
    EXPECT_EQ(historico(*fresh, 3), "NE/CARENCIA/CUR");
}

// Badge station (method "C" at point 1): the badge is required, bound as text, used once a day.
TEST_F(TelaConfirmacaoTest, BadgesAreRequiredStoredAsReadAndRefusedTheSecondTime) {
    parametro("METODO_IDENTIFICA_ANIMAL_ABATE", "'C'");
    auto* t = abrir();
    EXPECT_EQ(t->lblTopoCracha->text(), QStringLiteral("Crachá"));
    escolherLote(0);
    leitorTeclado("105500123400041");
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 115); // on to the badge
    EXPECT_FALSE(t->btnConfirma->isEnabled());
    const QString cracha = QStringLiteral("C-7'; DROP TABLE X;--");
    manual(cracha);
    EXPECT_TRUE(t->operacaoTela.leuCracha);
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 116);
    EXPECT_TRUE(t->btnConfirma->isEnabled());
    leitorTeclado("G1");
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    tecla(Qt::Key_F12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(valor("SELECT CRACHA FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND "
                    "SEQUENCIA_ABATE = 3")
                  .toString(),
              cracha.toUpper());

    leitorTeclado("105500123400058");
    manual(cracha);
    EXPECT_FALSE(t->operacaoTela.leuCracha);
    EXPECT_EQ(msg(), QStringLiteral("Crachá já lido nesta data de abate (%1) !")
                         .arg(QDate::currentDate().toString("dd/MM/yyyy")));
    EXPECT_FALSE(t->btnConfirma->isEnabled());
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"));
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 115);
}

// Reader noise and codes far longer than any tag: a message, never a half-written row.
TEST_F(TelaConfirmacaoTest, OverlongAndNonAsciiCodesEndInAMessageAndNothingWritten) {
    auto* t = abrir();
    escolherLote(0);
    const int antes = contar("1 = 1");
    manual(QString(300, QChar('7')));
    EXPECT_EQ(msg(), QStringLiteral("D.I.A. Não Localizado!"));
    for (const char* c : {"S1", "I3", "R1", "G1"})
        leitorTeclado(c);
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    tecla(Qt::Key_F12);
    EXPECT_NE(msg(), "CONFIRMADO!");
    EXPECT_TRUE(t->lblMensagemTecnica->text().startsWith(QStringLiteral("Mensagem Técnica: ")));
    EXPECT_EQ(contar("1 = 1"), antes);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA").toInt(), 0);

    manual(QStringLiteral("ÁÇ\u00ff\u0001€ 'x'"));
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(contar("1 = 1"), antes);
}
