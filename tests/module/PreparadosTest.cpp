// Statements with binds are prepared once per connection and executed again with new values.
#include "TestDb.h"
#include "module/U_Global_Library.h"

#include <gtest/gtest.h>

namespace {

class Preparados : public DbTest {
protected:
    // Statements this session holds prepared on the server.
    int preparadosNoServidor() {
        Query q(db(), QStringLiteral("SELECT COUNT(*) N FROM PG_PREPARED_STATEMENTS"));
        q.exec();
        return int(q.number("N"));
    }
    QVariant soma(const QVariant& a) {
        Query q(db(), QStringLiteral("SELECT CAST(:A AS NUMERIC) + 1 R FROM DUAL"));
        q.bind("A", a);
        q.exec();
        return q.value("R");
    }
};

TEST_F(Preparados, PreparadoUmaVezPorConexaoComValoresNovosACadaVez) {
    const int antes = preparadosNoServidor();
    EXPECT_EQ(soma(1).toInt(), 2);
    EXPECT_EQ(soma(41).toInt(), 42);
    EXPECT_TRUE(soma(QVariant(QMetaType::fromType<double>())).isNull());
    EXPECT_EQ(preparadosNoServidor(), antes + 1);
    // Rows of one execution never leak into the next.
    Query q(db(), QStringLiteral("SELECT X.N FROM (SELECT 1 N FROM DUAL UNION ALL SELECT 2 FROM DUAL) X "
                                 "WHERE X.N <= :LIMITE ORDER BY X.N"));
    for (int limite : {2, 0, 1}) {
        q.bind("LIMITE", limite);
        q.exec();
        EXPECT_EQ(q.rowCount(), limite);
    }
}

TEST_F(Preparados, FalhaEReconexaoNaoDeixamOComandoInutil) {
    // An execution that fails (here inside a transaction that is then rolled back) leaves the
    // statement usable.
    db().beginTransaction();
    EXPECT_THROW(soma(QStringLiteral("não é número")), DbError);
    db().rollback();
    EXPECT_EQ(soma(2).toInt(), 3);
    // A new session prepares its statements again.
    fresh->killSessions();
    const int novaSessao = preparadosNoServidor();
    EXPECT_EQ(soma(3).toInt(), 4);
    EXPECT_EQ(preparadosNoServidor(), novaSessao + 1);
    db().reconnect();
    EXPECT_EQ(soma(4).toInt(), 5);
}

} // namespace
