/*
 * Picks single values out of NAME=VALUE lines; parse calls valueOf once per name, each call
 * scanning from the top.
 */
#include "module/ConnectionText.h"

#include <QRegularExpression>

QString ConnectionText::valueOf(const QString& text, const QString& name, bool* found) {
    // CRLF is tried first, so it splits as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(breaks);
    for (const QString& line : lines) {
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (found) *found = true;
            return line.mid(eq + 1);
        }
    }
    if (found) *found = false;
    return QString();
}

ConnectionText ConnectionText::parse(const QString& text) {
    ConnectionText c;
    c.serverName = valueOf(text, QStringLiteral("SERVER NAME"));
    c.userName = valueOf(text, QStringLiteral("USER NAME"));
    c.password = valueOf(text, QStringLiteral("PASSWORD"));
    c.defaultCompany = valueOf(text, QStringLiteral("DEFAULT COMPANY"), &c.hasDefaultCompany);
    // A DEFAULT COMPANY line with nothing after the "=" counts as not given.
    if (c.defaultCompany.isEmpty()) c.hasDefaultCompany = false;
    return c;
}
