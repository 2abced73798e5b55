/*
 * Draws ZPL text as page images and lists the fields it placed on them. The text is cut into
 * commands, and Renderizador applies them in order: settings change its state, field commands fill
 * one pending Campo, and ^FS draws that field and starts a new one. ^XZ, or the end of the text,
 * closes the format into a page. Code 128 bars come from CodigoBarrasZpl and the other symbologies
 * from zint. Graphics loaded by ~DG go into a map the caller may keep between calls, so the load
 * has to come before the ^XG that recalls it. Text without ^XA is drawn as plain monospaced lines.
 */
#include "labels/PreviaZpl.h"

#include "labels/CodigoBarrasZpl.h"
#include "labels/MetricaZpl.h"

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
    // Registered once per process: the static keeps the family name, so later calls do not load
    // the file again. The first file that loads wins; a missing one gives a negative id and the
    // next is tried.
    static const QString sans = [] {
        // The printer's scalable font is a bold condensed grotesque with the widths of
        // Helvetica Bold Condensed; Nimbus Sans Narrow Bold has those widths.
        for (const char* arquivo : {"/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(arquivo));
            const QStringList f = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
            if (!f.isEmpty()) return f.first();
        }
        return QStringLiteral("DejaVu Sans");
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
    // QFont does not accept a pixel size of zero or less, so a height rounded down to 0 becomes 1.
    f.setPixelSize(qMax(1, alturaPx));
    f.setBold(!mono);
    // A thermal head prints whole dots: no grey edges, and barcode readers see what a printer makes.
    f.setStyleStrategy(QFont::NoAntialias);
    // Hinting would pull glyph widths to the pixel grid, and the same font is measured by
    // larguraTexto to break, centre and scale lines.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Parameter i as a whole number. Missing, blank and unreadable values all give def, which is how
// an omitted ZPL parameter keeps its default; "2.6" is rounded to 3.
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

// First letter of parameter i in upper case, so "n" and "N" compare equal in the callers; a
// missing or blank parameter gives def.
QChar letra(const QStringList& p, int i, QChar def) {
    if (i >= p.size() || p[i].trimmed().isEmpty()) return def;
    return p[i].trimmed().at(0).toUpper();
}

// Degrees clockwise for a ZPL orientation letter. N and any unknown letter mean no rotation.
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
    // Ends one row: pads it with the given digit, cuts it to the row's width, stores it as bytes
    // and remembers it for ':'. With 2 bytes per row, "F" closed with '0' becomes F000, and an
    // empty row closed with 'F' becomes FFFF.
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
            // Repeat letters add up until a hex digit uses them. G to Y count 1 to 19 and g to z
            // count 20 to 400 in steps of 20, so "hI5" is 40 + 3 = 43 fives.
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
            // ':' repeats the previous row. Before any row exists it gives a blank one.
            linha = anterior.isEmpty() ? QByteArray(nibblesLinha, '0') : anterior;
            fecharLinha('0');
            repeticao = 0;
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            // A digit with no repeat letters before it still counts once.
            linha.append(QByteArray(qMax(1, repeticao), c));
            repeticao = 0;
            // A long run can fill several rows. The remainder is saved first because fecharLinha
            // clears linha: with 4 digits per row, ten digits close two rows and leave two digits
            // pending.
            while (linha.size() >= nibblesLinha) {
                const QByteArray resto = linha.mid(nibblesLinha);
                linha.truncate(nibblesLinha);
                fecharLinha('0');
                linha = resto;
            }
        }
        // Stops at the announced size, so whatever follows the graphic data does not become extra
        // rows.
        if (totalBytes > 0 && out.size() >= totalBytes) break;
    }
    if (!linha.isEmpty()) fecharLinha('0');
    if (totalBytes > 0) out.truncate(totalBytes);
    return out;
}

// ":Z64:" (zlib) and ":B64:" encodings of graphic data, with their CRC suffix.
std::optional<QByteArray> decodificarBase64(const QString& dados, int total) {
    // Returns nothing when the data has neither prefix, which tells the callers to try the hex
    // form. Data that has a prefix but fails to inflate comes back empty, and imagemBits then
    // turns it into a null image.
    const bool z = dados.startsWith(QLatin1String(":Z64:"));
    if (!z && !dados.startsWith(QLatin1String(":B64:"))) return std::nullopt;
    QString corpo = dados.mid(5);
    // The last colon separates the base64 text from its CRC suffix, which is cut off so that its
    // characters are not decoded as data.
    const int crc = int(corpo.lastIndexOf(':'));
    if (crc >= 0) corpo.truncate(crc);
    QByteArray bytes = QByteArray::fromBase64(corpo.toLatin1());
    if (!z) return bytes;
    // qUncompress wants the expected size in front, big endian.
    QByteArray com(4, 0);
    // The announced size goes into the header qUncompress expects; at least 1, so that a missing
    // total does not announce empty data.
    const quint32 n = quint32(qMax(total, 1));
    com[0] = char(n >> 24);
    com[1] = char(n >> 16);
    com[2] = char(n >> 8);
    com[3] = char(n);
    return qUncompress(com + bytes);
}

QImage imagemBits(const QByteArray& bits, int bytesPorLinha) {
    if (bytesPorLinha <= 0 || bits.isEmpty()) return QImage();
    // Whole rows only: 25 bytes at 8 per row give 3 rows. Less than one row gives a height of 0,
    // hence a null image, which the callers report as invalid.
    const int linhas = int(bits.size()) / bytesPorLinha;
    QImage img(bytesPorLinha * 8, linhas, QImage::Format_Mono);
    // A set bit is a printed dot, so colour 1 is black.
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    // Copied row by row because QImage pads its scan lines to 4 bytes while the printer's rows are
    // packed.
    for (int y = 0; y < linhas; ++y)
        memcpy(img.scanLine(y), bits.constData() + y * bytesPorLinha, size_t(bytesPorLinha));
    return img;
}

// Graphic names as the printer keeps them: device "R:" when none, ".GRF" when no extension.
QString nomeGrafico(QString n) {
    // Names are normalised both when stored and when recalled, so "logo" and "r:logo.grf" meet at
    // "R:LOGO.GRF". Changing this for one side alone would make ^XG miss loaded graphics.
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
    // A code is two characters after the prefix, except for ^A, whose font letter stays in the
    // parameters: "^A0N,30,20" gives code "A" and parameters "0N,30,20". Codes are put in upper
    // case here, so aplicar can compare them directly.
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
        // The bounds are tested before each character, so a text ending in a bare caret gives a
        // command with an empty code.
        if (j < n) cmd.codigo += zpl[j++].toUpper();
        // ^A takes its font as the second letter (^A0, ^AB); ^A@ is its own.
        if (j < n && !(cmd.codigo == QLatin1String("A") && zpl[j] != '@')) cmd.codigo += zpl[j++].toUpper();
        const bool dados =
            c == '^' && (cmd.codigo == QLatin1String("FD") || cmd.codigo == QLatin1String("FV") ||
                         cmd.codigo == QLatin1String("FX"));
        int k = j;
        // In field data a tilde is ordinary text; elsewhere it starts the next command.
        while (k < n && zpl[k] != '^' && (dados || zpl[k] != '~'))
            ++k;
        QString p = zpl.mid(j, k - j);
        // Line breaks are removed inside parameters and field data too, so graphic data may be
        // wrapped over many lines.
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

// What has been said about the field being built. ^XA and ^FS replace it with a fresh one, so
// nothing here carries over to the next field; defaults that must last belong to Renderizador.
struct Campo {
    int x = 0, y = 0;
    bool ft = false; // ^FT: the origin is the baseline (text) or the bottom (barcodes, graphics)
    bool temOrigem = false;
    // Font
    QChar nomeFonte = '0';
    QChar orientacao = 'N';
    int alturaFonte = 0, larguraFonte = 0;
    // Set by ^A. Without it the text takes the font of ^CF and the orientation of ^FW.
    bool fonteDefinida = false;
    // Block
    bool bloco = false;
    int larguraBloco = 0, linhasBloco = 1, espacoBloco = 0, recuo = 0;
    QChar justificacao = 'L';
    bool reverso = false;
    // Null until ^FH sets it; null means that the data holds no hex escapes.
    QChar indicadorHex;
    // Barcode
    QString codigoBarras; // "BC", "B3", ...
    QStringList paramsBarras;
    // Graphic shape
    QString forma; // "GB", "GC", "GD", "XG", "GF"
    // For ^GF this holds the whole parameter text as one item, because the commas in its data have
    // a meaning of their own.
    QStringList paramsForma;
    QString dados;
    bool temDados = false;
};

// Interprets the commands of one text. Values such as ^BY, ^CF, ^FW, ^CI, ^LR and ^PQ last across
// the formats of that text, while iniciarFormato resets the size, the label home, the canvas and
// the pending field. renderizar builds a new object for each call, so settings do not pass from
// one call to the next; graphics do when the caller supplies the map.
class Renderizador {
public:
    // Without a map from the caller, graphics go to the object's own. The pointer may then aim
    // into this object, so a copied Renderizador would still use the original's map.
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
        // A warning is kept once, however many fields cause it.
        if (!avisos.contains(a)) avisos << a;
    }

    void iniciarFormato() {
        // An ^XA inside an open format starts over: the canvas and fields gathered so far are
        // dropped without becoming a page.
        emFormato = true;
        campo = Campo{};
        lhX = lhY = 0;
        larguraEtiqueta = 0;
        comprimento = 0;
        reversoEtiqueta = false;
        fundoMaximo = 0;
        tela = QImage();
        camposFormato.clear();
    }

    // The label's canvas, made at the first field: ^PW and ^LL come before any field.
    // Without them, 4 inches wide and up to 8 inches long (cut to what was drawn).
    QImage& canvas() {
        // Made once per format, so a ^PW or ^LL that comes after the first drawing no longer
        // changes the canvas. At 203 dpi the default is 812 by 1624 dots.
        if (tela.isNull()) {
            tela = QImage(larguraEtiqueta > 0 ? larguraEtiqueta : dpi * 4,
                          comprimento > 0 ? comprimento : dpi * 8, QImage::Format_RGB32);
            tela.fill(Qt::white);
        }
        return tela;
    }

    void fecharFormato(TPreviaEtiqueta& r) {
        emFormato = false;
        // Makes the canvas when no field was drawn, so that an empty format still gives a blank
        // page.
        canvas();
        const int w = larguraEtiqueta > 0 ? larguraEtiqueta : dpi * 4;
        // Without ^LL the page ends a tenth of an inch below the lowest mark, and is at least an
        // inch long. At 203 dpi a lowest mark at 500 gives 520 dots, and one at 50 gives 203.
        const int h = comprimento > 0 ? comprimento : qMax(dpi, fundoMaximo + dpi / 10);
        QImage img = tela.copy(0, 0, w, h); // outside the canvas: white
        if (reversoEtiqueta) img.invertPixels();
        r.paginas << img;
        for (TCampoPrevia c : camposFormato) {
            // The page index is known only now that the image has been added, so it replaces the
            // one noted while drawing.
            c.pagina = int(r.paginas.size()) - 1;
            r.campos << c;
        }
        camposFormato.clear();
        r.copias = copias;
    }

    QString decodificarHex(const QString& t, QChar ind) const {
        // Works on bytes, since one character may be spread over several escapes: with '_' as the
        // indicator, "_C3_A9" gives the bytes C3 A9, which read as UTF-8 are one "é". Characters
        // that are not escapes join the same byte string, non-ASCII ones as UTF-8.
        QByteArray bytes;
        for (int i = 0; i < t.size(); ++i) {
            // An indicator without two hex digits after it stays in the text as an ordinary
            // character.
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
        // ^CI 28 to 30 select UTF-8. With any other value each byte becomes one Latin-1 character,
        // so the "é" above shows as two characters.
        if (codigoCaracteres >= 28 && codigoCaracteres <= 30) return QString::fromUtf8(bytes);
        return QString::fromLatin1(bytes);
    }

    void aplicar(const Comando& c, TPreviaEtiqueta& r) {
        const QString nome = QString(c.prefixo) + c.codigo;
        const QStringList p = c.parametros.split(',');
        // Checked before the format test because graphics can be loaded outside ^XA and ^XZ, where
        // most other commands only give a warning.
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
            // The label home in force now is added at once; a later ^LH moves later fields, not
            // this one.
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
                // Taking the font letter off first puts the orientation at index 0, the same
                // layout as ^A@, so both forms share the lines below.
                q = c.parametros.mid(1).split(',');
            } else {
                campo.nomeFonte = '0';
            }
            campo.orientacao = letra(q, 0, orientacaoPadrao);
            // Zero means not given; metrica works out the missing size from the other one.
            campo.alturaFonte = numero(q, 1, 0);
            campo.larguraFonte = numero(q, 2, 0);
            campo.fonteDefinida = true;
            if (nome == QLatin1String("^A@") && q.size() > 3 && !q[3].trimmed().isEmpty())
                aviso(QStringLiteral("^A@ %1: fonte da impressora desenhada com a fonte escalável")
                          .arg(q[3].trimmed()));
        } else if (nome == QLatin1String("^CF")) {
            fontePadrao = letra(p, 0, fontePadrao);
            alturaPadrao = numero(p, 1, alturaPadrao);
            // A new height without a width resets the width to 0, so that it follows the height:
            // "^CF0,40" gives 40 by 40 rather than 40 by the earlier width. If neither is given,
            // the width stays.
            larguraPadrao = numero(p, 2, p.size() > 1 && !p[1].trimmed().isEmpty() ? 0 : larguraPadrao);
        } else if (nome == QLatin1String("^FB")) {
            campo.bloco = true;
            campo.larguraBloco = numero(p, 0, 0);
            // At least one line, since desenharTexto uses this count as the index of the last
            // visible line.
            campo.linhasBloco = qMax(1, numero(p, 1, 1));
            campo.espacoBloco = numero(p, 2, 0);
            campo.justificacao = letra(p, 3, 'L');
            campo.recuo = numero(p, 4, 0);
        } else if (nome == QLatin1String("^FR")) {
            campo.reverso = true;
        } else if (nome == QLatin1String("^FH")) {
            campo.indicadorHex = c.parametros.trimmed().isEmpty() ? QChar('_') : c.parametros.trimmed()[0];
        } else if (nome == QLatin1String("^BY")) {
            // Omitted values keep what an earlier ^BY set, and the result serves all later
            // barcodes of the text.
            moduloBarras = qMax(1, numero(p, 0, moduloBarras));
            razaoBarras = real(p, 1, razaoBarras);
            alturaBarras = numero(p, 2, alturaBarras);
        } else if (QStringList{"^BC", "^B3", "^BE", "^BU", "^B2", "^BQ", "^BX", "^B7"}.contains(nome)) {
            campo.codigoBarras = c.codigo;
            campo.paramsBarras = p;
        } else if (QStringList{"^GB", "^GC", "^GD", "^XG", "^GF"}.contains(nome)) {
            campo.forma = c.codigo;
            // ^GF is kept whole; desenharCampoGrafico splits it and puts the data together again.
            campo.paramsForma = nome == QLatin1String("^GF") ? QStringList{c.parametros} : p;
            if (nome == QLatin1String("^XG") || nome == QLatin1String("^GF")) campo.temDados = true;
        } else if (nome == QLatin1String("^FD") || nome == QLatin1String("^FV")) {
            campo.dados = c.parametros;
            campo.temDados = true;
        } else if (nome == QLatin1String("^FS")) {
            // Drawing waits for ^FS because the commands of a field may come in any order. The
            // reset afterwards keeps its block, reverse and barcode settings out of the next
            // field.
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
        // In compressed hex a comma fills the rest of a row with white, so the commas lost in the
        // split are put back.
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
        // A graphic of the same name is replaced, as the last one loaded counts.
        graficos->insert(nomeGrafico(p[0]), img);
    }

    // Where the field's unrotated box (w x h) goes on the label; for ^FT,
    // baseline is the distance from the box's top to the point the origin names.
    QTransform posicao(QChar orient, double w, double h, double baseline) const {
        // QTransform applies the last call first: a point of the box is moved by the baseline,
        // then rotated, then placed. Changing the order of the calls moves rotated fields away
        // from their origin.
        QTransform t;
        const int a = angulo(orient);
        if (campo.ft) {
            t.translate(campo.x, campo.y);
            t.rotate(a);
            t.translate(0, -baseline);
            return t;
        }
        // ^FO names the top left corner of the box after rotation, and turning about the box's own
        // corner leaves part of it outside. For R, a 100 by 20 box at 10,10 is shifted to x = 30,
        // so that it covers x 10 to 30 and y 10 to 110.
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
        // Measured after rotation, in label dots. fecharFormato uses the lowest mark as the page
        // length when there is no ^LL.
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
            // White ink with XOR inverts what lies beneath: white paper turns black and black
            // turns white. Black ink would change nothing.
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->setPen(Qt::white);
            p->setBrush(Qt::white);
            // Callers that choose their own ink read xor_, so they have to call pintor first. It
            // describes the latest painter.
            xor_ = true;
        } else {
            p->setPen(Qt::black);
            p->setBrush(Qt::black);
            xor_ = false;
        }
        return p;
    }

    void desenharCampo() {
        // A shape needs no field data and takes precedence over a barcode or text in the same
        // field. Hex escapes are decoded before the other two, so both receive the real
        // characters.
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

    // The font of a text field as the printer sizes it.
    struct Metrica {
        bool bitmap = false;
        double altura = 0, largura = 0; // cell (bitmap) or character block (scalable)
        double avanco = 0;              // bitmap: cell plus the gap between characters
        double linha = 0;               // baseline, from the top
        double sx = 1;                  // scalable: block width over height
        QFont fonte;
    };

    Metrica metrica() const {
        const QChar nome = (campo.fonteDefinida ? campo.nomeFonte : fontePadrao).toUpper();
        int h = campo.fonteDefinida ? campo.alturaFonte : alturaPadrao;
        int w = campo.fonteDefinida ? campo.larguraFonte : larguraPadrao;
        Metrica m;
        // The sizes asked for become whole magnifications of the font's dot matrix. A base of 9 by
        // 5 dots with a gap of 1, magnified 2 by 2, gives a cell of 18 by 10 and an advance of 12.
        if (const auto b = MetricaZpl::fonteBitmap(nome, dpi)) {
            const auto [mh, mw] = MetricaZpl::ampliacao(*b, h, w);
            m.bitmap = true;
            m.altura = b->altura * mh;
            m.largura = b->largura * mw;
            m.avanco = (b->largura + b->espaco) * mw;
            m.linha = b->linhaBase * mh;
            m.fonte = fonte(true, int(m.altura));
            return m;
        }
        // Scalable: the block is h by w dots (w = h when only one is given), its baseline
        // three quarters down.
        if (h <= 0 && w <= 0) h = w = 15;
        if (h <= 0) h = w;
        if (w <= 0) w = h;
        m.altura = h;
        m.largura = w;
        // The font is made at the full height and narrowed by this factor when drawn and measured:
        // "^A0N,30,20" gives 20 / 30 = 0.67 with the baseline at 22.5.
        m.sx = double(w) / h;
        m.linha = 0.75 * h;
        m.fonte = fonte(false, h);
        return m;
    }

    double larguraTexto(const Metrica& m, const QString& t) const {
        if (t.isEmpty()) return 0;
        // No gap follows the last character: three characters with an advance of 12 and a width of
        // 10 take 2 * 12 + 10 = 34 dots.
        if (m.bitmap) return m.avanco * (t.size() - 1) + m.largura;
        // Measured with the same sx that escrever applies, or wrapping and centring would not
        // match the drawn text.
        return QFontMetricsF(m.fonte).horizontalAdvance(t) * m.sx;
    }

    void escrever(QPainter& p, const Metrica& m, double x, double topo, const QString& t) const {
        if (!m.bitmap) {
            // topo is the top of the line, while drawText wants the baseline. Save and restore
            // keep the scaling of one line from building up on the next.
            p.save();
            p.translate(x, topo + m.linha);
            p.scale(m.sx, 1);
            p.drawText(QPointF(0, 0), t);
            p.restore();
            return;
        }
        // Fixed cells: each character stretched over its cell.
        const QFontMetricsF fm(m.fonte);
        // The font is monospaced, so the width of M stands for that of the other characters and
        // one factor fits them to the cell.
        const double natural = fm.horizontalAdvance('M');
        const double s = natural > 0 ? m.largura / natural : 1.0;
        const double base = topo + m.linha; // the font's own baseline within its cell
        for (int i = 0; i < t.size(); ++i) {
            p.save();
            p.translate(x + i * m.avanco, base);
            p.scale(s, 1);
            p.drawText(QPointF(0, 0), QString(t[i]));
            p.restore();
        }
    }

    void registrar(const QTransform& t, double w, double h, const QString& comando, const QString& dados,
                   TCampoPrevia extra = {}) {
        // A provisional index, replaced when the format closes.
        extra.pagina = pagina;
        extra.comando = comando;
        extra.dados = dados;
        // The box is stored in label coordinates, already rotated and widened to whole dots, so it
        // can be compared with the page image directly.
        extra.caixa = t.mapRect(QRectF(0, 0, w, h)).toAlignedRect();
        camposFormato << extra;
    }

    void registrarForma(const QTransform& t, double w, double h) {
        TCampoPrevia f;
        f.forma = true;
        registrar(t, w, h, QStringLiteral("^") + campo.forma, QString(), f);
    }

    void desenharTexto(const QString& texto) {
        const Metrica m = metrica();
        const QChar orient = campo.fonteDefinida ? campo.orientacao : orientacaoPadrao;
        TCampoPrevia info;
        for (const QChar c : texto)
            if (c.unicode() > 127) info.naoAscii = !(codigoCaracteres >= 28 && codigoCaracteres <= 30);

        QStringList linhas;
        if (campo.bloco) {
            linhas = quebrarLinhas(texto, m);
            // Counts the lines beyond the number ^FB allows: five wrapped lines in a block of
            // three give 2.
            info.linhasDemais = qMax(0, int(linhas.size()) - campo.linhasBloco);
        } else {
            linhas << texto;
        }
        // The box and its height count only the lines that get a row of their own.
        const int visiveis = campo.bloco ? qMin(int(linhas.size()), campo.linhasBloco) : 1;
        const double alturaLinha = m.altura + campo.espacoBloco;
        const double larguraCaixa = campo.bloco ? campo.larguraBloco : larguraTexto(m, texto);
        // The spacing goes between lines, not after the last: three lines of 30 with a spacing of
        // 5 give 35 * 3 - 5 = 100. For ^FT with the scalable font the baseline is then 100 - 30 +
        // 22.5 = 92.5.
        const double alturaCaixa = campo.bloco ? alturaLinha * visiveis - campo.espacoBloco : m.altura;
        // ^FT with a block names the baseline of its last line.
        const double baseline = campo.bloco ? alturaCaixa - m.altura + m.linha : m.linha;
        // The transform comes from the whole box, so the lines below are laid out as if unrotated
        // and turn together.
        const QTransform t = posicao(orient, larguraCaixa, alturaCaixa, baseline);
        marcarFundo(t, larguraCaixa, alturaCaixa);
        registrar(t, larguraCaixa, alturaCaixa,
                  QStringLiteral("^A") + (campo.fonteDefinida ? campo.nomeFonte : fontePadrao), texto, info);
        auto p = pintor(t);
        p->setFont(m.fonte);
        for (int i = 0; i < linhas.size(); ++i) {
            const QString& l = linhas[i];
            const double lw = larguraTexto(m, l);
            double x = 0;
            if (campo.bloco) {
                if (campo.justificacao == 'C') x = (campo.larguraBloco - lw) / 2;
                if (campo.justificacao == 'R') x = campo.larguraBloco - lw;
                // The hanging indent leaves the first line of the block at the left edge.
                if (i > 0 && campo.justificacao == 'L') x = campo.recuo;
            }
            // Lines past the block's count print over its last line, as the printer does.
            const int fila = qMin(i, visiveis - 1);
            escrever(*p, m, x, fila * alturaLinha, l);
        }
    }

    // Fills lines greedily at spaces. At least one line is returned, and an empty paragraph keeps
    // its own: "A\&\&B" gives three lines, which count towards the block's limit.
    QStringList quebrarLinhas(const QString& texto, const Metrica& m) const {
        QStringList linhas;
        // "\&" breaks a line inside a block.
        for (const QString& paragrafo : texto.split(QStringLiteral("\\&"))) {
            QString atual;
            for (const QString& palavra : paragrafo.split(' ')) {
                const QString tentativa = atual.isEmpty() ? palavra : atual + ' ' + palavra;
                // The test for an empty line keeps a word wider than the block whole on a line of
                // its own, instead of putting a blank line before it.
                if (!atual.isEmpty() && larguraTexto(m, tentativa) > campo.larguraBloco) {
                    linhas << atual;
                    atual = palavra;
                } else {
                    atual = tentativa;
                }
            }
            linhas << atual;
        }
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
        // ^GC has one size fewer than the others, so its colour comes one place earlier.
        const QChar cor = letra(p, campo.forma == QLatin1String("GC") ? 2 : 3, 'B');
        auto preparar = [&](double w, double h) {
            // Shapes do not rotate. Passing the height as the baseline makes ^FT name their bottom
            // edge.
            const QTransform t = posicao('N', w, h, h);
            marcarFundo(t, w, h);
            registrarForma(t, w, h);
            auto pt = pintor(t);
            pt->setPen(Qt::NoPen);
            // White erases what is under it. For a reversed field the painter's white brush
            // already does the inversion, so the colour is left alone.
            if (cor == 'W' && !xor_) pt->setBrush(Qt::white);
            return pt;
        };
        if (campo.forma == QLatin1String("GB")) {
            const int t = qMax(1, numero(p, 2, 1));
            // Neither side may be smaller than the thickness, which is how boxes become lines:
            // "^GB100,0,3" gives a bar 100 wide and 3 high.
            const int w = qMax(t, numero(p, 0, 1)), h = qMax(t, numero(p, 1, 1));
            const int arred = qBound(0, numero(p, 4, 0), 8);
            auto pt = preparar(w, h);
            // The rounding runs from 0 to 8, where 8 is half the shorter side: with 40 dots, 8 *
            // 40 / 16 = 20.
            const double raio = arred * qMin(w, h) / 16.0;
            QPainterPath caminho;
            caminho.setFillRule(Qt::OddEvenFill);
            caminho.addRoundedRect(QRectF(0, 0, w, h), raio, raio);
            // The inner rectangle becomes a hole through the odd-even rule. Once the two borders
            // meet there is none, and the box is solid. Its radius is smaller by the thickness, to
            // keep the band even at the corners.
            if (2 * t < qMin(w, h)) {
                const double ri = qMax(0.0, raio - t);
                caminho.addRoundedRect(QRectF(t, t, w - 2 * t, h - 2 * t), ri, ri);
            }
            pt->drawPath(caminho);
        } else if (campo.forma == QLatin1String("GC")) {
            const int d = qMax(3, numero(p, 0, 3));
            // The upper limit is just past the radius, enough for a solid disc: a diameter of 100
            // allows up to 51, and from 50 on no hole is cut.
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
            // The diagonal is a parallelogram whose thickness is measured horizontally. L or a
            // backslash falls from top left to bottom right; any other letter rises from bottom
            // left.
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
        registrarForma(t, w, h);
        // The painter comes before the pixel loop because the ink depends on xor_, which it sets.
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
        // Magnifications are held to 1 to 10, and a missing one is 1.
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
        // The graphic's total size is the third parameter; when it is missing, the second one
        // stands in.
        const int total = numero(p, 2, numero(p, 1, 0)), porLinha = numero(p, 3, 0);
        const QString dados = p.mid(4).join(',');
        QByteArray bits;
        // The base64 prefixes are checked before the type letter, so such data is drawn whichever
        // type is given. Plain data is read for type A alone.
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

    // The bars of a linear code, in dots from its first bar, from zint's modules (one pixel
    // each, wide elements as several), with its leading and trailing blank cut off.
    static QVector<int> elementosZint(zint_symbol* s) {
        QVector<int> out;
        if (!s->bitmap || s->bitmap_width <= 0) return out;
        int x = 0;
        // The bitmap has three bytes per pixel and is black and white, so the first byte of the
        // pixel is enough. Only the top row is read, as the bars of a linear code run its full
        // height.
        auto preto = [&](int i) { return s->bitmap[3 * i] < 128; };
        // Trimming makes the first element a bar. desenharLinear depends on this: elements at even
        // positions are bars and those at odd positions are spaces.
        while (x < s->bitmap_width && !preto(x))
            ++x;
        int fim = s->bitmap_width - 1;
        while (fim > x && !preto(fim))
            --fim;
        while (x <= fim) {
            const bool cor = preto(x);
            int n = 0;
            while (x <= fim && preto(x) == cor) {
                ++n;
                ++x;
            }
            out << n;
        }
        return out;
    }

    // Linear codes: bars of the printer's widths; the interpretation line outside the field,
    // under (or over) the bars in the field's own direction.
    void desenharLinear(const QVector<int>& larguras, int altura, bool legenda, bool acima,
                        const QString& legivel, int modulo, int modulos, QChar orient, bool ean,
                        const QString& conteudo) {
        double largura = 0;
        for (int e : larguras)
            largura += e;
        // The box is that of the bars alone, so ^FT names their bottom edge and the interpretation
        // line does not move the code.
        const QTransform t = posicao(orient, largura, altura, altura);
        TCampoPrevia info;
        info.barras = true;
        info.orientacao = orient;
        info.modulo = modulo;
        info.modulos = modulos;
        info.zonaQuieta = CodigoBarrasZpl::zonaQuieta(campo.codigoBarras) * modulo;
        info.conteudo = conteudo;
        registrar(t, largura, altura, QStringLiteral("^") + campo.codigoBarras, dadosBarras, info);
        auto pt = pintor(t);
        pt->setPen(Qt::NoPen);
        // EAN/UPC: the guard bars run on down between the digits.
        const double guarda = ean && legenda && !acima ? 5.0 * modulo : 0;
        QList<int> guardas;
        if (ean) {
            const bool upc = campo.codigoBarras == QLatin1String("BU");
            // Bars (even elements) of the start, centre and end guards; UPC-A's first and last digits too.
            guardas = {0, 2, 28, 30, 56, 58};
            if (upc) guardas << 4 << 6 << 52 << 54;
        }
        double x = 0;
        double fundo = altura;
        for (int i = 0; i < larguras.size(); ++i) {
            if (i % 2 == 0) {
                const double h = guardas.contains(i) ? altura + guarda : altura;
                fundo = qMax(fundo, h);
                pt->drawRect(QRectF(x, 0, larguras[i], h));
            }
            x += larguras[i];
        }
        marcarFundo(t, largura, fundo);
        if (!legenda || legivel.isEmpty()) return;
        // Interpretation line: the field's font when one came before the code, else one
        // scaled to the module.
        Metrica m;
        if (campo.fonteDefinida) {
            m = metrica();
        } else {
            // Nine modules high but at least 12 dots: a module of 2 gives 18, a module of 1 gives
            // 12.
            m.altura = qMax(12, 9 * modulo);
            m.sx = ean ? 0.9 : 1.0;
            m.linha = 0.75 * m.altura;
            m.fonte = fonte(false, int(m.altura));
        }
        const double folga = ean ? modulo : qMax(2, modulo);
        // Above the bars the top is negative, since the bars start at 0 in the field's own
        // coordinates.
        const double topo = acima ? -(m.altura + folga) : altura + folga;
        pt->setFont(m.fonte);
        // Text is drawn with the pen, which was switched off for the bars.
        pt->setPen(xor_ ? Qt::white : Qt::black);
        QRectF caixa;
        if (ean && legivel.size() >= 12) {
            // The first digit left of the bars, the rest in two groups under the halves.
            const bool upc = campo.codigoBarras == QLatin1String("BU");
            const double mod = modulo;
            auto centrado = [&](const QString& s, double de, double ate) {
                const double w = larguraTexto(m, s);
                const double x0 = de + (ate - de - w) / 2;
                escrever(*pt, m, x0, topo, s);
                caixa |= QRectF(x0, topo, w, m.altura);
            };
            const QString primeiro = legivel.left(1);
            centrado(primeiro, -9 * mod, -2 * mod);
            if (upc) {
                // UPC-A shows its first and last digits outside the bars. The modules of those
                // digits, 3 to 10 and 85 to 92, have long bars, so each group of five digits gets
                // the 35 modules that remain in its half.
                centrado(legivel.mid(1, 5), 10 * mod, 45 * mod);
                centrado(legivel.mid(6, 5), 50 * mod, 85 * mod);
                centrado(legivel.right(1), 97 * mod, 104 * mod);
            } else {
                // Six digits of 7 modules take 42: from 3 to 45 after the start guard, and from 50
                // to 92 after the five modules of the centre guard.
                centrado(legivel.mid(1, 6), 3 * mod, 45 * mod);
                centrado(legivel.mid(7, 6), 50 * mod, 92 * mod);
            }
        } else {
            const double w = larguraTexto(m, legivel);
            const double x0 = (largura - w) / 2;
            escrever(*pt, m, x0, topo, legivel);
            caixa = QRectF(x0, topo, w, m.altura);
        }
        marcarFundo(t, caixa.right(), caixa.bottom());
        TCampoPrevia l;
        l.legenda = true;
        l.pagina = pagina;
        l.comando = QStringLiteral("^") + campo.codigoBarras;
        l.dados = legivel;
        // The interpretation line is listed as a field of its own, so the box of the bars stays
        // free of text.
        l.caixa = t.mapRect(caixa).toAlignedRect();
        camposFormato << l;
    }

    void desenharBarras(QString texto) {
        const QStringList& p = campo.paramsBarras;
        const QString& tipo = campo.codigoBarras;
        const QChar orient = letra(p, 0, orientacaoPadrao);
        // Kept for the field list. After the branches below it is set again, because some of them
        // change the data.
        dadosBarras = texto;
        const int modulo = moduloBarras;
        // Code 128 skips zint: CodigoBarrasZpl works out its elements in modules, and ^BY's module
        // turns them into dots.
        if (tipo == QLatin1String("BC")) {
            const int altura = numero(p, 1, alturaBarras);
            const auto c = CodigoBarrasZpl::code128(texto, letra(p, 5, 'N'), letra(p, 4, 'N') == 'Y');
            QVector<int> larguras;
            for (int e : c.elementos())
                larguras << e * modulo;
            desenharLinear(larguras, altura, letra(p, 2, 'Y') == 'Y', letra(p, 3, 'N') == 'Y', c.legivel,
                           modulo, c.modulos(), orient, false, c.legivel);
            return;
        }
        // The deleter frees the symbol on the early return after an encoding error too.
        std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
        s->show_hrt = 0;
        s->scale = 0.5f; // one pixel per module
        s->whitespace_width = 0;
        s->border_width = 0;
        // zint is told to read the data as UTF-8, which is how it is passed below.
        s->input_mode = UNICODE_MODE;
        bool linear = true;
        int altura = alturaBarras;
        bool legenda = false, acima = false;
        int moduloQ = modulo;
        if (tipo == QLatin1String("B3")) {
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
            // Twelve digits go in and zint adds the check digit. A thirteenth digit in the data is
            // dropped, and "123" becomes "000000000123".
            texto = texto.left(12).rightJustified(12, '0');
        } else if (tipo == QLatin1String("BU")) {
            s->symbology = BARCODE_UPCA;
            altura = numero(p, 1, alturaBarras);
            legenda = letra(p, 2, 'Y') == 'Y';
            acima = letra(p, 3, 'N') == 'Y';
            // The same for UPC-A with eleven digits, and zint adds the twelfth.
            texto = texto.left(11).rightJustified(11, '0');
        } else if (tipo == QLatin1String("B2")) {
            s->symbology = BARCODE_C25INTER;
            altura = numero(p, 1, alturaBarras);
            legenda = letra(p, 2, 'Y') == 'Y';
            acima = letra(p, 3, 'N') == 'Y';
            if (letra(p, 4, 'N') == 'Y') s->option_2 = 1;
        } else if (tipo == QLatin1String("BQ")) {
            s->symbology = BARCODE_QRCODE;
            linear = false;
            moduloQ = qBound(1, numero(p, 2, dpi >= 300 ? 3 : 2), 10);
            // Field data: error correction level, input mode, comma, then the data.
            static const QString niveis = QStringLiteral("LMQH");
            QChar nivel = 'M';
            const int virgula = int(texto.indexOf(','));
            // A comma counts as the end of the header only within the first four characters, so
            // "Rua A, 10" is kept whole. "QA,abc" gives level Q and the data "abc".
            if (virgula >= 0 && virgula <= 3) {
                const QString cab = texto.left(virgula);
                if (!cab.isEmpty() && niveis.contains(cab[0].toUpper())) nivel = cab[0].toUpper();
                texto = texto.mid(virgula + 1);
                if (cab.size() > 1 && cab[1].toUpper() == 'M' && !texto.isEmpty()) {
                    // Manual input: a type letter ("B" with a 4-digit count) before the data.
                    texto = texto[0].toUpper() == 'B' ? texto.mid(5) : texto.mid(1);
                }
            }
            // zint numbers the levels from 1 in the order L, M, Q, H, so the default M is 2.
            s->option_1 = int(niveis.indexOf(nivel)) + 1;
        } else if (tipo == QLatin1String("BX")) {
            s->symbology = BARCODE_DATAMATRIX;
            linear = false;
            // Without a size of its own, Data Matrix takes twice ^BY's module.
            moduloQ = qMax(1, numero(p, 1, moduloBarras * 2));
            const int q = numero(p, 2, 200);
            if (q != 0 && q != 200) aviso(QStringLiteral("^BX qualidade %1 desenhada como ECC 200").arg(q));
            s->option_3 = DM_SQUARE;
        } else if (tipo == QLatin1String("B7")) {
            s->symbology = BARCODE_PDF417;
            linear = false;
            const int seg = numero(p, 2, 0);
            // Zero leaves the security level, and below it the number of columns, for zint to
            // choose.
            if (seg > 0) s->option_1 = qBound(0, seg, 8);
            const int colunas = numero(p, 3, 0);
            if (colunas > 0) s->option_2 = qBound(1, colunas, 30);
            altura = qMax(1, numero(p, 1, alturaBarras)); // per row
        }
        dadosBarras = texto;
        const QByteArray bytes = texto.toUtf8();
        const int erro = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         int(bytes.size()));
        // The bitmap is made only if the encoding succeeded. Results below ZINT_ERROR are zint's
        // warnings and are still drawn. A failure leaves a warning with zint's own text, and no
        // field in the list.
        if (erro >= ZINT_ERROR || ZBarcode_Buffer(s.get(), 0) >= ZINT_ERROR || !s->bitmap) {
            aviso(QStringLiteral("^%1 com dados \"%2\": %3").arg(tipo, texto, QString::fromUtf8(s->errtxt)));
            return;
        }
        QString legivel = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
        // When zint gives no readable text, the data itself is used.
        if (legivel.isEmpty()) legivel = texto;
        if (linear) {
            const QVector<int> elementos = elementosZint(s.get());
            const bool ean = tipo == QLatin1String("BE") || tipo == QLatin1String("BU");
            QVector<int> larguras;
            int modulos = 0;
            if (ean) {
                // EAN and UPC elements are 1 to 4 modules wide, so multiplying by the module is
                // enough; ^BY's ratio does not apply.
                for (int e : elementos) {
                    larguras << e * modulo;
                    modulos += e;
                }
            } else {
                // Code 39 and 2 of 5: narrow and wide elements by ^BY's ratio.
                larguras = CodigoBarrasZpl::comRazao(elementos, modulo, razaoBarras);
                int dots = 0;
                for (int e : larguras)
                    dots += e;
                // With a ratio the widths are not whole modules, so the count is the total length
                // in narrow bars, rounded: 61 dots at a module of 2 give 31.
                modulos = int(std::lround(double(dots) / modulo));
            }
            // What a scanner reads: Code 39 without its asterisks, EAN/UPC with the check digit.
            QString conteudo = legivel;
            if (tipo == QLatin1String("B3")) conteudo.remove('*');
            desenharLinear(larguras, altura, legenda, acima, legivel, modulo, modulos, orient, ean, conteudo);
            return;
        }
        // The modules as a bitmap, one pixel each.
        QImage modulos(s->bitmap_width, s->bitmap_height, QImage::Format_RGB32);
        for (int y = 0; y < s->bitmap_height; ++y)
            for (int x = 0; x < s->bitmap_width; ++x) {
                const unsigned char* px = s->bitmap + 3 * (y * s->bitmap_width + x);
                modulos.setPixel(x, y, px[0] < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
        const double largura = modulos.width() * moduloQ;
        const double alturaBarra =
            tipo == QLatin1String("B7") ? double(altura) * qMax(1, s->rows) : modulos.height() * moduloQ;
        const QTransform t = posicao(orient, largura, alturaBarra, alturaBarra);
        marcarFundo(t, largura, alturaBarra);
        TCampoPrevia info;
        info.barras = true;
        info.orientacao = orient;
        info.modulo = moduloQ;
        info.modulos = modulos.width();
        info.conteudo = texto;
        info.bidimensional = true;
        // Blank all round: four modules for QR, two for PDF417, one for Data Matrix.
        info.zonaQuieta = (tipo == QLatin1String("BQ") ? 4 : tipo == QLatin1String("B7") ? 2 : 1) * moduloQ;
        registrar(t, largura, alturaBarra, QStringLiteral("^") + tipo, texto, info);
        // Called before the ink is chosen, since it sets xor_.
        auto pt = pintor(t);
        QImage tinta(modulos.size(), QImage::Format_ARGB32);
        for (int y = 0; y < modulos.height(); ++y)
            for (int x = 0; x < modulos.width(); ++x)
                tinta.setPixel(x, y,
                               qGray(modulos.pixel(x, y)) < 128
                                   ? (xor_ ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255))
                                   : qRgba(0, 0, 0, 0));
        // The image has one pixel per module and is stretched over the box; with smoothing off,
        // the edges stay sharp.
        pt->drawImage(QRectF(0, 0, largura, alturaBarra), tinta);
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
    // Font A at its 9 by 5 dots until a ^CF says otherwise.
    QChar fontePadrao = 'A';
    int alturaPadrao = 9, larguraPadrao = 5;
    int moduloBarras = 2, alturaBarras = 10;
    double razaoBarras = 3.0;
    int codigoCaracteres = 0;
    int copias = 1;
    int pagina = 0;
    QString dadosBarras;
    QList<TCampoPrevia> camposFormato;
};

} // namespace

bool ehZpl(const QString& texto) {
    // Case does not matter here because comandos also accepts lower case codes.
    return texto.contains(QLatin1String("^XA"), Qt::CaseInsensitive);
}

TPreviaEtiqueta renderizar(const QString& zpl, int dpi, Graficos* graficos) {
    // A resolution of zero or less becomes 203 dpi, so the default canvas has a size.
    return Renderizador(dpi > 0 ? dpi : 203, graficos).executar(zpl);
}

TPreviaEtiqueta renderizarTexto(const QString& texto, int dpi) {
    TPreviaEtiqueta r;
    r.dpi = dpi > 0 ? dpi : 203;
    QStringList linhas = texto.split('\n');
    for (QString& l : linhas)
        if (l.endsWith('\r')) l.chop(1);
    // Blank lines at the end would lengthen the page; those in the middle are kept.
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    // A 10-point monospaced font, as a line printer or a text-mode label printer prints.
    const QFont f = fonte(true, int(std::lround(10.0 / 72.0 * r.dpi)));
    const QFontMetricsF fm(f);
    const int margem = r.dpi / 8;
    // One column and one line at least, so that an empty text still gives a valid image.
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
    // The painter has to finish before the image is copied into the page list.
    p.end();
    r.paginas << img;
    return r;
}

TPreviaEtiqueta renderizarEtiqueta(const QString& texto, int dpi, Graficos* graficos) {
    // A text with ^XA loads its own ~DG graphics while it is rendered. One without it is scanned
    // for them first, so later labels can recall them, and is then drawn as plain text.
    if (ehZpl(texto)) return renderizar(texto, dpi, graficos);
    if (graficos && texto.contains(QLatin1String("~DG"))) carregarGraficos(texto, *graficos);
    return renderizarTexto(texto, dpi);
}

void carregarGraficos(const QString& texto, Graficos& graficos) {
    // A full rendering whose pages are discarded; what remains is the graphics that ~DG stored in
    // the map. The resolution does not affect them, as they are kept in dots.
    renderizar(texto, 203, &graficos);
}

// One map for the whole process, created at the first call. Callers that pass it to the renderer
// find graphics loaded by earlier labels.
Graficos& memoriaImpressora() {
    static Graficos g;
    return g;
}

} // namespace PreviaZpl
