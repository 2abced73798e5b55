#pragma once
#include <QString>
#include <stdexcept>

// Every error the module raises carries the exact message meant for the operator
// or the host.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), msg(message) {}
    const QString& message() const { return msg; }

private:
    QString msg;
};

// A database failure: the server's message (never a password), when the server gave one its
// error code (PostgreSQL's SQLSTATE, Oracle's error number), and, once a statement's run names
// it, the statement that failed (never its values).
class DbError : public AppError {
public:
    DbError(const QString& message, bool connectionLost = false, const QString& serverCode = QString())
        : AppError(message), lost(connectionLost), code(serverCode) {}
    bool connectionLost() const { return lost; }
    const QString& serverCode() const { return code; }
    // A unique key or index refused the row (PostgreSQL 23505, Oracle ORA-00001).
    bool uniqueViolation() const {
        return code == QLatin1String("23505") || code == QLatin1String("1") ||
               code == QLatin1String("ORA-00001");
    }
    const QString& statement() const { return stmt; }
    // The same error with the statement's name added to its message: "… (Q_VerificaDia)".
    DbError named(const QString& statement) const {
        DbError r(*this);
        static_cast<AppError&>(r) =
            AppError(message() + QStringLiteral(" (") + statement + QStringLiteral(")"));
        r.stmt = statement;
        return r;
    }

private:
    bool lost;
    QString code;
    QString stmt;
};

// An error that tells the operator nothing more: the notice was already shown.
class SilentAbort : public AppError {
public:
    SilentAbort() : AppError(QString()) {}
    // The notice's text, for a technical line that says why the work stopped.
    explicit SilentAbort(const QString& message) : AppError(message) {}
};
