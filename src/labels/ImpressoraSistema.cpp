// The PDF stand-in of the system printer, drawn as the printer would print: installed into the
// output part when the program starts (the output part needs no drawing).
#include "labels/PortaImpressao.h"
#include "labels/PreviaZpl.h"
#include "module/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <memory>

namespace {

// The PDF stand-in of the system printer (the setting printer/system_printer_pdf, Linux): the
// job becomes a PDF, a ZPL label drawn as the printer would print it, a text label as its
// lines; the bytes themselves may go beside it (.zpl or .txt). The system printer itself is
// the default print queue in raw mode (DispositivosImpressora).
class DispositivoImpressoraSistema : public QIODevice {
public:
    DispositivoImpressoraSistema(QString pdf, int dpi) : cfgPdf(std::move(pdf)), dpi(dpi) {}
    ~DispositivoImpressoraSistema() override { close(); }

    bool open(OpenMode mode) override {
        recebido.clear();
        arquivo = arquivoPdf(cfgPdf);
        if (!QFileInfo(QFileInfo(arquivo).absolutePath()).isDir()) {
            setErrorString(QStringLiteral("Pasta inexistente: %1").arg(QFileInfo(arquivo).absolutePath()));
            return false;
        }
        return QIODevice::open(mode);
    }

    void close() override {
        if (!isOpen()) return;
        gerarPdf();
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        recebido.append(data, len);
        return len;
    }

private:
    // The configured file, or, when the setting names a folder, a new numbered
    // file there for every print job.
    static QString arquivoPdf(const QString& cfg) {
        if (!cfg.endsWith('/') && !cfg.endsWith('\\') && !QFileInfo(cfg).isDir()) return cfg;
        const QDir pasta(cfg);
        for (int n = 1;; ++n) {
            const QString nome = pasta.filePath(QStringLiteral("impressao-%1.pdf").arg(n, 4, 10, QChar('0')));
            if (!QFileInfo::exists(nome)) return nome;
        }
    }

    bool iniciar(const QString& pdf) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setDocName(QStringLiteral("Etiqueta"));
        if (!painter.begin(printer.get())) {
            setErrorString(QStringLiteral("Impressora padrão indisponível"));
            printer.reset();
            return false;
        }
        QFont f(QStringLiteral("Courier New"), 10);
        f.setStyleHint(QFont::Monospace);
        painter.setFont(f);
        y = 0;
        return true;
    }

    void gerarPdf() {
        const QString texto = QString::fromUtf8(recebido);
        const bool zpl = PreviaZpl::ehZpl(texto);
        // With printer/system_printer_raw the job's bytes and the label's
        // preview go beside the PDF too (.zpl or .txt, .png).
        const bool extras = Settings::value(QStringLiteral("printer/system_printer_raw"), false).toBool();
        const QFileInfo fi(arquivo);
        const QString base = fi.absolutePath() + '/' + fi.completeBaseName();
        if (extras) {
            QFile f(base + (zpl ? ".zpl" : ".txt"));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(recebido) != recebido.size()) {
                setErrorString(f.errorString());
                return;
            }
        }
        if (!zpl) {
            // Graphics sent to the printer stay in its memory for the labels that recall them.
            if (texto.contains(QLatin1String("~DG")))
                PreviaZpl::carregarGraficos(texto, PreviaZpl::memoriaImpressora());
            // Text (a text layout, printer graphics): its lines as they are.
            if (!iniciar(arquivo)) return;
            const QStringList linhas = texto.split('\n');
            for (int i = 0; i < linhas.size(); ++i) {
                QString l = linhas[i];
                if (l.endsWith('\r')) l.chop(1);
                if (i + 1 < linhas.size() || !l.isEmpty()) desenhar(l);
            }
            if (!painter.end()) setErrorString(QStringLiteral("Falha ao gravar %1").arg(arquivo));
            printer.reset();
            if (extras) {
                const QImage img = PreviaZpl::renderizarTexto(texto, dpi).paginas.value(0);
                if (!img.save(base + ".png"))
                    setErrorString(QStringLiteral("Falha ao gravar %1.png").arg(base));
            }
            return;
        }
        // The label as the printer draws it, one page per label, at the label's size.
        const TPreviaEtiqueta previa = PreviaZpl::renderizar(texto, dpi, &PreviaZpl::memoriaImpressora());
        QPdfWriter pdf(arquivo);
        pdf.setResolution(dpi);
        pdf.setTitle(QStringLiteral("Etiqueta"));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        for (int i = 0; i < previa.paginas.size(); ++i) {
            const QImage& img = previa.paginas[i];
            pdf.setPageSize(QPageSize(QSizeF(img.width() * 25.4 / dpi, img.height() * 25.4 / dpi),
                                      QPageSize::Millimeter));
            if (i == 0) {
                if (!p.begin(&pdf)) {
                    setErrorString(QStringLiteral("Falha ao gravar %1").arg(arquivo));
                    return;
                }
            } else {
                pdf.newPage();
            }
            p.drawImage(QPointF(0, 0), img);
            if (extras) {
                const QString png =
                    previa.paginas.size() == 1 ? base + ".png" : base + QStringLiteral("-%1.png").arg(i + 1);
                if (!img.save(png)) setErrorString(QStringLiteral("Falha ao gravar %1").arg(png));
            }
        }
        if (p.isActive()) p.end();
    }

    void desenhar(const QString& linha) {
        const QFontMetricsF fm(painter.font(), printer.get());
        const qreal altura = fm.lineSpacing();
        const qreal pagina = printer->pageLayout().paintRectPixels(printer->resolution()).height();
        if (y > 0 && y + altura > pagina) {
            printer->newPage();
            y = 0;
        }
        painter.drawText(QPointF(0, y + fm.ascent()), linha);
        y += altura;
    }

    QString cfgPdf;
    int dpi;
    QString arquivo;
    QByteArray recebido;
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    qreal y = 0;
};

// Every program that links the drawing part prints on the system printer as before.
[[maybe_unused]] const bool instalada = [] {
    PortaImpressao::setFabricaImpressoraSistema(
        [](const QString& pdf, int dpi) { return std::make_unique<DispositivoImpressoraSistema>(pdf, dpi); });
    return true;
}();

} // namespace
