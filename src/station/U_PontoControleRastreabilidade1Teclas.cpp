// Routing of the operator's input to the station's dialogue: form-level keys, the fields'
// entry, exit and keys, typed text, list moves, clicks, the readers' packets and the timer.
#include "forms/NumEdit.h"
#include "shared/ComDataPacket.h"
#include "station/U_PontoControleRastreabilidade1.h"
#include "station/U_PontoControleRastreabilidade1Controles.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using Tela::Campo;

// Pairs each dialogue field with the control that shows it, and campoDe searches through this same
// switch, so a field added here is known in both directions. Nenhum gives null. The rendering loop
// that enables the fields uses the result for Brinco up to just before SequenciaAbate without a
// null check, so every value in that range needs a case.
QWidget* TF_PontoControleRastreabilidade1::widgetDe(Campo campo) const {
    switch (campo) {
    case Campo::Brinco:
        return edtBrinco;
    case Campo::Cracha:
        return edtCracha;
    case Campo::RFID:
        return edtIdentificadorRFID;
    case Campo::Sexo:
        return edtSexo;
    case Campo::Idade:
        return edtIdade;
    case Campo::Raca:
        return dblkRaca;
    case Campo::Desclassificacao:
        return dblkDesclassificacao;
    case Campo::Genero:
        return DBLkGenero;
    case Campo::Carimbo:
        return dblkCarimbo;
    case Campo::Tipificacao:
        return DBLkTipificacao;
    case Campo::Qualidade:
        return DBLkQualidade;
    case Campo::SequenciaAbate:
        return edtSequenciaAbate;
    case Campo::Nenhum:
        break;
    }
    return nullptr;
}

// The search compares pointers, so a container panel or a child widget of a field's control gives
// Nenhum. It walks the enum by number and relies on Brinco to SequenciaAbate being contiguous.
Campo TF_PontoControleRastreabilidade1::campoDe(const QObject* w) const {
    for (int c = int(Campo::Brinco); c <= int(Campo::SequenciaAbate); ++c)
        if (w == widgetDe(Campo(c))) return Campo(c);
    return Campo::Nenhum;
}

// Needs the controls and the model to exist already, since the fields are looked up and the
// readers' packet sources fetched here. A second call would connect every lambda again, and each
// input would then be handled twice.
void TF_PontoControleRastreabilidade1::conectar() {
    auto clique = [this](QToolButton* b, void (TF_PontoControleRastreabilidade1::*f)()) {
        connect(b, &QToolButton::clicked, this, [this, f] { executar([this, f] { (this->*f)(); }); });
    };
    clique(B_Impressora, &TF_PontoControleRastreabilidade1::B_ImpressoraClick);
    clique(B_CarregarGRF, &TF_PontoControleRastreabilidade1::B_CarregarGRFClick);
    clique(SpeedButton1, &TF_PontoControleRastreabilidade1::B_PortaClick);
    clique(btnLeitorRFID, &TF_PontoControleRastreabilidade1::btnLeitorRFIDClick);
    clique(B_FilaEcotrace, &TF_PontoControleRastreabilidade1::B_FilaEcotraceClick);
    clique(B_ResumoAbate, &TF_PontoControleRastreabilidade1::B_ResumoAbateClick);
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { executar([this] { modelo->B_SegundaViaClick(); }); });
    connect(B_UltimaEtiqueta, &QToolButton::clicked, this,
            [this] { executar([this] { modelo->B_UltimaEtiquetaClick(); }); });
    connect(btnConfirma, &QPushButton::clicked, this,
            [this] { executar([this] { modelo->btnConfirmaClick(); }); });
    // The timeout only asks the model to check; the model's own clock decides what is due.
    // renderizar starts this timer with the milliseconds left.
    connect(TimerLimpaMensagem, &QTimer::timeout, this,
            [this] { executar([this] { modelo->verificarTemporizadores(); }); });
    // The indicator only: safe even while a dialog of another step is open.
    connect(TimerEstadoServico, &QTimer::timeout, this, [this] {
        // A registration lost with the database is written as soon as it answers, before another
        // station can draw its sequence; not from inside another step's dialog.
        if (!modelo->emDialogo() && modelo->HoraDeResolverRegistrosPerdidos())
            executar([this] {
                if (modelo->ResolverRegistrosPerdidos()) modelo->AtualizarEstadoServico(true);
            });
        // Runs on every tick, even with a dialog open, and outside executar; the line after it
        // repaints just the service label.
        modelo->AtualizarEstadoServico(false);
        renderizarServico();
    });
    TimerEstadoServico->start();
    connect(modelo->pacoteLeitor(), &ComDataPacket::packet, this,
            &TF_PontoControleRastreabilidade1::ComDataPacketPacket);
    connect(modelo->ComDataPacketRFID(), &ComDataPacket::packet, this,
            &TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket);

    // What the operator types or picks with the controls' own keys and the mouse.
    for (QLineEdit* e : {edtBrinco, edtCracha, edtSexo, edtIdade}) {
        const Campo c = campoDe(e);
        // textEdited fires for the operator's typing but not for setText, so values written by the
        // rendering do not come back as input.
        connect(e, &QLineEdit::textEdited, this, [this, c](const QString& t) {
            if (!renderizando) executar([&] { modelo->textoEditado(c, t); });
        });
    }
    for (QComboBox* l : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade}) {
        const Campo c = campoDe(l);
        // Unlike textEdited, this signal also fires for changes made in code: when lista() empties
        // a filled combo box it reports -1. The renderizando test keeps such changes from reaching
        // the model as the operator's choice.
        connect(l, &QComboBox::currentIndexChanged, this, [this, c](int i) {
            if (!renderizando) executar([&] { modelo->linhaEscolhida(c, i); });
        });
    }
    connect(dblkDesclassificacao, &TCheckLista::itemsChanged, this, [this] {
        if (renderizando) return;
        executar([this] {
            // The signal does not say which row changed, so the marks of all rows are sent,
            // including the unchanged ones.
            for (int i = 0; i < dblkDesclassificacao->count(); ++i)
                modelo->motivoMarcado(i, dblkDesclassificacao->checked(i));
        });
    });
    connect(dblkDesclassificacao, &TCheckLista::currentRowChanged, this, [this](int i) {
        if (!renderizando) executar([&] { modelo->motivoAtualEscolhido(i); });
    });
    connect(dblkDesclassificacao, &TCheckLista::droppedDownChanged, this, [this](bool aberta) {
        // Returning here also skips the setFocus below, so a drop-down closed by the rendering
        // leaves the focus where the rendering put it.
        if (renderizando) return;
        executar([&] { modelo->motivosAbertos(aberta); });
        // The check list takes the focus again when its drop-down closes.
        if (!aberta && dblkDesclassificacao->isEnabled() && dblkDesclassificacao->isVisible() &&
            isActiveWindow())
            dblkDesclassificacao->setFocus();
    });
    // textChanged also fires when the rendering clears or sets the sequence, hence the guard.
    connect(edtSequenciaAbate, &QLineEdit::textChanged, this, [this] {
        if (!renderizando) modelo->sequenciaSegundaViaEditada(edtSequenciaAbate->Value());
    });
}

// Reader packets reach the model whichever field has the focus, and KeyPreview is not consulted.
void TF_PontoControleRastreabilidade1::ComDataPacketPacket(const QString& codigo) {
    executar([&] { modelo->ComDataPacketPacket(codigo); });
}

void TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket(const QString& pacote) {
    executar([&] { modelo->ComDataPacketRFIDPacket(pacote); });
}

// --- form-level keys ---

bool TF_PontoControleRastreabilidade1::FormKeyDown(QKeyEvent* e) {
    // Tried before the KeyPreview test, so these keys work even while the model has form-level
    // keys switched off.
    if (modelo && teclaJanelasLaterais(e)) return true;
    if (!modelo || !modelo->KeyPreview) return false;
    bool tratada = false;
    executar([&] { tratada = modelo->FormKeyDown(e->key(), e->modifiers()); });
    // Return and Enter stop here with the model's answer and never reach the inherited step; other
    // keys go on to it when the model did not handle them.
    if (tratada || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return tratada;
    return TCF_Single_Form7::FormKeyDown(e);
}

// The order is the reverse of FormKeyDown: the inherited step goes first, and the model is told
// even of a key that step swallowed. A key without text, such as Shift alone, is not passed to the
// model unless it was swallowed.
bool TF_PontoControleRastreabilidade1::FormKeyPress(QKeyEvent* e) {
    if (!modelo || !modelo->KeyPreview) return false;
    const bool tratada = TCF_Single_Form7::FormKeyPress(e);
    // A key the inherited step swallowed arrives as a null key.
    QChar c;
    if (tratada)
        c = QChar(0);
    else if (!e->text().isEmpty())
        c = e->text().at(0);
    else
        return tratada;
    bool lida = false;
    // A code that fails has still been read: the key does not reach the screen.
    if (!executar([&] { lida = modelo->FormKeyPress(c, e->modifiers()); })) lida = true;
    // A key swallowed by the inherited step stays consumed even if the model declines the null
    // key.
    return lida || tratada;
}

// --- fields ---

bool TF_PontoControleRastreabilidade1::eventFilter(QObject* watched, QEvent* event) {
    if (TCF_Single_Form7::eventFilter(watched, event)) return true;
    // While rendering, focus moves made by renderizarFoco and setFocus pass through here too;
    // returning false lets the controls process them without the model taking them for the
    // operator entering or leaving a field.
    if (!modelo || !watched->isWidgetType() || renderizando) return false;
    // The drop-down is the container around the combo box's view, so it is recognised by the
    // view's parent. This has to come before the campoDe lookup, which knows only the combo box
    // itself and would give Nenhum.
    if (event->type() == QEvent::Hide) {
        // A list's drop-down closing empties its search text.
        for (QComboBox* c : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade})
            if (c->view() && watched == c->view()->parentWidget()) modelo->listaFechada(campoDe(c));
        return false;
    }
    const Campo campo = campoDe(watched);
    // The reprint's sequence field reports only through its textChanged connection; its focus and
    // keys are left to the control.
    if (campo == Campo::Nenhum || campo == Campo::SequenciaAbate) return false;
    switch (event->type()) {
    // The model is informed, but false is returned so that the control still does its own focus
    // handling.
    case QEvent::FocusIn:
        executar([&] { modelo->entrarCampo(campo); });
        return false;
    case QEvent::FocusOut: {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        // A drop-down or another window taking the focus for a while is no exit.
        if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason) return false;
        executar([&] { modelo->sairCampo(campo); });
        return false;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (teclaJanelasLaterais(e)) return true;
        bool tratada = false;
        // True keeps the key from the control. On false the control handles it, and any resulting
        // edit or selection comes back through the signals connected in conectar.
        executar([&] { tratada = modelo->teclaCampo(campo, e->key(), e->text()); });
        return tratada;
    }
    default:
        return false;
    }
}
