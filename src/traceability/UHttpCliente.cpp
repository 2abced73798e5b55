#include "traceability/UHttpCliente.h"

#include "module/Settings.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <curl/curl.h>
#include <mutex>

namespace {

void iniciaCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString decodifica(const QByteArray& corpo, const QByteArray& tipoConteudo) {
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_.:-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(tipoConteudo));
    if (m.hasMatch()) {
        QStringDecoder dec(m.captured(1).toLatin1().constData());
        if (dec.isValid()) return dec.decode(corpo);
    }
    return QString::fromUtf8(corpo);
}

struct Transferencia {
    QByteArray corpo;
    QByteArray tipoConteudo;
    QString statusLine;
    qint64 limite = 0;
    bool excedeu = false;
    bool conectado = false;
    QElapsedTimer ultimaAtividade;
};

size_t aoEscrever(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<Transferencia*>(user);
    const size_t n = size * nmemb;
    t->ultimaAtividade.restart();
    if (t->corpo.size() + qint64(n) > t->limite) {
        t->excedeu = true;
        return 0; // aborts the transfer
    }
    t->corpo.append(ptr, qsizetype(n));
    return n;
}

size_t aoCabecalho(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<Transferencia*>(user);
    const size_t n = size * nmemb;
    t->ultimaAtividade.restart();
    const QByteArray linha = QByteArray(ptr, qsizetype(n)).trimmed();
    if (linha.startsWith("HTTP/")) {
        t->statusLine = QString::fromLatin1(linha);
        t->corpo.clear(); // a new response (after 1xx) starts
    } else if (linha.toLower().startsWith("content-type:")) {
        t->tipoConteudo = linha.mid(13).trimmed();
    }
    return n;
}

int aoConectar(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transferencia*>(user);
    t->conectado = true;
    t->ultimaAtividade.restart();
    return CURL_PREREQFUNC_OK;
}

QString textoErro(CURLcode rc, const char* errbuf, const QString& origem, const QString& url) {
    const QString detalhe = QString::fromUtf8(errbuf).trimmed();
    const QString d = detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detalhe;
    const QString baixo = d.toLower();
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Socket Error # 10061 Connection refused. (%1)").arg(d);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Socket Error # 11001 Host not found. (%1)").arg(d);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return QStringLiteral("Socket Error # 10054 Connection reset by peer. (%1)").arg(d);
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Connection Closed Gracefully.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Connect timed out.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral(
                   "Falha na conexão segura com o serviço: certificado do servidor não reconhecido (%1)")
            .arg(d);
    case CURLE_SSL_CONNECT_ERROR:
        // A plain-HTTP server answers the TLS greeting with text.
        if (baixo.contains(QLatin1String("wrong version number")) ||
            baixo.contains(QLatin1String("packet length too long")) ||
            baixo.contains(QLatin1String("http request")))
            return QStringLiteral("O servidor %1 não respondeu com conexão segura (HTTPS): confira se o "
                                  "endereço do serviço deve começar com http:// (%2)")
                .arg(origem, d);
        if (baixo.contains(QLatin1String("certificate")))
            return QStringLiteral(
                       "Falha na conexão segura com o serviço: certificado do servidor não reconhecido (%1)")
                .arg(d);
        return QStringLiteral("Falha na conexão segura com o serviço (%1)").arg(d);
    case CURLE_UNSUPPORTED_PROTOCOL: // the URL was checked before: here the reply is at fault
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("O servidor %1 respondeu algo que não é HTTP: confira o endereço e a porta do "
                              "serviço (%2)")
            .arg(origem, d);
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("URL inválida: %1").arg(url);
    default:
        return d;
    }
}

bool temControle(const QByteArray& b) {
    for (char c : b)
        if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

// A URL curl would refuse, or one that is not http(s), is a configuration fault
// and is reported as such before any traffic.
void verificaUrl(const QString& url) {
    const QByteArray b = url.toUtf8();
    const auto invalida = [&url] { return EHttpConfiguracao(QStringLiteral("URL inválida: %1").arg(url)); };
    if (temControle(b)) throw invalida();
    CURLU* u = curl_url();
    if (!u) throw invalida();
    const CURLUcode rc = curl_url_set(u, CURLUPART_URL, b.constData(), 0);
    char* esquema = nullptr;
    if (rc == CURLUE_OK) curl_url_get(u, CURLUPART_SCHEME, &esquema, 0);
    const QString e = esquema ? QString::fromLatin1(esquema).toLower() : QString();
    curl_free(esquema);
    curl_url_cleanup(u);
    if (rc != CURLUE_OK || (e != QLatin1String("http") && e != QLatin1String("https"))) throw invalida();
}

} // namespace

QString EHttpProtocolo::bodyText() const {
    return decodifica(corpo, tipo);
}

QString THttpResposta::texto() const {
    return decodifica(corpo, tipoConteudo);
}

THttpCliente::THttpCliente() {
    iniciaCurl();
    if (Settings::loaded()) ArquivoCA = Settings::text(QStringLiteral("ecotrace/ca_file"));
}

void THttpCliente::DefinePrazo(int ms) {
    prazoMs = ms;
    prazo = QDeadlineTimer(ms);
}

void THttpCliente::LimpaPrazo() {
    prazoMs = 0;
    prazo = QDeadlineTimer(QDeadlineTimer::Forever);
}

void THttpCliente::AdicionaHeader(const QByteArray& nome, const QByteArray& valor) {
    if (nome.isEmpty() || temControle(nome) || nome.contains(':') || temControle(valor))
        throw AppError(
            QStringLiteral("Cabeçalho HTTP \"%1\" recusado: contém quebra de linha ou caractere de "
                           "controle.")
                .arg(QString::fromLatin1(nome.left(64)).remove(QRegularExpression("[\\x00-\\x1f]"))));
    headers.append({nome, valor});
}

QString THttpCliente::ResolveUrl(const QString& url) const {
    if (url.contains(QLatin1String("://"))) return url;
    if (ultimaOrigem.isEmpty()) throw EHttpConfiguracao(QStringLiteral("URL sem servidor: %1").arg(url));
    return ultimaOrigem + (url.startsWith('/') ? url : '/' + url);
}

THttpResposta THttpCliente::Executa(const QString& metodo, const QString& urlPedida,
                                    const QByteArray& corpo) {
    const QString url = ResolveUrl(urlPedida);
    verificaUrl(url);
    {
        static const QRegularExpression origem(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/?#]*)"));
        const auto m = origem.match(url);
        if (m.hasMatch()) ultimaOrigem = m.captured(1);
    }
    Metodo = metodo;
    ultimaUrl = url;
    const QString tempoEsgotado =
        QStringLiteral("Tempo esgotado: o serviço não respondeu por completo em %1 ms.").arg(prazoMs);
    if (!prazo.isForever() && prazo.hasExpired()) throw EHttpTransporte(tempoEsgotado);

    CURL* h = curl_easy_init();
    if (!h) throw EHttpTransporte(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    CURLM* multi = curl_multi_init();
    curl_slist* lista = nullptr;
    struct Libera {
        CURL* h;
        CURLM* m;
        curl_slist** l;
        ~Libera() {
            curl_multi_remove_handle(m, h);
            curl_easy_cleanup(h);
            curl_multi_cleanup(m);
            curl_slist_free_all(*l);
        }
    } libera{h, multi, &lista};

    Transferencia t;
    t.limite = TamanhoMaximoResposta;
    t.ultimaAtividade.start();
    char errbuf[CURL_ERROR_SIZE] = {0};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray metodoBytes = metodo.toUpper().toLatin1();

    long conectar = long(ConnectTimeout);
    if (!prazo.isForever()) {
        const long resta = long(qMax<qint64>(1, prazo.remainingTime()));
        conectar = qMin(conectar, resta);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, resta);
    }
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, conectar);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = ArquivoCA.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, aoEscrever);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, aoCabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, aoConectar);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &t);

    if (metodoBytes == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, corpo.constData());
        if (metodoBytes != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, metodoBytes.constData());
    }
    for (const auto& hd : headers)
        lista = curl_slist_append(lista, (hd.first + ": " + hd.second).constData());
    lista = curl_slist_append(lista, "Expect:"); // no 100-continue round trip
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, lista);

    curl_multi_add_handle(multi, h);
    enum { Nada, Silencio, Prazo } parou = Nada;
    int rodando = 1;
    while (rodando) {
        CURLMcode mc = curl_multi_perform(multi, &rodando);
        if (mc != CURLM_OK) break;
        if (!rodando) break;
        if (!prazo.isForever() && prazo.hasExpired()) {
            parou = Prazo;
            break;
        }
        if (t.conectado && t.ultimaAtividade.elapsed() > ReadTimeout) {
            parou = Silencio;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }
    // Once connected the request goes out at once: from then on its fate at the server is unknown.
    if (parou == Prazo) throw EHttpTransporte(tempoEsgotado, t.conectado);
    if (parou == Silencio) throw EHttpTransporte(QStringLiteral("Read timed out."), true);

    CURLcode rc = CURLE_OK;
    int restantes = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &restantes))
        if (msg->msg == CURLMSG_DONE) rc = msg->data.result;
    if (t.excedeu)
        throw EHttpTransporte(
            QStringLiteral("Resposta do serviço maior que o limite de %1 bytes.").arg(TamanhoMaximoResposta),
            true);
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        // Once connected, curl's only time-out is the deadline's remaining time: its timer can fire
        // a moment before the deadline's own check does, and it is the same time-out.
        if (!prazo.isForever() && (prazo.hasExpired() || t.conectado))
            throw EHttpTransporte(tempoEsgotado, t.conectado);
        if (t.conectado) throw EHttpTransporte(QStringLiteral("Read timed out."), true);
    }
    if (rc != CURLE_OK) throw EHttpTransporte(textoErro(rc, errbuf, ultimaOrigem, url), t.conectado);

    THttpResposta r;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    r.status = int(status);
    r.statusLine = t.statusLine;
    r.corpo = t.corpo;
    r.tipoConteudo = t.tipoConteudo;
    return r;
}

QString THttpCliente::enviaComStatus(const QString& metodo, const QString& url, const QByteArray& corpo) {
    const THttpResposta r = Executa(metodo, url, corpo);
    if (r.status < 200 || r.status > 299)
        throw EHttpProtocolo(r.statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(r.status) : r.statusLine,
                             r.status, r.corpo, r.tipoConteudo);
    return r.texto();
}

QString THttpCliente::Get(const QString& url) {
    return enviaComStatus(QStringLiteral("GET"), url, QByteArray());
}
QString THttpCliente::Post(const QString& url, const QByteArray& corpo) {
    return enviaComStatus(QStringLiteral("POST"), url, corpo);
}
QString THttpCliente::Put(const QString& url, const QByteArray& corpo) {
    return enviaComStatus(QStringLiteral("PUT"), url, corpo);
}
