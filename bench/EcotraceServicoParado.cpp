// How long one confirmation waits on a traceability service that misbehaves.
//
// Runs the registration's transaction as F12 does (insert, correlation, then
// rollback or commit) against the service simulator in each failure mode and
// prints the wall time of every run. Target: at most 10 s for one F12 whatever
// the service does. Run through bench/ecotrace-servico-parado.sh, which makes
// a throw-away database; by hand:
//   PCR_SETTINGS=… PCR_DB_PASSWORD=… EcotraceServicoParado --server //h:p/db --user U --sim
//   tools/ecotrace-sim/ecotrace_sim.py
#include "SimuladorBench.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"
#include "traceability/UHttpCliente.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Modo {
    const char* nome;
    const char* regra; // null: none
    bool fora = false;
};

double registra(Database& db, double id, bool contingencia, TSituacaoCorrelacionamento& situacao) {
    QElapsedTimer t;
    t.start();
    db.beginTransaction();
    Query q(
        db,
        "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
        "SEQUENCIA_ABATE, CRACHA, SEXO, RESULTADO_CLASSIFICACAO, MANUAL, ID_ESPECIE) VALUES (:id, "
        "TO_DATE('05/05/2024', 'DD/MM/YYYY'), 1, 1, :seq, '0003', 'M', 'EX', 0, 1)");
    q.bind("id", id);
    q.bind("seq", id - 9000000);
    q.exec();
    int lote = 0;
    const auto r = CorrelacionaRegistroEcotrace(
        db, 1, 1, id, 1, lote, {[](const QString& p) { std::printf("      %s\n", qPrintable(p)); }});
    situacao = r.situacao;
    if (r.sucesso && contingencia)
        db.commit();
    else
        db.rollback();
    return double(t.nsecsElapsed()) / 1e6;
}

const char* nomeSituacao(TSituacaoCorrelacionamento s) {
    switch (s) {
    case TSituacaoCorrelacionamento::Desligada:
        return "desligada";
    case TSituacaoCorrelacionamento::Enviada:
        return "enviada";
    case TSituacaoCorrelacionamento::Pendente:
        return "pendente (commit)";
    case TSituacaoCorrelacionamento::Recusada:
        return "recusada (rollback)";
    case TSituacaoCorrelacionamento::Inacessivel:
        return "inacessível (rollback)";
    case TSituacaoCorrelacionamento::Falha:
        return "falha (rollback)";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({"server", "SERVER NAME (//host:port/database).", "text"});
    p.addOption({"user", "USER NAME.", "text"});
    p.addOption({"password-env", "Environment variable holding the PASSWORD.", "var", "PCR_DB_PASSWORD"});
    p.addOption({"sim", "Path of ecotrace_sim.py.", "file"});
    p.addOption({"runs", "Runs per mode.", "n", "3"});
    p.process(app);
    Settings::load();
    CriarTabelasJSON(); // as the module does at load

    Global_Library = new TGlobal_Library();
    Database& db = Global_Library->DBXConnection;
    db.setParam("DATABASE", p.value("server"));
    db.setParam("USER_NAME", p.value("user"));
    db.setParam("PASSWORD", qEnvironmentVariable(qPrintable(p.value("password-env"))));
    db.setParam("DEFAULT COMPANY", "1");
    db.open();

    Simulador sim(p.value("sim"));
    {
        Query q(db,
                "UPDATE VORTA_MAT.INTEGRACAO_API SET URL = :url, CONTINGENCIA = 0 WHERE NOME = 'ECOTRACE'");
        q.bind("url", sim.base);
        q.exec();
    }
    const int runs = qMax(1, p.value("runs").toInt());
    const Modo modos[] = {
        {"normal", nullptr},
        {"refusal with 200", R"({"match":"operation","refuse":"Animal recusado"})"},
        {"503 on every call", R"({"match":"operation","status":503,"body":"fora"})"},
        {"proxy page with 200", R"({"match":"operation","not_json":true})"},
        {"down (connection refused)", nullptr, true},
        {"login hangs", R"({"match":"login","hang":true})"},
        {"operation hangs", R"({"match":"operation","hang":true})"},
        {"login trickles 1 byte/400 ms", R"({"match":"login","trickle_ms":400})"},
        {"operation trickles 1 byte/400 ms", R"({"match":"operation","trickle_ms":400})"},
    };
    std::printf("One F12 (registration transaction with its correlation), %d runs per mode, ms:\n", runs);
    double pior = 0;
    double id = 9000001;
    for (bool contingencia : {false, true}) {
        Query(db,
              QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_API SET CONTINGENCIA = %1 WHERE NOME = 'ECOTRACE'")
                  .arg(contingencia ? 1 : 0))
            .exec();
        std::printf("\n== contingency %s ==\n", contingencia ? "ON" : "off");
        for (const Modo& m : modos) {
            if (contingencia && !m.fora && (!m.regra || !QByteArray(m.regra).contains("trickle"))) continue;
            std::printf("  %s\n", m.nome);
            std::vector<double> tempos;
            TSituacaoCorrelacionamento situacao{};
            for (int i = 0; i < runs; ++i) {
                sim.post("/_sim/reset");
                if (m.regra) sim.post("/_sim/rules", m.regra);
                if (m.fora) sim.post("/_sim/down");
                Query(db, "DELETE FROM VORTA_MAT.INTEGRACAO_PENDENTE").exec();
                tempos.push_back(registra(db, id++, contingencia, situacao));
                std::printf("    run %d: %8.0f ms  %s\n", i + 1, tempos.back(), nomeSituacao(situacao));
                if (contingencia) {
                    // The next animal goes straight behind the pending one.
                    const double t2 = registra(db, id++, contingencia, situacao);
                    std::printf("    next : %8.0f ms  %s\n", t2, nomeSituacao(situacao));
                }
            }
            pior = std::max(pior, *std::max_element(tempos.begin(), tempos.end()));
        }
    }
    Query(db, "DELETE FROM VORTA_MAT.INTEGRACAO_PENDENTE").exec();
    Query(db, "DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE >= 9000000").exec();
    std::printf("\nWorst F12: %.0f ms (target: at most 10000 ms)\n", pior);
    delete Global_Library;
    Global_Library = nullptr;
    return pior <= 10000 ? 0 : 1;
}
