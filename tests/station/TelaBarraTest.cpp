// The toolbar's reprints through the screen.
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
    auto* painel = controle("PanelSequenciaAbate");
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
    controle<QToolButton>("SpeedButton2")->click();
    ASSERT_TRUE(painel->isVisible());
    EXPECT_EQ(t->focusWidget(), controle("edtSequenciaAbate"));
    digitar("2");
    tecla(Qt::Key_Return);
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(QDir(pastaEtiquetas).entryList(QDir::Files).size(), antes + 1);
    EXPECT_TRUE(texto("lblMensagemTecnica").startsWith(QStringLiteral("Etiqueta de identificação enviada")))
        << texto("lblMensagemTecnica").toStdString();
    EXPECT_FALSE(t->dialogo().segundaVia);

    // Enter with nothing asked for only keeps the field hidden.
    tecla(Qt::Key_Return);
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(QDir(pastaEtiquetas).entryList(QDir::Files).size(), antes + 1);
}
