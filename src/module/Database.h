#pragma once
#include "module/Errors.h"
#include "module/Nullable.h"
#include "module/SqlDialect.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <version>
#ifdef __cpp_lib_source_location
#include <source_location>
#endif
#include <vector>

class QSqlQuery;

// One database connection of the module: named parameters, the session
// preparation after every connect, transactions and automatic reconnection.
class Database {
public:
    explicit Database(const QString& connectionName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Qt driver name: "QPSQL" (PostgreSQL) or "QOCI" (Oracle).
    void setDriver(const QString& qtDriver);
    QString driver() const { return drv; }
    SqlDialectKind dialect() const;

    // Connection parameters by name ("DATABASE", "USER_NAME", "PASSWORD",
    // "DEFAULT COMPANY", …); names are kept as given and matched exactly.
    void setParam(const QString& name, const QString& value) { prm[name] = value; }
    void removeParam(const QString& name) { prm.remove(name); }
    bool hasParam(const QString& name) const { return prm.contains(name); }
    QString param(const QString& name) const { return prm.value(name); }
    QMap<QString, QString> params() const { return prm; }
    void setParams(const QMap<QString, QString>& p) { prm = p; }

    void setBeforeConnect(std::function<void(Database&)> f) { beforeConnect = std::move(f); }
    void setAfterConnect(std::function<void(Database&)> f) { afterConnect = std::move(f); }

    // Opens the connection and runs the after-connect step; any failure leaves
    // it closed and raises DbError.
    void open();
    void close();
    bool isOpen() const;
    // Reopens after a lost connection (the after-connect step runs again).
    void reconnect();
    // True when the server can no longer be reached on this connection.
    bool connectionLost() const;

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTx; }
    // True while the after-connect step runs (no reconnection from inside it).
    bool isConnecting() const { return connecting; }

    // The zones tried for a PostgreSQL session, best first: the operating
    // system's zone name, then its offset at `now` as a fixed POSIX zone.
    static QStringList stationTimeZones(const QDateTime& now);

    QSqlDatabase qt() const;
    QString connectionName() const { return name; }
    // The server session the connection holds: a number of this process that changes at
    // every open (a reconnection is a new session); 0 while closed.
    quint64 sessao() const { return sessaoAtual; }
    // Statements run by every connection of the process and the time they took, from the
    // call to the last row held (the benchmark reads them).
    static qint64 statementsRun();
    static qint64 statementNanoseconds();
    // Transactions committed by every connection of the process.
    static qint64 commitsRun();
    int fetchRows() const { return 300; }

    // A statement as this connection runs it: the driver's text and bind order, the bind
    // names checked, the result names written quoted, and, for a statement with binds, the
    // driver statement prepared once on this connection and executed again with new values
    // (Qt's drivers would otherwise prepare, execute and release it every time: three round
    // trips and a new plan). Dropped when the connection closes.
    struct Preparado;
    std::shared_ptr<Preparado> preparado(const QString& sql, const QString& postgresSql);
    // Forgets a prepared statement (after it failed, so the next run prepares it anew).
    void esquecer(const QString& sql, const QString& postgresSql);

private:
    void setSessionTimeZone(QSqlDatabase& d);
    QHash<QString, std::shared_ptr<Preparado>> preparados;
    QString name;
    QString drv = QStringLiteral("QPSQL");
    QMap<QString, QString> prm;
    std::function<void(Database&)> beforeConnect, afterConnect;
    bool inTx = false;
    quint64 sessaoAtual = 0;
    bool connecting = false;
};

// Where a statement is made: the routine, as the compiler names it. std::source_location where
// the standard library has it (GCC: the signature); else the bare name (clang 14 over GCC's
// library, as the style checks and the fuzz build use it).
#ifdef __cpp_lib_source_location
using OrigemQuery = std::source_location;
#define PCR_ORIGEM_QUERY std::source_location::current()
#else
class OrigemQuery {
public:
    explicit OrigemQuery(const char* r) : rotina(r) {}
    const char* function_name() const { return rotina; }

private:
    const char* rotina;
};
#define PCR_ORIGEM_QUERY OrigemQuery(__builtin_FUNCTION())
#endif

// A statement on a connection: named binds, typed nullable values, rows held
// after execution. Each routine makes its own and lets it go on return.
//
// A statement has a name: the routine that made it (one routine per named query, so
// "Q_VerificaDia"), or the one given with setNome. Its errors carry that name, never a value.
class Query {
public:
    explicit Query(Database& db, OrigemQuery onde = PCR_ORIGEM_QUERY);
    Query(Database& db, const QString& sql, OrigemQuery onde = PCR_ORIGEM_QUERY);
    Query(Database& db, const QStringList& lines, OrigemQuery onde = PCR_ORIGEM_QUERY);

    QString nome() const;
    void setNome(const QString& nome) { nomeDado = nome; }

    void setSql(const QString& sql) { sqlText = sql; }
    void setSql(const QStringList& lines) { sqlText = lines.join('\n'); }
    void addLine(const QString& line) { sqlText = sqlText.isEmpty() ? line : sqlText + '\n' + line; }
    QString sql() const { return sqlText; }
    // Text to run on PostgreSQL when the Oracle text has no translation.
    void setPostgresSql(const QString& sql) { pgText = sql; }

    // Binds follow Oracle's driver: a value reaches the placeholder written
    // with exactly the same name (":empresa" is not ":EMPRESA"), and every
    // placeholder of the text needs one, or the statement is refused with
    // ORA-01008 before it runs. A null is typed: pass
    // QVariant(QMetaType::fromType<double>()) or use bindNull. On PostgreSQL an
    // empty text is bound as NULL, as Oracle stores it.
    void bind(const QString& name, const QVariant& value);
    void bindNull(const QString& name, QMetaType type = QMetaType::fromType<QString>());
    template <class T> void bind(const QString& name, const Nullable<T>& v) {
        if (v)
            bind(name, QVariant::fromValue(*v));
        else
            bindNull(name, QMetaType::fromType<T>());
    }

    // Runs the statement. Outside a transaction a lost connection is
    // re-established and the statement runs once more.
    void exec();
    int numRowsAffected() const { return affected; }

    // Result rows. Column names as Oracle reports them: unquoted names upper
    // case, quoted ones as written (PostgreSQL's lower-case folding is undone);
    // a repeated name becomes NAME_1, NAME_2… Lookups try the exact name, then
    // ignore case. On PostgreSQL an empty text comes back as null, as on Oracle.
    int rowCount() const { return int(rows.size()); }
    bool isEmpty() const { return rows.empty(); }
    bool eof() const { return cur >= int(rows.size()); }
    bool first();
    bool next(); // moves on one row; false once past the last
    void seek(int row) { cur = row; }
    int at() const { return cur; }
    const QStringList& fieldNames() const { return names; }
    // The names exactly as the server reported them (PostgreSQL folds unquoted
    // names to lower case), for statements run on it that quote a result column.
    const QStringList& serverFieldNames() const { return serverNames; }
    int fieldCount() const { return int(names.size()); }
    int fieldIndex(const QString& name) const; // -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QMetaType fieldType(int index) const { return types.at(index); }
    // A column's declared size: the characters of a text, the digits of a decimal number and
    // its decimals (fieldScale); -1 where the driver does not say (whole-number and date
    // types, expressions without a declared type).
    int fieldLength(int index) const { return lengths.value(index, -1); }
    int fieldScale(int index) const { return scales.value(index, -1); }

    // Current row (the first after exec). A missing column raises an error.
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    Nullable<double> asDouble(const QString& name) const;
    Nullable<qint64> asInt(const QString& name) const;
    Nullable<QString> asText(const QString& name) const;
    Nullable<QDateTime> asDateTime(const QString& name) const;
    QString text(const QString& name) const { return asText(name).value_or(QString()); }
    double number(const QString& name) const { return asDouble(name).value_or(0.0); }

    // All rows, for grids and lists.
    const std::vector<QVariantList>& allRows() const { return rows; }

private:
    void run();
    Database& db;
    QString sqlText, pgText;
    QMap<QString, QVariant> binds;
    QStringList names, serverNames;
    QList<QMetaType> types;
    QList<int> lengths, scales;
    std::vector<QVariantList> rows;
    int cur = 0;
    int affected = -1;
    OrigemQuery origem;
    QString nomeDado;
};

// Keeps secrets out of messages and logs: every registered text is masked.
namespace Secrets {
void add(const QString& secret);
QString scrub(QString text);
} // namespace Secrets
