// Benchmark of the station on a plant database of a given size (bench/run.sh runs it).
//
//   pcr_bench --servidor //host:port/db --rotulo 2000000 --saida result.json [--animais 240]
//   pcr_bench --arranque --servidor ...        start-up only (run as a child process)
//   pcr_bench --resumo a.json b.json ...        the report of a run at several sizes
//
// Credentials come from the environment: PCR_BENCH_USUARIO/PCR_BENCH_SENHA (the application
// login, through which the station runs) and PCR_BENCH_ADMIN/PCR_BENCH_ADMIN_SENHA (a superuser
// connection of the benchmark's own, for the day's plan and the reset of the day; not measured).
//
// The station runs on the generation day of the data (the day with the 50-lot schedule): company
// 1 (label printed at confirmation, gender and stamp asked, RFID reader on) and company 2 (badge
// read at this point, permits attached to the lot). Codes come as the readers deliver them:
// whole numbers of 14, 15 and 16 characters, short numbers of six, "NR" for untraced lots,
// RFID packets, badges, command codes for sex, age, breed and gender, "900000" to confirm.
#include "Estacao.h"
#include "entry/Module.h"
#include "module/Database.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasLote.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

QString carga() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(' ', 0, 2);
}

long kbStatus(const char* campo) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo)) return l.mid(int(qstrlen(campo))).trimmed().split(' ').value(0).toLong();
    return -1;
}

double percentil(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t i = size_t(pos);
    const double f = pos - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The server's own account, read between the timed steps (never inside one): the time the
// station's statements spent in the server, planning included (pg_stat_statements).
class Servidor {
public:
    struct Amostra {
        double ms = 0;
    };
    virtual ~Servidor() = default;
    virtual Amostra amostra() = 0;
};
Servidor* contasServidor = nullptr;

// One phase: its times and the statements each occurrence ran.
struct Fase {
    std::vector<double> ms;
    std::vector<double> comandos;
    std::vector<double> banco;    // ms inside statements
    std::vector<double> cpu;      // ms of the process's own processor time
    std::vector<double> noServ;   // ms the server spent on them
    std::vector<double> duraveis; // transactions committed (each one waits for its WAL flush)
    void medir(const std::function<void()>& f) {
        const Servidor::Amostra s0 = contasServidor ? contasServidor->amostra() : Servidor::Amostra{};
        const qint64 c0 = Database::statementsRun();
        const qint64 b0 = Database::statementNanoseconds();
        const qint64 k0 = Database::commitsRun();
        const double p0 = cpuMs();
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - p0);
        comandos.push_back(double(Database::statementsRun() - c0));
        banco.push_back(double(Database::statementNanoseconds() - b0) / 1e6);
        duraveis.push_back(double(Database::commitsRun() - k0));
        if (contasServidor) noServ.push_back(contasServidor->amostra().ms - s0.ms);
    }
    void juntar(const Fase& f) {
        ms.insert(ms.end(), f.ms.begin(), f.ms.end());
        comandos.insert(comandos.end(), f.comandos.begin(), f.comandos.end());
        banco.insert(banco.end(), f.banco.begin(), f.banco.end());
        cpu.insert(cpu.end(), f.cpu.begin(), f.cpu.end());
        noServ.insert(noServ.end(), f.noServ.begin(), f.noServ.end());
        duraveis.insert(duraveis.end(), f.duraveis.begin(), f.duraveis.end());
    }
    void anotar(const Estacao::Lista& l) {
        ms.push_back(l.ms);
        comandos.push_back(l.comandos);
        banco.push_back(l.banco);
    }
    QJsonObject json() const {
        QJsonObject o;
        o["n"] = int(ms.size());
        o["p50"] = percentil(ms, 0.5);
        o["p99"] = percentil(ms, 0.99);
        o["max"] = ms.empty() ? NAN : *std::max_element(ms.begin(), ms.end());
        o["comandos"] = percentil(comandos, 0.5);
        o["comandos_max"] = comandos.empty() ? NAN : *std::max_element(comandos.begin(), comandos.end());
        o["banco_p50"] = percentil(banco, 0.5);
        o["cpu_p50"] = percentil(cpu, 0.5);
        o["duraveis"] = percentil(duraveis, 0.5);
        if (!noServ.empty()) o["servidor_p50"] = percentil(noServ, 0.5);
        return o;
    }
};

// The benchmark's own connection (superuser): the day's plan and its reset.
class Livro {
public:
    Livro(const QString& host, int port, const QString& db) : nome(QStringLiteral("bench_livro_") + db) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
        d.setHostName(host);
        d.setPort(port);
        d.setDatabaseName(db);
        d.setUserName(qEnvironmentVariable("PCR_BENCH_ADMIN"));
        d.setPassword(qEnvironmentVariable("PCR_BENCH_ADMIN_SENHA"));
        if (!d.open()) throw std::runtime_error(("bench connection: " + d.lastError().text()).toStdString());
    }
    QSqlQuery exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(QSqlDatabase::database(nome));
        // Without binds the text runs as it is (the server cannot prepare every statement).
        bool ok;
        if (binds.isEmpty()) {
            ok = q.exec(sql);
        } else {
            q.prepare(sql);
            for (const QVariant& b : binds)
                q.addBindValue(b);
            ok = q.exec();
        }
        if (!ok) throw std::runtime_error((q.lastError().text() + "\n" + sql).toStdString());
        return q;
    }
    QSqlDatabase banco() const { return QSqlDatabase::database(nome); }

private:
    QString nome;
};

// pg_stat_statements of the station's statements in this database (the cluster preloads it).
class ServidorPg : public Servidor {
public:
    explicit ServidorPg(Livro& l) : livro(l) {
        livro.exec("CREATE EXTENSION IF NOT EXISTS pg_stat_statements");
        livro.exec("SELECT pg_stat_statements_reset()");
    }
    Amostra amostra() override {
        QSqlQuery q = livro.exec(
            "SELECT COALESCE(SUM(S.TOTAL_EXEC_TIME + S.TOTAL_PLAN_TIME), 0) FROM pg_stat_statements S"
            // The station's statements run under the application role it sets: every user but
            // this connection's own.
            " WHERE S.USERID <> (SELECT OID FROM pg_roles WHERE ROLNAME = current_user)"
            "   AND S.DBID = (SELECT OID FROM pg_database WHERE DATNAME = current_database())");
        q.next();
        return {q.value(0).toDouble()};
    }

private:
    Livro& livro;
};

// One durable commit: a transaction that changed one row, its COMMIT timed (the wait for the
// WAL flush and the round trip), on a table of the benchmark's own.
Fase commits(Livro& livro, int vezes) {
    livro.exec("CREATE TABLE IF NOT EXISTS public.bench_commit (n BIGINT)");
    livro.exec(
        "INSERT INTO public.bench_commit SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM public.bench_commit)");
    Fase f;
    QSqlDatabase d = livro.banco();
    for (int i = 0; i < vezes; ++i) {
        if (!d.transaction()) throw std::runtime_error("bench transaction");
        livro.exec("UPDATE public.bench_commit SET n = n + 1");
        QElapsedTimer t;
        t.start();
        if (!d.commit()) throw std::runtime_error("bench commit");
        f.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return f;
}

struct Animal {
    double idDia = 0; // 0: no document (marker)
    QString codigo;   // what the reader sends
    QString forma;    // "inteiro", "curto", "NR"
};
struct LotePlano {
    int linha = 0; // row of the lot list
    double idLote = 0;
    QList<Animal> animais;
};

// Lots of the day for the company, in the list's order, with the codes to read: documents not
// registered yet (short numbers only where they identify the animal without a question), "NR"
// for untraced lots.
QList<LotePlano> planejar(Livro& livro, const QDate& dia, int empresa) {
    QList<LotePlano> lotes;
    QSqlQuery l = livro.exec(
        "SELECT L.ID_LOTE_ABATE, L.RASTREADO,"
        "       (SELECT SUM(LC.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL LC WHERE LC.ID_LOTE_ABATE = "
        "L.ID_LOTE_ABATE)"
        "     - (SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE)"
        "  FROM VORTA_PEC.LOTE_ABATE L JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = "
        "L.ID_ORDEM_COMPRA_GADO"
        " WHERE L.DATA = ? AND O.CODIGO_EMPRESA = ? ORDER BY L.SEQUENCIA, L.NUMERO_LOTE",
        {dia.startOfDay(), empresa});
    int linha = 0;
    while (l.next()) {
        LotePlano p;
        p.linha = linha++;
        p.idLote = l.value(0).toDouble();
        const int restantes = l.value(2).toInt();
        if (l.value(1).toInt() != 1) {
            for (int i = 0; i < restantes; ++i)
                p.animais.append({0, QStringLiteral("NR"), QStringLiteral("NR")});
            lotes.append(p);
            continue;
        }
        // Documents of the lot's permits, with what each short form would find.
        QSqlQuery d = livro.exec(
            "WITH G AS (SELECT G.ID_GTA FROM VORTA_PEC.GTA G WHERE G.ID_LOTE_ABATE = ?"
            "           UNION SELECT G.ID_GTA FROM VORTA_PEC.LOTE_ABATE_CURRAL LC"
            "             JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
            "LC.ID_ITEM_RECEBIMENTO_GADO"
            "             JOIN VORTA_PEC.GTA G ON G.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"
            "            WHERE LC.ID_LOTE_ABATE = ?),"
            "     DOCS AS (SELECT D.ID_DIA, D.NUMERO_DIA FROM VORTA_PEC.DIA D JOIN G ON G.ID_GTA = D.ID_GTA"
            "               WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = "
            "D.ID_DIA))"
            "SELECT D.ID_DIA, D.NUMERO_DIA, LENGTH(D.NUMERO_DIA),"
            "       (SELECT COUNT(*) FROM VORTA_PEC.DIA X JOIN VORTA_PEC.GTA XG ON XG.ID_GTA = X.ID_GTA"
            "          JOIN VORTA_PEC.RECEBIMENTO_GADO XR ON XR.ID_RECEBIMENTO_GADO = XG.ID_RECEBIMENTO_GADO"
            "         WHERE CASE WHEN LENGTH(X.NUMERO_DIA) = 14 THEN SUBSTR(X.NUMERO_DIA, 8, 6)"
            "                    WHEN LENGTH(X.NUMERO_DIA) = 16 THEN SUBSTR(X.NUMERO_DIA, 10, 6) END"
            "             = CASE WHEN LENGTH(D.NUMERO_DIA) = 14 THEN SUBSTR(D.NUMERO_DIA, 8, 6)"
            "                    ELSE SUBSTR(D.NUMERO_DIA, 10, 6) END"
            "           AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = X.ID_DIA)),"
            "       (SELECT COUNT(*) FROM DOCS X WHERE SUBSTR(X.NUMERO_DIA, 10, 6) = SUBSTR(D.NUMERO_DIA, "
            "10, 6))"
            "  FROM DOCS D ORDER BY D.ID_DIA",
            {p.idLote, p.idLote});
        int j = 0;
        while (d.next() && p.animais.size() < restantes) {
            const QString numero = d.value(1).toString();
            const int tam = d.value(2).toInt();
            Animal a{d.value(0).toDouble(), numero, QStringLiteral("inteiro")};
            // A short number is read when the whole plant's lookup gives this animal: for 14 and
            // 16 characters the only free document of that short number; for 15 characters none
            // of 14 or 16 characters shares it and the lot tells the day's ones apart.
            const bool curto14 = (tam == 14 || tam == 16) && d.value(3).toInt() == 1;
            const bool curto15 = tam == 15 && d.value(3).toInt() == 0 && d.value(4).toInt() == 1;
            if (j % 4 == 0 && (curto14 || curto15)) {
                a.codigo = tam == 14 ? numero.mid(7, 6) : numero.mid(9, 6);
                a.forma = QStringLiteral("curto");
            }
            p.animais.append(a);
            ++j;
        }
        lotes.append(p);
    }
    return lotes;
}

// The day back as the data was generated: no registrations of the benchmark's earlier runs.
void zerarDia(Livro& livro, const QDate& dia) {
    livro.exec("DELETE FROM VORTA_PEC.HISTORICO_ANOMALIA H WHERE H.ID_REGISTRO_ABATE IN ("
               "SELECT R.ID_REGISTRO_ABATE FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.DATA_ABATE = ? "
               "AND R.ID_REGISTRO_ABATE > 5)",
               {dia.startOfDay()});
    livro.exec("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = ? AND ID_REGISTRO_ABATE > 5",
               {dia.startOfDay()});
}

// Gender of the animal's sex and age band (the demo plant's categories).
QString comandoGenero(const TRegistroAbate& r) {
    const bool macho = r.sexo.value.value_or(QStringLiteral("M")) == QLatin1String("M");
    const bool jovem = r.idade.idFaixa.value_or(3) <= 2;
    return QStringLiteral("G%1").arg(macho ? (jovem ? 2 : 1) : (jovem ? 4 : 3));
}

struct Resultado {
    std::map<QString, Fase> fases;
    // Company 1's read and confirm per block of 100 registrations (0: the first 100).
    std::map<int, std::map<QString, Fase>> blocos;
    int animais = 0, recusados = 0, outroDocumento = 0;
    QStringList recusas;
};

void anotarRecusa(Resultado& r, const Animal& a, const QString& lido, const Estacao& e) {
    if (r.recusas.size() < 10)
        r.recusas << a.forma + " " + a.codigo + ": read \"" + lido + "\", confirm \"" + e.mensagem() +
                         "\" / \"" + e.mensagemTecnica() + "\"";
}

// One station over the day's lots of its company until `quantos` animals are confirmed. A
// refused confirmation is timed apart ("confirm-refused"), so "confirm" only holds
// registrations; after a refused RFID the operator reads a fresh one and presses F12 again,
// after any other refusal he goes on with the next animal, as the station lets him.
void percorrer(Estacao& e, Livro& livro, const QDate& dia, int empresa, int quantos, Resultado& r,
               bool cadastro) {
    const QList<LotePlano> plano = planejar(livro, dia, empresa);
    int rfid = 0, lidos = 0;
    // The reader's identifier: 15 significant characters, unique per company and day (the
    // station keeps the first 15 and refuses one already read in the lot).
    auto lerRFID = [&] {
        r.fases["rfid"].medir([&] {
            e.lerRFID(QStringLiteral("E2%1%2%3")
                          .arg(empresa)
                          .arg(dia.day(), 2, 10, QChar('0'))
                          .arg(++rfid, 10, 10, QChar('0')));
        });
    };
    int registrados = 0; // by this station
    auto bloco = [&]() -> std::map<QString, Fase>* {
        return empresa == 1 ? &r.blocos[registrados / 100] : nullptr;
    };
    auto confirmar = [&] {
        Fase f;
        f.medir([&] { e.lerCodigo(QStringLiteral("900000")); });
        // A disqualified animal is registered too ("CONFIRMADO: DESCLASSIFICADO ...").
        const bool ok = e.mensagem().startsWith(QLatin1String("CONFIRMADO"));
        r.fases[ok ? "confirm" : "confirm-refused"].juntar(f);
        if (ok && bloco()) (*bloco())["confirm"].juntar(f);
        return ok;
    };
    for (const LotePlano& lote : plano) {
        if (quantos <= 0) break;
        if (lote.animais.isEmpty()) continue;
        r.fases["lot"].medir([&] { r.fases["lot-list"].anotar(e.escolherLote(lote.linha)); });
        for (const Animal& a : lote.animais) {
            if (quantos <= 0) break;
            if (e.registro().quantidadeCbAbatidaLote.value_or(0) >= e.registro().quantidadeCbLote.value_or(0))
                break;
            Fase leitura;
            leitura.medir([&] { e.lerCodigo(a.codigo); });
            r.fases["read"].juntar(leitura);
            if (bloco()) (*bloco())["read"].juntar(leitura);
            const QString lido = e.mensagem();
            if (a.idDia != 0 && e.registro().DIA.idDIA.value_or(0) != a.idDia) ++r.outroDocumento;
            if (empresa == 2)
                r.fases["badge"].medir(
                    [&] { e.lerCodigo(QStringLiteral("C%1").arg(r.animais + 1, 5, 10, QChar('0'))); });
            if (lidos++ % 2 == 0) lerRFID();
            if (a.idDia == 0) {
                // No document: the operator keys sex, age band and breed.
                for (const char* c : {"S1", "I3", "R1"})
                    e.lerCodigo(QString::fromLatin1(c));
            }
            if (cadastro) {
                e.lerCodigo(comandoGenero(e.registro()));
                e.escolherCarimbo();
            }
            bool ok = confirmar();
            if (!ok && e.operacao().erroLeituraRFID) {
                ++r.recusados;
                anotarRecusa(r, a, lido, e);
                lerRFID();
                ok = confirmar();
            }
            if (ok) {
                ++r.animais;
                ++registrados;
                --quantos;
            } else {
                ++r.recusados;
                anotarRecusa(r, a, lido, e);
            }
        }
    }
}

// One empty statement through the same layer, as the floor of every statement.
Fase idaEVolta(int vezes) {
    Fase f;
    for (int i = 0; i < vezes; ++i)
        f.medir([] {
            Query q(DBXConnection(), QStringLiteral("SELECT 1 UM FROM DUAL"));
            q.exec();
        });
    return f;
}

struct Alvo {
    QString host, banco;
    int porta = 0;
};
Alvo alvoDe(const QString& servidor) {
    // //host:port/db
    Alvo a;
    QString t = servidor;
    if (t.startsWith("//")) t = t.mid(2);
    a.banco = t.section('/', 1);
    a.host = t.section('/', 0, 0).section(':', 0, 0);
    a.porta = t.section('/', 0, 0).section(':', 1).toInt();
    return a;
}

QByteArray textoConexao(const QString& servidor, int empresa) {
    return QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=%4\r\n")
        .arg(servidor, qEnvironmentVariable("PCR_BENCH_USUARIO"), qEnvironmentVariable("PCR_BENCH_SENHA"))
        .arg(empresa)
        .toLocal8Bit();
}

QDate diaDosDados(Livro& livro) {
    QSqlQuery q = livro.exec("SELECT MAX(DATA) FROM VORTA_PEC.LOTE_ABATE");
    q.next();
    return q.value(0).toDate();
}

int medir(const QCommandLineParser& p) {
    const QString servidor = p.value("servidor");
    const Alvo alvo = alvoDe(servidor);
    Livro livro(alvo.host, alvo.porta, alvo.banco);
    const QDate dia = diaDosDados(livro);
    zerarDia(livro, dia);
    // The naive copy plans on its indexed original (same rows once the day is reset): without
    // indexes the plan's own lookups would take hours at full size.
    std::unique_ptr<Livro> original;
    if (p.isSet("plano")) {
        original = std::make_unique<Livro>(alvo.host, alvo.porta, p.value("plano"));
        zerarDia(*original, dia);
    }
    Livro& plano = original ? *original : livro;
    // No count: company 1 registers its whole day (about 2 000 heads), company 2 80 animals.
    const int total = p.value("animais").toInt();
    const int empresa1 = total > 0 ? total - total / 3 : 1000000;
    const int empresa2 = total > 0 ? total / 3 : 80;
    Resultado r;
    std::unique_ptr<ServidorPg> contas;
    if (!p.isSet("ingenuo")) {
        contas = std::make_unique<ServidorPg>(livro);
        contasServidor = contas.get();
    }

    // Company 1: label at confirmation, gender and stamp, RFID.
    qputenv("ClientName", "BENCH-EMP1");
    std::unique_ptr<Estacao> e = criarEstacaoModelo();
    e->abrir(textoConexao(servidor, 1), 1);
    e->prepararDia(dia, QStringLiteral("/dev/null"));
    percorrer(*e, plano, dia, 1, empresa1, r, true);
    // More lists of the 50-lot day (the current lot chosen again), and of the 200-lot day; the
    // naive copy is compared on read and confirm only, and its list takes seconds.
    if (!p.isSet("ingenuo")) {
        for (int i = 0; i < 10; ++i)
            r.fases["lot-list"].anotar(e->escolherLote(0));
        QSqlQuery d = livro.exec("SELECT DATA FROM VORTA_PEC.LOTE_ABATE GROUP BY DATA HAVING COUNT(*) >= 200 "
                                 "ORDER BY DATA DESC LIMIT 1");
        if (d.next()) {
            const QDate dia200 = d.value(0).toDate();
            for (int i = 0; i < 25; ++i)
                r.fases["lot-list-200"].medir([&] { Consultas::Q_PesquisaLote(1, dia200); });
        }
    }
    contasServidor = nullptr;
    const Fase rt = idaEVolta(p.isSet("ingenuo") ? 20 : 400);
    const Fase commit = commits(livro, p.isSet("ingenuo") ? 5 : 100);
    e->fechar();

    // Company 2: badges read here, permits attached to the lot.
    contasServidor = contas.get();
    qputenv("ClientName", "BENCH-EMP2");
    e->abrir(textoConexao(servidor, 2), 2);
    e->prepararDia(dia, QStringLiteral("/dev/null"));
    percorrer(*e, plano, dia, 2, empresa2, r, false);
    e->fechar();
    contasServidor = nullptr;

    QJsonObject o;
    o["rotulo"] = p.value("rotulo");
    o["banco"] = alvo.banco;
    o["carga"] = carga();
    o["animais"] = r.animais;
    o["recusados"] = r.recusados;
    o["outro_documento"] = r.outroDocumento;
    o["recusas"] = QJsonArray::fromStringList(r.recusas);
    o["ida_e_volta"] = rt.json();
    o["commit"] = commit.json();
    QJsonObject fases;
    for (const auto& [nome, f] : r.fases)
        fases[nome] = f.json();
    o["fases"] = fases;
    QJsonArray blocos;
    for (const auto& [b, fs] : r.blocos) {
        QJsonObject ob;
        ob["bloco"] = b;
        for (const auto& [nome, f] : fs)
            ob[nome] = f.json();
        blocos.append(ob);
    }
    o["blocos"] = blocos;
    o["rss_kb"] = double(kbStatus("VmRSS:"));
    o["rss_pico_kb"] = double(kbStatus("VmHWM:"));
    QFile out(p.value("saida"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 2;
    out.write(QJsonDocument(o).toJson());
    // Most confirmations refused: the figures would time refusals, not registrations.
    if (r.animais == 0 || r.recusados > r.animais) {
        std::fprintf(stderr, "pcr_bench: %d confirmations refused, %d registered\n", r.recusados, r.animais);
        return 1;
    }
    return 0;
}

// Start-up as the host sees it: process start to the station screen shown and waiting for a
// lot (the host's entry points: load, DBSyncXE, SetEmpresa, the screen modeless).
int arranque(const QCommandLineParser& p) {
    qputenv("ClientName", "BENCH-EMP1");
    Module::load();
    Module::DBSyncXE(textoConexao(p.value("servidor"), 1));
    Module::SetEmpresa(1);
    Module::Ex_F_PontoControleRastreabilidade1(false);
    QApplication::processEvents();
    if (!Module::station()) return 1;
    std::printf("pronto %ld\n", kbStatus("VmHWM:"));
    std::fflush(stdout);
    // The modeless screen would go with the application object, after the session.
    delete Module::station();
    Module::LibExit();
    return 0;
}

QJsonObject ler(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString ms(double v) {
    return std::isnan(v) ? QStringLiteral("-") : QString::number(v, 'f', v < 10 ? 2 : 1);
}

double mediana(std::vector<double> v) {
    return percentil(std::move(v), 0.5);
}

// The floor of a phase in one round: its statements at one empty round trip each, its commits
// at one durable commit each, and the time the server spent on its statements.
struct Piso {
    double total = NAN, comandos = 0, idaEVolta = 0, commits = 0, commit = 0, noServidor = NAN;
};
Piso piso(const QJsonObject& rodada, const QJsonObject& f) {
    Piso p;
    p.comandos = f["comandos"].toDouble();
    p.idaEVolta = rodada["ida_e_volta"].toObject()["p50"].toDouble();
    p.commits = f["duraveis"].toDouble();
    p.commit = rodada["commit"].toObject()["p50"].toDouble();
    p.noServidor = f.contains("servidor_p50") ? f["servidor_p50"].toDouble() : NAN;
    if (!std::isnan(p.noServidor)) p.total = p.comandos * p.idaEVolta + p.commits * p.commit + p.noServidor;
    return p;
}

// The report: per size, each phase as the median of its rounds (with each round's load), the
// floor and the ratios the targets are stated in; the growth through the day; naive and growth
// between sizes.
int resumo(const QStringList& arquivos) {
    std::map<QString, QList<QJsonObject>> tamanhos;
    QList<QString> ordem;
    QList<QJsonObject> ingenuos;
    for (const QString& a : arquivos) {
        const QJsonObject o = ler(a);
        if (o.isEmpty()) continue;
        if (o["ingenuo"].toBool()) {
            ingenuos.append(o);
            continue;
        }
        const QString rot = o["rotulo"].toString();
        if (!tamanhos.count(rot)) ordem.append(rot);
        tamanhos[rot].append(o);
    }
    auto linha = [](const QString& s) { std::printf("%s\n", s.toUtf8().constData()); };
    auto mediaDe = [](const QList<QJsonObject>& rodadas, const std::function<double(const QJsonObject&)>& f) {
        std::vector<double> v;
        for (const QJsonObject& r : rodadas) {
            const double x = f(r);
            if (!std::isnan(x)) v.push_back(x);
        }
        return mediana(v);
    };
    std::map<QString, std::map<QString, double>> p99DoTamanho;
    for (const QString& rot : ordem) {
        const QList<QJsonObject>& rodadas = tamanhos[rot];
        QStringList cargas;
        for (const QJsonObject& r : rodadas)
            cargas << r["carga"].toString();
        const QString carga = cargas.join(QStringLiteral("; "));
        linha(QStringLiteral("size %1: %2 round(s), load per round %3")
                  .arg(rot)
                  .arg(rodadas.size())
                  .arg(carga));
        for (const char* nome :
             {"read", "badge", "rfid", "confirm", "confirm-refused", "lot-list", "lot-list-200", "lot"}) {
            auto fase = [nome](const QJsonObject& r) { return r["fases"].toObject()[nome].toObject(); };
            auto campo = [&](const char* c) {
                return mediaDe(rodadas, [&](const QJsonObject& r) {
                    const QJsonObject f = fase(r);
                    return f.isEmpty() || !f.contains(c) ? NAN : f[c].toDouble();
                });
            };
            const double n = campo("n");
            if (std::isnan(n)) continue;
            const double p50 = campo("p50"), p99 = campo("p99");
            p99DoTamanho[rot][nome] = p99;
            QString t = QStringLiteral("%1 @%2: p50 %3 ms, p99 %4 ms (n %5, %6 statements taking p50 %7 ms, "
                                       "%8 commits, station processor p50 %9 ms")
                            .arg(QString::fromLatin1(nome), rot, ms(p50), ms(p99))
                            .arg(n)
                            .arg(campo("comandos"))
                            .arg(ms(campo("banco_p50")))
                            .arg(campo("duraveis"))
                            .arg(ms(campo("cpu_p50")));
            const double F = mediaDe(rodadas, [&](const QJsonObject& r) { return piso(r, fase(r)).total; });
            if (!std::isnan(F)) {
                const QJsonObject r0 = rodadas.first();
                const Piso pz = piso(r0, fase(r0));
                t += QStringLiteral("; F %1 ms = %2 x %3 ms + %4 x %5 ms + server %6 ms; p50/F %7, p99/F %8")
                         .arg(ms(F))
                         .arg(pz.comandos)
                         .arg(QString::number(
                             mediaDe(rodadas,
                                     [&](const QJsonObject& r) { return piso(r, fase(r)).idaEVolta; }),
                             'f', 3))
                         .arg(pz.commits)
                         .arg(QString::number(
                             mediaDe(rodadas, [&](const QJsonObject& r) { return piso(r, fase(r)).commit; }),
                             'f', 2))
                         .arg(ms(mediaDe(rodadas,
                                         [&](const QJsonObject& r) { return piso(r, fase(r)).noServidor; })))
                         .arg(QString::number(mediaDe(rodadas,
                                                      [&](const QJsonObject& r) {
                                                          return fase(r)["p50"].toDouble() /
                                                                 piso(r, fase(r)).total;
                                                      }),
                                              'f', 2),
                              QString::number(mediaDe(rodadas,
                                                      [&](const QJsonObject& r) {
                                                          return fase(r)["p99"].toDouble() /
                                                                 piso(r, fase(r)).total;
                                                      }),
                                              'f', 2));
            }
            linha(t + QStringLiteral(")"));
        }
        // Through the day: company 1's blocks of 100 registrations.
        for (const char* nome : {"read", "confirm"}) {
            QStringList p50s, p99s;
            double primeiro = NAN, ultimo = NAN;
            const int blocos = int(rodadas.first()["blocos"].toArray().size());
            for (int b = 0; b < blocos; ++b) {
                auto de = [&](const char* c) {
                    return mediaDe(rodadas, [&](const QJsonObject& r) {
                        const QJsonArray a = r["blocos"].toArray();
                        return b < a.size() && a[b].toObject()[nome].toObject()["n"].toInt() >= 20
                                   ? a[b].toObject()[nome].toObject()[c].toDouble()
                                   : NAN;
                    });
                };
                const double p50 = de("p50");
                if (std::isnan(p50)) continue;
                p50s << ms(p50);
                p99s << ms(de("p99"));
                if (std::isnan(primeiro)) primeiro = p50;
                ultimo = p50;
            }
            if (p50s.isEmpty()) continue;
            linha(
                QStringLiteral("%1 @%2 through the day, per 100 registrations of company 1: p50 %3; p99 %4; "
                               "last/first p50 %5")
                    .arg(QString::fromLatin1(nome), rot, p50s.join(' '), p99s.join(' '),
                         QString::number(ultimo / primeiro, 'f', 2)));
        }
        const QJsonObject& t = rodadas.first();
        linha(
            QStringLiteral("round trip @%1: p50 %2 ms (empty statement through the database layer); durable "
                           "commit p50 %3 ms (one-row transaction)")
                .arg(rot,
                     QString::number(mediaDe(rodadas,
                                             [](const QJsonObject& r) {
                                                 return r["ida_e_volta"].toObject()["p50"].toDouble();
                                             }),
                                     'f', 3),
                     QString::number(mediaDe(rodadas,
                                             [](const QJsonObject& r) {
                                                 return r["commit"].toObject()["p50"].toDouble();
                                             }),
                                     'f', 2)));
        if (t.contains("arranque_ms"))
            linha(QStringLiteral("start-up @%1: p50 %2 ms, max %3 ms")
                      .arg(rot, ms(t["arranque_ms"].toDouble()), ms(t["arranque_max_ms"].toDouble())));
        linha(QStringLiteral(
                  "rss @%1: %2 MB (peak %3 MB) after %4 animals; %5 confirmations refused, %6 read another "
                  "document")
                  .arg(rot, QString::number(t["rss_kb"].toDouble() / 1024, 'f', 1),
                       QString::number(t["rss_pico_kb"].toDouble() / 1024, 'f', 1))
                  .arg(t["animais"].toInt())
                  .arg(t["recusados"].toInt())
                  .arg(t["outro_documento"].toInt()));
        for (const QJsonValue& v : t["recusas"].toArray())
            linha(QStringLiteral("  refused: ") + v.toString());
    }
    for (const QJsonObject& n : ingenuos) {
        const QString rot = n["rotulo"].toString();
        if (!tamanhos.count(rot)) continue;
        for (const char* nome : {"read", "confirm"}) {
            const double a = mediaDe(tamanhos[rot], [&](const QJsonObject& t) {
                return t["fases"].toObject()[nome].toObject()["p50"].toDouble();
            });
            const double b = n["fases"].toObject()[nome].toObject()["p50"].toDouble();
            linha(QStringLiteral("naive %1 @%2: p50 %3 ms with only primary and foreign keys, %4x slower "
                                 "(load %5)")
                      .arg(QString::fromLatin1(nome), rot, ms(b), QString::number(b / a, 'f', 0),
                           n["carga"].toString()));
        }
    }
    if (ordem.size() >= 2) {
        for (const char* nome : {"read", "confirm"}) {
            const double pa = p99DoTamanho[ordem.first()][nome];
            const double pb = p99DoTamanho[ordem.last()][nome];
            linha(QStringLiteral("growth %1: p99 @%2 / p99 @%3 = %4")
                      .arg(QString::fromLatin1(nome), ordem.last(), ordem.first(),
                           QString::number(pb / pa, 'f', 2)));
        }
    }
    return 0;
}

// Start-up timed from outside: the child process from its start to "pronto".
void arranques(const QCommandLineParser& p, int vezes) {
    std::vector<double> t;
    long pico = 0;
    for (int i = 0; i < vezes; ++i) {
        QProcess c;
        QStringList args{QStringLiteral("--arranque"), QStringLiteral("--servidor"), p.value("servidor")};
        QElapsedTimer r;
        r.start();
        c.start(QCoreApplication::applicationFilePath(), args);
        if (!c.waitForStarted(10000)) break;
        while (c.state() != QProcess::NotRunning && !c.canReadLine())
            c.waitForReadyRead(100);
        const QByteArray l = c.readLine();
        if (!l.startsWith("pronto")) {
            std::fprintf(stderr, "start-up failed: %s\n", c.readAllStandardError().constData());
            break;
        }
        t.push_back(double(r.nsecsElapsed()) / 1e6);
        pico = std::max(pico, l.mid(7).trimmed().toLong());
        c.waitForFinished(10000);
    }
    QFile f(p.value("saida"));
    if (!f.open(QIODevice::ReadWrite)) return;
    QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    o["arranque_ms"] = percentil(t, 0.5);
    o["arranque_max_ms"] = t.empty() ? NAN : *std::max_element(t.begin(), t.end());
    o["arranque_rss_kb"] = double(pico);
    f.resize(0);
    f.write(QJsonDocument(o).toJson());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({"servidor", "SERVER NAME of the plant database (//host:port/db).", "servidor"});
    p.addOption({"rotulo", "Label of the size (documents).", "rotulo"});
    p.addOption({"saida", "Result file (JSON).", "arquivo"});
    p.addOption({"animais", "Animals to register (0: company 1's whole day and 80 of company 2).", "n", "0"});
    p.addOption({"ingenuo", "The database has only primary and foreign keys."});
    p.addOption({"plano", "Database (same server) the day's animals are planned on.", "banco"});
    p.addOption({"arranque", "Start-up only (child process)."});
    p.addOption({"arranques", "Start-ups to time after the run.", "n", "5"});
    p.addOption({"resumo", "Report of result files given as arguments."});
    p.process(app);
    try {
        if (p.isSet("resumo")) return resumo(p.positionalArguments());
        if (p.isSet("arranque")) return arranque(p);
        const int rc = medir(p);
        if (!p.isSet("ingenuo")) {
            arranques(p, p.value("arranques").toInt());
        } else {
            QFile f(p.value("saida"));
            if (f.open(QIODevice::ReadWrite)) {
                QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
                o["ingenuo"] = true;
                f.resize(0);
                f.write(QJsonDocument(o).toJson());
            }
        }
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pcr_bench: %s\n", e.what());
        return 1;
    }
}
