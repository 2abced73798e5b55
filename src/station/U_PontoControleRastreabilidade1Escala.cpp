// The station drawn at a factor of its design, so that it fits (and fills) the screen it is
// shown on: every control's geometry, fixed size and font, the layouts' margins and spacing,
// and the grid's columns. The design values are kept, so a new factor starts from them.
#include "station/U_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <cmath>

namespace {
int vezes(int v, double f) {
    return int(std::lround(v * f));
}
QSize vezes(const QSize& s, double f) {
    auto um = [f](int v) { return v >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : vezes(v, f); };
    return {um(s.width()), um(s.height())};
}
bool gerenciadoPorLayout(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return p && p->layout() && p->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}
} // namespace

bool TF_PontoControleRastreabilidade1::lidoNaLinha(const QWidget* w) const {
    // The station's column with the message panel, the generated sequences and the status area
    // beside it, and the toolbar's actions.
    for (const QWidget* parte : {findChild<QWidget*>(QStringLiteral("pnlPrincipal")),
                                 static_cast<QWidget*>(pnlSequenciaGerada), ToolBar1})
        if (parte && (w == parte || parte->isAncestorOf(w))) return true;
    return false;
}

void TF_PontoControleRastreabilidade1::ajustarLinhasGrade() {
    // Two lines of values a row, at whatever size the grid's font has now (never below the
    // readable one, whatever the factor).
    const QFontMetrics m(gridSequenciasGeradas->font());
    gridSequenciasGeradas->verticalHeader()->setDefaultSectionSize(2 * m.lineSpacing() + 6);
}

double TF_PontoControleRastreabilidade1::pontosMinimosLeitura() const {
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    return TamanhoMinimoLeituraPx * 72.0 / dpi;
}

QSize TF_PontoControleRastreabilidade1::tamanhoProjeto() const {
    const Tela::Estado& e = modelo->tela;
    // The right-hand column stays for the status area when the sequences are not shown.
    return {LarguraPrincipal + LarguraQuadroSequencias,
            e.classificacaoVisivel ? AlturaComClassificacao : AlturaSemClassificacao};
}

double TF_PontoControleRastreabilidade1::escalaPara(const QSize& projeto, const QRect& disponivel) {
    // Room for a window manager's frame and title bar.
    constexpr int Borda = 16, Titulo = 40;
    if (projeto.isEmpty() || disponivel.isEmpty()) return 1;
    const double f = std::min(double(disponivel.width() - Borda) / projeto.width(),
                              double(disponivel.height() - Titulo) / projeto.height());
    if (std::abs(f - 1) <= 0.02) return 1;
    return std::clamp(f, 0.5, 2.5);
}

void TF_PontoControleRastreabilidade1::escalarAoMostrar() {
    const QString plataforma = QGuiApplication::platformName();
    if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal")) return;
    QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    const QRect disponivel = tela->availableGeometry();
    aplicarEscala(escalaPara(tamanhoProjeto(), disponivel));
    // Centred on the free area of that screen.
    move(disponivel.center() - QPoint(width() / 2, height() / 2 + 12));
}

void TF_PontoControleRastreabilidade1::desfazerEscala() {
    for (auto it = projetoWidgets.cbegin(); it != projetoWidgets.cend(); ++it) {
        QWidget* w = it.key();
        const ProjetoWidget& p = it.value();
        if (p.pontos > 0) {
            QFont f = w->font();
            f.setPointSizeF(p.pontos);
            w->setFont(f);
        }
        w->setMinimumSize(p.minimo);
        w->setMaximumSize(p.maximo);
        if (!gerenciadoPorLayout(w)) w->setGeometry(p.geometria);
    }
    for (auto it = projetoLayouts.cbegin(); it != projetoLayouts.cend(); ++it) {
        it.key()->setContentsMargins(it.value().margens);
        if (it.value().espaco >= 0) it.key()->setSpacing(it.value().espaco);
    }
    for (int c = 0; c < projetoColunas.size(); ++c)
        gridSequenciasGeradas->setColumnWidth(c, projetoColunas[c]);
    ajustarLinhasGrade();
    projetoWidgets.clear();
    projetoLayouts.clear();
    projetoColunas.clear();
    fatorEscala = 1;
}

void TF_PontoControleRastreabilidade1::aplicarEscala(double f) {
    if (f == fatorEscala) return;
    desfazerEscala();
    if (f != 1) {
        fatorEscala = f;
        QList<QWidget*> widgets{this};
        for (QWidget* w : findChildren<QWidget*>())
            if (w->window() == this) widgets << w; // not the drop-downs' pop-ups
        for (QWidget* w : widgets) {
            ProjetoWidget p{w->geometry(), w->minimumSize(), w->maximumSize(), -1};
            if (w->testAttribute(Qt::WA_SetFont) && w->font().pointSizeF() > 0)
                p.pontos = w->font().pointSizeF();
            projetoWidgets.insert(w, p);
        }
        for (QLayout* l : findChildren<QLayout*>())
            projetoLayouts.insert(l, {l->contentsMargins(), l->spacing()});
        for (int c = 0; c < gridSequenciasGeradas->columnCount(); ++c)
            projetoColunas << gridSequenciasGeradas->columnWidth(c);

        for (auto it = projetoWidgets.cbegin(); it != projetoWidgets.cend(); ++it) {
            QWidget* w = it.key();
            const ProjetoWidget& p = it.value();
            if (p.pontos > 0) {
                QFont fonte = w->font();
                // What the operator reads during the line never goes below the readable size.
                fonte.setPointSizeF(lidoNaLinha(w) ? std::max(p.pontos * f, pontosMinimosLeitura())
                                                   : p.pontos * f);
                w->setFont(fonte);
            }
            if (w == this) continue; // its size follows the panels shown (renderizar)
            w->setMinimumSize(vezes(p.minimo, f));
            w->setMaximumSize(vezes(p.maximo, f));
            if (!gerenciadoPorLayout(w))
                w->setGeometry(QRect(vezes(p.geometria.x(), f), vezes(p.geometria.y(), f),
                                     vezes(p.geometria.width(), f), vezes(p.geometria.height(), f)));
        }
        for (auto it = projetoLayouts.cbegin(); it != projetoLayouts.cend(); ++it) {
            const QMargins& m = it.value().margens;
            it.key()->setContentsMargins(vezes(m.left(), f), vezes(m.top(), f), vezes(m.right(), f),
                                         vezes(m.bottom(), f));
            if (it.value().espaco >= 0) it.key()->setSpacing(vezes(it.value().espaco, f));
        }
        for (int c = 0; c < projetoColunas.size(); ++c)
            gridSequenciasGeradas->setColumnWidth(c, vezes(projetoColunas[c], f));
        ajustarLinhasGrade();
    }
    // The buttons follow their captions at the new font (each caption whole).
    organizarBarra();
    // The columns follow their contents at the new font (every value whole).
    if (gridSequenciasGeradas->rowCount() > 0) gridSequenciasGeradas->resizeColumnsToContents();
    renderizar();
}
