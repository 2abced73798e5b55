// The output part of the station's labels on its own: one registration's identification and hide
// labels sent to files, and drawn again as they printed.
#include "LabelsDb.h"
#include "LeitorBarras.h"

#include "labels/PreviaEtiquetaEnviada.h"

#include <gtest/gtest.h>

namespace {

class PreviaEtiquetaEnviadaTest : public LabelsDbTest {
protected:
    void SetUp() override {
        LabelsDbTest::SetUp();
        // The demo's company 1 parameters, with files for ports.
        p.defaultCompany = 1;
        p.metodoIdentificaAnimalAbate = QStringLiteral("E");
        p.idLayoutEtqIdentificaAbate = 1;
        p.layout_etiqueta_ativo = 1;
        p.novo_layout = 1;
        p.portaImpressora = arquivo("ident.zpl");
        p.imprimir_etiqueta_couro_p1 = 1;
        p.layout_etiqueta_couro = 2;
        p.layout_etiqueta_couro_ativo = 1;
        p.novo_layout_etiqueta_couro = 0;
        p.portaImpressoraCouro = arquivo("couro.txt");
        fresh->admin(
            "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
            "ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA, NUMERO_BRINCO, SEXO, IDADE_MESES, "
            "RESULTADO_CLASSIFICACAO) VALUES (100, CURRENT_DATE, 1, 1, 3, '0003', '105500123400033', "
            "'M', 26, 'NE')");
    }
    TEtiquetaEnviada imprimir(const TLayoutEtiquetaEstacao& layout) {
        const Nullable<TEtiquetaEnviada> e =
            ImprimirEtiquetaEstacao(layout, 100.0, QStringLiteral("0003"), today(), p.defaultCompany, false,
                                    [this](const QString& aviso) { avisos << aviso; });
        EXPECT_TRUE(e.has_value());
        return e.value_or(TEtiquetaEnviada{});
    }
    TParametrosEtiquetaEstacao p;
    QStringList avisos;
};

TEST_F(PreviaEtiquetaEnviadaTest, TheLabelsSentAreDrawnAsTheyPrinted) {
    const TEtiquetaEnviada ident = imprimir(LayoutIdentificacao(p));
    const TEtiquetaEnviada couro = imprimir(LayoutCouro(p));
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_EQ(ident.mensagem(), "Etiqueta de identificação enviada para " + p.portaImpressora + " (arquivo " +
                                    p.portaImpressora + ").");
    EXPECT_TRUE(couro.couro);
    ASSERT_EQ(ident.textos.size(), 1);
    EXPECT_EQ(ident.textos[0].toUtf8(), ler(p.portaImpressora)); // the bytes that arrived
    const TPreviaEtiqueta previa = PreviaEtiquetaEnviada(ident);
    EXPECT_TRUE(previa.avisos.isEmpty())
        << previa.avisos.join('|').toStdString(); // the logo is in the database
    ASSERT_EQ(previa.paginas.size(), 1);
    EXPECT_EQ(lerBarras(previa.paginas[0]), QStringList{"Code128:0003"});
    EXPECT_EQ(PreviaEtiquetaEnviada(couro).paginas.size(), 1);
}

// A layout the parameters do not name: the notice, then a silent stop with its text; nothing sent.
TEST_F(PreviaEtiquetaEnviadaTest, AMissingLayoutIsToldAndStopsSilently) {
    p.idLayoutEtqIdentificaAbate.reset();
    EXPECT_THROW(ImprimirEtiquetaEstacao(LayoutIdentificacao(p), 100.0, QStringLiteral("0003"), today(),
                                         p.defaultCompany, false, [this](const QString& a) { avisos << a; }),
                 SilentAbort);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith("É necessário informar o layout a ser impresso"))
        << avisos[0].toStdString();
    EXPECT_FALSE(QFile::exists(p.portaImpressora));
}

} // namespace
