#include "module/Mascara.h"

#include <QRegularExpression>

namespace {

// Both cases of each hex digit: escapes are written in either.
QString hexPadrao(uint valor, int digitos) {
    const QString h = QString::number(valor, 16).rightJustified(digitos, '0');
    QString p;
    for (QChar c : h)
        p += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
    return p;
}

// Every way one character can be written in the texts we mask. A run of
// backslashes stands for one escape at any nesting depth.
QString padraoDoCaractere(char32_t cp) {
    const QString bs = QStringLiteral("\\\\+");
    QStringList alt;
    const QString literal = QString::fromUcs4(&cp, 1);
    alt << QRegularExpression::escape(literal);
    if (cp < 0x10000) {
        alt << bs + "u" + hexPadrao(cp, 4);
    } else {
        // A surrogate pair.
        alt << bs + "u" + hexPadrao(literal.at(0).unicode(), 4) + bs + "u" +
                   hexPadrao(literal.at(1).unicode(), 4);
    }
    switch (cp) {
    case '"':
        alt << bs + "\"" << QStringLiteral("&quot;");
        break;
    case '\\':
        alt << bs;
        break;
    case '/':
        alt << bs + "/";
        break;
    case '\b':
        alt << bs + "b";
        break;
    case '\f':
        alt << bs + "f";
        break;
    case '\n':
        alt << bs + "n";
        break;
    case '\r':
        alt << bs + "r";
        break;
    case '\t':
        alt << bs + "t";
        break;
    case ' ':
        alt << QStringLiteral("\\+");
        break;
    case '&':
        alt << QStringLiteral("&amp;");
        break;
    case '<':
        alt << QStringLiteral("&lt;");
        break;
    case '>':
        alt << QStringLiteral("&gt;");
        break;
    case '\'':
        alt << QStringLiteral("&apos;");
        break;
    default:
        break;
    }
    QString pct;
    for (char b : literal.toUtf8())
        pct += '%' + hexPadrao(uchar(b), 2);
    alt << pct;
    alt << QStringLiteral("&#0*%1;").arg(uint(cp)) << QStringLiteral("&#[xX]0*%1;").arg(hexPadrao(cp, 1));
    return QStringLiteral("(?:") + alt.join('|') + ')';
}

} // namespace

QString MascaraSegredos(const QString& texto, const QStringList& segredos) {
    QString r = texto;
    for (const QString& s : segredos) {
        if (s.isEmpty()) continue;
        if (!r.contains(s)) {
            // Cheap exit: no escape of any kind in the text, so only the plain form could match.
            if (!r.contains('\\') && !r.contains('%') && !r.contains('&') && !r.contains('+')) continue;
        }
        // A run of backslashes in the secret is one element (at least as many backslashes, or
        // as many escaped ones): one `\\+` per backslash makes the engine try every split of
        // a long run, and past its backtracking limit it matches nothing at all.
        QString padrao;
        const QList<uint> cps = s.toUcs4();
        for (qsizetype i = 0; i < cps.size();) {
            if (cps[i] != '\\') {
                padrao += padraoDoCaractere(cps[i++]);
                continue;
            }
            qsizetype k = 0;
            while (i < cps.size() && cps[i] == '\\') {
                ++k;
                ++i;
            }
            const QString vezes = QStringLiteral("{") + QString::number(k) + QStringLiteral(",}");
            padrao += QStringLiteral("(?:\\\\") + vezes +
                      QStringLiteral("|(?:%5[cC]|&#0*92;|&#[xX]0*5[cC];|\\\\+u005[cC])") + vezes + ')';
        }
        r.replace(QRegularExpression(padrao), QStringLiteral("****"));
        // Whatever the engine made of it, the plain form never stays.
        for (int n = 0; n < 8 && r.contains(s); ++n)
            r.replace(s, QStringLiteral("****"));
    }
    return r;
}
