// The preview lays out barcodes and text as the printer does: module counts and
// dot widths of barcodes, character advances of the resident fonts, taken from the
// ZPL definition (Code 128 symbol of 11 modules and stop of 13, subset B without a
// start code; ^BY's wide-to-narrow ratio; the fonts' cells and gaps).
#include "LeitorBarras.h"

#include "labels/CodigoBarrasZpl.h"
#include "labels/PreviaZpl.h"

#include <gtest/gtest.h>

namespace {

struct CasoGeometria {
    const char* nome;
    QString zpl; // one field, between ^XA^PW1200^LL800 and ^XZ
    int dpi;
    int modulos;     // barcodes: modules (0: not checked)
    int largura;     // dots the field covers across its characters or bars
    QString legivel; // barcodes: the interpretation line
};

const TCampoPrevia* primeiro(const TPreviaEtiqueta& p) {
    for (const TCampoPrevia& c : p.campos)
        if (!c.forma && !c.legenda) return &c;
    return nullptr;
}

TEST(GeometriaZpl, BarcodesAndTextAreAsWideAsThePrinterMakesThem) {
    const std::vector<CasoGeometria> casos = {
        // Code 128, mode N without a start code: subset B, one symbol per character.
        {"tag digits in subset B", "^BY3^FO40,40^BCN,100,Y,N,N^FD0003^FS", 203, 79, 237, "0003"},
        {"12 digits in subset B", "^BY2^FO40,40^BCN,100,Y,N,N^FD105500123400^FS", 203, 167, 334,
         "105500123400"},
        {"15-digit tag at ^BY3", "^BY3^FO40,40^BCN,100,Y,N,N^FD105500123400017^FS", 203, 200, 600,
         "105500123400017"},
        {"start code B written", "^BY3^FO40,40^BCN,100,Y,N,N^FD>:0003^FS", 203, 79, 237, "0003"},
        {"start code C: digit pairs", "^BY2^FO40,40^BCN,100,Y,N,N^FD>;105500123400^FS", 300, 101, 202,
         "105500123400"},
        // The manual's example: C, then B by >6, then A by >7 (pairs of digits give characters).
        {"subsets C, B and A", "^BY3^FO40,40^BCN,100,Y,N,N^FD>;382436>6CODE128>752375152^FS", 203, 211, 633,
         "382436CODE128TEST"},
        {"invocations for > and ~", "^BY2^FO40,40^BCN,100,Y,N,N^FDA>0B>=C^FS", 203, 90, 180, "A>B~C"},
        {"FNC1 after start C", "^BY2^FO40,40^BCN,100,Y,N,N^FD>;>801123456789012^FS", 203, 123, 246,
         "01123456789012"},
        {"automatic mode: four digits or more in C", "^BY2^FO40,40^BCN,100,Y,N,N,A^FDLOTE12345678^FS", 203,
         134, 268, "LOTE12345678"},
        {"UCC case mode: 19 digits and a check digit", "^BY2^FO40,40^BCN,100,Y,N,N,U^FD1234^FS", 203, 156,
         312, "12340000000000000002"},
        // ^BY ratio: Code 39 *AB12* is 6 characters of 3 wide and 6 narrow elements, 5 narrow gaps.
        {"code 39 at 2:1", "^BY2,2.0^FO40,40^B3N,N,100,N,N^FDAB12^FS", 203, 77, 154, ""},
        {"code 39 at 2.5:1", "^BY2,2.5^FO40,40^B3N,N,100,N,N^FDAB12^FS", 203, 86, 172, ""},
        {"code 39 at 3:1", "^BY2,3.0^FO40,40^B3N,N,100,N,N^FDAB12^FS", 203, 95, 190, ""},
        // Interleaved 2 of 5, 6 digits: start (4 narrow), three pairs (4 wide, 6 narrow each), stop
        // (1 wide, 2 narrow): 24 narrow and 13 wide elements.
        {"interleaved 2 of 5 at 2:1", "^BY2,2.0^FO40,40^B2N,100,N,N,N^FD123456^FS", 203, 50, 100, ""},
        {"interleaved 2 of 5 at 3:1", "^BY2,3.0^FO40,40^B2N,100,N,N,N^FD123456^FS", 203, 63, 126, ""},
        // EAN-13: 95 modules from the field origin.
        {"EAN-13", "^BY2^FO100,40^BEN,100,Y,N^FD789123456789^FS", 203, 95, 190, "7891234567895"},
        // Bitmap fonts: (cell + gap) x magnification per character, the last without its gap.
        {"font A at 18,10: 12 dots a character", "^FO10,10^AAN,18,10^FDABCDEFGHIJ^FS", 203, 0, 9 * 12 + 10,
         ""},
        {"font A rounds to whole multiples", "^FO10,10^AAN,25,14^FDABCDE^FS", 203, 0, 4 * 18 + 15, ""},
        {"font A, height alone sets both", "^FO10,10^AAN,27^FDABCDE^FS", 203, 0, 4 * 18 + 15, ""},
        {"font D at 36,20", "^FO10,10^ADN,36,20^FDFONTE D^FS", 203, 0, 6 * 24 + 20, ""},
        {"font E at 203 dpi", "^FO10,10^AEN,28,15^FD1234^FS", 203, 0, 3 * 20 + 15, ""},
        {"font E at 300 dpi", "^FO10,10^AEN,42,20^FD1234^FS", 300, 0, 3 * 26 + 20, ""},
        {"font B", "^FO10,10^ABN,11,7^FDABCD^FS", 203, 0, 3 * 9 + 7, ""},
        {"font F", "^FO10,10^AFN,26,13^FDABCD^FS", 203, 0, 3 * 16 + 13, ""},
        {"font G", "^FO10,10^AGN,60,40^FDAB^FS", 203, 0, 48 + 40, ""},
        {"font H at 203 dpi", "^FO10,10^AHN,21,13^FDAB^FS", 203, 0, 19 + 13, ""},
        // Scalable font: the block is h by w; digits are 0.456 of the block's width (the
        // widths of Helvetica Bold Condensed, which the printer's font has).
        {"font 0, digits at 40,40", "^FO10,10^A0N,40,40^FD0123456789^FS", 203, 0, 182, ""},
        {"font 0, width alone halves them", "^FO10,10^A0N,40,20^FD0123456789^FS", 203, 0, 91, ""},
        {"font 0, height alone is as wide", "^FO10,10^A0N,40^FD0123456789^FS", 203, 0, 182, ""},
    };
    for (const auto& c : casos) {
        const TPreviaEtiqueta p = PreviaZpl::renderizar("^XA^PW1200^LL800" + c.zpl + "^XZ", c.dpi);
        const TCampoPrevia* campo = primeiro(p);
        ASSERT_NE(campo, nullptr) << c.nome;
        EXPECT_EQ(p.avisos, QStringList()) << c.nome;
        if (c.modulos > 0) {
            EXPECT_EQ(campo->modulos, c.modulos) << c.nome;
            EXPECT_EQ(campo->caixa.width(), c.largura) << c.nome;
        } else {
            // One dot a character at most, for the scalable font's rounding.
            const int n = int(campo->dados.size());
            EXPECT_NEAR(campo->caixa.width(), c.largura, n > 0 && c.zpl.contains("^A0") ? n : 0) << c.nome;
        }
        if (!c.legivel.isEmpty()) {
            QString legenda;
            for (const TCampoPrevia& l : p.campos)
                if (l.legenda) legenda += l.dados;
            EXPECT_EQ(legenda, c.legivel) << c.nome;
        }
        // What is drawn is what was measured, and it reads.
        if (campo->barras) {
            const QStringList lidos = lerBarras(p.paginas[0]);
            EXPECT_EQ(lidos.size(), 1) << c.nome << " " << lidos.join('|').toStdString();
        }
    }
}

TEST(GeometriaZpl, Code128SymbolsFollowTheSubsetRules) {
    using CodigoBarrasZpl::code128;
    // Start B (104), "0003" as characters 16 16 16 19, check (104 + 16 + 32 + 48 + 76) % 103.
    EXPECT_EQ(code128("0003").valores, (QVector<int>{104, 16, 16, 16, 19, (104 + 16 + 32 + 48 + 76) % 103}));
    // Subset C: a non-digit opening a pair is skipped, one closing it drops the pair, a lone digit
    // before a code change is dropped.
    EXPECT_EQ(code128(">;12D345>6A").legivel, QStringLiteral("1234A"));
    EXPECT_EQ(code128(">;1234X5").legivel, QStringLiteral("1234"));
    // A start code later in the data means nothing; the bars of 11 modules a symbol.
    const auto c = code128(">:AB>;CD");
    EXPECT_EQ(c.legivel, QStringLiteral("ABCD"));
    int soma = 0;
    for (int e : c.elementos())
        soma += e;
    EXPECT_EQ(soma, c.modulos());
    // Whatever the data, in every mode: symbol characters only, bars adding up to the modules.
    const QStringList estranhos = {"",
                                   ">",
                                   ">>",
                                   ">4",
                                   ">4a",
                                   ">9",
                                   ">;1",
                                   ">7>4x",
                                   QString(QChar(1)) + QChar(127),
                                   "ÇÃO",
                                   ">;>8(01)123",
                                   "(01)1234567890123(10)AB",
                                   QString(300, '9')};
    for (const QString& d : estranhos)
        for (QChar modo : {'N', 'A', 'U', 'D'})
            for (bool ucc : {false, true}) {
                const auto r = code128(d, modo, ucc);
                ASSERT_GE(r.valores.size(), 2) << d.toStdString();
                for (int v : r.valores)
                    EXPECT_TRUE(v >= 0 && v <= 105) << d.toStdString() << " " << char(modo.unicode());
                int total = 0;
                for (int e : r.elementos())
                    total += e;
                EXPECT_EQ(total, r.modulos()) << d.toStdString();
            }
}

TEST(GeometriaZpl, RotatedInterpretationLineIsOutsideTheField) {
    // ^BCR: the bars fill the field from its origin; the line reads beside them, outside.
    const auto p = PreviaZpl::renderizar("^XA^PW812^LL609^BY2^FO300,100^BCR,100,Y,N,N^FD1234^FS^XZ", 203);
    const TCampoPrevia* barras = primeiro(p);
    ASSERT_NE(barras, nullptr);
    EXPECT_EQ(barras->caixa.left(), 300);
    EXPECT_EQ(barras->caixa.width(), 100);
    EXPECT_EQ(barras->caixa.top(), 100);
    const auto legenda =
        std::find_if(p.campos.begin(), p.campos.end(), [](const auto& c) { return c.legenda; });
    ASSERT_NE(legenda, p.campos.end());
    EXPECT_LE(legenda->caixa.right(), 300);
    EXPECT_EQ(lerBarras(p.paginas[0]), QStringList{"Code128:1234"});
}

TEST(GeometriaZpl, EanGuardBarsRunDownBetweenTheDigits) {
    const auto p =
        PreviaZpl::renderizar("^XA^PW812^LL400^BY2^FO100,40^BEN,100,Y,N^FD789123456789^FS^XZ", 203);
    const QImage& img = p.paginas[0];
    auto preto = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    const TCampoPrevia* barras = primeiro(p);
    ASSERT_NE(barras, nullptr);
    EXPECT_EQ(barras->caixa.left(), 100); // the start guard at the origin
    EXPECT_TRUE(preto(100, 40));
    EXPECT_TRUE(preto(100, 40 + 100 + 8));   // the guard goes on 5 modules
    EXPECT_FALSE(preto(100, 40 + 100 + 11)); // and no further
    // The first digit stands left of the bars, outside the field.
    bool tintaAEsquerda = false;
    for (int x = 80; x < 100; ++x)
        for (int y = 140; y < 170; ++y)
            tintaAEsquerda = tintaAEsquerda || preto(x, y);
    EXPECT_TRUE(tintaAEsquerda);
    EXPECT_EQ(lerBarras(img), QStringList{"EAN-13:7891234567895"});
}

TEST(GeometriaZpl, OverflowingBlockPrintsOverItsLastLineAndIsCounted) {
    const auto p = PreviaZpl::renderizar(
        "^XA^PW812^LL300^FO10,10^FB200,2,0,L,0^A0N,30,30^FDUM DOIS TRES QUATRO CINCO SEIS SETE OITO^FS^XZ",
        203);
    const TCampoPrevia* bloco = primeiro(p);
    ASSERT_NE(bloco, nullptr);
    EXPECT_GT(bloco->linhasDemais, 0);
    EXPECT_EQ(bloco->caixa.height(), 60); // two lines, as the printer keeps them
    const auto q =
        PreviaZpl::renderizar("^XA^PW812^LL300^FO10,10^FB400,3,0,L,0^A0N,30,30^FDUM DOIS TRES^FS^XZ", 203);
    EXPECT_EQ(primeiro(q)->linhasDemais, 0);
}

} // namespace
