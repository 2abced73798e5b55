#include "labels/PreviaZpl.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStringDecoder>
#include <QTransform>
#include <cmath>
#include <memory>
#include <optional>
#include <zint.h>

namespace PreviaZpl {

namespace {

// The scalable font stands in for the printer's (a bold condensed sans); the
// bitmap fonts for a monospaced one.
QString familia(bool mono) {
    static const QString sans = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"));
        const QStringList f = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return f.isEmpty() ? QStringLiteral("DejaVu Sans") : f.first();
    }();
    static const QString monoFam = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        const QStringList f = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return f.isEmpty() ? QStringLiteral("DejaVu Sans Mono") : f.first();
    }();
    return mono ? monoFam : sans;
}

QFont fonte(bool mono, int alturaPx) {
    QFont f(familia(mono));
    f.setPixelSize(qMax(1, alturaPx));
    f.setBold(!mono);
    // A thermal head prints whole dots: no grey edges, and barcode readers see what a printer makes.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int numero(const QStringList& p, int i, int def) {
    if (i >= p.size()) return def;
    bool ok = false;
    const double v = p[i].trimmed().toDouble(&ok);
    return ok ? int(std::lround(v)) : def;
}

double real(const QStringList& p, int i, double def) {
    if (i >= p.size()) return def;
    bool ok = false;
    const double v = p[i].trimmed().toDouble(&ok);
    return ok ? v : def;
}

QChar letra(const QStringList& p, int i, QChar def) {
    if (i >= p.size() || p[i].trimmed().isEmpty()) return def;
    return p[i].trimmed().at(0).toUpper();
}

int angulo(QChar o) {
    switch (o.unicode()) {
    case 'R':
        return 90;
    case 'I':
        return 180;
    case 'B':
        return 270;
    default:
        return 0;
    }
}

// Hex graphic data (ASCII hex with the printer's compression) to rows of bytes.
QByteArray descomprimirHex(const QString& dados, int bytesPorLinha, int totalBytes) {
    QByteArray out;
    if (bytesPorLinha <= 0) return out;
    const int nibblesLinha = bytesPorLinha * 2;
    QByteArray linha, anterior;
    auto fecharLinha = [&](char preencher) {
        while (linha.size() < nibblesLinha)
            linha.append(preencher);
        linha.truncate(nibblesLinha);
        out += QByteArray::fromHex(linha);
        anterior = linha;
        linha.clear();
    };
    int repeticao = 0;
    for (const QChar qc : dados) {
        const char c = char(qc.unicode() < 128 ? qc.unicode() : 0);
        if (c >= 'G' && c <= 'Y') {
            repeticao += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            repeticao += (c - 'g' + 1) * 20;
        } else if (c == ',') {
            fecharLinha('0');
            repeticao = 0;
        } else if (c == '!') {
            fecharLinha('F');
            repeticao = 0;
        } else if (c == ':') {
            linha = anterior.isEmpty() ? QByteArray(nibblesLinha, '0') : anterior;
            fecharLinha('0');
            repeticao = 0;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            linha.append(QByteArray(qMax(1, repeticao), c));
            repeticao = 0;
            while (linha.size() >= nibblesLinha) {
                const QByteArray resto = linha.mid(nibblesLinha);
                linha.truncate(nibblesLinha);
                fecharLinha('0');
                linha = resto;
            }
        }
        if (totalBytes > 0 && out.size() >= totalBytes) break;
    }
    if (!linha.isEmpty()) fecharLinha('0');
    if (totalBytes > 0) out.truncate(totalBytes);
    return out;
}

// ":Z64:" (zlib) and ":B64:" encodings of graphic data, with their CRC suffix.
std::optional<QByteArray> decodificarBase64(const QString& dados, int total) {
    const bool z = dados.startsWith(QLatin1String(":Z64:"));
    if (!z && !dados.startsWith(QLatin1String(":B64:"))) return std::nullopt;
    QString corpo = dados.mid(5);
    const int crc = int(corpo.lastIndexOf(':'));
    if (crc >= 0) corpo.truncate(crc);
    QByteArray bytes = QByteArray::fromBase64(corpo.toLatin1());
    if (!z) return bytes;
    // qUncompress wants the expected size in front, big endian.
    QByteArray com(4, 0);
    const quint32 n = quint32(qMax(total, 1));
    com[0] = char(n >> 24);
    com[1] = char(n >> 16);
    com[2] = char(n >> 8);
    com[3] = char(n);
    return qUncompress(com + bytes);
}

QImage imagemBits(const QByteArray& bits, int bytesPorLinha) {
    if (bytesPorLinha <= 0 || bits.isEmpty()) return QImage();
    const int linhas = int(bits.size()) / bytesPorLinha;
    QImage img(bytesPorLinha * 8, linhas, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < linhas; ++y)
        memcpy(img.scanLine(y), bits.constData() + y * bytesPorLinha, size_t(bytesPorLinha));
    return img;
}

// Graphic names as the printer keeps them: device "R:" when none, ".GRF" when no extension.
QString nomeGrafico(QString n) {
    n = n.trimmed().toUpper();
    if (!n.contains(':')) n = QStringLiteral("R:") + n;
    if (!n.section(':', 1).contains('.')) n += QStringLiteral(".GRF");
    return n;
}

struct Comando {
    QChar prefixo; // '^' or '~'
    QString codigo;
    QString parametros;
};

// Splits a ZPL text into commands. Field data runs up to the next caret;
// other parameters up to the next caret or tilde. Line breaks between
// commands mean nothing.
QList<Comando> comandos(const QString& zpl) {
    QList<Comando> out;
    const int n = int(zpl.size());
    int i = 0;
    while (i < n) {
        const QChar c = zpl[i];
        if (c != '^' && c != '~') {
            ++i;
            continue;
        }
        Comando cmd;
        cmd.prefixo = c;
        int j = i + 1;
        if (j < n) cmd.codigo += zpl[j++].toUpper();
        // ^A takes its font as the second letter (^A0, ^AB); ^A@ is its own.
        if (j < n && !(cmd.codigo == QLatin1String("A") && zpl[j] != '@')) cmd.codigo += zpl[j++].toUpper();
        const bool dados =
            c == '^' && (cmd.codigo == QLatin1String("FD") || cmd.codigo == QLatin1String("FV") ||
                         cmd.codigo == QLatin1String("FX"));
        int k = j;
        while (k < n && zpl[k] != '^' && (dados || zpl[k] != '~'))
            ++k;
        QString p = zpl.mid(j, k - j);
        p.remove('\r');
        p.remove('\n');
        cmd.parametros = p;
        out << cmd;
        i = k;
    }
    return out;
}

// Commands with nothing to draw: printer settings, comments, queries.
const QSet<QString>& semEfeito() {
    static const QSet<QString> s = {"^FX", "^MM", "^MN", "^MT", "^MD", "~SD", "^PR", "~TA", "^XB", "^JZ",
                                    "~HS", "~HI", "~HM", "~JS", "^JU", "^PF", "~PS", "~JR", "^MF", "^FS"};
    return s;
}

struct Campo {
    int x = 0, y = 0;
    bool ft = false; // ^FT: the origin is the baseline (text) or the bottom (barcodes, graphics)
    bool temOrigem = false;
    // Font
    QChar nomeFonte = '0';
    QChar orientacao = 'N';
    int alturaFonte = 0, larguraFonte = 0;
    bool fonteDefinida = false;
    // Block
    bool bloco = false;
    int larguraBloco = 0, linhasBloco = 1, espacoBloco = 0, recuo = 0;
    QChar justificacao = 'L';
    bool reverso = false;
    QChar indicadorHex;
    // Barcode
    QString codigoBarras; // "BC", "B3", ...
    QStringList paramsBarras;
    // Graphic shape
    QString forma; // "GB", "GC", "GD", "XG", "GF"
    QStringList paramsForma;
    QString dados;
    bool temDados = false;
};

class Renderizador {
public:
    Renderizador(int dpi, Graficos* graficos) : dpi(dpi), graficos(graficos ? graficos : &locais) {}

    TPreviaEtiqueta executar(const QString& zpl) {
        TPreviaEtiqueta r;
        r.dpi = dpi;
        for (const Comando& c : comandos(zpl))
            aplicar(c, r);
        if (emFormato) fecharFormato(r); // a format without ^XZ still shows
        for (const QString& a : avisos)
            r.avisos << a;
        return r;
    }

private:
    void aviso(const QString& a) {
        if (!avisos.contains(a)) avisos << a;
    }

    void iniciarFormato() {
        emFormato = true;
        campo = Campo{};
        lhX = lhY = 0;
        larguraEtiqueta = 0;
        comprimento = 0;
        reversoEtiqueta = false;
        fundoMaximo = 0;
        tela = QImage();
    }

    // The label's canvas, made at the first field: ^PW and ^LL come before any field.
    // Without them, 4 inches wide and up to 8 inches long (cut to what was drawn).
    QImage& canvas() {
        if (tela.isNull()) {
            tela = QImage(larguraEtiqueta > 0 ? larguraEtiqueta : dpi * 4,
                          comprimento > 0 ? comprimento : dpi * 8, QImage::Format_RGB32);
            tela.fill(Qt::white);
        }
        return tela;
    }

    void fecharFormato(TPreviaEtiqueta& r) {
        emFormato = false;
        canvas();
        const int w = larguraEtiqueta > 0 ? larguraEtiqueta : dpi * 4;
        const int h = comprimento > 0 ? comprimento : qMax(dpi, fundoMaximo + dpi / 10);
        QImage img = tela.copy(0, 0, w, h); // outside the canvas: white
        if (reversoEtiqueta) img.invertPixels();
        r.paginas << img;
        r.copias = copias;
    }

    QString decodificarHex(const QString& t, QChar ind) const {
        QByteArray bytes;
        for (int i = 0; i < t.size(); ++i) {
            if (t[i] == ind && i + 2 < t.size()) {
                bool ok = false;
                const int v = t.mid(i + 1, 2).toInt(&ok, 16);
                if (ok) {
                    bytes.append(char(v));
                    i += 2;
                    continue;
                }
            }
            bytes += t[i].unicode() < 0x80 ? QByteArray(1, char(t[i].unicode())) : QString(t[i]).toUtf8();
        }
        if (codigoCaracteres >= 28 && codigoCaracteres <= 30) return QString::fromUtf8(bytes);
        return QString::fromLatin1(bytes);
    }

    void aplicar(const Comando& c, TPreviaEtiqueta& r) {
        const QString nome = QString(c.prefixo) + c.codigo;
        const QStringList p = c.parametros.split(',');
        if (nome == QLatin1String("~DG")) {
            carregarDg(c.parametros);
            return;
        }
        if (nome == QLatin1String("^XA")) {
            iniciarFormato();
            return;
        }
        if (!emFormato) {
            if (!semEfeito().contains(nome))
                aviso(QStringLiteral("%1 fora de um formato ^XA...^XZ").arg(nome));
            return;
        }
        if (nome == QLatin1String("^XZ")) {
            fecharFormato(r);
        } else if (nome == QLatin1String("^CI")) {
            codigoCaracteres = numero(p, 0, 0);
        } else if (nome == QLatin1String("^PW")) {
            larguraEtiqueta = numero(p, 0, 0);
        } else if (nome == QLatin1String("^LL")) {
            comprimento = numero(p, 0, 0);
        } else if (nome == QLatin1String("^LH")) {
            lhX = numero(p, 0, 0);
            lhY = numero(p, 1, 0);
        } else if (nome == QLatin1String("^LR")) {
            reversoCampos = letra(p, 0, 'N') == 'Y';
        } else if (nome == QLatin1String("^FO") || nome == QLatin1String("^FT")) {
            campo.x = numero(p, 0, 0) + lhX;
            campo.y = numero(p, 1, 0) + lhY;
            campo.ft = nome == QLatin1String("^FT");
            campo.temOrigem = true;
        } else if (nome == QLatin1String("^FW")) {
            orientacaoPadrao = letra(p, 0, 'N');
        } else if (nome == QLatin1String("^A") || nome == QLatin1String("^A@")) {
            // "^A0N,30,20": the font letter comes first, then the orientation opens the parameters.
            QStringList q = p;
            if (nome == QLatin1String("^A")) {
                campo.nomeFonte = c.parametros.isEmpty() ? QChar('0') : c.parametros[0].toUpper();
                q = c.parametros.mid(1).split(',');
            } else {
                campo.nomeFonte = '0';
            }
            campo.orientacao = letra(q, 0, orientacaoPadrao);
            campo.alturaFonte = numero(q, 1, 0);
            campo.larguraFonte = numero(q, 2, 0);
            campo.fonteDefinida = true;
            if (nome == QLatin1String("^A@") && q.size() > 3 && !q[3].trimmed().isEmpty())
                aviso(QStringLiteral("^A@ %1: fonte da impressora desenhada com a fonte escalável")
                          .arg(q[3].trimmed()));
        } else if (nome == QLatin1String("^CF")) {
            fontePadrao = letra(p, 0, fontePadrao);
            alturaPadrao = numero(p, 1, alturaPadrao);
            larguraPadrao = numero(p, 2, p.size() > 1 && !p[1].trimmed().isEmpty() ? 0 : larguraPadrao);
        } else if (nome == QLatin1String("^FB")) {
            campo.bloco = true;
            campo.larguraBloco = numero(p, 0, 0);
            campo.linhasBloco = qMax(1, numero(p, 1, 1));
            campo.espacoBloco = numero(p, 2, 0);
            campo.justificacao = letra(p, 3, 'L');
            campo.recuo = numero(p, 4, 0);
        } else if (nome == QLatin1String("^FR")) {
            campo.reverso = true;
        } else if (nome == QLatin1String("^FH")) {
            campo.indicadorHex = c.parametros.trimmed().isEmpty() ? QChar('_') : c.parametros.trimmed()[0];
        } else if (nome == QLatin1String("^BY")) {
            moduloBarras = qMax(1, numero(p, 0, moduloBarras));
            razaoBarras = real(p, 1, razaoBarras);
            alturaBarras = numero(p, 2, alturaBarras);
        } else if (QStringList{"^BC", "^B3", "^BE", "^BU", "^B2", "^BQ", "^BX", "^B7"}.contains(nome)) {
            campo.codigoBarras = c.codigo;
            campo.paramsBarras = p;
        } else if (QStringList{"^GB", "^GC", "^GD", "^XG", "^GF"}.contains(nome)) {
            campo.forma = c.codigo;
            campo.paramsForma = nome == QLatin1String("^GF") ? QStringList{c.parametros} : p;
            if (nome == QLatin1String("^XG") || nome == QLatin1String("^GF")) campo.temDados = true;
        } else if (nome == QLatin1String("^FD") || nome == QLatin1String("^FV")) {
            campo.dados = c.parametros;
            campo.temDados = true;
        } else if (nome == QLatin1String("^FS")) {
            desenharCampo();
            campo = Campo{};
        } else if (nome == QLatin1String("^PQ")) {
            copias = qMax(1, numero(p, 0, 1));
        } else if (!semEfeito().contains(nome)) {
            aviso(QStringLiteral("%1 não suportado na pré-visualização").arg(nome));
        }
    }

    void carregarDg(const QString& params) {
        // d:o.x,t,w,data
        const QStringList p = params.split(',');
        if (p.size() < 4) {
            aviso(QStringLiteral("~DG incompleto"));
            return;
        }
        const int total = numero(p, 1, 0), porLinha = numero(p, 2, 0);
        const QString dados = p.mid(3).join(',');
        QByteArray bits;
        if (auto b = decodificarBase64(dados, total))
            bits = *b;
        else
            bits = descomprimirHex(dados, porLinha, total);
        const QImage img = imagemBits(bits, porLinha);
        if (img.isNull()) {
            aviso(QStringLiteral("~DG %1: gráfico inválido").arg(p[0].trimmed()));
            return;
        }
        graficos->insert(nomeGrafico(p[0]), img);
    }

    // Where the field's unrotated box (w x h) goes on the label; for ^FT,
    // baseline is the distance from the box's top to the point the origin names.
    QTransform posicao(QChar orient, double w, double h, double baseline) const {
        QTransform t;
        const int a = angulo(orient);
        if (campo.ft) {
            t.translate(campo.x, campo.y);
            t.rotate(a);
            t.translate(0, -baseline);
            return t;
        }
        switch (a) {
        case 90:
            t.translate(campo.x + h, campo.y);
            break;
        case 180:
            t.translate(campo.x + w, campo.y + h);
            break;
        case 270:
            t.translate(campo.x, campo.y + w);
            break;
        default:
            t.translate(campo.x, campo.y);
        }
        t.rotate(a);
        return t;
    }

    void marcarFundo(const QTransform& t, double w, double h) {
        const QRectF caixa = t.mapRect(QRectF(0, 0, w, h));
        fundoMaximo = qMax(fundoMaximo, int(std::ceil(caixa.bottom())));
    }

    // A painter on the label, XOR for reversed fields.
    std::unique_ptr<QPainter> pintor(const QTransform& t) {
        auto p = std::make_unique<QPainter>(&canvas());
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::TextAntialiasing, false);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        p->setTransform(t);
        if (campo.reverso || reversoCampos) {
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->setPen(Qt::white);
            p->setBrush(Qt::white);
            xor_ = true;
        } else {
            p->setPen(Qt::black);
            p->setBrush(Qt::black);
            xor_ = false;
        }
        return p;
    }

    void desenharCampo() {
        if (!campo.forma.isEmpty()) {
            desenharForma();
            return;
        }
        if (!campo.temDados) return;
        QString texto = campo.dados;
        if (!campo.indicadorHex.isNull()) texto = decodificarHex(texto, campo.indicadorHex);
        if (!campo.codigoBarras.isEmpty()) {
            desenharBarras(texto);
            return;
        }
        desenharTexto(texto);
    }

    // The font of a text field: its own, or ^CF's.
    void medidasFonte(QChar& nome, int& h, int& w, bool& mono) const {
        nome = campo.fonteDefinida ? campo.nomeFonte : fontePadrao;
        h = campo.fonteDefinida ? campo.alturaFonte : alturaPadrao;
        w = campo.fonteDefinida ? campo.larguraFonte : larguraPadrao;
        // Bitmap fonts: their base cell, scaled by whole multiples like the printer's.
        mono = nome != '0' && !nome.isDigit();
        if (h <= 0 && w <= 0) {
            h = 9;
            w = nome == '0' ? 9 : 5;
        }
        if (h <= 0) h = mono ? w * 9 / 5 : w;
        if (w <= 0) w = mono ? h * 5 / 9 : h;
    }

    void desenharTexto(const QString& texto) {
        QChar nome;
        int h = 0, w = 0;
        bool mono = false;
        medidasFonte(nome, h, w, mono);
        const QChar orient = campo.fonteDefinida ? campo.orientacao : orientacaoPadrao;
        const QFont f = fonte(mono, h);
        const QFontMetricsF fm(f);
        // Horizontal scale: the character width the field asks for against the font's own.
        const double larguraNatural = mono ? fm.horizontalAdvance('M') : h * 0.62;
        const double sx = larguraNatural > 0 ? (mono ? w / larguraNatural : (double(w) / h)) : 1.0;

        QStringList linhas;
        if (campo.bloco) {
            linhas = quebrarLinhas(texto, fm, sx);
        } else {
            linhas << texto;
        }
        const double alturaLinha = h + campo.espacoBloco;
        const double larguraCaixa = campo.bloco ? campo.larguraBloco : fm.horizontalAdvance(texto) * sx;
        const double alturaCaixa = campo.bloco ? alturaLinha * linhas.size() - campo.espacoBloco : h;
        const double ascent = fm.ascent();
        // ^FT with a block names the baseline of its last line.
        const double baseline = campo.bloco ? alturaCaixa - h + ascent : ascent;
        const QTransform t = posicao(orient, larguraCaixa, alturaCaixa, baseline);
        marcarFundo(t, larguraCaixa, alturaCaixa);
        auto p = pintor(t);
        p->setFont(f);
        for (int i = 0; i < linhas.size(); ++i) {
            const QString& l = linhas[i];
            const double lw = fm.horizontalAdvance(l) * sx;
            double x = 0;
            if (campo.bloco) {
                if (campo.justificacao == 'C') x = (campo.larguraBloco - lw) / 2;
                if (campo.justificacao == 'R') x = campo.larguraBloco - lw;
                if (i > 0 && campo.justificacao == 'L') x = campo.recuo;
            }
            p->save();
            p->translate(x, i * alturaLinha + ascent);
            p->scale(sx, 1);
            p->drawText(QPointF(0, 0), l);
            p->restore();
        }
    }

    QStringList quebrarLinhas(const QString& texto, const QFontMetricsF& fm, double sx) const {
        QStringList linhas;
        // "\&" breaks a line inside a block.
        for (const QString& paragrafo : texto.split(QStringLiteral("\\&"))) {
            QString atual;
            for (const QString& palavra : paragrafo.split(' ')) {
                const QString tentativa = atual.isEmpty() ? palavra : atual + ' ' + palavra;
                if (!atual.isEmpty() && fm.horizontalAdvance(tentativa) * sx > campo.larguraBloco) {
                    linhas << atual;
                    atual = palavra;
                } else {
                    atual = tentativa;
                }
            }
            linhas << atual;
        }
        // Lines past the block's count print over its last line; the preview keeps the first ones.
        while (linhas.size() > campo.linhasBloco)
            linhas.removeLast();
        return linhas;
    }

    void desenharForma() {
        const QStringList& p = campo.paramsForma;
        if (campo.forma == QLatin1String("XG")) {
            desenharGrafico(p);
            return;
        }
        if (campo.forma == QLatin1String("GF")) {
            desenharCampoGrafico(p.value(0));
            return;
        }
        const QChar cor = letra(p, campo.forma == QLatin1String("GC") ? 2 : 3, 'B');
        auto preparar = [&](double w, double h) {
            const QTransform t = posicao('N', w, h, h);
            marcarFundo(t, w, h);
            auto pt = pintor(t);
            pt->setPen(Qt::NoPen);
            if (cor == 'W' && !xor_) pt->setBrush(Qt::white);
            return pt;
        };
        if (campo.forma == QLatin1String("GB")) {
            const int t = qMax(1, numero(p, 2, 1));
            const int w = qMax(t, numero(p, 0, 1)), h = qMax(t, numero(p, 1, 1));
            const int arred = qBound(0, numero(p, 4, 0), 8);
            auto pt = preparar(w, h);
            const double raio = arred * qMin(w, h) / 16.0;
            QPainterPath caminho;
            caminho.setFillRule(Qt::OddEvenFill);
            caminho.addRoundedRect(QRectF(0, 0, w, h), raio, raio);
            if (2 * t < qMin(w, h)) {
                const double ri = qMax(0.0, raio - t);
                caminho.addRoundedRect(QRectF(t, t, w - 2 * t, h - 2 * t), ri, ri);
            }
            pt->drawPath(caminho);
        } else if (campo.forma == QLatin1String("GC")) {
            const int d = qMax(3, numero(p, 0, 3));
            const int t = qBound(1, numero(p, 1, 1), d / 2 + 1);
            auto pt = preparar(d, d);
            QPainterPath caminho;
            caminho.setFillRule(Qt::OddEvenFill);
            caminho.addEllipse(QRectF(0, 0, d, d));
            if (2 * t < d) caminho.addEllipse(QRectF(t, t, d - 2 * t, d - 2 * t));
            pt->drawPath(caminho);
        } else if (campo.forma == QLatin1String("GD")) {
            const int t = qMax(1, numero(p, 2, 1));
            const int w = qMax(t, numero(p, 0, t)), h = qMax(t, numero(p, 1, t));
            const QChar o = letra(p, 4, 'R');
            auto pt = preparar(w, h);
            QPolygonF poligono;
            if (o == 'L' || o == '\\')
                poligono << QPointF(0, 0) << QPointF(t, 0) << QPointF(w, h) << QPointF(w - t, h);
            else
                poligono << QPointF(0, h) << QPointF(w - t, 0) << QPointF(w, 0) << QPointF(t, h);
            pt->drawPolygon(poligono);
        }
    }

    void colocarImagem(const QImage& img, double mx, double my) {
        const double w = img.width() * mx, h = img.height() * my;
        const QTransform t = posicao('N', w, h, h);
        marcarFundo(t, w, h);
        auto pt = pintor(t);
        QImage mono = img.convertToFormat(QImage::Format_ARGB32);
        // Only the black dots print; white ones leave the label as it is.
        for (int y = 0; y < mono.height(); ++y) {
            auto* linha = reinterpret_cast<QRgb*>(mono.scanLine(y));
            for (int x = 0; x < mono.width(); ++x)
                linha[x] = qGray(linha[x]) < 128 ? (xor_ ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255))
                                                 : qRgba(0, 0, 0, 0);
        }
        pt->drawImage(QRectF(0, 0, w, h), mono);
    }

    void desenharGrafico(const QStringList& p) {
        const QString nome = nomeGrafico(p.value(0));
        const int mx = qBound(1, numero(p, 1, 1), 10), my = qBound(1, numero(p, 2, 1), 10);
        auto it = graficos->constFind(nome);
        if (it == graficos->constEnd()) {
            // Printers also find a graphic on any device.
            const QString semDispositivo = nome.section(':', 1);
            for (auto j = graficos->constBegin(); j != graficos->constEnd(); ++j)
                if (j.key().section(':', 1) == semDispositivo) it = j;
        }
        if (it == graficos->constEnd()) {
            aviso(QStringLiteral("^XG %1: gráfico não carregado na impressora (envie o GRF)").arg(nome));
            return;
        }
        colocarImagem(it.value(), mx, my);
    }

    void desenharCampoGrafico(const QString& params) {
        // a,b,c,d,data
        const QStringList p = params.split(',');
        const QChar tipo = letra(p, 0, 'A');
        const int total = numero(p, 2, numero(p, 1, 0)), porLinha = numero(p, 3, 0);
        const QString dados = p.mid(4).join(',');
        QByteArray bits;
        if (auto b = decodificarBase64(dados, total))
            bits = *b;
        else if (tipo == 'A')
            bits = descomprimirHex(dados, porLinha, total);
        else {
            aviso(QStringLiteral("^GF%1 não suportado na pré-visualização").arg(tipo));
            return;
        }
        const QImage img = imagemBits(bits, porLinha);
        if (img.isNull()) {
            aviso(QStringLiteral("^GF: gráfico inválido"));
            return;
        }
        colocarImagem(img, 1, 1);
    }

    // Strips Code 128 subset invocations (">:", ">;", ">5", ...) that the printer reads, not encodes.
    static QString semInvocacoes(const QString& d) {
        QString out;
        for (int i = 0; i < d.size(); ++i) {
            if (d[i] == '>' && i + 1 < d.size()) {
                const QChar n = d[i + 1];
                if (n == '>') {
                    out += '>';
                    ++i;
                    continue;
                }
                if (QStringLiteral(":;<=0123456789").contains(n)) {
                    ++i;
                    continue;
                }
            }
            out += d[i];
        }
        return out;
    }

    void desenharBarras(QString texto) {
        const QStringList& p = campo.paramsBarras;
        const QString& tipo = campo.codigoBarras;
        const QChar orient = letra(p, 0, orientacaoPadrao);
        std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
        s->show_hrt = 0;
        s->scale = 0.5f; // one pixel per module
        s->whitespace_width = 0;
        s->border_width = 0;
        s->input_mode = UNICODE_MODE;
        bool linear = true;
        int altura = alturaBarras;
        bool legenda = false, acima = false;
        int modulo = moduloBarras;
        if (tipo == QLatin1String("BC")) {
            s->symbology = BARCODE_CODE128;
            altura = numero(p, 1, alturaBarras);
            legenda = letra(p, 2, 'Y') == 'Y';
            acima = letra(p, 3, 'N') == 'Y';
            texto = semInvocacoes(texto);
        } else if (tipo == QLatin1String("B3")) {
            s->symbology = BARCODE_CODE39;
            if (letra(p, 1, 'N') == 'Y') s->option_2 = 1;
            altura = numero(p, 2, alturaBarras);
            legenda = letra(p, 3, 'Y') == 'Y';
            acima = letra(p, 4, 'N') == 'Y';
        } else if (tipo == QLatin1String("BE")) {
            s->symbology = BARCODE_EANX;
            altura = numero(p, 1, alturaBarras);
            legenda = letra(p, 2, 'Y') == 'Y';
            acima = letra(p, 3, 'N') == 'Y';
            texto = texto.left(12);
        } else if (tipo == QLatin1String("BU")) {
            s->symbology = BARCODE_UPCA;
            altura = numero(p, 1, alturaBarras);
            legenda = letra(p, 2, 'Y') == 'Y';
            acima = letra(p, 3, 'N') == 'Y';
            texto = texto.left(11);
        } else if (tipo == QLatin1String("B2")) {
            s->symbology = BARCODE_C25INTER;
            altura = numero(p, 1, alturaBarras);
            legenda = letra(p, 2, 'Y') == 'Y';
            acima = letra(p, 3, 'N') == 'Y';
            if (letra(p, 4, 'N') == 'Y') s->option_2 = 1;
        } else if (tipo == QLatin1String("BQ")) {
            s->symbology = BARCODE_QRCODE;
            linear = false;
            modulo = qBound(1, numero(p, 2, dpi >= 300 ? 3 : 2), 10);
            // Field data: error correction level, input mode, comma, then the data.
            static const QString niveis = QStringLiteral("LMQH");
            QChar nivel = 'M';
            const int virgula = int(texto.indexOf(','));
            if (virgula >= 0 && virgula <= 3) {
                const QString cab = texto.left(virgula);
                if (!cab.isEmpty() && niveis.contains(cab[0].toUpper())) nivel = cab[0].toUpper();
                texto = texto.mid(virgula + 1);
                if (cab.size() > 1 && cab[1].toUpper() == 'M' && !texto.isEmpty()) {
                    // Manual input: a type letter ("B" with a 4-digit count) before the data.
                    texto = texto[0].toUpper() == 'B' ? texto.mid(5) : texto.mid(1);
                }
            }
            s->option_1 = int(niveis.indexOf(nivel)) + 1;
        } else if (tipo == QLatin1String("BX")) {
            s->symbology = BARCODE_DATAMATRIX;
            linear = false;
            modulo = qMax(1, numero(p, 1, moduloBarras * 2));
            const int q = numero(p, 2, 200);
            if (q != 0 && q != 200) aviso(QStringLiteral("^BX qualidade %1 desenhada como ECC 200").arg(q));
            s->option_3 = DM_SQUARE;
        } else if (tipo == QLatin1String("B7")) {
            s->symbology = BARCODE_PDF417;
            linear = false;
            const int seg = numero(p, 2, 0);
            if (seg > 0) s->option_1 = qBound(0, seg, 8);
            const int colunas = numero(p, 3, 0);
            if (colunas > 0) s->option_2 = qBound(1, colunas, 30);
            altura = qMax(1, numero(p, 1, alturaBarras)); // per row
        }
        const QByteArray bytes = texto.toUtf8();
        const int erro = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         int(bytes.size()));
        if (erro >= ZINT_ERROR || ZBarcode_Buffer(s.get(), 0) >= ZINT_ERROR || !s->bitmap) {
            aviso(QStringLiteral("^%1 com dados \"%2\": %3").arg(tipo, texto, QString::fromUtf8(s->errtxt)));
            return;
        }
        // The modules as a bitmap, one pixel each (rows of stacked codes repeated).
        QImage modulos(s->bitmap_width, s->bitmap_height, QImage::Format_RGB32);
        for (int y = 0; y < s->bitmap_height; ++y)
            for (int x = 0; x < s->bitmap_width; ++x) {
                const unsigned char* px = s->bitmap + 3 * (y * s->bitmap_width + x);
                modulos.setPixel(x, y, px[0] < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        if (linear) modulos = modulos.copy(0, 0, modulos.width(), 1);
        double largura = modulos.width() * modulo;
        double alturaBarra = linear                        ? altura
                             : tipo == QLatin1String("B7") ? double(altura) * qMax(1, s->rows)
                                                           : modulos.height() * modulo;
        const QFont f = fonte(false, qMax(12, modulo * 9));
        const QFontMetricsF fm(f);
        const double alturaLegenda = legenda ? fm.height() : 0;
        const double alturaTotal = alturaBarra + alturaLegenda;
        const double topoBarras = legenda && acima ? alturaLegenda : 0;
        // ^FT names the bottom of the bars.
        const QTransform t = posicao(orient, largura, alturaTotal, topoBarras + alturaBarra);
        marcarFundo(t, largura, alturaTotal);
        auto pt = pintor(t);
        QImage tinta(modulos.size(), QImage::Format_ARGB32);
        for (int y = 0; y < modulos.height(); ++y)
            for (int x = 0; x < modulos.width(); ++x)
                tinta.setPixel(x, y,
                               qGray(modulos.pixel(x, y)) < 128
                                   ? (xor_ ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255))
                                   : qRgba(0, 0, 0, 0));
        pt->drawImage(QRectF(0, topoBarras, largura, alturaBarra), tinta);
        if (legenda) {
            QString hrt = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
            if (hrt.isEmpty()) hrt = texto;
            pt->setFont(f);
            const double y = acima ? fm.ascent() : alturaBarra + fm.ascent();
            pt->drawText(QPointF((largura - fm.horizontalAdvance(hrt)) / 2, y), hrt);
        }
    }

    int dpi;
    Graficos locais;
    Graficos* graficos;
    QStringList avisos;
    QImage tela;
    bool emFormato = false;
    Campo campo;
    int lhX = 0, lhY = 0, larguraEtiqueta = 0, comprimento = 0, fundoMaximo = 0;
    bool reversoEtiqueta = false, reversoCampos = false, xor_ = false;
    QChar orientacaoPadrao = 'N';
    QChar fontePadrao = 'A';
    int alturaPadrao = 9, larguraPadrao = 5;
    int moduloBarras = 2, alturaBarras = 10;
    double razaoBarras = 3.0;
    int codigoCaracteres = 0;
    int copias = 1;
};

} // namespace

bool ehZpl(const QString& texto) {
    return texto.contains(QLatin1String("^XA"), Qt::CaseInsensitive);
}

TPreviaEtiqueta renderizar(const QString& zpl, int dpi, Graficos* graficos) {
    return Renderizador(dpi > 0 ? dpi : 203, graficos).executar(zpl);
}

TPreviaEtiqueta renderizarTexto(const QString& texto, int dpi) {
    TPreviaEtiqueta r;
    r.dpi = dpi > 0 ? dpi : 203;
    QStringList linhas = texto.split('\n');
    for (QString& l : linhas)
        if (l.endsWith('\r')) l.chop(1);
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    // A 10-point monospaced font, as a line printer or a text-mode label printer prints.
    const QFont f = fonte(true, int(std::lround(10.0 / 72.0 * r.dpi)));
    const QFontMetricsF fm(f);
    const int margem = r.dpi / 8;
    int colunas = 1;
    for (const QString& l : linhas)
        colunas = qMax(colunas, int(l.size()));
    const int w = int(std::ceil(colunas * fm.horizontalAdvance('M'))) + 2 * margem;
    const int h = int(std::ceil(qMax<qsizetype>(1, linhas.size()) * fm.lineSpacing())) + 2 * margem;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(f);
    p.setPen(Qt::black);
    for (int i = 0; i < linhas.size(); ++i)
        p.drawText(QPointF(margem, margem + i * fm.lineSpacing() + fm.ascent()), linhas[i]);
    p.end();
    r.paginas << img;
    return r;
}

TPreviaEtiqueta renderizarEtiqueta(const QString& texto, int dpi, Graficos* graficos) {
    if (ehZpl(texto)) return renderizar(texto, dpi, graficos);
    if (graficos && texto.contains(QLatin1String("~DG"))) carregarGraficos(texto, *graficos);
    return renderizarTexto(texto, dpi);
}

void carregarGraficos(const QString& texto, Graficos& graficos) {
    renderizar(texto, 203, &graficos);
}

Graficos& memoriaImpressora() {
    static Graficos g;
    return g;
}

int dpiDaResolucao(const QString& codigo) {
    if (codigo == QLatin1String("2")) return 300;
    if (codigo == QLatin1String("3")) return 600;
    return 203;
}

} // namespace PreviaZpl
