#include "module/Clock.h"
#include "module/U_Global_Library.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class SaveLog : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    TGlobal_Library* lib = nullptr;
    void SetUp() override {
        TGlobal_Library::setExecutableFolder(tmp.path());
        Clock::setNow([] { return QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9)); });
        lib = new TGlobal_Library();
    }
    void TearDown() override {
        delete lib;
        Clock::setNow({});
        TGlobal_Library::setExecutableFolder(QString());
    }
    QByteArray read(const QString& name) {
        QFile f(QDir(tmp.path()).filePath("LogPDV/" + name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
};

TEST_F(SaveLog, BlockOfMessagesAppendsToTheDailyFile) {
    lib->SaveLog("INICIO do lote", "");
    lib->SaveLog("primeira", "");
    lib->SaveLog("segunda com fim minúsculo", "");
    lib->SaveLog("FIM do lote", "");
    lib->SaveLog("INICIO e FIM juntos", "");
    // In the system's code page (UTF-8 here, the ANSI code page on Windows).
    QStringEncoder sistema(QStringConverter::System);
    const QByteArray esperado =
        sistema.encode(QStringLiteral("INICIO do lote\r\n"
                                      "07/03/2026 08:05:09 - primeira\r\n"
                                      "07/03/2026 08:05:09 - segunda com fim minúsculo\r\n"
                                      "FIM do lote\r\n\r\n"
                                      "INICIO e FIM juntos\r\n"));
    EXPECT_EQ(read("Notificacoes_260307.txt"), esperado);
}

TEST_F(SaveLog, NamedFileAndUncreatableFolder) {
    lib->SaveLog("x", "Balanca");
    EXPECT_EQ(read("Balanca260307.txt"), QByteArray("07/03/2026 08:05:09 - x\r\n"));
    // A folder that cannot be created ends the call silently.
    QFile blocker(QDir(tmp.path()).filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TGlobal_Library::setExecutableFolder(blocker.fileName());
    EXPECT_NO_THROW(lib->SaveLog("y", ""));
}
