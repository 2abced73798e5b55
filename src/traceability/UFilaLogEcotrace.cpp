#include "traceability/UFilaLogEcotrace.h"

#include "module/LogLocal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <mutex>

namespace FilaLogEcotrace {

namespace {

std::mutex& trava() {
    static std::mutex m;
    return m;
}

QJsonObject paraJson(const Linha& l) {
    return QJsonObject{{"id_integracao_recurso", l.idIntegracaoRecurso},
                       {"datahora", l.datahora},
                       {"identificador", l.identificador},
                       {"chave", l.chave},
                       {"situacao", l.situacao},
                       {"json_envio", l.jsonEnvio},
                       {"json_retorno", l.jsonRetorno.isNull() ? QJsonValue(QJsonValue::Null)
                                                               : QJsonValue(l.jsonRetorno.toString())},
                       {"mensagem_retorno", l.mensagemRetorno}};
}

Linha deJson(const QJsonObject& o) {
    Linha l;
    l.idIntegracaoRecurso = o.value("id_integracao_recurso").toInt();
    l.datahora = o.value("datahora").toString();
    l.identificador = o.value("identificador").toString();
    l.chave = o.value("chave").toInt();
    l.situacao = o.value("situacao").toString();
    l.jsonEnvio = o.value("json_envio").toString();
    if (o.value("json_retorno").isString()) l.jsonRetorno = o.value("json_retorno").toString();
    l.mensagemRetorno = o.value("mensagem_retorno").toString();
    return l;
}

QList<QByteArray> linhasDoArquivo() {
    QFile f(Arquivo());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> linhas;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) linhas.append(l);
    return linhas;
}

} // namespace

QString Arquivo() {
    return QDir(LogLocal::pasta()).filePath(QStringLiteral("ecotrace-log-pendente.jsonl"));
}

void Enfileira(const Linha& l) {
    std::lock_guard<std::mutex> g(trava());
    QDir().mkpath(LogLocal::pasta());
    QFile f(Arquivo());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) ||
        f.write(QJsonDocument(paraJson(l)).toJson(QJsonDocument::Compact) + '\n') < 0 || !f.flush())
        LogLocal::escreve(QStringLiteral("ecotrace"),
                          QStringLiteral("Linha do log do banco não guardada para depois (%1): %2")
                              .arg(Arquivo(), f.errorString()));
}

int Pendentes() {
    std::lock_guard<std::mutex> g(trava());
    return int(linhasDoArquivo().size());
}

void Grava(Database& db, const QString& sql, const Linha& l) {
    Query q(db, sql);
    q.bind(QStringLiteral("id_integracao_recurso"), l.idIntegracaoRecurso);
    q.bind(QStringLiteral("datahora"), l.datahora);
    q.bind(QStringLiteral("identificador"), l.identificador);
    q.bind(QStringLiteral("chave"), l.chave);
    q.bind(QStringLiteral("situacao"), l.situacao);
    q.bind(QStringLiteral("json_envio"), l.jsonEnvio);
    if (l.jsonRetorno.isNull())
        q.bindNull(QStringLiteral("json_retorno"));
    else
        q.bind(QStringLiteral("json_retorno"), l.jsonRetorno.toString());
    q.bind(QStringLiteral("mensagem_retorno"), l.mensagemRetorno);
    q.exec();
}

int Descarrega(Database& db, const QString& sql) {
    std::lock_guard<std::mutex> g(trava());
    if (!QFile::exists(Arquivo())) return 0;
    // A connection that dropped is made again by the first statement.
    if (db.inTransaction()) return 0;
    const QList<QByteArray> linhas = linhasDoArquivo();
    int escritas = 0;
    QString falha;
    for (const QByteArray& texto : linhas) {
        const Linha l = deJson(QJsonDocument::fromJson(texto).object());
        try {
            Grava(db, sql, l);
            ++escritas;
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
            break;
        }
    }
    if (escritas == 0) return 0;
    // What is left, replaced whole: a station that stops here writes none twice nor loses any.
    QSaveFile f(Arquivo());
    bool ok = false;
    if (escritas == linhas.size()) {
        ok = QFile::remove(Arquivo());
    } else if (f.open(QIODevice::WriteOnly)) {
        for (int i = escritas; i < linhas.size(); ++i)
            f.write(linhas[i] + '\n');
        ok = f.commit();
    }
    LogLocal::escreve(
        QStringLiteral("ecotrace"),
        QStringLiteral("%1 linha(s) do log gravada(s) no banco depois da falha%2%3")
            .arg(escritas)
            .arg(falha.isEmpty() ? QString() : QStringLiteral("; as demais aguardam: ") + falha)
            .arg(ok ? QString() : QStringLiteral(" (arquivo não atualizado: ") + Arquivo() + ')'));
    return escritas;
}

} // namespace FilaLogEcotrace
