// The label check: every active layout of the plant, with sample values, at the
// resolutions its printers use; what would print wrong is an error.
#include "LabelsDb.h"

#include "labels/VerificaEtiquetas.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class VerificaEtiquetasTest : public LabelsDbTest {
protected:
    QStringList linhas;
    VerificaEtiquetas::TResultado verificar() {
        linhas.clear();
        return VerificaEtiquetas::verificar(arquivo("relatorio"), [this](const QString& l) { linhas << l; });
    }
    QStringList linhasCom(const QString& trecho) const { return linhas.filter(trecho); }
    void resolucao(const QString& valor) {
        fresh->admin("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = '" + valor + "'");
    }
};

TEST_F(VerificaEtiquetasTest, DemoPlantLayoutsPassAtEveryResolution) {
    ASSERT_TRUE(VerificaEtiquetas::leitorPadrao()) << "built without a barcode reader";
    for (const auto& [res, dpi] : std::vector<std::pair<QString, int>>{{"1", 203}, {"2", 300}, {"3", 600}}) {
        resolucao(res);
        const auto r = verificar();
        EXPECT_EQ(r.erros, 0) << dpi << "\n" << linhas.join('\n').toStdString();
        EXPECT_EQ(r.layouts, 2)
            << "the identification template and the hide text layout; the old one is inactive";
        // The picture of the label is beside the report, at the printer's size.
        const QImage png(arquivo(QStringLiteral("relatorio/layout-1-%1dpi.png").arg(dpi)));
        ASSERT_FALSE(png.isNull()) << dpi;
        EXPECT_EQ(png.width(), dpi == 203 ? 812 : dpi == 300 ? 1218 : 2436);
        EXPECT_TRUE(QFile::exists(arquivo("relatorio/relatorio.txt")));
    }
}

TEST_F(VerificaEtiquetasTest, WhatWouldPrintWrongIsAnError) {
    // A 15-digit tag at ^BY3 is 200 modules, 600 dots: from x 250 it runs off an 812-dot label.
    fresh->admin(
        R"(INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, CODIGO_EMPRESA, SQL, LAYOUT_ETIQUETA,
        NOVO_LAYOUT, ATIVO) VALUES (60, 'BRINCO GRANDE', 1, 'SELECT 1 FROM DUAL', $z$^XA^PW812^LL609
^FO30,20^A0N,30,30^FD<<EMPRESA>>^FS
^FO30,60^A0N,30,30^FDLOTE <<LOTE>>^FS^FO60,70^A0N,30,30^FDSEXO <<SEXO>>^FS
^FO30,110^FB300,1,0,L,0^A0N,30,30^FDRACA <<RACA>>^FS
^FO250,200^BY3^BCN,100,Y,N,N^FD<<BRINCO>>^FS
^FO30,400^MUd^FDX^FS
^XZ$z$, 1, 1))");
    const auto r = verificar();
    const QStringList nossas = linhasCom("Layout 60 (BRINCO GRANDE), 203 dpi");
    const QString todas = nossas.join('\n');
    EXPECT_GE(r.erros, 5) << todas.toStdString();
    EXPECT_EQ(nossas.filter("[erro]").filter("^BC \"105500123400017\" passa da borda").size(), 1)
        << todas.toStdString();
    EXPECT_EQ(nossas.filter("^BC \"105500123400017\": zona de silêncio").size(), 1) << todas.toStdString();
    EXPECT_EQ(nossas.filter("não usa ^CI28").size(), 1) << todas.toStdString(); // FRIGORÍFICO
    EXPECT_EQ(nossas.filter("se sobrepõem").size(), 1) << todas.toStdString();  // LOTE and SEXO
    EXPECT_EQ(nossas.filter("não cabe no bloco ^FB").size(), 1) << todas.toStdString();
    EXPECT_EQ(nossas.filter("[aviso]").filter("^MU não suportado").size(), 1) << todas.toStdString();
    // The demo's own layout still passes next to it.
    EXPECT_EQ(linhasCom("Layout 1 (").filter("[erro]"), QStringList());
    EXPECT_EQ(linhas.last(),
              QStringLiteral("Resultado: 3 layout(s), %1 erro(s), %2 aviso(s).").arg(r.erros).arg(r.avisos));
}

TEST_F(VerificaEtiquetasTest, MissingTemplateForAPrinterResolutionIsAnError) {
    resolucao("2");
    fresh->admin("UPDATE VORTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA_300DPI = NULL WHERE ID_LAYOUT_EXP = 1");
    const auto r = verificar();
    EXPECT_EQ(r.erros, 1);
    EXPECT_EQ(
        linhasCom("[erro]  Layout 1 (ETIQUETA IDENTIFICAÇÃO DA CARCAÇA - PONTO 1), 300 dpi: sem código ZPL "
                  "para 300 dpi")
            .size(),
        1)
        << linhas.join('\n').toStdString();
}

} // namespace
