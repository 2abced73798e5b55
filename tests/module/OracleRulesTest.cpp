// The database layer gives the PostgreSQL path Oracle's rules: binds matched by
// their exact spelling, column names as Oracle reports them, '' as NULL.
#include "TestDb.h"

#include <gtest/gtest.h>

class OracleRules : public DbTest {};

TEST_F(OracleRules, PlaceholdersTakeValuesOnlyUnderTheirOwnSpelling) {
    const QString sql = QStringLiteral("BEGIN VORTA.PKG_VORTA.SET_EMPRESA(:empresa); END;");
    const struct {
        const char* bound; // nullptr: nothing bound
        bool runs;
    } cases[] = {
        {"empresa", true}, {":empresa", true}, {"EMPRESA", false}, {"Empresa", false}, {nullptr, false}};
    for (const auto& c : cases) {
        Query q(db(), sql);
        if (c.bound) q.bind(QString::fromLatin1(c.bound), 4.0);
        if (c.runs) {
            EXPECT_NO_THROW(q.exec()) << c.bound;
            continue;
        }
        try {
            q.exec();
            ADD_FAILURE() << "ran with the placeholder bound as " << (c.bound ? c.bound : "nothing");
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith("ORA-01008")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(":empresa")) << e.message().toStdString();
        }
    }
}

TEST_F(OracleRules, APlaceholderRepeatedInABlockIsRefused) {
    // A block counts each name once, while the driver binds each occurrence.
    Query q(db(), "BEGIN VORTA.PKG_VORTA.SET_EMPRESA(:e + :e); END;");
    q.bind("e", 1.0);
    try {
        q.exec();
        ADD_FAILURE() << "a repeated placeholder ran in a block";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01036")) << e.message().toStdString();
    }
}

TEST_F(OracleRules, RowLimitsThatOracle11RefusesAreRefused) {
    // The plants' Oracle may be 11g: a statement with a 12c row limit would fail there.
    for (const char* sql : {"SELECT 1 A FROM DUAL FETCH FIRST 1 ROWS ONLY", "SELECT 1 A FROM DUAL LIMIT 1"}) {
        Query q(db(), sql);
        try {
            q.exec();
            ADD_FAILURE() << "ran: " << sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith("ORA-00933")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("12c")) << e.message().toStdString();
        }
    }
    // A text of its own for PostgreSQL may use LIMIT; the Oracle text is what must run on 11g.
    Query q(db(), "SELECT 1 A FROM DUAL WHERE ROWNUM = 1");
    q.setPostgresSql("SELECT 1 A LIMIT 1");
    q.exec();
    EXPECT_EQ(q.asInt("A").value_or(0), 1);
}

TEST_F(OracleRules, LiteralsCommentsAndCastsNeedNoValue) {
    Query q(db(), "SELECT ':x' A, CAST('1' AS INTEGER) B /* :y */, TO_CHAR(SYSDATE, 'hh24:mi') C -- :z\n"
                  "  FROM DUAL WHERE 1 = :um AND :um = 1");
    q.bind("um", 1);
    q.exec();
    EXPECT_EQ(q.text("A"), ":x");
}

TEST_F(OracleRules, ColumnNamesAsOracleReportsThem) {
    Query q(db(),
            "SELECT 1 a, 2 \"Nome\", 3 \"Ab Cd\", 4 \"lower\", 5 X1, 6 x1, 7 X1, 8 \"X1_1x\" FROM DUAL");
    q.exec();
    EXPECT_EQ(q.fieldNames(), (QStringList{"A", "Nome", "Ab Cd", "lower", "X1", "X1_1", "X1_2", "X1_1x"}));
    EXPECT_EQ(q.value("Nome").toInt(), 2);
    EXPECT_EQ(q.value("NOME").toInt(), 2); // lookups ignore case
    EXPECT_EQ(q.value("x1_2").toInt(), 7);
}

// What a column may hold, as the label check reads it: declared sizes only, with no rows.
TEST_F(OracleRules, DeclaredColumnSizesWithoutRows) {
    Query q(db(), "SELECT * FROM (SELECT CAST('A' AS VARCHAR(60)) AS T, CAST(1 AS NUMERIC(6,0)) AS S,\n"
                  "       CAST(1 AS NUMERIC(12,2)) AS P, CAST(1 AS INTEGER) AS I, 'X' || 'Y' AS E,\n"
                  "       CAST(1 AS DOUBLE PRECISION) AS F, CURRENT_DATE AS D, CAST('M' AS CHAR(1)) AS C\n"
                  "  FROM DUAL WHERE :ID >= 0) Q WHERE 1 = 0");
    q.bind("ID", 0.0);
    q.exec();
    EXPECT_TRUE(q.isEmpty());
    const struct {
        const char* coluna;
        int tamanho, casas;
    } esperado[] = {{"T", 60, -1}, {"S", 6, 0},   {"P", 12, 2},  {"I", -1, -1},
                    {"E", -1, -1}, {"F", -1, -1}, {"D", -1, -1}, {"C", 1, -1}};
    ASSERT_EQ(q.fieldCount(), 8);
    for (const auto& e : esperado) {
        const int i = q.fieldIndex(e.coluna);
        ASSERT_GE(i, 0) << e.coluna;
        EXPECT_EQ(q.fieldLength(i), e.tamanho) << e.coluna;
        EXPECT_EQ(q.fieldScale(i), e.casas) << e.coluna;
    }
}

TEST_F(OracleRules, EmptyTextIsNull) {
    // A bound empty text, an empty literal and an empty result are NULL, as on Oracle.
    Query q(db(), "SELECT CASE WHEN CAST(:t AS VARCHAR(10)) IS NULL THEN 1 ELSE 0 END BOUND_NULL,\n"
                  "       '' LITERAL, RPAD('', 3) PADDED_LITERAL, TRIM('  ') TRIMMED, RPAD('a', 3) PADDED\n"
                  "  FROM DUAL");
    q.bind("t", QString(""));
    q.exec();
    EXPECT_EQ(q.value("BOUND_NULL").toInt(), 1);
    for (const char* c : {"LITERAL", "PADDED_LITERAL", "TRIMMED"})
        EXPECT_TRUE(q.isNull(QLatin1String(c)))
            << c << " = '" << q.text(QLatin1String(c)).toStdString() << "'";
    EXPECT_EQ(q.text("PADDED"), "a  ");
}

TEST_F(OracleRules, FixedOffsetZonesAreTheStationsOffset) {
    // When the server does not know the system's zone name, the session gets the
    // station's offset as a POSIX zone.
    for (const int offset : {-3 * 3600, -4 * 3600, 0, 5 * 3600 + 1800}) {
        const QDateTime now = QDateTime::currentDateTimeUtc().toOffsetFromUtc(offset);
        const QString zone = Database::stationTimeZones(now).last();
        Query q(db(), "SELECT set_config('TimeZone', :zona, false) Z FROM DUAL");
        q.bind("zona", zone);
        q.exec();
        Query o(db(), "SELECT CAST(EXTRACT(TIMEZONE FROM CURRENT_TIMESTAMP) AS INTEGER) O FROM DUAL");
        o.exec();
        EXPECT_EQ(o.value("O").toInt(), offset) << zone.toStdString();
    }
}
