#include "labels/U_PreviaEtiqueta.h"

#include "forms/Dialogs.h"
#include "labels/DestinoImpressao.h"
#include "labels/PortaImpressao.h"
#include "labels/VerificaEtiquetas.h"
#include "module/Errors.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

TF_PreviaEtiqueta::TF_PreviaEtiqueta(const TPreviaEtiqueta& previa, const QString& titulo, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_PreviaEtiqueta"));
    setWindowTitle(titulo);
    auto* v = new QVBoxLayout(this);
    // Every page one under the other, with a thin frame: the label's edges show.
    QImage folha;
    if (!previa.paginas.isEmpty()) {
        int w = 0, h = 0;
        for (const QImage& p : previa.paginas) {
            w = qMax(w, p.width() + 4);
            h += p.height() + 4 + 12;
        }
        folha = QImage(w, h - 12, QImage::Format_RGB32);
        folha.fill(QColor(0x80, 0x80, 0x80));
        QPainter pt(&folha);
        int y = 0;
        for (const QImage& p : previa.paginas) {
            pt.fillRect(0, y, p.width() + 4, p.height() + 4, Qt::black);
            pt.drawImage(2, y + 2, p);
            y += p.height() + 4 + 12;
        }
    }
    imagem = folha;
    imgEtiqueta = new QLabel(this);
    imgEtiqueta->setObjectName(QStringLiteral("imgEtiqueta"));
    imgEtiqueta->setAlignment(Qt::AlignCenter);
    const QSize tela = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableSize() * 0.7
                           : QSize(900, 700);
    if (!folha.isNull()) {
        const QImage vista = folha.width() > tela.width() || folha.height() > tela.height()
                                 ? folha.scaled(tela, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : folha;
        imgEtiqueta->setPixmap(QPixmap::fromImage(vista));
    } else {
        imgEtiqueta->setText(QStringLiteral("Nada a imprimir."));
    }
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidget(imgEtiqueta);
    rolagem->setWidgetResizable(true);
    rolagem->setMinimumSize(qMin(tela.width(), imgEtiqueta->sizeHint().width() + 40),
                            qMin(tela.height(), imgEtiqueta->sizeHint().height() + 40));
    v->addWidget(rolagem);
    QString info;
    if (!previa.paginas.isEmpty()) {
        const QImage& p = previa.paginas.first();
        info = QStringLiteral("%1 x %2 mm, %3 dpi")
                   .arg(p.width() * 25.4 / previa.dpi, 0, 'f', 0)
                   .arg(p.height() * 25.4 / previa.dpi, 0, 'f', 0)
                   .arg(previa.dpi);
        if (previa.paginas.size() > 1) info += QStringLiteral(", %1 etiquetas").arg(previa.paginas.size());
        if (previa.copias > 1) info += QStringLiteral(", %1 cópias").arg(previa.copias);
    }
    lblInfo = new QLabel(info, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    v->addWidget(lblInfo);
    lblAvisos = new QLabel(this);
    lblAvisos->setObjectName(QStringLiteral("lblAvisos"));
    lblAvisos->setWordWrap(true);
    lblAvisos->setStyleSheet(QStringLiteral("color: #b00000;"));
    if (!previa.avisos.isEmpty())
        lblAvisos->setText(QStringLiteral("Não desenhado na pré-visualização: ") +
                           previa.avisos.join(QStringLiteral("; ")));
    lblAvisos->setVisible(!previa.avisos.isEmpty());
    v->addWidget(lblAvisos);
    QStringList problemas;
    for (const auto& p : VerificaEtiquetas::problemas(previa, VerificaEtiquetas::leitorPadrao()))
        if (p.erro) problemas << p.texto;
    lblProblemas = new QLabel(this);
    lblProblemas->setObjectName(QStringLiteral("lblProblemas"));
    lblProblemas->setWordWrap(true);
    lblProblemas->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    if (!problemas.isEmpty())
        lblProblemas->setText(QStringLiteral("Imprime errado: ") + problemas.join(QStringLiteral("; ")));
    lblProblemas->setVisible(!problemas.isEmpty());
    v->addWidget(lblProblemas);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    v->addWidget(btnFechar, 0, Qt::AlignRight);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_PreviaEtiqueta::caberEm(const QSize& maximo) {
    // The texts and the button under the image, and the margins, take about this much.
    const QSize area(qMax(160, maximo.width() - 40), qMax(120, maximo.height() - 140));
    if (!imagem.isNull()) {
        const QImage vista = imagem.width() > area.width() || imagem.height() > area.height()
                                 ? imagem.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : imagem;
        imgEtiqueta->setPixmap(QPixmap::fromImage(vista));
        if (auto* rolagem = findChild<QScrollArea*>())
            rolagem->setMinimumSize(qMin(area.width(), vista.width() + 8),
                                    qMin(area.height(), vista.height() + 8));
    }
    setMaximumSize(maximo.expandedTo(QSize(200, 200)));
    adjustSize();
}

void TF_PreviaEtiqueta::mostrar(QWidget* parent, const TPreviaEtiqueta& previa, const QString& titulo) {
    TF_PreviaEtiqueta d(previa, titulo, parent);
    d.exec();
}

TF_VerificacaoLayouts::TF_VerificacaoLayouts(const QStringList& linhas, int erros, const QString& pasta,
                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_VerificacaoLayouts"));
    setWindowTitle(QStringLiteral("Verificação dos Layouts de Etiqueta"));
    auto* v = new QVBoxLayout(this);
    lblResumo = new QLabel(this);
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setWordWrap(true);
    lblResumo->setText((erros == 0
                            ? QStringLiteral("Todos os layouts imprimem como mostrados.")
                            : QStringLiteral("%1 erro(s): corrija o layout antes do turno.").arg(erros)) +
                       QStringLiteral(" Relatório e imagens em %1").arg(QDir::toNativeSeparators(pasta)));
    lblResumo->setStyleSheet(erros == 0 ? QStringLiteral("font-weight: bold;")
                                        : QStringLiteral("color: #b00000; font-weight: bold;"));
    v->addWidget(lblResumo);
    memRelatorio = new QPlainTextEdit(this);
    memRelatorio->setObjectName(QStringLiteral("memRelatorio"));
    memRelatorio->setReadOnly(true);
    memRelatorio->setLineWrapMode(QPlainTextEdit::NoWrap);
    memRelatorio->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memRelatorio->setPlainText(linhas.join('\n'));
    memRelatorio->setMinimumSize(760, 360);
    v->addWidget(memRelatorio);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    v->addWidget(btnFechar, 0, Qt::AlignRight);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The arrow and page keys scroll the report; Esc (QDialog's own) closes it.
    memRelatorio->setFocus();
}

namespace TesteImpressora {

void verificarLayouts(QWidget* parent, const QString& pasta) {
    const QString destino =
        pasta.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("verificacao-etiquetas")) : pasta;
    QStringList linhas;
    VerificaEtiquetas::TResultado r;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        r = VerificaEtiquetas::verificar(destino, [&linhas](const QString& l) { linhas << l; });
    } catch (const AppError& e) {
        QApplication::restoreOverrideCursor();
        Dialogs::error(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    TF_VerificacaoLayouts d(linhas, r.erros, destino, parent);
    d.exec();
}

QString etiquetaTeste(const QString& porta) {
    const QString agora = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    QString destino;
    try {
        destino = DestinoImpressao::resolver(porta).descricao();
    } catch (const DestinoImpressao::SemDestino&) {
        destino = QStringLiteral("sem destino neste computador");
    }
    // Field data ends at a caret: keep the text's own out of it.
    destino.replace('^', ' ').replace('~', ' ');
    QString nome = porta;
    nome.replace('^', ' ').replace('~', ' ');
    return QStringLiteral("^XA^CI28^PW812^LL406^LH0,0\n"
                          "^FO20,20^GB772,366,3^FS\n"
                          "^FO40,40^A0N,44,40^FDEtiqueta de teste^FS\n"
                          "^FO40,95^A0N,28,26^FB740,2,0,L^FDPorta: %1 - %2^FS\n"
                          "^FO40,160^A0N,28,26^FD%3^FS\n"
                          "^BY2^FO40,210^BCN,110,Y,N,N^FDTESTE-%4^FS\n"
                          "^FO600,200^BQN,2,4^FDQA,Ponto de Controle da Rastreabilidade^FS\n"
                          "^XZ")
        .arg(nome, destino, agora, QDateTime::currentDateTime().toString(QStringLiteral("hhmmss")));
}

bool imprimirTeste(const QString& porta) {
    if (porta.isEmpty()) {
        Dialogs::error(QStringLiteral("A porta de impressão não foi selecionada!"));
        return false;
    }
    PortaImpressao::RegistroEnvios registro;
    try {
        EnviarParaImpressora(etiquetaTeste(porta), porta);
    } catch (const AppError& e) {
        Dialogs::error(e.message());
        return false;
    }
    const auto& envios = registro.envios();
    const QString destino = envios.empty() ? DestinoImpressao::explicar(porta) : envios.back().destino;
    Dialogs::information(QStringLiteral("Etiqueta de teste enviada para %1 (%2).").arg(porta, destino));
    return true;
}

void previsualizar(QWidget* parent, const QString& porta, const FontePrevia& fonte) {
    try {
        const TPreviaEtiqueta p = fonte ? fonte() : PreviaZpl::renderizar(etiquetaTeste(porta), 203);
        TF_PreviaEtiqueta::mostrar(parent, p, QStringLiteral("Pré-visualização da Etiqueta"));
    } catch (const AppError& e) {
        Dialogs::error(e.message());
    }
}

void adicionarMaquina(QComboBox* combo) {
    for (const auto& o : DestinoImpressao::listarMaquina()) {
        if (combo->findText(o.nome, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) continue;
        combo->addItem(o.nome);
        combo->setItemData(combo->count() - 1, o.descricao, Qt::ToolTipRole);
    }
}

Botoes criarBotoes(QWidget* parent) {
    auto botao = [parent](const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto, parent);
        b->setObjectName(QLatin1String(nome));
        return b;
    };
    Botoes b{botao(QStringLiteral("Pré-visualizar"), "btnPrevisualizar"),
             botao(QStringLiteral("Imprimir Teste"), "btnTeste"),
             botao(QStringLiteral("&Verificar Layouts"), "btnVerificarLayouts"),
             botao(QStringLiteral("&OK"), "btnOk"), new QHBoxLayout()};
    b.linha->addWidget(b.previsualizar);
    b.linha->addWidget(b.teste);
    b.linha->addWidget(b.verificar);
    QObject::connect(b.verificar, &QPushButton::clicked, parent, [parent] { verificarLayouts(parent); });
    b.linha->addStretch();
    b.linha->addWidget(b.ok);
    return b;
}

void mostrarDestino(QComboBox* combo, QLabel* lbl) {
    auto atualizar = [combo, lbl] {
        const QString p = combo->currentText();
        lbl->setText(p.isEmpty() ? QString() : QStringLiteral("→ ") + DestinoImpressao::explicar(p));
    };
    QObject::connect(combo, &QComboBox::currentTextChanged, lbl, atualizar);
    atualizar();
}

} // namespace TesteImpressora
