#pragma once
#include "module/Database.h"

#include <QString>

// Login settings of the traceability service, read anew from the database each
// time an object is made: company tax number, login e-mail and password, base
// URL and the host and port text taken from it.
class TFMXAutenticacao {
public:
    // Read through the database alias ADBNAME (see BancoAlias).
    TFMXAutenticacao(const QString& ADBNAME, int ACodigoEmpresa, const QString& ANomeAPI, int AIDAPI);
    // Read through a connection (not owned).
    TFMXAutenticacao(Database* ASQLConnection, int ACodigoEmpresa, const QString& ANomeAPI, int AIDAPI);

    QString CNPJ() const { return FCNPJ; }
    QString EMAIL() const { return FEMAIL; }
    QString SENHA() const { return FSENHA; }
    QString DBNAME() const { return FDBNAME; }
    QString HOST() const { return FHOST; }
    QString PORTA() const { return FPORTA; }
    QString BASEURL() const { return FBASEURL; }
    Database* SQLCONNECTION() const { return FSQLConnection; }
    bool IsDBX() const { return FIsDBX; }

    void SetDBNAME(const QString& v);
    void SetSQLCONNECTION(Database* v);
    void SetBASEURL(const QString& v) { FBASEURL = v; }
    void SetCNPJ(const QString& v) { FCNPJ = v; }
    void SetEMAIL(const QString& v) { FEMAIL = v; }
    void SetHOST(const QString& v) { FHOST = v; }
    void SetPORTA(const QString& v) { FPORTA = v; }
    void SetSENHA(const QString& v) { FSENHA = v; }

    // Host and port text of a URL as the settings take them.
    static void DivideURL(const QString& AURL, QString& AHost, QString& APorta);

    static inline const QString SqlEmpresa =
        QStringLiteral("SELECT CGC FROM VORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    static QString SqlApi();

private:
    void Le(Database& db, int ACodigoEmpresa, const QString& ANomeAPI, int AIDAPI);

    QString FEMAIL;
    QString FSENHA;
    QString FCNPJ;
    QString FDBNAME;
    QString FPORTA;
    QString FHOST;
    QString FBASEURL;
    Database* FSQLConnection = nullptr;
    bool FIsDBX = false;
};
