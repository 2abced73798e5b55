#include "station/U_PontoControleRastreabilidade1.h"

#include "forms/Dialogs.h"
#include "module/Falhas.h"
#include "shared/ComDataPacket.h"
#include "shared/ComLed.h"
#include "shared/ComPort.h"
#include "shared/RotinasGerais.h"
#include "shared/RotinasTela.h"
#include "station/U_PontoControleRastreabilidade1Dialogos.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(QWidget* parent)
    : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_PontoControleRastreabilidade1"));
    setWindowTitle(QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
    criarControles();
    dialogos = std::make_unique<Dialogos>(*this);
    modelo = std::make_unique<DialogoEstacao>(*dialogos);
    ComLed1->setComPort(modelo->portaLeitor());
    ComLedRFID->setComPort(modelo->ComPortRFID());
    conectar();
    // The readers' set-up warnings as message boxes.
    InstalarAvisosPerifericoNaTela();
    // The station's context menu has no shortcuts: the function keys belong to the dialogue.
    Localizar->setShortcut(QKeySequence());
    LimparFiltro->setShortcut(QKeySequence());
    Sair1->setShortcut(QKeySequence());
    Sair1->setText(QStringLiteral("Sair"));

    for (QWidget* w : {static_cast<QWidget*>(pnlGeneroContainer), static_cast<QWidget*>(pnlGenero),
                       static_cast<QWidget*>(pnlEdtGenero), static_cast<QWidget*>(DBLkGenero),
                       static_cast<QWidget*>(pnlCarimboContainer), static_cast<QWidget*>(pnlAtalhoCarimbo),
                       static_cast<QWidget*>(pnlCarimbo), static_cast<QWidget*>(pnlEdtCarimbo),
                       static_cast<QWidget*>(dblkCarimbo), static_cast<QWidget*>(pnlCracha),
                       static_cast<QWidget*>(pnlEdtCracha), static_cast<QWidget*>(edtCracha),
                       static_cast<QWidget*>(pnlAvisoPontoCracha)})
        geometriaProjeto.insert(w, w->geometry());
    setFixedSize(LarguraPrincipal, AlturaComClassificacao);
}

TF_PontoControleRastreabilidade1::~TF_PontoControleRastreabilidade1() {
    // The model's ports go before the lamps that watch them.
    ComLed1->setComPort(nullptr);
    ComLedRFID->setComPort(nullptr);
    // Events that reach the screen while its controls go find no dialogue.
    modelo.reset();
}

bool TF_PontoControleRastreabilidade1::executar(const std::function<void()>& f) {
    bool ok = true;
    try {
        f();
    } catch (const std::exception& e) {
        ok = false;
        // A silent stop has already told the operator; anything else goes to the error box.
        const QString m = MensagemDe(e);
        if (!m.isEmpty() || !dynamic_cast<const AppError*>(&e)) Dialogs::error(m);
    }
    renderizar();
    return ok;
}

void TF_PontoControleRastreabilidade1::pintar(QWidget* w, const QColor& fundo, const QColor& texto) {
    QPalette p = w->palette();
    if (w->autoFillBackground() && p.color(QPalette::Window) == fundo &&
        p.color(QPalette::WindowText) == texto)
        return;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, fundo);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, texto);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor TF_PontoControleRastreabilidade1::corFundo(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}
QColor TF_PontoControleRastreabilidade1::corTexto(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

QLabel* TF_PontoControleRastreabilidade1::painelAtalho(int codigo) const {
    QLabel* const paineis[] = {
        pnlAtalhoTipificacao, pnlAtalhoBrinco,  pnlAtalhoLote,      pnlAtalhoCracha,
        pnlAtalhoSexo,        pnlAtalhoIdade,   pnlAtalhoRaca,      pnlAtalhoDesclassificacao,
        pnlAtalhoGenero,      pnlAtalhoCarimbo, pnlAtalhoQualidade, pnlAtalhoConfirma};
    return codigo >= 112 && codigo <= 123 ? paineis[codigo - 112] : nullptr;
}

void TF_PontoControleRastreabilidade1::setVisible(bool visible) {
    // Show and close steps run around the window's own show and hide, so their
    // errors reach whoever showed or closed the screen.
    if (visible && !isVisible() && !mostrando) {
        mostrando = true;
        struct Fim {
            bool& f;
            ~Fim() { f = false; }
        } fim{mostrando};
        try {
            modelo->FormShow();
        } catch (...) {
            renderizar();
            throw;
        }
        renderizar();
        // 18, 19
        organizarBarra();
        abrirGraficosImpressora();
        escalarAoMostrar();
        TCF_Single_Form7::setVisible(true);
        return;
    } else if (!visible && isVisible()) {
        modelo->FormClose();
        renderizar();
    }
    TCF_Single_Form7::setVisible(visible);
}

void TF_PontoControleRastreabilidade1::keyPressEvent(QKeyEvent* e) {
    // Escape does not close the station (it closes the side windows, when open).
    if (e->key() == Qt::Key_Escape) {
        teclaJanelasLaterais(e);
        e->accept();
        return;
    }
    TCF_Single_Form7::keyPressEvent(e);
}
