/*
 * Turns field data into Code 128 symbol values and computes bar widths for wide-to-narrow codes.
 * code128 picks an encoder by mode; each encoder writes the start code, the data values and the
 * readable line into a TCode128, and code128 then appends the checksum. The stop is not stored:
 * elementos() adds it when it expands the values into bar and space widths, and modulos() counts
 * it separately. comRazao handles the other codes, turning narrow and wide elements into dots with
 * larguraLarga.
 */
#include "labels/CodigoBarrasZpl.h"

#include <algorithm>
#include <cmath>

namespace CodigoBarrasZpl {

namespace {

// Bar/space widths of the 107 Code 128 symbol characters (ISO/IEC 15417).
const char* const padroes[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum Subconjunto { A, B, C };
// These numbers depend on the current subset: 99 switches to C from A or B, but inside C it is the
// digit pair "99".
constexpr int StartA = 103, StartB = 104, StartC = 105, CodeA = 101, CodeB = 100, CodeC = 99, Fnc1 = 102;

bool digito(QChar c) {
    return c >= '0' && c <= '9';
}

// Mod-10 check digit of UCC/EAN data (weights 3 and 1 from the right).
QChar digitoMod10(const QString& digitos) {
    // Expects digits only; the callers filter first. The weight flips between 3 and 1: "12345"
    // gives 5*3 + 4 + 3*3 + 2 + 1*3 = 33, so the check digit is 7. The outer % 10 turns a 10 into
    // 0, which is also the result for an empty string.
    int soma = 0, peso = 3;
    for (int i = int(digitos.size()) - 1; i >= 0; --i) {
        soma += (digitos[i].unicode() - '0') * peso;
        peso = 4 - peso;
    }
    return QChar('0' + (10 - soma % 10) % 10);
}

// A character of subset A or B, or -1 when the subset has none for it.
int valorAB(QChar c, Subconjunto s) {
    const int u = c.unicode();
    // 'a' (97) is 65 in B and has no value in A; a tab (9) is 73 in A and has none in B.
    if (s == B) return u >= 32 && u <= 127 ? u - 32 : -1;
    if (u >= 32 && u <= 95) return u - 32;
    if (u < 32) return u + 64;
    return -1;
}

// Gives a null QChar for values without readable text, such as control characters in A; callers
// then leave the interpretation line unchanged.
QChar legivelAB(int v, Subconjunto s) {
    if (v < 64 || (s == B && v < 96)) return QChar(v + 32);
    return QChar();
}

// Mode N: the data as written, subset B unless a start code opens it, ">" invocations.
TCode128 modoNormal(const QString& d) {
    TCode128 r;
    Subconjunto s = B;
    int i = 0;
    if (d.size() >= 2 && d[0] == '>' && (d[1] == '9' || d[1] == ':' || d[1] == ';')) {
        s = d[1] == '9' ? A : d[1] == ':' ? B : C;
        i = 2;
    }
    r.valores << (s == A ? StartA : s == B ? StartB : StartC);
    bool shift = false;
    QString par; // subsets A and C take the data in pairs of digits
    const int n = int(d.size());
    while (i < n) {
        const QChar c = d[i];
        // A ">" at the very end, or before a character with no meaning here, is ordinary data and
        // falls through to the encoding below.
        if (c == '>' && i + 1 < n) {
            const QChar k = d[i + 1];
            static const QString conhecidos = QStringLiteral("<0=12345678");
            if (conhecidos.contains(k)) {
                par.clear(); // an unpaired digit before a code shift is dropped
                i += 2;
                switch (k.unicode()) {
                case '<':
                    r.valores << 62;
                    break;
                case '0':
                    r.valores << 30;
                    r.legivel += '>';
                    break;
                case '=':
                    r.valores << 94;
                    if (s == B) r.legivel += '~';
                    break;
                case '1':
                    r.valores << 95;
                    break;
                case '2':
                    r.valores << 96;
                    break;
                case '3':
                    r.valores << 97;
                    break;
                case '4':
                    r.valores << 98;
                    // The shift lasts for one character and swaps A and B; subset C has no shift,
                    // so there only the value is written.
                    shift = s != C;
                    break;
                case '5':
                    r.valores << CodeC;
                    s = C;
                    break;
                case '6':
                    r.valores << CodeB;
                    if (s != B) s = B;
                    break;
                case '7':
                    r.valores << CodeA;
                    if (s != A) s = A;
                    break;
                case '8':
                    r.valores << Fnc1;
                    break;
                }
                continue;
            }
            if (k == '9' || k == ':' || k == ';') { // a start code inside the data means nothing
                i += 2;
                continue;
            }
        }
        ++i;
        if (s == B || (shift && s == A)) {
            const Subconjunto alvo = shift ? (s == A ? B : A) : s;
            shift = false;
            const int v = valorAB(c, alvo);
            if (v < 0) continue;
            r.valores << v;
            const QChar l = legivelAB(v, alvo);
            if (!l.isNull()) r.legivel += l;
            continue;
        }
        shift = false;
        // Subsets A and C: pairs of digits. A non-digit opening a pair is skipped; one
        // closing it drops the pair.
        if (par.isEmpty()) {
            if (digito(c)) par = c;
            continue;
        }
        if (!digito(c)) {
            par.clear();
            continue;
        }
        // In C the pair is the data itself. In A it is a symbol value: "33" writes value 33, which
        // reads as "A". A digit still waiting for its partner at the end of the data writes
        // nothing.
        const int v = (par[0].unicode() - '0') * 10 + (c.unicode() - '0');
        par.clear();
        if (s == C) {
            r.valores << v;
            r.legivel += QStringLiteral("%1").arg(v, 2, 10, QChar('0'));
        } else if (v <= 106) {
            r.valores << v;
            const QChar l = legivelAB(v, A);
            if (!l.isNull()) r.legivel += l;
        }
    }
    return r;
}

int corridaDigitos(const QString& d, int i) {
    int n = 0;
    while (i + n < d.size() && digito(d[i + n]))
        ++n;
    return n;
}

// Mode A: subset B, subset C for runs of four digits or more, subset A for control characters.
void automatico(const QString& d, TCode128& r, bool fnc1) {
    const int n = int(d.size());
    Subconjunto s;
    // Starting in C saves symbols for a run of digits. After FNC1 two digits are enough, otherwise
    // four are needed.
    if (corridaDigitos(d, 0) >= 4 || (fnc1 && corridaDigitos(d, 0) >= 2))
        s = C;
    else
        s = !d.isEmpty() && d[0].unicode() < 32 ? A : B;
    r.valores << (s == A ? StartA : s == B ? StartB : StartC);
    if (fnc1) r.valores << Fnc1;
    int i = 0;
    while (i < n) {
        const int run = corridaDigitos(d, i);
        if (s == C) {
            if (run >= 2) {
                const int v = (d[i].unicode() - '0') * 10 + (d[i + 1].unicode() - '0');
                r.valores << v;
                r.legivel += d.mid(i, 2);
                i += 2;
                continue;
            }
            // Fewer than two digits are left, so C cannot go on. Nothing is consumed here: the
            // next pass encodes the same character in the new subset, and a run this short cannot
            // switch straight back to C.
            s = d[i].unicode() < 32 ? A : B;
            r.valores << (s == A ? CodeA : CodeB);
            continue;
        }
        // An odd run gives its first digit to the current subset and switches on the next pass,
        // when the rest is even. "A12345" becomes start B, "A", "1", code C, 23, 45.
        if (run >= 4 && run % 2 == 0) {
            s = C;
            r.valores << CodeC;
            continue;
        }
        const QChar c = d[i];
        int v = valorAB(c, s);
        if (v < 0) {
            const Subconjunto outro = s == A ? B : A;
            // A character that neither A nor B can hold, such as one above 127, is left out of
            // both the bars and the readable line.
            if (valorAB(c, outro) < 0) {
                ++i;
                continue;
            }
            s = outro;
            r.valores << (s == A ? CodeA : CodeB);
            v = valorAB(c, s);
        }
        r.valores << v;
        const QChar l = legivelAB(v, s);
        if (!l.isNull()) r.legivel += l;
        ++i;
    }
}

} // namespace

QVector<int> TCode128::elementos() const {
    QVector<int> out;
    auto juntar = [&](const char* p) {
        for (; *p; ++p)
            out << (*p - '0');
    };
    for (int v : valores)
        juntar(padroes[v]);
    // valores ends with the check character, so the stop pattern is added here. Every other
    // pattern has six elements, which keeps each character starting on a bar.
    juntar(padroes[106]);
    return out;
}

TCode128 code128(const QString& dados, QChar modo, bool uccCheck) {
    TCode128 r;
    switch (modo.toUpper().unicode()) {
    case 'U': {
        QString digitos;
        for (QChar c : dados)
            if (digito(c)) digitos += c;
        // Extra digits are cut and absent ones filled with zeros on the right, so there are always
        // 19 before the check digit and ten pairs after it. "12" becomes "12", 17 zeros and check
        // digit 5.
        digitos = digitos.left(19).leftJustified(19, '0');
        digitos += digitoMod10(digitos);
        r.valores << StartC << Fnc1;
        for (int i = 0; i < 20; i += 2)
            r.valores << digitos.mid(i, 2).toInt();
        r.legivel = digitos;
        break;
    }
    case 'D': {
        QString limpo;
        for (QChar c : dados)
            if (c != '(' && c != ')' && c != ' ') limpo += c;
        automatico(limpo, r, true);
        // Replaces the line built by automatico, so the parentheses and blanks stay readable
        // although they are not encoded.
        r.legivel = dados;
        break;
    }
    case 'A':
        automatico(dados, r, false);
        break;
    default: {
        QString d = dados;
        // Only this mode looks at uccCheck; 'U' adds its own check digit and 'A' and 'D' add none.
        if (uccCheck) {
            QString digitos;
            for (QChar c : dados)
                if (digito(c)) digitos += c;
            d += digitoMod10(digitos);
        }
        r = modoNormal(d);
    }
    }
    // The start code and the first value after it both weigh 1, later ones their position. For "A"
    // in mode N: 104 + 1*33 = 137, and 137 % 103 = 34. The check must be added last, since it
    // covers all the values before it.
    int soma = r.valores.value(0);
    for (int i = 1; i < r.valores.size(); ++i)
        soma += i * r.valores[i];
    r.valores << soma % 103;
    return r;
}

// With modulo 3 and razao 2.5 the product 7.5 rounds to 8 dots; a razao of 5 is held to 3 and
// gives 9.
int larguraLarga(int modulo, double razao) {
    // ^BY takes ratios of 2.0 to 3.0 in tenths; the printer prints whole dots.
    const double rz = std::clamp(razao, 2.0, 3.0);
    return qMax(modulo + 1, int(std::lround(modulo * rz)));
}

QVector<int> comRazao(const QVector<int>& elementos, int modulo, double razao) {
    QVector<int> out;
    const int larga = larguraLarga(modulo, razao);
    // Any width of two or more counts as wide: {1, 3, 1} with modulo 3 and razao 2.5 becomes {3,
    // 8, 3}.
    for (int e : elementos)
        out << (e >= 2 ? larga : modulo);
    return out;
}

int zonaQuieta(const QString& tipo) {
    // Code 128, Code 39 and interleaved 2 of 5: ten modules; EAN/UPC: the left one
    // (eleven modules, seven on the right; the larger counts).
    if (tipo == QLatin1String("BE") || tipo == QLatin1String("BU")) return 11;
    return 10;
}

} // namespace CodigoBarrasZpl
