// The offline label preview: every barcode it draws reads back as its data,
// labels match their golden images, what it cannot draw is said.
#include "LeitorBarras.h"
#include "TestPrint.h"

#include "labels/PreviaZpl.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct CasoBarras {
    const char* nome;
    QString zpl;  // the field, between ^XA and ^XZ
    QString lido; // what a scanner reads
    bool invertido = false;
};

class BarrasTest : public ::testing::TestWithParam<int> {};

TEST_P(BarrasTest, EveryBarcodeReadsBackAsItsData) {
    const int dpi = GetParam();
    const std::vector<CasoBarras> casos = {
        {"code 128", "^BY3^FO40,40^BCN,120,Y,N,N^FD0012^FS", "Code128:0012"},
        {"code 128 subset C invocation", "^BY2^FO40,40^BCN,100,N,N,N^FD>;123456^FS", "Code128:123456"},
        {"code 128 rotated", "^BY2^FO40,40^BCR,100,Y,N,N^FDLOTE-101^FS", "Code128:LOTE-101"},
        {"code 128 by ^FT, inverted", "^FWI^BY2^FT500,300^BC,100^FDCOURO7^FS", "Code128:COURO7"},
        {"code 39", "^BY2^FO40,40^B3N,N,100,Y,N^FDSB-EX 12^FS", "Code39:SB-EX 12"},
        {"EAN-13", "^BY3^FO40,40^BEN,100,Y,N^FD789123456789^FS", "EAN-13:7891234567895"},
        {"UPC-A", "^BY3^FO40,40^BUN,100,Y,N,Y^FD01234567890^FS", "UPC-A:012345678905"},
        {"interleaved 2 of 5", "^BY3^FO40,40^B2N,100,Y,N,N^FD105500123400^FS", "ITF:105500123400"},
        {"QR code", "^FO40,40^BQN,2,5^FDQA,105500123400017|0012^FS", "QRCode:105500123400017|0012"},
        {"QR code manual bytes", "^FO40,40^BQN,2,5^FDHM,B0007Ação 12^FS", "QRCode:Ação 12"},
        {"data matrix", "^FO40,40^BXN,8,200^FDBRINCO 105500123400017^FS",
         "DataMatrix:BRINCO 105500123400017"},
        {"PDF417", "^BY2^FO40,40^B7N,8,5,6^FDSIF 1234 - LOTE 101^FS", "PDF417:SIF 1234 - LOTE 101"},
        // White bars on black: read as a scanner that takes inverted codes would.
        {"reversed field over a box", "^FO20,20^GB700,200,200^FS^BY3^FO60,50^BCN,120,N^FR^FD4455^FS",
         "Code128:4455", true},
    };
    for (const auto& c : casos) {
        const TPreviaEtiqueta p = PreviaZpl::renderizar("^XA^PW812^LL609" + c.zpl + "^XZ", dpi);
        ASSERT_EQ(p.paginas.size(), 1) << c.nome;
        QImage img = p.paginas[0];
        if (c.invertido) img.invertPixels();
        EXPECT_EQ(lerBarras(img), QStringList{c.lido}) << c.nome << " at " << dpi;
        EXPECT_EQ(p.avisos, QStringList()) << c.nome;
    }
}

INSTANTIATE_TEST_SUITE_P(Resolucoes, BarrasTest, ::testing::Values(203, 300),
                         [](const auto& i) { return std::to_string(i.param) + "dpi"; });

TEST(PreviaZpl, WhatItCannotDrawIsListedOnce) {
    const auto p = PreviaZpl::renderizar(
        "^XA^MUd^MMT^FO10,10^A0N,30,30^FDA^FS^XG R:NADA.GRF,1,1^FS^MUd^FO10,50^GFB,2,2,1,AB^FS^XZ~JA", 203);
    EXPECT_EQ(p.avisos,
              (QStringList{"^MU não suportado na pré-visualização",
                           "^XG R:NADA.GRF: gráfico não carregado na impressora (envie o GRF)",
                           "^GFB não suportado na pré-visualização", "~JA fora de um formato ^XA...^XZ"}));
}

TEST(PreviaZpl, GraphicsSentBeforeAreDrawnWhereTheLabelRecallsThem) {
    // 16 x 4 dots: a full first row, then a dot at each end twice (":" repeats a row, "," fills one with
    // zeros).
    PreviaZpl::Graficos memoria;
    PreviaZpl::carregarGraficos("~DGR:CAIXA.GRF,8,2,FFFF\n8001\n:\n,", memoria);
    ASSERT_TRUE(memoria.contains("R:CAIXA.GRF"));
    const QImage g = memoria.value("R:CAIXA.GRF");
    EXPECT_EQ(g.size(), QSize(16, 4));
    const auto p = PreviaZpl::renderizar("^XA^PW200^LL100^FO20,30^XGCAIXA.GRF,2,1^FS^XZ", 203, &memoria);
    ASSERT_TRUE(p.avisos.isEmpty()) << p.avisos.join('|').toStdString();
    const QImage img = p.paginas.value(0);
    auto preto = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    EXPECT_TRUE(preto(20, 30) && preto(51, 30));  // first row, doubled in width
    EXPECT_TRUE(preto(20, 31) && preto(51, 32));  // the ends of rows 2 and 3
    EXPECT_FALSE(preto(30, 31) || preto(20, 33)); // the middle, and the empty last row
    EXPECT_FALSE(preto(52, 30) || preto(19, 30)); // nothing outside
}

TEST(PreviaZpl, ReverseAndLabelSize) {
    const auto p = PreviaZpl::renderizar("^XA^PW400^LL300^LH10,10^FO0,0^GB100,100,100^FS^FO50,50^GB100,100,"
                                         "100^FR^FS^XZ^XA^FO0,0^GB5,5,5^FS^XZ",
                                         300);
    ASSERT_EQ(p.paginas.size(), 2);
    const QImage& a = p.paginas[0];
    EXPECT_EQ(a.size(), QSize(400, 300));
    auto preto = [&](int x, int y) { return qGray(a.pixel(x, y)) < 128; };
    EXPECT_TRUE(preto(20, 20));   // first box
    EXPECT_FALSE(preto(80, 80));  // the overlap, reversed
    EXPECT_TRUE(preto(130, 130)); // second box alone
    EXPECT_FALSE(preto(5, 5));    // label home moved everything
    // No ^PW/^LL: 4 inches wide, at least an inch long.
    EXPECT_EQ(p.paginas[1].size(), QSize(1200, 300));
}

TEST(PreviaZpl, HexEscapesFollowTheCharacterSet) {
    const auto a = PreviaZpl::renderizar("^XA^CI28^FO10,10^A0N,40,40^FH^FDA_C3_A7_C3_A3o^FS^XZ", 203);
    const auto b = PreviaZpl::renderizar("^XA^CI28^FO10,10^A0N,40,40^FDAção^FS^XZ", 203);
    EXPECT_EQ(a.paginas.value(0), b.paginas.value(0));
}

TEST(PreviaZpl, TextLabelsAreAMonospacedPage) {
    const auto p = PreviaZpl::renderizarEtiqueta("COURO SEQ: 000001\r\nBRINCO: 105500123400017\r\n", 203);
    ASSERT_EQ(p.paginas.size(), 1);
    const QImage& img = p.paginas[0];
    // Two lines of a 10-point font, as wide as the longest line.
    EXPECT_GT(img.width(), img.height());
    EXPECT_LT(img.height(), 203);
    const auto q =
        PreviaZpl::renderizarEtiqueta("ABCDEFGHIJKLMNOPQRSTUVW\r\nBRINCO: 105500123400017\r\n", 203);
    EXPECT_EQ(q.paginas[0].width(), img.width()); // same number of characters, same width
}

// Golden images: a label with every kind of field, at both resolutions. A few
// differing dots are allowed (font rasterising may move an edge).
double diferenca(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    qint64 dif = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            dif += (qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128);
    return double(dif) / (double(a.width()) * a.height());
}

TEST(PreviaZpl, LabelsMatchTheirGoldenImages) {
    QFile f(PCR_TEST_DATA_DIR "/labels/previa/amostra.zpl");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString zpl = QString::fromUtf8(f.readAll());
    const QString pasta = PCR_TEST_DATA_DIR "/labels/previa/";
    for (int dpi : {203, 300}) {
        const auto p = PreviaZpl::renderizar(zpl, dpi);
        ASSERT_EQ(p.paginas.size(), 1);
        EXPECT_TRUE(p.avisos.isEmpty()) << p.avisos.join('|').toStdString();
        const QString nome = pasta + QStringLiteral("amostra-%1.png").arg(dpi);
        if (qEnvironmentVariableIsSet("PCR_UPDATE_GOLDEN")) p.paginas[0].save(nome);
        const QImage golden(nome);
        ASSERT_FALSE(golden.isNull()) << nome.toStdString();
        EXPECT_LT(diferenca(p.paginas[0], golden.convertToFormat(QImage::Format_RGB32)), 0.005) << dpi;
        EXPECT_EQ(lerBarras(p.paginas[0]), (QStringList{"Code128:0012", "QRCode:105500123400017"}));
    }
}

} // namespace
