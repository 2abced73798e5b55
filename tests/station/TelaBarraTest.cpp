// The toolbar's reprints and the operator's date box, through the screen.
#include "TelaSuporte.h"

#include "forms/NumEdit.h"
#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QToolButton>

TEST_F(TelaTest, SecondCopyAsksForTheSequenceAndPrintsItOnEnter) {
    auto* t = abrir();
    const int antes = QDir(pastaEtiquetas).entryList(QDir::Files).size();
    // This point prints hide labels: the choice of labels comes first.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TF_PontoControleRastreabilidade1SelecionarEtiqueta*>(
            QApplication::activeModalWidget());
        if (!d) return;
        d->chkEtiquetaIdentificacao->setChecked(true);
        d->chkEtiquetaCouro->setChecked(false);
        d->btnOk->click();
    });
    t->SpeedButton2->click();
    ASSERT_TRUE(t->PanelSequenciaAbate->isVisible());
    EXPECT_EQ(t->focusWidget(), t->edtSequenciaAbate);
    digitar("2");
    tecla(Qt::Key_Return);
    EXPECT_FALSE(t->PanelSequenciaAbate->isVisible());
    EXPECT_EQ(QDir(pastaEtiquetas).entryList(QDir::Files).size(), antes + 1);
    EXPECT_EQ(t->lblMensagemTecnica->text(), "");
    EXPECT_FALSE(t->segundaVia);

    // Enter with nothing asked for only keeps the field hidden.
    tecla(Qt::Key_Return);
    EXPECT_FALSE(t->PanelSequenciaAbate->isVisible());
    EXPECT_EQ(QDir(pastaEtiquetas).entryList(QDir::Files).size(), antes + 1);
}

TEST_F(TelaTest, CtrlShiftDChangesTheSlaughterDateOrFallsBackToTheServersDate) {
    auto* t = abrir();
    const QDate hoje = t->edtDataAbate->date();
    struct Caso {
        int resposta;
        QString texto;
        QDate esperada;
    } casos[] = {
        {Dialogs::Ok, QStringLiteral("01/02/2026"), QDate(2026, 2, 1)},
        {Dialogs::Cancel, QStringLiteral("03/03/2026"), QDate(2026, 2, 1)},
        {Dialogs::Ok, QStringLiteral("   "), QDate(2026, 2, 1)},
        {Dialogs::Ok, QStringLiteral("31/02/2026"), hoje},
    };
    for (const Caso& c : casos) {
        Dialogs::setNextAnswer(c.resposta, c.texto);
        tecla(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(t->edtDataAbate->date(), c.esperada) << c.texto.toStdString();
    }
    EXPECT_TRUE(Dialogs::shown().contains(QStringLiteral("Alteração Data Abate|Data Abate:")));
}
