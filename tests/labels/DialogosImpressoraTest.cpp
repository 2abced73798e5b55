// The label port dialogs and the reprint selection dialog, offscreen.
#include "ModalHelper.h"
#include "TestPrint.h"

#include "labels/U_Impressora.h"
#include "labels/U_ImpressoraCouro.h"
#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(DialogoImpressora, OnePortWithoutHideLabels) {
    QString ident = "TSPRN", couro = "LPT2";
    QStringList entradas;
    whenModal<TF_Impressora>([&](TF_Impressora* d) {
        EXPECT_EQ(d->windowTitle(), "Configurações de Impressão");
        for (int i = 0; i < d->cbPortaImpressao->count(); ++i)
            entradas << d->cbPortaImpressao->itemText(i);
        EXPECT_FALSE(d->cbPortaImpressao->isEditable());
        EXPECT_EQ(d->cbPortaImpressao->currentText(), "TSPRN");
        EXPECT_EQ(d->focusWidget(), d->cbPortaImpressao);
        d->cbPortaImpressao->setCurrentIndex(d->cbPortaImpressao->findText("COM2"));
        d->btnOk->click();
    });
    SelecionarPortasImpressora(nullptr, 0, ident, couro);
    EXPECT_EQ(entradas, (QStringList{"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}));
    EXPECT_EQ(ident, "COM2");
    EXPECT_EQ(couro, "LPT2");

    // Closing with Sair changes nothing.
    whenModal<TF_Impressora>([](TF_Impressora* d) {
        d->cbPortaImpressao->setCurrentIndex(0);
        d->B_Sair->click();
    });
    SelecionarPortasImpressora(nullptr, 0, ident, couro);
    EXPECT_EQ(ident, "COM2");
}

TEST(DialogoImpressora, PortOutsideTheListShowsNothingAndOkEmptiesIt) {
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
    QString ident = "LPT1", couro = "";
    whenModal<TF_ImpressoraCouro>([](TF_ImpressoraCouro* d) {
        EXPECT_EQ(d->Label1->text(), " Etiqueta Identificação");
        EXPECT_EQ(d->Label2->text(), "Etiqueta Couro");
        EXPECT_EQ(d->cbPortaImpressao->currentText(), "LPT1");
        EXPECT_EQ(d->cbPortaImpressaoEtqCouro->currentIndex(), -1);
        d->cbPortaImpressao->setCurrentIndex(d->cbPortaImpressao->findText("TSPRN"));
        d->cbPortaImpressaoEtqCouro->setCurrentIndex(d->cbPortaImpressaoEtqCouro->findText("COM3"));
        d->btnOk->click();
    });
    SelecionarPortasImpressora(nullptr, 1, ident, couro);
    EXPECT_EQ(ident, "TSPRN");
    EXPECT_EQ(couro, "COM3");
    whenModal<TF_ImpressoraCouro>([](TF_ImpressoraCouro* d) {
        d->cbPortaImpressaoEtqCouro->setCurrentIndex(0);
        d->B_Sair->click();
    });
    SelecionarPortasImpressora(nullptr, 1, ident, couro);
    EXPECT_EQ(couro, "COM3");
}

TEST(DialogoSelecionarEtiqueta, DefaultsAndModalResult) {
    TF_PontoControleRastreabilidade1SelecionarEtiqueta d;
    EXPECT_EQ(d.windowTitle(), "Selecionar a Etiqueta para Reimpressão");
    EXPECT_TRUE(d.chkEtiquetaIdentificacao->isChecked());
    EXPECT_FALSE(d.chkEtiquetaCouro->isChecked());
    EXPECT_EQ(d.chkEtiquetaIdentificacao->text(), "Etiqueta Identificação");
    EXPECT_EQ(d.chkEtiquetaCouro->text(), "Etiqueta Couro");
    whenModal<TF_PontoControleRastreabilidade1SelecionarEtiqueta>(
        [](TF_PontoControleRastreabilidade1SelecionarEtiqueta* x) {
            QTest::keyClick(x->btnOk, Qt::Key_Space);
        });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    // Shown again, the result starts over; Sair closes without OK.
    whenModal<TF_PontoControleRastreabilidade1SelecionarEtiqueta>(
        [](TF_PontoControleRastreabilidade1SelecionarEtiqueta* x) {
            EXPECT_EQ(x->result(), 0);
            x->B_Sair->click();
        });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
}

} // namespace
