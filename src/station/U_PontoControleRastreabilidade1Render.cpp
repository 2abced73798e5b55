// Rendering of the station's dialogue onto the controls. Only what differs from the controls'
// state is set, so rendering after every input costs little and sends no needless signals.
#include "forms/NumEdit.h"
#include "module/Clock.h"
#include "shared/ComLed.h"
#include "station/U_PontoControleRastreabilidade1.h"
#include "station/U_PontoControleRastreabilidade1Controles.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using Tela::Campo;
using Tela::Cor;

namespace {
QString numeroTexto(const Nullable<double>& v) {
    return v ? QString::number(*v, 'f', 0) : QString();
}
void texto(QLabel* l, const QString& t) {
    if (l->text() != t) l->setText(t);
}
void texto(QLineEdit* e, const QString& t) {
    if (e->text() != t) e->setText(t);
}
void visivel(QWidget* w, bool v) {
    if (w->isVisibleTo(w->parentWidget()) != v) w->setVisible(v);
}
void corDoTexto(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    if (p.color(QPalette::WindowText) == c) return;
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}
void lista(QComboBox* c, const Tela::Lista& l) {
    bool iguais = c->count() == l.itens.size();
    for (int i = 0; iguais && i < c->count(); ++i)
        iguais = c->itemText(i) == l.itens[i].texto && c->itemData(i).toDouble() == l.itens[i].id;
    if (!iguais) {
        c->clear();
        for (const Tela::Lista::Item& i : l.itens)
            c->addItem(i.texto, i.id);
    }
    if (c->currentIndex() != l.atual) c->setCurrentIndex(l.atual);
}
} // namespace

void TF_PontoControleRastreabilidade1::renderizar() {
    if (renderizando || !modelo) return;
    renderizando = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{renderizando};
    const DialogoEstacao& d = *modelo;
    const Tela::Estado& e = d.tela;

    // Lot panel.
    texto(lblDescricaoLote, e.lote);
    texto(lblDescricaoQtd, e.quantidade);
    texto(lblDescricaoDestino, e.destino);
    texto(lblDescricaoSeqAbate, e.sequencia);
    if (edtDataAbate->date() != e.dataAbate) edtDataAbate->setDate(e.dataAbate);
    visivel(pnlEtiquetaCouro, e.etiquetaCouro);

    // Fields.
    texto(edtBrinco, e.brinco);
    texto(edtCracha, e.cracha);
    texto(edtIdentificadorRFID, e.rfid);
    texto(edtSexo, e.sexo);
    texto(edtIdade, e.idade);
    texto(lblDescricaoIdadeMeses, e.idadeMeses);
    visivel(pnlAguardandoBrinco, e.aguardandoBrinco);
    if (e.aguardandoBrinco) pnlAguardandoBrinco->raise();
    texto(lblTopoCracha, e.tituloCracha);
    texto(pnlAtalhoCracha, e.atalhoCracha);
    const QString legenda = e.legendaIdade.join('\n');
    if (mmLegendaIdade->toPlainText() != legenda) mmLegendaIdade->setPlainText(legenda);
    renderizarListas();

    // Optional panels and the size of the screen.
    renderizarArranjo();
    visivel(pnlTipificacaoQualidade, e.classificacaoVisivel);
    visivel(pnlGeneroCarimbo, e.linhaGeneroCarimbo);
    visivel(pnlGeneroContainer, e.generoVisivel);
    visivel(pnlCarimboContainer, e.carimboVisivel);
    visivel(pnlRFIDContainer, e.rfidAtivo);
    const bool barraMudou =
        btnLeitorRFID->isHidden() == e.rfidAtivo || B_Impressora->isHidden() == e.impressoraVisivel;
    visivel(btnLeitorRFID, e.rfidAtivo);
    btnLeitorRFID->setEnabled(e.rfidAtivo);
    visivel(ComLedRFID, e.rfidAtivo);
    visivel(B_Impressora, e.impressoraVisivel);
    if (barraMudou) organizarBarra();
    visivel(gridSequenciasGeradas, e.quadroSequencias);
    visivel(findChild<QWidget*>(QStringLiteral("lblSequenciasGeradas")), e.quadroSequencias);
    // Never narrower than the toolbar's buttons.
    QSize tamanho = tamanhoProjeto() * fatorEscala;
    tamanho.setWidth(std::max(tamanho.width(), larguraBarra() + 4));
    if (size() != tamanho || minimumSize() != tamanho) setFixedSize(tamanho);
    renderizarSequencias();

    // Focus first, so that disabling a field never sends the focus wandering into the next.
    renderizarFoco();
    pnlCracha->setEnabled(e.crachaHabilitado);
    visivel(pnlAvisoPontoCracha, e.avisoPontoCracha);
    if (e.avisoPontoCracha) pnlAvisoPontoCracha->raise();
    for (int c = int(Campo::Brinco); c < int(Campo::SequenciaAbate); ++c)
        widgetDe(Campo(c))->parentWidget()->setEnabled(e.habilitado[c]);
    if (e.foco != Campo::Nenhum) {
        QWidget* w = widgetDe(e.foco);
        if (QApplication::focusWidget() != w && focusWidget() != w) {
            w->setFocus(Qt::OtherFocusReason);
            if (auto* le = qobject_cast<QLineEdit*>(w)) le->selectAll();
        }
    }
    dblkDesclassificacao->setDroppedDown(e.motivosAbertos && dblkDesclassificacao->isEnabled());

    // Colours.
    for (int k = 112; k <= 123; ++k) {
        QLabel* painel = painelAtalho(k);
        pintar(painel, e.destacadoAtalho(k) ? corDestaque : corAtalho, Qt::black);
        // The yellow alone is 1.1:1 against the grey around it: the next key also gets a dark
        // frame (18:1), and only that one.
        const bool proximo = k == e.proximoAtalho;
        if ((painel->lineWidth() == LarguraMolduraProximo) != proximo) {
            QPalette p = painel->palette();
            const QColor borda = proximo ? corMolduraProximo : QApplication::palette().color(QPalette::Dark);
            const QColor luz = proximo ? corMolduraProximo : QApplication::palette().color(QPalette::Light);
            p.setColor(QPalette::Dark, borda);
            p.setColor(QPalette::Shadow, borda);
            p.setColor(QPalette::Light, luz);
            p.setColor(QPalette::Midlight, luz);
            painel->setPalette(p);
            painel->setFrameShadow(proximo ? QFrame::Plain : QFrame::Raised);
            painel->setLineWidth(proximo ? LarguraMolduraProximo : 1);
        }
    }
    const Regras::CamposDesclassificados& v = e.vermelho;
    const std::pair<QWidget*, bool> vermelhos[] = {{edtBrinco, v.brinco},
                                                   {pnlEdtBrinco, v.brinco},
                                                   {edtSexo, v.sexo},
                                                   {pnlEdtSexo, v.sexo},
                                                   {edtIdade, v.idade},
                                                   {pnlEdtIdade, v.idade},
                                                   {dblkRaca, v.raca},
                                                   {pnlEdtRaca, v.raca},
                                                   {dblkDesclassificacao, v.desclassificacao},
                                                   {pnlEdtDesclassificacao, v.desclassificacao},
                                                   {pnlEdtRFID, e.rfidVermelho},
                                                   {edtIdentificadorRFID, e.rfidVermelho}};
    for (const auto& [w, vermelho] : vermelhos) {
        if (vermelho)
            pintar(w, corVermelho, corBranco);
        else
            pintar(w, corFace, corAzul);
    }

    renderizarMensagens();
    renderizarServico();
    texto(lblIdentificacao, e.identificacao);
    if (lblIdentificacao->toolTip() != e.identificacao) lblIdentificacao->setToolTip(e.identificacao);

    if (btnConfirma->isEnabled() != e.confirmaHabilitado) btnConfirma->setEnabled(e.confirmaHabilitado);

    // The reprint's sequence field.
    visivel(PanelSequenciaAbate, e.sequenciaSegundaVia);
    if (e.sequenciaSegundaVia) PanelSequenciaAbate->raise();
    if (e.valorSequenciaSegundaVia == 0) {
        if (!edtSequenciaAbate->text().isEmpty()) edtSequenciaAbate->clear();
    } else if (edtSequenciaAbate->Value() != e.valorSequenciaSegundaVia) {
        edtSequenciaAbate->setValue(e.valorSequenciaSegundaVia);
    }

    // The message timer runs on the model's clock; the screen only wakes it up when it is due.
    if (!d.TimerLimpaMensagem.ativo) {
        TimerLimpaMensagem->stop();
    } else if (!TimerLimpaMensagem->isActive() || vencimentoAplicado != d.TimerLimpaMensagem.vence) {
        vencimentoAplicado = d.TimerLimpaMensagem.vence;
        TimerLimpaMensagem->start(int(qMax<qint64>(0, Clock::now().msecsTo(vencimentoAplicado))));
    }
    update();
}

void TF_PontoControleRastreabilidade1::renderizarMensagens() {
    const Tela::Estado& e = modelo->tela;
    // Message lines: a red message is white on red behind a cross; the technical line is light
    // red or white on the dark panel.
    // An amber one (a tag that is not a found animal) is black on amber behind a triangle.
    const bool alerta = e.mensagem.cor == Cor::Vermelho && !e.mensagem.texto.isEmpty();
    const bool atencao = e.mensagem.cor == Cor::Ambar && !e.mensagem.texto.isEmpty();
    if (atencao)
        pintar(lblMensagem, corFundoAtencao, Qt::black);
    else
        pintar(lblMensagem, alerta ? corFundoAlerta : corFundoMensagem, corBranco);
    texto(lblMensagem, alerta    ? MarcaAlerta + e.mensagem.texto
                       : atencao ? MarcaAtencao + e.mensagem.texto
                                 : e.mensagem.texto);
    // The second copy's field covers the line's right end: the message keeps to its left.
    const int margem = lblMensagemTecnica->x();
    const int direita = e.sequenciaSegundaVia ? PanelSequenciaAbate->x() - margem
                                              : lblMensagemTecnica->x() + lblMensagemTecnica->width();
    if (lblMensagem->width() != direita - margem)
        lblMensagem->resize(direita - margem, lblMensagem->height());
    corDoTexto(lblMensagemTecnica, e.mensagemTecnica.cor == Cor::Vermelho ? corTecnicaVermelha
                                   : e.mensagemTecnica.cor == Cor::Ambar  ? corFundoAtencao
                                                                          : corBranco);
    // Scaled with the screen, but never below the readable minimum.
    const double pontosTecnica =
        qMax(e.mensagemTecnica.tamanho * fatorEscala, double(Tela::TamanhoMinimoTecnica));
    if (lblMensagemTecnica->font().pointSizeF() != pontosTecnica) {
        QFont f = lblMensagemTecnica->font();
        f.setPointSizeF(pontosTecnica);
        lblMensagemTecnica->setFont(f);
    }
    texto(lblMensagemTecnica, e.mensagemTecnica.texto);
}

void TF_PontoControleRastreabilidade1::renderizarServico() {
    const Tela::Servico& s = modelo->tela.servico;
    // Off: grey; on: green; waiting: amber; a refusal kept: red.
    QColor fundo = corFace, frente = Qt::darkGray;
    switch (s.sinal) {
    case Tela::SinalServico::Desligado:
        break;
    case Tela::SinalServico::Ligado:
        frente = QColor(0, 100, 0);
        break;
    case Tela::SinalServico::Pendente:
        fundo = QColor(255, 192, 0);
        frente = Qt::black;
        break;
    case Tela::SinalServico::Recusado:
    case Tela::SinalServico::ForaDoAr:
        fundo = corVermelho;
        frente = corBranco;
        break;
    }
    pintar(lblEstadoServico, fundo, frente);
    texto(lblEstadoServico, s.texto);
    if (lblEstadoServico->toolTip() != s.detalhe) lblEstadoServico->setToolTip(s.detalhe);
}

void TF_PontoControleRastreabilidade1::renderizarListas() {
    const Tela::Estado& e = modelo->tela;
    if (e.fecharListas != fecharListasVisto) {
        fecharListasVisto = e.fecharListas;
        for (QComboBox* c : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade})
            c->hidePopup();
    }
    lista(dblkRaca, e.raca);
    lista(DBLkGenero, e.genero);
    lista(dblkCarimbo, e.carimbo);
    lista(DBLkTipificacao, e.tipificacao);
    lista(DBLkQualidade, e.qualidade);

    bool iguais = dblkDesclassificacao->count() == e.motivos.size();
    for (int i = 0; iguais && i < e.motivos.size(); ++i)
        iguais = dblkDesclassificacao->itemText(i) == e.motivos[i].sigla;
    if (!iguais) {
        dblkDesclassificacao->clear();
        for (const Tela::Motivo& m : e.motivos)
            dblkDesclassificacao->addItem(m.sigla);
    }
    for (int i = 0; i < e.motivos.size(); ++i)
        if (dblkDesclassificacao->checked(i) != e.motivos[i].marcado)
            dblkDesclassificacao->setChecked(i, e.motivos[i].marcado);
    if (dblkDesclassificacao->currentRow() != e.motivoAtual)
        dblkDesclassificacao->setCurrentRow(e.motivoAtual);
}

void TF_PontoControleRastreabilidade1::renderizarFoco() {
    // A field the dialogue left (or never entered) gives its focus up; the reprint's sequence
    // field keeps it.
    QWidget* f = focusWidget();
    if (!f || campoDe(f) == Campo::Nenhum || campoDe(f) == Campo::SequenciaAbate) return;
    if (campoDe(f) != modelo->tela.foco) f->clearFocus();
}

void TF_PontoControleRastreabilidade1::renderizarArranjo() {
    const Tela::Estado& e = modelo->tela;
    const int arranjo = int(e.arranjo) * 2 + (e.rfidAtivo ? 1 : 0);
    if (arranjo == arranjoAplicado) return;
    arranjoAplicado = arranjo;
    // Arranged in design pixels: a scaled screen goes back to its design and is scaled again.
    const double f = fatorEscala;
    if (f != 1) desfazerEscala();
    struct Reescala {
        TF_PontoControleRastreabilidade1* t;
        double f;
        ~Reescala() {
            if (f != 1) t->aplicarEscala(f);
        }
    } reescala{this, f};
    // Back to the design before arranging (the screen may be shown again).
    for (auto it = geometriaProjeto.cbegin(); it != geometriaProjeto.cend(); ++it)
        it.key()->setGeometry(it.value());
    switch (e.arranjo) {
    case Tela::ArranjoGeneroCarimbo::SoGenero: {
        // The gender takes the stamp's room.
        const int w = pnlCarimboContainer->width();
        pnlGenero->resize(pnlGenero->width() + w, pnlGenero->height());
        pnlEdtGenero->resize(pnlEdtGenero->width() + w, pnlEdtGenero->height());
        DBLkGenero->resize(DBLkGenero->width() + w, DBLkGenero->height());
        pnlGeneroContainer->resize(pnlGeneroContainer->width() + w + 10, pnlGeneroContainer->height());
        break;
    }
    case Tela::ArranjoGeneroCarimbo::SoCarimbo: {
        // The stamp moves to the left edge of the breed's column and takes the gender's room.
        const int w = pnlGeneroContainer->width();
        pnlCarimboContainer->move(0, pnlCarimboContainer->y());
        pnlAtalhoCarimbo->move(pnlAtalhoRaca->x(), pnlAtalhoCarimbo->y());
        pnlCarimbo->move(pnlRaca->x(), pnlCarimbo->y());
        pnlCarimbo->resize(pnlCarimbo->width() + w + 3, pnlCarimbo->height());
        pnlEdtCarimbo->resize(pnlEdtCarimbo->width() + w + 3, pnlEdtCarimbo->height());
        dblkCarimbo->resize(dblkCarimbo->width() + w - 7, dblkCarimbo->height());
        pnlCarimboContainer->resize(pnlCarimboContainer->width() + w + 3, pnlCarimboContainer->height());
        break;
    }
    default:
        break;
    }
    if (!e.rfidAtivo) {
        // The badge uses the room of the RFID field.
        for (QWidget* w : {static_cast<QWidget*>(pnlCracha), static_cast<QWidget*>(pnlEdtCracha),
                           static_cast<QWidget*>(edtCracha), static_cast<QWidget*>(pnlAvisoPontoCracha)})
            w->resize(w->width() + 128, w->height());
    }
}

namespace {
// The grid's own item options, as its column sizing measures a cell with them.
struct OpcoesDaGrade : QTableWidget {
    static void iniciar(const QTableWidget* g, QStyleOptionViewItem* o) {
        (g->*(&OpcoesDaGrade::initViewItemOption))(o);
    }
};
} // namespace

void TF_PontoControleRastreabilidade1::preencherLinhaSequencia(int linha,
                                                               const Consultas::LinhaSequenciaGerada& l) {
    // The columns' pairs (see colunasSequencias): sequence over lot, tag over age band, permit
    // over sex, then the result.
    const QString resultado = l.resultado.value_or(QString());
    const QStringList valores{numeroTexto(l.sequenciaAbate) + '\n' + numeroTexto(l.numeroLote),
                              l.numeroBrinco.value_or(QString()) + '\n' +
                                  l.idadeDescricao.value_or(QString()),
                              l.sigla + '\n' + l.sexo.value_or(QString()), resultado};
    constexpr int Resultado = 3;
    // A disqualified animal's row is marked, with a cross, so it reads without colour too.
    const bool desclassificado = resultado == QLatin1String("NE");
    for (int c = 0; c < int(valores.size()); ++c) {
        auto* it =
            new QTableWidgetItem(c == Resultado && desclassificado ? MarcaAlerta + valores[c] : valores[c]);
        if (c == 0) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (desclassificado) {
            it->setBackground(c == Resultado ? corFundoAlerta : QColor(255, 225, 225));
            it->setForeground(c == Resultado ? corBranco : QColor(Qt::black));
        }
        gridSequenciasGeradas->setItem(linha, c, it);
    }
}

void TF_PontoControleRastreabilidade1::renderizarSequencias() {
    const Tela::Estado& e = modelo->tela;
    if (!e.quadroSequencias) return;
    if (versaoGradeAplicada == e.versaoSequencias) return;
    QTableWidget* g = gridSequenciasGeradas;
    const QList<Consultas::LinhaSequenciaGerada>& linhas = e.sequenciasGeradas;
    const int novas = e.sequenciasNovas;
    if (versaoGradeAplicada && *versaoGradeAplicada + 1 == e.versaoSequencias && novas >= 0 &&
        g->rowCount() + novas == linhas.size()) {
        // Only the rows registered since: inserted at the head, the columns widened to them
        // (the rows below keep their cells and still fit).
        versaoGradeAplicada = e.versaoSequencias;
        for (int i = novas - 1; i >= 0; --i) {
            g->insertRow(0);
            preencherLinhaSequencia(0, linhas[i]);
        }
        QStyleOptionViewItem opcoes;
        OpcoesDaGrade::iniciar(g, &opcoes);
        for (int c = 0; c < g->columnCount(); ++c) {
            int largura = 0;
            for (int i = 0; i < novas; ++i) {
                const QModelIndex indice = g->model()->index(i, c);
                largura =
                    std::max(largura, g->itemDelegateForIndex(indice)->sizeHint(opcoes, indice).width());
            }
            if (g->showGrid()) ++largura;
            if (largura > g->columnWidth(c)) g->horizontalHeader()->resizeSection(c, largura);
        }
        return;
    }
    versaoGradeAplicada = e.versaoSequencias;
    g->setRowCount(0);
    g->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i)
        preencherLinhaSequencia(i, linhas[i]);
    // Every value whole (a cut age band or tag reads as another one).
    g->resizeColumnsToContents();
}
