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

// A database failure: the server's message (never a password).
class DbError : public AppError {
public:
    DbError(const QString& message, bool connectionLost = false) : AppError(message), lost(connectionLost) {}
    bool connectionLost() const { return lost; }

private:
    bool lost;
};

// An error that tells the operator nothing more: the notice was already shown.
class SilentAbort : public AppError {
public:
    SilentAbort() : AppError(QString()) {}
    // The notice's text, for a technical line that says why the work stopped.
    explicit SilentAbort(const QString& message) : AppError(message) {}
};
