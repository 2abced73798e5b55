#include "shared/RotinasGerais.h"
#include "TestDb.h"
#include "module/Transacao.h"
#include "shared/RotinasTela.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

TEST(NomeEstacao, ClientNameRules) {
    struct {
        const char* client;
        const char* expected;
        const char* expectedValidado;
    } cases[] = {
        {"", "PC-LINHA", "PC-LINHA"},
        {"Console", "PC-LINHA", "PC-LINHA"},
        {"MS Sans Serif", "PC-LINHA", "PC-LINHA"},
        {"abc", "PC-LINHA", "PC-LINHA"},        // shorter than 4
        {"  abcd  ", "ABCD", "ABCD"},           // trimmed, upper-cased
        {"ter?minal", "TER?MINAL", "PC-LINHA"}, // only the validated form refuses "?"
        {"term\xc3\xbfnal", "TERMŸNAL", "PC-LINHA"},
        {"123456789012345", "123456789012345", "123456789012345"},
        {"1234567890123456", "PC-LINHA", "1234567890123456"}, // does not fit the 16-character buffer
    };
    for (const auto& c : cases) {
        const QString client = QString::fromUtf8(c.client);
        EXPECT_EQ(NomeEstacaoDe(client, "pc-linha"), QString::fromUtf8(c.expected)) << c.client;
        EXPECT_EQ(NomeEstacaoValidadoDe(client, "pc-linha"), QString::fromUtf8(c.expectedValidado))
            << c.client;
    }
}

TEST(TextHelpers, HexParaTextoAndContemNaoDigito) {
    EXPECT_EQ(HexParaTexto("4100"), "A");
    EXPECT_EQ(HexParaTexto("41004200"), "AB");
    EXPECT_EQ(HexParaTexto("610062"), "a");     // odd last byte dropped
    EXPECT_EQ(HexParaTexto("4100zz4200"), "A"); // stops at the first bad pair
    EXPECT_EQ(HexParaTexto("e3000a00"), "ã\n"); // lower-case digits, little-endian units
    EXPECT_EQ(HexParaTexto("41004"), "A");      // length div 2 pairs
    EXPECT_EQ(HexParaTexto("410"), "");         // one byte: no whole character
    EXPECT_EQ(HexParaTexto(""), "");
    EXPECT_FALSE(ContemNaoDigito(""));
    EXPECT_FALSE(ContemNaoDigito("0123456789"));
    EXPECT_TRUE(ContemNaoDigito("12 3"));
    EXPECT_TRUE(ContemNaoDigito("１２")); // full-width digits are not 0-9
}

TEST(OrganizaToolBar, HiddenButtonsLeaveNoGap) {
    QWidget bar;
    auto add = [&](int tag, int width, bool hidden) {
        auto* b = new QPushButton(&bar);
        b->setProperty("Tag", tag);
        b->setGeometry(500, 3, width, 26);
        b->setHidden(hidden);
        return b;
    };
    auto* b0 = add(0, 70, false);
    auto* b5 = add(5, 70, true);
    auto* b6 = add(6, 50, false);
    auto* b1 = add(1, 70, false);
    auto* dup = add(1, 70, false); // later control sharing Tag 1 keeps its place
    auto* big = add(9, 70, false); // Tag >= control count keeps its place
    auto* b2 = add(2, 10, false);
    add(3, 10, false);
    OrganizaToolBar(&bar);
    EXPECT_EQ(b0->x(), 0);
    EXPECT_EQ(b1->x(), 70);
    EXPECT_EQ(b2->x(), 140);
    EXPECT_EQ(b6->x(), 160); // where Tag 5 would have been
    EXPECT_EQ(b5->x(), 500);
    EXPECT_EQ(dup->x(), 500);
    EXPECT_EQ(big->x(), 500);
}

TEST(ClausulaIn, StatementByValueType) {
    EXPECT_EQ(RotinasSql::insereClausulaIn(QVariant(int(5))).toStdString(),
              "INSERT INTO VORTA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )");
    EXPECT_TRUE(RotinasSql::insereClausulaIn(QVariant(2.5)).contains("\nNUMERO ) \n"));
    EXPECT_TRUE(RotinasSql::insereClausulaIn(QVariant(QDateTime::currentDateTime())).contains("\nDATA )\n"));
    EXPECT_TRUE(RotinasSql::insereClausulaIn(QVariant(QString("x"))).contains("\nCARACTER ) \n"));
    for (const QVariant& bad :
         {QVariant(qint64(5)), QVariant(true), QVariant(), QVariant(QMetaType::fromType<int>())})
        EXPECT_THROW(RotinasSql::insereClausulaIn(bad), AppError);
}

TEST(BuscaValorCampo, StatementLinesAndIdentifiers) {
    EXPECT_EQ(RotinasSql::buscaValorCampo("VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", "").toStdString(),
              "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :1");
    EXPECT_EQ(RotinasSql::buscaValorCampo("VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", "ATIVO = 1")
                  .toStdString(),
              "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :1\nAND (ATIVO = 1)");
    EXPECT_THROW(RotinasSql::buscaValorCampo("T; DROP TABLE X", "A", "B", ""), AppError);
}

class Rotinas : public DbTest {};

TEST_F(Rotinas, ServerClockCompanyAndConfiguration) {
    const QDateTime server = DataHoraServidor();
    EXPECT_TRUE(server.isValid());
    EXPECT_EQ(server.time().msec(), 0);
    EXPECT_EQ(EmpresaSessao(), 1);
    fresh->admin("DELETE FROM vorta.config_vorta");
    EXPECT_FALSE(LeConfiguracao("TIPO_SEQUENCIA_ABATE").isValid());
    EXPECT_THROW(LeConfiguracao("1 FROM DUAL; --"), AppError);
}

TEST_F(Rotinas, SequencesTrimAndReportUnknownNames) {
    const double a = ProximoValorSequence(" VORTA_PEC.SQ_REGISTRO_ABATE ");
    EXPECT_EQ(ProximoValorSequence("VORTA_PEC.SQ_REGISTRO_ABATE"), a + 1);
    try {
        ProximoValorSequence("  VORTA_PEC.SQ_NAO_EXISTE ");
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Sequence VORTA_PEC.SQ_NAO_EXISTE não existe!");
    }
}

TEST_F(Rotinas, ClausulaInKeepsTypedValuesPerKey) {
    LimpaClausulaIn(10);
    InsereClausulaIn(10, 5);
    InsereClausulaIn(10, QString("M"));
    InsereClausulaIn(10, QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6)));
    InsereClausulaIn(99, 1.5);
    EXPECT_THROW(InsereClausulaIn(10, QVariant(qint64(1))), AppError);
    EXPECT_EQ(fresh->adminValue("SELECT count(*) FROM vorta.clausula_in WHERE chave = 10").toInt(), 3);
    EXPECT_EQ(fresh
                  ->adminValue("SELECT count(*) FROM vorta.clausula_in WHERE chave = 10 AND data = "
                               "'2026-02-03 04:05:06'")
                  .toInt(),
              1);
    LimpaClausulaIn(10);
    EXPECT_EQ(fresh->adminValue("SELECT count(*) FROM vorta.clausula_in").toInt(), 1);
}

TEST_F(Rotinas, BuscaValorCampoAndLayoutUse) {
    const QVariant id = fresh->adminValue("SELECT min(id_layout_exp) FROM vorta_ven.layout_exp");
    ASSERT_TRUE(id.isValid());
    EXPECT_TRUE(BuscaValorCampo("VORTA_VEN.LAYOUT_EXP", "ID_LAYOUT_EXP", "ID_LAYOUT_EXP", id.toDouble(), "")
                    .has_value());
    EXPECT_FALSE(
        BuscaValorCampo("VORTA_VEN.LAYOUT_EXP", "ID_LAYOUT_EXP", "ID_LAYOUT_EXP", -1.0, "").has_value());
    EXPECT_NO_THROW(SetarDataUtilizacaoLayout(id.toDouble()));
}

// The stamp alone commits without waiting for a disk flush and leaves the session's setting as
// it was; inside a caller's transaction it stays in it (rolled back with it).
TEST_F(Rotinas, LayoutUseStampCommitsAloneOrFollowsTheTransaction) {
    const QString id = fresh->adminValue("SELECT min(id_layout_exp) FROM vorta_ven.layout_exp").toString();
    auto carimbado = [&] {
        return fresh
            ->adminValue(
                "SELECT data_utilizacao IS NOT NULL FROM vorta_ven.layout_exp WHERE id_layout_exp = " + id)
            .toBool();
    };
    auto esperaDisco = [this] {
        Query q(db(), QStringLiteral("SELECT current_setting('synchronous_commit') X FROM DUAL"));
        q.exec();
        return q.text("X");
    };
    // The session waits for the disk, as in production (the test cluster does not).
    Query espera(db(), QStringLiteral("SELECT set_config('synchronous_commit', 'on', false) X FROM DUAL"));
    espera.exec();
    for (const bool emTransacao : {true, false}) {
        SCOPED_TRACE(emTransacao);
        fresh->admin("UPDATE vorta_ven.layout_exp SET data_utilizacao = NULL WHERE id_layout_exp = " + id);
        if (emTransacao) {
            Transacao t(db());
            SetarDataUtilizacaoLayout(id.toDouble());
            EXPECT_TRUE(db().inTransaction());
        } else {
            SetarDataUtilizacaoLayout(id.toDouble());
        }
        EXPECT_EQ(carimbado(), !emTransacao);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(esperaDisco(), "on");
    }
}
