#pragma once
#include "module/Errors.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QString>

// The server answered with an error status; the body is kept for the caller.
class EHttpProtocolo : public AppError {
public:
    EHttpProtocolo(const QString& statusLine, int status, const QByteArray& body,
                   const QByteArray& contentType)
        : AppError(statusLine), codigo(status), corpo(body), tipo(contentType) {}
    int status() const { return codigo; }
    const QByteArray& body() const { return corpo; }
    // The body decoded with the reply's character set.
    QString bodyText() const;

private:
    int codigo;
    QByteArray corpo, tipo;
};

// No usable reply: refused or dropped connection, unknown host, time-out,
// certificate refused, reply too large. Network failures carry "Socket Error".
// enviado: the connection was up when the request was to go out, so the
// server may have read it and acted on it; false when nothing can have
// reached it (refused, unknown host, no connection, TLS refused).
class EHttpTransporte : public AppError {
public:
    explicit EHttpTransporte(const QString& mensagem, bool enviado = false)
        : AppError(mensagem), saiu(enviado) {}
    bool enviado() const { return saiu; }

private:
    bool saiu;
};

// The request cannot be made as configured (a URL that is not one, no server).
class EHttpConfiguracao : public AppError {
public:
    using AppError::AppError;
};

struct THttpResposta {
    int status = 0;
    QString statusLine;
    QByteArray corpo;
    QByteArray tipoConteudo;
    QString texto() const; // decoded with the reply's character set (UTF-8 by default)
};

// Blocking HTTP/HTTPS client on libcurl. Connect and read time-outs (the read
// time-out is the longest silence once connected) and, when set, a deadline
// that bounds everything a request does (connect, send, the whole reply), so a
// server that trickles its answer cannot hold the caller. HTTPS verifies the
// server against the system trust store or the CA file of the module settings
// ("ecotrace/ca_file"). A path without scheme and host goes to the server of
// the previous request, as a browser-style client does.
class THttpCliente {
public:
    THttpCliente();

    int ConnectTimeout = 1000; // ms
    int ReadTimeout = 1000;    // ms
    qint64 TamanhoMaximoResposta = 8 * 1024 * 1024;
    QString ArquivoCA; // empty: system trust store
    // Method of the last request sent (Get/Post/Put set it); the caller may set it.
    QString Metodo = QStringLiteral("GET");

    // Every request until LimpaPrazo ends by this deadline (ms from now).
    void DefinePrazo(int ms);
    void LimpaPrazo();

    void LimpaHeaders() { headers.clear(); }
    // A name or value holding a line break or another control character would
    // add headers of its own: refused with AppError (the value is not shown).
    void AdicionaHeader(const QByteArray& nome, const QByteArray& valor);
    const QList<QPair<QByteArray, QByteArray>>& Headers() const { return headers; }

    // Status outside 2xx raises EHttpProtocolo; the reply text is returned.
    QString Get(const QString& url);
    QString Post(const QString& url, const QByteArray& corpo);
    QString Put(const QString& url, const QByteArray& corpo);

    // Sends one request and returns whatever status came back.
    THttpResposta Executa(const QString& metodo, const QString& url, const QByteArray& corpo);

    // The URL a request to url goes to.
    QString ResolveUrl(const QString& url) const;
    // The URL of the last request sent (for logs; query strings included).
    QString UltimaUrl() const { return ultimaUrl; }

private:
    QString enviaComStatus(const QString& metodo, const QString& url, const QByteArray& corpo);
    QList<QPair<QByteArray, QByteArray>> headers;
    QString ultimaOrigem; // scheme://host[:port] of the previous request
    QString ultimaUrl;
    QDeadlineTimer prazo{QDeadlineTimer::Forever};
    int prazoMs = 0;
};
