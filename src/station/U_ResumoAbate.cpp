/*
 * Shows a slaughter summary as an HTML page and sends that same page to a PDF file or a printer.
 * Opening the window or pressing a key runs a query whose result is kept in one member, and the
 * screen, the PDF and the print are rendered from that member, so they agree without a new read.
 * Button clicks and F5 run inside a wrapper that turns exceptions into a dialog. The company, lot
 * and date must be set by abrir before a query can mean anything.
 */
#include "station/U_ResumoAbate.h"

#include "forms/Dialogs.h"
#include "module/Errors.h"
#include "module/LogLocal.h"
#include "module/Settings.h"
#include "station/ConsultasResumoAbate.h"
#include "station/U_FilaEcotrace.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// On paper, in points (a pixel there is a printer dot): 11 pt reads in the hand.
constexpr int PontosPagina = 11;

// Shared by the PDF and the printer, so both lay out the page the same way. The screen passes a
// pixel size to the HTML builder; here 0 goes in its place and the text size comes from the
// document's default font, set in points.
void imprimirEm(QPagedPaintDevice* dispositivo, const Regras::ResumoAbate& r) {
    QTextDocument doc;
    QFont f = doc.defaultFont();
    f.setPointSize(PontosPagina);
    doc.setDefaultFont(f);
    doc.setHtml(Regras::HtmlResumoAbate(r, 0));
    doc.print(dispositivo);
}
} // namespace

TF_ResumoAbate::TF_ResumoAbate(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_ResumoAbate"));
    setWindowTitle(QStringLiteral("Resumo do lote e do turno"));
    QFont f = font();
    // One pixel above the station's minimum reading size; mostrar passes the same sum for the
    // page, so change both together.
    f.setPixelSize(TF_PontoControleRastreabilidade1::TamanhoMinimoLeituraPx + 1);
    setFont(f);

    B_Sair->setText(QStringLiteral("<Esc> &Fechar"));
    B_Lote = addToolButton(QStringLiteral("B_Lote"), QStringLiteral("<L> &Lote"), 2,
                           QStringLiteral("Resumo do lote da estação"));
    B_Turno = addToolButton(QStringLiteral("B_Turno"), QStringLiteral("<T> &Turno"), 3,
                            QStringLiteral("Resumo do turno: a data de abate, todos os lotes"));
    B_Pdf = addToolButton(QStringLiteral("B_Pdf"), QStringLiteral("<P> &PDF"), 4,
                          QStringLiteral("Gravar a página em PDF"));
    B_Imprimir = addToolButton(QStringLiteral("B_Imprimir"), QStringLiteral("<I> &Imprimir"), 5,
                               QStringLiteral("Imprimir a página na impressora do sistema"));
    BarraLegivel({B_Sair, B_Lote, B_Turno, B_Pdf, B_Imprimir});
    // Clicks go through tentar because an exception must not escape a Qt slot into the event loop.
    connect(B_Lote, &QToolButton::clicked, this, [this] { tentar([this] { mostrarLote(); }); });
    connect(B_Turno, &QToolButton::clicked, this, [this] { tentar([this] { mostrarTurno(); }); });
    connect(B_Pdf, &QToolButton::clicked, this, [this] { tentar([this] { B_PdfClick(); }); });
    connect(B_Imprimir, &QToolButton::clicked, this, [this] { tentar([this] { B_ImprimirClick(); }); });

    txtResumo = new QTextBrowser(this);
    txtResumo->setObjectName(QStringLiteral("txtResumo"));
    // A click on a link in the page must not replace the summary with another document.
    txtResumo->setOpenLinks(false);
    // Stretch 1 gives the page the spare height; the line of keys below keeps its natural height.
    clientLayout()->addWidget(txtResumo, 1);
    lblTeclas =
        new QLabel(QStringLiteral("L lote · T turno · P grava PDF · I imprime · ↑↓ rola · F5 atualiza "
                                  "· Esc fecha"),
                   this);
    lblTeclas->setObjectName(QStringLiteral("lblTeclas"));
    clientLayout()->addWidget(lblTeclas);
    resize(900, 660);
}

// Runs the query directly, not through tentar, so a database failure here reaches the caller. The
// members are stored first because both query methods read them.
void TF_ResumoAbate::abrir(double empresa_, const Nullable<double>& idLoteAbate, const QDate& dataAbate) {
    empresa = empresa_;
    idLote = idLoteAbate;
    data = dataAbate;
    B_Lote->setEnabled(idLote.has_value());
    if (idLote)
        mostrarLote();
    else
        mostrarTurno();
    txtResumo->setFocus();
}

// Without a lot this leaves the current page as it is. If the query throws, the assignment does
// not happen, so the kept summary still matches what is on screen.
void TF_ResumoAbate::mostrarLote() {
    if (!idLote) return;
    atual = Consultas::ResumoLote(empresa, *idLote, data);
    mostrar();
}

void TF_ResumoAbate::mostrarTurno() {
    atual = Consultas::ResumoTurno(empresa, data);
    mostrar();
}

void TF_ResumoAbate::mostrar() {
    txtResumo->setHtml(
        Regras::HtmlResumoAbate(atual, TF_PontoControleRastreabilidade1::TamanhoMinimoLeituraPx + 1));
    setWindowTitle(QStringLiteral("Resumo do %1").arg(atual.titulo()));
}

// The configured folder is used as it stands; nothing is created here, as salvarPdf makes the
// folder when it writes.
QString TF_ResumoAbate::pastaPdf() {
    const QString p = Settings::text(QStringLiteral("resumo/pasta_pdf"));
    if (!p.isEmpty()) return p;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("PontoControleRastreabilidade"));
}

QString TF_ResumoAbate::salvarPdf(const QString& arquivo) const {
    // The result is not tested here: a folder that could not be made shows up in the size test
    // after writing.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    {
        // The inner block destroys the writer before the size is read, so the file is finished and
        // closed by then.
        QPdfWriter pdf(arquivo);
        pdf.setTitle(QStringLiteral("Resumo do ") + atual.titulo());
        pdf.setCreator(QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        imprimirEm(&pdf, atual);
    }
    // QFileInfo gives size 0 for a file that does not exist, so this one test covers both a
    // missing and an empty file.
    if (QFileInfo(arquivo).size() <= 0)
        throw AppError(QStringLiteral("Não foi possível gravar o PDF em %1.").arg(arquivo));
    return arquivo;
}

void TF_ResumoAbate::B_PdfClick() {
    const QString arquivo = salvarPdf(QDir(pastaPdf()).filePath(Regras::NomeArquivoResumo(atual)));
    LogLocal::escreve(QStringLiteral("estacao"), QStringLiteral("resumo gravado: ") + arquivo);
    aviso = QStringLiteral("PDF gravado em %1").arg(QDir::toNativeSeparators(arquivo));
    Dialogs::information(aviso, windowTitle());
}

void TF_ResumoAbate::B_ImprimirClick() {
    QPrinter impressora(QPrinter::HighResolution);
    // The module's setting that sends the system printer's jobs to PDF (tests, demo) holds here too.
    const QString emPdf = Settings::text(QStringLiteral("printer/system_printer_pdf"));
    if (!emPdf.isEmpty()) {
        // A value ending in a slash, or naming an existing folder, is a folder and receives the
        // generated file name; another value is the file itself. So "/tmp/saida/" yields a file
        // inside it, while "/tmp/saida.pdf" is used as given.
        const QString arquivo = emPdf.endsWith(QLatin1Char('/')) || QFileInfo(emPdf).isDir()
                                    ? QDir(emPdf).filePath(Regras::NomeArquivoResumo(atual))
                                    : emPdf;
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(arquivo);
        aviso = QStringLiteral("Página enviada para %1").arg(QDir::toNativeSeparators(arquivo));
    } else {
        const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
        // Stops before a job is started; the message sends the user to the P key, which needs no
        // printer.
        if (padrao.isNull())
            throw AppError(QStringLiteral("Nenhuma impressora padrão no sistema: grave o PDF (P) e imprima-o "
                                          "de outro lugar."));
        impressora.setPrinterName(padrao.printerName());
        aviso = QStringLiteral("Página enviada para a impressora %1").arg(padrao.printerName());
    }
    impressora.setDocName(QStringLiteral("Resumo do ") + atual.titulo());
    imprimirEm(&impressora, atual);
    LogLocal::escreve(QStringLiteral("estacao"), QStringLiteral("resumo impresso: ") + aviso);
    Dialogs::information(aviso, windowTitle());
}

// Runs an action and shows its failure in a dialog, also keeping the text for ultimoAviso.
// AppError is caught first because it is itself a std::exception, and the general handler would
// otherwise take it and read what() in place of message().
void TF_ResumoAbate::tentar(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        aviso = e.message();
        Dialogs::error(e.message(), windowTitle());
    } catch (const std::exception& e) {
        aviso = QString::fromUtf8(e.what());
        Dialogs::error(aviso, windowTitle());
    }
}

void TF_ResumoAbate::B_SairClick() {
    reject();
}

bool TF_ResumoAbate::FormKeyDown(QKeyEvent* e) {
    // With Ctrl or Alt held the letter is not one of this window's keys, so combinations such as
    // Alt+P go to the base form.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return TCF_Single_Form7::FormKeyDown(e);
    switch (e->key()) {
    case Qt::Key_L:
        // The key counts as handled even when there is no lot, so it goes no further.
        if (B_Lote->isEnabled()) B_Lote->click();
        return true;
    case Qt::Key_T:
        B_Turno->click();
        return true;
    case Qt::Key_P:
        B_Pdf->click();
        return true;
    case Qt::Key_I:
        B_Imprimir->click();
        return true;
    case Qt::Key_F5:
        // F5 has no button, so it needs its own tentar. It repeats the kind of summary now on
        // screen, not the one the window opened with.
        tentar([this] {
            if (atual.tipo == Regras::ResumoAbate::Tipo::Lote)
                mostrarLote();
            else
                mostrarTurno();
        });
        return true;
    case Qt::Key_Escape:
        B_Sair->click();
        return true;
    default:
        return TCF_Single_Form7::FormKeyDown(e);
    }
}

void TF_ResumoAbate::keyPressEvent(QKeyEvent* e) {
    // Swallows Escape so the dialog's built-in handling does not close the window by another
    // route; closing by key goes through B_Sair in FormKeyDown.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TCF_Single_Form7::keyPressEvent(e);
}
