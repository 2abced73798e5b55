// Lot choice on the real screen: the lot search dialog, by keys and by the mouse.
#include "TelaSuporte.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

TEST_F(TelaTest, LotDialogListsTheDaysLotsAndCancelKeepsTheLotChosenBefore) {
    abrir();
    QStringList titulos;
    QStringList primeira;
    int linhas = -1;
    bool okAtivo = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TF_PontoControlePesquisaLote*>(QApplication::activeModalWidget());
        if (!d) return;
        EXPECT_EQ(d->windowTitle(), "Pesquisa Lote");
        EXPECT_EQ(d->B_Sair->text(), "<F11> &Cancela");
        EXPECT_EQ(d->B_Ok->text(), "<F12> &Ok");
        for (int c = 0; c < d->gridLotes->columnCount(); ++c)
            titulos << d->gridLotes->horizontalHeaderItem(c)->text();
        linhas = d->gridLotes->rowCount();
        for (int c = 0; c < d->gridLotes->columnCount(); ++c)
            primeira << d->gridLotes->item(0, c)->text();
        okAtivo = d->B_Ok->isEnabled();
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    tecla(Qt::Key_F3);
    EXPECT_EQ(titulos, (QStringList{"Seq", "Lote", "Curral", "O.C.", "Pecuarista", "Cidade", "Quantidade", "",
                                    QStringLiteral("Procedência"), QStringLiteral("Espécie")}));
    EXPECT_EQ(linhas, 4); // company 1, today: lots 101 to 104
    ASSERT_EQ(primeira.size(), 10);
    EXPECT_EQ(primeira[0], "1");
    EXPECT_EQ(primeira[1], "101");
    EXPECT_EQ(primeira[3], "1001");
    EXPECT_EQ(primeira[6], "10");
    EXPECT_EQ(primeira[7], "RASTR.");
    EXPECT_EQ(primeira[8], "UE");
    EXPECT_TRUE(okAtivo);
    // Cancelled without a lot before: still none.
    EXPECT_FALSE(dialogo().operacaoTela.selecionouLoteAbate);

    // A double click chooses lot 102.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TF_PontoControlePesquisaLote*>(QApplication::activeModalWidget());
        if (!d) return;
        const QRect r = d->gridLotes->visualItemRect(d->gridLotes->item(1, 1));
        // The first click lands on the row, the double click chooses it.
        QTest::mouseClick(d->gridLotes->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(d->gridLotes->viewport(), Qt::LeftButton, {}, r.center());
    });
    tecla(Qt::Key_F3);
    EXPECT_EQ(texto("lblDescricaoLote"), "2");
    EXPECT_EQ(texto("lblDescricaoQtd"), "0 - 8");
    EXPECT_EQ(texto("lblDescricaoDestino"), "CHN");
    EXPECT_FALSE(controle("pnlEtiquetaCouro")->isVisible());
    // CHN defines only its SB marker; the others keep their defaults.
    EXPECT_EQ(dialogo().SiglaRastreabilidade.SB, "SB");
    EXPECT_EQ(dialogo().SiglaRastreabilidade.NR, "NR");

    // Cancelling now keeps lot 102.
    escolherLote(-1);
    EXPECT_TRUE(dialogo().operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(dialogo().RegistroAbate.idLoteAbate.value_or(0), 2);
    EXPECT_EQ(texto("lblDescricaoLote"), "2");
}

// A keyboard-type reader's scan typed while the lot dialog has the focus: the screen takes it from
// the dialog (its Enter does not choose a lot nor close the dialog) and, once the dialog is closed,
// the tag is read as any other.
TEST_F(TelaTest, AScanTypedIntoTheLotDialogIsKeptAndReadAfterItCloses) {
    abrir();
    escolherLote(0);
    ASSERT_TRUE(dialogo().operacaoTela.selecionouLoteAbate);
    const double lote = dialogo().RegistroAbate.idLoteAbate.value_or(0);

    bool abertoDepoisDoEnter = false;
    int linhaAntes = -2, linhaDepois = -3;
    QString brincoDurante;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TF_PontoControlePesquisaLote*>(QApplication::activeModalWidget());
        if (!d) return;
        d->irParaLinha(2);
        QWidget* foco = d->focusWidget() ? d->focusWidget() : d;
        linhaAntes = d->gridLotes->currentRow();
        for (QChar c : QStringLiteral("X105500123400041"))
            QTest::keyClick(foco, c.toLatin1());
        QTest::keyClick(foco, Qt::Key_Return);
        QApplication::processEvents();
        abertoDepoisDoEnter = d->isVisible() && QApplication::activeModalWidget() == d;
        linhaDepois = d->gridLotes->currentRow();
        brincoDurante = dialogo().tela.brinco;
        // The operator leaves the dialog without choosing.
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    });
    tecla(Qt::Key_F3);
    EXPECT_TRUE(abertoDepoisDoEnter);
    EXPECT_EQ(linhaDepois, linhaAntes);          // the scan's keys did not move the grid
    EXPECT_NE(brincoDurante, "105500123400041"); // nothing read while the dialog was open
    EXPECT_EQ(dialogo().RegistroAbate.idLoteAbate.value_or(0), lote);
    EXPECT_EQ(dialogo().tela.brinco, "105500123400041");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(texto("edtBrinco"), "105500123400041");
}
