// Key routing on the real screen: the check list's own keys and typing into the ear-tag field
// reach the dialogue, and the confirmation writes what the operator chose.
#include "RelogioDeTeste.h"
#include "TelaSuporte.h"

#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "labels/U_PreviaEtiqueta.h"
#include "station/U_PontoControleRastreabilidade1Controles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using T = TF_PontoControleRastreabilidade1;

class TelaConfirmacaoTest : public TelaTest {
protected:
    // Lot 101, the animal of document 104 read, gender and stamp given: ready to confirm.
    void animalPronto(const QString& brinco = QStringLiteral("105500123400041")) {
        abrir();
        escolherLote(0);
        completarAnimal(brinco);
    }
};

// A reader's scan while the open check list has the focus is a scan, not the list's search.
TEST_F(TelaConfirmacaoTest, AScanInTheOpenCheckListIsAScan) {
    animalPronto();
    QDateTime agora = QDateTime::currentDateTime();
    const RelogioDeTeste relogio(agora); // a loaded machine must not make the burst look typed
    auto* lista = controle<TCheckLista>("dblkDesclassificacao");
    tecla(Qt::Key_F8);
    ASSERT_TRUE(lista->droppedDown());
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Down);
    const int linha = lista->currentRow();
    ASSERT_EQ(dialogo().tela.sexo, "M");
    leitorTeclado("S2");
    EXPECT_EQ(dialogo().tela.sexo, "F") << msg().toStdString();
    EXPECT_EQ(lista->currentRow(), linha);
    EXPECT_TRUE(dialogo().pesquisaMotivo.isEmpty());
    EXPECT_TRUE(lista->checkedItems().isEmpty());
}

// Two motives ticked in the F8 list with the keyboard: one disqualifies for UE, one does not.
TEST_F(TelaConfirmacaoTest, ManualMotivesBecomeHistoryRowsWithoutChangingTheResult) {
    animalPronto();
    auto* lista = controle<TCheckLista>("dblkDesclassificacao");
    tecla(Qt::Key_F8);
    ASSERT_TRUE(lista->hasFocus());
    EXPECT_TRUE(lista->droppedDown());
    EXPECT_EQ(lista->count(), 6);
    EXPECT_TRUE(dialogo().RegistroAbate.anomalias.desclassificadoCanaleta);
    EXPECT_TRUE(vermelho(lista));
    for (int i = 0; i < 3; ++i)
        tecla(Qt::Key_Down); // ABSCESSO, CISTICERC, CONTUSAO
    tecla(Qt::Key_Space);
    digitar("HEM"); // type-ahead over the descriptions: "HEMATOMA EXTENSO"
    EXPECT_EQ(lista->itemText(lista->currentRow()), "HEMATOMA");
    tecla(Qt::Key_Space);
    EXPECT_EQ(lista->checkedItems(), (QStringList{"CONTUSAO", "HEMATOMA"}));
    tecla(Qt::Key_Return);
    EXPECT_TRUE(dialogo().KeyPreview);
    tecla(Qt::Key_F12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(historico(3), "NE/CONTUSAO/CAL,EX/HEMATOMA/CAL");
    EXPECT_EQ(
        valor("SELECT RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE "
              "AND SEQUENCIA_ABATE = 3")
            .toString(),
        "EX");
    // The next animal starts with nothing ticked.
    EXPECT_EQ(lista->count(), 0);
    EXPECT_FALSE(vermelho(lista));
}

// After the registration the technical line says where the label went; a reprint of the last
// label also shows it beside the screen, which the operator goes on using.
TEST_F(TelaConfirmacaoTest, TheLabelSentIsSaidAndAReprintShowsIt) {
    animalPronto();
    tecla(Qt::Key_F12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_TRUE(texto("lblMensagemTecnica")
                    .startsWith(QStringLiteral("Etiqueta de identificação enviada para TSPRN")))
        << texto("lblMensagemTecnica").toStdString();
    // This point prints hide labels: the choice of labels comes first.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TF_PontoControleRastreabilidade1SelecionarEtiqueta*>(
                QApplication::activeModalWidget()))
            d->btnOk->click();
    });
    controle<QToolButton>("B_UltimaEtiqueta")->click();
    QApplication::processEvents();
    auto* previa = tela->findChild<TF_PreviaEtiqueta*>(QStringLiteral("F_PreviaEtiqueta"));
    ASSERT_NE(previa, nullptr);
    EXPECT_TRUE(previa->isVisible());
    EXPECT_FALSE(previa->isModal());
    EXPECT_FALSE(previa->imagem.isNull());
    EXPECT_TRUE(previa->testAttribute(Qt::WA_ShowWithoutActivating)); // keys stay with the screen
}

// A typed tag is checked as typed; a valid one is registered as manual.
TEST_F(TelaConfirmacaoTest, TypedTagsAreCheckedAndMarkedManual) {
    abrir();
    auto* brinco = controle<QLineEdit>("edtBrinco");
    escolherLote(0);
    tecla(Qt::Key_F2);
    ASSERT_TRUE(brinco->hasFocus());
    EXPECT_EQ(brinco->text(), ""); // emptied for typing
    EXPECT_FALSE(dialogo().KeyPreview);
    digitar("12A45");
    tecla(Qt::Key_Return);
    EXPECT_EQ(msg(), QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"));
    EXPECT_EQ(corMsg(), Branco);
    EXPECT_EQ(dialogo().operacaoTela.atalhoAcionado, 113);
    EXPECT_FALSE(dialogo().operacaoTela.leuBrinco);

    tecla(Qt::Key_F2);
    digitar("1' OR '1'='1");
    tecla(Qt::Key_Return);
    EXPECT_EQ(msg(), QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"));

    tecla(Qt::Key_F2);
    digitar("105500123400066"); // document 106: withdrawal period, disqualifying for UE
    tecla(Qt::Key_Return);
    EXPECT_TRUE(dialogo().operacaoTela.leuBrinco);
    EXPECT_TRUE(msg().startsWith(QStringLiteral("ANIMAL EM PER"))) << msg().toStdString();
    EXPECT_EQ(corMsg(), Vermelho);
    EXPECT_EQ(dialogo().operacaoTela.brincoManual, 1);
    leitorTeclado("G1");
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    tecla(Qt::Key_F12);
    ASSERT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE)"))) << msg().toStdString();
    EXPECT_EQ(
        valor("SELECT MANUAL || RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
              "CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "1NE");
    EXPECT_EQ(historico(3), "NE/CARENCIA/CUR");
}
