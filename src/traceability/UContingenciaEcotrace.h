#pragma once
#include "module/Database.h"
#include "traceability/UFalhaServico.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Contingency of the traceability service. With the plant's switch
// (VORTA_MAT.INTEGRACAO_API.CONTINGENCIA = 1 on the ECOTRACE row) a
// registration whose correlation cannot reach the service commits anyway, with
// its correlation in the outbox VORTA_MAT.INTEGRACAO_PENDENTE (same
// transaction); a sender on its own thread and connection sends the outbox in
// order and marks each row sent once the service accepted it.

// The switch; false when the row or the column is missing. Safe inside an open
// transaction (a failure does not spoil it).
bool ContingenciaEcotraceAtiva(Database& db);

// Rows waiting ('P'); 0 when the outbox is missing. Safe inside a transaction.
int PendentesEcotrace(Database& db);

// One pending correlation, in the caller's transaction.
void GravaPendenteEcotrace(Database& db, double idRegistroAbate, int codigoEmpresa,
                           const QString& identificador, const QString& json, int tentativas,
                           const QString& mensagem);

// The service as the screen shows it.
struct TEstadoEcotrace {
    bool integracaoAtiva = false; // the ECOTRACE row exists
    bool contingencia = false;    // the plant's switch
    int pendentes = 0;            // waiting to be sent
    int recusadas = 0;            // refused while being sent again: kept until someone deals with them
    int semResposta = 0;          // sent several times without an answer: kept for someone to check
    QString ultimaRecusa;         // "<identifier>: <the service's message>" of the latest refusal
    QString ultimaFalha;          // why the oldest pending row still waits (empty when nothing waits)
};
// Read from the database (at start-up, or without a sender running).
TEstadoEcotrace LeEstadoEcotrace(Database& db);
// "Ecotrace: ligado" / "Ecotrace: N pendente(s)" / "Ecotrace: desligado",
// followed by " - N recusado(s)" when refusals are kept and " - N sem resposta"
// when rows went unanswered too often.
QString TextoEstadoEcotrace(const TEstadoEcotrace& e);

// The sender. One per station; several stations may run theirs on the same
// plant: each takes the oldest pending row under a row lock (NOWAIT), so rows
// go out one at a time in the order they were written, and each is marked in
// the same transaction that held its lock. Failures wait with a back-off
// (doubling from esperaMinimaMs to esperaMaximaMs); the service refusing a row
// marks it 'R' with the service's message and the sender goes on with the next.
class TEnvioPendentesEcotrace {
public:
    struct Configuracao {
        QString driver = QStringLiteral("QPSQL");
        QMap<QString, QString> parametros;            // connection parameters (the main connection's)
        std::function<void(Database&)> preparaSessao; // role, language settings, company
        int esperaMinimaMs = 1000;
        int esperaMaximaMs = 30000;
        int intervaloMs = 5000;   // idle: look for new rows this often (Acorda looks at once)
        int prazoTentativaMs = 0; // 0: the client's own setting
        // A row sent this many times without an answer (its fate at the service unknown each
        // time) is sent no more: it becomes 'V' and the sender goes on with the next.
        int maximoSemResposta = 3;
    };
    // The session's connection parameters and the settings ecotrace/espera_minima_ms,
    // ecotrace/espera_maxima_ms, ecotrace/intervalo_envio_ms, ecotrace/prazo_envio_ms (deadline
    // of one send: nobody waits on it, so a slow service gets time to answer; default 10000)
    // and ecotrace/maximo_sem_resposta (default 3). Call on the session's thread.
    static Configuracao ConfiguracaoDaSessao();

    explicit TEnvioPendentesEcotrace(Configuracao c);
    ~TEnvioPendentesEcotrace(); // Para()
    TEnvioPendentesEcotrace(const TEnvioPendentesEcotrace&) = delete;
    TEnvioPendentesEcotrace& operator=(const TEnvioPendentesEcotrace&) = delete;

    void Inicia();
    // Ends the thread. A call in flight runs to its reply (at most the attempt's deadline)
    // and its row is marked: the service may already have taken it.
    void Para();
    // New rows were committed: look now, unless waiting out a failure.
    void Acorda();
    bool Rodando() const { return th != nullptr; }

    // Latest counts and messages (updated by the sender after each row).
    TEstadoEcotrace Estado() const;
    // Counts read elsewhere (the station, right after leaving a row pending): what the screen
    // shows does not wait for the sender's next look. The sender's own message is kept.
    void AtualizaContagem(const TEstadoEcotrace& e);
    // Rows this sender marked sent / refused since it started.
    int Enviadas() const { return enviadas.load(); }
    int Recusadas() const { return recusadasAqui.load(); }

private:
    enum class Ciclo { Enviou, Vazio, Ocupado, Falhou };
    void executa();
    Ciclo ciclo(Database& db);
    void atualizaEstado(Database& db, const QString& falha, bool limpaFalha);
    // True when woken by Acorda (acordavel) before ms passed.
    bool espera(int ms, bool acordavel);

    Configuracao cfg;
    // A QThread, not a std::thread: with MinGW on Windows a std::thread that used Qt's SQL ends in
    // a crash in Qt's clean-up of threads it did not start.
    std::unique_ptr<QThread> th;
    std::atomic<bool> parar{false};
    std::atomic<int> enviadas{0}, recusadasAqui{0};
    mutable std::mutex trava;
    std::condition_variable cv;
    bool acordado = false;
    TEstadoEcotrace estado;
};

// The station's sender, kept by the module while a station screen runs (one for the module,
// however many screens are open).
namespace EnvioPendentesEcotrace {
// A screen opens: starts the sender when the service is configured and the plant's switch is
// on, or rows are still pending. Never raises.
void Inicia();
// A screen closes: the sender stops with the last one.
void Para();
// A correlation was just left pending: the sender starts if it was not running, and looks now.
void Acorda();
// The module unloads.
void ParaTudo();
// Null when not running.
TEnvioPendentesEcotrace* Atual();
} // namespace EnvioPendentesEcotrace
