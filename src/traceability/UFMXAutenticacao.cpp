/*
 * Loads the service's login settings from the database and splits the host and port out of the
 * URL. Both constructors pass through Le, which queries the company and then the API row, and they
 * record the source only after it succeeds. The source setters switch between alias and connection
 * but do not read the settings again.
 */
#include "traceability/UFMXAutenticacao.h"

#include "traceability/UBancoAlias.h"

// The id selects the branch: 0 turns on the search by name, while 7 turns it off and leaves only
// the match on the id. Only the column is uppercased, so the name must be bound in capitals to
// match.
QString TFMXAutenticacao::SqlApi() {
    return QStringList{
        QStringLiteral("SELECT USUARIO, SENHA, URL"),
        QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_API"),
        QStringLiteral(" WHERE Upper(NOME) = :NOME"),
        QStringLiteral("   AND :ID_INTEGRACAO_API = 0"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT USUARIO, SENHA, URL"),
        QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_API"),
        QStringLiteral(" WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API"),
    }
        .join('\n');
}

TFMXAutenticacao::TFMXAutenticacao(const QString& ADBNAME, int ACodigoEmpresa, const QString& ANomeAPI,
                                   int AIDAPI) {
    Le(BancoAlias::Banco(ADBNAME), ACodigoEmpresa, ANomeAPI, AIDAPI);
    FDBNAME = ADBNAME;
    FIsDBX = false;
    FSQLConnection = nullptr;
}

TFMXAutenticacao::TFMXAutenticacao(Database* ASQLConnection, int ACodigoEmpresa, const QString& ANomeAPI,
                                   int AIDAPI) {
    if (!ASQLConnection) throw AppError(QStringLiteral("Conexão com o banco de dados não informada."));
    Le(*ASQLConnection, ACodigoEmpresa, ANomeAPI, AIDAPI);
    FSQLConnection = ASQLConnection;
    FIsDBX = true;
    FDBNAME.clear();
}

// "//host:8080" gives "host" and "8080". The port text is whatever follows the colon, up to ten
// characters; without a colon it is cleared.
void TFMXAutenticacao::DivideURL(const QString& AURL, QString& AHost, QString& APorta) {
    const int barras = AURL.indexOf(QLatin1String("//"));
    const QString resto = barras >= 0 ? AURL.mid(barras + 2) : AURL.mid(1);
    const int dois = resto.indexOf(':');
    if (dois < 0) {
        AHost = resto;
        APorta.clear();
    } else {
        AHost = resto.left(dois);
        APorta = resto.mid(dois + 1, 10);
    }
}

void TFMXAutenticacao::Le(Database& db, int ACodigoEmpresa, const QString& ANomeAPI, int AIDAPI) {
    {
        Query q(db, SqlEmpresa);
        q.bind(QStringLiteral("CODIGO_EMPRESA"), ACodigoEmpresa);
        q.exec();
        // An unknown company leaves the tax number empty and raises no error.
        QString cgc = q.isEmpty() ? QString() : q.text(QStringLiteral("CGC"));
        cgc.remove('/');
        cgc.remove('-');
        cgc.remove('.');
        FCNPJ = cgc;
    }
    Query q(db, SqlApi());
    q.bind(QStringLiteral("NOME"), ANomeAPI);
    q.bind(QStringLiteral("ID_INTEGRACAO_API"), AIDAPI);
    q.exec();
    QString url;
    if (!q.isEmpty()) {
        FEMAIL = q.text(QStringLiteral("USUARIO"));
        FSENHA = q.text(QStringLiteral("SENHA"));
        url = q.text(QStringLiteral("URL"));
    }
    // Covers both a missing API row and a blank URL; the throw leaves the constructor, so no
    // object is made.
    if (url.trimmed().isEmpty()) throw AppError(QStringLiteral("Atenção! URL não informada na API ECOTRACE"));
    DivideURL(url, FHOST, FPORTA);
    FBASEURL = url;
}

void TFMXAutenticacao::SetDBNAME(const QString& v) {
    if (v == FDBNAME) return;
    FSQLConnection = nullptr;
    FIsDBX = false;
    FDBNAME = v;
}

void TFMXAutenticacao::SetSQLCONNECTION(Database* v) {
    if (v == FSQLConnection) return;
    FSQLConnection = v;
    FIsDBX = true;
    FDBNAME.clear();
}
