#include "TestDb.h"
#include "module/ConnectionText.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"

#include <gtest/gtest.h>

namespace {
int sessionCompany(Database& db) {
    Query q(db, "select VORTA.PKG_VORTA.Get_Empresa EMPRESA from dual");
    q.exec();
    return int(q.asInt("EMPRESA").value_or(-1));
}
// Statements that fail on the server; the bound value must not reach the message.
void Q_TabelaAusente(Database& db) {
    Query q(db, "SELECT X FROM TABELA_AUSENTE WHERE X = :valor");
    q.bind("valor", QStringLiteral("valor-secreto-4711"));
    q.exec();
}
void Q_ComLambda(Database& db) {
    [&] {
        Query q(db, "SELECT 1 FROM TABELA_AUSENTE");
        q.exec();
    }();
}
void comNomeDado(Database& db) {
    Query q(db, "SELECT 1 FROM TABELA_AUSENTE");
    q.setNome("Q_NomeDado");
    q.exec();
}
QString currentRole(Database& db) {
    Query q(db, "SELECT CURRENT_USER AS ROLE_NAME FROM DUAL");
    q.exec();
    return q.text("ROLE_NAME");
}
} // namespace

class Session : public DbTest {};

TEST_F(Session, ConnectPreparesRoleAndCompany) {
    EXPECT_EQ(currentRole(db()), "vorta_user");
    EXPECT_EQ(sessionCompany(db()), 1);
    Global_Library->SetEmpresa(7);
    EXPECT_EQ(sessionCompany(db()), 7);
}

TEST_F(Session, FailedStatementIsNamedNeverItsValues) {
    const struct {
        const char* nome;
        void (*rodar)(Database&);
    } casos[] = {
        {"Q_TabelaAusente", Q_TabelaAusente}, {"Q_ComLambda", Q_ComLambda}, {"Q_NomeDado", comNomeDado}};
    for (const auto& c : casos) {
        try {
            c.rodar(db());
            ADD_FAILURE() << c.nome << " ran";
        } catch (const DbError& e) {
            EXPECT_EQ(e.statement(), c.nome);
            EXPECT_TRUE(e.message().endsWith(QStringLiteral(" (%1)").arg(c.nome))) << e.what();
            EXPECT_TRUE(e.message().contains("tabela_ausente")) << e.what(); // the server's text stays
            EXPECT_FALSE(e.message().contains("valor-secreto")) << e.what();
        }
    }
}

class SessionWithoutCompany : public DbTest {
    QString defaultCompany() const override { return QString(); }
};

TEST_F(SessionWithoutCompany, AbsentDefaultCompanyGivesZero) {
    EXPECT_FALSE(db().hasParam("DEFAULT COMPANY"));
    EXPECT_EQ(sessionCompany(db()), 0);
}

TEST_F(Session, LostConnectionOutsideTransactionReconnectsAndPreparesAgain) {
    Global_Library->SetEmpresa(9); // lives in the old session only
    fresh->killSessions();
    // The statement runs on a new session prepared from "DEFAULT COMPANY".
    EXPECT_EQ(sessionCompany(db()), 1);
    EXPECT_EQ(currentRole(db()), "vorta_user");
}

TEST_F(Session, LostConnectionInsideTransactionReachesTheCaller) {
    db().beginTransaction();
    fresh->killSessions();
    Query q(db(), "SELECT 1 AS X FROM DUAL");
    EXPECT_THROW(q.exec(), DbError);
    db().rollback();
    // Afterwards, outside the transaction, the connection comes back.
    EXPECT_EQ(sessionCompany(db()), 1);
}

TEST_F(Session, ValuesFollowTheTypingRules) {
    Query q(
        db(),
        "SELECT CAST(12 AS NUMERIC(2,0)) A, CAST(1234 AS NUMERIC(4,0)) B, CAST(12345678 AS NUMERIC(8,0)) C, "
        "CAST(123456789 AS NUMERIC(10,0)) D, CAST(1.5 AS NUMERIC(5,2)) E, CAST(NULL AS NUMERIC(4,0)) F, "
        "LOCALTIMESTAMP(0) G, CAST('x' AS VARCHAR(3)) H FROM DUAL");
    q.exec();
    EXPECT_EQ(q.value("a").typeId(), QMetaType::Int);
    EXPECT_EQ(q.value("B").typeId(), QMetaType::Int);
    EXPECT_EQ(q.value("C").typeId(), QMetaType::Int);
    EXPECT_EQ(q.value("D").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(q.value("E").toDouble(), 1.5);
    EXPECT_TRUE(q.isNull("F"));
    EXPECT_FALSE(q.asInt("F").has_value());
    EXPECT_EQ(q.value("G").typeId(), QMetaType::QDateTime);
    EXPECT_EQ(q.text("H"), "x");
    EXPECT_THROW(q.value("NOPE"), DbError);
}

TEST_F(Session, BindsAreValuesNeverStatementText) {
    Query q(db(), "SELECT CAST(:v AS VARCHAR(100)) AS V, CAST(:n AS NUMERIC) AS N FROM DUAL");
    q.bind("v", QString("x'); DROP TABLE y; --"));
    q.bindNull("n", QMetaType::fromType<double>());
    q.exec();
    EXPECT_EQ(q.text("V"), "x'); DROP TABLE y; --");
    EXPECT_TRUE(q.isNull("N"));
    Query missing(db(), "SELECT CAST(:v AS VARCHAR(10)) AS V FROM DUAL");
    EXPECT_THROW(missing.exec(), DbError);
}

TEST_F(Session, TransactionRollsBackItsWrites) {
    fresh->admin("CREATE TABLE vorta.t_tx (a numeric(4,0)); GRANT ALL ON vorta.t_tx TO vorta_user;");
    db().beginTransaction();
    Query ins(db(), "INSERT INTO VORTA.T_TX (A) VALUES (:a)");
    ins.bind("a", 1);
    ins.exec();
    db().rollback();
    EXPECT_EQ(fresh->adminValue("SELECT count(*) FROM vorta.t_tx").toInt(), 0);
    db().beginTransaction();
    ins.exec();
    db().commit();
    EXPECT_EQ(fresh->adminValue("SELECT count(*) FROM vorta.t_tx").toInt(), 1);
}

// Failures to connect carry a clear message and never the password.
class ConnectFailures : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    void SetUp() override {
        Settings::useFile(writeTestSettings(tmp.path()));
        delete Global_Library;
        Global_Library = new TGlobal_Library();
    }
    void TearDown() override {
        delete Global_Library;
        Global_Library = nullptr;
    }
    void expectFailure(const QString& server, const QString& user, const QString& password) {
        Database& d = Global_Library->DBXConnection;
        d.setParam("DATABASE", server);
        d.setParam("USER_NAME", user);
        d.setParam("PASSWORD", password);
        try {
            d.open();
            FAIL() << "connected";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith("Não foi possível conectar ao banco de dados")) << e.what();
            EXPECT_FALSE(e.message().contains(password)) << e.what();
        }
        EXPECT_FALSE(d.isOpen());
    }
};

TEST_F(ConnectFailures, WrongPasswordUnreachableServerUnknownDatabase) {
    const TestCluster& c = TestCluster::get();
    const QString base = QStringLiteral("//%1:%2/").arg(c.host).arg(c.port);
    expectFailure(base + "plant_empty", c.appUser, "Wr0ng-Secret-Value");
    expectFailure("//127.0.0.1:1/plant_empty", c.appUser, "Unreachable-Secret");
    expectFailure(base + "no_such_db", c.appUser, c.appPassword);
}

TEST(Settings, MissingFileNamesThePath) {
    try {
        Settings::useFile("/nonexistent/folder/PontoControleRastreabilidade.ini");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains("/nonexistent/folder/PontoControleRastreabilidade.ini"));
    }
    Settings::useFile(QString());
}
