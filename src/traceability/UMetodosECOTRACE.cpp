#include "traceability/UMetodosECOTRACE.h"

#include "module/Clock.h"
#include "traceability/UBancoAlias.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UDeDadosParaJSON.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

const QString NomeAPI = QStringLiteral("ECOTRACE");
const QString SocketError = QStringLiteral("Socket Error - Servidor não Localizado");
const QString PrefixoEscala = QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha "
                                             "na comunicação! Por favor, contacte o Setor de TI!");

// Text form of a reply member: strings as they are, numbers as digits,
// booleans as true/false, objects and arrays as JSON; absent gives "".
QString textoJson(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

bool leObjeto(const QString& texto, QJsonObject& o) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(texto.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError || !d.isObject()) return false;
    o = d.object();
    return true;
}

QString mensagemSocket(const QString& texto) {
    return texto.toUpper().contains(QLatin1String("SOCKET ERROR")) ? SocketError : texto;
}

// The error text an operation takes from an HTTP error reply.
QString mensagemDoCorpo(const EHttpProtocolo& e, std::initializer_list<const char*> membros) {
    const QString corpo = e.bodyText();
    QJsonObject o;
    if (leObjeto(corpo, o))
        for (const char* m : membros)
            if (o.contains(QLatin1String(m))) return textoJson(o.value(QLatin1String(m)));
    // An empty body would leave the operator without any text: use the status line.
    return corpo.trimmed().isEmpty() ? e.message() : corpo;
}

QString juntaUrl(const QString& base, const QString& recurso) {
    if (recurso.contains(QLatin1String("://"))) return recurso;
    QString b = base;
    while (b.endsWith('/'))
        b.chop(1);
    QString r = recurso;
    while (r.startsWith('/'))
        r.remove(0, 1);
    return b + '/' + r;
}

qint64 inteiroDaColuna(TDataSet& ds, const QString& coluna) {
    const int i = ds.FieldIndex(coluna);
    if (i < 0) throw AppError(QStringLiteral("Campo '%1' não encontrado").arg(coluna));
    const QVariant v = ds.Value(i);
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw AppError(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    return qint64(std::llround(d));
}

class Savepoint {
public:
    explicit Savepoint(Database& db)
        : db(db), ativo(db.dialect() == SqlDialectKind::PostgreSQL && db.inTransaction()) {
        if (ativo) Query(db, QStringLiteral("SAVEPOINT PCR_LOG_ECOTRACE")).exec();
    }
    void libera() {
        if (ativo) Query(db, QStringLiteral("RELEASE SAVEPOINT PCR_LOG_ECOTRACE")).exec();
        ativo = false;
    }
    ~Savepoint() {
        if (!ativo) return;
        try {
            Query(db, QStringLiteral("ROLLBACK TO SAVEPOINT PCR_LOG_ECOTRACE")).exec();
        } catch (...) {
        }
    }

private:
    Database& db;
    bool ativo;
};

} // namespace

TFMXEcoTrace::TFMXEcoTrace(const QString&, int) {
    FRestClient.ConnectTimeout = 1000;
    FRestClient.ReadTimeout = 1000;
    FRESTClient.ConnectTimeout = 1000;
    FRESTClient.ReadTimeout = 1000;
}

TFMXEcoTrace::~TFMXEcoTrace() {
    FRecursoAPI.reset();
    FSQLConnection = nullptr;
}

void TFMXEcoTrace::SetSQLConexao(Database* AConexao) {
    if (FIsDBX && AConexao == FSQLConnection) return;
    FDataBaseNameLog.clear();
    FSQLConnection = AConexao;
    FIsDBX = true;
    FRecursoAPI.reset();
    FRecursoAPI = std::make_unique<TFMXRecursosAPI>(AConexao, NomeAPI, FIdApiIntegracao);
}

void TFMXEcoTrace::SetDataBaseNameLog(const QString& AAlias) {
    if (AAlias == FDataBaseNameLog) return;
    FDataBaseNameLog = AAlias;
    FRecursoAPI.reset();
    FRecursoAPI = std::make_unique<TFMXRecursosAPI>(AAlias, NomeAPI, FIdApiIntegracao);
    FSQLConnection = nullptr;
    FIsDBX = false;
}

void TFMXEcoTrace::exigeVinculo() const {
    if (!FRecursoAPI) throw AppError(QStringLiteral("Cliente Ecotrace sem conexão com o banco de dados."));
}

QString TFMXEcoTrace::Mascara(QString texto) const {
    for (const QString& t : FTokens)
        if (t.size() >= 4) texto.replace(t, QStringLiteral("****"));
    if (FSenha.size() >= 4) {
        texto.replace(FSenha, QStringLiteral("****"));
        const QString escapada = EscreveTextoJSON(FSenha).mid(1).chopped(1);
        if (escapada != FSenha) texto.replace(escapada, QStringLiteral("****"));
    }
    return texto;
}

std::unique_ptr<TFMXAutenticacao> TFMXEcoTrace::NovaAutenticacao(int AIdApi) const {
    if (FIsDBX)
        return std::make_unique<TFMXAutenticacao>(FSQLConnection, FCodigoEmpresaAutenticacao, NomeAPI,
                                                  AIdApi);
    if (!FDataBaseNameLog.isEmpty())
        return std::make_unique<TFMXAutenticacao>(FDataBaseNameLog, FCodigoEmpresaAutenticacao, NomeAPI,
                                                  AIdApi);
    throw AppError(QStringLiteral("Cliente Ecotrace sem conexão com o banco de dados."));
}

QString TFMXEcoTrace::LoginBody(bool comCnpj, const TFMXAutenticacao& aut) const {
    TJSONValor o = TJSONValor::objeto();
    if (comCnpj) o.adiciona(QStringLiteral("cnpj"), TJSONValor::texto(aut.CNPJ()));
    o.adiciona(QStringLiteral("email"), TJSONValor::texto(aut.EMAIL()));
    o.adiciona(QStringLiteral("password"), TJSONValor::texto(aut.SENHA()));
    return o.escreve();
}

// ---------------------------------------------------------------------------
// Call log

QString TFMXEcoTrace::SqlLog() {
    return QStringList{
        QStringLiteral("begin "),
        QStringLiteral("vorta_mat.pkg_integracao_log.inserir_log_ecotrace(:id_integracao_recurso, "
                       ":datahora, :identificador, :chave, :situacao, :json_envio, :json_retorno, "
                       ":mensagem_retorno);"),
        QStringLiteral("end;")}
        .join('\n');
}

void TFMXEcoTrace::GravaLogEcotrace(const QString& AEnvio, const QString& ARetorno) {
    if (ARetorno.trimmed().isEmpty()) return;
    try {
        Database* db = nullptr;
        bool porAlias = false;
        if (!FDataBaseNameLog.isEmpty()) {
            db = &BancoAlias::Banco(FDataBaseNameLog);
            porAlias = true;
        } else if (FIsDBX && FSQLConnection) {
            db = FSQLConnection;
        } else {
            return;
        }
        const QString envio = Mascara(AEnvio);
        const QString retorno = Mascara(ARetorno);

        QJsonObject o;
        const bool json = leObjeto(retorno, o);
        QString sucesso = json ? textoJson(o.value(QStringLiteral("success"))) : QString();
        if (sucesso.isEmpty()) sucesso = QStringLiteral("false");
        QString mensagem;
        if (json) {
            if (o.contains(QStringLiteral("msg")))
                mensagem = textoJson(o.value(QStringLiteral("msg")));
            else
                mensagem = porAlias ? textoJson(o.value(QStringLiteral("error"))) : retorno;
        } else {
            mensagem = retorno;
        }
        const QString situacao = sucesso == QLatin1String("false") ? QStringLiteral("Falha na Execução")
                                                                   : QStringLiteral("Executada");
        if (FIntegracao == tiCodigoDeBarra && situacao == QLatin1String("Executada"))
            mensagem = QStringLiteral("Código Solicitado com Sucesso");

        const int id = FRecursoAPI ? FRecursoAPI->ULTIMOIDINTEGRACAO() : 0;
        Query q(*db, SqlLog());
        q.bind(QStringLiteral("id_integracao_recurso"), id);
        q.bind(QStringLiteral("datahora"), Clock::now().toString(QStringLiteral("dd/MM/yyyy  hh:mm:ss")));
        q.bind(QStringLiteral("identificador"), FIntegracao == tiCodigoDeBarra
                                                    ? FSeqCodBarras + FBandaCodBarras + FLoteCodBarras
                                                    : FIdentificador);
        q.bind(QStringLiteral("chave"), id);
        q.bind(QStringLiteral("situacao"), situacao);
        q.bind(QStringLiteral("json_envio"), envio);
        if (json)
            q.bind(QStringLiteral("json_retorno"), retorno);
        else
            q.bindNull(QStringLiteral("json_retorno"));
        q.bind(QStringLiteral("mensagem_retorno"), mensagem);
        // On PostgreSQL a failed statement spoils the open transaction: fence the
        // log row so that its failure leaves the caller's work intact.
        Savepoint sp(*db);
        q.exec();
        sp.libera();
    } catch (...) {
        // The log never fails the call it records.
    }
}

QString TFMXEcoTrace::MontaJSONErro(const QString& AMensagem) {
    return QStringLiteral("{\"msg\":\"") + AMensagem + QStringLiteral("\",\"success\":false}");
}

// ---------------------------------------------------------------------------
// Logins

namespace {
QString tokenDaResposta(const QString& resposta) {
    QJsonObject o;
    if (!leObjeto(resposta, o))
        throw AppError(
            QStringLiteral("Resposta de autenticação inválida: o serviço não respondeu um objeto JSON."));
    if (!o.contains(QStringLiteral("token")))
        throw AppError(QStringLiteral("Campo \"token\" não encontrado na resposta de autenticação."));
    return textoJson(o.value(QStringLiteral("token")));
}
} // namespace

QString TFMXEcoTrace::AutenticacaoEcoTraceMETODO() {
    QString token;
    FRestClient.LimpaHeaders();
    FRestClient.AdicionaHeader("Cache-Control", "no-cache");
    FRestClient.AdicionaHeader("Content-Type", "application/json");
    const auto aut = NovaAutenticacao(0);
    FSenha = aut->SENHA();
    const QByteArray corpo = LoginBody(true, *aut).toUtf8();
    QString resposta;
    bool recebeu = false;
    for (int i = 0; i < 3 && !recebeu; ++i) {
        try {
            resposta = FRestClient.Post(aut->BASEURL() + QStringLiteral("/Ecotrace/Autenticacao"), corpo);
            recebeu = true;
        } catch (const std::exception& e) {
            const auto* app = dynamic_cast<const AppError*>(&e);
            const QString msg = mensagemSocket(app ? app->message() : QString::fromUtf8(e.what()));
            GravaLogEcotrace(
                QStringLiteral(
                    "Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "),
                QStringLiteral("{\"msg\": \"%1\", \"success\": false}").arg(Mascara(msg)));
        }
    }
    if (recebeu && !resposta.isEmpty()) {
        try {
            token = tokenDaResposta(resposta);
            FTokens << token;
        } catch (const AppError&) {
            token.clear();
        }
    }
    return token;
}

QString TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO() {
    FRestClient.LimpaHeaders();
    FRestClient.AdicionaHeader("Cache-Control", "no-cache");
    FRestClient.AdicionaHeader("Content-Type", "application/json");
    const auto aut = NovaAutenticacao(0);
    FSenha = aut->SENHA();
    const QByteArray corpo = LoginBody(true, *aut).toUtf8();
    QString resposta;
    try {
        resposta = FRestClient.Post(aut->BASEURL() + QStringLiteral("/Ecotrace/Autenticacao"), corpo);
    } catch (const EHttpProtocolo& e) {
        const QString texto = e.bodyText();
        QJsonObject o;
        if (leObjeto(texto, o)) {
            if (o.contains(QStringLiteral("error"))) throw AppError(Mascara(textoJson(o.value("error"))));
            if (o.contains(QStringLiteral("message"))) throw AppError(Mascara(textoJson(o.value("message"))));
        }
        throw AppError(
            Mascara(QStringLiteral("Autenticação falhou: ") + (texto.isEmpty() ? e.message() : texto)));
    } catch (const AppError& e) {
        throw AppError(Mascara(QStringLiteral("Autenticação falhou: ") + mensagemSocket(e.message())));
    }
    if (resposta.isEmpty()) return QString();
    const QString token = tokenDaResposta(resposta);
    FTokens << token;
    return token;
}

QString TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA() {
    FRESTClient.LimpaHeaders();
    const auto aut = NovaAutenticacao(FIdApiIntegracao);
    FSenha = aut->SENHA();
    FRESTClient.AdicionaHeader("Content-Type", "application/json");
    const QByteArray corpo = LoginBody(false, *aut).toUtf8();
    THttpResposta r;
    try {
        r = FRESTClient.Executa(QStringLiteral("POST"),
                                juntaUrl(aut->BASEURL(), QStringLiteral("/auth/get-token")), corpo);
    } catch (const AppError& e) {
        throw AppError(Mascara(e.message()));
    }
    const QString conteudo = r.texto();
    if (r.status != 200) {
        if (conteudo.isEmpty())
            throw AppError(
                QStringLiteral("Autenticação falhou. Código: %1 Mensagem:  Erro desconhecido").arg(r.status));
        QJsonObject o;
        const QString msg = leObjeto(conteudo, o) && o.contains(QStringLiteral("message"))
                                ? textoJson(o.value("message"))
                                : conteudo;
        throw AppError(
            Mascara(QStringLiteral("Autenticação falhou. Código: %1 Mensagem: ").arg(r.status) + msg));
    }
    const QString token = tokenDaResposta(conteudo);
    FTokens << token;
    return token;
}

// ---------------------------------------------------------------------------
// Transports

void TFMXEcoTrace::EnviaRequisicaoHTTP(TModoToken AModo, const QString& AToken, const QString& AJSON) {
    FRestClient.LimpaHeaders();
    FRestClient.AdicionaHeader("Cache-Control", "no-cache");
    FRestClient.AdicionaHeader("Content-type", "application/json");
    if (AModo == TModoToken::XAccessToken)
        FRestClient.AdicionaHeader("x-access-token", AToken.toUtf8());
    else
        FRestClient.AdicionaHeader("Authorization", "Bearer " + AToken.toUtf8());
    const QByteArray corpo = AJSON.toUtf8();
    const auto prefixa = [this](const QString& m) {
        return FIntegracao == tiEscalaAbate ? PrefixoEscala + '\r' + m : m;
    };
    const QString metodo = FRestClient.Metodo.toUpper();
    if (metodo != QLatin1String("GET") && metodo != QLatin1String("POST") && metodo != QLatin1String("PUT"))
        throw AppError(QStringLiteral("Método HTTP não suportado: %1").arg(metodo));
    try {
        if (metodo == QLatin1String("GET"))
            FMSGRetorno = FRestClient.Get(FServico + '?' + AJSON);
        else if (metodo == QLatin1String("POST"))
            FMSGRetorno = FRestClient.Post(FServico, corpo);
        else
            FMSGRetorno = FRestClient.Put(FServico, corpo);
    } catch (const EHttpProtocolo& e) {
        throw AppError(Mascara(prefixa(mensagemDoCorpo(e, {"error", "message", "code"}))));
    } catch (const AppError& e) {
        throw AppError(Mascara(prefixa(mensagemSocket(e.message()))));
    }
}

void TFMXEcoTrace::EnviaRequisicaoREST(TModoToken AModo, const QString& AMetodo, const QString& AToken,
                                       const QString& AJSON) {
    FRESTClient.LimpaHeaders();
    const auto aut = NovaAutenticacao(FIdApiIntegracao);
    QString url = juntaUrl(aut->BASEURL(), FServico);
    if (AModo == TModoToken::XAccessToken)
        FRESTClient.AdicionaHeader("x-access-token", AToken.toUtf8());
    else
        FRESTClient.AdicionaHeader("Authorization", "Bearer " + AToken.toUtf8());
    THttpResposta r;
    try {
        if (AMetodo.toUpper() == QLatin1String("GET")) {
            r = FRESTClient.Executa(QStringLiteral("GET"), url + '?' + AJSON, QByteArray());
        } else {
            FRESTClient.AdicionaHeader("Content-Type", "application/json");
            r = FRESTClient.Executa(AMetodo.toUpper(), url, AJSON.toUtf8());
        }
    } catch (const AppError& e) {
        throw AppError(Mascara(e.message()));
    }
    const QString conteudo = r.texto();
    if (r.status != 200) {
        const QString inicio =
            QStringLiteral("O Serviço (%1) falhou. Código: %2 Mensagem: ").arg(FServico).arg(r.status);
        if (conteudo.isEmpty()) throw AppError(inicio + QStringLiteral("Erro desconhecido"));
        QJsonObject o;
        const QString msg = leObjeto(conteudo, o) && o.contains(QStringLiteral("message"))
                                ? textoJson(o.value("message"))
                                : conteudo;
        throw AppError(Mascara(inicio + msg));
    }
    FMSGRetorno = conteudo;
}

// ---------------------------------------------------------------------------
// Steps per kind

// Every kind but the sequence query posts its payload with the access token.
void TFMXEcoTrace::PassoHTTP(TIntegracao kind, bool codigoBarras, QString (TFMXRecursosAPI::*recurso)(),
                             const QString& token, const QString& json) {
    FIntegracao = kind;
    FisMSGCodigoBarras = codigoBarras;
    exigeVinculo();
    FServico = (FRecursoAPI.get()->*recurso)();
    EnviaRequisicaoHTTP(TModoToken::XAccessToken, token, json);
}

void TFMXEcoTrace::PassoCorrelacionamento(const QString& token, const QString& json) {
    PassoHTTP(tiCorrelacionamento, false, &TFMXRecursosAPI::EnviaCorrelacionamentoAbate, token, json);
}

void TFMXEcoTrace::PassoClassificacao(const QString& token, const QString& json) {
    PassoHTTP(tiClassificacaoAbate, false, &TFMXRecursosAPI::EnviaClassificacaoAbate, token, json);
}

void TFMXEcoTrace::PassoCodigoBarras(const QString& token, const QString& json) {
    PassoHTTP(tiCodigoDeBarra, true, &TFMXRecursosAPI::SolicitaCodigoBarras, token, json);
}

void TFMXEcoTrace::PassoEscala(const QString& token, const QString& json) {
    PassoHTTP(tiEscalaAbate, false, &TFMXRecursosAPI::EscalaAbate, token, json);
}

void TFMXEcoTrace::PassoPesoResgate(const QString& token, const QString& json) {
    PassoHTTP(tiPesoResgate, false, &TFMXRecursosAPI::AtualizaPesoResgate, token, json);
}

void TFMXEcoTrace::PassoAtualizaPeso(const QString& token, const QString& json) {
    PassoHTTP(tiAtualizaPeso, false, &TFMXRecursosAPI::AtualizaPeso, token, json);
}

void TFMXEcoTrace::PassoCancelaPeso(const QString& token, const QString& json) {
    PassoHTTP(tiCancelaPeso, false, &TFMXRecursosAPI::CancelaPeso, token, json);
}

void TFMXEcoTrace::PassoCancelaPesoMorto(const QString& token, const QString& json) {
    PassoHTTP(tiCancelaPesoMorto, false, &TFMXRecursosAPI::CancelaPesoMorto, token, json);
}

void TFMXEcoTrace::PassoConsultaSequencialIA(const QString& token, const QString& json) {
    FIntegracao = tiConsultaSequencialIA;
    FisMSGCodigoBarras = false;
    exigeVinculo();
    FServico = FRecursoAPI->ConsultaSequencialIA();
    EnviaRequisicaoREST(TModoToken::Bearer, QStringLiteral("GET"), token, json);
}

// ---------------------------------------------------------------------------
// Attempt loop

// The payload could not be built: the call is logged and not sent.
bool TFMXEcoTrace::JSONNaoGerado(const QString& metodo) {
    GravaLogEcotrace(QStringLiteral("Problema com a geração do JSON em ") + metodo,
                     QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em ") + metodo +
                         QStringLiteral(".\",\"success\":false}"));
    return false;
}

bool TFMXEcoTrace::Tentativas(const QString& APayload, const std::function<void(const QString&)>& APasso,
                              bool relanca) {
    for (int tentativa = 1;; ++tentativa) {
        QString mensagem;
        try {
            const QString token = AutenticacaoExceptionEcoTraceMETODO();
            APasso(token);
            GravaLogEcotrace(APayload, FMSGRetorno);
            return true;
        } catch (const AppError& e) {
            mensagem = Mascara(e.message());
        } catch (const std::exception& e) {
            mensagem = Mascara(QString::fromUtf8(e.what()));
        }
        GravaLogEcotrace(APayload, MontaJSONErro(mensagem));
        if (tentativa >= 3) {
            if (relanca) throw AppError(mensagem);
            return false;
        }
    }
}

// ---------------------------------------------------------------------------
// Operations

bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(TDataSet* ADataSet) {
    FIntegracao = tiCorrelacionamento;
    const QString envioFalha =
        QStringLiteral("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO");
    QString payload;
    try {
        exigeVinculo();
        FRecursoAPI->EnviaCorrelacionamentoAbate();
        FRestClient.Metodo = QStringLiteral("POST");
        payload = GeraJSONRegistro(ADataSet, CamposCorrelacionamento);
    } catch (const AppError& e) {
        GravaLogEcotrace(envioFalha, QStringLiteral("{\"msg\":\"") + Mascara(e.message()) +
                                         QStringLiteral("\",\"success\":\"false\"}"));
        return false;
    }
    if (payload.isEmpty()) {
        GravaLogEcotrace(envioFalha,
                         QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em "
                                        "EnviaCorrelacionamentoAbateMETODO.\",\"success\":\"false\"}"));
        return false;
    }
    return Tentativas(
        payload, [this, &payload](const QString& token) { PassoCorrelacionamento(token, payload); }, true);
}

bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(TDataSet* ADataSet) {
    FIntegracao = tiClassificacaoAbate;
    exigeVinculo();
    FRecursoAPI->EnviaClassificacaoAbate();
    FRestClient.Metodo = QStringLiteral("POST");
    if (!ADataSet) return false;
    bool algum = false;
    while (!ADataSet->Eof()) {
        const QString payload = GeraJSONRegistro(ADataSet, CamposClassificacaoAbate);
        if (payload.isEmpty() || payload == QLatin1String("[]")) {
            FRecursoAPI->EnviaClassificacaoAbate();
            GravaLogEcotrace(
                QStringLiteral("Problema com a geração do JSON em EnviaClassificacaoAbateMETODO"),
                QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em "
                               "EnviaClassificacaoAbateMETODO.\",\"success\":false}"));
        } else if (Tentativas(
                       payload,
                       [this, &payload](const QString& token) { PassoClassificacao(token, payload); },
                       false)) {
            algum = true;
        }
        ADataSet->Next();
    }
    return algum;
}

QString TFMXEcoTrace::MontaConsultaCodigoBarras(const QString& AJSON) {
    const TJSONValor o = LeJSON(AJSON);
    const auto valor = [&o](const char* nome) {
        const TJSONValor* m = o.membro(QLatin1String(nome));
        if (!m) throw AppError(QStringLiteral("Campo \"%1\" não encontrado.").arg(QLatin1String(nome)));
        return m->textoSimples();
    };
    const QString data = valor("in_dt_abate");
    const QString seq = valor("in_nr_sequencial");
    const QString lote = valor("in_nr_lote_abate");
    const QString lado = valor("in_nr_lado");
    FSeqCodBarras = QStringLiteral("Sequência: ") + seq;
    FLoteCodBarras = QStringLiteral(" Lote: ") + lote;
    FBandaCodBarras = QStringLiteral(" Banda: ") + lado;
    exigeVinculo();
    FRecursoAPI->SolicitaCodigoBarras();
    return QStringLiteral("in_dt_abate=") + data + QStringLiteral("&in_nr_sequencial=") + seq +
           QStringLiteral("&in_nr_lote_abate=") + lote + QStringLiteral("&in_nr_lado=") + lado;
}

QString TFMXEcoTrace::SqlCodigoBarras() {
    return QStringList{
        QStringLiteral("BEGIN"),
        QStringLiteral(
            "INSERT INTO VORTA_PEC.CARCACA_PESAGEM_ECOTRACE(ID_CARCACA_PESAGEM, CODIGO_BARRA, DATA_ABATE, "
            "SEQUENCIAL, NUMERO_LOTE_ABATE, TIPO_SELO,PESO_VIVO, PESO_CARCACA, PESO_PAGADORIA, "
            "NUMERO_LADO) VALUES (:ID_CARCACA_PESAGEM, :CODIGO_BARRA, :DATA_ABATE, :SEQUENCIAL, "
            ":NUMERO_LOTE_ABATE, :TIPO_SELO,:PESO_VIVO, :PESO_CARCACA, :PESO_PAGADORIA, :NUMERO_LADO);"),
        QStringLiteral("END;")}
        .join('\n');
}

void TFMXEcoTrace::GravaCodigoBarrasEcotrace(const QString& ARetorno, int AIdCarcaca) {
    if (FDataBaseNameLog.isEmpty()) return; // bound to a connection: nothing is stored
    QJsonObject resposta;
    if (!leObjeto(ARetorno, resposta))
        throw AppError(QStringLiteral("Resposta do código de barras não é um objeto JSON."));
    const QJsonValue msg = resposta.value(QStringLiteral("msg"));
    QJsonObject reg;
    if (msg.isObject())
        reg = msg.toObject();
    else if (!(msg.isString() && leObjeto(msg.toString(), reg)))
        throw AppError(QStringLiteral("Campo \"msg\" da resposta do código de barras não traz o registro."));
    const auto membro = [&reg](const char* nome) {
        if (!reg.contains(QLatin1String(nome)))
            throw AppError(QStringLiteral("Campo \"%1\" não encontrado na resposta do código de barras.")
                               .arg(QLatin1String(nome)));
        return textoJson(reg.value(QLatin1String(nome)));
    };
    QString dt = membro("dt_abate");
    const int t = dt.indexOf('T');
    if (t >= 0) dt = dt.left(t);
    dt.replace('-', '/');
    const QString data = dt.mid(8, 2) + '/' + dt.mid(5, 2) + '/' + dt.mid(0, 4);

    Query q(BancoAlias::Banco(FDataBaseNameLog), SqlCodigoBarras());
    q.bind(QStringLiteral("ID_CARCACA_PESAGEM"), AIdCarcaca);
    q.bind(QStringLiteral("DATA_ABATE"), data);
    q.bind(QStringLiteral("CODIGO_BARRA"), membro("cod_barra"));
    q.bind(QStringLiteral("SEQUENCIAL"), membro("nr_sequencial"));
    q.bind(QStringLiteral("NUMERO_LOTE_ABATE"), membro("nr_lote_abate"));
    q.bind(QStringLiteral("TIPO_SELO"), membro("tipo_selo"));
    q.bind(QStringLiteral("PESO_VIVO"), membro("pesoVivo"));
    if (reg.contains(QStringLiteral("pesoCarcaca")))
        q.bind(QStringLiteral("PESO_CARCACA"), membro("pesoCarcaca"));
    else
        q.bind(QStringLiteral("PESO_CARCACA"), 0);
    q.bind(QStringLiteral("PESO_PAGADORIA"), membro("pesoPagadoria"));
    q.bind(QStringLiteral("NUMERO_LADO"), membro("nr_lado"));
    q.exec();
}

bool TFMXEcoTrace::SolicitaCodigoBarrasEcotraceMETODO(TDataSet* ADataSet) {
    FIntegracao = tiCodigoDeBarra;
    if (!ADataSet) {
        GravaLogEcotrace(QStringLiteral("Problema com a geração do JSON em SolicitaCodigoBarrasMETODO"),
                         QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em "
                                        "SolicitaCodigoBarrasMETODO.\",\"success\":false\"}"));
        return false;
    }
    bool algum = false;
    ADataSet->First();
    while (!ADataSet->Eof()) {
        try {
            const QString payload = GeraJSONRegistro(ADataSet, CamposCodigoBarras);
            for (int tentativa = 1; tentativa <= 3 && !payload.isEmpty(); ++tentativa) {
                QString consulta, resposta;
                bool chegou = false;
                try {
                    // The query string (and the identifier it fills) first, so that
                    // even a failed login is logged against this row.
                    consulta = MontaConsultaCodigoBarras(payload);
                    const QString token = AutenticacaoExceptionEcoTraceMETODO();
                    FRestClient.Metodo = QStringLiteral("GET");
                    FisMSGCodigoBarras = true;
                    PassoCodigoBarras(token, consulta);
                    resposta = FMSGRetorno;
                    chegou = true;
                    GravaCodigoBarrasEcotrace(
                        resposta, int(inteiroDaColuna(*ADataSet, QStringLiteral("ID_CARCACA_PESAGEM"))));
                    GravaLogEcotrace(consulta, resposta);
                    algum = true;
                    break;
                } catch (const AppError& e) {
                    GravaLogEcotrace(chegou ? resposta : consulta, MontaJSONErro(Mascara(e.message())));
                }
            }
        } catch (const AppError& e) {
            GravaLogEcotrace(
                QStringLiteral("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". "),
                MontaJSONErro(Mascara(e.message())));
            break;
        }
        ADataSet->Next();
    }
    return algum;
}

bool TFMXEcoTrace::EscalaAbateEcotraceMETODO(TDataSet* ADataSet, TDataSet* ANotaFiscalDS) {
    FIntegracao = tiEscalaAbate;
    exigeVinculo();
    FRecursoAPI->EscalaAbate();
    QString texto;
    int linhas = 0;
    if (ADataSet) {
        for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
            if (!texto.isEmpty()) texto += ',';
            const QString notas = GeraJSONLista(ANotaFiscalDS, CamposNotaFiscal);
            texto += GeraJSONRegistro(ADataSet, CamposEscalaAbate, notas, true);
            ++linhas;
        }
    }
    texto = texto.trimmed();
    if (texto.endsWith(',')) texto.chop(1);
    if (linhas == 0) {
        GravaLogEcotrace(QStringLiteral("Problema com a geração do JSON em EscalaAbateEcotraceMETODO"),
                         QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em "
                                        "EscalaAbateEcotraceMETODO.\",\"success\":false}"));
        return false;
    }
    const QString payload = '[' + TFMXUtils::ReplaceHexToString(texto) + ']';
    return Tentativas(
        payload, [this, &payload](const QString& token) { PassoEscala(token, payload); }, false);
}

bool TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO(TDataSet* ADataSet) {
    FIntegracao = tiPesoResgate;
    exigeVinculo();
    FRecursoAPI->AtualizaPesoResgate();
    const QString payload = GeraJSONRegistro(ADataSet, CamposPesoResgate);
    if (payload.isEmpty()) return JSONNaoGerado(QStringLiteral("AtualizaPesoResgateMETODO"));
    return Tentativas(
        payload, [this, &payload](const QString& token) { PassoPesoResgate(token, payload); }, false);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(TDataSet* ADataSet) {
    FIntegracao = tiAtualizaPeso;
    exigeVinculo();
    FRecursoAPI->AtualizaPeso();
    const QString payload = GeraJSONRegistro(ADataSet, CamposAtualizaPeso);
    if (payload.isEmpty()) return JSONNaoGerado(QStringLiteral("AtualizaPesoResgateMETODO"));
    return Tentativas(
        payload, [this, &payload](const QString& token) { PassoAtualizaPeso(token, payload); }, false);
}

bool TFMXEcoTrace::CancelaPesoEcotraceMETODO(TDataSet* ADataSet) {
    FIntegracao = tiCancelaPeso;
    exigeVinculo();
    FRecursoAPI->CancelaPeso();
    FRestClient.Metodo = QStringLiteral("POST");
    if (ADataSet) ADataSet->Last();
    const QString payload = GeraJSONRegistro(ADataSet, CamposCancelaPeso);
    if (payload.isEmpty()) return JSONNaoGerado(QStringLiteral("CancelaPesoMETODO"));
    return Tentativas(
        payload, [this, &payload](const QString& token) { PassoCancelaPeso(token, payload); }, false);
}

bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO() {
    FIntegracao = tiCancelaPesoMorto;
    exigeVinculo();
    FRecursoAPI->CancelaPesoMorto();
    FRestClient.Metodo = QStringLiteral("POST");
    const QString token = AutenticacaoEcoTraceMETODO();
    if (!token.isEmpty())
        PassoCancelaPesoMorto(token, QString());
    else
        GravaLogEcotrace(QStringLiteral("Problema com a geração do Token"), FMSGRetorno);
    return true;
}

bool TFMXEcoTrace::ConsultaSequencialMETODO_IA(const QDateTime& ADataAbate, const QString& ASequencia,
                                               int ABanda, QString& ARetorno) {
    FIntegracao = tiConsultaSequencialIA;
    exigeVinculo();
    FRecursoAPI->ConsultaSequencialIA();
    ARetorno.clear();
    const QString consulta = QStringLiteral("sequenceNr=") + ASequencia + QStringLiteral("&sideNr=") +
                             QString::number(ABanda) + QStringLiteral("&slaughterDt=") +
                             ADataAbate.toString(QStringLiteral("yyyy-MM-dd"));
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        try {
            const QString token = AutenticacaoExceptionEcoTraceMETODO_IA();
            PassoConsultaSequencialIA(token, consulta);
            GravaLogEcotrace(consulta, FMSGRetorno);
            ARetorno = FMSGRetorno;
            return true;
        } catch (const AppError& e) {
            GravaLogEcotrace(consulta, MontaJSONErro(Mascara(e.message())));
        }
    }
    return false;
}
