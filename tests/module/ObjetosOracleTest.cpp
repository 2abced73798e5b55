// What db/oracle creates on a plant's Oracle is what db/schema creates here, under the same
// names: the contingency outbox, the label reprints and everything the PostgreSQL scripts add for it, and the
// indexes the statements rely on beyond plain column indexes.
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString ler(const QString& relativo) {
    QFile f(QStringLiteral(PCR_SOURCE_DIR "/") + relativo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relativo.toStdString();
    return QString::fromUtf8(f.readAll());
}

QString semComentarios(QString s) {
    static const QRegularExpression linha(QStringLiteral("--[^\\n]*"));
    return s.remove(linha);
}

// Objects by kind: "tabela S.T", "coluna S.T.C", "sequencia S.N", "indice S.T.I", "restricao S.T.R".
using Objetos = QSet<QString>;

// Every object one statement creates (Oracle's or PostgreSQL's spelling).
void objetosDe(const QString& instrucao, Objetos& o) {
    const QString s = instrucao.simplified().toUpper();
    static const QRegularExpression tabela(
        QStringLiteral("^CREATE TABLE (?:IF NOT EXISTS )?(\\w+\\.\\w+) ?\\((.*)\\)$"));
    static const QRegularExpression coluna(
        QStringLiteral("^ALTER TABLE (\\w+\\.\\w+) ADD (?:COLUMN (?:IF NOT EXISTS )?|\\()(\\w+) "));
    static const QRegularExpression restricao(
        QStringLiteral("^ALTER TABLE (\\w+\\.\\w+) ADD CONSTRAINT (\\w+) "));
    static const QRegularExpression sequencia(
        QStringLiteral("^CREATE SEQUENCE (?:IF NOT EXISTS )?(\\w+\\.\\w+)"));
    static const QRegularExpression indice(
        QStringLiteral("^CREATE (?:UNIQUE )?INDEX (?:IF NOT EXISTS )?(?:\\w+\\.)?(\\w+) ON (\\w+\\.\\w+)"));
    QRegularExpressionMatch m;
    if ((m = tabela.match(s)).hasMatch()) {
        const QString t = m.captured(1);
        o << QStringLiteral("tabela ") + t;
        // Items of the column list, split at the commas outside parentheses.
        int nivel = 0;
        QString item;
        QStringList itens;
        for (const QChar c : m.captured(2) + ',') {
            if (c == '(') ++nivel;
            if (c == ')') --nivel;
            if (c == ',' && nivel == 0) {
                itens << item.trimmed();
                item.clear();
            } else {
                item += c;
            }
        }
        for (const QString& i : itens) {
            const QStringList p = i.split(' ');
            if (p.value(0) == QLatin1String("CONSTRAINT"))
                o << QStringLiteral("restricao %1.%2").arg(t, p.value(1));
            else
                o << QStringLiteral("coluna %1.%2").arg(t, p.value(0));
        }
    } else if ((m = restricao.match(s)).hasMatch()) {
        o << QStringLiteral("restricao %1.%2").arg(m.captured(1), m.captured(2));
    } else if ((m = coluna.match(s)).hasMatch()) {
        o << QStringLiteral("coluna %1.%2").arg(m.captured(1), m.captured(2));
    } else if ((m = sequencia.match(s)).hasMatch()) {
        o << QStringLiteral("sequencia ") + m.captured(1);
    } else if ((m = indice.match(s)).hasMatch()) {
        o << QStringLiteral("indice %1.%2").arg(m.captured(2), m.captured(1));
    }
}

// The Oracle scripts run each statement through executa('...') (quotes doubled inside).
Objetos objetosOracle() {
    Objetos o;
    static const QRegularExpression executa(QStringLiteral("executa\\('((?:[^']|'')*)'"));
    const QDir pasta(QStringLiteral(PCR_SOURCE_DIR "/db/oracle"));
    for (const QString& arquivo : pasta.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
        const QString texto = semComentarios(ler("db/oracle/" + arquivo));
        for (auto it = executa.globalMatch(texto); it.hasNext();)
            objetosDe(it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'")), o);
    }
    return o;
}

Objetos objetosPostgres(const QString& arquivo) {
    Objetos o;
    for (const QString& instrucao : semComentarios(ler(arquivo)).split(';'))
        objetosDe(instrucao, o);
    return o;
}

class ObjetosOracle : public DbTest {
protected:
    bool withDemoPlant() const override { return false; }
    // Whether the object is in this database, made by db/create.sh.
    bool existe(const QString& objeto) {
        const QStringList p = objeto.section(' ', 1).toLower().split('.');
        const QString tipo = objeto.section(' ', 0, 0);
        QString sql;
        if (tipo == QLatin1String("tabela"))
            sql = QStringLiteral(
                      "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                      "WHERE n.nspname = '%1' AND c.relname = '%2' AND c.relkind = 'r'")
                      .arg(p[0], p[1]);
        else if (tipo == QLatin1String("sequencia"))
            sql = QStringLiteral(
                      "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                      "WHERE n.nspname = '%1' AND c.relname = '%2' AND c.relkind = 'S'")
                      .arg(p[0], p[1]);
        else if (tipo == QLatin1String("coluna"))
            sql = QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = '%1' "
                                 "AND table_name = '%2' AND column_name = '%3'")
                      .arg(p[0], p[1], p[2]);
        else if (tipo == QLatin1String("indice"))
            sql = QStringLiteral(
                      "SELECT count(*) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                      "JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace n ON n.oid = "
                      "t.relnamespace WHERE n.nspname = '%1' AND t.relname = '%2' AND c.relname = '%3'")
                      .arg(p[0], p[1], p[2]);
        else
            sql = QStringLiteral("SELECT count(*) FROM pg_constraint r JOIN pg_class t ON t.oid = r.conrelid "
                                 "JOIN pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = '%1' AND "
                                 "t.relname = '%2' AND r.conname = '%3'")
                      .arg(p[0], p[1], p[2]);
        return fresh->adminValue(sql).toInt() == 1;
    }
};

TEST_F(ObjetosOracle, CadaObjetoDoOracleExisteNoPostgresComOMesmoNome) {
    const Objetos oracle = objetosOracle();
    ASSERT_TRUE(oracle.contains("tabela VORTA_MAT.INTEGRACAO_PENDENTE"));
    ASSERT_TRUE(oracle.contains("coluna VORTA_MAT.INTEGRACAO_API.CONTINGENCIA"));
    ASSERT_TRUE(oracle.contains("coluna VORTA_MAT.INTEGRACAO_PENDENTE.SEM_RESPOSTA"));
    for (const QString& o : oracle)
        EXPECT_TRUE(existe(o)) << o.toStdString() << " is in db/oracle but not made by db/schema";
}

TEST_F(ObjetosOracle, OQueOPostgresAcrescentaParaAContingenciaEstaNoOracle) {
    const Objetos oracle = objetosOracle();
    const Objetos pg = objetosPostgres(QStringLiteral("db/schema/75_vorta_mat_pendente.sql"));
    ASSERT_TRUE(pg.contains("restricao VORTA_MAT.INTEGRACAO_PENDENTE.CK_INTEGRACAO_PENDENTE_SIT"));
    for (const QString& o : pg)
        EXPECT_TRUE(oracle.contains(o)) << o.toStdString() << " is made by db/schema but not by db/oracle";
    // Every column of the outbox, as the catalog has it.
    const QStringList colunas =
        fresh
            ->adminValue("SELECT string_agg(upper(column_name), ',' ORDER BY column_name) FROM "
                         "information_schema.columns WHERE table_schema = 'vorta_mat' AND table_name = "
                         "'integracao_pendente'")
            .toString()
            .split(',');
    ASSERT_GT(colunas.size(), 10);
    for (const QString& c : colunas)
        EXPECT_TRUE(oracle.contains("coluna VORTA_MAT.INTEGRACAO_PENDENTE." + c)) << c.toStdString();
    // The 'V' and 'D' states are accepted on both.
    EXPECT_TRUE(ler("db/oracle/10_vorta_mat_pendente.sql")
                    .contains("CHECK (SITUACAO IN (''P'', ''E'', ''R'', ''V'', ''D''))"));
}

TEST_F(ObjetosOracle, AsReimpressoesSaoAsMesmasNosDois) {
    const Objetos oracle = objetosOracle();
    const Objetos pg = objetosPostgres(QStringLiteral("db/schema/76_vorta_mat_reimpressao.sql"));
    ASSERT_TRUE(pg.contains("tabela VORTA_MAT.REIMPRESSAO_ETIQUETA"));
    ASSERT_TRUE(pg.contains("indice VORTA_MAT.REIMPRESSAO_ETIQUETA.IX_REIMPRESSAO_ETIQUETA_REG"));
    for (const QString& o : pg)
        EXPECT_TRUE(oracle.contains(o)) << o.toStdString() << " is made by db/schema but not by db/oracle";
    EXPECT_TRUE(ler("db/oracle/90_grants.sql")
                    .contains("GRANT SELECT, INSERT ON VORTA_MAT.REIMPRESSAO_ETIQUETA TO VORTA_USER;"));
    EXPECT_TRUE(ler("db/oracle/90_grants.sql")
                    .contains("GRANT SELECT ON VORTA_MAT.SQ_REIMPRESSAO_ETIQUETA TO VORTA_USER;"));
}

// Indexes on expressions and unique indexes on part of a table's rows are what the statements
// rely on beyond plain column indexes (the short-number lookups, the line's guards).
TEST_F(ObjetosOracle, OsIndicesDeExpressaoEUnicosParciaisEstaoNoOracle) {
    const Objetos oracle = objetosOracle();
    const QStringList indices =
        fresh
            ->adminValue(
                "SELECT string_agg(upper(n.nspname || '.' || t.relname || '.' || c.relname), ',') "
                "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                "JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                "WHERE n.nspname LIKE 'vorta%' AND (i.indexprs IS NOT NULL OR "
                "(i.indisunique AND i.indpred IS NOT NULL))")
            .toString()
            .split(',', Qt::SkipEmptyParts);
    ASSERT_GE(indices.size(), 4);
    for (const QString& i : indices)
        EXPECT_TRUE(oracle.contains("indice " + i)) << i.toStdString() << " is not in db/oracle";
}

} // namespace
