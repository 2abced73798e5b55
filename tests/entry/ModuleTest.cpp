#include "entry/Module.h"
#include "TestDb.h"
#include "forms/Dialogs.h"
#include "module/Clock.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ClockRule, ThreeHoursEitherWayPasses) {
    const QDateTime s(QDate(2026, 1, 10), QTime(12, 0, 0));
    struct {
        qint64 offset;
        bool ok;
    } cases[] = {
        {0, true},     {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false},
        {86400, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Module::clocksAgree(s, s.addSecs(c.offset)), c.ok) << c.offset;
}

class Entry : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::unique_ptr<FreshDatabase> fresh;
    void SetUp() override {
        fresh = std::make_unique<FreshDatabase>(true);
        Settings::useFile(writeTestSettings(tmp.path()));
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
        Module::load();
    }
    void TearDown() override {
        Module::LibExit();
        Clock::setNow({});
        Dialogs::setAutoAnswer(false);
        fresh.reset();
    }
    void connect(const QString& company = "1") {
        Module::DBSyncXE(fresh->connectionText(company).toLocal8Bit());
    }
    int company() {
        Query q(DBXConnection(), "select VORTA.PKG_VORTA.Get_Empresa EMPRESA from dual");
        q.exec();
        return int(q.asInt("EMPRESA").value_or(-1));
    }
};

TEST_F(Entry, ConnectsWithLowerCaseNamesAndSwitchesCompany) {
    const TestCluster& c = TestCluster::get();
    const QString text = QStringLiteral("server name=%1\nuser name=%2\npassword=%3\ndefault company=2\n")
                             .arg(fresh->serverName(), c.appUser, c.appPassword);
    Module::DBSyncXE(text.toLocal8Bit());
    EXPECT_EQ(company(), 2);
    Module::SetEmpresa(3);
    EXPECT_EQ(company(), 3);
}

TEST_F(Entry, WithoutDefaultCompanyTheSessionCompanyIsZero) {
    connect(QString());
    EXPECT_EQ(company(), 0);
}

TEST_F(Entry, ModalRefusesWhenTheClocksDisagree) {
    connect();
    const QDateTime server = DataHoraServidor();
    // Well past three hours, so the second or two the call takes cannot matter.
    Clock::setNow([server] { return server.addSecs(3 * 3600 + 5); });
    Module::Ex_F_PontoControleRastreabilidade1(true);
    ASSERT_FALSE(Dialogs::shown().isEmpty());
    EXPECT_TRUE(Dialogs::shown().last().endsWith(Module::ClockMessage));
    EXPECT_EQ(Module::station(), nullptr); // freed unshown
}

TEST_F(Entry, ModalShowsTheScreenWithinThreeHours) {
    connect();
    const QDateTime server = DataHoraServidor();
    Clock::setNow([server] { return server.addSecs(-3 * 3600 + 5); });
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = qobject_cast<TF_PontoControleRastreabilidade1*>(w) != nullptr;
            w->close();
        }
    });
    Module::Ex_F_PontoControleRastreabilidade1(true);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Dialogs::shown().join('\n').contains(Module::ClockMessage));
}

TEST_F(Entry, ModelessIgnoresTheClockAndKeepsEveryScreen) {
    connect();
    Clock::setNow([] { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); });
    Module::Ex_F_PontoControleRastreabilidade1(false);
    QPointer<TF_PontoControleRastreabilidade1> first = Module::station();
    Module::Ex_F_PontoControleRastreabilidade1(false);
    QPointer<TF_PontoControleRastreabilidade1> second = Module::station();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(Dialogs::shown().join('\n').contains(Module::ClockMessage));
    delete first.data();
    delete second.data();
}

TEST_F(Entry, BadConnectionTextGivesAClearErrorWithoutSecrets) {
    const QString text =
        "SERVER NAME=" + fresh->serverName() + "\r\nUSER NAME=pcr_app\r\nPASSWORD=Not-The-Password\r\n";
    try {
        Module::DBSyncXE(text.toLocal8Bit());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("Not-The-Password"));
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("conectar"));
    }
    EXPECT_THROW(Module::DBSyncXE(QByteArray("\x01garbage\nmore=junk")), std::exception);
}
