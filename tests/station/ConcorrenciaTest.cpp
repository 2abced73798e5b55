// Several stations confirming animals of one lot at the same time: each its own process and
// connection, the real statements, and a service that takes 250 ms to answer the correlation
// inside every registration's transaction (an instant one would let the stations fall into step).
#include "Simulador.h"
#include "TestDb.h"

#include <QDate>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Resultado {
    QString situacao, tag, sequencia, id;
};

class Concorrencia : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        banco = std::make_unique<FreshDatabase>(true);
        sim = std::make_unique<Simulador>(Simulador::credenciaisDemo());
        sim->regra(R"({"match": "operation", "delay_ms": 250})");
        banco->admin(QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_API SET URL = '%1' WHERE NOME = 'ECOTRACE'")
                         .arg(sim->url()));
        // Lot 3 (animals without documents) gets room for every station's animals.
        banco->admin("UPDATE VORTA_PEC.LOTE_ABATE_CURRAL SET QUANTIDADE = 60 WHERE ID_LOTE_ABATE = 3");
        settings = writeTestSettings(pasta.path());
    }

    // Runs one station per tag list at once; returns every line they printed.
    std::vector<Resultado> estacoes(double lote, const QString& modo, const QList<QStringList>& tags) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PCR_SETTINGS", settings);
        env.insert("PCR_CONEXAO", banco->connectionText());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        std::vector<std::unique_ptr<QProcess>> ps;
        for (const QStringList& lista : tags) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(PCR_BINARY_DIR "/tests/station_worker"),
                     QStringList{QString::number(lote), modo} + lista);
            ps.push_back(std::move(p));
        }
        std::vector<Resultado> r;
        for (auto& p : ps) {
            if (!p->waitForFinished(100000)) {
                p->kill();
                p->waitForFinished(5000);
                ADD_FAILURE() << "a station did not finish";
            }
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            for (const QString& l :
                 QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
                const QStringList c = l.split(' ');
                r.push_back({c.value(0), c.value(1), c.value(2), c.mid(3).join(' ')});
            }
        }
        return r;
    }

    QTemporaryDir pasta;
    std::unique_ptr<FreshDatabase> banco;
    std::unique_ptr<Simulador> sim;
    QString settings;
};

class ConcorrenciaPorModo : public Concorrencia, public ::testing::WithParamInterface<const char*> {};

// Eight stations, ten animals each, all on lot 3: every animal registered once under the sequence
// its station was told, and the sequences one unbroken run.
TEST_P(ConcorrenciaPorModo, OitoEstacoesNoMesmoLoteNaoPerdemNemRepetem) {
    constexpr int Estacoes = 8, Animais = 10;
    QList<QStringList> tags;
    for (int e = 0; e < Estacoes; ++e) {
        QStringList l;
        for (int a = 0; a < Animais; ++a)
            l << QStringLiteral("9%1%2").arg(e, 2, 10, QChar('0')).arg(a, 12, 10, QChar('0'));
        tags << l;
    }
    const std::vector<Resultado> r = estacoes(3, GetParam(), tags);

    QMap<QString, QString> sequenciaDaTag;
    for (const Resultado& x : r) {
        EXPECT_EQ(x.situacao, "GRAVADO") << x.tag.toStdString() << " " << x.id.toStdString();
        sequenciaDaTag[x.tag] = x.sequencia;
    }
    EXPECT_EQ(sequenciaDaTag.size(), Estacoes * Animais);

    const QString linhas =
        banco
            ->adminValue(
                "SELECT string_agg(NUMERO_BRINCO || '=' || SEQUENCIA_ABATE, ' ' ORDER BY SEQUENCIA_ABATE) "
                "FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 3")
            .toString();
    QSet<int> sequencias;
    int registros = 0;
    for (const QString& par : linhas.split(' ', Qt::SkipEmptyParts)) {
        const QString tag = par.section('=', 0, 0), seq = par.section('=', 1);
        ++registros;
        sequencias << seq.toInt();
        // The row carries the sequence its station printed on that animal's label.
        EXPECT_EQ(sequenciaDaTag.value(tag), seq) << tag.toStdString();
    }
    EXPECT_EQ(registros, Estacoes * Animais);
    ASSERT_EQ(sequencias.size(), Estacoes * Animais) << "repeated sequences: " << linhas.toStdString();
    const int menor = *std::min_element(sequencias.begin(), sequencias.end());
    const int maior = *std::max_element(sequencias.begin(), sequencias.end());
    EXPECT_EQ(maior - menor + 1, Estacoes * Animais) << "gaps: " << linhas.toStdString();
}

// The same with the service refusing some of the correlations meanwhile: each refused animal is
// rolled back and its number drawn again by the next animal, so the numbers registered and those
// still free for the next draw make one unbroken run, none held by a station that has finished.
TEST_P(ConcorrenciaPorModo, RecusasNoMeioNaoDeixamBuracoNemReserva) {
    constexpr int Estacoes = 8, Animais = 6;
    // The refusals first: the rule met first answers.
    sim->limpaRegras();
    sim->regra(R"({"match": "operation", "refuse": "Animal recusado", "times": 9})");
    sim->regra(R"({"match": "operation", "delay_ms": 250})");
    QList<QStringList> tags;
    for (int e = 0; e < Estacoes; ++e) {
        QStringList l;
        for (int a = 0; a < Animais; ++a)
            l << QStringLiteral("8%1%2").arg(e, 2, 10, QChar('0')).arg(a, 12, 10, QChar('0'));
        tags << l;
    }
    const std::vector<Resultado> r = estacoes(3, GetParam(), tags);
    int gravados = 0, recusados = 0;
    for (const Resultado& x : r)
        (x.situacao == "GRAVADO" ? gravados : recusados) += 1;
    EXPECT_EQ(recusados, 9);
    EXPECT_EQ(gravados, Estacoes * Animais - 9);

    const QStringList registradas =
        banco
            ->adminValue(
                "SELECT string_agg(CAST(SEQUENCIA_ABATE AS TEXT), ' ' ORDER BY SEQUENCIA_ABATE) FROM "
                "VORTA_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 3")
            .toString()
            .split(' ', Qt::SkipEmptyParts);
    const QStringList livres =
        banco
            ->adminValue(
                "SELECT string_agg(CAST(SEQUENCIA_ABATE AS TEXT), ' ' ORDER BY SEQUENCIA_ABATE) FROM "
                "VORTA_PEC.RESERVA_SEQUENCIA_ABATE WHERE ID_REGISTRO_ABATE IS NULL")
            .toString()
            .split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(registradas.size(), gravados);
    EXPECT_EQ(
        banco
            ->adminValue("SELECT COUNT(*) FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE WHERE ID_REGISTRO_ABATE "
                         "IS NOT NULL")
            .toInt(),
        0);
    QSet<int> todas;
    for (const QString& s : registradas + livres)
        todas << s.toInt();
    ASSERT_EQ(todas.size(), registradas.size() + livres.size()) << "a number both registered and free";
    const int menor = *std::min_element(todas.begin(), todas.end());
    const int maior = *std::max_element(todas.begin(), todas.end());
    EXPECT_EQ(maior - menor + 1, todas.size())
        << "gaps: " << registradas.join(' ').toStdString() << " / free " << livres.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modos, ConcorrenciaPorModo, ::testing::Values("global", "lote"));

// Two stations reading the same documents at once: each document registered once, the other
// station told it was read already, never the database's own text.
TEST_F(Concorrencia, MesmoDocumentoEmDuasEstacoesDaARepeticao) {
    const QStringList documentos{"105500123400058", "105500123400066", "0105500123400041"};
    const std::vector<Resultado> r = estacoes(1, "global", {documentos, documentos});
    QMap<QString, QStringList> porTag;
    for (const Resultado& x : r)
        porTag[x.tag] << x.situacao;
    for (const QString& d : documentos) {
        QStringList s = porTag.value(d);
        s.sort();
        EXPECT_EQ(s, (QStringList{"GRAVADO", "REPETIDO"})) << d.toStdString();
    }
    EXPECT_EQ(
        banco->adminValue("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 1").toInt(),
        2 + documentos.size());
}

} // namespace
