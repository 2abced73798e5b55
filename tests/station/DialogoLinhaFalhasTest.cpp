// What the line saw go wrong, on the dialogue model: a tag typed into the manual barcode box,
// reprint messages that claimed a label nothing printed, a packet during the lot dialog, a scan
// while a list is open. (The advice after the database connection dropped is a case of the fault
// matrix.)
#include "DialogoSuporte.h"

using Tela::Cor;

namespace {

class DialogoLinhaFalhasTest : public DialogoTest {
protected:
    int manualDe(const QString& brinco) const {
        return valor(QStringLiteral("SELECT MANUAL FROM VORTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = '%1'")
                         .arg(brinco))
            .toInt();
    }
    void completarAtributos() {
        op->leitorTeclado("G1");
        op->f(10);
        op->baixo();
        op->enter();
    }
};

// Ctrl+Shift+B takes a code typed by the operator: it is handled as a reader's code but written
// MANUAL 1; a code from the reader stays MANUAL 0.
TEST_F(DialogoLinhaFalhasTest, ATagTypedIntoTheManualBarcodeBoxIsWrittenAsTyped) {
    abrir();
    escolherLote(0);
    manual(QStringLiteral("105500123400041"));
    completarAtributos();
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(manualDe("105500123400041"), 1);

    op->leitorTeclado("105500123400058");
    completarAtributos();
    op->f(12);
    ASSERT_EQ(contar("NUMERO_BRINCO = '105500123400058'"), 1) << msg().toStdString();
    EXPECT_EQ(manualDe("105500123400058"), 0);
}

// A reprint says what went out: nothing, when the sequence was not found ("Etiqueta não
// encontrada") or the statement printed nothing.
TEST_F(DialogoLinhaFalhasTest, AReprintSaysWhatWentOutNotWhatWasAskedFor) {
    DialogoEstacao& d = abrir();
    const auto segundaVia = [&](double sequencia) {
        d.B_SegundaViaClick();
        d.mostrarSequenciaSegundaVia(); // what the label routines do when a label is chosen
        d.tela.valorSequenciaSegundaVia = sequencia;
        d.ConfirmarSegundaVia();
    };
    etiquetas.envios.clear();
    segundaVia(99);
    EXPECT_EQ(msg(), QString::fromUtf8("Segunda via da sequência 99: nenhuma etiqueta reimpressa."));
    etiquetas.envios = {QStringLiteral("Etiqueta de identificação enviada para LPT1 (TCP p:9100).")};
    segundaVia(2);
    EXPECT_EQ(msg(), QString::fromUtf8("Segunda via da sequência 2 reimpressa: identificação."));

    etiquetas.envios.clear();
    d.B_UltimaEtiquetaClick();
    EXPECT_EQ(msg(), QString::fromUtf8("Última etiqueta: nenhuma etiqueta reimpressa."));
    etiquetas.envios = {QStringLiteral("Etiqueta de identificação enviada para LPT1 (TCP p:9100)."),
                        QStringLiteral("Etiqueta do couro enviada para COM1 (serial /dev/ttyS0).")};
    d.B_UltimaEtiquetaClick();
    EXPECT_EQ(msg(), QString::fromUtf8("Última etiqueta reimpressa: identificação e couro."));
}

// A serial reader's packet that arrives while the F3 lot dialog is open waits until the dialog
// is closed and the lot chosen, then is read as the tag of that lot's animal.
TEST_F(DialogoLinhaFalhasTest, APacketDuringTheLotDialogIsReadOnceTheLotIsChosen) {
    DialogoEstacao& d = abrir();
    dialogos.durantePesquisaLote = [&] {
        d.ComDataPacketPacket(QStringLiteral("105500123400041"));
        EXPECT_FALSE(d.operacaoTela.leuBrinco); // not yet
    };
    escolherLote(0);
    dialogos.durantePesquisaLote = nullptr;
    EXPECT_TRUE(d.operacaoTela.selecionouLoteAbate);
    EXPECT_TRUE(d.operacaoTela.leuBrinco);
    EXPECT_EQ(d.tela.brinco, QStringLiteral("105500123400041"));
    EXPECT_FALSE(msg().contains("Selecione o Lote")) << msg().toStdString();
}

// A keyboard-type reader's scan while the lot dialog has the focus: its keys, Enter included, are
// taken from the dialog and the code is read once the lot is chosen. Keys typed at a person's
// speed still reach the dialog.
TEST_F(DialogoLinhaFalhasTest, AKeyboardScanDuringTheLotDialogIsReadOnceTheLotIsChosen) {
    DialogoEstacao& d = abrir();
    bool tomadas = true;
    dialogos.durantePesquisaLote = [&] {
        for (QChar c : QStringLiteral("X105500123400041"))
            tomadas = d.TeclaEmDialogo(c.unicode(), QString(c)) && tomadas;
        tomadas = d.TeclaEmDialogo(Qt::Key_Return, QStringLiteral("\r")) && tomadas;
        EXPECT_FALSE(d.operacaoTela.leuBrinco);
    };
    escolherLote(0);
    dialogos.durantePesquisaLote = nullptr;
    EXPECT_TRUE(tomadas); // none reached the dialog: its Enter did not choose the lot
    EXPECT_TRUE(d.operacaoTela.leuBrinco);
    EXPECT_EQ(d.tela.brinco, QStringLiteral("105500123400041"));
    // A lone Enter (the operator's) is the dialog's.
    EXPECT_FALSE(d.TeclaEmDialogo(Qt::Key_Return, QStringLiteral("\r")));
}

// A scan while the gender list shows a choice: the choice is stored as Enter would store it, so
// F12 then registers the animal instead of refusing "Informe o GÊNERO…".
TEST_F(DialogoLinhaFalhasTest, AScanInAnOpenListStoresTheChoiceItShows) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    op->leitorTeclado("105500123400041");
    op->f(10); // the reception stamp
    op->baixo();
    op->enter();
    op->f(9); // the gender list
    ASSERT_EQ(d.campoAtivo, Tela::Campo::Genero);
    op->baixo();
    ASSERT_TRUE(d.tela.genero.chave().has_value());
    const double genero = *d.tela.genero.chave();
    EXPECT_FALSE(d.RegistroAbate.especie.idEspecieGado.has_value()); // shown, not stored yet
    d.ComDataPacketPacket(QStringLiteral("105500123400058"));
    EXPECT_EQ(d.RegistroAbate.especie.idEspecieGado, genero);
    EXPECT_EQ(d.campoAtivo, Tela::Campo::Nenhum);
    EXPECT_EQ(msg(), MensagemLeituraIgnorada); // the scan itself is still not this animal's
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(valor("SELECT ID_ESPECIE FROM VORTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = '105500123400041'")
                  .toDouble(),
              genero);
}

} // namespace
