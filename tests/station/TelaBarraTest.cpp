// The toolbar's reprints through the screen.
#include "TelaSuporte.h"

#include "forms/NumEdit.h"
#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "station/DialogoEstacaoEtiquetas.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

TEST_F(TelaTest, SecondCopyAsksForTheSequenceAndPrintsItOnEnter) {
    auto* t = abrir();
    auto* painel = controle("PanelSequenciaAbate");
    const int antes = QDir(pastaEtiquetas).entryList(QDir::Files).size();
    controle<QToolButton>("SpeedButton2")->click(); // Alt+V at the line (the shortcut test below)
    ASSERT_TRUE(painel->isVisible());
    EXPECT_EQ(t->focusWidget(), controle("edtSequenciaAbate"));
    EXPECT_EQ(msg(), QStringLiteral("Digite a SEQUÊNCIA e tecle Enter."));
    EXPECT_EQ(controle<TNumEdit>("edtSequenciaAbate")->placeholderText(), QStringLiteral("nº + Enter"));
    digitar("2");
    // This point prints hide labels: the choice of labels follows the sequence and names its
    // animal, on the labels offered too. Answered from the keyboard.
    QString nomeado, couro;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TF_PontoControleRastreabilidade1SelecionarEtiqueta*>(
            QApplication::activeModalWidget());
        if (!d) return;
        nomeado = d->lblAnimal->isVisible() ? d->lblAnimal->text() : QString();
        couro = d->chkEtiquetaCouro->text();
        EXPECT_TRUE(d->chkEtiquetaIdentificacao->isChecked());
        EXPECT_FALSE(d->chkEtiquetaCouro->isChecked());
        QTest::keyClick(d->btnOk, Qt::Key_Space);
    });
    tecla(Qt::Key_Return);
    EXPECT_EQ(nomeado, QStringLiteral("Seq. 2 - brinco 105500123400025"));
    EXPECT_EQ(couro, QStringLiteral("Etiqueta Couro (Seq. 2 - brinco 105500123400025)"));
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(QDir(pastaEtiquetas).entryList(QDir::Files).size(), antes + 1);
    EXPECT_EQ(msg(), QStringLiteral("Segunda via da sequência 2 reimpressa: identificação."));
    EXPECT_TRUE(texto("lblMensagemTecnica").startsWith(QStringLiteral("Etiqueta de identificação enviada")))
        << texto("lblMensagemTecnica").toStdString();
    EXPECT_FALSE(t->dialogo().estadoEtiquetas()->segundaVia);

    // Enter with nothing asked for only keeps the field hidden.
    tecla(Qt::Key_Return);
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(QDir(pastaEtiquetas).entryList(QDir::Files).size(), antes + 1);
}

// Every toolbar action answers Alt + its own letter, and its tooltip says which.
TEST_F(TelaTest, EveryToolbarActionHasItsOwnShortcut) {
    abrir();
    QSet<QString> atalhos;
    for (const char* nome : {"B_Sair", "btnLeitorRFID", "SpeedButton1", "SpeedButton2", "B_UltimaEtiqueta",
                             "B_Impressora", "B_CarregarGRF", "B_FilaEcotrace", "B_ResumoAbate"}) {
        auto* b = controle<QAbstractButton>(nome);
        const QString atalho = b->shortcut().toString();
        EXPECT_TRUE(atalho.startsWith(QStringLiteral("Alt+"))) << nome << " " << atalho.toStdString();
        EXPECT_FALSE(atalhos.contains(atalho)) << nome << " " << atalho.toStdString();
        atalhos << atalho;
        if (qstrcmp(nome, "B_Sair") != 0) {
            EXPECT_TRUE(b->toolTip().contains(atalho)) << nome;
        }
    }
}
