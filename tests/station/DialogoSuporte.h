#pragma once
// Helpers of the dialogue-model tests: the station's dialogue on a fresh demo plant without a
// screen, its dialogs answered by the test, its labels recorded, and an operator whose keys go
// where the screen would send them (the form while KeyPreview is on, else the entered field,
// and what the field does not take to the control itself).
#include "PlantaDemoSuporte.h"
#include "module/Errors.h"
#include "module/Settings.h"
#include "station/ConsultasLote.h"
#include "station/DialogoEstacao.h"

#include <QFile>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

// The dialogs, answered in advance; unanswered input boxes are cancelled.
class DialogosTeste : public DialogosEstacao {
public:
    QStringList avisos;                     // notices shown, in order
    QStringList caixas;                     // "title|prompt" of the input boxes shown
    std::deque<Nullable<QString>> entradas; // next input boxes' answers (null: cancelled)
    std::deque<int> lotes;                  // next lot dialogs: the row chosen, -1 cancelled
    int lotesMostrados = 0;
    QList<Consultas::LinhaLote> ultimosLotes; // rows of the last lot dialog

    int aviso(const QString& texto, int, bool) override {
        avisos << texto;
        return 1;
    }
    bool entrada(const QString& titulo, const QString& prompt, QString& valor) override {
        caixas << titulo + QStringLiteral("|") + prompt;
        if (entradas.empty()) return false;
        const Nullable<QString> r = entradas.front();
        entradas.pop_front();
        if (!r) return false;
        valor = *r;
        return true;
    }
    // What the message line showed each time the dialogue painted in the middle of a step.
    QStringList pinturas;
    const Tela::Estado* tela = nullptr;
    void pintarAgora() override {
        if (tela) pinturas << tela->mensagem.texto;
    }
    QStringList informacoes; // information boxes shown, in order
    // Next reprint choices (identification, hide); none left: as proposed. The animals named.
    std::deque<std::pair<bool, bool>> escolhasEtiquetas;
    QStringList animaisEscolhidos;
    void informacao(const QString& texto) override { informacoes << texto; }
    void escolherEtiquetas(const QString& animal, bool& identificacao, bool& couro) override {
        animaisEscolhidos << animal;
        if (escolhasEtiquetas.empty()) return;
        std::tie(identificacao, couro) = escolhasEtiquetas.front();
        escolhasEtiquetas.pop_front();
    }
    std::function<void()> durantePesquisaLote; // what happens while the lot dialog is open
    Nullable<Consultas::LinhaLote> pesquisarLote(double empresa, const QDate& dataAbate) override {
        ++lotesMostrados;
        if (durantePesquisaLote) durantePesquisaLote();
        ultimosLotes = Consultas::Q_PesquisaLote(empresa, dataAbate);
        const int linha = lotes.empty() ? -1 : lotes.front();
        if (!lotes.empty()) lotes.pop_front();
        if (linha < 0 || linha >= ultimosLotes.size()) return std::nullopt;
        return ultimosLotes[linha];
    }
};

// The labels, recorded.
class EtiquetasTeste : public EtiquetasDialogo {
public:
    QStringList chamadas;
    QString falha;      // when set, printing the registration's labels fails with it
    QStringList envios; // what each call says it sent
    void EmitirEtiquetasRegistro() override {
        chamadas << QStringLiteral("registro");
        if (!falha.isEmpty()) throw AppError(falha);
    }
    void B_UltimaEtiquetaClick() override { chamadas << QStringLiteral("ultima"); }
    void B_SegundaViaClick() override { chamadas << QStringLiteral("segunda via"); }
    void ConfirmarSegundaVia() override { chamadas << QStringLiteral("confirmar segunda via"); }
    QStringList enviadas() const override { return envios; }
};

// Keys as the screen routes them.
class Operador {
public:
    explicit Operador(DialogoEstacao& d) : d(d) {}

    void tecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& texto = QString()) {
        if (d.KeyPreview) {
            if (d.FormKeyDown(k, m)) return;
            // The form's own step takes Enter (it moves on like Tab): the reader sees a null key.
            const bool enter = (k == Qt::Key_Return || k == Qt::Key_Enter) &&
                               !(m & ~(Qt::KeypadModifier | Qt::ShiftModifier));
            if (enter) {
                d.FormKeyPress(QChar(0), m);
                return;
            }
            if (!texto.isEmpty() && d.FormKeyPress(texto.at(0), m)) return;
        }
        const Tela::Campo c = d.campoAtivo;
        if (c == Tela::Campo::Nenhum) return;
        if (d.teclaCampo(c, k, texto)) return;
        controle(c, k, texto);
    }
    // Characters typed one by one (the text of the key as a keyboard gives it).
    void digitar(const QString& texto) {
        for (QChar c : texto)
            tecla(c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    }
    // A keyboard-type reader: "X", the code, Enter.
    void leitorTeclado(const QString& codigo) {
        digitar(QStringLiteral("X") + codigo);
        tecla(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    void f(int n) { tecla(Qt::Key_F1 + n - 1); }
    void enter() { tecla(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
    void baixo() { tecla(Qt::Key_Down); }

private:
    // What the control does with a key its field's step left to it.
    void controle(Tela::Campo c, int k, const QString& texto) {
        using Tela::Campo;
        if (Tela::Lista* l = d.lista(c)) {
            if (k == Qt::Key_Down && l->atual + 1 < l->itens.size()) d.linhaEscolhida(c, l->atual + 1);
            if (k == Qt::Key_Up && l->atual > 0) d.linhaEscolhida(c, l->atual - 1);
            return;
        }
        if (c == Campo::Desclassificacao) {
            const int n = int(d.tela.motivos.size());
            if (k == Qt::Key_Down && n > 0) d.motivoAtualEscolhido(qMin(d.tela.motivoAtual + 1, n - 1));
            if (k == Qt::Key_Up && n > 0) d.motivoAtualEscolhido(qMax(d.tela.motivoAtual - 1, 0));
            if (k == Qt::Key_Space && d.tela.motivoAtual >= 0)
                d.motivoMarcado(d.tela.motivoAtual, !d.tela.motivos[d.tela.motivoAtual].marcado);
            return;
        }
        QString atual;
        switch (c) {
        case Campo::Brinco:
            atual = d.tela.brinco;
            break;
        case Campo::Cracha:
            atual = d.tela.cracha;
            break;
        case Campo::Sexo:
            atual = d.tela.sexo;
            break;
        case Campo::Idade:
            atual = d.tela.idade;
            break;
        default:
            return;
        }
        if (k == Qt::Key_Backspace)
            atual.chop(1);
        else if (!texto.isEmpty() && texto.at(0).isPrint())
            atual += texto;
        else
            return;
        d.textoEditado(c, atual);
    }
    DialogoEstacao& d;
};

// A fresh demo plant and the station's dialogue on it, shown (its start-up run) by abrir().
class DialogoTest : public PlantaDemoTest {
protected:
    DialogosTeste dialogos;
    EtiquetasTeste etiquetas;
    // The dialogue prints through its own label routines instead of recording the calls.
    bool etiquetasDoDialogo = false;
    std::unique_ptr<DialogoEstacao> dialogo;
    std::unique_ptr<Operador> op;

    void SetUp() override {
        PlantaDemoTest::SetUp();
        // Registrations another test's station lost belong to that test's plant.
        QFile::remove(Consultas::ArquivoRegistrosPerdidos());
    }
    void TearDown() override {
        if (dialogo) dialogo->FormClose();
        op.reset();
        dialogo.reset();
        QFile::remove(Consultas::ArquivoRegistrosPerdidos());
        PlantaDemoTest::TearDown();
    }
    DialogoEstacao& abrir() {
        if (dialogo) dialogo->FormClose();
        dialogo = etiquetasDoDialogo ? std::make_unique<DialogoEstacao>(dialogos)
                                     : std::make_unique<DialogoEstacao>(dialogos, etiquetas);
        dialogos.tela = &dialogo->tela;
        op = std::make_unique<Operador>(*dialogo);
        dialogo->FormShow();
        return *dialogo;
    }
    // F3 with the lot dialog answered (the row, -1: cancelled).
    void escolherLote(int linha) {
        dialogos.lotes.push_back(linha);
        op->f(3);
    }
    // Ctrl+Shift+B with the box answered.
    void manual(const QString& codigo) {
        dialogos.entradas.push_back(codigo);
        op->tecla(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // The tag read, gender 1 by its code and the first reception stamp: ready to confirm.
    void completarAnimal(const QString& brinco) {
        op->leitorTeclado(brinco);
        op->leitorTeclado("G1");
        op->f(10);
        op->baixo();
        op->enter();
    }

    // --- what the screen would show ---
    QString msg() const { return dialogo->tela.mensagem.texto; }
    Tela::Cor corMsg() const { return dialogo->tela.mensagem.cor; }
    QString tecnica() const { return dialogo->tela.mensagemTecnica.texto; }
    QList<int> destacados() const {
        QList<int> out;
        for (int k = 112; k <= 123; ++k)
            if (dialogo->tela.destacadoAtalho(k)) out << k;
        return out;
    }
    int atalho() const { return dialogo->operacaoTela.atalhoAcionado; }
};
