// Statements written for speed return the rows of their plain reading. The plant here is the
// benchmark's generated history (bench/gerar-historico.sql, a small size): two companies with
// both ways of attaching permits (CADASTRAR_GTA_LOTE_ABATE 0 and 1), numbers of 14, 15 and 16
// characters, short numbers that collide across the history and inside the day, untraced lots,
// anomalies on permits and documents. Each rewritten statement runs next to its plain reading
// over the same binds and both row lists must be equal, row by row and in order.
#include "TestDb.h"
#include "module/Database.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasIdentificacao.h"

#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The generated plant, made once for the executable and copied for every test.
QString& modeloGerado() {
    static QString nome;
    return nome;
}

void admin(const QString& banco, const QString& sql) {
    const TestCluster& c = TestCluster::get();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGHOST", c.host);
    env.insert("PGPORT", QString::number(c.port));
    env.insert("PGUSER", c.superUser);
    env.insert("PGPASSWORD", c.superPassword);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", banco, "-c", sql});
    p.waitForFinished(120000);
    if (p.exitCode() != 0) throw std::runtime_error(p.readAllStandardError().toStdString());
}

// The plain readings, as the documents state the statements.
const QString verificaDiaSimples = QStringLiteral(
    "SELECT D.ID_DIA, D.SEXO,\n"
    "       COALESCE(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, D.DATA_NASCIMENTO))) IDADE_MESES,\n"
    "       D.ID_RACA, RA.DESCRICAO DESCRICAO_RACA\n"
    "  FROM VORTA_PEC.LOTE_ABATE L\n"
    "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    "  LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
    "  JOIN VORTA_PEC.DIA D\n"
    "    ON (D.NUMERO_DIA LIKE '%' || REPLACE(REPLACE(REPLACE(:DIA, '\\', '\\\\'), '%', '\\%'), '_', '\\_') "
    "ESCAPE '\\'\n"
    "        OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA)\n"
    "  JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
    "  LEFT JOIN VORTA_PEC.RACA RA ON RA.ID_RACA = D.ID_RACA\n"
    " WHERE L.ID_LOTE_ABATE = :LOTE\n"
    "   AND ((COALESCE(P.CADASTRAR_GTA_LOTE_ABATE, 0) = 0\n"
    "         AND EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
    "                       JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = "
    "I.ID_ITEM_RECEBIMENTO_GADO\n"
    "                      WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "                        AND LC.ID_LOTE_ABATE = :LOTE))\n"
    "        OR (P.CADASTRAR_GTA_LOTE_ABATE = 1 AND G.ID_LOTE_ABATE = :LOTE))\n"
    " ORDER BY CASE WHEN D.NUMERO_DIA = :DIA THEN 0 ELSE 1 END, D.NUMERO_DIA");

const QString sisbovLoteSimples =
    QStringLiteral("SELECT D.NUMERO_DIA\n"
                   "  FROM VORTA_PEC.DIA D\n"
                   "  JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
                   " WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n"
                   "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)\n"
                   "   AND EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
                   "                 JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = "
                   "I.ID_ITEM_RECEBIMENTO_GADO\n"
                   "                WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
                   "                  AND LC.ID_LOTE_ABATE = :LOTE)\n"
                   " ORDER BY D.NUMERO_DIA");

// The destination a lot falls to, read over every permit anomaly of the plant.
const QString procedenciaSimples = QStringLiteral(R"SQL(
CREATE SCHEMA IF NOT EXISTS referencia;
CREATE OR REPLACE FUNCTION referencia.retorna_proxima_procedencia(
    P_ID_GTA DOUBLE PRECISION, P_ID_DIA DOUBLE PRECISION, P_ID_LOTE_ABATE DOUBLE PRECISION) RETURNS NUMERIC
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_lote NUMERIC := P_ID_LOTE_ABATE::numeric;
    v_gta NUMERIC := COALESCE(P_ID_GTA, 0)::numeric;
    v_dia NUMERIC := COALESCE(P_ID_DIA, 0)::numeric;
    v_inicial NUMERIC; v_atual NUMERIC; v_proximo NUMERIC; v_resultado NUMERIC; v_motivos TEXT[];
BEGIN
    SELECT l.id_destino_abate INTO v_inicial FROM vorta_pec.lote_abate l WHERE l.id_lote_abate = v_lote;
    IF v_inicial IS NULL THEN RETURN NULL; END IF;
    SELECT array_agg(DISTINCT m.motivo) INTO v_motivos
      FROM (SELECT h.motivo_desclassificacao AS motivo
              FROM vorta_pec.historico_anomalia_gta h
              JOIN vorta_pec.gta g ON g.id_gta = h.id_gta
             WHERE h.desclassificado = 1
               AND (v_gta = 0 OR g.id_gta = v_gta)
               AND (g.id_lote_abate = v_lote
                    OR EXISTS (SELECT 1 FROM vorta_pec.item_recebimento_gado i
                                 JOIN vorta_pec.lote_abate_curral lc ON lc.id_item_recebimento_gado = i.id_item_recebimento_gado
                                WHERE i.id_recebimento_gado = g.id_recebimento_gado AND lc.id_lote_abate = v_lote))
            UNION
            SELECT h.motivo_desclassificacao FROM vorta_pec.historico_anomalia_dia h
             WHERE v_dia <> 0 AND h.id_dia = v_dia AND h.desclassificado = 1) m;
    IF v_motivos IS NULL THEN RETURN NULL; END IF;
    v_atual := v_inicial;
    FOR i IN 1..20 LOOP
        EXIT WHEN NOT EXISTS (SELECT 1 FROM vorta_pec.destino_abate_motivo dm
                               WHERE dm.id_destino_abate = v_atual AND dm.desclassifica = 1
                                 AND dm.motivo_desclassificacao = ANY (v_motivos));
        SELECT d.id_destino_rebaixado INTO v_proximo FROM vorta_pec.destino_abate d WHERE d.id_destino_abate = v_atual;
        EXIT WHEN v_proximo IS NULL OR v_proximo = v_inicial;
        v_resultado := v_proximo;
        v_atual := v_proximo;
    END LOOP;
    RETURN v_resultado;
END
$$;
GRANT USAGE ON SCHEMA referencia TO vorta_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA referencia TO vorta_user;
)SQL");

class EquivalenciaTest : public DbTest {
protected:
    static void SetUpTestSuite() {
        if (!modeloGerado().isEmpty()) return;
        const TestCluster& c = TestCluster::get();
        const QString nome = QStringLiteral("eq_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        admin(QStringLiteral("postgres"),
              QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, TestCluster::demoTemplate()));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGHOST", c.host);
        env.insert("PGPORT", QString::number(c.port));
        env.insert("PGUSER", c.superUser);
        env.insert("PGPASSWORD", c.superPassword);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("psql"),
                {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-v", "documentos=4000", "-d", nome, "-f",
                 QStringLiteral(PCR_SOURCE_DIR "/bench/gerar-historico.sql")});
        p.waitForFinished(300000);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        admin(nome, procedenciaSimples);
        // A permit attached only to a lot, with an anomaly its destination enforces, and a
        // document anomaly on a lot whose permits carry none.
        admin(nome,
              QStringLiteral(
                  "INSERT INTO VORTA_PEC.GTA (ID_GTA, NUMERO_GTA, ID_LOTE_ABATE) VALUES (8999999, 'AVULSA', "
                  "9000047);"
                  "INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA_GTA (ID_GTA, MOTIVO_DESCLASSIFICACAO, "
                  "DESCLASSIFICADO) VALUES (8999999, 'CARENCIA', 1);"
                  "INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA_DIA (ID_DIA, MOTIVO_DESCLASSIFICACAO, "
                  "DESCLASSIFICADO) VALUES (900000065, 'ERAS-VENC', 1)"));
        admin(QStringLiteral("postgres"), QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE true").arg(nome));
        modeloGerado() = nome;
    }
    static void TearDownTestSuite() {
        if (modeloGerado().isEmpty()) return;
        try {
            admin(QStringLiteral("postgres"),
                  QStringLiteral("ALTER DATABASE %1 IS_TEMPLATE false").arg(modeloGerado()));
            admin(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE %1").arg(modeloGerado()));
        } catch (...) {
        }
        modeloGerado().clear();
    }
    QString templateDatabase() const override { return modeloGerado(); }

    // Every row of a statement, with its binds.
    std::vector<QVariantList> linhas(const QString& sql, const QList<std::pair<QString, QVariant>>& binds) {
        Query q(db(), sql);
        for (const auto& [nome, valor] : binds)
            q.bind(nome, valor);
        q.exec();
        return q.allRows();
    }
    QStringList textos(const QString& sql) {
        QStringList l;
        for (const QVariantList& r : linhas(sql, {}))
            l << r.value(0).toString();
        return l;
    }
    QList<double> numeros(const QString& sql) {
        QList<double> l;
        for (const QVariantList& r : linhas(sql, {}))
            l << r.value(0).toDouble();
        return l;
    }
    static QString texto(const std::vector<QVariantList>& rows) {
        QStringList l;
        for (const QVariantList& r : rows) {
            QStringList c;
            for (const QVariant& v : r)
                c << (v.isNull() ? QStringLiteral("null") : v.toString());
            l << c.join('|');
        }
        return l.join(" ; ");
    }
    // The lots compared: today's (both companies, traced or not) and some of the history.
    QList<double> lotes() {
        return numeros(
            QStringLiteral("SELECT ID_LOTE_ABATE FROM VORTA_PEC.LOTE_ABATE WHERE DATA = (SELECT MAX(DATA) "
                           "FROM VORTA_PEC.LOTE_ABATE) OR MOD(ID_LOTE_ABATE, 7) = 3 ORDER BY 1"));
    }
};

// The first documents of a lot's permits (by its pens or attached to it).
const QString documentosDoLote = QStringLiteral(
    "SELECT X.NUMERO_DIA FROM (SELECT D.NUMERO_DIA, ROW_NUMBER() OVER (ORDER BY D.ID_DIA) N "
    "FROM VORTA_PEC.DIA D JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
    "LEFT JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
    "LEFT JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO "
    "WHERE LC.ID_LOTE_ABATE = %1 OR G.ID_LOTE_ABATE = %1) X WHERE X.N <= 3 ORDER BY X.N");

// Codes a reader may bring for a lot: its documents whole, cut as the station cuts them, by
// their short forms and endings, documents of other lots, markers and text that would be a
// pattern.
QStringList codigosPara(const QStringList& numeros, const QStringList& deOutros) {
    QStringList c{QStringLiteral("NR"), QStringLiteral("SB"), QStringLiteral("SB-EX"),
                  QStringLiteral("%"),  QStringLiteral("_"),  QStringLiteral("999999")};
    for (const QString& n : numeros) {
        c << n << n.right(6) << n.right(8) << n.mid(9, 6) << n.mid(7, 6);
        if (n.size() == 16) c << n.mid(1);
    }
    for (const QString& n : deOutros)
        c << n << n.mid(9, 6);
    return c;
}

TEST_F(EquivalenciaTest, DocumentoDoBrincoPeloLote) {
    const QList<double> ls = lotes();
    ASSERT_GT(ls.size(), 60);
    int comparados = 0, encontrados = 0;
    // As generated (company 1 by its pens, company 2 attached to the lot), then both companies
    // one way and the other, on a sample of the lots.
    for (const int cadastro : {-1, 0, 1}) {
        if (cadastro >= 0)
            fresh->admin(QStringLiteral("UPDATE VORTA_PEC.PARAMETROS SET CADASTRAR_GTA_LOTE_ABATE = %1")
                             .arg(cadastro));
        for (int i = 0; i < ls.size(); i += cadastro < 0 ? 2 : 7) {
            const double lote = ls[i];
            const QStringList deles = textos(documentosDoLote.arg(lote, 0, 'f', 0));
            const QStringList outros =
                textos(QStringLiteral("SELECT D.NUMERO_DIA FROM VORTA_PEC.DIA D WHERE D.ID_DIA IN (%1, %2)")
                           .arg(lote * 64 - 64 * 1000000 + 10000001, 0, 'f', 0)
                           .arg(900000000 + (int(lote) % 60) * 64 + 1));
            for (const QString& tag : codigosPara(deles, outros)) {
                const QList<std::pair<QString, QVariant>> binds{{"LOTE", lote}, {"DIA", tag}};
                const auto a = linhas(verificaDiaSimples, binds);
                const auto b = linhas(Consultas::Sql::Q_VerificaDia(), binds);
                ASSERT_EQ(texto(a), texto(b)) << "lot " << lote << ", tag " << tag.toStdString()
                                              << ", CADASTRAR_GTA_LOTE_ABATE " << cadastro;
                ++comparados;
                encontrados += a.empty() ? 0 : 1;
            }
        }
    }
    // The comparison covered finds and misses alike.
    EXPECT_GT(encontrados, comparados / 10);
    EXPECT_LT(encontrados, comparados);
}

TEST_F(EquivalenciaTest, NumeroCurtoDoLote) {
    // Short numbers of the day (characters 10-15), including the ones that collide between lots.
    const QStringList curtos = textos(QStringLiteral(
        "SELECT DISTINCT SUBSTR(NUMERO_DIA, 10, 6) FROM VORTA_PEC.DIA WHERE ID_DIA >= 900000000 ORDER BY 1"));
    ASSERT_GT(curtos.size(), 100);
    const int colisoes = fresh
                             ->adminValue(QStringLiteral(
                                 "SELECT COUNT(*) FROM (SELECT SUBSTR(NUMERO_DIA, 10, 6) FROM "
                                 "VORTA_PEC.DIA WHERE ID_DIA >= 900000000 GROUP BY 1 HAVING COUNT(*) > 1) X"))
                             .toInt();
    EXPECT_GT(colisoes, 3);
    const QList<double> ls = lotes();
    int encontrados = 0;
    for (double lote : ls) {
        for (int i = 0; i < curtos.size(); i += std::max<qsizetype>(1, curtos.size() / 40)) {
            const QList<std::pair<QString, QVariant>> binds{{"LOTE", lote}, {"SISBOV", curtos[i]}};
            const auto a = linhas(sisbovLoteSimples, binds);
            ASSERT_EQ(texto(a), texto(linhas(Consultas::Sql::Q_SISBOVLote(), binds)))
                << "lot " << lote << ", short number " << curtos[i].toStdString();
            encontrados += a.empty() ? 0 : 1;
        }
        // The lot's own short numbers, which are found.
        for (const QString& n : textos(documentosDoLote.arg(lote, 0, 'f', 0))) {
            const QList<std::pair<QString, QVariant>> binds{{"LOTE", lote}, {"SISBOV", n.mid(9, 6)}};
            const auto a = linhas(sisbovLoteSimples, binds);
            ASSERT_EQ(texto(a), texto(linhas(Consultas::Sql::Q_SISBOVLote(), binds))) << "lot " << lote;
            encontrados += a.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(encontrados, 20);
}

TEST_F(EquivalenciaTest, ProcedenciaDoLotePelasSuasGtas) {
    // Every lot, alone and narrowed to each of its permits and to documents with anomalies.
    const QString chamada = QStringLiteral(
        "SELECT %1.RETORNA_PROXIMA_PROCEDENCIA(CAST(:GTA AS DOUBLE PRECISION), CAST(:DIA AS DOUBLE "
        "PRECISION), CAST(:LOTE AS DOUBLE PRECISION)) R FROM DUAL");
    const QString nova = chamada.arg(QStringLiteral("PKG_HISTORICO_ANOMALIA_DIA"));
    const QString simples = chamada.arg(QStringLiteral("REFERENCIA"));
    int rebaixados = 0;
    for (double lote : numeros(QStringLiteral("SELECT ID_LOTE_ABATE FROM VORTA_PEC.LOTE_ABATE ORDER BY 1"))) {
        QList<std::pair<double, double>> casos{{0, 0}};
        for (double g :
             numeros(QStringLiteral("SELECT G.ID_GTA FROM VORTA_PEC.GTA G WHERE G.ID_LOTE_ABATE = %1 OR "
                                    "G.ID_RECEBIMENTO_GADO IN (SELECT I.ID_RECEBIMENTO_GADO FROM "
                                    "VORTA_PEC.ITEM_RECEBIMENTO_GADO I JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC "
                                    "ON LC.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO WHERE "
                                    "LC.ID_LOTE_ABATE = %1)")
                         .arg(lote, 0, 'f', 0)))
            casos.append({g, 0});
        casos.append({0, 900000065});
        casos.append({1000007, 0}); // a permit of another lot
        for (const auto& [gta, dia] : casos) {
            const QList<std::pair<QString, QVariant>> binds{{"GTA", gta}, {"DIA", dia}, {"LOTE", lote}};
            const auto a = linhas(simples, binds);
            ASSERT_EQ(texto(a), texto(linhas(nova, binds)))
                << "lot " << lote << ", permit " << gta << ", doc " << dia;
            rebaixados += a.front().front().isNull() ? 0 : 1;
        }
    }
    EXPECT_GT(rebaixados, 10);
}

TEST_F(EquivalenciaTest, GenerosDaIdadeNaListaDaSessao) {
    // Key 10 after the one-statement fill holds what clearing it and inserting the genders one by
    // one leaves; the keys of other users stay as they were.
    InsereClausulaIn(1, QVariant(7.0));
    InsereClausulaIn(99, QVariant(QStringLiteral("LAYOUT")));
    const QString chave10 =
        QStringLiteral("SELECT NUMERO FROM VORTA.CLAUSULA_IN WHERE CHAVE = 10 ORDER BY NUMERO");
    const QString outras = QStringLiteral(
        "SELECT CHAVE, NUMERO, CARACTER FROM VORTA.CLAUSULA_IN WHERE CHAVE <> 10 ORDER BY CHAVE");
    QList<Nullable<double>> faixas{std::nullopt, 99.0};
    for (double f : numeros(QStringLiteral("SELECT ID_IDADE FROM VORTA_PEC.IDADE ORDER BY 1")))
        faixas.append(f);
    for (const Nullable<double>& faixa : faixas) {
        InsereClausulaIn(Consultas::ChaveGeneros, QVariant(123.0)); // left from an earlier animal
        LimpaClausulaIn(Consultas::ChaveGeneros);
        if (faixa) Consultas::CarregarGenerosPermitidos(*faixa, 0);
        const auto esperado = linhas(chave10, {});
        InsereClausulaIn(Consultas::ChaveGeneros, QVariant(123.0));
        Consultas::AtualizarGenerosPermitidos(faixa);
        EXPECT_EQ(texto(esperado), texto(linhas(chave10, {}))) << "band " << faixa.value_or(-1);
        EXPECT_EQ(texto(linhas(outras, {})), QStringLiteral("1|7|null ; 99|null|LAYOUT"));
    }

    // The same band again writes nothing: the session's key already holds its genders.
    Consultas::AtualizarGenerosPermitidos(3.0);
    const QString genero3 = texto(linhas(chave10, {}));
    const qint64 antes = Database::statementsRun();
    Consultas::AtualizarGenerosPermitidos(3.0);
    EXPECT_EQ(Database::statementsRun(), antes);
    EXPECT_EQ(texto(linhas(chave10, {})), genero3);
    // A new session starts with an empty list and fills it again.
    fresh->killSessions();
    db().reconnect();
    Consultas::AtualizarGenerosPermitidos(3.0);
    EXPECT_EQ(texto(linhas(chave10, {})), genero3);
    // Inside a transaction the rows may still go back: the next fill writes again.
    db().beginTransaction();
    Consultas::AtualizarGenerosPermitidos(2.0);
    db().rollback();
    Consultas::AtualizarGenerosPermitidos(2.0);
    EXPECT_NE(texto(linhas(chave10, {})), genero3);
}

} // namespace
