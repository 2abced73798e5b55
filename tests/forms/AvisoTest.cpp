#include "ModalHelper.h"
#include "forms/Dialogs.h"
#include "forms/Sound.h"
#include "forms/U_Aviso.h"
#include "module/Settings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
int liveNotices() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<TF_Aviso*>(w)) ++n;
    return n;
}
} // namespace

TEST(Aviso, AnsweredInAdvanceShowsTrimmedTextAndIsReleased) {
    Dialogs::clearShown();
    Dialogs::setNextAnswer(Dialogs::Ok);
    EXPECT_EQ(MostraAviso("   Lote não encontrado!  ", 15, false), 1);
    EXPECT_EQ(Dialogs::shown(), QStringList{"Aviso|Lote não encontrado!"});
    EXPECT_EQ(liveNotices(), 0);
}

TEST(Aviso, ModalNoticeWaitsForOk) {
    Dialogs::clearShown();
    QString label;
    int size = 0;
    bool simVisible = true, okVisible = false;
    whenModal<TF_Aviso>([&](TF_Aviso* a) {
        label = a->lblAviso->text();
        size = a->lblAviso->font().pointSize();
        simVisible = a->btnSim->isVisible() || a->btnNao->isVisible();
        okVisible = a->btnOk->isVisible();
        a->btnOk->click();
    });
    EXPECT_EQ(MostraAviso("  Brinco inválido ", 22, false), 1);
    EXPECT_EQ(label, "Brinco inválido");
    EXPECT_EQ(size, 22);
    EXPECT_TRUE(okVisible);
    EXPECT_FALSE(simVisible);
    EXPECT_EQ(liveNotices(), 0);
}

TEST(Aviso, ErrorSoundPlaysTheConfiguredFileElseBeeps) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("erro.wav");
    QFile(wav).open(QIODevice::WriteOnly);
    QStringList played;
    int beeps = 0;
    Sound::setBeepHook([&] { ++beeps; });
    Sound::setPlayerHook([&](const QString& f) { played << f; });
    struct Case {
        QString file;
        int beeps;
        int plays;
    };
    for (const Case& c : {Case{wav, 0, 1}, Case{dir.filePath("missing.wav"), 1, 0}, Case{QString(), 1, 0}}) {
        const QString ini = dir.filePath("s.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[notice]\nerror_sound=%1\n").arg(c.file).toUtf8());
        f.close();
        Settings::useFile(ini);
        beeps = 0;
        played.clear();
        Dialogs::setNextAnswer(Dialogs::Ok);
        MostraAviso("Erro", 15, true);
        EXPECT_EQ(beeps, c.beeps) << c.file.toStdString();
        EXPECT_EQ(played.size(), c.plays);
        if (c.plays) {
            EXPECT_EQ(played.first(), wav);
        }
    }
    // Without the sound flag nothing sounds.
    beeps = 0;
    played.clear();
    Dialogs::setNextAnswer(Dialogs::Ok);
    MostraAviso("Erro", 15, false);
    EXPECT_EQ(beeps + played.size(), 0);
    Sound::setBeepHook({});
    Sound::setPlayerHook({});
}
