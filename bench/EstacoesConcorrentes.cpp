// Eight stations registering at once, each on its own lot, with the service simulator answering
// every correlation in 250 ms: how long one station's F12 takes (the registration's steps as
// GravarConfirmacao runs them: the sequence drawn, the transaction, the service call, the
// commit) and how many animals a second the plant registers. Then the same with one station's
// service trickling (its answers one byte every 400 ms, so each of its calls runs into the
// client's deadline): the other stations' F12 should not notice it.
//
// Run through bench/estacoes-concorrentes.sh, which makes a throw-away database; by hand:
//   PCR_SETTINGS=… PCR_DB_PASSWORD=… EstacoesConcorrentes --server //h:p/db --user U
//       --sim tools/ecotrace-sim/ecotrace_sim.py [--stations 8] [--animals 30] [--service-ms 250]
// Each station is this program again (--station LOT PREFIX N), with its own connection.
#include "SimuladorBench.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/ConsultasIdentificacao.h"
#include "station/ConsultasLote.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"
#include "traceability/UHttpCliente.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void abrir(const QCommandLineParser& p) {
    Settings::load();
    CriarTabelasJSON(); // as the module does at load
    Global_Library = new TGlobal_Library();
    Database& db = Global_Library->DBXConnection;
    db.setParam("DATABASE", p.value("server"));
    db.setParam("USER_NAME", p.value("user"));
    db.setParam("PASSWORD", qEnvironmentVariable(qPrintable(p.value("password-env"))));
    db.setParam("DEFAULT COMPANY", "1");
    db.open();
}

// One station: n animals without documents in its lot, one after the other, as F12 registers
// them. One line per animal: "F12 <ms> <GRAVADO|REPETIDO|FALHA>", then "JANELA <first start>
// <last end>" (milliseconds since the epoch).
int estacao(const QCommandLineParser& p, double lote, const QString& prefixo, int n) {
    abrir(p);
    TParametros par;
    par.defaultCompany = 1;
    par.pontoLeituraCracha = 1;
    par.metodoIdentificaAnimalAbate = QStringLiteral("E");
    par.modoDesclassificacaoRastreab = 2;
    par.tipo_sequencia_abate = QStringLiteral("E");
    const QDate hoje = DataHoraServidor().date();
    qint64 inicio = 0, fim = 0;
    for (int i = 0; i < n; ++i) {
        const QString tag = prefixo + QString::number(i).rightJustified(15 - prefixo.size(), '0');
        TRegistroAbate reg;
        TOperacao op;
        TSiglaRastreabilidade siglas;
        Consultas::CopiarLote(reg, *Consultas::Q_RecarregarLote(lote));
        Consultas::CarregarSiglasRastreabilidade(siglas, lote);
        Consultas::CarregarValidacaoMotivos(reg);
        op.selecionouLoteAbate = true;
        Consultas::AplicarDocumento(reg, Consultas::Q_VerificaDia(lote, tag));
        reg.numeroBrinco = tag;
        reg.sexo.value = QStringLiteral("M");
        reg.especie.idEspecieGado = 1;
        op.leuBrinco = true;
        int loteCorrelacionamento = int(reg.sequenciaLote.value_or(0));
        TResultadoCorrelacionamento c;
        const Consultas::Correlacionar correlacionar = [&]() -> Nullable<QString> {
            c = CorrelacionaRegistroEcotrace(DBXConnection(), 1, lote, reg.idRegistroAbate.value_or(0),
                                             int(reg.sequenciaLote.value_or(0)), loteCorrelacionamento);
            if (c.sucesso) return std::nullopt;
            return c.mensagem;
        };
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        QElapsedTimer t;
        t.start();
        const Consultas::ResultadoConfirmacao r = Consultas::GravarConfirmacao(
            reg, par, op, siglas, hoje, {}, correlacionar, [&c] { return c.servicoPodeTer; });
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (i == 0) inicio = t0;
        fim = QDateTime::currentMSecsSinceEpoch();
        std::printf("F12 %.1f %s\n", ms,
                    r.situacao == Consultas::ResultadoConfirmacao::Gravado    ? "GRAVADO"
                    : r.situacao == Consultas::ResultadoConfirmacao::Repetido ? "REPETIDO"
                                                                              : "FALHA");
        std::fflush(stdout);
    }
    std::printf("JANELA %lld %lld\n", qint64(inicio), qint64(fim));
    delete Global_Library;
    Global_Library = nullptr;
    return 0;
}

double percentil(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

QString carga() {
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

struct Rodada {
    std::vector<std::vector<double>> tempos; // per station, the F12 of its registrations
    std::vector<int> falhas;
    double animaisPorSegundo = 0;
    int gravados = 0;
};

Rodada rodar(const QCommandLineParser& p, const QList<double>& lotes, int animais, int animaisLenta,
             int rodada) {
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int e = 0; e < lotes.size(); ++e) {
        auto proc = std::make_unique<QProcess>();
        proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString prefixo = QStringLiteral("8%1%2").arg(rodada).arg(e, 2, 10, QChar('0'));
        proc->start(QCoreApplication::applicationFilePath(),
                    {"--server", p.value("server"), "--user", p.value("user"), "--password-env",
                     p.value("password-env"), "--station", QString::number(lotes[e]), prefixo,
                     QString::number(e == 0 && animaisLenta > 0 ? animaisLenta : animais)});
        ps.push_back(std::move(proc));
    }
    Rodada r;
    qint64 inicio = 0, fim = 0;
    for (auto& proc : ps) {
        if (!proc->waitForFinished(600000)) {
            proc->kill();
            proc->waitForFinished(5000);
        }
        std::vector<double> t;
        int falhas = 0;
        for (const QString& l :
             QString::fromUtf8(proc->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList c = l.split(' ');
            if (c.value(0) == QLatin1String("F12")) {
                if (c.value(2) == QLatin1String("GRAVADO")) {
                    t.push_back(c.value(1).toDouble());
                    ++r.gravados;
                } else {
                    ++falhas;
                }
            } else if (c.value(0) == QLatin1String("JANELA")) {
                const qint64 a = c.value(1).toLongLong(), b = c.value(2).toLongLong();
                if (a && (!inicio || a < inicio)) inicio = a;
                fim = std::max(fim, b);
            }
        }
        r.tempos.push_back(t);
        r.falhas.push_back(falhas);
    }
    if (fim > inicio) r.animaisPorSegundo = r.gravados / (double(fim - inicio) / 1000.0);
    return r;
}

std::vector<double> outras(const Rodada& r) {
    std::vector<double> v;
    for (size_t e = 1; e < r.tempos.size(); ++e)
        v.insert(v.end(), r.tempos[e].begin(), r.tempos[e].end());
    return v;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({"server", "SERVER NAME (//host:port/database).", "text"});
    p.addOption({"user", "USER NAME.", "text"});
    p.addOption({"password-env", "Environment variable holding the PASSWORD.", "var", "PCR_DB_PASSWORD"});
    p.addOption({"sim", "Path of ecotrace_sim.py.", "file"});
    p.addOption({"stations", "Stations registering at once.", "n", "8"});
    p.addOption({"animals", "Animals per station.", "n", "30"});
    p.addOption({"slow-animals", "Animals of the station whose service trickles.", "n", "4"});
    p.addOption({"service-ms", "The service's answer time.", "ms", "250"});
    p.addOption({"station", "Run as one station (lot, tag prefix, animals).", "lot"});
    p.process(app);
    if (p.isSet("station")) {
        const QStringList resto = p.positionalArguments();
        return estacao(p, p.value("station").toDouble(), resto.value(0), resto.value(1).toInt());
    }

    abrir(p);
    Database& db = Global_Library->DBXConnection;
    const int estacoes = std::clamp(p.value("stations").toInt(), 2, 16);
    const int animais = std::clamp(p.value("animals").toInt(), 1, 1000);
    // One lot per station (copies of the demo's lot 1, whose purchase order the correlation can
    // name; animals without documents), room for every animal of both rounds.
    QList<double> lotes;
    QStringList chavesLote; // the lot as the correlation names it ("order-sequence")
    for (int e = 0; e < estacoes; ++e) {
        const int id = 900 + e;
        Query(db, QStringLiteral(
                      "INSERT INTO VORTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, "
                      "DATA, SEQUENCIA, ID_DESTINO_ABATE, RASTREADO) SELECT %1, ID_ORDEM_COMPRA_GADO, %1, "
                      "DATA, %2, ID_DESTINO_ABATE, 0 FROM VORTA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1")
                      .arg(id)
                      .arg(100 + e))
            .exec();
        Query(db, QStringLiteral(
                      "INSERT INTO VORTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, "
                      "ID_ITEM_RECEBIMENTO_GADO, ID_CURRAL, QUANTIDADE) SELECT %1, %1, "
                      "ID_ITEM_RECEBIMENTO_GADO, ID_CURRAL, 5000 FROM VORTA_PEC.LOTE_ABATE_CURRAL WHERE "
                      "ID_LOTE_ABATE_CURRAL = (SELECT MIN(ID_LOTE_ABATE_CURRAL) FROM "
                      "VORTA_PEC.LOTE_ABATE_CURRAL WHERE ID_LOTE_ABATE = 1)")
                      .arg(id))
            .exec();
        lotes << id;
        Query q(db, QStringLiteral(
                        "SELECT ID_ORDEM_COMPRA_GADO || '-' || SEQUENCIA CHAVE FROM VORTA_PEC.LOTE_ABATE "
                        "WHERE ID_LOTE_ABATE = %1")
                        .arg(id));
        q.exec();
        chavesLote << q.text("CHAVE");
    }

    Simulador sim(p.value("sim"));
    Query u(db, "UPDATE VORTA_MAT.INTEGRACAO_API SET URL = :url, CONTINGENCIA = 0 WHERE NOME = 'ECOTRACE'");
    u.bind("url", sim.base);
    u.exec();
    const QByteArray servico =
        QStringLiteral(R"({"match":"operation","delay_ms":%1})").arg(p.value("service-ms").toInt()).toUtf8();

    std::printf("%d stations, one lot each, %d animals each; service answers in %d ms\n", estacoes, animais,
                p.value("service-ms").toInt());
    sim.post("/_sim/reset");
    sim.post("/_sim/rules", servico);
    const QString cargaCalma = carga();
    const Rodada calma = rodar(p, lotes, animais, 0, 1);
    const QString cargaCalmaFim = carga();

    // Station 0's calls trickle (a rule for its lot's correlations only, before the others' rule).
    sim.post("/_sim/reset");
    sim.post("/_sim/rules",
             QStringLiteral(R"([{"match":"operation","body_contains":"\"%1\"","trickle_ms":400},%2])")
                 .arg(chavesLote[0], QString::fromUtf8(servico))
                 .toUtf8());
    const QString cargaLenta = carga();
    const Rodada lenta = rodar(p, lotes, animais, p.value("slow-animals").toInt(), 2);
    const QString cargaLentaFim = carga();
    {
        // How many of the slow station's calls met the trickle (its lot named in the body).
        THttpCliente c;
        c.ReadTimeout = 5000;
        const THttpResposta resp = c.Executa("GET", sim.controle + "/_sim/requests", QByteArray());
        int n = 0;
        for (const QJsonValue& v : QJsonDocument::fromJson(resp.corpo).array())
            if (v.toObject().value("body").toString().contains("\"" + chavesLote[0] + "\"")) ++n;
        std::printf("station 0 (lot %s): %d of its service calls trickled\n", qPrintable(chavesLote[0]), n);
    }
    auto linha = [](const char* nome, const Rodada& r, const QString& c0, const QString& c1) {
        const std::vector<double> o = outras(r);
        std::printf("%-9s other stations' F12: p50 %.0f ms, p99 %.0f ms (n %zu); station 0: p50 %.0f ms "
                    "(n %zu, %d failed); plant %.2f animals/s; load %s -> %s\n",
                    nome, percentil(o, 0.5), percentil(o, 0.99), o.size(), percentil(r.tempos[0], 0.5),
                    r.tempos[0].size(), r.falhas[0], r.animaisPorSegundo, qPrintable(c0), qPrintable(c1));
        int falhas = 0;
        for (size_t e = 1; e < r.falhas.size(); ++e)
            falhas += r.falhas[e];
        if (falhas) std::printf("          other stations' failed F12: %d\n", falhas);
    };
    linha("calm", calma, cargaCalma, cargaCalmaFim);
    linha("trickle", lenta, cargaLenta, cargaLentaFim);
    const double razao = percentil(outras(lenta), 0.99) / std::max(1.0, percentil(outras(calma), 0.99));
    std::printf("other stations' F12 p99, trickle / calm: %.2f (target: at most 1.2)\n", razao);

    // Every registration once, under its own sequence.
    Query d(db, "SELECT COUNT(*) N, COUNT(DISTINCT SEQUENCIA_ABATE) S FROM VORTA_PEC.REGISTRO_ABATE WHERE "
                "ID_LOTE_ABATE >= 900");
    d.exec();
    std::printf("registrations %d, distinct sequences %d, F12 registered %d\n", int(d.number("N")),
                int(d.number("S")), calma.gravados + lenta.gravados);
    delete Global_Library;
    Global_Library = nullptr;
    return 0;
}
