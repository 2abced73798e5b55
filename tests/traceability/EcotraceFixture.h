/*
 * Gives the traceability tests a demo database, a fixed clock and, when asked, a simulated
 * service, plus helpers to read back what was sent and logged. A test usually starts the
 * simulator, which writes its address into the ECOTRACE row, then runs a client or a correlation
 * on db() and checks the recorded requests against the log rows. The simulator and client belong
 * to the fixture and are released before the database is torn down.
 */
#pragma once
#include "MensagemDe.h"
#include "Printers.h"
#include "Simulador.h"
#include "TestDb.h"
#include "module/Clock.h"
#include "module/LogLocal.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UMetodosECOTRACE.h"

#include <QFile>
#include <functional>
#include <memory>
#include <vector>

// What the local service log holds so far.
inline QString logLocalEcotrace() {
    QFile f(LogLocal::arquivo(QStringLiteral("ecotrace")));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// A row of VORTA_MAT.INTEGRACAO_LOG.
struct LinhaLog {
    // Holds -1 when the column is null, as filled by logs().
    int idRecurso = 0;
    QString dataHora, identificador, situacao, jsonEnvio, mensagem;
    Nullable<QString> jsonRetorno;
};

// Demo plant, the field lists, and (on demand) a simulator that the plant's
// ECOTRACE row points at.
class EcotraceTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        CriarTabelasJSON();
        Clock::setNow([] { return QDateTime(QDate(2024, 5, 5), QTime(14, 30, 15)); });
    }
    void TearDown() override {
        Clock::setNow({});
        // The client keeps a pointer to db(), so it goes before DbTest::TearDown().
        cliente.reset();
        sim.reset();
        DbTest::TearDown();
    }
    // Starts the simulator (demo credentials) and points the ECOTRACE row at it.
    Simulador& iniciaSimulador(const QStringList& extra = {}, const QString& ca = QString()) {
        QStringList args = Simulador::credenciaisDemo();
        args << extra;
        // Starting a second simulator destroys the first, so a reference returned earlier is no
        // longer valid.
        sim = std::make_unique<Simulador>(args, ca);
        apontaPara(sim->url());
        return *sim;
    }
    void apontaPara(const QString& url) {
        // Matches the exact name, so a renamed row keeps its address. The url is pasted into the
        // statement and must hold no single quote.
        fresh->admin(QStringLiteral("UPDATE vorta_mat.integracao_api SET url = '%1' WHERE nome = 'ECOTRACE'")
                         .arg(url));
    }
    // A client bound to the main connection, company 1.
    TFMXEcoTrace& novoCliente() {
        cliente = std::make_unique<TFMXEcoTrace>(QString(), 0);
        cliente->SetCodigoEmpresaAutenticacao(1);
        cliente->SetSQLConexao(&db());
        return *cliente;
    }
    std::vector<LinhaLog> logs() {
        Query q(db(),
                QStringLiteral("SELECT id_integracao_recurso, data_hora_texto, identificador, situacao, "
                               "json_envio, json_retorno, mensagem_retorno FROM vorta_mat.integracao_log "
                               "ORDER BY id_integracao_log"));
        // Ordered by id, so index 0 is the oldest row.
        q.exec();
        std::vector<LinhaLog> r;
        for (; !q.eof(); q.next()) {
            LinhaLog l;
            l.idRecurso = int(q.asInt("id_integracao_recurso").value_or(-1));
            l.dataHora = q.text("data_hora_texto");
            l.identificador = q.text("identificador");
            l.situacao = q.text("situacao");
            l.jsonEnvio = q.text("json_envio");
            // Keeps null apart from an empty reply.
            l.jsonRetorno = q.asText("json_retorno");
            l.mensagem = q.text("mensagem_retorno");
            r.push_back(l);
        }
        return r;
    }

public:
    static QByteArray golden(const QString& nome) {
        QFile f(QStringLiteral(PCR_TEST_DATA_DIR "/traceability/wire/") + nome);
        // Records the failure and goes on, returning empty bytes; an ASSERT could not be used in a
        // function that returns a value.
        if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing golden file " << nome.toStdString();
        return f.readAll();
    }
    // Body of a recorded request as sent.
    static QByteArray corpo(const QJsonValue& req) { return req.toObject()["body"].toString().toUtf8(); }
    // HTTP header names ignore case. A missing header and an empty one both give an empty string.
    static QString header(const QJsonValue& req, const QString& nome) {
        const QJsonObject h = req.toObject()["headers"].toObject();
        for (auto it = h.begin(); it != h.end(); ++it)
            if (it.key().compare(nome, Qt::CaseInsensitive) == 0) return it.value().toString();
        return QString();
    }

protected:
    std::unique_ptr<Simulador> sim;
    std::unique_ptr<TFMXEcoTrace> cliente;
};
