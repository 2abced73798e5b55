#include "labels/PortaImpressao.h"

#include "module/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QStringDecoder>

namespace PortaImpressao {

namespace {

FabricaDispositivo& fabrica() {
    static FabricaDispositivo f;
    return f;
}

// The system printer as a device: opening starts a print job, every written
// line is drawn as one text line, closing ends the job. With the setting
// printer/system_printer_pdf the same job goes to that PDF file instead.
class DispositivoImpressoraSistema : public QIODevice {
public:
    ~DispositivoImpressoraSistema() override { close(); }

    bool open(OpenMode mode) override {
        const QString pdf = arquivoPdf();
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!pdf.isEmpty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
        }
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
        return QIODevice::open(mode);
    }

    void close() override {
        if (!isOpen()) return;
        if (!pendente.isEmpty()) desenhar(pendente);
        pendente.clear();
        if (!painter.end()) setErrorString(QStringLiteral("Falha ao encerrar o documento de impressão"));
        printer.reset();
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        pendente += decoder.decode(QByteArrayView(data, len));
        int nl;
        while ((nl = int(pendente.indexOf('\n'))) >= 0) {
            QString linha = pendente.left(nl);
            if (linha.endsWith('\r')) linha.chop(1);
            desenhar(linha);
            pendente.remove(0, nl + 1);
        }
        return len;
    }

private:
    // The PDF that stands in for the printer: the configured file, or, when the
    // setting names a folder, a new numbered file there for every print job.
    static QString arquivoPdf() {
        const QString cfg = Settings::text(QStringLiteral("printer/system_printer_pdf"));
        if (cfg.isEmpty()) return cfg;
        if (!cfg.endsWith('/') && !cfg.endsWith('\\') && !QFileInfo(cfg).isDir()) return cfg;
        const QDir pasta(cfg);
        for (int n = 1;; ++n) {
            const QString nome = pasta.filePath(QStringLiteral("impressao-%1.pdf").arg(n, 4, 10, QChar('0')));
            if (!QFileInfo::exists(nome)) return nome;
        }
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

    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    QStringDecoder decoder{QStringDecoder::Utf8};
    QString pendente;
    qreal y = 0;
};

} // namespace

bool ehImpressoraSistema(const QString& porta, bool prnEhImpressora) {
    return porta == ImpressoraSistema || (prnEhImpressora && porta == QLatin1String("PRN"));
}

QByteArray paraAnsi(const QString& texto) {
    // Code points of 0x80..0x9F in Windows-1252; the rest of 0x00..0xFF is Latin-1.
    static const char16_t alto[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(texto.size());
    for (int i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        char b = '?';
        for (int k = 0; k < 32; ++k)
            if (alto[k] != 0 && alto[k] == c) {
                b = char(0x80 + k);
                break;
            }
        // A surrogate pair is one character: one "?" for both halves.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) ++i;
        out.append(b);
    }
    return out;
}

QString aparaControles(const QString& texto) {
    int ini = 0, fim = int(texto.size());
    while (ini < fim && texto[ini].unicode() <= 0x20)
        ++ini;
    while (fim > ini && texto[fim - 1].unicode() <= 0x20)
        --fim;
    return texto.mid(ini, fim - ini);
}

void setFabricaDispositivo(FabricaDispositivo f) {
    fabrica() = std::move(f);
}

Saida::Saida(const QString& p, Codificacao c, bool prnEhImpressora) : porta(p), cod(c) {
    sistema = ehImpressoraSistema(porta, prnEhImpressora);
    if (sistema) {
        dev = std::make_unique<DispositivoImpressoraSistema>();
        return;
    }
    if (fabrica()) {
        try {
            dev = fabrica()(porta);
        } catch (const std::exception& e) {
            throw ErroPorta(ErroPorta::Etapa::Preparar, QString::fromUtf8(e.what()));
        }
    }
    if (!dev) {
        if (porta.isEmpty())
            throw ErroPorta(ErroPorta::Etapa::Preparar, QStringLiteral("Porta de impressão não informada"));
        dev = std::make_unique<QFile>(porta);
    }
}

Saida::~Saida() {
    if (dev && dev->isOpen()) dev->close();
}

void Saida::abrir() {
    // Unbuffered: a refused write fails in the write, not later in the close.
    if (!dev->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw ErroPorta(ErroPorta::Etapa::Abrir, dev->errorString());
}

void Saida::escrever(const QString& texto) {
    const QByteArray bytes = (sistema || cod == Codificacao::Utf8) ? texto.toUtf8() : paraAnsi(texto);
    // A device may take part of the bytes; what is left is written again until it refuses.
    for (qint64 feito = 0; feito < bytes.size();) {
        const qint64 n = dev->write(bytes.constData() + feito, bytes.size() - feito);
        if (n <= 0) throw ErroPorta(ErroPorta::Etapa::Escrever, dev->errorString());
        feito += n;
    }
    // Push buffered bytes out now, so a device that refuses them fails here.
    if (auto* f = qobject_cast<QFileDevice*>(dev.get()); f && !f->flush())
        throw ErroPorta(ErroPorta::Etapa::Escrever, f->errorString());
}

void Saida::fechar() {
    if (!dev->isOpen()) return;
    if (auto* f = qobject_cast<QFileDevice*>(dev.get())) {
        f->close();
        if (f->error() != QFileDevice::NoError) throw ErroPorta(ErroPorta::Etapa::Fechar, f->errorString());
        return;
    }
    // Other devices report a failed close through a new error text.
    const QString antes = dev->errorString();
    dev->close();
    if (dev->errorString() != antes) throw ErroPorta(ErroPorta::Etapa::Fechar, dev->errorString());
}

} // namespace PortaImpressao

void EnviarParaImpressora(const QString& Texto, const QString& Porta) {
    using namespace PortaImpressao;
    if (aparaControles(Texto).isEmpty()) return;
    std::unique_ptr<Saida> saida;
    try {
        saida = std::make_unique<Saida>(Porta, Codificacao::Utf8);
    } catch (const std::exception&) {
        throw AppError(QStringLiteral("Problemas ao abrir conexão com a porta ") + Porta +
                       QStringLiteral(" da impressora !"));
    }
    try {
        saida->abrir();
    } catch (const std::exception&) {
        throw AppError(QStringLiteral("Problemas ao abrir a porta ") + Porta +
                       QStringLiteral(" da impressora !"));
    }
    bool escreveu = true;
    try {
        saida->escrever(Texto + QStringLiteral("\r\n"));
    } catch (const std::exception&) {
        escreveu = false;
    }
    // Closing is attempted after a failed write too; its failure is the one reported.
    try {
        saida->fechar();
    } catch (const std::exception&) {
        throw AppError(QStringLiteral("Problemas ao fechar a conexão com a impressora !"));
    }
    if (!escreveu) throw AppError(QStringLiteral("Problemas ao enviar dados para a impressora !"));
}
