// The host's configuration report as an operator's user meets a settings file it cannot read
// (POSIX permissions: left out of the Windows build).
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// A settings file the operator's user cannot read: the report names the user, who owns the file
// or the folder in the way, and how to give the reading right. As root (who reads anything) the
// host runs as "nobody".
TEST(Host, CheckConfigSaysHowToFixAnUnreadableSettingsFile) {
    FreshDatabase banco(true);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const bool root = geteuid() == 0;
    if (root && QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is missing";
    const QString usuario = root ? QStringLiteral("nobody") : qEnvironmentVariable("USER");
    QDir().mkpath(pasta.filePath("etc"));
    const QString ini = writeTestSettings(pasta.filePath("etc"));
    const struct {
        const char* caso;
        QFileDevice::Permissions pasta, arquivo;
        QStringList esperado;
    } casos[] = {
        {"arquivo",
         QFileDevice::Permissions(0x7755),
         QFileDevice::ReadOwner | QFileDevice::WriteOwner,
         {"sem permissão de leitura: " + ini, "o usuário " + usuario, "não pode ler o arquivo", "modo 600",
          "chmod 640 " + ini, "chgrp <grupo dos operadores> " + ini}},
        {"pasta",
         QFileDevice::Permissions(0x7700),
         QFileDevice::Permissions(0x6644),
         {"sem permissão de leitura: " + ini, "o usuário " + usuario,
          "não pode entrar na pasta " + pasta.filePath("etc"), "modo 700",
          "chmod o+x " + pasta.filePath("etc")}},
    };
    // The folders above the test's own must let the user in.
    QFile::setPermissions(pasta.path(), QFileDevice::Permissions(0x7755));
    for (const auto& c : casos) {
        ASSERT_TRUE(QFile::setPermissions(pasta.filePath("etc"), c.pasta));
        ASSERT_TRUE(QFile::setPermissions(ini, c.arquivo));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PCR_SETTINGS", ini);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", pasta.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString host = QStringLiteral(PCR_BINARY_DIR "/host/pcr_host");
        const QStringList opcoes{"--server", banco.serverName(), "--check-config"};
        if (root)
            p.start("setpriv",
                    QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", host} + opcoes);
        else
            p.start(host, opcoes);
        ASSERT_TRUE(p.waitForFinished(60000)) << c.caso;
        const QString saida = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitCode(), 1) << c.caso << "\n" << saida.toStdString();
        EXPECT_TRUE(saida.contains("[erro]  Configuração: Arquivo de configuração sem permissão de leitura"))
            << c.caso << "\n"
            << saida.toStdString();
        for (const QString& e : c.esperado)
            EXPECT_TRUE(saida.contains(e)) << c.caso << ": " << e.toStdString() << "\n"
                                           << saida.toStdString();
    }
    QFile::setPermissions(pasta.filePath("etc"), QFileDevice::Permissions(0x7755));
    QFile::setPermissions(ini, QFileDevice::Permissions(0x6644));
}
