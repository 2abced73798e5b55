// The template engine against the demo plant on the real server.
#include "FakeDevice.h"
#include "LabelsDb.h"

#include "LeitorBarras.h"
#include "labels/LayoutTexto.h"
#include "labels/PortaImpressao.h"
#include "labels/PreviaZpl.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "module/Settings.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The tests print through TParametrosEtiquetaList::Imprimir or ImprimirEtiquetaZPL, which read a
// layout row, check it, stamp its use, run its statement with the given parameters and send the
// filled template once per row. FabricaTeste stands in for the printer port and records openings
// and bytes, while carimbado() asks the database whether the stamp was set. Most layouts are the
// test's own row 50, so the demo rows stay as they are.
class EtiquetaZPLTest : public LabelsDbTest {
protected:
    // A template layout of our own: id 50, statement and templates given.
    void layout(const QString& sql, const QString& zpl203, const QString& zpl300 = "X300",
                const QString& zpl600 = "X600", int novo = 1) {
        // The $q$ quoting lets statements and templates contain single quotes unescaped. The last
        // arg() fills the lowest placeholder left, which is %5 as long as the given texts contain
        // no % followed by a digit. The defaults X300 and X600 would show up in the output if the
        // wrong template were chosen.
        fresh->admin(QStringLiteral(
                         "INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, LAYOUT_ETIQUETA, "
                         "LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI, NOVO_LAYOUT) VALUES (50, 'T', "
                         "$q$%1$q$, $q$%2$q$, $q$%3$q$, $q$%4$q$, %5)")
                         .arg(sql, zpl203, zpl300, zpl600)
                         .arg(novo));
    }
    void resolucao(const QString& valor) {
        // valor is pasted in as SQL, so callers bring their own quotes: "'2'" is a text and "NULL"
        // a real null.
        fresh->admin("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = " + valor);
    }
    // The id travels as a double, with its type stated beside the value.
    static TParametrosEtiqueta registro(double id) {
        return {"ID_REGISTRO_ABATE", id, QMetaType::fromType<double>()};
    }
};

TEST_F(EtiquetaZPLTest, DemoIdentificationLabelGolden) {
    // Layout 1 belongs to the demo data; its output is compared as a whole with a stored file, and
    // its use must be stamped.
    TParametrosEtiquetaList l;
    l.Add(registro(4));
    const QString porta = arquivo("etiqueta.zpl");
    EXPECT_TRUE(l.Imprimir(porta, 1));
    EXPECT_EQ(ler(porta), golden("zpl/demo_identificacao_4.zpl", 4));
    EXPECT_TRUE(carimbado(1));
}

// mensagem holds "<no error>" when printing should succeed, the text mensagemDe returns if nothing
// is thrown. carimba tells whether the stamp is expected, independently of the message: a failure
// after the stamp still has it.
struct CasoMensagem {
    const char* nome;
    QString preparo; // admin SQL run on a fresh layout 50 first
    double layout;
    QString mensagem;
    bool carimba;
};

// The cases fix the order of the checks: the layout must exist with flag 1, then its statement and
// then the template for the current resolution must not be blank. Only after these comes the
// stamp, and parameters are checked later still, so an unforeseen one fails on a layout already
// stamped.
TEST_F(EtiquetaZPLTest, ChecksInOrderAndTheUsageStamp) {
    const QString u = QStringLiteral("UPDATE VORTA_VEN.LAYOUT_EXP SET %1 WHERE ID_LAYOUT_EXP = 50");
    // Ends in a semicolon so that an update of the layout can follow in the same call.
    const QString res =
        QStringLiteral("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = '%1'; ");
    // Spaces and line feeds count as blank, and when statement and template are both empty the
    // statement is the one reported. In the parameter case :Id_Registro_Abate matches the given
    // ID_REGISTRO_ABATE whatever its case, so only Lote is left, reported as it was written.
    const std::vector<CasoMensagem> casos = {
        {"missing", "", 999, "Layout Etiqueta (999) não localizado. Por favor verifique.", false},
        {"text layout is not a template", "", 2, "Layout Etiqueta (2) não localizado. Por favor verifique.",
         false},
        {"flag other than 1", u.arg("NOVO_LAYOUT = NULL"), 50,
         "Layout Etiqueta (50) não localizado. Por favor verifique.", false},
        {"blank statement", u.arg("SQL = '  ' || chr(10)"), 50,
         "O campo Comando SQL do Layout Etiqueta (50) está vazio. Por favor verifique.", false},
        {"blank statement before an empty template", u.arg("SQL = NULL, LAYOUT_ETIQUETA = NULL"), 50,
         "O campo Comando SQL do Layout Etiqueta (50) está vazio. Por favor verifique.", false},
        {"203 dpi empty", u.arg("LAYOUT_ETIQUETA = ' ' || chr(10), LAYOUT_ETIQUETA_300DPI = NULL"), 50,
         "O campo Código ZPL 203 dpi do Layout Etiqueta (50) está vazio. Por favor verifique.", false},
        {"300 dpi empty", res.arg("2") + u.arg("LAYOUT_ETIQUETA_300DPI = NULL"), 50,
         "O campo Código ZPL 300 dpi do Layout Etiqueta (50) está vazio. Por favor verifique.", false},
        {"600 dpi empty", res.arg("3") + u.arg("LAYOUT_ETIQUETA_600DPI = ''"), 50,
         "O campo Código ZPL 600 dpi do Layout Etiqueta (50) está vazio. Por favor verifique.", false},
        {"other resolutions' templates are not checked", u.arg("LAYOUT_ETIQUETA_600DPI = NULL"), 50,
         "<no error>", true},
        {"parameter not foreseen", u.arg("SQL = 'SELECT 1 A FROM DUAL WHERE :Id_Registro_Abate = :Lote'"), 50,
         "Parâmetro (Lote) informado no SQL do Layout de Etiqueta (50) não previsto na Rotina de Impressão",
         true},
        {"fractional id in its shortest form", "", 7.5,
         "Layout Etiqueta (7.5) não localizado. Por favor verifique.", false},
    };
    // Row 50 is made anew and the resolution set back to 1 each time, since a case may have
    // changed either; the new row also starts without a stamp.
    for (const auto& c : casos) {
        fresh->admin("DELETE FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 50");
        layout("SELECT 1 A FROM DUAL WHERE :ID_REGISTRO_ABATE > 0", "L<<A>>");
        fresh->admin(res.arg("1"));
        if (!c.preparo.isEmpty()) fresh->admin(c.preparo);
        FabricaTeste fab;
        fab.porta("ZEBRA");
        TParametrosEtiquetaList l;
        l.Add(registro(4));
        EXPECT_EQ(mensagemDe([&] { l.Imprimir("ZEBRA", c.layout); }), c.mensagem) << c.nome;
        // The port is opened only when the checks have passed, and once, because the statement
        // returns a single row.
        EXPECT_EQ(fab.aberturas("ZEBRA"), c.mensagem == "<no error>" ? 1 : 0) << c.nome;
        EXPECT_EQ(carimbado(50), c.carimba) << c.nome;
    }
    // Layout 2 was asked for in one of the cases, yet a rejected layout is not stamped.
    EXPECT_FALSE(carimbado(1));
    EXPECT_FALSE(carimbado(2));
}

TEST_F(EtiquetaZPLTest, ResolutionChoosesTheTemplate) {
    layout("SELECT 'v' A FROM DUAL", "R203 <<A>>", "R300 <<A>>", "R600 <<A>>");
    // Codes 1, 2 and 3 choose the 203, 300 and 600 dpi templates. An empty, null or unknown code
    // chooses none: nothing is sent, but the call still returns true.
    const std::vector<std::pair<QString, QByteArray>> casos = {{"'1'", "R203 v\r\n"}, {"'2'", "R300 v\r\n"},
                                                               {"'3'", "R600 v\r\n"}, {"''", ""},
                                                               {"NULL", ""},          {"'9'", ""}};
    for (const auto& [valor, esperado] : casos) {
        resolucao(valor);
        FabricaTeste fab;
        fab.porta("ZEBRA");
        TParametrosEtiquetaList l;
        EXPECT_TRUE(l.Imprimir("ZEBRA", 50)) << valor.toStdString();
        EXPECT_EQ(fab.recebido("ZEBRA"), esperado) << valor.toStdString();
    }
    // A workstation without device parameters prints the 203 dpi template.
    fresh->admin("DELETE FROM VORTA_PCP.PARAMETRO_BALANCA");
    // A new recorder, so the bytes from the loop do not count here.
    FabricaTeste fab;
    fab.porta("ZEBRA");
    TParametrosEtiquetaList l;
    l.Imprimir("ZEBRA", 50);
    EXPECT_EQ(fab.recebido("ZEBRA"), QByteArray("R203 v\r\n"));
    EXPECT_TRUE(carimbado(50));
}

TEST_F(EtiquetaZPLTest, OneLabelPerRowEachAsItsOwnOutput) {
    // Row 2 has a null T, which must print as empty text and not drop the label. The three rows
    // give three separate outputs, not one output with three labels.
    layout("SELECT N, CASE WHEN N = 2 THEN NULL ELSE 'x' || N END T FROM (SELECT 1 N FROM DUAL UNION ALL "
           "SELECT 2 "
           "FROM DUAL UNION ALL SELECT 3 FROM DUAL) V WHERE N >= :MINIMO ORDER BY N",
           "^XA^FD<<N>>:<<T>>^FS^XZ");
    FabricaTeste fab;
    fab.porta("ZEBRA");
    TParametrosEtiquetaList l;
    // The lower-case name still binds :MINIMO.
    l.Add({"minimo", 1, QMetaType::fromType<int>()});
    l.Imprimir("ZEBRA", 50);
    EXPECT_EQ(fab.saidas("ZEBRA"),
              (QList<QByteArray>{"^XA^FD1:x1^FS^XZ\r\n", "^XA^FD2:^FS^XZ\r\n", "^XA^FD3:x3^FS^XZ\r\n"}));

    // No rows: nothing printed, still stamped.
    fresh->admin("UPDATE VORTA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = NULL");
    // The stamp was cleared just before, so finding it again below proves that the second run set
    // it.
    FabricaTeste fab2;
    fab2.porta("ZEBRA");
    TParametrosEtiquetaList l2;
    // No row has N of 10 or more, so the statement returns nothing.
    l2.Add({"MINIMO", 10, QMetaType::fromType<int>()});
    l2.Imprimir("ZEBRA", 50);
    EXPECT_EQ(fab2.aberturas("ZEBRA"), 0);
    EXPECT_TRUE(carimbado(50));
}

TEST_F(EtiquetaZPLTest, PortFailureKeepsEarlierLabelsAndStamps) {
    layout("SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL ORDER BY 1",
           "L<<N>>");
    FabricaTeste fab;
    // The port accepts one opening and refuses the next. As each row opens the port anew, L1 is
    // out before row 2 fails, and row 3 is not printed.
    fab.porta("ZEBRA", {.maxAberturas = 1});
    TParametrosEtiquetaList l;
    EXPECT_EQ(mensagemDe([&] { l.Imprimir("ZEBRA", 50); }),
              QStringLiteral("Problemas ao abrir a porta ZEBRA da impressora !"));
    EXPECT_EQ(fab.saidas("ZEBRA"), (QList<QByteArray>{"L1\r\n"}));
    EXPECT_TRUE(carimbado(50));
}

// The stamp outlives the failed statement. No file appears because the port is opened only once
// there is a row to print.
TEST_F(EtiquetaZPLTest, StatementErrorPropagatesAfterTheStamp) {
    layout("SELECT NAO_EXISTE FROM DUAL", "L");
    TParametrosEtiquetaList l;
    EXPECT_THROW(l.Imprimir(arquivo("x.zpl"), 50), DbError);
    EXPECT_TRUE(carimbado(50));
    EXPECT_FALSE(QFile::exists(arquivo("x.zpl")));
}

TEST_F(EtiquetaZPLTest, ValuesKeepTheirTypesAndTextForms) {
    // The casts decide the type each value comes back with: D is a date, V2 a NUMERIC(10,2) and N
    // a typed null.
    layout("SELECT CAST(:DATA AS DATE) AS \"D\", :VALOR AS \"V\", CAST(:VALOR2 AS NUMERIC(10,2)) AS \"V2\", "
           ":TEXTO AS \"T\", "
           "CAST(:NADA AS VARCHAR(10)) AS \"N\" FROM DUAL",
           "<<D>>|<<V>>|<<V2>>|<<T>>|<<N>>|<<UNICODE T>>");
    FabricaTeste fab;
    fab.porta("ZEBRA");
    TParametrosEtiquetaList l;
    // Midnight is given on purpose: the label must show 15/12/2026 without a time.
    l.Add({"DATA", QDateTime(QDate(2026, 12, 15), QTime(0, 0)), QMetaType::fromType<QDateTime>()});
    l.Add({"VALOR", 241.5, QMetaType::fromType<double>()});
    l.Add({"VALOR2", 241.5, QMetaType::fromType<double>()});
    l.Add({"TEXTO", QStringLiteral("4100E300"), QMetaType::fromType<QString>()});
    l.Add({"NADA", QVariant(), QMetaType::fromType<QString>()});
    l.Imprimir("ZEBRA", 50);
    // 241.5 prints with a point, and without a padded zero even from the two-decimal column.
    // <<UNICODE T>> reads the text as hex pairs, low byte first: 4100 is 0041, A, and E300 is
    // 00E3, ã.
    EXPECT_EQ(QString::fromUtf8(fab.recebido("ZEBRA")),
              QStringLiteral("15/12/2026|241.5|241.5|4100E300||Aã\r\n"));
}

// The same carrier is used twice: first with one parameter missing, then completed. This shows
// that a failed print leaves the values already set in place.
TEST_F(EtiquetaZPLTest, QueryCarrierHandsOverWhatWasSet) {
    const QString sql =
        QStringLiteral("SELECT 'e' || :EMPRESA AS \"E\" FROM DUAL WHERE :ID_REGISTRO_ABATE > 0");
    layout(sql, "<<E>>");
    TConsultaEtiqueta q(sql);
    q.setParam("ID_REGISTRO_ABATE", 4.0, QMetaType::fromType<double>());
    const QString porta = arquivo("q.zpl");
    // EMPRESA was never set: the engine reports it as not foreseen.
    EXPECT_EQ(
        mensagemDe([&] { ImprimirEtiquetaZPL(q, porta, 50); }),
        QStringLiteral("Parâmetro (EMPRESA) informado no SQL do Layout de Etiqueta (50) não previsto na "
                       "Rotina de Impressão"));
    // The missing parameter is found before the port is opened, so no file is created.
    EXPECT_FALSE(QFile::exists(porta));
    // Set in lower case, it still satisfies :EMPRESA, and the double 1.0 joins the text as "1",
    // giving e1.
    q.setParam("empresa", 1.0, QMetaType::fromType<double>());
    EXPECT_TRUE(ImprimirEtiquetaZPL(q, porta, 50));
    EXPECT_EQ(ler(porta), QByteArray("e1\r\n"));
}

TEST_F(EtiquetaZPLTest, ColumnsAsTheServerNamesThemAndEverySpellingBound) {
    // A quoted mixed-case alias keeps its spelling (and fills <<NOME>> too, as any
    // field found in its exact case is replaced in every case); a repeated alias gets _1, _2;
    // :id and :ID are two placeholders to the driver, each bound from the one parameter.
    layout("SELECT 'Ana' \"Nome\", 'a' N, 'b' N, 'c' N FROM DUAL WHERE :id = 1 AND :ID = 1",
           "<<Nome>>|<<NOME>>|<<N>>|<<N_1>>|<<N_2>>");
    FabricaTeste fab;
    fab.porta("ZEBRA");
    TParametrosEtiquetaList l;
    // A third spelling, so neither placeholder matches it letter for letter.
    l.Add({"Id", 1, QMetaType::fromType<int>()});
    l.Imprimir("ZEBRA", 50);
    EXPECT_EQ(QString::fromUtf8(fab.recebido("ZEBRA")), QStringLiteral("Ana|Ana|a|b|c\r\n"));
}

// Every demo label, at each printer resolution, printed on the PDF stand-in:
// its preview is drawn with the logo the printer was sent, and its barcode
// reads back as the registration's badge.
TEST_F(EtiquetaZPLTest, EveryDemoLabelHasAPreviewWhoseBarcodeReadsBack) {
    // The trailing slash makes the setting name a folder, where each job gets numbered files of
    // its own.
    const QString pasta = arquivo("etiquetas") + '/';
    ASSERT_TRUE(QDir().mkpath(pasta));
    Settings::useFile(writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + pasta +
                                                        "\nsystem_printer_raw=true\n"));
    // The simulated printer memory is shared by the process; emptying it means that the logo can
    // only come from the upload below.
    PreviaZpl::memoriaImpressora().clear();
    {
        // The logo goes to the printer first, as the GRF upload sends it.
        PortaImpressao::Saida grf("PRN", PortaImpressao::Codificacao::Utf8, true);
        grf.abrir();
        grf.escrever(fresh->adminValue("SELECT ARQUIVO FROM VORTA_PCP.ARQUIVOS_GRF WHERE ID_ARQUIVOS_GRF = 1")
                         .toString());
        grf.fechar();
    }
    // The expected badge is read from the database, so the test follows the demo data.
    const QString cracha =
        fresh->adminValue("SELECT CRACHA FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 4")
            .toString();
    // An empty badge would leave nothing for the barcode to prove.
    ASSERT_FALSE(cracha.isEmpty());
    int job = 1; // the GRF was job 1
    // The widths are the same label at three densities: 812 dots at 8 per mm, 1218 at 12 and 2436
    // at 24 are each 101.5 mm.
    for (const auto& [codigo, largura] :
         std::vector<std::pair<QString, int>>{{"1", 812}, {"2", 1218}, {"3", 2436}}) {
        resolucao("'" + codigo + "'");
        TParametrosEtiquetaList l;
        l.Add(registro(4));
        EXPECT_TRUE(l.Imprimir("TSPRN", 1));
        // job goes up before it is used, so the first label is impressao-0002. The count holds
        // because each pass prints exactly one label.
        const QString base = pasta + QStringLiteral("impressao-%1").arg(++job, 4, 10, QChar('0'));
        EXPECT_TRUE(ler(base + ".zpl").startsWith("^XA")) << codigo.toStdString();
        const QImage png(base + ".png");
        // Fatal, because a wrong or missing image would make the barcode check meaningless.
        ASSERT_EQ(png.width(), largura) << codigo.toStdString();
        EXPECT_EQ(lerBarras(png), QStringList{"Code128:" + cracha}) << codigo.toStdString();
        // The logo is on the label: dots where the template places it.
        const auto previa =
            PreviaZpl::renderizar(QString::fromUtf8(ler(base + ".zpl")), PreviaZpl::dpiDaResolucao(codigo),
                                  &PreviaZpl::memoriaImpressora());
        // This second rendering uses the printer memory again; an empty list means that it raised
        // no warning, the logo included.
        EXPECT_TRUE(previa.avisos.isEmpty()) << previa.avisos.join('|').toStdString();
    }
    // The hide label (a text layout) previews as its lines.
    TConsultaEtiqueta c(
        fresh->adminValue("SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2").toString());
    // The statement comes from the layout row itself, so the text layout runs with the same
    // registration as the labels above.
    c.setParam("ID_REGISTRO_ABATE", 4.0, QMetaType::fromType<double>());
    ImprimirLayoutTexto(c, "TSPRN", 2);
    // Jobs 1 to 4 were the logo and the three labels, so this one is impressao-0005. A text layout
    // leaves a .txt file instead of a .zpl, with an image beside it as well.
    const QString base = pasta + QStringLiteral("impressao-%1").arg(++job, 4, 10, QChar('0'));
    EXPECT_TRUE(ler(base + ".txt").startsWith("COURO SEQ: "));
    EXPECT_FALSE(QImage(base + ".png").isNull());
}

} // namespace
