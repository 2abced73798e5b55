// What the line operator meets beyond the fields: the reprint's preview beside the screen, the
// reprint's choice naming the animal, leaving in the middle of an animal, the help window and
// the header that says what runs here.
#include "TelaSuporte.h"

#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "labels/U_PreviaEtiqueta.h"
#include "module/Versao.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

using T = TF_PontoControleRastreabilidade1;

namespace {
class TelaOperadorTest : public TelaTest {
protected:
    // Lot 101, the animal of document 104 read and completed, then confirmed.
    void confirmado() {
        abrir();
        escolherLote(0);
        completarAnimal(QStringLiteral("105500123400041"));
        tecla(Qt::Key_F12);
        ASSERT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO"))) << msg().toStdString();
    }
    TF_PreviaEtiqueta* previa() const {
        auto* p = tela->findChild<TF_PreviaEtiqueta*>(QStringLiteral("F_PreviaEtiqueta"));
        return p && p->isVisible() ? p : nullptr;
    }
};
} // namespace

// Beside the main column, on the side with room, as large as that side allows.
TEST(AoLadoDoAnimal, BesideTheColumnNeverOverIt) {
    const QRect tela(0, 0, 1366, 728);
    struct Caso {
        QRect animal;
        QSize tamanho;
        QRect esperado;
    };
    const Caso casos[] = {
        // The station at the left (890 px of column): the preview takes the right.
        {{0, 0, 890, 700}, {400, 500}, {890, 0, 400, 500}},
        // Larger than the room: cut to it.
        {{0, 0, 890, 700}, {900, 900}, {890, 0, 476, 728}},
        // The station at the right: the left side.
        {{500, 20, 866, 700}, {300, 300}, {200, 20, 300, 300}},
        // Low on the screen: kept inside it.
        {{0, 600, 890, 128}, {300, 300}, {890, 428, 300, 300}},
    };
    for (const Caso& c : casos) {
        const QRect r = T::aoLadoDoAnimal(tela, c.animal, c.tamanho);
        EXPECT_EQ(r, c.esperado) << c.animal.x() << "," << c.animal.y();
        EXPECT_FALSE(r.intersects(c.animal));
        EXPECT_TRUE(tela.contains(r));
    }
}

// The last label's choice names the animal; its preview never takes a key: a scan while it is
// open is the station's, and Esc closes it.
TEST_F(TelaOperadorTest, TheReprintNamesTheAnimalAndItsPreviewLeavesTheKeysToTheStation) {
    confirmado();
    QString nomeado, identificacao;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TF_PontoControleRastreabilidade1SelecionarEtiqueta*>(
            QApplication::activeModalWidget());
        if (!d) return;
        nomeado = d->lblAnimal->isVisible() ? d->lblAnimal->text() : QString();
        identificacao = d->chkEtiquetaIdentificacao->text();
        d->btnOk->click();
    });
    controle<QToolButton>("B_UltimaEtiqueta")->click(); // Alt+U at the line
    QApplication::processEvents();
    EXPECT_EQ(nomeado, QStringLiteral("Seq. 3 - brinco 105500123400041"));
    EXPECT_TRUE(identificacao.contains(QStringLiteral("brinco 105500123400041")))
        << identificacao.toStdString();
    TF_PreviaEtiqueta* p = previa();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(p->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(p->focusPolicy(), Qt::NoFocus);
    // Even where showing it activates it, the station takes the activation back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() != p; }, 2000));

    // The next animal's tag, read while the preview is open, reaches the station.
    leitorTeclado(QStringLiteral("105500123400058"));
    EXPECT_EQ(texto("edtBrinco"), QStringLiteral("105500123400058"));
    EXPECT_EQ(msg(), QStringLiteral("Brinco OK"));
    ASSERT_NE(previa(), nullptr);
    tecla(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(previa(), nullptr);
    EXPECT_TRUE(tela->isVisible()); // Esc never closes the station
    EXPECT_EQ(texto("edtBrinco"), QStringLiteral("105500123400058"));
}

// Alt+S with an accepted animal not yet confirmed asks first; without one it just leaves.
TEST_F(TelaOperadorTest, LeavingInTheMiddleOfAnAnimalAsksFirst) {
    abrir();
    escolherLote(0);
    leitorTeclado(QStringLiteral("105500123400058"));
    ASSERT_EQ(msg(), QStringLiteral("Brinco OK"));
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::No);
    controle<QToolButton>("B_Sair")->click(); // Alt+S at the line
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_TRUE(Dialogs::shown().first().contains(QStringLiteral("105500123400058")))
        << Dialogs::shown().first().toStdString();
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(texto("edtBrinco"), QStringLiteral("105500123400058"));

    Dialogs::setNextAnswer(Dialogs::Yes);
    controle<QToolButton>("B_Sair")->click();
    EXPECT_FALSE(tela->isVisible());

    // Nothing read: no question.
    abrir();
    Dialogs::clearShown();
    controle<QToolButton>("B_Sair")->click();
    EXPECT_TRUE(Dialogs::shown().isEmpty()) << Dialogs::shown().join('|').toStdString();
    EXPECT_FALSE(tela->isVisible());
}

// Ctrl+F1 (F1 is the typification's) lists the keys and the reader's codes beside the screen; a
// scan still goes to the station, and Esc closes the list. The header says what runs here.
TEST_F(TelaOperadorTest, HelpAndHeader) {
    abrir();
    const QString id = texto("lblIdentificacao");
    EXPECT_TRUE(id.startsWith(QStringLiteral("v") + VersaoModulo())) << id.toStdString();
    EXPECT_TRUE(id.contains(QStringLiteral("Empresa 1"))) << id.toStdString();
    EXPECT_TRUE(controle("lblIdentificacao")->isVisible());

    escolherLote(0);
    tecla(Qt::Key_F1, Qt::ControlModifier);
    QWidget* ajuda = tela->ajuda();
    ASSERT_NE(ajuda, nullptr);
    const QString lista = ajuda->findChild<QLabel*>(QStringLiteral("lblAjuda"))->text();
    for (const char* c : {"F12", "900000", "DM + sigla", "BC + brinco", "Ctrl+Shift+B", "Alt+E", "Alt+L"})
        EXPECT_TRUE(lista.contains(QString::fromUtf8(c))) << c;
    EXPECT_TRUE(lista.contains(dialogo().SiglaRastreabilidade.SB_EX)); // the lot's own markers
    EXPECT_GE(QFontInfo(ajuda->findChild<QLabel*>(QStringLiteral("lblAjuda"))->font()).pixelSize(),
              T::TamanhoMinimoLeituraPx);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() != ajuda; }, 2000));
    EXPECT_EQ(dialogo().operacaoTela.atalhoAcionado, 113); // not the typification

    leitorTeclado(QStringLiteral("105500123400058"));
    EXPECT_EQ(msg(), QStringLiteral("Brinco OK"));
    tecla(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(tela->ajuda(), nullptr);
    // Ctrl+F1 twice: open, closed.
    tecla(Qt::Key_F1, Qt::ControlModifier);
    EXPECT_NE(tela->ajuda(), nullptr);
    tecla(Qt::Key_F1, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(tela->ajuda(), nullptr);
}
