#pragma once
// Helpers of the station screen tests: a fresh demo plant, the demo workstation's
// name, and the screen shown offscreen and active, so focus and keys behave as
// at the line. Keys go where the operator's would: to the focused control of the
// active window (the lot dialog while it is open). The screen's controls are found
// by their object names; the dialogue it renders through dialogo().
#include "PlantaDemoSuporte.h"
#include "forms/Dialogs.h"
#include "module/Settings.h"
#include "station/U_PontoControlePesquisaLote.h"
#include "station/U_PontoControleRastreabilidade1.h"
#include "station/U_PontoControleRastreabilidade1Controles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>

class TelaTest : public PlantaDemoTest {
protected:
    std::unique_ptr<TF_PontoControleRastreabilidade1> tela;
    QString pastaEtiquetas;

    void SetUp() override {
        PlantaDemoTest::SetUp();
        // Labels go to PDF files.
        pastaEtiquetas = tmp.path() + QStringLiteral("/etiquetas/");
        QDir().mkpath(pastaEtiquetas);
        Settings::useFile(writeTestSettings(
            tmp.path(), QStringLiteral("[printer]\nsystem_printer_pdf=%1\n").arg(pastaEtiquetas)));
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
        PlantaDemoTest::TearDown();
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
    void fechar() {
        tela->hide();
        tela.reset();
    }
    template <class T = QWidget> T* controle(const char* nome) const {
        T* w = tela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    DialogoEstacao& dialogo() const { return tela->dialogo(); }
    QString texto(const char* nome) const {
        if (auto* l = tela->findChild<QLabel*>(QString::fromLatin1(nome))) return l->text();
        return controle<QLineEdit>(nome)->text();
    }

    // --- the operator ---
    QWidget* alvo() {
        // A dialog that closed leaves no active window offscreen: the screen takes it back.
        if (!QApplication::activeModalWidget() && !QApplication::activeWindow() && tela) {
            QApplication::setActiveWindow(tela.get());
            tela->activateWindow();
        }
        QWidget* w = QApplication::activeModalWidget();
        if (!w) w = QApplication::activeWindow();
        if (!w) return nullptr;
        QWidget* f = w->focusWidget();
        return f ? f : w;
    }
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* w = alvo();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
    }
    void digitar(const QString& texto) {
        for (QChar c : texto) {
            QWidget* w = alvo();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, c.toLatin1());
        }
    }
    // A keyboard-type reader: "X", the code, Enter.
    void leitorTeclado(const QString& codigo) {
        digitar(QStringLiteral("X") + codigo);
        tecla(Qt::Key_Return);
    }
    // The tag read, gender 1 by its code and the first reception stamp: ready to confirm.
    void completarAnimal(const QString& brinco) {
        leitorTeclado(brinco);
        leitorTeclado("G1");
        tecla(Qt::Key_F10);
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);
    }
    // Ctrl+Shift+B with the box answered.
    void manual(const QString& codigo) {
        Dialogs::setNextAnswer(Dialogs::Ok, codigo);
        tecla(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // F3 and, in the lot dialog, the row chosen with the arrows and Enter (-1: Escape).
    void escolherLote(int linha) {
        QTimer::singleShot(0, [linha] {
            auto* d = qobject_cast<TF_PontoControlePesquisaLote*>(QApplication::activeModalWidget());
            if (!d) return;
            if (linha < 0) {
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
                return;
            }
            d->irParaLinha(linha);
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
        });
        tecla(Qt::Key_F3);
    }

    // --- what the screen shows ---
    // The message without the cross a red message starts with; its colour as the model gave it
    // (a red message is drawn white on a red line).
    QString msg() const {
        QString t = texto("lblMensagem");
        for (const QString& marca :
             {TF_PontoControleRastreabilidade1::MarcaAlerta, TF_PontoControleRastreabilidade1::MarcaAtencao})
            if (t.startsWith(marca)) t.remove(0, marca.size());
        return t;
    }
    // Red for a red line, the amber for an amber one, else the text's colour.
    QColor corMsg() const {
        auto* l = controle<QLabel>("lblMensagem");
        if (TF_PontoControleRastreabilidade1::corFundo(l) == TF_PontoControleRastreabilidade1::corFundoAlerta)
            return QColor(255, 0, 0);
        if (TF_PontoControleRastreabilidade1::corFundo(l) ==
            TF_PontoControleRastreabilidade1::corFundoAtencao)
            return TF_PontoControleRastreabilidade1::corFundoAtencao;
        return TF_PontoControleRastreabilidade1::corTexto(l);
    }
    QLabel* painelAtalho(int codigo) const {
        static const char* const nomes[] = {
            "pnlAtalhoTipificacao", "pnlAtalhoBrinco",  "pnlAtalhoLote",      "pnlAtalhoCracha",
            "pnlAtalhoSexo",        "pnlAtalhoIdade",   "pnlAtalhoRaca",      "pnlAtalhoDesclassificacao",
            "pnlAtalhoGenero",      "pnlAtalhoCarimbo", "pnlAtalhoQualidade", "pnlAtalhoConfirma"};
        return controle<QLabel>(nomes[codigo - 112]);
    }
    QColor atalho(int codigo) const {
        return TF_PontoControleRastreabilidade1::corFundo(painelAtalho(codigo));
    }
    // Shortcut panels in the highlight colour.
    QList<int> destacados() const {
        QList<int> out;
        for (int k = 112; k <= 123; ++k)
            if (atalho(k) == TF_PontoControleRastreabilidade1::corDestaque) out << k;
        return out;
    }
    bool vermelho(QWidget* w) const {
        return TF_PontoControleRastreabilidade1::corFundo(w) == TF_PontoControleRastreabilidade1::corVermelho;
    }
};

inline const QColor Branco(255, 255, 255);
inline const QColor Vermelho(255, 0, 0);
