#include "module/SqlDialect.h"
#include "NomeDoCaso.h"
#include "module/U_Global_Library.h"

#include <gtest/gtest.h>

struct DialectCase {
    const char* oracle;
    const char* postgres;
};

class DialectCases : public ::testing::TestWithParam<DialectCase> {};

TEST_P(DialectCases, TranslatesForPostgres) {
    const DialectCase& c = GetParam();
    EXPECT_EQ(SqlDialect::translate(QString::fromUtf8(c.oracle), SqlDialectKind::PostgreSQL).toStdString(),
              std::string(c.postgres));
    // Oracle texts go to the server as they are.
    EXPECT_EQ(SqlDialect::translate(QString::fromUtf8(c.oracle), SqlDialectKind::Oracle).toStdString(),
              std::string(c.oracle));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DialectCases,
    ::testing::Values(
        DialectCase{"BEGIN VORTA.PKG_VORTA.SET_EMPRESA(:empresa); END;",
                    "SELECT PKG_VORTA.SET_EMPRESA(:empresa)"},
        DialectCase{"BEGIN VORTA.SET_NLS_PARAMETERS; END;", "SELECT VORTA.SET_NLS_PARAMETERS()"},
        DialectCase{"select VORTA.PKG_VORTA.Get_Empresa EMPRESA from dual",
                    "select PKG_VORTA.Get_Empresa() EMPRESA from dual"},
        DialectCase{" begin \n   vorta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ",
                    " SELECT pkg_layout_exp.setar_data_utilizacao(:id_layout_exp)"},
        DialectCase{"SELECT VORTA_PEC.SQ_REGISTRO_ABATE.NEXTVAL SEQUENCIAL FROM DUAL",
                    "SELECT nextval('VORTA_PEC.SQ_REGISTRO_ABATE') SEQUENCIAL FROM DUAL"},
        DialectCase{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT LOCALTIMESTAMP(0) \"Data\" FROM DUAL"},
        DialectCase{"DELETE VORTA.CLAUSULA_IN WHERE CHAVE = :Chave",
                    "DELETE FROM VORTA.CLAUSULA_IN WHERE CHAVE = :Chave"},
        DialectCase{"DELETE FROM X WHERE A = 1", "DELETE FROM X WHERE A = 1"},
        DialectCase{"SET ROLE VORTA_USER IDENTIFIED BY \"s e;c'r\"", "SET ROLE VORTA_USER"},
        // literals and comments are left alone
        DialectCase{"/*PRG #8445*/ SELECT 'SYSDATE a.b.c' X, -- SYSDATE\n sysdate FROM DUAL",
                    "/*PRG #8445*/ SELECT 'SYSDATE a.b.c' X, -- SYSDATE\n LOCALTIMESTAMP(0) FROM DUAL"},
        DialectCase{"BEGIN INSERT INTO T (A) VALUES (:a); END;", "INSERT INTO T (A) VALUES (:a)"},
        DialectCase{"SELECT COUNT(*) FROM A.B WHERE X = :x", "SELECT COUNT(*) FROM A.B WHERE X = :x"},
        // sub-queries in FROM get a name unless they have one
        DialectCase{"SELECT * FROM (\nSELECT A FROM T\n)\n/* Clausula WHERE */\nWHERE A = :v",
                    "SELECT * FROM (\nSELECT A FROM T\n) Q_SUB1\n/* Clausula WHERE */\nWHERE A = :v"},
        DialectCase{"SELECT * FROM (SELECT A FROM T) X JOIN (SELECT B FROM U) ON 1 = 1",
                    "SELECT * FROM (SELECT A FROM T) X JOIN (SELECT B FROM U) Q_SUB1 ON 1 = 1"},
        DialectCase{"SELECT * FROM (SELECT A FROM T)", "SELECT * FROM (SELECT A FROM T) Q_SUB1"},
        DialectCase{"SELECT A FROM T MINUS SELECT A FROM U", "SELECT A FROM T EXCEPT SELECT A FROM U"},
        // Oracle's '' is NULL, unless || joins it (Oracle's || skips NULLs)
        DialectCase{"SELECT CASE WHEN A = 1 THEN 'X' ELSE '' END B, 'it''s', '''' FROM T",
                    "SELECT CASE WHEN A = 1 THEN 'X' ELSE NULL END B, 'it''s', '''' FROM T"},
        DialectCase{"SELECT '' || A, A || '' FROM T", "SELECT '' || A, A || '' FROM T"}),
    NomeDoCaso(&DialectCase::oracle));

TEST(SqlDialect, NamedBindsBecomePositionalOnPostgres) {
    // Names keep their spelling: :id and :ID are two placeholders, as for Oracle's driver.
    const PreparedSql p = SqlDialect::prepare(
        "SELECT * FROM T WHERE A = :id AND B = :Nome AND C = :ID AND E = :id AND D = ':lit' -- :x\n",
        SqlDialectKind::PostgreSQL);
    EXPECT_EQ(p.text.toStdString(),
              "SELECT * FROM T WHERE A = $1 AND B = $2 AND C = $3 AND E = $1 AND D = ':lit' -- : x\n");
    EXPECT_EQ(p.bindNames, (QStringList{"id", "Nome", "ID"}));
}

TEST(SqlDialect, DriversSeeNoPlaceholderInComments) {
    const QString sql = QStringLiteral("SELECT 1 /* :a */ FROM T -- hh:mm\nWHERE A = :b");
    EXPECT_EQ(SqlDialect::prepare(sql, SqlDialectKind::PostgreSQL).text.toStdString(),
              "SELECT 1 /* : a */ FROM T -- hh: mm\nWHERE A = $1");
    EXPECT_EQ(SqlDialect::prepare(sql, SqlDialectKind::Oracle).text.toStdString(),
              "SELECT 1 /* : a */ FROM T -- hh: mm\nWHERE A = :b");
}

TEST(SqlDialect, PlaceholdersAreNeverTakenFromLiteralsCommentsOrCasts) {
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"x := :1 || :a || :b$c", {"1", "a", "b"}},
        {"SELECT ':x', \"a:b\", TO_CHAR(D, 'hh24:mi:ss') FROM T", {}},
        {"SELECT A::int, B /* :c */ FROM T -- :d\nWHERE E = :Empresa AND F = :Empresa", {"Empresa"}},
        {"/*PRG #8445*/ SELECT 1 FROM T WHERE A = :a_1 AND B = :A_1", {"a_1", "A_1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlDialect::bindNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST(SqlDialect, RowLimitsOfOracle12AreFoundOutsideLiteralsAndComments) {
    const struct {
        const char* sql;
        const char* limite; // "" when there is none
    } cases[] = {
        {"SELECT A FROM T ORDER BY A FETCH FIRST 1 ROWS ONLY", "FETCH FIRST"},
        {"SELECT A FROM T ORDER BY A\n fetch  next 5 rows only", "fetch next"},
        {"SELECT A FROM T ORDER BY A OFFSET 10 ROWS", "OFFSET 10 ROWS"},
        {"SELECT A FROM T ORDER BY A OFFSET :n ROW FETCH NEXT 1 ROW ONLY", "OFFSET :n ROW"},
        {"SELECT A FROM T LIMIT 1", "LIMIT 1"},
        {"SELECT A FROM T LIMIT :n", "LIMIT :n"},
        {"SELECT 'FETCH FIRST 1 ROWS ONLY' A FROM T /* LIMIT 1 */ -- OFFSET 1 ROWS", ""},
        {"SELECT LIMIT, OFFSET, FETCH FROM T WHERE LIMIT > 1", ""},
        {"SELECT X.* FROM (SELECT A, ROW_NUMBER() OVER (ORDER BY A) RN FROM T) X WHERE X.RN = 1", ""},
        {"SELECT \"FETCH\" FIRST FROM T", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlDialect::rowLimitClause(QString::fromUtf8(c.sql)).toStdString(), c.limite) << c.sql;
}

TEST(SqlDialect, BlockWithSeveralStatementsIsRefused) {
    EXPECT_THROW(SqlDialect::translate("BEGIN A.B.C(1); A.B.D(2); END;", SqlDialectKind::PostgreSQL),
                 AppError);
}

TEST(SessionStatements, OracleTextsWordForWord) {
    EXPECT_EQ(TGlobal_Library::roleStatement("abc").toStdString(),
              "SET ROLE VORTA_USER IDENTIFIED BY \"abc\"");
    // Blanks and quotes cannot end the statement: the password is a quoted identifier.
    EXPECT_EQ(TGlobal_Library::roleStatement("a b;'c").toStdString(),
              "SET ROLE VORTA_USER IDENTIFIED BY \"a b;'c\"");
    try {
        TGlobal_Library::roleStatement("x\" ; DROP ROLE y --");
        FAIL() << "a double quote must be refused";
    } catch (const AppError& e) {
        EXPECT_FALSE(e.message().contains("DROP"));
    }
}

TEST(SessionStatements, CompanyFromParameter) {
    EXPECT_EQ(TGlobal_Library::companyFromParam("12"), 12.0);
    EXPECT_EQ(TGlobal_Library::companyFromParam(""), 0.0);
    EXPECT_EQ(TGlobal_Library::companyFromParam("abc"), 0.0);
}
