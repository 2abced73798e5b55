// The host program as a plant runs it: a separate process that loads the module, opens the
// station and unloads it again.
#include "TestDb.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Execucao {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int codigo = -1;
    QString saida;
};

Execucao executarHost(const FreshDatabase& banco, const QTemporaryDir& pasta, const QStringList& opcoes) {
    const TestCluster& c = TestCluster::get();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PCR_SETTINGS", writeTestSettings(pasta.path()));
    env.insert("PCR_DB_PASSWORD", c.appPassword);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(PCR_BINARY_DIR "/host/pcr_host"),
            QStringList{"--server", banco.serverName(), "--user", c.appUser, "--company", "1"} + opcoes);
    Execucao e;
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(5000);
        e.saida = QStringLiteral("the host did not finish in 90 s\n");
    }
    e.status = p.exitStatus();
    e.codigo = p.exitCode();
    e.saida += QString::fromLocal8Bit(p.readAll());
    return e;
}

} // namespace

// Modeless screens live until the module unloads; the host must still end without a crash.
TEST(Host, ModelessScreensCloseAndTheHostExitsCleanly) {
    FreshDatabase banco(true);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString foto = pasta.filePath("station.png");
    const Execucao e = executarHost(banco, pasta, {"--modeless", "--screens", "2", "--screenshot", foto});
    EXPECT_EQ(e.status, QProcess::NormalExit) << e.saida.toStdString();
    EXPECT_EQ(e.codigo, 0) << e.saida.toStdString();
    EXPECT_TRUE(QFileInfo(foto).size() > 0) << e.saida.toStdString();
}

TEST(Host, ModalScreenClosesAndTheHostExitsCleanly) {
    FreshDatabase banco(true);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString foto = pasta.filePath("station.png");
    const Execucao e = executarHost(banco, pasta, {"--screenshot", foto});
    EXPECT_EQ(e.status, QProcess::NormalExit) << e.saida.toStdString();
    EXPECT_EQ(e.codigo, 0) << e.saida.toStdString();
    EXPECT_TRUE(QFileInfo(foto).size() > 0) << e.saida.toStdString();
}

// The label check as a plant runs it after editing a layout: 0 for the demo's layouts, 1 once
// one of them would run off the label; the report and pictures in the folder asked for.
TEST(Host, CheckLabelsExitsWithOneWhenALayoutWouldPrintWrong) {
    FreshDatabase banco(true);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString saida = pasta.filePath("etiquetas");
    Execucao e = executarHost(banco, pasta, {"--check-labels", "--labels-dir", saida});
    EXPECT_EQ(e.codigo, 0) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains("[ok]    Layout 1 (")) << e.saida.toStdString();
    EXPECT_TRUE(QFileInfo(saida + "/layout-1-203dpi.png").size() > 0);
    EXPECT_TRUE(QFileInfo(saida + "/relatorio.txt").size() > 0);

    // The badge barcode moved right: six characters at ^BY3 are 336 dots, past x 812.
    banco.admin("UPDATE VORTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = REPLACE(LAYOUT_ETIQUETA, '^FO120,430', "
                "'^FO520,430') WHERE ID_LAYOUT_EXP = 1");
    e = executarHost(banco, pasta, {"--check-labels", "--labels-dir", saida});
    EXPECT_EQ(e.status, QProcess::NormalExit);
    EXPECT_EQ(e.codigo, 1) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains("passa da borda da etiqueta")) << e.saida.toStdString();
}

// The version asked of the host is the project's, as the station and the installation check
// show it.
TEST(Host, VersionIsTheProjects) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(PCR_BINARY_DIR "/host/pcr_host"), {"--version"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString saida = QString::fromLocal8Bit(p.readAll()).trimmed();
    EXPECT_TRUE(saida.endsWith(QStringLiteral(" " PCR_VERSAO_PROJETO))) << saida.toStdString();
}
