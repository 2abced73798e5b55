/*
 * Builds, writes and parses an ordered JSON tree. A node carries a type tag and one field per kind
 * of value; the factories set both, and the tag alone decides which field the writers read. LeJSON
 * runs a recursive reader over the text and builds the tree with those same factories, adiciona
 * and anexa, while escreve walks the tree back into compact text. The two directions are not
 * mirror images: a float goes out as a quoted two-decimal string, so reading it back gives a text
 * node.
 */
#include "traceability/UJSON.h"

#include "module/Errors.h"

#include <cmath>

TJSONValor TJSONValor::booleano(bool v) {
    TJSONValor r;
    r.t = Booleano;
    r.b = v;
    return r;
}

TJSONValor TJSONValor::inteiro(qint64 v) {
    TJSONValor r;
    r.t = Inteiro;
    r.i = v;
    return r;
}

TJSONValor TJSONValor::flutuante(double v) {
    TJSONValor r;
    r.t = Flutuante;
    r.d = v;
    return r;
}

TJSONValor TJSONValor::texto(const QString& v) {
    TJSONValor r;
    r.t = Texto;
    r.s = v;
    return r;
}

TJSONValor TJSONValor::lista() {
    TJSONValor r;
    r.t = Lista;
    return r;
}

TJSONValor TJSONValor::objeto() {
    TJSONValor r;
    r.t = Objeto;
    return r;
}

// The type tag is not checked here or in anexa: a member added to a node that is not an Objeto is
// stored, but escreveEm will not write it.
void TJSONValor::adiciona(const QString& nome, TJSONValor v) {
    obj.emplace_back(nome, std::move(v));
}

// Linear search that returns the first match, so with a repeated name the earliest member wins.
// The pointer aims into the member vector, and a later adiciona may move the elements and leave it
// dangling.
const TJSONValor* TJSONValor::membro(const QString& nome) const {
    for (const auto& m : obj)
        if (m.first == nome) return &m.second;
    return nullptr;
}

void TJSONValor::anexa(TJSONValor v) {
    arr.push_back(std::move(v));
}

QString EscreveTextoJSON(const QString& s) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(s.size() + 2);
    out += '"';
    // Holds the previous input unit, not the previous output. It starts as a null character, so a
    // slash at the very beginning is written bare.
    QChar prev;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '/':
            if (prev == QLatin1Char('<')) out += '\\';
            out += '/';
            break;
        default: {
            const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                               u == '!' || u == '$' || u == '\'' || u == '(' || u == ')' || u == '*' ||
                               u == '-' || u == '.' || u == '@' || u == '_';
            if (plain) {
                out += c;
            } else {
                out += QLatin1String("\\u");
                out += QLatin1Char(hex[(u >> 12) & 0xF]);
                out += QLatin1Char(hex[(u >> 8) & 0xF]);
                out += QLatin1Char(hex[(u >> 4) & 0xF]);
                out += QLatin1Char(hex[u & 0xF]);
            }
        }
        }
        prev = c;
    }
    out += '"';
    return out;
}

// Splits the digits of the scientific form into integer and fraction lists by decimal weight, then
// rounds by hand at the third fraction digit. 0.125 is 1.25e-01: the fraction is 1, 2, 5, the 5
// carries into the 2, and the result is 0.13.
QString FormataFlutuanteJSON(double v) {
    // NaN and the infinities have no digits to split, so they are written as zero.
    if (!std::isfinite(v)) return QStringLiteral("0.00");
    // Eighteen significant digits, then a decimal round half away from zero at
    // two places: the value as a person reads it decides, not its binary tail.
    const bool neg = std::signbit(v);
    const QString e = QString::number(std::fabs(v), 'e', 17); // d.ddddddddddddddddde±XX
    const int ePos = e.indexOf('e');
    QString mant = e.left(ePos);
    mant.remove('.');
    const int exp10 = e.mid(ePos + 1).toInt();
    // digits[k] has weight 10^(exp10 - k)
    std::vector<int> intDigits, fracDigits;
    const int n = mant.size();
    for (int k = 0; k < n; ++k) {
        // For 1234.5 exp10 is 3: the first four digits have weights 3 to 0 and go to the integer
        // part, the rest to the fraction. For 0.05 exp10 is -2, so one zero is put in before the
        // 5.
        const int w = exp10 - k;
        const int dgt = mant[k].digitValue();
        if (w >= 0)
            intDigits.push_back(dgt);
        else {
            // leading zeros of the fraction for small numbers
            while (int(fracDigits.size()) < -w - 1)
                fracDigits.push_back(0);
            fracDigits.push_back(dgt);
        }
    }
    // The mantissa covers weights exp10 down to exp10 - n + 1. With 18 digits, 1e20 leaves weights
    // 2, 1 and 0 to fill with zeros.
    for (int w = exp10 - n; w >= 0; --w)
        intDigits.push_back(0); // trailing zeros of large numbers
    if (intDigits.empty()) intDigits.push_back(0);
    // The rounding below reads three fraction digits by index, so shorter lists must be padded
    // first.
    while (fracDigits.size() < 3)
        fracDigits.push_back(0);
    int carry = fracDigits[2] >= 5 ? 1 : 0;
    std::vector<int> keep = {fracDigits[0], fracDigits[1]};
    // The carry runs from hundredths to tenths and on into the integer digits: 9.999 turns 99 into
    // 00, then 9 into 0, and the leftover carry becomes a new leading 1, giving 10.00.
    for (int k = 1; k >= 0 && carry; --k) {
        keep[k] += carry;
        carry = keep[k] / 10;
        keep[k] %= 10;
    }
    for (int k = int(intDigits.size()) - 1; k >= 0 && carry; --k) {
        intDigits[k] += carry;
        carry = intDigits[k] / 10;
        intDigits[k] %= 10;
    }
    if (carry) intDigits.insert(intDigits.begin(), 1);
    size_t lead = 0;
    while (lead + 1 < intDigits.size() && intDigits[lead] == 0)
        ++lead;
    QString out;
    for (size_t k = lead; k < intDigits.size(); ++k)
        out += QChar('0' + intDigits[k]);
    out += '.';
    out += QChar('0' + keep[0]);
    out += QChar('0' + keep[1]);
    bool zero = true;
    for (QChar c : out)
        if (c != '0' && c != '.') zero = false;
    // A negative value that rounds to nothing loses its sign: -0.004 is written 0.00.
    if (neg && !zero) out.prepend('-');
    return out;
}

// Appends to the caller's string, so the recursion over lists and objects fills one buffer instead
// of joining a temporary per level.
void TJSONValor::escreveEm(QString& out) const {
    switch (t) {
    case Nulo:
        out += QLatin1String("null");
        break;
    case Booleano:
        out += b ? QLatin1String("true") : QLatin1String("false");
        break;
    case Inteiro:
        out += QString::number(i);
        break;
    case Flutuante:
        out += '"' + FormataFlutuanteJSON(d) + '"';
        break;
    case Texto:
        out += EscreveTextoJSON(s);
        break;
    case Lista: {
        out += '[';
        bool first = true;
        for (const auto& v : arr) {
            if (!first) out += ',';
            first = false;
            v.escreveEm(out);
        }
        out += ']';
        break;
    }
    case Objeto: {
        out += '{';
        bool first = true;
        for (const auto& m : obj) {
            if (!first) out += ',';
            first = false;
            out += EscreveTextoJSON(m.first);
            out += ':';
            m.second.escreveEm(out);
        }
        out += '}';
        break;
    }
    }
}

QString TJSONValor::escreve() const {
    QString out;
    escreveEm(out);
    return out;
}

// Only the outermost value is plain. A float comes without the quotes escreve gives it, but texts
// inside a list or object keep their quotes and escapes.
QString TJSONValor::textoSimples() const {
    switch (t) {
    case Texto:
        return s;
    case Inteiro:
        return QString::number(i);
    case Flutuante:
        return FormataFlutuanteJSON(d);
    case Booleano:
        return b ? QStringLiteral("true") : QStringLiteral("false");
    case Nulo:
        return QStringLiteral("null");
    default:
        return escreve();
    }
}

// ---------------------------------------------------------------------------

namespace {

// Recursive-descent reader with one cursor, p. Each parsing method starts with p on the first
// character of its construct and leaves it just past the last one; errors leave by exception, so
// no caller checks a result.
class Leitor {
public:
    explicit Leitor(const QString& t) : s(t) {}

    TJSONValor documento() {
        espacos();
        TJSONValor v = valor(0);
        espacos();
        // The whole input must be one value: "1 2" fails here although the 1 was read well.
        if (p != s.size()) falha(QStringLiteral("conteúdo após o fim do valor"));
        return v;
    }

private:
    [[noreturn]] void falha(const QString& o) const {
        throw AppError(QStringLiteral("JSON inválido na posição %1: %2").arg(p).arg(o));
    }
    void espacos() {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r'))
            ++p;
    }
    // Moves the cursor only on a match and does not look at what follows the word. In "truex" the
    // word is taken and the x is rejected by whoever expects a separator or the end.
    bool consome(QLatin1String w) {
        if (QStringView(s).mid(p).startsWith(w)) {
            p += int(w.size());
            return true;
        }
        return false;
    }
    TJSONValor valor(int nivel) {
        // Bounds the recursion, and with it the call stack: the top value is level 0 and level 201
        // is rejected.
        if (nivel > 200) falha(QStringLiteral("aninhamento excessivo"));
        if (p >= s.size()) falha(QStringLiteral("fim inesperado"));
        const QChar c = s[p];
        if (c == '{') return objeto(nivel);
        if (c == '[') return lista(nivel);
        if (c == '"') return TJSONValor::texto(texto());
        if (consome(QLatin1String("true"))) return TJSONValor::booleano(true);
        if (consome(QLatin1String("false"))) return TJSONValor::booleano(false);
        if (consome(QLatin1String("null"))) return TJSONValor::nulo();
        if (c == '-' || c.isDigit()) return numero();
        falha(QStringLiteral("valor esperado"));
    }
    TJSONValor objeto(int nivel) {
        ++p;
        TJSONValor o = TJSONValor::objeto();
        espacos();
        if (p < s.size() && s[p] == '}') {
            ++p;
            return o;
        }
        // After a comma the loop demands another name, so {"a":1,} is an error. Repeated names are
        // all kept, in order.
        for (;;) {
            espacos();
            if (p >= s.size() || s[p] != '"') falha(QStringLiteral("nome de membro esperado"));
            const QString nome = texto();
            espacos();
            if (p >= s.size() || s[p] != ':') falha(QStringLiteral("':' esperado"));
            ++p;
            espacos();
            o.adiciona(nome, valor(nivel + 1));
            espacos();
            if (p < s.size() && s[p] == ',') {
                ++p;
                continue;
            }
            if (p < s.size() && s[p] == '}') {
                ++p;
                return o;
            }
            falha(QStringLiteral("',' ou '}' esperado"));
        }
    }
    TJSONValor lista(int nivel) {
        ++p;
        TJSONValor a = TJSONValor::lista();
        espacos();
        if (p < s.size() && s[p] == ']') {
            ++p;
            return a;
        }
        for (;;) {
            espacos();
            // A trailing comma fails here, because valor finds ']' where a value must start.
            a.anexa(valor(nivel + 1));
            espacos();
            if (p < s.size() && s[p] == ',') {
                ++p;
                continue;
            }
            if (p < s.size() && s[p] == ']') {
                ++p;
                return a;
            }
            falha(QStringLiteral("',' ou ']' esperado"));
        }
    }
    QString texto() {
        ++p; // opening quote
        QString out;
        while (p < s.size()) {
            const QChar c = s[p++];
            if (c == '"') return out;
            if (c.unicode() < 0x20) falha(QStringLiteral("caractere de controle em texto"));
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and ends as an unterminated text.
            if (p >= s.size()) break;
            const QChar e = s[p++];
            switch (e.unicode()) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                if (p + 4 > s.size()) falha(QStringLiteral("escape \\u incompleto"));
                bool ok = false;
                const uint code = s.mid(p, 4).toUInt(&ok, 16);
                if (!ok) falha(QStringLiteral("escape \\u inválido"));
                p += 4;
                // Each escape adds one UTF-16 unit, so a surrogate pair written as two escapes
                // joins up again in the string.
                out += QChar(char16_t(code));
                break;
            }
            default:
                falha(QStringLiteral("escape inválido"));
            }
        }
        falha(QStringLiteral("texto sem fim"));
    }
    TJSONValor numero() {
        const int ini = p;
        if (s[p] == '-') ++p;
        bool frac = false;
        while (p < s.size() && s[p].isDigit())
            ++p;
        if (p < s.size() && s[p] == '.') {
            frac = true;
            ++p;
            while (p < s.size() && s[p].isDigit())
                ++p;
        }
        if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
            frac = true;
            ++p;
            if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
            while (p < s.size() && s[p].isDigit())
                ++p;
        }
        const QString t = s.mid(ini, p - ini);
        bool ok = false;
        // An integer too large for qint64, such as 9223372036854775808, falls through and becomes
        // a float instead of failing.
        if (!frac) {
            const qint64 v = t.toLongLong(&ok);
            if (ok) return TJSONValor::inteiro(v);
        }
        const double d = t.toDouble(&ok);
        if (!ok) falha(QStringLiteral("número inválido"));
        return TJSONValor::flutuante(d);
    }

    // A reference, not a copy: the text must outlive the reader, as LeJSON's parameter does.
    const QString& s;
    int p = 0;
};

} // namespace

TJSONValor LeJSON(const QString& texto) {
    return Leitor(texto).documento();
}
