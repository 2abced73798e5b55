#pragma once
#include "MensagemDe.h"
#include "TestDb.h"
#include "TestPrint.h"

#include "forms/Dialogs.h"
#include "module/Errors.h"

#include <QDir>
#include <QFile>
#include <functional>

// A fresh demo plant, the demo workstation's name and a temporary current
// folder (relative port names and PORT.INI land there).
class LabelsDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        clientNameAntes = qgetenv("ClientName");
        qputenv("ClientName", "DEMO-ESTACAO");
        pastaAntes = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
    }
    void TearDown() override {
        Dialogs::setAutoAnswer(false);
        Dialogs::clearShown();
        QDir::setCurrent(pastaAntes);
        qputenv("ClientName", clientNameAntes);
        DbTest::TearDown();
    }

    QString arquivo(const QString& nome) const { return tmp.filePath(nome); }
    static QByteArray ler(const QString& caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return f.readAll();
    }
    static QByteArray golden(const QString& relativo) {
        return ler(QStringLiteral(PCR_TEST_DATA_DIR "/labels/") + relativo);
    }
    // A golden file whose dates stand as {DATA_ABATE}: filled with the registration's own
    // slaughter date, so the file holds on any day the demo plant is loaded.
    QByteArray golden(const QString& relativo, int idRegistro) const {
        return golden(relativo).replace("{DATA_ABATE}", dataAbate(idRegistro).toLatin1());
    }
    QString dataAbate(int idRegistro) const {
        return fresh
            ->adminValue(
                QStringLiteral("SELECT TO_CHAR(DATA_ABATE, 'DD/MM/YYYY') FROM VORTA_PEC.REGISTRO_ABATE "
                               "WHERE ID_REGISTRO_ABATE = %1")
                    .arg(idRegistro))
            .toString();
    }
    bool carimbado(int idLayout) const {
        return !fresh
                    ->adminValue(
                        QStringLiteral(
                            "SELECT DATA_UTILIZACAO FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = %1")
                            .arg(idLayout))
                    .isNull();
    }
    QByteArray clientNameAntes;
    QString pastaAntes;
};
