#include "traceability/URetornoEcotrace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace RetornoEcotrace {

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
    static const QString SocketError = QStringLiteral("Socket Error - Servidor não Localizado");
    return texto.toUpper().contains(QLatin1String("SOCKET ERROR")) ? SocketError : texto;
}

QString mensagemDoCorpo(const EHttpProtocolo& e, std::initializer_list<const char*> membros) {
    const QString corpo = e.bodyText();
    QJsonObject o;
    if (leObjeto(corpo, o))
        for (const char* m : membros)
            if (o.contains(QLatin1String(m))) return textoJson(o.value(QLatin1String(m)));
    // An empty body would leave the operator without any text: use the status line.
    return corpo.trimmed().isEmpty() ? e.message() : corpo;
}

bool sucessoFalso(const QJsonObject& o) {
    return o.contains(QStringLiteral("success")) && textoJson(o.value(QStringLiteral("success"))) == "false";
}

QString mensagemDoObjeto(const QJsonObject& o, const QString& texto) {
    for (const char* m : {"msg", "error", "message", "code"})
        if (o.contains(QLatin1String(m))) return textoJson(o.value(QLatin1String(m)));
    return texto;
}

} // namespace RetornoEcotrace
