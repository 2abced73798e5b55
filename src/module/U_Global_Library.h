#pragma once
#include "module/Database.h"

#include <QString>

// The session object: owns the module's connections and prepares every
// database session the same way (role, language settings, company).
class TGlobal_Library {
public:
    TGlobal_Library();
    ~TGlobal_Library();

    Database DBXConnection;
    Database SQLconectionThreads;
    bool ePDVOFFLine = false;

    void SetEmpresa(double codigo_empresa);

    // The second connection, for rows that must outlive the main connection's
    // transaction (the service call log, as an autonomous transaction does on
    // Oracle). Opened on first use with the main connection's parameters and
    // reopened when they change; null when it cannot be opened (then not
    // tried again for a minute).
    Database* ConexaoAutonoma();
    // Role, language settings and company on a connection of the module's own
    // (the service sender's, on its thread).
    static void PreparaSessao(Database& db);
    void SaveLog(const QString& msg, const QString& Nome);

    // The role statement for a password; raises AppError when the password
    // cannot be written safely into it.
    static QString roleStatement(const QString& rolePassword);
    // "DEFAULT COMPANY" as the session company: absent or not a number gives 0.
    static double companyFromParam(const QString& value);

    // Folder of the host's executable ("LogPDV" goes beside it); tests may set it.
    static QString executableFolder();
    static void setExecutableFolder(const QString& folder);

private:
    qint64 falhaAutonoma = 0; // msecs since epoch of the last failed open

    void DBXConnectionAfterConnect(Database& db);
    void SQLconectionThreadsBeforeConnect(Database& db);
    void SQLconectionThreadsAfterConnect(Database& db);
};

extern TGlobal_Library* Global_Library;

// The main connection every statement of the module runs on.
Database& DBXConnection();
