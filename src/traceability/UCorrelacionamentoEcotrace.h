#pragma once
#include "module/Database.h"
#include "module/Nullable.h"
#include "traceability/UFalhaServico.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// The station's report of each new slaughter registration to the traceability
// service. Runs on the registration's connection inside its open transaction,
// so the correlation query sees the row just written.

// Q_TestaMetodo: the integration is on when the service's row exists (exact name).
inline const QString SqlTestaMetodo =
    QStringLiteral("select id_integracao_api from vorta_mat.integracao_api where nome = 'ECOTRACE'");
bool IntegracaoEcotraceAtiva(Database& db);

// Q_Correlacionamento (binds id_lote_abate_1, id_lote_abate_2, id_registro_abate).
QString SqlCorrelacionamento();

class TFMXAutenticacao;

// The service's settings as one station session reads them: its row (registered, contingency
// switch) and its login (address, user, password, the company's tax id). Read at the first
// correlation and then kept; read again after a correlation that did not go through (a changed
// address, password or switch shows there first) and once the reading is ValidadeS seconds old
// (Clock), so that a change made while every call succeeds is taken up as well. One station's:
// not shared between threads.
class TConfiguracaoEcotrace {
public:
    static constexpr int ValidadeS = 60;
    bool integracaoAtiva(Database& db);
    bool contingencia(Database& db);
    // Raises as TFMXAutenticacao does (no URL); nothing is kept then.
    std::shared_ptr<const TFMXAutenticacao> autenticacao(Database& db, int codigoEmpresa);
    // The next call reads again.
    void esquecer();
    // Statements run to read the settings so far.
    int leituras() const { return lidas; }

private:
    void expirar();
    Nullable<bool> ativa, contingente;
    std::shared_ptr<const TFMXAutenticacao> login;
    int empresaLogin = 0;
    QDateTime lidaEm;
    int lidas = 0;
};

struct TOpcoesCorrelacionamento {
    // The session's settings (see TConfiguracaoEcotrace); without it they are read for this
    // correlation alone.
    TConfiguracaoEcotrace* configuracao = nullptr;
    // Told before each attempt with the text for the message line
    // (TextoProgressoCorrelacionamento). Runs on the caller's thread between
    // attempts; the caller paints it without processing events.
    std::function<void(const QString&)> progresso;
};

// What the correlation left behind, beyond success or failure.
struct TEnvioCorrelacionamento {
    QString identificador; // "Lote … - Sequêncial …"
    QString payload;       // what was (or would have been) sent; empty when it could not be built
    TTipoFalha falha = TTipoFalha::Nenhuma;
    int tentativas = 0; // attempts made
};

// The correlation's request of one registration as it is built at the confirmation, from the
// plant's rows as they are now (registration, lot, purchase order, supplier, property).
struct TRequisicaoCorrelacionamento {
    QString identificador; // "Lote … - Sequêncial …"
    QString payload;
};
// Raises AppError (DbError from the database) when the registration's correlation cannot be
// read (no such registration in that lot, or a row it needs is missing) or built.
TRequisicaoCorrelacionamento MontaCorrelacionamentoEcotrace(Database& db, double idLoteAbate,
                                                            double idRegistroAbate);

// Sends the correlation of one registration; raises AppError with the message
// of the failure (settings, port, query, or the last of three failed attempts;
// an EFalhaServico says whether the service was unreachable or refused).
// Returns false when nothing was sent and the registration may commit (the
// resource is not registered or the payload could not be built: logged).
bool EnviaCorrelacionamentoEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                    double idRegistroAbate, const TOpcoesCorrelacionamento& opcoes = {},
                                    TEnvioCorrelacionamento* envio = nullptr);

inline const QString MensagemFalhaCorrelacionamento =
    QStringLiteral("Falha na Integração Ecotrace - Correlacionamento");
// "Enviando ao serviço de rastreabilidade… tentativa 2 de 3"
QString TextoProgressoCorrelacionamento(int tentativa, int total);

enum class TSituacaoCorrelacionamento {
    Desligada, // no ECOTRACE row: nothing sent, commit
    Enviada,   // accepted by the service (or, as the Part says, not sendable and logged): commit
    Pendente,  // contingency: the service could not be reached; the correlation waits in the outbox: commit.
               // Also, contingency or not, a request the service may have taken without answering
               // (its sequence must not go to another animal): commit, sent again from the outbox
    Recusada,  // the service refused it: roll back
    Inacessivel, // the service could not be reached (contingency off): roll back
    Falha        // configuration or database failure: roll back
};

struct TResultadoCorrelacionamento {
    bool integracaoAtiva = false; // false: no ECOTRACE row, nothing was sent
    bool sucesso = true;          // false: roll the registration back
    QString mensagem; // the failure's text (for "Mensagem Técnica: "), the service's own on a refusal
    TSituacaoCorrelacionamento situacao = TSituacaoCorrelacionamento::Desligada;
    QString orientacao; // what the operator does next (empty when nothing needs doing)
    // The service took the correlation or may have (a request went out unanswered): should the
    // registration be lost after this (the database dropping before the commit), the service may
    // hold its (lot, sequence) all the same.
    bool servicoPodeTer = false;
    bool incerta = false;  // ... without an answer: its fate is unknown
    QString identificador; // what was sent, for sending it again
    QString payload;
};

// The confirmation's correlation step: checks the switch, sets
// LoteCorrelacionamentoEcoTrace to the lot sequence shown on the screen and
// sends the correlation. With the plant's contingency switch on, a service
// that cannot be reached (not one that refuses) leaves the correlation pending
// in the outbox, in the same transaction, and the registration commits; while
// older correlations are pending a new one goes straight behind them. Never
// raises; on failure the caller shows MensagemFalhaCorrelacionamento in red,
// highlights F12 and rolls back.
TResultadoCorrelacionamento CorrelacionaRegistroEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                                         double idRegistroAbate, int sequenciaLote,
                                                         int& LoteCorrelacionamentoEcoTrace,
                                                         const TOpcoesCorrelacionamento& opcoes = {});

// The operator's next step after each outcome.
extern const QString OrientacaoInacessivel;
extern const QString OrientacaoRecusada;
extern const QString OrientacaoFalha;
// The database connection dropped during the registration: nothing stayed, F12 again.
extern const QString OrientacaoBancoCaiu;
extern const QString OrientacaoPendente;
// Pending behind older correlations while the service may well be up.
extern const QString OrientacaoFila;
// The service did not answer a request it may have taken: pending for another send.
extern const QString OrientacaoIncerta;
