/*
 * Sends slaughter and carcass data to the Ecotrace service and records the calls in a database log
 * and a local log. An operation sets FIntegracao, builds its payload from a dataset and then, as a
 * rule, repeats attempts made of login, send, reply check and log entry. The Passo methods choose
 * the service address and leave the reply in FMSGRetorno. Failures travel as EFalhaServico, whose
 * type and definitive flag decide whether another attempt is made. The object must first be bound
 * to a connection or to a database alias, and FIntegracao must be right before anything is logged,
 * since the log entry depends on it.
 */
#include "traceability/UMetodosECOTRACE.h"

#include "module/Clock.h"
#include "module/LogLocal.h"
#include "module/Mascara.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "traceability/UBancoAlias.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UDeDadosParaJSON.h"
#include "traceability/UFMXAutenticacao.h"
#include "traceability/UFilaLogEcotrace.h"
#include "traceability/UJSON.h"
#include "traceability/UPontoSalvamento.h"
#include "traceability/URetornoEcotrace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <optional>

using namespace RetornoEcotrace;

namespace {

const QString NomeAPI = QStringLiteral("ECOTRACE");
const QString PrefixoEscala = QStringLiteral("Não foi possível fechar a Escala de Abate porque houve falha "
                                             "na comunicação! Por favor, contacte o Setor de TI!");

// A resource that is already a full address wins over the base. Otherwise the two are joined by
// exactly one slash, however many either side has: "base//" and "/auth/get-token" give
// "base/auth/get-token".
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

// A null column reads as 0, while a missing column or a text that is no number raises AppError.
// The value passes through a double and is rounded half away from zero, so 12.5 gives 13.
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

} // namespace

// The deadline goes through the setter because that also derives the read timeouts of both
// clients: the default of 2500 gives 3500.
TFMXEcoTrace::TFMXEcoTrace(const QString&, int) {
    FRestClient.ConnectTimeout = 1000;
    FRESTClient.ConnectTimeout = 1000;
    SetPrazoTentativaMs(Settings::value(QStringLiteral("ecotrace/prazo_tentativa_ms"), 2500).toInt());
}

void TFMXEcoTrace::SetPrazoTentativaMs(int ms) {
    // The floor keeps an attempt possible when the setting is zero, negative or not a number,
    // which toInt turns into 0.
    FPrazoTentativaMs = qMax(100, ms);
    // A reply is awaited for the whole attempt: a shorter silence limit would give up on a
    // slow service that is taking the request, and the attempt would count it as failed. The
    // deadline ends the attempt; the silence limit, past it, never comes first.
    FRestClient.ReadTimeout = FPrazoTentativaMs + 1000;
    FRESTClient.ReadTimeout = FPrazoTentativaMs + 1000;
}

// The connection is only forgotten, not deleted: this class does not own it. The object built on
// it goes first.
TFMXEcoTrace::~TFMXEcoTrace() {
    FRecursoAPI.reset();
    FSQLConnection = nullptr;
}

// A connection and an alias exclude each other: binding one clears the other, and FIsDBX tells
// which one counts. Binding the same connection again changes nothing and keeps the present
// FRecursoAPI.
void TFMXEcoTrace::SetSQLConexao(Database* AConexao) {
    if (FIsDBX && AConexao == FSQLConnection) return;
    FDataBaseNameLog.clear();
    FSQLConnection = AConexao;
    FIsDBX = true;
    // Without this reset the old object would still exist while its successor is being built,
    // because make_unique runs before the assignment releases anything.
    FRecursoAPI.reset();
    FRecursoAPI = std::make_unique<TFMXRecursosAPI>(AConexao, NomeAPI, FIdApiIntegracao);
}

// The same alias twice is ignored. SetSQLConexao empties the name, so coming back to an alias
// after using a connection does bind again.
void TFMXEcoTrace::SetDataBaseNameLog(const QString& AAlias) {
    if (AAlias == FDataBaseNameLog) return;
    FDataBaseNameLog = AAlias;
    FRecursoAPI.reset();
    FRecursoAPI = std::make_unique<TFMXRecursosAPI>(AAlias, NomeAPI, FIdApiIntegracao);
    FSQLConnection = nullptr;
    FIsDBX = false;
}

// Must come before any use of FRecursoAPI, which is null until one of the two binding methods has
// run; it turns a null dereference into a readable error.
void TFMXEcoTrace::exigeVinculo() const {
    if (!FRecursoAPI) throw AppError(QStringLiteral("Cliente Ecotrace sem conexão com o banco de dados."));
}

// Tokens from earlier logins stay in the list beside the current password, so an old token that
// turns up in a late message is still masked.
QStringList TFMXEcoTrace::Segredos() const {
    QStringList l = FTokens;
    if (!FSenha.isEmpty()) l << FSenha;
    return l;
}

// Masks only what is known at the time of the call. That is why the logins fill FSenha before they
// send and tokenDaResposta stores the token before it can fail on it.
QString TFMXEcoTrace::Mascara(QString texto) const {
    return MascaraSegredos(texto, Segredos());
}

// Id 0 may be served by a copy of credentials already read, without going to the database. Any
// other id is read through whichever binding is active, and with neither the call raises AppError.
std::unique_ptr<TFMXAutenticacao> TFMXEcoTrace::NovaAutenticacao(int AIdApi) const {
    if (AIdApi == 0 && FAutenticacaoLida) return std::make_unique<TFMXAutenticacao>(*FAutenticacaoLida);
    if (FIsDBX)
        return std::make_unique<TFMXAutenticacao>(FSQLConnection, FCodigoEmpresaAutenticacao, NomeAPI,
                                                  AIdApi);
    if (!FDataBaseNameLog.isEmpty())
        return std::make_unique<TFMXAutenticacao>(FDataBaseNameLog, FCodigoEmpresaAutenticacao, NomeAPI,
                                                  AIdApi);
    throw AppError(QStringLiteral("Cliente Ecotrace sem conexão com o banco de dados."));
}

// The main login sends cnpj, email and password in this order; the login of the sequence query
// leaves cnpj out. Going through TJSONValor escapes quotes and backslashes in a password.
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
    // The same statement serves the new row and the rows waiting in FilaLogEcotrace, so a change
    // to its parameters affects both.
    return QStringList{
        QStringLiteral("begin "),
        QStringLiteral("vorta_mat.pkg_integracao_log.inserir_log_ecotrace(:id_integracao_recurso, "
                       ":datahora, :identificador, :chave, :situacao, :json_envio, :json_retorno, "
                       ":mensagem_retorno);"),
        QStringLiteral("end;")}
        .join('\n');
}

namespace {
// Indexed by the numeric value of the enum, so the names must stand in the order of TIntegracao. A
// new kind needs its name at the same position, or the lookup reads the wrong entry or past the
// end.
const char* nomeDoTipo(TIntegracao t) {
    static const char* nomes[] = {"Correlacionamento", "ClassificacaoAbate", "CodigoDeBarras",
                                  "PesoResgate",       "EscalaAbate",        "CancelaPeso",
                                  "CancelaPesoMorto",  "AtualizaPeso",       "ConsultaSequencialIA"};
    return nomes[int(t)];
}
} // namespace

// Builds one local entry, for example "CodigoDeBarras [Sequência: 12 Banda: 1 Lote: 7] tentativa 2
// de 3, 140 ms: Executada", followed by address, sent text and reply. Barcode requests are
// identified by three labels, the other kinds by FIdentificador.
void TFMXEcoTrace::RegistraLocal(const QString& AEnvio, const QString& ARetorno, const QString& situacao) {
    QString t = QStringLiteral("%1 [%2]").arg(
        QLatin1String(nomeDoTipo(FIntegracao)),
        FIntegracao == tiCodigoDeBarra ? FSeqCodBarras + FBandaCodBarras + FLoteCodBarras : FIdentificador);
    // FimTentativa sets the total to zero, so entries written outside an attempt carry no attempt
    // number or time.
    if (FTotalTentativas > 0)
        t += QStringLiteral(" tentativa %1 de %2, %3 ms")
                 .arg(FTentativa)
                 .arg(FTotalTentativas)
                 .arg(FRelogioTentativa.isValid() ? FRelogioTentativa.elapsed() : 0);
    t += QStringLiteral(": ") + situacao;
    // The sequence query travels through the other client, so its last address has to be asked
    // there.
    const QString url =
        FIntegracao == tiConsultaSequencialIA ? FRESTClient.UltimaUrl() : FRestClient.UltimaUrl();
    if (!url.isEmpty()) t += QStringLiteral("\nURL: ") + url;
    t += QStringLiteral("\nEnviado: ") + AEnvio;
    t += QStringLiteral("\nResposta: ") + ARetorno;
    // The logged message may be a shortened form; the full text is added only when the reply does
    // not already contain it.
    if (!FRespostaCompleta.isEmpty() && !ARetorno.contains(FRespostaCompleta))
        t += QStringLiteral("\nTexto completo: ") + FRespostaCompleta;
    LogLocal::escreve(QStringLiteral("ecotrace"), t, Segredos());
}

// Classifies the reply, builds the row, writes it to the database and then adds the local entry.
// Exceptions stop here: if the row was already built it goes to the waiting queue, and the caller
// carries on as if logging had worked.
void TFMXEcoTrace::GravaLogEcotrace(const QString& AEnvio, const QString& ARetorno) {
    QString situacaoLocal = QStringLiteral("sem resposta para registrar");
    std::optional<FilaLogEcotrace::Linha> linha; // the row, once built
    try {
        // A blank reply gets a local entry only, with no row in the database.
        if (ARetorno.trimmed().isEmpty()) {
            RegistraLocal(AEnvio, ARetorno, situacaoLocal);
            return;
        }
        Database* db = nullptr;
        bool porAlias = false;
        // With an alias, the log goes to that database. With a connection, FConexaoLog comes
        // first, then the library's separate connection if the caller uses the global one, and the
        // caller's own connection only as a last resort.
        if (!FDataBaseNameLog.isEmpty()) {
            db = &BancoAlias::Banco(FDataBaseNameLog);
            porAlias = true;
        } else if (FIsDBX && FSQLConnection) {
            db = FConexaoLog;
            if (!db && Global_Library && FSQLConnection == &Global_Library->DBXConnection)
                db = Global_Library->ConexaoAutonoma();
            if (!db) db = FSQLConnection;
        }
        // Masked before parsing, so that the status message and both JSON columns are all derived
        // from text without the known secrets.
        const QString envio = Mascara(AEnvio);
        const QString retorno = Mascara(ARetorno);

        QJsonObject o;
        const bool json = leObjeto(retorno, o);
        QString sucesso = json ? textoJson(o.value(QStringLiteral("success"))) : QString();
        // No success value counts as failure, and so does a reply that is not a JSON object. Any
        // value other than "false" counts as executed.
        if (sucesso.isEmpty()) sucesso = QStringLiteral("false");
        QString mensagem;
        // The message is msg when there is one. Otherwise an alias binding takes the error member
        // and a connection binding the whole reply, as is done for a reply that is not JSON.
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
        // For a granted barcode msg holds the record itself, which GravaCodigoBarrasEcotrace
        // unpacks, so a fixed sentence takes its place as the message.
        if (FIntegracao == tiCodigoDeBarra && situacao == QLatin1String("Executada"))
            mensagem = QStringLiteral("Código Solicitado com Sucesso");
        situacaoLocal = situacao;
        if (!db) {
            RegistraLocal(envio, retorno, situacao + QStringLiteral(" (sem conexão para o log do banco)"));
            return;
        }

        const int id = FRecursoAPI ? FRecursoAPI->ULTIMOIDINTEGRACAO() : 0;
        // From here on the row exists, and a failure further down puts it in the queue instead of
        // losing it.
        linha.emplace();
        linha->idIntegracaoRecurso = id;
        linha->datahora = Clock::now().toString(QStringLiteral("dd/MM/yyyy  hh:mm:ss"));
        linha->identificador = FIntegracao == tiCodigoDeBarra
                                   ? FSeqCodBarras + FBandaCodBarras + FLoteCodBarras
                                   : FIdentificador;
        linha->chave = id;
        linha->situacao = situacao;
        linha->jsonEnvio = envio;
        // A reply that is no JSON object leaves this column unset; its text is kept in the message
        // alone.
        if (json) linha->jsonRetorno = retorno;
        linha->mensagemRetorno = mensagem;
        // Rows an outage kept from the call log go first, in order.
        FilaLogEcotrace::Descarrega(*db, SqlLog());
        // On PostgreSQL a failed statement spoils the open transaction: fence the
        // log row so that its failure leaves the caller's work intact.
        TPontoSalvamento sp(*db);
        FilaLogEcotrace::Grava(*db, SqlLog(), *linha);
        sp.libera();
        // Written after the database row, so this entry means that the row went in. If writing it
        // fails, the handler below makes the entry instead and says so.
        RegistraLocal(envio, retorno, situacao);
    } catch (const std::exception& e) {
        // The log never fails the call it records; the local log says the row is missing.
        const auto* app = dynamic_cast<const AppError*>(&e);
        // The row waits for the database (FilaLogEcotrace) instead of being lost to the call log.
        if (linha) FilaLogEcotrace::Enfileira(*linha);
        // situacaoLocal still has its first value if the failure came before the reply was
        // classified. The note about keeping the row for later is added only when there was a row
        // to queue.
        RegistraLocal(
            Mascara(AEnvio), Mascara(ARetorno),
            situacaoLocal +
                QStringLiteral(" (log do banco não gravado: %1%2)")
                    .arg(Mascara(app ? app->message() : QString::fromUtf8(e.what())),
                         linha ? QStringLiteral("; guardado para gravar quando o banco voltar") : QString()));
    } catch (...) {
        // Not an error of ours: the call goes on all the same, the warning says the row is missing.
        qWarning("RegistraLog: log row not written (unknown failure)");
    }
}

// The success member set to false makes GravaLogEcotrace record the entry as a failed call.
QString TFMXEcoTrace::MontaJSONErro(const QString& AMensagem) {
    return QStringLiteral("{\"msg\":\"") + AMensagem + QStringLiteral("\",\"success\":false}");
}

// ---------------------------------------------------------------------------
// Logins

QString TFMXEcoTrace::AutenticacaoEcoTraceMETODO() {
    // Login for callers outside the attempt loop: it posts up to three times, logs each failed
    // post and returns an empty token instead of raising the post error. Once a reply has arrived
    // there is no further try, even if no token can be read from it.
    QString token;
    FRestClient.LimpaHeaders();
    FRestClient.AdicionaHeader("Cache-Control", "no-cache");
    FRestClient.AdicionaHeader("Content-Type", "application/json");
    const auto aut = NovaAutenticacao(0);
    // Set before the request, so that an error text echoing the password is already masked.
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
            const auto* http = dynamic_cast<const EHttpProtocolo*>(&e);
            const QString msg = mensagemSocket(app ? app->message() : QString::fromUtf8(e.what()));
            // Only an HTTP status error has a body to show. The field is filled just for the log
            // call and cleared after it, or the text would show up in a later, unrelated entry.
            FRespostaCompleta = http ? Mascara(http->bodyText()) : QString();
            GravaLogEcotrace(
                QStringLiteral(
                    "Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "),
                QStringLiteral("{\"msg\": \"%1\", \"success\": false}").arg(Mascara(TextoLegivel(msg))));
            FRespostaCompleta.clear();
        }
    }
    if (recebeu && !resposta.isEmpty()) {
        try {
            token = tokenDaResposta(resposta);
        } catch (const AppError&) {
            token.clear();
        }
    }
    return token;
}

QString TFMXEcoTrace::tokenDaResposta(const QString& resposta) {
    QJsonObject o;
    // Sorts bad replies by type: no JSON object, or an object without a token, counts as service
    // unreachable, but a missing token with success false is a refusal and carries the service's
    // own message.
    if (!leObjeto(resposta, o))
        throw EFalhaServico(
            TTipoFalha::Inacessivel,
            Mascara(QStringLiteral("Resposta de autenticação inválida: o serviço não respondeu "
                                   "um objeto JSON (%1)")
                        .arg(TextoLegivel(resposta, 120))),
            Mascara(resposta));
    if (!o.contains(QStringLiteral("token"))) {
        if (sucessoFalso(o))
            throw EFalhaServico(TTipoFalha::Recusa,
                                Mascara(QStringLiteral("Autenticação falhou: ") +
                                        TextoLegivel(mensagemDoObjeto(o, resposta))),
                                Mascara(resposta));
        throw EFalhaServico(TTipoFalha::Inacessivel,
                            QStringLiteral("Campo \"token\" não encontrado na resposta de autenticação."),
                            Mascara(resposta));
    }
    const QString token = textoJson(o.value(QStringLiteral("token")));
    // Stored before the check below, so that a token turned down there is masked in the logs too.
    FTokens << token;
    // The token becomes a request header: a line break in it would add headers of the sender's choosing.
    for (QChar c : token)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw EFalhaServico(
                TTipoFalha::Erro,
                QStringLiteral("Token recusado: o serviço de autenticação devolveu um token com "
                               "quebra de linha ou caractere de controle."));
    return token;
}

// Same request as AutenticacaoEcoTraceMETODO, but posted once and with failures raised, because
// the attempt loop around it decides on repeating and does the logging.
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
        const TTipoFalha tipo = TipoFalhaDoStatus(e.status());
        QJsonObject o;
        // The error member is preferred over message. If the body has neither, the whole body is
        // shown, or the exception's own message when the body is empty.
        if (leObjeto(texto, o)) {
            for (const char* m : {"error", "message"})
                if (o.contains(QLatin1String(m)))
                    throw EFalhaServico(tipo, Mascara(TextoLegivel(textoJson(o.value(QLatin1String(m))))),
                                        Mascara(texto));
        }
        throw EFalhaServico(tipo,
                            Mascara(QStringLiteral("Autenticação falhou: ") +
                                    TextoLegivel(texto.isEmpty() ? e.message() : texto)),
                            Mascara(texto));
    } catch (const EHttpTransporte& e) {
        // Unlike the payload send, this does not ask whether the request had left: a lost login
        // reply leaves no operation in doubt, as the payload has not gone out yet, so another
        // attempt is harmless.
        throw EFalhaServico(TTipoFalha::Inacessivel,
                            Mascara(QStringLiteral("Autenticação falhou: ") + mensagemSocket(e.message())));
    } catch (const AppError& e) {
        throw EFalhaServico(TTipoFalha::Erro, Mascara(QStringLiteral("Autenticação falhou: ") + e.message()));
    }
    if (resposta.isEmpty()) return QString();
    return tokenDaResposta(resposta);
}

// Login for the sequence query: it uses the other client, the credentials stored under
// FIdApiIntegracao and a body without cnpj. The result is the same kind of token, checked by
// tokenDaResposta.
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
    } catch (const EHttpTransporte& e) {
        throw EFalhaServico(TTipoFalha::Inacessivel, Mascara(e.message()));
    } catch (const AppError& e) {
        throw EFalhaServico(TTipoFalha::Erro, Mascara(e.message()));
    }
    const QString conteudo = r.texto();
    // Here the status is compared by hand, and anything but 200 is a failure, other 2xx codes
    // included.
    if (r.status != 200) {
        const TTipoFalha tipo = TipoFalhaDoStatus(r.status);
        if (conteudo.isEmpty())
            throw EFalhaServico(
                tipo,
                QStringLiteral("Autenticação falhou. Código: %1 Mensagem:  Erro desconhecido").arg(r.status));
        QJsonObject o;
        // The order of the && matters: leObjeto has to fill the object before its message member
        // can be looked up. When either test fails the raw body serves as the message.
        const QString msg = leObjeto(conteudo, o) && o.contains(QStringLiteral("message"))
                                ? textoJson(o.value("message"))
                                : conteudo;
        throw EFalhaServico(
            tipo,
            Mascara(QStringLiteral("Autenticação falhou. Código: %1 Mensagem: ").arg(r.status) +
                    TextoLegivel(msg)),
            Mascara(conteudo));
    }
    return tokenDaResposta(conteudo);
}

// ---------------------------------------------------------------------------
// Transports

void TFMXEcoTrace::EnviaRequisicaoHTTP(TModoToken AModo, const QString& AToken, const QString& AJSON) {
    // The login has just used this same client, so its headers must go before the token and
    // content type are added.
    FRestClient.LimpaHeaders();
    FRestClient.AdicionaHeader("Cache-Control", "no-cache");
    FRestClient.AdicionaHeader("Content-type", "application/json");
    try {
        if (AModo == TModoToken::XAccessToken)
            FRestClient.AdicionaHeader("x-access-token", AToken.toUtf8());
        else
            FRestClient.AdicionaHeader("Authorization", "Bearer " + AToken.toUtf8());
    } catch (const AppError& e) {
        throw EFalhaServico(TTipoFalha::Erro, e.message());
    }
    const QByteArray corpo = AJSON.toUtf8();
    // For the slaughter schedule the service's message is put on a new line after a fixed text
    // telling the user to call the IT department; the other kinds show the message alone.
    const auto prefixa = [this](const QString& m) {
        return FIntegracao == tiEscalaAbate ? PrefixoEscala + '\r' + m : m;
    };
    // Metodo is a setting of the client, not an argument. An unknown verb stops here, before
    // anything is sent.
    const QString metodo = FRestClient.Metodo.toUpper();
    if (metodo != QLatin1String("GET") && metodo != QLatin1String("POST") && metodo != QLatin1String("PUT"))
        throw EFalhaServico(TTipoFalha::Erro, QStringLiteral("Método HTTP não suportado: %1").arg(metodo));
    try {
        // With GET the AJSON argument is already a query string, such as the one
        // MontaConsultaCodigoBarras builds, and goes after the '?'. POST and PUT send it as the
        // body.
        if (metodo == QLatin1String("GET"))
            FMSGRetorno = FRestClient.Get(FServico + '?' + AJSON);
        else if (metodo == QLatin1String("POST"))
            FMSGRetorno = FRestClient.Post(FServico, corpo);
        else
            FMSGRetorno = FRestClient.Put(FServico, corpo);
    } catch (const EHttpProtocolo& e) {
        // The status travels with the failure because Tentativas must tell 401 and 403, which are
        // token problems, from a refusal of the payload.
        throw EFalhaServico(TipoFalhaDoStatus(e.status()),
                            Mascara(prefixa(TextoLegivel(mensagemDoCorpo(e, {"error", "message", "code"})))),
                            Mascara(e.bodyText()), false, e.status());
    } catch (const EHttpTransporte& e) {
        // The deciding split for repeats: if the request had left, the service may have processed
        // it, so the result is Incerta and Tentativas stops. If it never left, sending again
        // cannot duplicate anything.
        throw EFalhaServico(e.enviado() ? TTipoFalha::Incerta : TTipoFalha::Inacessivel,
                            Mascara(prefixa(mensagemSocket(e.message()))));
    } catch (const AppError& e) {
        throw EFalhaServico(TTipoFalha::Erro, Mascara(prefixa(e.message())));
    }
}

// Counterpart of EnviaRequisicaoHTTP for the other client. The address is joined from the base in
// the credentials and FServico, and errors are recognised by status instead of by an HTTP
// exception.
void TFMXEcoTrace::EnviaRequisicaoREST(TModoToken AModo, const QString& AMetodo, const QString& AToken,
                                       const QString& AJSON) {
    FRESTClient.LimpaHeaders();
    const auto aut = NovaAutenticacao(FIdApiIntegracao);
    QString url = juntaUrl(aut->BASEURL(), FServico);
    THttpResposta r;
    try {
        if (AModo == TModoToken::XAccessToken)
            FRESTClient.AdicionaHeader("x-access-token", AToken.toUtf8());
        else
            FRESTClient.AdicionaHeader("Authorization", "Bearer " + AToken.toUtf8());
        if (AMetodo.toUpper() == QLatin1String("GET")) {
            r = FRESTClient.Executa(QStringLiteral("GET"), url + '?' + AJSON, QByteArray());
        } else {
            FRESTClient.AdicionaHeader("Content-Type", "application/json");
            r = FRESTClient.Executa(AMetodo.toUpper(), url, AJSON.toUtf8());
        }
    } catch (const EHttpTransporte& e) {
        // No check for a request already sent: the step that comes this way is a GET query, which
        // can be repeated without handing the service anything twice.
        throw EFalhaServico(TTipoFalha::Inacessivel, Mascara(e.message()));
    } catch (const AppError& e) {
        throw EFalhaServico(TTipoFalha::Erro, Mascara(e.message()));
    }
    const QString conteudo = r.texto();
    if (r.status != 200) {
        const QString inicio =
            QStringLiteral("O Serviço (%1) falhou. Código: %2 Mensagem: ").arg(FServico).arg(r.status);
        if (conteudo.isEmpty())
            throw EFalhaServico(TipoFalhaDoStatus(r.status), inicio + QStringLiteral("Erro desconhecido"));
        QJsonObject o;
        const QString msg = leObjeto(conteudo, o) && o.contains(QStringLiteral("message"))
                                ? textoJson(o.value("message"))
                                : conteudo;
        throw EFalhaServico(TipoFalhaDoStatus(r.status), Mascara(inicio + TextoLegivel(msg)),
                            Mascara(conteudo));
    }
    // Assigned only after a 200. After a failed send the field still holds an older reply, so
    // callers log it only for definitive refusals, which VerificaResposta raises after a reply has
    // come in.
    FMSGRetorno = conteudo;
}

// ---------------------------------------------------------------------------
// Steps per kind

// Every kind but the sequence query posts its payload with the access token.
void TFMXEcoTrace::PassoHTTP(TIntegracao kind, bool codigoBarras, QString (TFMXRecursosAPI::*recurso)(),
                             const QString& token, const QString& json) {
    // Set before the checks and the send, because the error prefix and the log entry depend on the
    // kind.
    FIntegracao = kind;
    FisMSGCodigoBarras = codigoBarras;
    exigeVinculo();
    // The member pointer lets one method serve all these kinds. The raw pointer from get() is
    // needed because unique_ptr has no ->* operator.
    FServico = (FRecursoAPI.get()->*recurso)();
    EnviaRequisicaoHTTP(TModoToken::XAccessToken, token, json);
}

void TFMXEcoTrace::PassoCorrelacionamento(const QString& token, const QString& json) {
    PassoHTTP(tiCorrelacionamento, false, &TFMXRecursosAPI::EnviaCorrelacionamentoAbate, token, json);
}

void TFMXEcoTrace::PassoClassificacao(const QString& token, const QString& json) {
    PassoHTTP(tiClassificacaoAbate, false, &TFMXRecursosAPI::EnviaClassificacaoAbate, token, json);
}

// Here json is a query string, not JSON: the caller sets the client's method to GET beforehand.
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

// The exception among the steps: Bearer header, GET and the other client, so its failures follow
// the rules of EnviaRequisicaoREST.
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
    // The result is always false, so that an operation can log the problem and leave in one return
    // statement.
    GravaLogEcotrace(QStringLiteral("Problema com a geração do JSON em ") + metodo,
                     QStringLiteral("{\"msg\":\"Não foi possível gerar o JSON em ") + metodo +
                         QStringLiteral(".\",\"success\":false}"));
    return false;
}

void TFMXEcoTrace::IniciaTentativa(int tentativa, int total) {
    // Number, clock and deadline cover login and send together, on both clients. Each start needs
    // a FimTentativa, or the deadline and the attempt number would leak into the next call.
    FTentativa = tentativa;
    FTotalTentativas = total;
    FRelogioTentativa.start();
    FRespostaCompleta.clear();
    FRestClient.DefinePrazo(FPrazoTentativaMs);
    FRESTClient.DefinePrazo(FPrazoTentativaMs);
    // The clock is already running, so time spent in this callback counts in the milliseconds the
    // local log shows.
    if (FProgresso) FProgresso(tentativa, total);
}

void TFMXEcoTrace::FimTentativa() {
    // Must come after the log entry of the attempt: GravaLogEcotrace still needs the attempt
    // number, the elapsed time and the full reply that are wiped here.
    FRestClient.LimpaPrazo();
    FRESTClient.LimpaPrazo();
    FTentativa = FTotalTentativas = 0;
    FRelogioTentativa.invalidate();
    FRespostaCompleta.clear();
}

// A successful HTTP status is not enough. A body that is no JSON object counts as unreachable and
// may be tried again, while success false is a definitive refusal, marked by the last argument,
// and ends the attempts.
void TFMXEcoTrace::VerificaResposta(const QString& AResposta) const {
    QJsonObject o;
    if (!leObjeto(AResposta, o))
        throw EFalhaServico(TTipoFalha::Inacessivel,
                            Mascara(QStringLiteral("O serviço respondeu sem o JSON esperado: ") +
                                    (AResposta.trimmed().isEmpty() ? QStringLiteral("resposta vazia")
                                                                   : TextoLegivel(AResposta))),
                            Mascara(AResposta));
    if (sucessoFalso(o))
        throw EFalhaServico(TTipoFalha::Recusa, Mascara(TextoLegivel(mensagemDoObjeto(o, AResposta))),
                            Mascara(AResposta), true);
}

// Runs login, step and check until one attempt succeeds or a failure forbids another, with a log
// entry for each. If the limit is 3 and the first two logins find no service, the third can still
// return true, leaving three entries. The loop tests its limit only after an attempt, so at least
// one is made.
bool TFMXEcoTrace::Tentativas(const QString& APayload, const std::function<void(const QString&)>& APasso,
                              bool relanca) {
    FUltimaFalha = TTipoFalha::Nenhuma;
    FUltimaMensagem.clear();
    FUltimaRecusaDoPayload = false;
    for (int tentativa = 1;; ++tentativa) {
        IniciaTentativa(tentativa, FMaximoTentativas);
        QString mensagem;
        TTipoFalha tipo = TTipoFalha::Erro;
        bool definitiva = false;
        bool autenticou = false;
        int status = 0;
        try {
            const QString token = AutenticacaoExceptionEcoTraceMETODO();
            // Separates a failed login from a failed send: a refusal before this point says
            // nothing about the payload.
            autenticou = true;
            APasso(token);
            VerificaResposta(FMSGRetorno);
            GravaLogEcotrace(APayload, FMSGRetorno);
            FimTentativa();
            return true;
        } catch (const EFalhaServico& e) {
            tipo = e.tipo();
            mensagem = e.message();
            definitiva = e.definitiva();
            status = e.status();
            FRespostaCompleta = e.textoCompleto();
        } catch (const AppError& e) {
            // Plain errors carry no type and keep the initial Erro, which does allow a repeat. The
            // short text goes to the message, the whole text to the local log.
            mensagem = Mascara(TextoLegivel(e.message()));
            FRespostaCompleta = Mascara(e.message());
        } catch (const std::exception& e) {
            mensagem = Mascara(TextoLegivel(QString::fromUtf8(e.what())));
        }
        // A refusal is logged with the service's own reply; any other failure with the error built here.
        GravaLogEcotrace(APayload, definitiva ? FMSGRetorno : MontaJSONErro(mensagem));
        FimTentativa();
        // Meant to be read after the call has failed: an attempt that fails before a later one
        // succeeds leaves its values here.
        FUltimaFalha = tipo;
        FUltimaMensagem = mensagem;
        // The operation itself turned the payload down (not the login, not a token problem).
        FUltimaRecusaDoPayload = tipo == TTipoFalha::Recusa && autenticou && status != 401 && status != 403;
        // After a request whose fate is unknown another one would only hand the service the same
        // payload again: the caller finds out what became of it.
        if (definitiva || tipo == TTipoFalha::Incerta || tentativa >= FMaximoTentativas) {
            // A fresh exception with the type and message but without the full reply, which has
            // already gone to the log.
            if (relanca) throw EFalhaServico(tipo, mensagem, QString(), definitiva);
            return false;
        }
    }
}

// ---------------------------------------------------------------------------
// Operations

bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(TDataSet* ADataSet) {
    // Two ways to fail: a payload that cannot be built is logged and returns false, while a failed
    // send raises EFalhaServico, because the last call asks for that.
    FIntegracao = tiCorrelacionamento;
    // Cleared first, so that a failed build does not leave the previous payload looking like the
    // current one.
    FUltimoPayload.clear();
    FUltimaFalha = TTipoFalha::Nenhuma;
    FUltimaMensagem.clear();
    const QString envioFalha =
        QStringLiteral("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO");
    QString payload;
    try {
        exigeVinculo();
        // The returned address is not used here; the step asks for it again when it sends.
        FRecursoAPI->EnviaCorrelacionamentoAbate();
        FRestClient.Metodo = QStringLiteral("POST");
        payload = GeraJSONRegistro(ADataSet, CamposCorrelacionamento);
        FUltimoPayload = payload;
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
    return EnviaCorrelacionamentoJSON(payload, true);
}

bool TFMXEcoTrace::EnviaCorrelacionamentoJSON(const QString& APayload, bool relanca) {
    // Sets the kind, payload and method itself, so it can also be called directly with a payload
    // that is already built.
    FIntegracao = tiCorrelacionamento;
    FUltimoPayload = APayload;
    FRestClient.Metodo = QStringLiteral("POST");
    return Tentativas(
        APayload, [this, &APayload](const QString& token) { PassoCorrelacionamento(token, APayload); },
        relanca);
}

bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(TDataSet* ADataSet) {
    // Sends one request per row, starting at the dataset's current row, as there is no First here.
    // A refused row does not stop the following ones, and the result is true if at least one was
    // accepted.
    FIntegracao = tiClassificacaoAbate;
    exigeVinculo();
    FRecursoAPI->EnviaClassificacaoAbate();
    FRestClient.Metodo = QStringLiteral("POST");
    if (!ADataSet) return false;
    bool algum = false;
    while (!ADataSet->Eof()) {
        const QString payload = GeraJSONRegistro(ADataSet, CamposClassificacaoAbate);
        // An empty record is logged and skipped, so the service gets no empty payload and the loop
        // still moves on.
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

// Reads the row's JSON back and turns four of its members into a query string. Sequence 12, lot 7
// and side 1 end it with &in_nr_sequencial=12&in_nr_lote_abate=7&in_nr_lado=1. A missing member
// raises AppError before anything is sent.
QString TFMXEcoTrace::MontaConsultaCodigoBarras(const QString& AJSON) {
    const TJSONValor o = LeJSON(AJSON);
    const auto valor = [&o](const char* nome) {
        const TJSONValor* m = o.membro(QLatin1String(nome));
        if (!m) throw AppError(QStringLiteral("Campo \"%1\" não encontrado.").arg(QLatin1String(nome)));
        // Plain text, so a number 12 and a text "12" give the same parameter.
        return m->textoSimples();
    };
    const QString data = valor("in_dt_abate");
    const QString seq = valor("in_nr_sequencial");
    const QString lote = valor("in_nr_lote_abate");
    const QString lado = valor("in_nr_lado");
    // These labels identify barcode entries in both logs. They are filled before the login, and
    // the leading blanks in the other two keep them apart when joined.
    FSeqCodBarras = QStringLiteral("Sequência: ") + seq;
    FLoteCodBarras = QStringLiteral(" Lote: ") + lote;
    FBandaCodBarras = QStringLiteral(" Banda: ") + lado;
    exigeVinculo();
    FRecursoAPI->SolicitaCodigoBarras();
    return QStringLiteral("in_dt_abate=") + data + QStringLiteral("&in_nr_sequencial=") + seq +
           QStringLiteral("&in_nr_lote_abate=") + lote + QStringLiteral("&in_nr_lado=") + lado;
}

QString TFMXEcoTrace::SqlCodigoBarras() {
    // The ten parameters must match the names bound in GravaCodigoBarrasEcotrace, where each
    // receives a value, if need be a 0.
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
    // The record comes either as an object or as a string that holds the JSON of one; both are
    // accepted, and anything else raises AppError.
    if (msg.isObject())
        reg = msg.toObject();
    else if (!(msg.isString() && leObjeto(msg.toString(), reg)))
        throw AppError(QStringLiteral("Campo \"msg\" da resposta do código de barras não traz o registro."));
    // Stops at the first missing member, so no row is inserted with a gap. Only pesoCarcaca is
    // tested beforehand and may be absent.
    const auto membro = [&reg](const char* nome) {
        if (!reg.contains(QLatin1String(nome)))
            throw AppError(QStringLiteral("Campo \"%1\" não encontrado na resposta do código de barras.")
                               .arg(QLatin1String(nome)));
        return textoJson(reg.value(QLatin1String(nome)));
    };
    // Cuts the time at the T and reorders by position: yyyy-MM-ddThh:mm becomes yyyy/MM/dd, whose
    // pieces at 8, 5 and 0 are put together as dd/MM/yyyy.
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
    // Has its own attempt loop instead of Tentativas, because an attempt here also builds the
    // query and stores the returned code. The result is true if at least one row got its barcode.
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
        // Two levels of failure: errors inside an attempt lead to the next attempt or row, while
        // an error in building a payload is caught by the outer handler and ends the whole run.
        try {
            const QString payload = GeraJSONRegistro(ADataSet, CamposCodigoBarras);
            // An empty payload makes the condition false at once, so the row is passed over.
            for (int tentativa = 1; tentativa <= FMaximoTentativas && !payload.isEmpty(); ++tentativa) {
                QString consulta, resposta;
                bool chegou = false;
                IniciaTentativa(tentativa, FMaximoTentativas);
                try {
                    // The query string (and the identifier it fills) first, so that
                    // even a failed login is logged against this row.
                    consulta = MontaConsultaCodigoBarras(payload);
                    const QString token = AutenticacaoExceptionEcoTraceMETODO();
                    FRestClient.Metodo = QStringLiteral("GET");
                    FisMSGCodigoBarras = true;
                    PassoCodigoBarras(token, consulta);
                    resposta = FMSGRetorno;
                    // From here on a failure is logged with the reply in the place of the sent
                    // text. The other field then holds the error, so the record the service
                    // returned can still be found.
                    chegou = true;
                    VerificaResposta(resposta);
                    // If storing fails with an AppError, the attempt counts as failed and the next
                    // one asks the service for the code again.
                    GravaCodigoBarrasEcotrace(
                        resposta, int(inteiroDaColuna(*ADataSet, QStringLiteral("ID_CARCACA_PESAGEM"))));
                    GravaLogEcotrace(consulta, resposta);
                    FimTentativa();
                    algum = true;
                    break;
                } catch (const EFalhaServico& e) {
                    FRespostaCompleta = e.textoCompleto();
                    GravaLogEcotrace(chegou ? resposta : consulta,
                                     e.definitiva() ? resposta : MontaJSONErro(e.message()));
                    FimTentativa();
                    // A refusal ends the attempts for this row only; the outer loop goes on with
                    // the next one.
                    if (e.definitiva()) break;
                } catch (const AppError& e) {
                    FRespostaCompleta = Mascara(e.message());
                    GravaLogEcotrace(chegou ? resposta : consulta,
                                     MontaJSONErro(Mascara(TextoLegivel(e.message()))));
                    FimTentativa();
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
    // Unlike the classification, all rows go out together as one JSON array in a single request,
    // so they are accepted or refused as a whole.
    FIntegracao = tiEscalaAbate;
    exigeVinculo();
    FRecursoAPI->EscalaAbate();
    QString texto;
    int linhas = 0;
    if (ADataSet) {
        for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
            if (!texto.isEmpty()) texto += ',';
            // The invoice list is generated anew for each schedule row and embedded in that row's
            // record.
            const QString notas = GeraJSONLista(ANotaFiscalDS, CamposNotaFiscal);
            texto += GeraJSONRegistro(ADataSet, CamposEscalaAbate, notas, true);
            ++linhas;
        }
    }
    texto = texto.trimmed();
    // The comma is added before a record is generated, so a last row that yields no text would
    // leave one hanging: "a," becomes "a".
    if (texto.endsWith(',')) texto.chop(1);
    // Counts rows, not text: a null or empty dataset is logged and nothing is sent.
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
    // The pattern of the single-record operations: set the kind for the log, require a binding,
    // build the JSON without moving the dataset here, then hand it to Tentativas with failures
    // reported as false.
    FIntegracao = tiPesoResgate;
    exigeVinculo();
    FRecursoAPI->AtualizaPesoResgate();
    const QString payload = GeraJSONRegistro(ADataSet, CamposPesoResgate);
    if (payload.isEmpty()) return JSONNaoGerado(QStringLiteral("AtualizaPesoResgateMETODO"));
    return Tentativas(
        payload, [this, &payload](const QString& token) { PassoPesoResgate(token, payload); }, false);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(TDataSet* ADataSet) {
    // Same course as the operation above; the field list and the service resource are what set the
    // request apart.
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
    // Moves the dataset, so after the call it stands on its last record, the one whose
    // cancellation is sent.
    if (ADataSet) ADataSet->Last();
    const QString payload = GeraJSONRegistro(ADataSet, CamposCancelaPeso);
    if (payload.isEmpty()) return JSONNaoGerado(QStringLiteral("CancelaPesoMETODO"));
    return Tentativas(
        payload, [this, &payload](const QString& token) { PassoCancelaPeso(token, payload); }, false);
}

bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO() {
    // Works without payload and without the attempt loop: the login repeats by itself, and the
    // step then runs once with an empty body. A failed send leaves as EFalhaServico, not as a
    // false result.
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
    // Repeats attempts by itself because both login and client differ from those in Tentativas.
    // Failures are logged and end as false instead of being raised to the caller.
    FIntegracao = tiConsultaSequencialIA;
    exigeVinculo();
    FRecursoAPI->ConsultaSequencialIA();
    // Emptied first and filled only on success, so a false result never comes with an older reply.
    ARetorno.clear();
    // Only the day of the slaughter date is sent: sequence 12 on side 1 gives
    // sequenceNr=12&sideNr=1&slaughterDt= followed by the date as yyyy-MM-dd.
    const QString consulta = QStringLiteral("sequenceNr=") + ASequencia + QStringLiteral("&sideNr=") +
                             QString::number(ABanda) + QStringLiteral("&slaughterDt=") +
                             ADataAbate.toString(QStringLiteral("yyyy-MM-dd"));
    for (int tentativa = 1; tentativa <= FMaximoTentativas; ++tentativa) {
        IniciaTentativa(tentativa, FMaximoTentativas);
        try {
            const QString token = AutenticacaoExceptionEcoTraceMETODO_IA();
            PassoConsultaSequencialIA(token, consulta);
            VerificaResposta(FMSGRetorno);
            GravaLogEcotrace(consulta, FMSGRetorno);
            FimTentativa();
            ARetorno = FMSGRetorno;
            return true;
        } catch (const EFalhaServico& e) {
            FRespostaCompleta = e.textoCompleto();
            GravaLogEcotrace(consulta, e.definitiva() ? FMSGRetorno : MontaJSONErro(e.message()));
            FimTentativa();
            // A definitive refusal would be the same on every repeat, so it ends the query; other
            // failures use up the remaining attempts.
            if (e.definitiva()) return false;
        } catch (const AppError& e) {
            GravaLogEcotrace(consulta, MontaJSONErro(Mascara(TextoLegivel(e.message()))));
            FimTentativa();
        }
    }
    return false;
}
