#pragma once
#include "module/Database.h"

#include <QString>
#include <memory>

// Resource registry of an outside API: turns an operation's resource name into
// the path its request targets, and remembers the registry row that answered
// (the call log is written against it).
class TFMXRecursosAPI {
public:
    // Bound to a database alias (see BancoAlias).
    TFMXRecursosAPI(const QString& ADBNAME, const QString& ANomeAPI, int AIDAPI);
    // Bound to a connection (not owned).
    TFMXRecursosAPI(Database* ASQLConnection, const QString& ANomeAPI, int AIDAPI);
    ~TFMXRecursosAPI();
    TFMXRecursosAPI(const TFMXRecursosAPI&) = delete;
    TFMXRecursosAPI& operator=(const TFMXRecursosAPI&) = delete;

    QString EnviaCorrelacionamentoAbate();
    QString EnviaClassificacaoAbate();
    QString SolicitaCodigoBarras();
    QString EscalaAbate();
    QString AtualizaPesoResgate();
    QString AtualizaPeso();
    QString CancelaPeso();
    QString CancelaPesoMorto();
    QString ConsultaSequencialIA();

    QString DBNAME() const { return FDBNAME; }
    void SetDBNAME(const QString& v) { FDBNAME = v; }
    QString NOMEAPI() const { return FNOMEAPI; }
    void SetNOMEAPI(const QString& v) { FNOMEAPI = v; }
    int ULTIMOIDINTEGRACAO() const { return FULTIMOIDINTEGRACAO; }
    void SetULTIMOIDINTEGRACAO(int v) { FULTIMOIDINTEGRACAO = v; }
    Database* SQLConnection() const { return FSQLConnection; }
    bool IsDBX() const { return FIsDBX; }

    // The lookup statement as built for this object.
    QString SqlBusca() const { return FSql; }
    // The statement for an API name and id (the name is written as a quoted literal).
    static QString MontaSqlBusca(const QString& ANomeAPI, int AIDAPI);

private:
    QString ObtemRecurso(const QString& ANomeRecurso);

    Database* FSQLConnection = nullptr;
    std::unique_ptr<Query> FBuscaRecursoDBX;
    bool FIsDBX = false;
    QString FDBNAME;
    QString FNOMEAPI;
    int FULTIMOIDINTEGRACAO = 0;
    std::unique_ptr<Query> FBuscaRecurso; // made on first use: the alias may be registered later
    QString FSql;
};
