#pragma once
#include "module/Database.h"
#include "traceability/UDataSet.h"
#include "traceability/UFMXRecursosAPI.h"
#include "traceability/UFalhaServico.h"
#include "traceability/UHttpCliente.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

enum TIntegracao {
    tiCorrelacionamento,
    tiClassificacaoAbate,
    tiCodigoDeBarra,
    tiPesoResgate,
    tiEscalaAbate,
    tiCancelaPeso,
    tiCancelaPesoMorto,
    tiAtualizaPeso,
    tiConsultaSequencialIA
};

enum class TModoToken { XAccessToken, Bearer };

// Client of the Ecotrace traceability service: one routine per operation, each
// building its payload from dataset rows, logging in before every attempt,
// sending, and writing one call-log row per attempt (up to three attempts).
//
// Every attempt (login and request together) ends by a deadline; every call
// also goes to the local log "ecotrace" with the whole reply. A 200 reply
// that is not a JSON object is a failed attempt; one whose "success" is false
// is the service refusing the payload (no further attempt, not accepted).
class TFMXEcoTrace {
public:
    // The host and port given are not used: addresses come from the registry
    // and the login settings in the database.
    TFMXEcoTrace(const QString& ABaseURL, int APorta);
    ~TFMXEcoTrace();
    TFMXEcoTrace(const TFMXEcoTrace&) = delete;
    TFMXEcoTrace& operator=(const TFMXEcoTrace&) = delete;

    // --- binding and properties ---
    void SetSQLConexao(Database* AConexao);
    Database* SQLConexao() const { return FSQLConnection; }
    void SetDataBaseNameLog(const QString& AAlias);
    QString DataBaseNameLog() const { return FDataBaseNameLog; }
    bool IsDBX() const { return FIsDBX; }
    void SetIdApiIntegracao(int v) { FIdApiIntegracao = v; }
    int IdApiIntegracao() const { return FIdApiIntegracao; }
    void SetCodigoEmpresaAutenticacao(int v) { FCodigoEmpresaAutenticacao = v; }
    int CodigoEmpresaAutenticacao() const { return FCodigoEmpresaAutenticacao; }
    // Login settings the caller has just read for this service by name and this company: the
    // logins by name use them instead of reading them again (one correlation reads them once).
    void SetAutenticacaoLida(std::shared_ptr<const class TFMXAutenticacao> a) {
        FAutenticacaoLida = std::move(a);
    }
    void SetIdentificador(const QString& v) { FIdentificador = v; }
    QString Identificador() const { return FIdentificador; }
    void SetSeqCodBarras(const QString& v) { FSeqCodBarras = v; }
    QString SeqCodBarras() const { return FSeqCodBarras; }
    void SetLoteCodBarras(const QString& v) { FLoteCodBarras = v; }
    QString LoteCodBarras() const { return FLoteCodBarras; }
    void SetBandaCodBarras(const QString& v) { FBandaCodBarras = v; }
    QString BandaCodBarras() const { return FBandaCodBarras; }
    void SetverificaAPIECOTRace(bool v) { FverificaAPIECOTRace = v; }
    bool verificaAPIECOTRace() const { return FverificaAPIECOTRace; }
    void SetJSONEnvio(const QString& v) { FJSONEnvio = v; }
    QString JSONEnvio() const { return FJSONEnvio; }
    void SetMSGRetorno(const QString& v) { FMSGRetorno = v; }
    QString MSGRetorno() const { return FMSGRetorno; }
    TIntegracao Integracao() const { return FIntegracao; }

    // Told before each attempt of an operation (1-based, out of the maximum).
    // Runs on the calling thread, between attempts: nothing else is running.
    using TProgresso = std::function<void(int tentativa, int total)>;
    void SetProgresso(TProgresso p) { FProgresso = std::move(p); }
    void SetMaximoTentativas(int n) { FMaximoTentativas = qMax(1, n); }
    int MaximoTentativas() const { return FMaximoTentativas; }
    // Deadline of one attempt, login included (setting ecotrace/prazo_tentativa_ms, default 2500).
    // It is also the longest wait for a reply (the read time-out).
    void SetPrazoTentativaMs(int ms);
    int PrazoTentativaMs() const { return FPrazoTentativaMs; }
    // Where the call log goes when bound to a connection. Unset: the session's
    // second connection when bound to its main one (rows outlive a rolled-back
    // registration), else the bound connection.
    void SetConexaoLog(Database* db) { FConexaoLog = db; }
    // The payload of the last operation built (what was, or would be, sent).
    const QString& UltimoPayload() const { return FUltimoPayload; }
    // How the last operation's last attempt failed (Nenhuma when accepted). Incerta: the request
    // went out and no whole answer came back; no further attempt was made.
    TTipoFalha UltimaFalha() const { return FUltimaFalha; }
    const QString& UltimaMensagem() const { return FUltimaMensagem; }
    // The last failure was the operation refusing the payload itself (a
    // "success": false, or a 4xx other than 401/403 after a good login).
    bool UltimaRecusaDoPayload() const { return FUltimaRecusaDoPayload; }
    TFMXRecursosAPI* RecursoAPI() const { return FRecursoAPI.get(); }
    // The HTTP transport of every operation but the IA query.
    THttpCliente& RestClient() { return FRestClient; }
    // The transport of the IA query.
    THttpCliente& RESTClientIA() { return FRESTClient; }

    // --- operations ---
    bool EnviaCorrelacionamentoAbateEcotraceMETODO(TDataSet* ADataSet);
    // The correlation of a payload built before (a pending one, sent again as
    // it was): the attempts as above; raises EFalhaServico after the last one
    // when relanca, else returns false.
    bool EnviaCorrelacionamentoJSON(const QString& APayload, bool relanca);
    bool EnviaClassificaoAbateEcotraceMETODO(TDataSet* ADataSet);
    bool SolicitaCodigoBarrasEcotraceMETODO(TDataSet* ADataSet);
    bool EscalaAbateEcotraceMETODO(TDataSet* ADataSet, TDataSet* ANotaFiscalDS);
    bool AtualizaPesoResgateEcotraceMETODO(TDataSet* ADataSet);
    bool AtualizaPesoEcotraceMETODO(TDataSet* ADataSet);
    bool CancelaPesoEcotraceMETODO(TDataSet* ADataSet);
    bool CancelaPesoMortoEcotraceMETODO();
    bool ConsultaSequencialMETODO_IA(const QDateTime& ADataAbate, const QString& ASequencia, int ABanda,
                                     QString& ARetorno);

    // --- logins: each returns the token ---
    QString AutenticacaoEcoTraceMETODO();          // up to 3 tries, logs failures, empty token on failure
    QString AutenticacaoExceptionEcoTraceMETODO(); // one try, raises on failure
    QString AutenticacaoExceptionEcoTraceMETODO_IA();

    // --- pieces used across the client ---
    void GravaLogEcotrace(const QString& AEnvio, const QString& ARetorno);
    static QString MontaJSONErro(const QString& AMensagem);
    QString MontaConsultaCodigoBarras(const QString& AJSON);
    void GravaCodigoBarrasEcotrace(const QString& ARetorno, int AIdCarcaca);
    void EnviaRequisicaoHTTP(TModoToken AModo, const QString& AToken, const QString& AJSON);
    void EnviaRequisicaoREST(TModoToken AModo, const QString& AMetodo, const QString& AToken,
                             const QString& AJSON);

    // Log statement (Oracle text).
    static QString SqlLog();
    static QString SqlCodigoBarras();

private:
    void exigeVinculo() const;
    // Runs the attempts of one payload: login, the kind's step, the reply
    // check, log. True on the first accepted attempt; after the last failure
    // (or a refusal) raises EFalhaServico when relanca, else returns false.
    bool Tentativas(const QString& APayload, const std::function<void(const QString&)>& APasso, bool relanca);
    // The reply of an operation: not a JSON object → failed attempt;
    // "success" false → refusal.
    void VerificaResposta(const QString& AResposta) const;
    void IniciaTentativa(int tentativa, int total);
    void FimTentativa();
    void RegistraLocal(const QString& AEnvio, const QString& ARetorno, const QString& situacao);
    QString Mascara(QString texto) const;
    QStringList Segredos() const;
    // The "token" of a login reply; a refusal, a reply that is not the
    // service's, or a token that cannot go into a header raise EFalhaServico.
    QString tokenDaResposta(const QString& resposta);
    QString LoginBody(bool comCnpj, const class TFMXAutenticacao& aut) const;
    std::unique_ptr<class TFMXAutenticacao> NovaAutenticacao(int AIdApi) const;

    // One step per kind: sets the kind, looks the resource up, sends.
    bool JSONNaoGerado(const QString& metodo);
    void PassoHTTP(TIntegracao kind, bool codigoBarras, QString (TFMXRecursosAPI::*recurso)(),
                   const QString& token, const QString& json);
    void PassoCorrelacionamento(const QString& token, const QString& json);
    void PassoClassificacao(const QString& token, const QString& json);
    void PassoCodigoBarras(const QString& token, const QString& json);
    void PassoEscala(const QString& token, const QString& json);
    void PassoPesoResgate(const QString& token, const QString& json);
    void PassoAtualizaPeso(const QString& token, const QString& json);
    void PassoCancelaPeso(const QString& token, const QString& json);
    void PassoCancelaPesoMorto(const QString& token, const QString& json);
    void PassoConsultaSequencialIA(const QString& token, const QString& json);

    bool FisMSGCodigoBarras = false;
    QString FSeqCodBarras;
    QString FLoteCodBarras;
    QString FBandaCodBarras;
    QString FIdentificador;
    bool FverificaAPIECOTRace = false;
    THttpCliente FRestClient;
    QString FJSONEnvio;
    QString FMSGRetorno;
    QString FServico;
    QString FDataBaseNameLog;
    std::unique_ptr<TFMXRecursosAPI> FRecursoAPI;
    int FCodigoEmpresaAutenticacao = 0;
    int FIdApiIntegracao = 0;
    std::shared_ptr<const class TFMXAutenticacao> FAutenticacaoLida;
    Database* FSQLConnection = nullptr;
    bool FIsDBX = false;
    TIntegracao FIntegracao = tiCorrelacionamento;
    THttpCliente FRESTClient;
    QStringList FTokens; // tokens received by this client: masked in every text it logs or raises
    QString FSenha;      // password of the last login: masked the same way

    TProgresso FProgresso;
    int FMaximoTentativas = 3;
    int FPrazoTentativaMs = 2500;
    Database* FConexaoLog = nullptr;
    QString FUltimoPayload;
    TTipoFalha FUltimaFalha = TTipoFalha::Nenhuma;
    QString FUltimaMensagem;
    bool FUltimaRecusaDoPayload = false;
    // What the call log adds to the local log while an attempt runs.
    int FTentativa = 0, FTotalTentativas = 0;
    QElapsedTimer FRelogioTentativa;
    QString FRespostaCompleta;
};
