#include "traceability/UFMXRecursosAPI.h"

#include "traceability/UBancoAlias.h"

QString TFMXRecursosAPI::MontaSqlBusca(const QString& ANomeAPI, int AIDAPI) {
    QString nome = ANomeAPI;
    nome.replace('\'', QLatin1String("''"));
    const QString id = QString::number(AIDAPI);
    return QStringList{
        QStringLiteral(
            "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"),
        QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_RECURSO R"),
        QStringLiteral(" INNER JOIN VORTA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral(" WHERE Upper(A.NOME) = Upper('%1')").arg(nome),
        QStringLiteral("   AND R.NOME_RECURSO = :NOME_RECURSO"),
        QStringLiteral("   AND 0 = %1").arg(id),
        QStringLiteral("UNION ALL"),
        QStringLiteral(
            "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE"),
        QStringLiteral("  FROM VORTA_MAT.INTEGRACAO_RECURSO R"),
        QStringLiteral(" INNER JOIN VORTA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral(" WHERE A.ID_INTEGRACAO_API = %1").arg(id),
        QStringLiteral("   AND R.NOME_RECURSO = :NOME_RECURSO"),
    }
        .join('\n');
}

TFMXRecursosAPI::TFMXRecursosAPI(const QString& ADBNAME, const QString& ANomeAPI, int AIDAPI)
    : FIsDBX(false), FDBNAME(ADBNAME), FNOMEAPI(ANomeAPI), FSql(MontaSqlBusca(ANomeAPI, AIDAPI)) {}

TFMXRecursosAPI::TFMXRecursosAPI(Database* ASQLConnection, const QString& ANomeAPI, int AIDAPI)
    : FSQLConnection(ASQLConnection), FIsDBX(true), FNOMEAPI(ANomeAPI),
      FSql(MontaSqlBusca(ANomeAPI, AIDAPI)) {
    if (FSQLConnection) FBuscaRecursoDBX = std::make_unique<Query>(*FSQLConnection, FSql);
}

TFMXRecursosAPI::~TFMXRecursosAPI() {
    FSQLConnection = nullptr;
}

QString TFMXRecursosAPI::ObtemRecurso(const QString& ANomeRecurso) {
    QString result;
    Query* q = nullptr;
    if (FIsDBX) {
        q = FBuscaRecursoDBX.get();
    } else {
        if (!FBuscaRecurso) FBuscaRecurso = std::make_unique<Query>(BancoAlias::Banco(FDBNAME), FSql);
        q = FBuscaRecurso.get();
    }
    if (!q) throw AppError(QStringLiteral("Registro de recursos sem conexão com o banco de dados."));
    FULTIMOIDINTEGRACAO = 0;
    q->bind(QStringLiteral("NOME_RECURSO"), ANomeRecurso);
    q->exec();
    if (!q->isEmpty()) {
        FULTIMOIDINTEGRACAO = int(q->asInt(QStringLiteral("ID_INTEGRACAO_RECURSO")).value_or(0));
        result = q->text(QStringLiteral("STORED_PROCEDURE")).trimmed();
    }
    if (result.isEmpty())
        throw AppError(QStringLiteral("%1 , Recurso não encontrado/não cadastrado").arg(ANomeRecurso));
    return result;
}

QString TFMXRecursosAPI::EnviaCorrelacionamentoAbate() {
    return ObtemRecurso(QStringLiteral("EnviaCorrelacionamentoAbate"));
}
QString TFMXRecursosAPI::EnviaClassificacaoAbate() {
    return ObtemRecurso(QStringLiteral("EnviaClassificacaoAbate"));
}
QString TFMXRecursosAPI::SolicitaCodigoBarras() {
    return ObtemRecurso(QStringLiteral("SolicitaCodigoBarras"));
}
QString TFMXRecursosAPI::EscalaAbate() {
    return ObtemRecurso(QStringLiteral("EscalaAbate"));
}
QString TFMXRecursosAPI::AtualizaPesoResgate() {
    return ObtemRecurso(QStringLiteral("AtualizaPesoResgate"));
}
QString TFMXRecursosAPI::AtualizaPeso() {
    return ObtemRecurso(QStringLiteral("AtualizaPeso"));
}
QString TFMXRecursosAPI::CancelaPeso() {
    return ObtemRecurso(QStringLiteral("CancelaPeso"));
}
QString TFMXRecursosAPI::CancelaPesoMorto() {
    return ObtemRecurso(QStringLiteral("CancelaPesoMorto"));
}
QString TFMXRecursosAPI::ConsultaSequencialIA() {
    return ObtemRecurso(QStringLiteral("ConsultaSequencial"));
}
