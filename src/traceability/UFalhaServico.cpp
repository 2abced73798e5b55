#include "traceability/UFalhaServico.h"

#include <QRegularExpression>

TTipoFalha TipoFalhaDoStatus(int status) {
    if (status >= 400 && status < 500 && status != 408 && status != 429) return TTipoFalha::Recusa;
    return TTipoFalha::Inacessivel;
}

namespace {

bool pareceHtml(const QString& t) {
    const QString inicio = t.left(512).trimmed().toLower();
    return inicio.startsWith(QLatin1String("<!doctype html")) || inicio.startsWith(QLatin1String("<html")) ||
           inicio.contains(QLatin1String("<head")) || inicio.contains(QLatin1String("<body"));
}

QString semMarcacao(const QString& html) {
    static const QRegularExpression blocos(QStringLiteral("<(script|style)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression titulo(QStringLiteral("<title[^>]*>(.*?)</title\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression marca(QStringLiteral("<[^>]*>"));
    QString t = html;
    QString tit;
    const auto m = titulo.match(t);
    if (m.hasMatch()) {
        tit = m.captured(1);
        t.remove(m.capturedStart(0), m.capturedLength(0));
    }
    t.remove(blocos);
    t.replace(marca, QStringLiteral(" "));
    QString r = tit.isEmpty() ? t : tit + QStringLiteral(": ") + t;
    r.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    r.replace(QLatin1String("&lt;"), QLatin1String("<"));
    r.replace(QLatin1String("&gt;"), QLatin1String(">"));
    r.replace(QLatin1String("&quot;"), QLatin1String("\""));
    r.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return r;
}

} // namespace

QString TextoLegivel(const QString& texto, int limite) {
    static const QRegularExpression brancos(QStringLiteral("\\s+"));
    QString t = pareceHtml(texto) ? semMarcacao(texto) : texto;
    if (t.size() > limite || pareceHtml(texto)) t = t.replace(brancos, QStringLiteral(" ")).trimmed();
    if (limite <= 0) return QString();
    if (t.size() <= limite) return t;
    // Room for the ellipsis, without splitting a surrogate pair.
    int corte = limite - 1;
    if (corte > 0 && t.at(corte - 1).isHighSurrogate()) --corte;
    return t.left(corte) + QChar(0x2026);
}
