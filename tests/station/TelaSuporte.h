#pragma once
// Helpers of the station screen tests: a fresh demo plant, the demo workstation's
// name, and the screen shown offscreen and active, so focus and keys behave as
// at the line.
#include "TestDb.h"
#include "forms/Dialogs.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>

class TelaTest : public DbTest {
protected:
    std::unique_ptr<TF_PontoControleRastreabilidade1> tela;

    void SetUp() override {
        qputenv("ClientName", "DEMO-ESTACAO");
        DbTest::SetUp();
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
    }
    void TearDown() override {
        if (tela) {
            tela->hide();
            tela.reset();
        }
        Dialogs::setAutoAnswer(false);
        Dialogs::clearShown();
        DbTest::TearDown();
    }
    // Creates and shows the screen (its show step runs) and makes it the active window.
    TF_PontoControleRastreabilidade1* abrir() {
        tela = std::make_unique<TF_PontoControleRastreabilidade1>();
        tela->show();
        QApplication::setActiveWindow(tela.get());
        tela->activateWindow();
        QApplication::processEvents();
        return tela.get();
    }
    // Station parameters of the demo company.
    void parametro(const QString& coluna, const QString& valorSql) {
        fresh->admin(QStringLiteral("UPDATE VORTA_PEC.PARAMETROS SET %1 = %2 WHERE CODIGO_EMPRESA = 1")
                         .arg(coluna, valorSql));
    }
    void dispositivo(const QString& coluna, const QString& valorSql) {
        fresh->admin(
            QStringLiteral("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET %1 = %2 WHERE ESTACAO = 'DEMO-ESTACAO'")
                .arg(coluna, valorSql));
    }
    template <class T> T* controle(const char* nome) {
        T* w = tela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
};
