#pragma once
#include "module/Errors.h"

#include <QByteArray>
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
class EHttpTransporte : public AppError {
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
// time-out is the longest silence once connected); HTTPS verifies the server
// against the system trust store or the CA file of the module settings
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

    void LimpaHeaders() { headers.clear(); }
    void AdicionaHeader(const QByteArray& nome, const QByteArray& valor) { headers.append({nome, valor}); }
    const QList<QPair<QByteArray, QByteArray>>& Headers() const { return headers; }

    // Status outside 2xx raises EHttpProtocolo; the reply text is returned.
    QString Get(const QString& url);
    QString Post(const QString& url, const QByteArray& corpo);
    QString Put(const QString& url, const QByteArray& corpo);

    // Sends one request and returns whatever status came back.
    THttpResposta Executa(const QString& metodo, const QString& url, const QByteArray& corpo);

    // The URL a request to url goes to.
    QString ResolveUrl(const QString& url) const;

private:
    QString enviaComStatus(const QString& metodo, const QString& url, const QByteArray& corpo);
    QList<QPair<QByteArray, QByteArray>> headers;
    QString ultimaOrigem; // scheme://host[:port] of the previous request
};
