// Read at arm's length by anyone: the message lines' contrast, a refusal told apart without
// colour, the technical line's size, and a screen that fits the panel it is shown on.
#include "TelaSuporte.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>

using T = TF_PontoControleRastreabilidade1;

namespace {
double luminancia(const QColor& c) {
    auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}
double contraste(const QColor& a, const QColor& b) {
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Every visible control lies wholly inside its parent (nothing cut off by the window's edge).
QStringList cortados(QWidget* raiz) {
    QStringList out;
    for (QWidget* w : raiz->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != raiz || !w->parentWidget()) continue;
        // A few pixels of rounding at the scaled panels' edges cut nothing (their frames).
        if (!w->parentWidget()->rect().adjusted(-3, -3, 3, 3).contains(w->geometry()))
            out << QStringLiteral("%1 %2 in %3 %4")
                       .arg(w->objectName())
                       .arg(QStringLiteral("%1,%2 %3x%4")
                                .arg(w->x())
                                .arg(w->y())
                                .arg(w->width())
                                .arg(w->height()))
                       .arg(w->parentWidget()->objectName())
                       .arg(w->parentWidget()->width());
    }
    return out;
}
} // namespace

TEST_F(TelaTest, MessageLinesReadWithoutColourVisionAndAtArmsLength) {
    abrir();
    auto* msgLinha = controle<QLabel>("lblMensagem");
    auto* tecnica = controle<QLabel>("lblMensagemTecnica");
    struct Caso {
        Tela::Cor cor;
        QString marca;
        const char* nome;
    };
    for (const Caso& c :
         {Caso{Tela::Cor::Branco, QString(), "white"}, Caso{Tela::Cor::Vermelho, T::MarcaAlerta, "red"},
          Caso{Tela::Cor::Ambar, T::MarcaAtencao, "amber"}}) {
        dialogo().mensagem(QStringLiteral("Brinco já foi lido"), c.cor);
        dialogo().mensagemTecnica(QStringLiteral("Mensagem Técnica: falha"), c.cor, 9);
        tela->renderizar();
        SCOPED_TRACE(c.nome);
        EXPECT_GE(contraste(T::corFundo(msgLinha), T::corTexto(msgLinha)), 4.5);
        EXPECT_GE(contraste(T::corFundo(tecnica), T::corTexto(tecnica)), 4.5);
        // A refusal starts with a cross, an amber notice with a triangle, so each reads as
        // itself in grey too; a white message carries neither.
        const QString t = msgLinha->text();
        EXPECT_EQ(t.startsWith(T::MarcaAlerta), c.marca == T::MarcaAlerta) << t.toStdString();
        EXPECT_EQ(t.startsWith(T::MarcaAtencao), c.marca == T::MarcaAtencao) << t.toStdString();
        EXPECT_EQ(msg(), QStringLiteral("Brinco já foi lido"));
        EXPECT_GE(tecnica->font().pointSizeF(), 12); // 9 asked, raised
    }
    // Even a screen shrunk to fit a small panel keeps the technical line at 12 points.
    tela->aplicarEscala(0.8);
    EXPECT_GE(tecnica->font().pointSizeF(), 12);
    EXPECT_LT(msgLinha->font().pointSizeF(), 22);
}

TEST_F(TelaTest, TheScreenScalesToFitTheCommonPanelsAndBackToItsDesign) {
    // The factor for a designed size on a screen's free area (taskbar left out).
    struct Caso {
        QSize projeto;
        QRect disponivel;
        double minimo, maximo;
    };
    const Caso casos[] = {
        {{1536, 790}, {0, 0, 1366, 728}, 0.85, 0.93}, // 1366x768 with a 40-px taskbar
        {{1536, 790}, {0, 0, 1920, 1040}, 1.2, 1.3},  // 1920x1080
        {{1000, 664}, {0, 0, 1024, 705}, 1, 1},       // within 2%: the design as is
    };
    for (const Caso& c : casos) {
        const double f = T::escalaPara(c.projeto, c.disponivel);
        EXPECT_GE(f, c.minimo) << c.disponivel.width();
        EXPECT_LE(f, c.maximo) << c.disponivel.width();
        EXPECT_LE(c.projeto.width() * f, c.disponivel.width());
        EXPECT_LE(c.projeto.height() * f, c.disponivel.height());
    }

    abrir();
    escolherLote(0); // the generated-sequence grid is shown with rows
    const QSize projeto = tela->size();
    EXPECT_EQ(projeto, tela->tamanhoProjeto());
    const QRect antes = controle("pnlMensagem")->geometry();
    const double f = T::escalaPara(projeto, QRect(0, 0, 1366, 728));
    tela->aplicarEscala(f);
    QApplication::processEvents(); // the layouts settle
    EXPECT_LE(tela->width(), 1366);
    EXPECT_LE(tela->height(), 728);
    EXPECT_EQ(cortados(tela.get()).join(QStringLiteral("; ")).toStdString(), "");
    // Both message lines show two lines whole: a refusal and what to do, where both labels went.
    dialogo().mensagem(QStringLiteral("Leitura ignorada: o brinco deste animal já foi lido.\nConfirme (F12) "
                                      "ou tecle F2 para ler outro."),
                       Tela::Cor::Vermelho);
    dialogo().mensagemTecnica(
        QStringLiteral("Etiqueta de identificação enviada para TSPRN (impressora padrão do "
                       "sistema). Etiqueta do couro enviada para TSPRN (impressora padrão "
                       "do sistema)."),
        Tela::Cor::Branco, 12);
    tela->renderizar();
    for (const char* nome : {"lblMensagem", "lblMensagemTecnica"}) {
        auto* l = controle<QLabel>(nome);
        EXPECT_LE(l->heightForWidth(l->width()), l->height()) << nome;
    }
    // Every grid column whole: the columns fit the grid's width.
    auto* grade = controle<QTableWidget>("gridSequenciasGeradas");
    int largura = 0;
    QString colunas;
    for (int c = 0; c < grade->columnCount(); ++c) {
        largura += grade->columnWidth(c);
        colunas += QString::number(grade->columnWidth(c)) + ' ';
    }
    EXPECT_LE(largura, grade->viewport()->width() + 1)
        << colunas.toStdString(); // the last one stretched to the edge

    tela->aplicarEscala(1);
    QApplication::processEvents();
    EXPECT_EQ(tela->size(), projeto);
    EXPECT_EQ(controle("pnlMensagem")->geometry(), antes);
}

// On a 15.6" 1366x768 panel at 70 cm, every text of the station's column, of the generated
// sequences and the status area beside it, and of the toolbar is at least TamanhoMinimoLeituraPx
// (16' of arc), at start and with a lot and its sequences, and none is cut: each toolbar caption
// and the service's longest state whole, the age legend's five bands and every grid row (two
// values a cell).
TEST_F(TelaTest, EveryTextReadDuringTheLineIsLargeEnoughAt1366x768) {
    abrir();
    for (const bool lote : {false, true}) {
        SCOPED_TRACE(lote ? "a lot chosen" : "at start");
        if (lote) escolherLote(0);
        tela->aplicarEscala(1);
        const double f = T::escalaPara(tela->tamanhoProjeto(), QRect(0, 0, 1366, 728));
        ASSERT_LT(f, 1);
        tela->aplicarEscala(f);
        QApplication::processEvents();
        QStringList pequenos;
        for (const char* parte : {"pnlPrincipal", "pnlSequenciaGerada", "ToolBar1"}) {
            for (QWidget* w : controle(parte)->findChildren<QWidget*>()) {
                const auto* botao = qobject_cast<QToolButton*>(w);
                const bool texto = (botao && !botao->text().isEmpty()) || qobject_cast<QLabel*>(w) ||
                                   qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                   qobject_cast<QPushButton*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                                   qobject_cast<QAbstractItemView*>(w) || qobject_cast<QHeaderView*>(w);
                if (!texto || !w->isVisibleTo(tela.get())) continue;
                const int px = QFontInfo(w->font()).pixelSize();
                if (px < T::TamanhoMinimoLeituraPx)
                    pequenos << QStringLiteral("%1 %2px").arg(w->objectName()).arg(px);
            }
        }
        EXPECT_TRUE(pequenos.isEmpty()) << pequenos.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(cortados(tela.get()).join(QStringLiteral("; ")).toStdString(), "");

        // The toolbar: every action shown with its caption whole, side by side on the one row
        // inside the window; Sair among them.
        QStringList barra;
        int direita = 0;
        for (auto* b : controle("ToolBar1")->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (b->text().isEmpty() || !b->isVisibleTo(tela.get())) continue;
            QString t = b->text();
            t.remove('&');
            barra << t;
            EXPECT_GE(b->width(), QFontMetrics(b->font()).horizontalAdvance(t)) << t.toStdString();
            EXPECT_GE(b->height(), QFontMetrics(b->font()).height()) << t.toStdString();
            EXPECT_GE(b->x(), direita) << t.toStdString(); // no overlap
            direita = b->x() + b->width();
        }
        EXPECT_TRUE(barra.contains("Sair")) << barra.join(", ").toStdString();
        EXPECT_TRUE(barra.contains("Fila Ecotrace")) << barra.join(", ").toStdString();
        EXPECT_LE(direita, controle("ToolBar1")->width());
        EXPECT_LE(tela->width(), 1366 - 16);

        // The service's state and what runs here: even the longest state shows whole (it wraps).
        auto* estado = controle<QLabel>("lblEstadoServico");
        estado->setText(QStringLiteral("Ecotrace: 12 pendentes - 3 recusados - 1 sem resposta"));
        QApplication::processEvents();
        for (QLabel* l : {estado, controle<QLabel>("lblIdentificacao")}) {
            EXPECT_GE(QFontInfo(l->font()).pixelSize(), T::TamanhoMinimoLeituraPx)
                << l->objectName().toStdString();
            EXPECT_TRUE(l->isVisibleTo(tela.get()));
            EXPECT_LE(l->heightForWidth(l->width()), l->height()) << l->objectName().toStdString();
        }
        tela->renderizar();

        // The legend's five bands, with nothing to scroll to (a wrapped band would need it).
        auto* legenda = controle<QPlainTextEdit>("mmLegendaIdade");
        ASSERT_EQ(legenda->blockCount(), 5);
        EXPECT_EQ(legenda->verticalScrollBar()->maximum(), 0);

        // The grid: every column whole, two lines a row.
        auto* grade = controle<QTableWidget>("gridSequenciasGeradas");
        EXPECT_EQ(grade->horizontalScrollBar()->maximum(), 0);
        if (lote) {
            ASSERT_GT(grade->rowCount(), 0);
            const QFontMetrics m(grade->font());
            EXPECT_GE(grade->rowHeight(0), 2 * m.lineSpacing());
            int largura = 0;
            for (int c = 0; c < grade->columnCount(); ++c)
                largura += grade->columnWidth(c);
            EXPECT_LE(largura, grade->viewport()->width() + 1);
        }
    }
    tela->aplicarEscala(1);
}

// The next key stands out (its dark frame at 3:1 or more against the grey face, the idle silver
// and the yellow) and it is the only one so framed: F3 first, F2 once the lot is chosen, F12
// once the animal may be confirmed (the others it may still correct stay yellow).
TEST_F(TelaTest, OnlyTheNextKeyIsFramedAndItStandsOut) {
    abrir();
    auto emoldurados = [&] {
        QList<int> out;
        for (int k = 112; k <= 123; ++k)
            if (painelAtalho(k)->lineWidth() == T::LarguraMolduraProximo) out << k;
        return out;
    };
    EXPECT_EQ(emoldurados(), QList<int>{114});
    for (const QColor& vizinha : {T::corFace, T::corAtalho, T::corDestaque})
        EXPECT_GE(contraste(T::corMolduraProximo, vizinha), 3.0) << vizinha.name().toStdString();
    EXPECT_EQ(painelAtalho(114)->palette().color(QPalette::Dark), T::corMolduraProximo);
    escolherLote(0);
    EXPECT_EQ(emoldurados(), QList<int>{113});
    leitorTeclado(QStringLiteral("105500123400058"));
    leitorTeclado(QStringLiteral("G1"));
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    ASSERT_TRUE(controle("btnConfirma")->isEnabled());
    EXPECT_EQ(emoldurados(), QList<int>{123});
    EXPECT_TRUE(destacados().contains(123));
}
