// Payload text of the service: the writer's byte rules, the field lists and
// the dataset-to-JSON builders, checked against golden files.
#include "Printers.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UDeDadosParaJSON.h"
#include "traceability/UJSON.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct ListasJSON : ::testing::Environment {
    void SetUp() override { CriarTabelasJSON(); }
    void TearDown() override { LiberarTabelasJSON(); }
};
const auto* const listas = ::testing::AddGlobalTestEnvironment(new ListasJSON);

QMetaType tipoDe(const QString& t) {
    if (t == "int") return QMetaType::fromType<int>();
    if (t == "double") return QMetaType::fromType<double>();
    if (t == "date") return QMetaType::fromType<QDate>();
    if (t == "datetime") return QMetaType::fromType<QDateTime>();
    if (t == "bool") return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

QVariant valorDe(const QJsonValue& v, const QString& t) {
    if (v.isNull()) return QVariant(tipoDe(t));
    if (t == "int") return v.isString() ? QVariant(v.toString().toInt()) : QVariant(v.toInt());
    if (t == "double") return v.toDouble();
    if (t == "date") return QDate::fromString(v.toString(), Qt::ISODate);
    if (t == "datetime") return QDateTime::fromString(v.toString(), Qt::ISODate);
    if (t == "bool") return v.toBool();
    return v.toString();
}

const TListaCampos* listaPorNome(const QString& n) {
    if (n == "CamposCorrelacionamento") return CamposCorrelacionamento;
    if (n == "CamposClassificacaoAbate") return CamposClassificacaoAbate;
    if (n == "CamposCodigoBarras") return CamposCodigoBarras;
    if (n == "CamposEscalaAbate") return CamposEscalaAbate;
    if (n == "CamposNotaFiscal") return CamposNotaFiscal;
    if (n == "CamposPesoResgate") return CamposPesoResgate;
    if (n == "CamposAtualizaPeso") return CamposAtualizaPeso;
    if (n == "CamposCancelaPeso") return CamposCancelaPeso;
    return nullptr;
}

QString pastaPayloads() {
    return QStringLiteral(PCR_TEST_DATA_DIR "/traceability/payloads");
}

class GoldenPayload : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenPayload, BuildsExpectedBytes) {
    const QDir dir(pastaPayloads() + '/' + QString::fromStdString(GetParam()));
    QFile in(dir.filePath("input.json")), exp(dir.filePath("expected.txt"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(exp.open(QIODevice::ReadOnly));
    const QJsonObject caso = QJsonDocument::fromJson(in.readAll()).object();
    TMemDataSet ds;
    QStringList tipos;
    for (const auto& c : caso["columns"].toArray()) {
        ds.AddField(c[0].toString(), tipoDe(c[1].toString()));
        tipos << c[1].toString();
    }
    for (const auto& r : caso["rows"].toArray()) {
        QVariantList row;
        const QJsonArray a = r.toArray();
        for (int i = 0; i < a.size(); ++i)
            row << valorDe(a[i], tipos.value(i));
        ds.AppendRow(row);
    }
    ds.MoveTo(caso["row"].toInt(0));
    const TListaCampos* lista = listaPorNome(caso["list"].toString());
    ASSERT_NE(lista, nullptr);
    QString texto;
    if (caso["mode"].toString() == "lista")
        texto = GeraJSONLista(&ds, lista);
    else if (caso.contains("notas"))
        texto = GeraJSONRegistro(&ds, lista, caso["notas"].toString(), true);
    else
        texto = GeraJSONRegistro(&ds, lista);
    EXPECT_EQ(texto.toUtf8(), exp.readAll());
}

std::vector<std::string> casos() {
    std::vector<std::string> r;
    for (const QString& d : QDir(pastaPayloads()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        r.push_back(d.toStdString());
    return r;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenPayload, ::testing::ValuesIn(casos()),
                         [](const auto& info) { return info.param; });

TEST(JsonWriter, EscapesStringsCharacterByCharacter) {
    const struct {
        QString in;
        QString out;
    } casos[] = {
        {"AZaz09!$'()*-.@_", "\"AZaz09!$'()*-.@_\""},
        {"a b:c&d", "\"a\\u0020b\\u003Ac\\u0026d\""},
        {"#%+,;<=>?[]^`{|}~",
         "\"\\u0023\\u0025\\u002B\\u002C\\u003B\\u003C\\u003D\\u003E\\u003F\\u005B\\u005D"
         "\\u005E\\u0060\\u007B\\u007C\\u007D\\u007E\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {"\"\\", "\"\\\"\\\\\""},
        {"a/b</c", "\"a/b\\u003C\\/c\""},
        {QString::fromUtf8("ãÇ€"), "\"\\u00E3\\u00C7\\u20AC\""},
        {QString(QChar(0x7F)) + QChar(0x01), "\"\\u007F\\u0001\""},
        {QString::fromUtf8("😀"), "\"\\uD83D\\uDE00\""},
        {"", "\"\""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EscreveTextoJSON(c.in), c.out) << c.in.toStdString();
}

TEST(JsonWriter, FloatsAreQuotedWithTwoDecimalsRoundedHalfAway) {
    const struct {
        double v;
        const char* out;
    } casos[] = {{1234.5, "1234.50"}, {241.37, "241.37"}, {7, "7.00"},        {0, "0.00"},
                 {0.125, "0.13"},     {2.675, "2.67"},    {1.005, "1.00"},    {-3.456, "-3.46"},
                 {-0.001, "0.00"},    {0.5, "0.50"},      {99.995, "100.00"}, {1e15, "1000000000000000.00"},
                 {0.004999, "0.00"}};
    for (const auto& c : casos) {
        EXPECT_EQ(FormataFlutuanteJSON(c.v), QString::fromLatin1(c.out)) << c.v;
        EXPECT_EQ(TJSONValor::flutuante(c.v).escreve(), '"' + QString::fromLatin1(c.out) + '"');
    }
}

TEST(JsonWriter, ObjectsKeepInsertionOrderAndReadBackTheSame) {
    TJSONValor o = TJSONValor::objeto();
    o.adiciona("z", TJSONValor::inteiro(-5));
    o.adiciona("a", TJSONValor::booleano(true));
    o.adiciona("m", TJSONValor::nulo());
    TJSONValor l = TJSONValor::lista();
    l.anexa(TJSONValor::texto("x y"));
    l.anexa(TJSONValor::flutuante(1.5));
    o.adiciona("l", l);
    const QString t = o.escreve();
    EXPECT_EQ(t, "{\"z\":-5,\"a\":true,\"m\":null,\"l\":[\"x\\u0020y\",\"1.50\"]}");
    EXPECT_EQ(LeJSON(t).escreve(), t);
    EXPECT_EQ(LeJSON(" { \"b\" : 1 , \"a\" : [ ] } ").escreve(), "{\"b\":1,\"a\":[]}");
}

TEST(JsonReader, RejectsMalformedText) {
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "tru", "\"abc", "{\"a\":1} x", "\"\\u12G4\""})
        EXPECT_THROW(LeJSON(QString::fromLatin1(bad)), AppError) << bad;
    QString fundo(300, '[');
    EXPECT_THROW(LeJSON(fundo), AppError);
}

TEST(Builders, NoDatasetGivesEmptyText) {
    EXPECT_EQ(GeraJSONRegistro(nullptr, CamposCorrelacionamento), QString());
    EXPECT_EQ(GeraJSONLista(nullptr, CamposNotaFiscal), QString());
}

TEST(Builders, ColumnThatCannotBeReadAsItsKindFailsThePayload) {
    TMemDataSet ds;
    ds.AddField("nr_sequencial", QMetaType::fromType<QString>());
    ds.AppendRow({"doze"});
    ds.First();
    EXPECT_THROW(GeraJSONRegistro(&ds, CamposCorrelacionamento), AppError);
    TMemDataSet ok;
    ok.AddField("nr_sequencial", QMetaType::fromType<QString>());
    ok.AppendRow({"12"});
    ok.First();
    EXPECT_TRUE(GeraJSONRegistro(&ok, CamposCorrelacionamento).contains("\"v_nr_sequencial\":12,"));
}

TEST(Builders, InvoiceTextMustBeAnArray) {
    TMemDataSet ds;
    ds.AddField("NUMERO_ORDEM_PRODUCAO", QMetaType::fromType<QString>());
    ds.AppendRow({"1"});
    ds.First();
    EXPECT_THROW(GeraJSONRegistro(&ds, CamposEscalaAbate, "{\"a\":1}", true), AppError);
    EXPECT_THROW(GeraJSONRegistro(&ds, CamposEscalaAbate, "nao", true), AppError);
}

TEST(Builders, ListRunsFirstToLastAndLeavesDatasetAtTheEnd) {
    TMemDataSet ds;
    ds.AddField("SERIE", QMetaType::fromType<QString>());
    ds.AppendRow({"1"});
    ds.AppendRow({"2"});
    ds.MoveTo(1);
    EXPECT_EQ(GeraJSONLista(&ds, CamposNotaFiscal), "[{\"chave\":\"\",\"numero\":\"\",\"serie\":\"1\"},{"
                                                    "\"chave\":\"\",\"numero\":\"\",\"serie\":\"2\"}]");
    EXPECT_TRUE(ds.Eof());
}

TEST(Builders, BooleanDateTimeAndMoneyKinds) {
    TListaCampos l;
    l.Add("B", "b", tpBoolean);
    l.Add("DT", "dt", tpDateTime);
    l.Add("M", "m", tpMoney);
    l.Add("FALTA", "f", tpBoolean);
    l.Add("FALTA", "g", tpMoney);
    TMemDataSet ds;
    ds.AddField("B", QMetaType::fromType<bool>());
    ds.AddField("DT", QMetaType::fromType<QDateTime>());
    ds.AddField("M", QMetaType::fromType<double>());
    ds.AppendRow({true, QDateTime(QDate(2024, 5, 5), QTime(14, 3, 9, 45)), 10.0});
    ds.First();
    EXPECT_EQ(GeraJSONRegistro(&ds, &l),
              "{\"b\":true,\"dt\":\"2024-05-05T14\\u003A03\\u003A09.045\",\"f\":false}");
}

TEST(FMXUtils, TextHelpers) {
    EXPECT_EQ(TFMXUtils::StringToHex("A\n" + QString(QChar(0x20AC))), "410A20AC");
    EXPECT_EQ(TFMXUtils::HexToString("0041"), "A");
    EXPECT_EQ(TFMXUtils::HexToString("004142"), "AB");
    EXPECT_EQ(TFMXUtils::HexToString("00414"), "A"); // odd last digit ignored
    EXPECT_EQ(TFMXUtils::HexToString(QString("00") + QString(220, 'A')).size(), 100);
    EXPECT_THROW(TFMXUtils::HexToString("00ZZ"), AppError);
    EXPECT_EQ(TFMXUtils::ReplaceHexToString("S\\u00E3o\\u0020Jo\\u00E3o"), QString::fromUtf8("São João"));
    EXPECT_EQ(TFMXUtils::ReplaceHexToString("sem escapes"), "sem escapes");
    EXPECT_THROW(TFMXUtils::ReplaceHexToString("a\\uXYZW"), AppError);
    EXPECT_EQ(TFMXUtils::ReplaceCommaText("\"a\",\"b\""), "a,b");
    EXPECT_EQ(TFMXUtils::RemoveAcento(QString::fromUtf8("São João Ação Ãé")), "Sao Joao Acao Ae");
    EXPECT_EQ(TFMXUtils::RemoveAcento(QString::fromUtf8("€ß")), "??");
    // Windows' best fit, not only the letters' bases: ordinals, quotes, dashes, ligatures.
    EXPECT_EQ(TFMXUtils::RemoveAcento(QString::fromUtf8("1ª 2º “Dom” – Æ Ø ½ Ｚ 中\U0001F600\u0081")),
              "1a 2o \"Dom\" - A O ? Z ???");
}

TEST(FMXUtils, ScheduleTextGetsItsPlainCharactersBack) {
    TMemDataSet ds;
    ds.AddField("PROPRIEDADE_CIDADE", QMetaType::fromType<QString>());
    ds.AppendRow({QString::fromUtf8("São Paulo")});
    ds.First();
    const QString j = GeraJSONRegistro(&ds, CamposEscalaAbate, "[]", true);
    EXPECT_TRUE(j.contains("\"faz_cidade\":\"S\\u00E3o\\u0020Paulo\""));
    EXPECT_TRUE(TFMXUtils::ReplaceHexToString(j).contains(QString::fromUtf8("\"faz_cidade\":\"São Paulo\"")));
}

TEST(FieldLists, CreatedOnceAndFreedAtUnload) {
    TListaCampos* antes = CamposCorrelacionamento;
    CriarTabelasJSON();
    EXPECT_EQ(CamposCorrelacionamento, antes);
    LiberarTabelasJSON();
    EXPECT_EQ(CamposCorrelacionamento, nullptr);
    EXPECT_EQ(CamposCancelaPeso, nullptr);
    TMemDataSet vazio;
    EXPECT_THROW(GeraJSONRegistro(&vazio, CamposCorrelacionamento), AppError); // lists gone
    CriarTabelasJSON();
    ASSERT_NE(CamposEscalaAbate, nullptr);
    EXPECT_EQ(CamposEscalaAbate->Count(), 36);
    EXPECT_EQ(CamposClassificacaoAbate->Count(), 23);
    EXPECT_EQ(CamposAtualizaPeso->Count(), 4);
}

} // namespace
