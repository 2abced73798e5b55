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
    void prepareSession(Database& db);
    void DBXConnectionAfterConnect(Database& db);
    void SQLconectionThreadsBeforeConnect(Database& db);
    void SQLconectionThreadsAfterConnect(Database& db);
};

extern TGlobal_Library* Global_Library;

// The main connection every statement of the module runs on.
Database& DBXConnection();
