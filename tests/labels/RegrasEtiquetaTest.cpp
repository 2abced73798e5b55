// Pure label rules: template filling, parameter names, value texts, the
// generated text-layout statement (golden files) and its output lines.
#include "TestPrint.h"
#include "labels/LayoutTexto.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "module/Errors.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct CasoPreencher {
    const char* nome;
    QString modelo;
    QStringList colunas, valores;
    QString esperado;
};

TEST(PreencherEtiqueta, FieldRules) {
    const std::vector<CasoPreencher> casos = {
        {"exact case only opens the replacement", "^FD<<nome>>^FS", {"NOME"}, {"Boi"}, "^FD<<nome>>^FS"},
        {"then every case is replaced", "<<NOME>>|<<Nome>>|<<nome>>", {"NOME"}, {"Boi"}, "Boi|Boi|Boi"},
        {"unknown field passes", "<<OUTRO>> << NOME>> <<NOME", {"NOME"}, {"x"}, "<<OUTRO>> << NOME>> <<NOME"},
        {"value inserted unescaped", "^FD<<NOME>>^FS", {"NOME"}, {"^XZ~JA\\"}, "^FD^XZ~JA\\^FS"},
        {"later column filled inside an earlier value", "<<A>>", {"A", "B"}, {"[<<B>>]", "2"}, "[2]"},
        {"earlier column not filled inside a later value",
         "<<A>><<B>>",
         {"A", "B"},
         {"1", "<<A>>"},
         "1<<A>>"},
        {"unicode field", "<<UNICODE N>>", {"N"}, {"4100E300"}, "Aã"},
        {"field and its unicode form", "<<N>>=<<UNICODE N>>", {"N"}, {"4100"}, "4100=A"},
        {"odd trailing digit ignored", "<<UNICODE N>>", {"N"}, {"41004"}, "A"},
        {"odd trailing byte ignored", "<<UNICODE N>>", {"N"}, {"410042"}, "A"},
        {"stops at a bad pair", "<<UNICODE N>>", {"N"}, {"4100zz4200"}, "A"},
        {"unicode in other case", "<<UNICODE N>> <<unicode N>>", {"N"}, {"4100"}, "A A"},
        {"lower-case unicode alone not opened", "<<unicode N>>", {"N"}, {"4100"}, "<<unicode N>>"},
        {"null gives empty", "[<<A>>]", {"A"}, {""}, "[]"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EtiquetaZPL::preencher(c.modelo, c.colunas, c.valores), c.esperado) << c.nome;
}

TEST(ParametrosEtiqueta, NamesAsWrittenOutsideLiteralsAndComments) {
    EXPECT_EQ(
        EtiquetaZPL::nomesParametros(
            "SELECT ':nao', \":nem\" FROM T -- :comentario\n"
            "WHERE A = :Id_Registro AND B = :CRACHA /* :x */ AND C = :id_registro AND D := 1 AND E = ::tipo"),
        (QStringList{"Id_Registro", "CRACHA"}));
}

TEST(ParametrosEtiqueta, ListFindsByUpperCasedNameAndOwnsRecords) {
    TParametrosEtiquetaList l;
    EXPECT_EQ(l.Add({"Cracha", QStringLiteral("7"), QMetaType::fromType<QString>()}), 0);
    EXPECT_EQ(l.Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{"cracha", 1, {}})), 1);
    ASSERT_NE(l.GetParam("CRACHA"), nullptr);
    EXPECT_EQ(l.GetParam("CRACHA"), l.Get(0)); // the first of that name
    EXPECT_EQ(l.Params("empresa"), nullptr);
    EXPECT_EQ(l.Items(1)->nome, "cracha");
    EXPECT_THROW(l.Get(2), AppError);
}

TEST(ParametrosEtiqueta, ConsultaHandsOverOnlyWhatWasSetInStatementOrder) {
    TConsultaEtiqueta c("SELECT * FROM X WHERE A = :EMPRESA AND B = :cracha AND C = :ID_REGISTRO_ABATE");
    c.setParam("ID_REGISTRO_ABATE", 5.0, QMetaType::fromType<double>());
    c.setParam("CRACHA", QStringLiteral("0007"), QMetaType::fromType<QString>());
    const auto p = c.parametros();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].nome, "cracha");
    EXPECT_EQ(p[1].nome, "ID_REGISTRO_ABATE");
    EXPECT_TRUE(c.temParametro("empresa"));
    EXPECT_FALSE(c.temParametro("DATA_ABATE"));
}

TEST(TextoValor, DefaultTextForms) {
    using EtiquetaZPL::textoValor;
    EXPECT_EQ(textoValor(QVariant()), "");
    EXPECT_EQ(textoValor(QVariant(QMetaType::fromType<double>())), "");
    EXPECT_EQ(textoValor(15.0), "15");
    EXPECT_EQ(textoValor(241.37), "241.37");
    EXPECT_EQ(textoValor(7), "7");
    EXPECT_EQ(textoValor(QDate(2024, 3, 5)), "05/03/2024");
    EXPECT_EQ(textoValor(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024");
    EXPECT_EQ(textoValor(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "05/03/2024 14:07:09");
    EXPECT_EQ(textoValor(QStringLiteral(" a ")), " a ");
    EXPECT_EQ(EtiquetaZPL::textoNumero(15.5), "15.5");
}

TEST(TextoValor, TypedValues) {
    using EtiquetaZPL::valorTipado;
    EXPECT_EQ(valorTipado(QVariant(), QMetaType::fromType<double>()).metaType(),
              QMetaType::fromType<double>());
    EXPECT_TRUE(valorTipado(QVariant(), QMetaType::fromType<double>()).isNull());
    EXPECT_EQ(valorTipado(QDate(2024, 1, 2), QMetaType::fromType<QDateTime>()).toDateTime(),
              QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_EQ(valorTipado(QStringLiteral("02/01/2024"), QMetaType::fromType<QDateTime>()).toDateTime(),
              QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    EXPECT_EQ(valorTipado(3, QMetaType::fromType<double>()).typeId(), QMetaType::Double);
    EXPECT_THROW(valorTipado(QStringLiteral("abc"), QMetaType::fromType<QDateTime>()), AppError);
}

TTipoColunaLayout tipoDeNome(const QString& n) {
    if (n == "numero") return TTipoColunaLayout::Numero;
    if (n == "data") return TTipoColunaLayout::DataHora;
    if (n == "texto") return TTipoColunaLayout::Texto;
    return TTipoColunaLayout::Outro;
}

// Golden cases: each folder holds the fields and column types (campos.json) and
// the exact Oracle statement expected (esperado.sql, bytes, CR included).
TEST(LayoutTextoSql, GoldenStatements) {
    const QDir raiz(QStringLiteral(PCR_TEST_DATA_DIR "/labels/texto_sql"));
    const QStringList casos = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(casos.size(), 4);
    for (const QString& caso : casos) {
        QFile fj(raiz.filePath(caso + "/campos.json")), fe(raiz.filePath(caso + "/esperado.sql"));
        ASSERT_TRUE(fj.open(QIODevice::ReadOnly) && fe.open(QIODevice::ReadOnly)) << caso.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(fj.readAll()).object();
        const QJsonObject colunas = o["colunas"].toObject();
        QString S;
        int k = 0;
        for (const QJsonValue& v : o["campos"].toArray()) {
            const QJsonObject c = v.toObject();
            TCampoLayoutTexto campo;
            campo.ordemRegistro = c["registro"].toInt();
            campo.tipo = c["tipo"].toString();
            campo.formato = c["formato"].toString();
            campo.tamanho = c["tamanho"].toInt();
            campo.conteudo = c["conteudo"].toString();
            MontarCampoLayoutTexto(campo, tipoDeNome(colunas[campo.conteudo].toString()), S, k++);
        }
        EXPECT_EQ(LayoutTexto::sqlFinal(S, o["layout"].toString()).toUtf8(), fe.readAll())
            << caso.toStdString();
    }
}

TEST(LayoutTextoSql, ColumnTypes) {
    EXPECT_EQ(tipoColunaLayout(QMetaType::fromType<int>()), TTipoColunaLayout::Numero);
    EXPECT_EQ(tipoColunaLayout(QMetaType::fromType<double>()), TTipoColunaLayout::Numero);
    EXPECT_EQ(tipoColunaLayout(QMetaType::fromType<QDate>()), TTipoColunaLayout::DataHora);
    EXPECT_EQ(tipoColunaLayout(QMetaType::fromType<QDateTime>()), TTipoColunaLayout::DataHora);
    EXPECT_EQ(tipoColunaLayout(QMetaType::fromType<QString>()), TTipoColunaLayout::Texto);
    EXPECT_EQ(tipoColunaLayout(QMetaType::fromType<QByteArray>()), TTipoColunaLayout::Outro);
    EXPECT_EQ(tipoColunaLayout(QMetaType::fromType<bool>()), TTipoColunaLayout::Outro);
}

TEST(LayoutTextoSql, PostgresTextNamesTheDerivedTable) {
    EXPECT_EQ(LayoutTexto::sqlFinalPostgres("SELECT RPAD(\"A\", 2) AS X1", "SELECT a FROM t -- fim", {"A"}),
              "SELECT RPAD(\"A\", 2) AS X1   FROM (SELECT a FROM t -- fim\n) PCR_LAYOUT (\"A\")");
    EXPECT_EQ(LayoutTexto::sqlFinalPostgres("", "SELECT SYSDATE D FROM DUAL", {"D"}),
              "SELECT NULL LINHA FROM (SELECT LOCALTIMESTAMP(0) D FROM DUAL\n) PCR_LAYOUT (\"D\")");
    // Text columns give NULL for an empty value, as Oracle has it.
    EXPECT_EQ(LayoutTexto::sqlFinalPostgres("SELECT RPAD(\"T\", 2) AS X1", "SELECT 1 N, 'a' T FROM DUAL",
                                            {"N", "T"},
                                            {QMetaType::fromType<int>(), QMetaType::fromType<QString>()}),
              "SELECT RPAD(\"T\", 2) AS X1   FROM (SELECT \"N\", CASE WHEN LENGTH(\"T\") > 0 THEN \"T\" END "
              "\"T\" FROM (SELECT 1 N, 'a' T FROM DUAL\n) PCR_FONTE (\"N\", \"T\")) PCR_LAYOUT");
}

TEST(LayoutTextoLinhas, GroupsByAliasAndTrims) {
    using LayoutTexto::linhas;
    EXPECT_EQ(linhas({"X1", "X1_1", "X2", "X2_1"}, {"  AB  ", "C   ", "D ", "E  "}),
              (QStringList{"AB  C", "D E"}));
    // A date field aliased by its position opens a line of its own.
    EXPECT_EQ(linhas({"X1", "X3", "X1_1"}, {"A ", "01/02 ", "B "}), (QStringList{"A", "01/02", "B"}));
    // A null adds nothing: the next field moves left.
    EXPECT_EQ(linhas({"X1", "X1_1", "X1_2"}, {"A  ", "", "C  "}), (QStringList{"A  C"}));
    EXPECT_EQ(linhas({"LINHA"}, {""}), (QStringList{""}));
    // Repeated names as the server reports them group the same way.
    EXPECT_EQ(linhas({"X1", "X1", "X2"}, {"A", "B", "C"}), (QStringList{"AB", "C"}));
}

} // namespace

#include "labels/ImpressaoGrf.h"

namespace {

// Packages 1..n ticked where the walk meets the linked ids.
QString preMarcados(const QVariantList& pacotes, const QVariantList& ligados) {
    std::vector<ImpressaoGrf::Pacote> v;
    for (const QVariant& id : pacotes)
        v.push_back({0, id, {}});
    ImpressaoGrf::preMarcar(v, ligados);
    QString r;
    for (const auto& p : v)
        r += QString::number(p.SELECIONADO);
    return r;
}

TEST(PreMarcarGrf, WalksBothListsInStep) {
    EXPECT_EQ(preMarcados({1.0, 2.0, 3.0, 4.0}, {2.0, 4.0}), "0101");
    EXPECT_EQ(preMarcados({1.0, 2.0, 3.0}, {}), "000");
    EXPECT_EQ(preMarcados({1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}), "111");
    // A linked id missing from the packages stops the walk there.
    EXPECT_EQ(preMarcados({1.0, 2.0, 5.0, 7.0}, {2.0, 4.0, 7.0}), "0100");
    // Compared as text: an integer id meets a float one.
    EXPECT_EQ(preMarcados({1, 2}, {2.0}), "01");
}

} // namespace
