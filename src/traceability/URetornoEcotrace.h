#pragma once
// How the client reads the traceability service's replies: members as text, the error text of a
// refused request, whether a reply says "success" false and in which words. Pure functions of the reply text,
// so they can be checked with any reply a server might send.
#include "traceability/UHttpCliente.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <initializer_list>

namespace RetornoEcotrace {

// Text form of a reply member: strings as they are, numbers as digits, booleans as true/false,
// objects and arrays as JSON; absent gives "".
QString textoJson(const QJsonValue& v);
// True when the text is one JSON object (then in o).
bool leObjeto(const QString& texto, QJsonObject& o);
// A transport failure whose text names a socket error reads "Socket Error - Servidor não Localizado".
QString mensagemSocket(const QString& texto);
// The error text of an HTTP error reply: the first of the members found in its JSON body, else
// the body itself, else (empty body) the status line.
QString mensagemDoCorpo(const EHttpProtocolo& e, std::initializer_list<const char*> membros);
// "success" false, as the log reads it (boolean or text).
bool sucessoFalso(const QJsonObject& o);
// The service's own words in a reply object ("msg", "error", "message" or "code"), else texto.
QString mensagemDoObjeto(const QJsonObject& o, const QString& texto);

} // namespace RetornoEcotrace
