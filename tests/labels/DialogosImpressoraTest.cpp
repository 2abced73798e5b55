// The label port dialogs and the reprint selection dialog, offscreen.
#include "LeitorBarras.h"
#include "ModalHelper.h"
#include "SimuladorImpressora.h"
#include "TestDb.h"
#include "TestPrint.h"

#include "forms/Dialogs.h"
#include "labels/U_PreviaEtiqueta.h"
#include "module/Settings.h"

#include "labels/U_Impressora.h"
#include "labels/U_ImpressoraCouro.h"
#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// SelecionarPortasImpressora blocks while its dialog is open, so the steps are handed to whenModal
// beforehand and run once the dialog is up. The second argument chooses the dialog: 0 asks for the
// identification port alone, 1 for the hide label's port too. Both ports are passed by reference
// and change only on OK.
TEST(DialogoImpressora, OnePortWithoutHideLabels) {
    QString ident = "TSPRN", couro = "LPT2";
    QStringList entradas;
    whenModal<TF_Impressora>([&](TF_Impressora* d) {
        EXPECT_EQ(d->windowTitle(), "Configurações de Impressão");
        for (int i = 0; i < d->cbPortaImpressao->count(); ++i)
            entradas << d->cbPortaImpressao->itemText(i);
        EXPECT_FALSE(d->cbPortaImpressao->isEditable());
        // The current port comes preselected, and the keyboard focus starts on the list.
        EXPECT_EQ(d->cbPortaImpressao->currentText(), "TSPRN");
        EXPECT_EQ(d->focusWidget(), d->cbPortaImpressao);
        d->cbPortaImpressao->setCurrentIndex(d->cbPortaImpressao->findText("COM2"));
        d->btnOk->click();
    });
    SelecionarPortasImpressora(nullptr, 0, ident, couro);
    // The names first; what the machine has follows them.
    EXPECT_EQ(entradas.mid(0, 8),
              (QStringList{"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}));
    EXPECT_EQ(ident, "COM2");
    // With 0 as second argument the hide port is not asked for, so its value must survive an OK.
    EXPECT_EQ(couro, "LPT2");

    // Closing with Sair changes nothing.
    whenModal<TF_Impressora>([](TF_Impressora* d) {
        // A different entry is picked before leaving, so the unchanged COM2 below proves that Sair
        // drops the choice.
        d->cbPortaImpressao->setCurrentIndex(0);
        d->B_Sair->click();
    });
    SelecionarPortasImpressora(nullptr, 0, ident, couro);
    EXPECT_EQ(ident, "COM2");
}

TEST(DialogoImpressora, PortOutsideTheListShowsNothingAndOkEmptiesIt) {
    // The text is \\srv\zebra, a shared printer path that the list does not offer. The list is not
    // editable, so it cannot show a foreign value: its index is -1 and its text empty, and OK
    // stores that empty text.
    QString ident = "\\\\srv\\zebra", couro;
    whenModal<TF_Impressora>([](TF_Impressora* d) {
        EXPECT_EQ(d->cbPortaImpressao->currentIndex(), -1);
        EXPECT_EQ(d->cbPortaImpressao->currentText(), "");
        d->btnOk->click();
    });
    SelecionarPortasImpressora(nullptr, 0, ident, couro);
    EXPECT_EQ(ident, "");
}

TEST(DialogoImpressora, BothPortsWithHideLabels) {
    // An empty port selects nothing, like one outside the list.
    QString ident = "LPT1", couro = "";
    whenModal<TF_ImpressoraCouro>([](TF_ImpressoraCouro* d) {
        EXPECT_EQ(d->Label1->text(), " Etiqueta Identificação");
        EXPECT_EQ(d->Label2->text(), "Etiqueta Couro");
        EXPECT_EQ(d->btnVerificarLayouts->text(), "&Verificar Layouts"); // Alt+V
        EXPECT_EQ(d->cbPortaImpressao->currentText(), "LPT1");
        EXPECT_EQ(d->cbPortaImpressaoEtqCouro->currentIndex(), -1);
        d->cbPortaImpressao->setCurrentIndex(d->cbPortaImpressao->findText("TSPRN"));
        d->cbPortaImpressaoEtqCouro->setCurrentIndex(d->cbPortaImpressaoEtqCouro->findText("COM3"));
        d->btnOk->click();
    });
    // One OK stores both ports.
    SelecionarPortasImpressora(nullptr, 1, ident, couro);
    EXPECT_EQ(ident, "TSPRN");
    EXPECT_EQ(couro, "COM3");
    whenModal<TF_ImpressoraCouro>([](TF_ImpressoraCouro* d) {
        // Again a changed selection, this time in the hide list, to show that leaving with Sair
        // keeps COM3.
        d->cbPortaImpressaoEtqCouro->setCurrentIndex(0);
        d->B_Sair->click();
    });
    SelecionarPortasImpressora(nullptr, 1, ident, couro);
    EXPECT_EQ(couro, "COM3");
}

// A plant's IT at the dialog: the configured printers are offered with where
// they go, a test label reaches the chosen one, and the preview shows it.
TEST(DialogoImpressora, ConfiguredPrintersTestPrintAndPreview) {
    QTemporaryDir tmp;
    SimuladorImpressora sim;
    // The simulator listens on a local port that is known only once it runs, so the settings are
    // written after it starts.
    const int p = sim.iniciarTcp({});
    ASSERT_GT(p, 0);
    Settings::useFile(writeTestSettings(
        tmp.path(), QStringLiteral("[printer]\nLPT1=tcp:127.0.0.1:%1\nZEBRA_LINHA2=cups:ZT410\n").arg(p)));
    Dialogs::clearShown();
    // Messages are recorded and answered automatically; a real message box would block the test,
    // as nobody is there to close it.
    Dialogs::setAutoAnswer(true);
    // Built after the settings are in place, since its list includes the configured names. It is
    // driven without being shown.
    TF_Impressora d;
    QStringList entradas;
    for (int i = 0; i < d.cbPortaImpressao->count(); ++i)
        entradas << d.cbPortaImpressao->itemText(i);
    EXPECT_TRUE(entradas.contains("ZEBRA_LINHA2"));
    // The tooltip carries the destination, so an operator can tell what a plant's own name stands
    // for.
    EXPECT_EQ(d.cbPortaImpressao->itemData(int(entradas.indexOf("ZEBRA_LINHA2")), Qt::ToolTipRole).toString(),
              "fila CUPS ZT410 (raw)");
    // Selecting an entry also refreshes the destination text below the list, including the reason
    // when the port leads nowhere.
    TF_Impressora::preselecionar(d.cbPortaImpressao, "LPT1");
    EXPECT_EQ(d.lblDestino->text(), QStringLiteral("→ impressora de rede 127.0.0.1:%1").arg(p));
    TF_Impressora::preselecionar(d.cbPortaImpressao, "COM3");
    EXPECT_TRUE(d.lblDestino->text().startsWith("→ A porta COM3 não tem destino neste computador"));

    TF_Impressora::preselecionar(d.cbPortaImpressao, "LPT1");
    d.btnTeste->click();
    // The job crosses a real socket, so its arrival is awaited for up to 5 s.
    ASSERT_TRUE(sim.aguardarTrabalhos(1, 5000));
    EXPECT_TRUE(sim.trabalhos().value(0).startsWith("^XA^CI28"));
    // Only the end is compared, as a prefix stands before the bar. value(0) gives an empty string
    // if no message was shown, so the check fails instead of crashing.
    EXPECT_TRUE(Dialogs::shown().value(0).endsWith(
        QStringLiteral("|Etiqueta de teste enviada para LPT1 (impressora de rede 127.0.0.1:%1).").arg(p)))
        << Dialogs::shown().value(0).toStdString();
    // A port that goes nowhere says so and prints nothing.
    TF_Impressora::preselecionar(d.cbPortaImpressao, "COM3");
    // The second message is expected at index 1; section('|', 1) drops the part before the first
    // bar.
    d.btnTeste->click();
    EXPECT_TRUE(Dialogs::shown().value(1).section('|', 1).startsWith(
        "Problemas ao abrir conexão com a porta COM3 da impressora ! A porta COM3 não tem destino"));

    QStringList lidos;
    // Registered before the click that opens the preview. COM3 is still selected at that point, so
    // the preview has to work for a port without a destination.
    whenModal<TF_PreviaEtiqueta>([&](TF_PreviaEtiqueta* v) {
        EXPECT_FALSE(v->imgEtiqueta->pixmap().isNull());
        lidos = lerBarras(v->imagem);
        EXPECT_TRUE(v->lblAvisos->isHidden());
        EXPECT_TRUE(v->lblProblemas->isHidden()) << v->lblProblemas->text().toStdString();
        v->btnFechar->click();
    });
    d.btnPrevisualizar->click();
    // Stops the test before the two entries are indexed if a code was not read.
    ASSERT_EQ(lidos.size(), 2);
    EXPECT_TRUE(lidos[0].startsWith("Code128:TESTE-"));
    EXPECT_EQ(lidos[1], "QRCode:Ponto de Controle da Rastreabilidade");
    // The automatic answer, the recorded messages and the settings are shared by the whole
    // process, so they are put back for the tests that follow.
    Dialogs::setAutoAnswer(false);
    Dialogs::clearShown();
    Settings::useFile(writeTestSettings(tmp.path()));
}

// The preview says what would print wrong, as the label check does.
TEST(DialogoImpressora, PreviewSaysWhatWouldPrintWrong) {
    // The barcode runs over the edge by a known amount. In Code 128 subset B the start, 15 digits
    // and check character take 17 × 11 modules and the stop 13, which makes 200 modules. At 3 dots
    // each that is 600 dots, and starting at 250 it ends at 850, beyond the width of 812.
    const auto p = PreviaZpl::renderizar("^XA^CI28^PW812^LL400^FO30,30^A0N,30,30^FDLOTE "
                                         "101^FS^BY3^FO250,100^BCN,80,Y,N,N^FD105500123400017^FS^XZ",
                                         203);
    TF_PreviaEtiqueta v(p, "Pré-visualização");
    // isHidden looks at the label's own state. isVisible would be false in any case, because this
    // dialog is not shown.
    EXPECT_FALSE(v.lblProblemas->isHidden());
    EXPECT_TRUE(v.lblProblemas->text().startsWith("Imprime errado: ^BC \"105500123400017\" passa da borda"))
        << v.lblProblemas->text().toStdString();
    // The same label without the barcode has nothing to report, so the problem line stays hidden.
    TF_PreviaEtiqueta ok(
        PreviaZpl::renderizar("^XA^CI28^PW812^LL400^FO30,30^A0N,30,30^FDLOTE 101^FS^XZ", 203),
        "Pré-visualização");
    EXPECT_TRUE(ok.lblProblemas->isHidden());
}

// One dialog object is run twice, first accepted and then left with Sair, so state left over from
// the first run would show in the second.
TEST(DialogoSelecionarEtiqueta, DefaultsAndModalResult) {
    TF_PontoControleRastreabilidade1SelecionarEtiqueta d;
    EXPECT_EQ(d.windowTitle(), "Selecionar a Etiqueta para Reimpressão");
    EXPECT_TRUE(d.chkEtiquetaIdentificacao->isChecked());
    EXPECT_FALSE(d.chkEtiquetaCouro->isChecked());
    EXPECT_EQ(d.chkEtiquetaIdentificacao->text(), "Etiqueta Identificação");
    EXPECT_EQ(d.chkEtiquetaCouro->text(), "Etiqueta Couro");
    whenModal<TF_PontoControleRastreabilidade1SelecionarEtiqueta>(
        [](TF_PontoControleRastreabilidade1SelecionarEtiqueta* x) {
            // The space bar presses the button as an operator at the keyboard would.
            QTest::keyClick(x->btnOk, Qt::Key_Space);
        });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    // Shown again, the result starts over; Sair closes without OK.
    whenModal<TF_PontoControleRastreabilidade1SelecionarEtiqueta>(
        [](TF_PontoControleRastreabilidade1SelecionarEtiqueta* x) {
            // exec() resets the result to 0; the Accepted of the first run must not remain.
            EXPECT_EQ(x->result(), 0);
            x->B_Sair->click();
        });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
}

} // namespace
