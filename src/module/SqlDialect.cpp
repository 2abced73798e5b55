#include "module/SqlDialect.h"

#include "module/Errors.h"

#include <QRegularExpression>
#include <vector>

namespace {

enum class Tok { Space, Comment, String, QuotedIdent, Bind, Word, Number, Symbol };

struct Token {
    Tok kind;
    QString text;
};

bool isWordStart(QChar c) {
    return c.isLetter() || c == '_';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#';
}

// Placeholder names as Qt's drivers read them: [A-Za-z0-9_].
bool isBindChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Splits a statement into tokens; dotted names (a.b.c) stay one Word token.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Tok::Space, s.mid(start, i - start)});
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            out.push_back({Tok::Comment, s.mid(start, i - start)});
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            int end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out.push_back({Tok::Comment, s.mid(start, i - start)});
        } else if (c == '\'') {
            ++i;
            while (i < n) {
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Tok::String, s.mid(start, i - start)});
        } else if (c == '"') {
            ++i;
            while (i < n && s[i] != '"')
                ++i;
            if (i < n) ++i;
            out.push_back({Tok::QuotedIdent, s.mid(start, i - start)});
        } else if (c == ':' && i + 1 < n && isBindChar(s[i + 1]) && (i == 0 || s[i - 1] != ':')) {
            ++i;
            while (i < n && isBindChar(s[i]))
                ++i;
            out.push_back({Tok::Bind, s.mid(start, i - start)});
        } else if (isWordStart(c)) {
            while (i < n) {
                while (i < n && isWordChar(s[i]))
                    ++i;
                if (i + 1 < n && s[i] == '.' && isWordStart(s[i + 1])) {
                    ++i;
                    continue;
                }
                break;
            }
            out.push_back({Tok::Word, s.mid(start, i - start)});
        } else if (c.isDigit()) {
            while (i < n && (s[i].isDigit() || s[i] == '.'))
                ++i;
            out.push_back({Tok::Number, s.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Tok::Symbol, QString(c)});
        }
    }
    return out;
}

bool significant(const Token& t) {
    return t.kind != Tok::Space && t.kind != Tok::Comment;
}

int nextSignificant(const std::vector<Token>& t, int from) {
    for (int i = from; i < int(t.size()); ++i)
        if (significant(t[i])) return i;
    return -1;
}

bool wordIs(const Token& t, const char* w) {
    return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

QString join(const std::vector<Token>& t, int from = 0, int to = -1) {
    QString r;
    if (to < 0) to = int(t.size());
    for (int i = from; i < to; ++i)
        r += t[i].text;
    return r;
}

// "BEGIN <one call or DML>; END;" → the call (as a SELECT) or the DML itself.
bool unwrapBlock(std::vector<Token>& toks) {
    const int b = nextSignificant(toks, 0);
    if (b < 0 || !wordIs(toks[b], "BEGIN")) return false;
    // Find the last significant tokens: END [;]
    int last = -1;
    for (int i = int(toks.size()) - 1; i >= 0; --i)
        if (significant(toks[i])) {
            last = i;
            break;
        }
    if (last < 0) return false;
    int endTok = last;
    if (toks[endTok].kind == Tok::Symbol && toks[endTok].text == ";") {
        endTok = -1;
        for (int i = last - 1; i > b; --i)
            if (significant(toks[i])) {
                endTok = i;
                break;
            }
    }
    if (endTok < 0 || !wordIs(toks[endTok], "END")) return false;
    // Body: tokens between BEGIN and END, without its trailing ";".
    int bodyEnd = endTok;
    int semi = -1;
    for (int i = endTok - 1; i > b; --i)
        if (significant(toks[i])) {
            if (toks[i].kind == Tok::Symbol && toks[i].text == ";") semi = i;
            break;
        }
    if (semi >= 0) bodyEnd = semi;
    for (int i = b + 1; i < bodyEnd; ++i)
        if (toks[i].kind == Tok::Symbol && toks[i].text == ";")
            throw AppError(QStringLiteral("Bloco com mais de um comando não tem tradução: ") + join(toks));
    const int first = nextSignificant(toks, b + 1);
    if (first < 0 || first >= bodyEnd) return false;
    std::vector<Token> body(toks.begin() + first, toks.begin() + bodyEnd);
    while (!body.empty() && body.back().kind == Tok::Space)
        body.pop_back();
    static const char* dml[] = {"INSERT", "UPDATE", "DELETE", "MERGE", "SELECT", "WITH"};
    bool isDml = false;
    for (const char* w : dml)
        isDml = isDml || wordIs(body.front(), w);
    std::vector<Token> out(toks.begin(), toks.begin() + b); // leading comments survive
    if (!isDml) {
        out.push_back({Tok::Word, QStringLiteral("SELECT")});
        out.push_back({Tok::Space, QStringLiteral(" ")});
        // A routine called without arguments still needs its parentheses.
        const int nx = nextSignificant(body, 1);
        if (body.front().kind == Tok::Word && body.front().text.count('.') < 2 &&
            (nx < 0 || !(body[nx].kind == Tok::Symbol && body[nx].text == "(")))
            body.insert(body.begin() + 1, Token{Tok::Symbol, QStringLiteral("()")});
    }
    out.insert(out.end(), body.begin(), body.end());
    toks = std::move(out);
    return true;
}

// PostgreSQL wants a name on every sub-query in FROM; Oracle does not.
void aliasSubqueries(std::vector<Token>& toks) {
    static const QStringList follows = {"WHERE",     "ORDER",  "GROUP", "HAVING",  "UNION", "MINUS",
                                        "INTERSECT", "EXCEPT", "FETCH", "CONNECT", "START", "JOIN",
                                        "LEFT",      "RIGHT",  "INNER", "FULL",    "CROSS", "OFFSET",
                                        "LIMIT",     "FOR",    "ON",    "USING",   "WINDOW"};
    int made = 0;
    for (int i = 0; i < int(toks.size()); ++i) {
        if (!(toks[i].kind == Tok::Symbol && toks[i].text == "(")) continue;
        int prev = -1;
        for (int k = i - 1; k >= 0; --k)
            if (significant(toks[k])) {
                prev = k;
                break;
            }
        if (prev < 0 || !(wordIs(toks[prev], "FROM") || wordIs(toks[prev], "JOIN"))) continue;
        const int first = nextSignificant(toks, i + 1);
        if (first < 0 || !(wordIs(toks[first], "SELECT") || wordIs(toks[first], "WITH"))) continue;
        int depth = 0, close = -1;
        for (int k = i; k < int(toks.size()); ++k) {
            if (toks[k].kind != Tok::Symbol) continue;
            if (toks[k].text == "(") ++depth;
            if (toks[k].text == ")" && --depth == 0) {
                close = k;
                break;
            }
        }
        if (close < 0) return;
        const int nx = nextSignificant(toks, close + 1);
        const bool named =
            nx >= 0 && (toks[nx].kind == Tok::QuotedIdent ||
                        (toks[nx].kind == Tok::Word && !follows.contains(toks[nx].text.toUpper())));
        if (named) continue;
        toks.insert(toks.begin() + close + 1, Token{Tok::Word, QStringLiteral(" Q_SUB%1").arg(++made)});
    }
}

int prevSignificant(const std::vector<Token>& t, int from) {
    for (int i = from; i >= 0; --i)
        if (significant(t[i])) return i;
    return -1;
}

bool symbolIs(const std::vector<Token>& t, int i, const char* s) {
    return i >= 0 && i < int(t.size()) && t[i].kind == Tok::Symbol && t[i].text == QLatin1String(s);
}

// Oracle's '' is NULL. A '' joined with || stays: Oracle's || skips NULLs, and
// PostgreSQL's NULL || x would lose x.
bool emptyLiteralIsNull(const std::vector<Token>& toks, int i) {
    if (toks[i].kind != Tok::String || toks[i].text != QLatin1String("''")) return false;
    return !symbolIs(toks, prevSignificant(toks, i - 1), "|") &&
           !symbolIs(toks, nextSignificant(toks, i + 1), "|");
}

void rewriteForPostgres(std::vector<Token>& toks) {
    unwrapBlock(toks);
    aliasSubqueries(toks);
    for (int i = 0; i < int(toks.size()); ++i)
        if (emptyLiteralIsNull(toks, i)) toks[i] = {Tok::Word, QStringLiteral("NULL")};
    std::vector<Token> out;
    out.reserve(toks.size());
    for (int i = 0; i < int(toks.size()); ++i) {
        Token t = toks[i];
        if (t.kind != Tok::Word) {
            out.push_back(t);
            continue;
        }
        QStringList parts = t.text.split('.');
        const QString lastUp = parts.last().toUpper();
        if ((lastUp == "NEXTVAL" || lastUp == "CURRVAL") && parts.size() >= 2) {
            parts.removeLast();
            out.push_back({Tok::Word, lastUp.toLower() + "('" + parts.join('.') + "')"});
            continue;
        }
        if (parts.size() == 3) {
            // SCHEMA.PACKAGE.ROUTINE: each package is a schema of its own.
            QString call = parts[1] + "." + parts[2];
            const int nx = nextSignificant(toks, i + 1);
            if (nx < 0 || !(toks[nx].kind == Tok::Symbol && toks[nx].text == "(")) call += "()";
            out.push_back({Tok::Word, call});
            continue;
        }
        if (t.text.compare(QLatin1String("SYSDATE"), Qt::CaseInsensitive) == 0) {
            out.push_back({Tok::Word, QStringLiteral("LOCALTIMESTAMP(0)")});
            continue;
        }
        if (wordIs(t, "MINUS")) {
            out.push_back({Tok::Word, QStringLiteral("EXCEPT")});
            continue;
        }
        if (wordIs(t, "DELETE")) {
            out.push_back(t);
            const int nx = nextSignificant(toks, i + 1);
            if (nx >= 0 && toks[nx].kind == Tok::Word && !wordIs(toks[nx], "FROM")) {
                out.push_back({Tok::Space, QStringLiteral(" ")});
                out.push_back({Tok::Word, QStringLiteral("FROM")});
            }
            continue;
        }
        if (wordIs(t, "IDENTIFIED")) {
            // SET ROLE x IDENTIFIED BY secret: PostgreSQL roles carry no password.
            const int first = nextSignificant(toks, 0);
            if (first >= 0 && wordIs(toks[first], "SET")) {
                while (!out.empty() && out.back().kind == Tok::Space)
                    out.pop_back();
                return void(toks = std::move(out));
            }
        }
        out.push_back(t);
    }
    toks = std::move(out);
}

// Qt's drivers look for ":name" in comments too and would count a placeholder
// the server never sees; a blank after the colon keeps the comment's meaning.
void quietComments(std::vector<Token>& toks) {
    static const QRegularExpression colon(QStringLiteral(":(?=[A-Za-z0-9_])"));
    for (auto& t : toks)
        if (t.kind == Tok::Comment && t.text.contains(':')) t.text.replace(colon, QStringLiteral(": "));
}

} // namespace

QString SqlDialect::translate(const QString& oracleSql, SqlDialectKind kind) {
    if (kind == SqlDialectKind::Oracle) return oracleSql;
    auto toks = tokenize(oracleSql);
    rewriteForPostgres(toks);
    return join(toks);
}

PreparedSql SqlDialect::prepare(const QString& oracleSql, SqlDialectKind kind, bool translate) {
    PreparedSql r;
    auto toks = tokenize(oracleSql);
    quietComments(toks);
    if (kind == SqlDialectKind::Oracle) {
        r.text = join(toks);
        r.bindNames = bindNames(oracleSql);
        return r;
    }
    if (translate) rewriteForPostgres(toks);
    for (auto& t : toks) {
        if (t.kind != Tok::Bind) continue;
        const QString name = t.text.mid(1);
        int idx = r.bindNames.indexOf(name);
        if (idx < 0) {
            r.bindNames << name;
            idx = r.bindNames.size() - 1;
        }
        t.text = "$" + QString::number(idx + 1);
    }
    r.text = join(toks);
    return r;
}

QStringList SqlDialect::placeholders(const QString& sql) {
    QStringList names;
    for (const auto& t : tokenize(sql))
        if (t.kind == Tok::Bind) names << t.text.mid(1);
    return names;
}

QStringList SqlDialect::bindNames(const QString& sql) {
    QStringList names = placeholders(sql);
    names.removeDuplicates();
    return names;
}

bool SqlDialect::isPlsqlBlock(const QString& sql) {
    const auto toks = tokenize(sql);
    const int first = nextSignificant(toks, 0);
    return first >= 0 && (wordIs(toks[first], "BEGIN") || wordIs(toks[first], "DECLARE"));
}

QStringList SqlDialect::quotedNames(const QString& sql) {
    QStringList names;
    for (const auto& t : tokenize(sql))
        if (t.kind == Tok::QuotedIdent && t.text.size() >= 2 && t.text.endsWith('"')) {
            const QString n = t.text.mid(1, t.text.size() - 2);
            if (!names.contains(n)) names << n;
        }
    return names;
}

QString SqlDialect::rowLimitClause(const QString& sql) {
    const auto toks = tokenize(sql);
    for (int i = nextSignificant(toks, 0); i >= 0; i = nextSignificant(toks, i + 1)) {
        const int j = nextSignificant(toks, i + 1);
        if (j < 0) break;
        const Token& a = toks[size_t(i)];
        const Token& b = toks[size_t(j)];
        const bool limite =
            (wordIs(a, "FETCH") && (wordIs(b, "FIRST") || wordIs(b, "NEXT"))) ||
            (wordIs(a, "LIMIT") && (b.kind == Tok::Number || b.kind == Tok::Bind || wordIs(b, "ALL")));
        if (limite) return a.text + ' ' + b.text;
        if (wordIs(a, "OFFSET") && (b.kind == Tok::Number || b.kind == Tok::Bind)) {
            const int k = nextSignificant(toks, j + 1);
            if (k >= 0 && (wordIs(toks[size_t(k)], "ROW") || wordIs(toks[size_t(k)], "ROWS")))
                return a.text + ' ' + b.text + ' ' + toks[size_t(k)].text;
        }
    }
    return QString();
}
