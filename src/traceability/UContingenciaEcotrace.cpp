/*
 * Keeps messages for the service in a database outbox and sends them from a background thread. A
 * row is stored as P and ends as E when accepted, R when refused or V after too many unanswered
 * sends. The thread has its own connection and takes the oldest P row under a row lock, so senders
 * on several stations can share the queue. Screens read a state copy guarded by a mutex, and the
 * functions at the end keep a single sender per process, counted by the screens that use it.
 */
#include "traceability/UContingenciaEcotrace.h"

#include "module/Falhas.h"
#include "module/LogLocal.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "traceability/UCorrelacionamentoEcotrace.h"
#include "traceability/UMetodosECOTRACE.h"
#include "traceability/UPontoSalvamento.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace {

const QString NomeRecurso = QStringLiteral("EnviaCorrelacionamentoAbate");

// Runs a read that may fail where the outbox is not installed yet; a failure
// leaves an open transaction usable and gives nothing.
template <class F> bool leituraTolerante(Database& db, F&& f) {
    try {
        // The savepoint is released only when the read succeeds; on an exception its destructor
        // runs instead. Variables keep whatever f had set before throwing, so callers give them a
        // default first.
        TPontoSalvamento sp(db);
        f();
        sp.libera();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void registra(const QString& texto) {
    LogLocal::escreve(QStringLiteral("ecotrace"), texto);
}

} // namespace

// One row with the value 1 is enough; a null counts as 0, and a failed read answers false.
bool ContingenciaEcotraceAtiva(Database& db) {
    bool ativa = false;
    leituraTolerante(db, [&] {
        Query q(db,
                QStringLiteral("SELECT CONTINGENCIA FROM VORTA_MAT.INTEGRACAO_API WHERE NOME = 'ECOTRACE'"));
        q.exec();
        for (; !q.eof(); q.next())
            if (q.asInt(QStringLiteral("CONTINGENCIA")).value_or(0) == 1) ativa = true;
    });
    return ativa;
}

// A failed read gives 0, the same answer as an empty queue.
int PendentesEcotrace(Database& db) {
    int n = 0;
    leituraTolerante(db, [&] {
        Query q(db, QStringLiteral(
                        "SELECT COUNT(*) AS QTD FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE SITUACAO = 'P'"));
        q.exec();
        n = int(q.asInt(QStringLiteral("QTD")).value_or(0));
    });
    return n;
}

void GravaPendenteEcotrace(Database& db, double idRegistroAbate, int codigoEmpresa,
                           const QString& identificador, const QString& json, int tentativas,
                           const QString& mensagem) {
    // No commit is issued here: inside an open transaction the sender, on another connection, sees
    // the row only after the caller commits.
    Query q(
        db,
        QStringList{
            QStringLiteral("INSERT INTO VORTA_MAT.INTEGRACAO_PENDENTE"),
            QStringLiteral("  (ID_INTEGRACAO_PENDENTE, ID_REGISTRO_ABATE, CODIGO_EMPRESA, NOME_RECURSO,"),
            QStringLiteral("   IDENTIFICADOR, JSON_ENVIO, SITUACAO, TENTATIVAS, MENSAGEM, DATA_GRAVACAO)"),
            QStringLiteral("VALUES"),
            QStringLiteral("  (VORTA_MAT.SQ_INTEGRACAO_PENDENTE.NEXTVAL, :ID_REGISTRO_ABATE, "
                           ":CODIGO_EMPRESA, :NOME_RECURSO,"),
            QStringLiteral("   :IDENTIFICADOR, :JSON_ENVIO, 'P', :TENTATIVAS, :MENSAGEM, SYSDATE)"),
        });
    q.bind(QStringLiteral("ID_REGISTRO_ABATE"), idRegistroAbate);
    q.bind(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    q.bind(QStringLiteral("NOME_RECURSO"), NomeRecurso);
    // Cut to 500 characters, so a longer identifier is stored shortened.
    q.bind(QStringLiteral("IDENTIFICADOR"), identificador.left(500));
    q.bind(QStringLiteral("JSON_ENVIO"), json);
    q.bind(QStringLiteral("TENTATIVAS"), tentativas);
    if (mensagem.isEmpty())
        q.bindNull(QStringLiteral("MENSAGEM"));
    else
        q.bind(QStringLiteral("MENSAGEM"), mensagem);
    q.exec();
}

namespace {

void contaPendentes(Database& db, TEstadoEcotrace& e) {
    leituraTolerante(db, [&] {
        Query q(db, QStringLiteral("SELECT SITUACAO, COUNT(*) AS QTD FROM VORTA_MAT.INTEGRACAO_PENDENTE\n"
                                   " WHERE SITUACAO IN ('P', 'R', 'V')\n"
                                   " GROUP BY SITUACAO"));
        q.exec();
        // GROUP BY returns no row for a situation without records, so the counts must start at
        // zero: with three P and one V the result is 3, 0 and 1. Resetting after exec means that a
        // failed query leaves the previous counts alone.
        e.pendentes = e.recusadas = e.semResposta = 0;
        for (; !q.eof(); q.next()) {
            const int n = int(q.asInt(QStringLiteral("QTD")).value_or(0));
            const QString sit = q.text(QStringLiteral("SITUACAO"));
            // The last branch can only be V, because the query admits just P, R and V; a new
            // situation in its IN list needs its own branch.
            if (sit == QLatin1String("P"))
                e.pendentes = n;
            else if (sit == QLatin1String("R"))
                e.recusadas = n;
            else
                e.semResposta = n;
        }
        e.ultimaRecusa.clear();
        if (e.recusadas > 0) {
            // The newest refusal (a key is unique: MAX needs no row limit, which Oracle 11g lacks).
            Query r(db,
                    QStringLiteral("SELECT IDENTIFICADOR, MENSAGEM FROM VORTA_MAT.INTEGRACAO_PENDENTE\n"
                                   " WHERE ID_INTEGRACAO_PENDENTE = (SELECT MAX(ID_INTEGRACAO_PENDENTE)\n"
                                   "                                   FROM VORTA_MAT.INTEGRACAO_PENDENTE\n"
                                   "                                  WHERE SITUACAO = 'R')"));
            r.exec();
            if (!r.isEmpty())
                e.ultimaRecusa = r.text(QStringLiteral("IDENTIFICADOR")) + QStringLiteral(": ") +
                                 r.text(QStringLiteral("MENSAGEM"));
        }
    });
}

} // namespace

TEstadoEcotrace LeEstadoEcotrace(Database& db) {
    TEstadoEcotrace e;
    // A failure leaves the flag at its default, so the result then depends on what TEstadoEcotrace
    // starts with.
    leituraTolerante(db, [&] { e.integracaoAtiva = IntegracaoEcotraceAtiva(db); });
    if (!e.integracaoAtiva) return e;
    e.contingencia = ContingenciaEcotraceAtiva(db);
    contaPendentes(db, e);
    if (e.pendentes > 0)
        leituraTolerante(db, [&] {
            // The oldest pending row, the one the sender tries first.
            Query q(db,
                    QStringLiteral("SELECT MENSAGEM FROM VORTA_MAT.INTEGRACAO_PENDENTE\n"
                                   " WHERE ID_INTEGRACAO_PENDENTE = (SELECT MIN(ID_INTEGRACAO_PENDENTE)\n"
                                   "                                   FROM VORTA_MAT.INTEGRACAO_PENDENTE\n"
                                   "                                  WHERE SITUACAO = 'P')"));
            q.exec();
            if (!q.isEmpty()) e.ultimaFalha = q.text(QStringLiteral("MENSAGEM"));
        });
    return e;
}

// One pending and two refused give "Ecotrace: 1 pendente - 2 recusados"; none pending and one
// unanswered give "Ecotrace: ligado - 1 sem resposta". Parts with a zero count are left out.
QString TextoEstadoEcotrace(const TEstadoEcotrace& e) {
    if (!e.integracaoAtiva) return QStringLiteral("Ecotrace: desligado");
    QString t = e.pendentes > 0
                    ? QStringLiteral("Ecotrace: %1 %2")
                          .arg(e.pendentes)
                          .arg(e.pendentes == 1 ? QStringLiteral("pendente") : QStringLiteral("pendentes"))
                    : QStringLiteral("Ecotrace: ligado");
    if (e.recusadas > 0)
        t += QStringLiteral(" - %1 %2")
                 .arg(e.recusadas)
                 .arg(e.recusadas == 1 ? QStringLiteral("recusado") : QStringLiteral("recusados"));
    if (e.semResposta > 0) t += QStringLiteral(" - %1 sem resposta").arg(e.semResposta);
    return t;
}

// ---------------------------------------------------------------------------
// The sender

TEnvioPendentesEcotrace::Configuracao TEnvioPendentesEcotrace::ConfiguracaoDaSessao() {
    // Copies the driver and parameters, not the connection, because the sender opens its own on
    // its thread.
    Configuracao c;
    if (Global_Library) {
        c.driver = Global_Library->DBXConnection.driver();
        c.parametros = Global_Library->DBXConnection.params();
        if (!Global_Library->ePDVOFFLine)
            c.preparaSessao = [](Database& d) { TGlobal_Library::PreparaSessao(d); };
    }
    // The lower bounds keep a zero or negative setting from making the loop spin. The longest wait
    // is never below the shortest: 5000 and 2000 give 5000 for both.
    c.esperaMinimaMs = qMax(50, Settings::value(QStringLiteral("ecotrace/espera_minima_ms"), 1000).toInt());
    c.esperaMaximaMs =
        qMax(c.esperaMinimaMs, Settings::value(QStringLiteral("ecotrace/espera_maxima_ms"), 30000).toInt());
    c.intervaloMs = qMax(50, Settings::value(QStringLiteral("ecotrace/intervalo_envio_ms"), 5000).toInt());
    c.prazoTentativaMs = qMax(100, Settings::value(QStringLiteral("ecotrace/prazo_envio_ms"), 10000).toInt());
    c.maximoSemResposta = qMax(1, Settings::value(QStringLiteral("ecotrace/maximo_sem_resposta"), 3).toInt());
    return c;
}

TEnvioPendentesEcotrace::TEnvioPendentesEcotrace(Configuracao c) : cfg(std::move(c)) {
    estado.integracaoAtiva = true; // it only runs for a configured service
}

TEnvioPendentesEcotrace::~TEnvioPendentesEcotrace() {
    // The thread's function uses this object, so it must have ended before the members are
    // destroyed.
    Para();
}

void TEnvioPendentesEcotrace::Inicia() {
    // A second call while the thread exists does nothing. The stop flag is cleared before the
    // thread starts because its loop tests it at once.
    if (th) return;
    parar = false;
    th.reset(QThread::create([this] { executa(); }));
    th->start();
}

void TEnvioPendentesEcotrace::Para() {
    {
        // The flag changes under the lock so that it cannot fall between the waiting thread's test
        // and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> l(trava);
        parar = true;
    }
    cv.notify_all();
    if (th) {
        // Blocks until the loop ends, which includes a request already on its way. A call without
        // a thread passes through.
        th->wait();
        th.reset();
    }
}

void TEnvioPendentesEcotrace::Acorda() {
    {
        std::lock_guard<std::mutex> l(trava);
        // Stays set until a wakeable wait consumes it, so a call made while a row is being sent is
        // not lost.
        acordado = true;
    }
    cv.notify_all();
}

TEstadoEcotrace TEnvioPendentesEcotrace::Estado() const {
    std::lock_guard<std::mutex> l(trava);
    return estado;
}

// Takes counts read on another connection.
void TEnvioPendentesEcotrace::AtualizaContagem(const TEstadoEcotrace& e) {
    std::lock_guard<std::mutex> l(trava);
    estado.contingencia = e.contingencia;
    estado.pendentes = e.pendentes;
    estado.recusadas = e.recusadas;
    estado.semResposta = e.semResposta;
    estado.ultimaRecusa = e.ultimaRecusa;
    // The sender's own text wins because it also tells how often it failed and when it tries
    // again; the text from the database only fills a gap.
    if (estado.ultimaFalha.isEmpty()) estado.ultimaFalha = e.ultimaFalha;
}

// True only when woken; the end of the time and a stop alone both give false. Several calls to
// Acorda before the wait count as one, since there is a single flag and it is cleared here.
bool TEnvioPendentesEcotrace::espera(int ms, bool acordavel) {
    std::unique_lock<std::mutex> l(trava);
    cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return parar.load() || (acordavel && acordado); });
    const bool acordou = acordavel && acordado;
    if (acordavel) acordado = false;
    return acordou;
}

void TEnvioPendentesEcotrace::atualizaEstado(Database& db, const QString& falha, bool limpaFalha) {
    TEstadoEcotrace e;
    e.integracaoAtiva = true;
    // The queries run before the lock is taken, so a screen calling Estado does not wait for the
    // database.
    e.contingencia = ContingenciaEcotraceAtiva(db);
    contaPendentes(db, e);
    std::lock_guard<std::mutex> l(trava);
    // Three cases: clear the text, keep the old one when no new failure is given, or replace it.
    // With nothing pending the failure is dropped in any case.
    e.ultimaFalha = limpaFalha ? QString() : (falha.isEmpty() ? estado.ultimaFalha : falha);
    if (e.pendentes == 0) e.ultimaFalha.clear();
    estado = e;
}

TEnvioPendentesEcotrace::Ciclo TEnvioPendentesEcotrace::ciclo(Database& db) {
    // Handles at most one row. The transaction stays open during the request because the row lock
    // lasts only as long as it does, and that lock keeps another sender from sending the same row.
    db.beginTransaction();
    // NOWAIT makes a row held elsewhere fail at once instead of blocking the thread. SITUACAO is
    // tested again outside the subquery because the row found as oldest may change before it is
    // locked.
    Query q(db,
            QStringList{
                QStringLiteral("SELECT ID_INTEGRACAO_PENDENTE, CODIGO_EMPRESA, IDENTIFICADOR, JSON_ENVIO,"),
                QStringLiteral("       SEM_RESPOSTA"),
                QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_PENDENTE"),
                QStringLiteral(" WHERE ID_INTEGRACAO_PENDENTE = (SELECT MIN(ID_INTEGRACAO_PENDENTE)"),
                QStringLiteral("                                   FROM VORTA_MAT.INTEGRACAO_PENDENTE"),
                QStringLiteral("                                  WHERE SITUACAO = 'P')"),
                QStringLiteral("   AND SITUACAO = 'P'"),
                QStringLiteral("   FOR UPDATE NOWAIT"),
            });
    try {
        q.exec();
    } catch (const DbError&) {
        // Another station's sender holds the oldest row (or the connection went away).
        const bool perdida = db.connectionLost();
        try {
            db.rollback();
        } catch (const std::exception& e) {
            ErroIgnorado("Envio de pendentes: rollback", e);
        }
        // Rethrows the error of the query, not one from the rollback, so that executa closes the
        // connection and opens it again.
        if (perdida) throw;
        return Ciclo::Ocupado;
    }
    if (q.isEmpty()) {
        // Nothing was changed; the commit just ends the transaction before the recount.
        db.commit();
        atualizaEstado(db, QString(), true);
        // The row seen as oldest was just taken by another sender: look again soon.
        return estado.pendentes > 0 ? Ciclo::Ocupado : Ciclo::Vazio;
    }
    const double id = q.number(QStringLiteral("ID_INTEGRACAO_PENDENTE"));
    const int empresa = int(q.number(QStringLiteral("CODIGO_EMPRESA")));
    const QString identificador = q.text(QStringLiteral("IDENTIFICADOR"));
    const QString json = q.text(QStringLiteral("JSON_ENVIO"));
    const int semResposta = int(q.asInt(QStringLiteral("SEM_RESPOSTA")).value_or(0));

    TFMXEcoTrace cli(QString(), 0);
    cli.SetCodigoEmpresaAutenticacao(empresa);
    cli.SetSQLConexao(&db);
    cli.SetConexaoLog(&db); // in the row's transaction: the log row and the mark commit together
    // One attempt per cycle: repeating and its pace belong to the back-off in executa.
    cli.SetMaximoTentativas(1);
    if (cfg.prazoTentativaMs > 0) cli.SetPrazoTentativaMs(cfg.prazoTentativaMs);
    // Never cut short by Para: once the request left, the service may have taken it, and
    // only its reply tells whether the row is sent. The attempt's deadline bounds the wait.
    cli.SetIdentificador(identificador);
    const bool aceito = cli.EnviaCorrelacionamentoJSON(json, false);

    // Ends the row in the given situation and tells whether the update found it still P. The
    // commit comes in both cases, as it also saves the log row and releases the lock.
    const auto marca = [&](const QString& situacao, const Nullable<QString>& mensagem) {
        Query u(db, QStringList{
                        QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_PENDENTE"),
                        QStringLiteral("   SET SITUACAO = :SITUACAO, TENTATIVAS = TENTATIVAS + 1,"),
                        QStringLiteral("       MENSAGEM = :MENSAGEM, DATA_ENVIO = SYSDATE"),
                        QStringLiteral(" WHERE ID_INTEGRACAO_PENDENTE = :ID_INTEGRACAO_PENDENTE"),
                        QStringLiteral("   AND SITUACAO = 'P'"),
                    });
        u.bind(QStringLiteral("SITUACAO"), situacao);
        u.bind(QStringLiteral("MENSAGEM"), mensagem);
        u.bind(QStringLiteral("ID_INTEGRACAO_PENDENTE"), id);
        u.exec();
        const bool nossa = u.numRowsAffected() == 1;
        db.commit();
        return nossa;
    };
    if (aceito) {
        // The row lock makes it ours; a row that changed under it is not counted twice.
        if (marca(QStringLiteral("E"), std::nullopt)) ++enviadas;
        registra(QStringLiteral("Pendente enviado [%1]").arg(identificador));
        atualizaEstado(db, QString(), true);
        return Ciclo::Enviou;
    }
    // A refusal is final for the row, but for the queue it is progress: the row is no longer P,
    // and returning Enviou clears the failure count and goes straight on to the next one.
    if (cli.UltimaRecusaDoPayload()) {
        if (marca(QStringLiteral("R"), cli.UltimaMensagem())) ++recusadasAqui;
        registra(QStringLiteral("Pendente RECUSADO pelo serviço [%1]: %2")
                     .arg(identificador, cli.UltimaMensagem()));
        atualizaEstado(db, QString(), true);
        return Ciclo::Enviou;
    }
    // Sent and unanswered: the service may hold it, so it is not sent for ever; after a few such
    // sends it waits for someone to check at the service, and the rows behind it go on.
    const bool incerta = cli.UltimaFalha() == TTipoFalha::Incerta;
    // With a limit of 3 and 2 unanswered sends already on the row, this one makes 3 and the row is
    // given up. Failures of other kinds add 0 and never bring a row closer to the limit.
    const bool desiste = incerta && semResposta + 1 >= cfg.maximoSemResposta;
    const QString mensagem =
        desiste ? QStringLiteral("Sem resposta do serviço em %1 envios; confira no serviço se o recebeu: %2")
                      .arg(semResposta + 1)
                      .arg(cli.UltimaMensagem())
                : cli.UltimaMensagem();
    Query u(db, QStringList{
                    QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_PENDENTE"),
                    QStringLiteral("   SET TENTATIVAS = TENTATIVAS + 1, MENSAGEM = :MENSAGEM,"),
                    QStringLiteral("       SEM_RESPOSTA = SEM_RESPOSTA + :INCERTA, SITUACAO = :SITUACAO"),
                    QStringLiteral(" WHERE ID_INTEGRACAO_PENDENTE = :ID_INTEGRACAO_PENDENTE"),
                    QStringLiteral("   AND SITUACAO = 'P'"),
                });
    u.bind(QStringLiteral("MENSAGEM"), mensagem);
    u.bind(QStringLiteral("INCERTA"), incerta ? 1 : 0);
    // V takes the row out of the sender's query; P leaves it where it was.
    u.bind(QStringLiteral("SITUACAO"), desiste ? QStringLiteral("V") : QStringLiteral("P"));
    u.bind(QStringLiteral("ID_INTEGRACAO_PENDENTE"), id);
    u.exec();
    db.commit();
    if (desiste) {
        registra(QStringLiteral("Pendente SEM RESPOSTA, não é mais enviado [%1]: %2")
                     .arg(identificador, mensagem));
        atualizaEstado(db, QString(), true);
        return Ciclo::Enviou;
    }
    registra(QStringLiteral("Pendente não enviado [%1]: %2").arg(identificador, cli.UltimaMensagem()));
    // The row is still the oldest P, so the next cycle tries it again and those behind it wait.
    atualizaEstado(db, cli.UltimaMensagem(), false);
    return Ciclo::Falhou;
}

void TEnvioPendentesEcotrace::executa() {
    int falhas = 0;
    {
        // Built on the worker thread that uses it. The object's address in the name keeps the
        // connections of two live senders apart.
        Database db(QStringLiteral("PCR_EnvioPendentes_%1").arg(quintptr(this), 0, 16));
        db.setDriver(cfg.driver);
        db.setParams(cfg.parametros);
        if (cfg.preparaSessao) db.setAfterConnect(cfg.preparaSessao);
        while (!parar) {
            // Starts as a failure so that an exception from open or ciclo also leads to the
            // back-off.
            Ciclo c = Ciclo::Falhou;
            try {
                // Opens the connection the first time and again after a loss closed it.
                if (!db.isOpen()) db.open();
                c = ciclo(db);
            } catch (const std::exception& e) {
                const auto* app = dynamic_cast<const AppError*>(&e);
                const QString msg = app ? app->message() : QString::fromUtf8(e.what());
                try {
                    if (db.inTransaction()) db.rollback();
                } catch (const std::exception& r) {
                    // The failure itself is what gets registered below.
                    ErroIgnorado("Envio de pendentes: rollback", r);
                }
                // Closing makes the next cycle open a new connection; after another kind of error
                // the current one is kept.
                if (db.connectionLost()) db.close();
                registra(QStringLiteral("Envio de pendentes: falha no banco de dados: %1").arg(msg));
                std::lock_guard<std::mutex> l(trava);
                estado.ultimaFalha = msg;
            }
            switch (c) {
            // No wait after a row is dealt with, so a backlog drains without pauses.
            case Ciclo::Enviou:
                falhas = 0;
                break;
            case Ciclo::Vazio:
                falhas = 0;
                espera(cfg.intervaloMs, true);
                break;
            case Ciclo::Ocupado:
                // Another sender is at work, which is not a failure: the count stays as it is and
                // the look is repeated soon, after 250 ms with the default settings.
                espera(qMin(cfg.esperaMinimaMs, 250), true);
                break;
            case Ciclo::Falhou: {
                ++falhas;
                // The wait doubles with each failure in a row: by default 1, 2, 4, 8 and 16 s,
                // then the 30 s ceiling. The shift stops at 20 so that a long outage cannot
                // overflow the 64-bit value.
                const qint64 ms =
                    qMin<qint64>(cfg.esperaMaximaMs, qint64(cfg.esperaMinimaMs) << qMin(falhas - 1, 20));
                {
                    // What the screen says beyond the count: how often it failed, when it tries again.
                    std::lock_guard<std::mutex> l(trava);
                    if (!estado.ultimaFalha.isEmpty())
                        estado.ultimaFalha =
                            QStringLiteral("%1 falha(s) seguidas, nova tentativa em %2 s: %3")
                                .arg(falhas)
                                .arg((ms + 999) / 1000)
                                .arg(estado.ultimaFalha);
                }
                // Waking does not cut the back-off short; it only recounts what waits.
                QDeadlineTimer fim(ms);
                while (!parar && !fim.hasExpired()) {
                    // False means the time is up or a stop was asked, and the wait ends. True
                    // means a wake: recount, then sleep for what remains. At least 1 ms is passed
                    // in case the deadline falls between the two tests.
                    if (!espera(int(qMax<qint64>(1, fim.remainingTime())), true)) break;
                    try {
                        // An empty failure that is not cleared keeps the text composed above while
                        // the counts change.
                        atualizaEstado(db, QString(), false);
                    } catch (const std::exception& e) {
                        // Only the count on screen lags; the next cycle recounts.
                        ErroIgnorado("Envio de pendentes: contagem", e);
                    }
                }
                break;
            }
            }
        }
        db.close();
    }
}

// ---------------------------------------------------------------------------

namespace {
// Holds the process's one sender; empty means none is running.
std::unique_ptr<TEnvioPendentesEcotrace>& atual() {
    static std::unique_ptr<TEnvioPendentesEcotrace> p;
    return p;
}
// How many screens have called Inicia without a matching Para.
int& telas() {
    static int n = 0;
    return n;
}
void comeca() {
    // If Inicia throws, the sender stays in place without a running thread.
    atual() = std::make_unique<TEnvioPendentesEcotrace>(TEnvioPendentesEcotrace::ConfiguracaoDaSessao());
    atual()->Inicia();
}
void registraFalhaInicio(const std::exception& e) {
    const auto* app = dynamic_cast<const AppError*>(&e);
    registra(QStringLiteral("Envio de pendentes não iniciado: %1")
                 .arg(app ? app->message() : QString::fromUtf8(e.what())));
}
} // namespace

void EnvioPendentesEcotrace::Inicia() {
    // Counted before the early returns, so that a screen's later Para matches even when no sender
    // was started.
    ++telas();
    if (atual() || !Global_Library) return;
    try {
        Database& db = Global_Library->DBXConnection;
        if (!IntegracaoEcotraceAtiva(db)) return;
        // With contingency off and nothing waiting there is no work for a thread; Acorda starts
        // one later if needed.
        if (!ContingenciaEcotraceAtiva(db) && PendentesEcotrace(db) == 0) return;
        comeca();
    } catch (const std::exception& e) {
        registraFalhaInicio(e);
    }
}

void EnvioPendentesEcotrace::Para() {
    // The guard keeps an extra Para from making the count negative, which would leave the next
    // screen uncounted.
    if (telas() > 0) --telas();
    // The last screen out destroys the sender, whose destructor waits for the thread; the call can
    // therefore last as long as a request in progress.
    if (telas() == 0) atual().reset();
}

void EnvioPendentesEcotrace::Acorda() {
    // Starts a sender without the checks made in Inicia.
    if (!atual()) {
        if (!Global_Library) return;
        try {
            comeca();
        } catch (const std::exception& e) {
            registraFalhaInicio(e);
            return;
        }
    }
    try {
        // Refreshes the counts first so that the screen shows the new row at once, without waiting
        // for the sender's next look. A failure here must not prevent the wake below.
        if (Global_Library) atual()->AtualizaContagem(LeEstadoEcotrace(Global_Library->DBXConnection));
    } catch (const std::exception& e) {
        ErroIgnorado("Envio de pendentes: contagem", e); // the sender recounts on its next look
    }
    atual()->Acorda();
}

void EnvioPendentesEcotrace::ParaTudo() {
    // Ends the sender however many screens are open; a later Inicia counts again from zero.
    telas() = 0;
    atual().reset();
}

TEnvioPendentesEcotrace* EnvioPendentesEcotrace::Atual() {
    // Null when no sender exists. The pointer is only borrowed and dies when the last Para or
    // ParaTudo resets the sender.
    return atual().get();
}
