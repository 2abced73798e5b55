// Statements that once cut their result with FETCH FIRST (Oracle 12c) give the same row in their
// 11g form: each is compared with the old text run on the same data.
#include "TestDb.h"
#include "station/ConsultasIdentificacao.h"
#include "traceability/UContingenciaEcotrace.h"

#include <gtest/gtest.h>

namespace {

// Runs each current lookup and its older FETCH FIRST query against the same database and compares
// the two results as text. Both tests do this again after each change to the data, so ordering,
// ties and status filters are covered as well as the starting rows. Literal expectations beside
// the comparisons make sure the data really reaches the intended case, since two queries that both
// find nothing would also agree.
class SemLimiteDeLinhas : public DbTest {
protected:
    // Returns the query's single value as text, so the old statements join their columns into one
    // string; no row is expected to read as an empty string.
    QString antigo(const QString& sql) { return fresh->adminValue(sql).toString(); }
};

// The short-number lookup of 14- and 16-digit documents: the latest slaughter date first, then
// the lowest number, with the count of that date.
QString catorzeDigitosAntigo(const QString& sisbov) {
    // The short number is the six digits before the last one: positions 8 to 13 of 14, or 10 to 15
    // of 16. For example, 10550072340009 gives 234000. The CASE has no ELSE, so any other length
    // yields NULL and never matches.
    const QString curto =
        QStringLiteral("CASE WHEN LENGTH(D.NUMERO_DIA) = 14 THEN SUBSTR(D.NUMERO_DIA, 8, 6)\n"
                       "     WHEN LENGTH(D.NUMERO_DIA) = 16 THEN SUBSTR(D.NUMERO_DIA, 10, 6) END");
    // The window count is taken inside the subquery, before FETCH FIRST cuts the rows. It
    // therefore counts all matching documents of that date that have no slaughter registration,
    // not just the one returned. The result reads "number|count".
    return QStringLiteral("SELECT X.NUMERO_DIA || '|' || X.QTDE_DATA\n"
                          "  FROM (SELECT D.NUMERO_DIA, %1 SISBOV, O.DATA_ABATE,\n"
                          "               COUNT(*) OVER (PARTITION BY O.DATA_ABATE) QTDE_DATA\n"
                          "          FROM VORTA_PEC.DIA D\n"
                          "          JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
                          "          JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = "
                          "G.ID_RECEBIMENTO_GADO\n"
                          "          JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = "
                          "RG.ID_ORDEM_COMPRA_GADO\n"
                          "         WHERE %1 = '%2'\n"
                          "           AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE "
                          "R.ID_DIA = D.ID_DIA)\n"
                          "       ) X\n"
                          " ORDER BY X.DATA_ABATE DESC NULLS LAST, X.NUMERO_DIA\n"
                          " FETCH FIRST 1 ROWS ONLY")
        .arg(curto, sisbov);
}

TEST_F(SemLimiteDeLinhas, CatorzeDigitosDaOMesmoDocumentoQueAntes) {
    const QStringList curtos = {"234000", "234001", "340004", "340009", "780006", "999999", "600013"};
    const auto compara = [&](const char* quando) {
        for (const QString& c : curtos) {
            const Nullable<Regras::Linha14Digitos> novo = Consultas::Q_14Digitos(c);
            const QString esperado = antigo(catorzeDigitosAntigo(c));
            // Built in the old query's "number|count" shape; the count is a double, so it is
            // printed without decimals to match the SQL integer. No match becomes an empty string.
            const QString obtido =
                novo ? novo->numeroDia + '|' + QString::number(novo->qtdeData, 'f', 0) : QString();
            EXPECT_EQ(obtido.toStdString(), esperado.toStdString()) << quando << ": " << c.toStdString();
        }
    };
    compara("demo");
    EXPECT_FALSE(antigo(catorzeDigitosAntigo("234000")).isEmpty()); // the cases find documents
    // Two documents under one short number on one date (the lower number first), and one of
    // them on another date (the later date first).
    fresh->admin(
        "UPDATE VORTA_PEC.DIA SET NUMERO_DIA = '10550072340009' WHERE NUMERO_DIA = '105500125600013'");
    // The 16-digit branch: positions 10 to 15 of this number give 234001, which is also in the
    // list.
    fresh->admin(
        "UPDATE VORTA_PEC.DIA SET NUMERO_DIA = '0105500992340015' WHERE NUMERO_DIA = '105500125600021'");
    compara("mesma data");
    // Proves that two candidates share the winning date, so the tie on the number is really
    // exercised.
    EXPECT_TRUE(antigo(catorzeDigitosAntigo("234000")).endsWith("|2"));
    // The lookup takes its date from the purchase order, so the order is moved, along with every
    // document that hangs from it.
    fresh->admin("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO O SET DATA_ABATE = O.DATA_ABATE + INTERVAL '1 day'"
                 " WHERE O.ID_ORDEM_COMPRA_GADO IN (SELECT RG.ID_ORDEM_COMPRA_GADO FROM VORTA_PEC.DIA D"
                 "   JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA"
                 "   JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO"
                 "  WHERE D.NUMERO_DIA = '10550072340009')");
    compara("outra data");
    EXPECT_TRUE(antigo(catorzeDigitosAntigo("234000")).startsWith("10550072340009|"));
}

// The outbox's oldest pending row (why it waits) and newest refusal, shown on the toolbar.
TEST_F(SemLimiteDeLinhas, PendentesMostramAsMesmasLinhasQueAntes) {
    // The registration that all the outbox rows below refer to.
    fresh->admin("INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                 "ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA, SEXO, RESULTADO_CLASSIFICACAO, MANUAL, ID_ESPECIE) "
                 "VALUES (901, TIMESTAMP '2024-05-05 00:00:00', 1, 1, 901, '0901', 'M', 'EX', 0, 1)");
    // The first arg() fills both %1 places, so row 40 is identified as "reg 40". The texts go into
    // the SQL unescaped and must not contain quotes.
    const auto pendente = [&](int id, const char* situacao, const char* mensagem) {
        fresh->admin(
            QStringLiteral("INSERT INTO VORTA_MAT.INTEGRACAO_PENDENTE (ID_INTEGRACAO_PENDENTE, "
                           "ID_REGISTRO_ABATE, CODIGO_EMPRESA, NOME_RECURSO, IDENTIFICADOR, JSON_ENVIO, "
                           "SITUACAO, MENSAGEM) VALUES (%1, 901, 1, 'EnviaCorrelacionamentoAbate', "
                           "'reg %1', '{}', '%2', '%3')")
                .arg(id)
                .arg(QLatin1String(situacao), QLatin1String(mensagem)));
    };
    const QString oldestPending = "SELECT MENSAGEM FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE SITUACAO = 'P' "
                                  "ORDER BY ID_INTEGRACAO_PENDENTE FETCH FIRST 1 ROWS ONLY";
    const QString newestRefusal =
        "SELECT IDENTIFICADOR || ': ' || MENSAGEM FROM VORTA_MAT.INTEGRACAO_PENDENTE "
        "WHERE SITUACAO = 'R' ORDER BY ID_INTEGRACAO_PENDENTE DESC "
        "FETCH FIRST 1 ROWS ONLY";
    // A failed ASSERT_TRUE leaves only this lambda; the test itself goes on.
    const auto compara = [&](const char* quando) {
        const TEstadoEcotrace e = LeEstadoEcotrace(db());
        ASSERT_TRUE(e.integracaoAtiva) << quando;
        EXPECT_EQ(e.ultimaFalha.toStdString(), antigo(oldestPending).toStdString()) << quando;
        EXPECT_EQ(e.ultimaRecusa.toStdString(), antigo(newestRefusal).toStdString()) << quando;
    };
    compara("vazia");
    // Keys written out of order: the order is the key's, not the insertion's.
    pendente(30, "P", "falha C");
    pendente(12, "P", "falha A");
    pendente(20, "R", "recusa 1");
    pendente(40, "R", "recusa 2");
    // Keys 5 and 8 are lower than any pending key, so they would come first if the status filter
    // let them through.
    pendente(5, "E", "enviada");
    pendente(8, "V", "sem resposta");
    pendente(25, "P", "falha B");
    compara("misturada");
    // Pending keys are 12, 25 and 30, so the oldest is 12, although 30 was inserted first.
    EXPECT_EQ(LeEstadoEcotrace(db()).ultimaFalha, "falha A");
    EXPECT_EQ(LeEstadoEcotrace(db()).ultimaRecusa, "reg 40: recusa 2");
    // Takes away both current winners: 25 becomes the oldest pending row and 20 the newest
    // refusal.
    fresh->admin(
        "UPDATE VORTA_MAT.INTEGRACAO_PENDENTE SET SITUACAO = 'E' WHERE ID_INTEGRACAO_PENDENTE IN (12, 40)");
    compara("depois de enviar");
    EXPECT_EQ(LeEstadoEcotrace(db()).ultimaFalha, "falha B");
}

} // namespace
