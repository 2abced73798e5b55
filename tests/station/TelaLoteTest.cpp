// Lot choice on the real screen: the lot search dialog and the schedule mode.
#include "TelaSuporte.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

TEST_F(TelaTest, LotDialogListsTheDaysLotsAndCancelKeepsTheLotChosenBefore) {
    auto* t = abrir();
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
    EXPECT_FALSE(t->operacaoTela.selecionouLoteAbate);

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
    EXPECT_EQ(t->lblDescricaoLote->text(), "2");
    EXPECT_EQ(t->lblDescricaoQtd->text(), "0 - 8");
    EXPECT_EQ(t->lblDescricaoDestino->text(), "CHN");
    EXPECT_FALSE(t->pnlEtiquetaCouro->isVisible());
    // CHN defines only its SB marker; the others keep their defaults.
    EXPECT_EQ(t->SiglaRastreabilidade.SB, "SB");
    EXPECT_EQ(t->SiglaRastreabilidade.NR, "NR");

    // Cancelling now keeps lot 102.
    escolherLote(-1);
    EXPECT_TRUE(t->operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(t->RegistroAbate.idLoteAbate.value_or(0), 2);
    EXPECT_EQ(t->lblDescricaoLote->text(), "2");
}

TEST_F(TelaTest, ScheduleModeTakesTheLotAtShowAndMovesOnWhenItsBlockEnds) {
    parametro("UTILIZA_SEQ_ESCALA_ABATE", "1");
    // Sequences 1 to 9 are taken today: the next, 10, is the last of lot 101's block (1-10).
    for (int s = 3; s <= 9; ++s)
        registrado(1, s, QStringLiteral("OUTRO%1").arg(s));
    auto* t = abrir();
    EXPECT_TRUE(t->operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(t->RegistroAbate.idLoteAbate.value_or(0), 1);
    EXPECT_EQ(msg(), QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."));
    EXPECT_EQ(t->lblDescricaoQtd->text(), "9 - 10");
    EXPECT_EQ(t->lblDescricaoSeqAbate->text(), "10");
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 113);

    leitorTeclado("105500123400058");
    leitorTeclado("G1");
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 10 AND ID_LOTE_ABATE = 1"), 1);
    // Sequence 11 belongs to lot 102 (11-18): the schedule moved on by itself.
    EXPECT_EQ(t->RegistroAbate.idLoteAbate.value_or(0), 2);
    EXPECT_EQ(t->lblDescricaoLote->text(), "2");
    EXPECT_EQ(t->lblDescricaoQtd->text(), "0 - 8");
    EXPECT_EQ(t->lblDescricaoSeqAbate->text(), "11");
    EXPECT_FALSE(t->pnlEtiquetaCouro->isVisible());

    // F3 in this mode follows the schedule too.
    tecla(Qt::Key_F3);
    EXPECT_EQ(msg(), QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."));
    EXPECT_EQ(t->RegistroAbate.idLoteAbate.value_or(0), 2);
}

TEST_F(TelaTest, ScheduleModeAfterTheDaysLastLotSelectsNothing) {
    parametro("UTILIZA_SEQ_ESCALA_ABATE", "1");
    for (int s = 3; s <= 36; ++s)
        registrado(4, s, QStringLiteral("OUTRO%1").arg(s));
    auto* t = abrir();
    EXPECT_FALSE(t->operacaoTela.selecionouLoteAbate);
    EXPECT_FALSE(t->RegistroAbate.idLoteAbate);
    EXPECT_FALSE(t->RegistroAbate.quantidadeCbLote);
    EXPECT_FALSE(t->pnlEtiquetaCouro->isVisible());
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 114);
    // A tag read while the lot is asked for is dropped; the "BC" command reaches the tag check.
    leitorTeclado("105500127800011");
    EXPECT_EQ(t->edtBrinco->text(), "?");
    EXPECT_EQ(msg(), "");
    leitorTeclado("BC105500127800011");
    EXPECT_EQ(msg(), QStringLiteral("Selecione o Lote para informar o Brinco!"));
    EXPECT_EQ(corMsg(), Vermelho);
    EXPECT_FALSE(t->operacaoTela.leuBrinco);
    EXPECT_FALSE(t->btnConfirma->isEnabled());
}
