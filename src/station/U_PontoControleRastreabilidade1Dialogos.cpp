// The dialogs and labels the station's dialogue asks for, and the toolbar's own buttons.
#include "station/U_PontoControleRastreabilidade1Dialogos.h"

#include "forms/Dialogs.h"
#include "forms/U_Aviso.h"
#include "labels/PreviaEtiquetaEnviada.h"
#include "labels/U_ImpressaoGRF7.h"
#include "labels/U_Impressora.h"
#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "module/Falhas.h"
#include "module/Formats.h"
#include "module/U_Global_Library.h"
#include "shared/ComPort.h"
#include "shared/RotinasTela.h"
#include "shared/U_ParametrizacaoPeriferico.h"
#include "station/U_FilaEcotrace.h"
#include "station/U_PontoControlePesquisaLote.h"
#include "station/U_ResumoAbate.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using Tela::Cor;

// ---- dialogs -----------------------------------------------------------------------------------

int TF_PontoControleRastreabilidade1::Dialogos::aviso(const QString& texto, int tamanho, bool somErro) {
    t.renderizar();
    return MostraAviso(texto, tamanho, somErro);
}

bool TF_PontoControleRastreabilidade1::Dialogos::entrada(const QString& titulo, const QString& prompt,
                                                         QString& valor) {
    t.renderizar();
    return Dialogs::inputText(titulo, prompt, valor);
}

// Only the message lines and the indicator, painted at once: repaint() draws without running the
// event loop, so no key, packet or timer reaches the dialogue in the middle of its step.
void TF_PontoControleRastreabilidade1::Dialogos::pintarAgora() {
    t.renderizarMensagens();
    t.renderizarServico();
    for (QLabel* l : {t.lblMensagem, t.lblMensagemTecnica, t.lblEstadoServico})
        if (l->isVisible()) l->repaint();
}

namespace {
// While the lot dialog is open, a keyboard-type reader's scan is taken from it and kept for the
// dialogue (its Enter would choose the lot; its digits would be lost).
class LeitorNoDialogo : public QObject {
public:
    LeitorNoDialogo(QWidget* janela, DialogoEstacao& d) : janela(janela), d(d) {
        qApp->installEventFilter(this);
    }
    ~LeitorNoDialogo() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->window() != janela) return false;
        // A key the focused widget ignores goes on to its parents: it is fed only where it
        // arrives. (Telling it by the event's address does not work: key events are made on the
        // stack, one after another at the same address, so every key after the first went by.)
        QWidget* foco = janela->focusWidget();
        if (w != (foco ? foco : janela)) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        return d.TeclaEmDialogo(k->key(), k->text());
    }

private:
    QWidget* janela;
    DialogoEstacao& d;
};
} // namespace

Nullable<Consultas::LinhaLote>
TF_PontoControleRastreabilidade1::Dialogos::pesquisarLote(double empresa, const QDate& dataAbate) {
    t.renderizar();
    TF_PontoControlePesquisaLote dlg(&t);
    LeitorNoDialogo leitor(&dlg, t.dialogo());
    dlg.abrir(empresa, dataAbate);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    if (const Consultas::LinhaLote* l = dlg.loteAtual()) return *l;
    return std::nullopt;
}

// ---- labels ------------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::Dialogos::informacao(const QString& texto) {
    t.renderizar();
    Dialogs::information(texto);
}

void TF_PontoControleRastreabilidade1::Dialogos::escolherEtiquetas(const QString& animal, bool& identificacao,
                                                                   bool& couro) {
    t.renderizar();
    TF_PontoControleRastreabilidade1SelecionarEtiqueta dlg(&t);
    dlg.nomearAnimal(animal);
    dlg.chkEtiquetaIdentificacao->setChecked(identificacao);
    dlg.chkEtiquetaCouro->setChecked(couro);
    dlg.exec();
    identificacao = dlg.chkEtiquetaIdentificacao->isChecked();
    couro = dlg.chkEtiquetaCouro->isChecked();
}

void TF_PontoControleRastreabilidade1::Dialogos::etiquetasIniciadas() {
    for (const QPointer<TF_PreviaEtiqueta>& p : std::as_const(previas))
        if (p) p->close();
    previas.clear();
    t.renderizar();
}

void TF_PontoControleRastreabilidade1::Dialogos::etiquetaEnviada(const TEtiquetaEnviada& etiqueta) {
    if (!etiqueta.reimpressao) return;
    // Not modal: the line goes on while the label is on screen; the next label call closes it.
    // The label is already printed, so a preview that cannot be drawn only goes to the log.
    TPreviaEtiqueta imagem;
    try {
        imagem = PreviaEtiquetaEnviada(etiqueta);
    } catch (const std::exception& e) {
        ErroIgnorado("prévia da reimpressão", e);
        return;
    }
    auto* p = new TF_PreviaEtiqueta(imagem, etiqueta.mensagem(), &t);
    p->setAttribute(Qt::WA_DeleteOnClose);
    p->setModal(false);
    // Beside the animal, never over it; the keys and the keyboard reader stay with the screen
    // (Esc there closes it).
    p->caberEm(t.aoLadoDoAnimal(t.screen()->availableGeometry(), t.areaDoAnimal(), QSize(4000, 4000)).size());
    t.mostrarAoLado(p);
    previas << p;
}

bool TF_PontoControleRastreabilidade1::Dialogos::fecharPrevias() {
    bool fechou = false;
    for (const QPointer<TF_PreviaEtiqueta>& p : std::as_const(previas))
        if (p && p->isVisible()) {
            p->close();
            fechou = true;
        }
    previas.clear();
    return fechou;
}

// ---- toolbar -----------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::abrirGraficosImpressora() {
    // Without the printer-graphics configuration there is nothing to load.
    if (!GrfDisponivel(modelo->FLayout_EXP_GRF)) B_CarregarGRF->hide();
}

void TF_PontoControleRastreabilidade1::B_CarregarGRFClick() {
    ::B_CarregarGRFClick(this, modelo->FLayout_EXP_GRF);
}

void TF_PontoControleRastreabilidade1::B_ImpressoraClick() {
    TParametros& p = modelo->Parametros;
    SelecionarPortasImpressora(this, p.imprimir_etiqueta_couro_p1.value_or(0), p.portaImpressora,
                               p.portaImpressoraCouro);
    QString t = QStringLiteral("Impressora da etiqueta: ") + p.portaImpressora;
    if (p.imprimeEtiquetaCouro()) t += QStringLiteral("; etiqueta de couro: ") + p.portaImpressoraCouro;
    modelo->mensagem(t + '.', Cor::Branco);
}

namespace {
// After the port dialog the message line says whether the reader is on, and where.
void avisarLeitor(DialogoEstacao& d, const QString& leitor, const ComPort* porta) {
    if (porta && porta->connected())
        d.mensagem(QStringLiteral("%1 ligado na porta %2.").arg(leitor, porta->port()), Cor::Branco);
    else
        d.mensagem(QStringLiteral("%1 DESLIGADO: a porta %2 não abriu.")
                       .arg(leitor, porta && !porta->port().isEmpty() ? porta->port() : QStringLiteral("?")),
                   Cor::Vermelho);
}
} // namespace

void TF_PontoControleRastreabilidade1::B_PortaClick() {
    ReconfiguraPortaLeitor(modelo->portaLeitor(), this);
    avisarLeitor(*modelo, QStringLiteral("Leitor de código de barras"), modelo->portaLeitor());
}

void TF_PontoControleRastreabilidade1::btnLeitorRFIDClick() {
    ReconfiguraPortaLeitor(modelo->ComPortRFID(), this);
    avisarLeitor(*modelo, QStringLiteral("Leitor RFID"), modelo->ComPortRFID());
}

void TF_PontoControleRastreabilidade1::B_FilaEcotraceClick() {
    renderizar();
    modelo->comJanelaAberta([this] {
        TF_FilaEcotrace dlg(this);
        LeitorNoDialogo leitor(&dlg, *modelo);
        dlg.setUsuario(DBXConnection().param(QStringLiteral("USER_NAME")));
        dlg.abrir();
        dlg.exec();
    });
    // What was sent again or dropped shows on the indicator at once.
    modelo->AtualizarEstadoServico(true);
    renderizarServico();
}

void TF_PontoControleRastreabilidade1::B_ResumoAbateClick() {
    renderizar();
    modelo->comJanelaAberta([this] {
        TF_ResumoAbate dlg(this);
        LeitorNoDialogo leitor(&dlg, *modelo);
        dlg.abrir(modelo->empresa(), modelo->RegistroAbate.idLoteAbate, modelo->dataAbate());
        dlg.exec();
    });
}

// ---- side windows: the label preview and the help -----------------------------------------

QRect TF_PontoControleRastreabilidade1::aoLadoDoAnimal(const QRect& disponivel, const QRect& animal,
                                                       const QSize& tamanho) {
    const int direita = disponivel.right() - animal.right();
    const int esquerda = animal.left() - disponivel.left();
    const bool aDireita = direita >= esquerda;
    const int largura = qMax(0, qMin(tamanho.width(), aDireita ? direita : esquerda));
    const int altura = qMin(tamanho.height(), disponivel.height());
    const int x = aDireita ? animal.right() + 1 : animal.left() - largura;
    const int y = qBound(disponivel.top(), animal.top(), disponivel.bottom() + 1 - altura);
    return QRect(x, y, largura, altura);
}

QRect TF_PontoControleRastreabilidade1::areaDoAnimal() const {
    const QWidget* coluna = findChild<QWidget*>(QStringLiteral("pnlPrincipal"));
    if (!coluna) return frameGeometry();
    // The whole height of the window: the title and the toolbar belong to it too.
    const QRect c(coluna->mapToGlobal(QPoint(0, 0)), coluna->size());
    return QRect(frameGeometry().left(), frameGeometry().top(), c.right() - frameGeometry().left() + 1,
                 frameGeometry().height());
}

namespace {
// A side window never keeps a key: should it become active all the same (a click, a window
// manager that activates new windows), each key goes on to the station's focused control and
// the station takes the activation back.
class RepassaTeclas : public QObject {
public:
    RepassaTeclas(QWidget* janela, QWidget* estacao) : QObject(janela), estacao(estacao) {
        janela->installEventFilter(this);
        for (QWidget* w : janela->findChildren<QWidget*>())
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!estacao) return false;
        if (e->type() == QEvent::WindowActivate && o == parent()) {
            QMetaObject::invokeMethod(
                estacao,
                [w = estacao] {
                    if (w) w->activateWindow();
                },
                Qt::QueuedConnection);
            return false;
        }
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        QWidget* alvo = estacao->focusWidget() ? estacao->focusWidget() : estacao.data();
        QKeyEvent copia(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
        QCoreApplication::sendEvent(alvo, &copia);
        if (!estacao->isActiveWindow()) estacao->activateWindow();
        return true;
    }

private:
    QPointer<QWidget> estacao;
};
} // namespace

void TF_PontoControleRastreabilidade1::mostrarAoLado(QWidget* janela) {
    // Never active: a scan, a function key or Enter typed while it is open is the station's.
    new RepassaTeclas(janela, this);
    janela->setAttribute(Qt::WA_ShowWithoutActivating);
    janela->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    janela->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w : janela->findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    janela->adjustSize();
    const QRect r = aoLadoDoAnimal(screen()->availableGeometry(), areaDoAnimal(), janela->size());
    janela->move(r.topLeft());
    janela->show();
    // Platforms that activate every new window anyway: the station takes it back.
    if (QApplication::activeWindow() == janela) activateWindow();
}

QWidget* TF_PontoControleRastreabilidade1::ajuda() const {
    return janelaAjuda && janelaAjuda->isVisible() ? janelaAjuda.data() : nullptr;
}

namespace {
QString tabelaAjuda(const QString& titulo, const QList<Regras::ItemAjuda>& itens) {
    QString h =
        QStringLiteral("<h3>%1</h3><table cellspacing='0' cellpadding='2'>").arg(titulo.toHtmlEscaped());
    for (const Regras::ItemAjuda& i : itens)
        h += QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
                 .arg(i.codigo.toHtmlEscaped(), i.efeito.toHtmlEscaped());
    return h + QStringLiteral("</table>");
}
} // namespace

void TF_PontoControleRastreabilidade1::mostrarAjuda() {
    const Regras::Ajuda a = Regras::AjudaEstacao(modelo->SiglaRastreabilidade);
    auto* j = new QWidget(this, Qt::Tool);
    j->setObjectName(QStringLiteral("F_AjudaEstacao"));
    j->setWindowTitle(QStringLiteral("Ajuda - teclas e códigos (Esc fecha)"));
    j->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QLabel(j);
    l->setObjectName(QStringLiteral("lblAjuda"));
    l->setTextFormat(Qt::RichText);
    l->setText(tabelaAjuda(QStringLiteral("Teclas"), a.teclas) +
               tabelaAjuda(QStringLiteral("Códigos do leitor"), a.codigos) +
               tabelaAjuda(QStringLiteral("Brincos aceitos"), a.brincos) +
               QStringLiteral("<p>%1</p>").arg(modelo->tela.identificacao.toHtmlEscaped()));
    QFont f = l->font();
    f.setPixelSize(TamanhoMinimoLeituraPx);
    l->setFont(f);
    auto* v = new QVBoxLayout(j);
    v->addWidget(l);
    janelaAjuda = j;
    mostrarAoLado(j);
}

bool TF_PontoControleRastreabilidade1::teclaJanelasLaterais(const QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && (e->modifiers() & Qt::ControlModifier) &&
        !(e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        if (ajuda())
            janelaAjuda->close();
        else
            mostrarAjuda();
        return true;
    }
    if (e->key() != Qt::Key_Escape) return false;
    bool fechou = dialogos->fecharPrevias();
    if (ajuda()) {
        janelaAjuda->close();
        fechou = true;
    }
    return fechou;
}

void TF_PontoControleRastreabilidade1::B_SairClick() {
    if (modelo && modelo->animalEmAndamento() &&
        Dialogs::question(modelo->perguntaSairComAnimal(), QStringLiteral("Sair")) != Dialogs::Yes)
        return;
    TCF_Single_Form7::B_SairClick();
}
