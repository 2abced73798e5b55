#pragma once
#include <QString>
#include <QStringList>

enum class SqlDialectKind { Oracle, PostgreSQL };

// A statement ready for the driver: the text plus the bind names in the order
// their placeholders appear (PostgreSQL gets $1, $2…; a name used twice shares
// one number).
struct PreparedSql {
    QString text;
    QStringList bindNames; // as written, one entry per distinct placeholder number
};

// Statements are written once in the plants' Oracle SQL. For PostgreSQL the few
// Oracle-only forms are rewritten token by token, outside literals and comments.
class SqlDialect {
public:
    // Oracle text → text for the dialect, binds still named (":name").
    static QString translate(const QString& oracleSql, SqlDialectKind kind);
    // Oracle text → driver text with positional binds for PostgreSQL, named for Oracle.
    static PreparedSql prepare(const QString& oracleSql, SqlDialectKind kind, bool translate = true);
    // Names of the binds exactly as written (first appearance order, no
    // repeats). Literals, quoted names, comments and "::" hold none.
    static QStringList bindNames(const QString& sql);
    // Every placeholder occurrence, in order, names as written.
    static QStringList placeholders(const QString& sql);
    // True for an anonymous PL/SQL block (BEGIN … or DECLARE …), where Oracle
    // counts a repeated placeholder once while Qt's driver binds each occurrence.
    static bool isPlsqlBlock(const QString& sql);
    // Names of the result columns written as quoted identifiers, without quotes.
    static QStringList quotedNames(const QString& sql);
    // The row-limiting clause of a statement ("FETCH FIRST", "FETCH NEXT", "OFFSET … ROWS",
    // "LIMIT"), as written, outside literals and comments; empty when there is none. Oracle
    // takes the first two only from 12c and never LIMIT; the module runs on 11g.
    static QString rowLimitClause(const QString& sql);
};
