// The demo's scripted line (the host's driver): a short run played on the real screen, with
// screenshots along the way and at the end.
#include "TelaSuporte.h"

#include "DemoDriver.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>

TEST(DemoDriverScript, StepsIgnoreCommentsAndBlankLines) {
    EXPECT_EQ(DemoDriver::lerPassos("# a line\nkey F3\n\n  code X1 \r\n#\nwait 10"),
              (QStringList{"key F3", "code X1", "wait 10"}));
}

TEST_F(TelaTest, TheDemoScriptPlaysALineAndSavesScreenshots) {
    const QString script = tmp.path() + "/linha.txt";
    const QString meio = tmp.path() + "/fotos/lote.png";
    const QString fim = tmp.path() + "/fim.png";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("# lot 101, one animal\n"
                           "key F3\nwait 200\nkey Enter\n"
                           "shot %1\n"
                           "code 0105500123400041\ncode G1\n"
                           "key F10\nkey Down\nkey Enter\n"
                           "key F12\nwait 100\n"
                           "manual SB 123456\n"
                           "unknown step\n")
                .arg(meio)
                .toUtf8());
    f.close();
    QStringList passos;
    ASSERT_TRUE(DemoDriver::lerArquivo(script, passos));
    // The driver answers the boxes itself, as in the host.
    Dialogs::setAutoAnswer(false);
    DemoDriver driver(passos, fim);
    auto* t = abrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t->isVisible(); }, 20000));
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 3 AND ID_DIA = 104"), 1);
    EXPECT_EQ(t->dialogo().tela.brinco, "SB");
    for (const QString& png : {meio, fim}) {
        const QImage img(png);
        EXPECT_FALSE(img.isNull()) << png.toStdString();
        EXPECT_EQ(img.width(), t->width()) << png.toStdString();
    }
}
