// Fixed-field text layouts: the generated statement run through the dialect on
// the real server, the output lines and the port.
#include "FakeDevice.h"
#include "LabelsDb.h"

#include "labels/LayoutTexto.h"
#include "module/Settings.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

class LayoutTextoTest : public LabelsDbTest {
protected:
    // Text layout 60 with the statement and fields given as
    // (register, kind, format, width, content) rows.
    struct Campo {
        int registro;
        QString tipo, formato;
        int tamanho;
        QString conteudo;
    };
    void layout(const QString& sql, const std::vector<Campo>& campos) {
        fresh->admin(
            QStringLiteral("INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, NOVO_LAYOUT) "
                           "VALUES (60, 'TEXTO', $q$%1$q$, 0)")
                .arg(sql));
        QList<int> registros;
        int ordem = 0;
        for (const auto& c : campos) {
            if (!registros.contains(c.registro)) {
                registros << c.registro;
                fresh->admin(
                    QStringLiteral("INSERT INTO VORTA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, "
                                   "ID_LAYOUT_EXP, ORDEM) VALUES (%1, 60, %2)")
                        .arg(600 + c.registro)
                        .arg(c.registro));
            }
            fresh->admin(
                QStringLiteral("INSERT INTO VORTA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, "
                               "FORMATO, TAMANHO, CONTEUDO) VALUES (%1, %2, '%3', %4, %5, $q$%6$q$)")
                    .arg(600 + c.registro)
                    .arg(++ordem)
                    .arg(c.tipo, c.formato.isNull() ? "NULL" : "'" + c.formato + "'")
                    .arg(c.tamanho)
                    .arg(c.conteudo));
        }
    }
    TConsultaEtiqueta consultaDoLayout(int id) {
        return TConsultaEtiqueta(
            fresh
                ->adminValue(
                    QStringLiteral("SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = %1").arg(id))
                .toString());
    }
};

TEST_F(LayoutTextoTest, DemoHideLabelGolden) {
    TConsultaEtiqueta c = consultaDoLayout(2);
    c.setParam("ID_REGISTRO_ABATE", 4.0, QMetaType::fromType<double>());
    const QString porta = arquivo("couro.txt");
    ImprimirLayoutTexto(c, porta, 2);
    EXPECT_EQ(ler(porta), golden("texto/demo_couro_4.txt", 4));
    EXPECT_TRUE(carimbado(2));
    // Consulta now holds the generated statement, over the layout's own.
    EXPECT_TRUE(c.sql().startsWith("SELECT RPAD('COURO SEQ:', 11) AS X1, RPAD(TRIM(TO_CHAR(\"SEQUENCIA\", "
                                   "'000000', 'NLS_NUMERIC_CHARACTERS='',.''')), 6) AS X1, RPAD(TO_CHAR("
                                   "\"DATA_ABATE\" , 'DD/MM/YYYY'), 11) AS X2\r, RPAD('LOTE:', 6) AS X2"));
    EXPECT_TRUE(c.sql().endsWith("   FROM (" + consultaDoLayout(2).sql() + ")"));
}

TEST_F(LayoutTextoTest, NumbersQuotesNullsAndRowsInOrder) {
    layout("SELECT 1234.5 * N AS \"VALOR\", CASE WHEN N = 1 THEN 'Ação' END AS \"TEXTO\", "
           "CAST(NULL AS VARCHAR(5)) AS \"NULO\", N AS \"N\", DATE '2026-12-15' + N AS \"DIA\" "
           "FROM (SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL) V WHERE N <= :LIMITE ORDER BY N",
           {{1, "V", "9G990D00", 9, "VALOR"},
            {1, "C", {}, 7, "D'Agua"},
            {1, "V", {}, 5, "NULO"},
            {1, "V", {}, 10, "TEXTO"},
            {1, "V", "DD/MM", 6, "DIA"},
            {2, "V", "FM0", 2, "N"},
            {2, "C", {}, 3, "fim-cortado"}});
    TConsultaEtiqueta c = consultaDoLayout(60);
    c.setParam("LIMITE", 2, QMetaType::fromType<int>());
    const QString porta = arquivo("texto.txt");
    ImprimirLayoutTexto(c, porta, 60);
    // The date is the fifth field (position 4): alias X4, a line of its own.
    // Windows-1252 bytes; CR LF after every line.
    EXPECT_EQ(ler(porta), QByteArray("1.234,50 D'Agua A\xE7\xE3o\r\n16/12\r\n1 fim\r\n"
                                     "2.469,00 D'Agua\r\n17/12\r\n2 fim\r\n"));
    EXPECT_TRUE(carimbado(60));
}

TEST_F(LayoutTextoTest, EmptyTextsAndAQuotedMixedCaseAliasAsOnOracle) {
    // '' is NULL on Oracle: an empty constant, an empty text value and a number
    // without a format add nothing; "Nome" resolves as written.
    layout("SELECT TRIM('   ') AS \"VAZIO\", 7 AS \"NUM\", 'x' AS \"Nome\" FROM DUAL",
           {{1, "C", {}, 2, "A"},
            {1, "C", {}, 5, ""},
            {1, "V", {}, 5, "VAZIO"},
            {1, "V", {}, 5, "NUM"},
            {1, "V", {}, 3, "Nome"},
            {1, "C", {}, 1, "B"}});
    TConsultaEtiqueta c = consultaDoLayout(60);
    const QString porta = arquivo("vazios.txt");
    ImprimirLayoutTexto(c, porta, 60);
    EXPECT_EQ(ler(porta), QByteArray("A x  B\r\n"));
}

TEST_F(LayoutTextoTest, LayoutWithoutFieldsPrintsAnEmptyLinePerRow) {
    layout("SELECT 1 A FROM DUAL UNION ALL SELECT 2 FROM DUAL", {});
    TConsultaEtiqueta c = consultaDoLayout(60);
    const QString porta = arquivo("vazio.txt");
    ImprimirLayoutTexto(c, porta, 60);
    EXPECT_EQ(ler(porta), QByteArray("\r\n\r\n"));
}

TEST_F(LayoutTextoTest, BadInputFailsBeforeAnythingIsWritten) {
    const QString porta = arquivo("nada.txt");
    // A field naming no column of the statement.
    layout("SELECT 'a' AS \"A\" FROM DUAL", {{1, "V", {}, 3, "B"}});
    TConsultaEtiqueta c = consultaDoLayout(60);
    EXPECT_EQ(mensagemDe([&] { ImprimirLayoutTexto(c, porta, 60); }),
              QStringLiteral("Campo 'B' não encontrado"));
    // A statement that fails.
    fresh->admin(
        "UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT NAO_EXISTE FROM DUAL' WHERE ID_LAYOUT_EXP = 60");
    TConsultaEtiqueta c2 = consultaDoLayout(60);
    EXPECT_THROW(ImprimirLayoutTexto(c2, porta, 60), DbError);
    // A field whose case does not match the statement's column: the generated
    // statement fails, as it does on Oracle.
    fresh->admin(
        "UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT ''a'' AS \"B\" FROM DUAL' WHERE ID_LAYOUT_EXP = 60");
    fresh->admin("UPDATE VORTA_VEN.LAYOUT_EXP_CAMPO SET CONTEUDO = 'b' WHERE ID_LAYOUT_EXP_REGISTRO = 601");
    TConsultaEtiqueta c3 = consultaDoLayout(60);
    EXPECT_THROW(ImprimirLayoutTexto(c3, porta, 60), DbError);
    // A parameter the caller did not set.
    TConsultaEtiqueta c4("SELECT 'a' AS \"B\" FROM DUAL WHERE :ID_REGISTRO_ABATE > 0");
    EXPECT_THROW(ImprimirLayoutTexto(c4, porta, 60), DbError);
    EXPECT_FALSE(QFile::exists(porta));
    EXPECT_FALSE(carimbado(60));
}

TEST_F(LayoutTextoTest, PortFailuresCarryThePlatformText) {
    layout("SELECT 'linha longa de texto' AS \"A\" FROM DUAL",
           {{1, "V", {}, 30, "A"}, {2, "C", {}, 3, "fim"}});
    {
        FabricaTeste fab;
        fab.porta("DEV", {.limite = 10});
        TConsultaEtiqueta c = consultaDoLayout(60);
        EXPECT_EQ(mensagemDe([&] { ImprimirLayoutTexto(c, "DEV", 60); }),
                  QStringLiteral("Dispositivo recusou os dados"));
        EXPECT_EQ(fab.fechamentos("DEV"), 1);
        EXPECT_TRUE(carimbado(60)); // closed fine, so stamped
    }
    fresh->admin("UPDATE VORTA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = NULL");
    {
        FabricaTeste fab;
        fab.porta("DEV", {.limite = 10, .falhaFechar = true});
        TConsultaEtiqueta c = consultaDoLayout(60);
        EXPECT_EQ(mensagemDe([&] { ImprimirLayoutTexto(c, "DEV", 60); }),
                  QStringLiteral("Falha ao fechar o dispositivo"));
        EXPECT_FALSE(carimbado(60));
    }
    TConsultaEtiqueta c = consultaDoLayout(60);
    EXPECT_EQ(mensagemDe([&] { ImprimirLayoutTexto(c, "/nao/existe/porta.txt", 60); }),
              QStringLiteral("No such file or directory"));
    EXPECT_FALSE(carimbado(60));
}

TEST_F(LayoutTextoTest, SystemPrinterGetsTheLinesAsText) {
    const QString pdf = arquivo("couro.pdf");
    Settings::useFile(writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + pdf + "\n"));
    TConsultaEtiqueta c = consultaDoLayout(2);
    c.setParam("ID_REGISTRO_ABATE", 4.0, QMetaType::fromType<double>());
    ImprimirLayoutTexto(c, "TSPRN", 2);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext missing";
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    QStringList linhas;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!l.trimmed().isEmpty()) linhas << l.trimmed();
    EXPECT_EQ(linhas, (QStringList{"COURO SEQ: 000001", dataAbate(4) + " LOTE: 101",
                                   "BRINCO: 105500123400017", "CLASSIF: EX IDADE: 28"}));
}

} // namespace
