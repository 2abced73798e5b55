#include "shared/RotinasGerais.h"

#include "module/Database.h"
#include "module/U_Global_Library.h"
#include "platform/Plataforma.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {
QString computerName() {
    return Plataforma::nomeComputador();
}
bool useComputerName(const QString& v) {
    return v.isEmpty() || v == QLatin1String("Console") || v == QLatin1String("MS Sans Serif") ||
           v.size() < 4;
}
} // namespace

QString checkedIdentifier(const QString& name) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*){0,2}$"));
    const QString t = name.trimmed();
    if (!re.match(t).hasMatch()) throw AppError(QStringLiteral("Identificador inválido: ") + name);
    return t;
}

QString NomeEstacaoDe(const QString& clientName, const QString& computer) {
    // The environment value is read into a 16-character buffer: a name of 16 or
    // more characters does not fit and the computer name is taken instead.
    QString v = clientName.size() >= 16 ? QString() : clientName.trimmed();
    if (useComputerName(v)) v = computer;
    return v.toUpper();
}

QString NomeEstacaoValidadoDe(const QString& clientName, const QString& computer) {
    QString v = clientName.trimmed();
    if (useComputerName(v) || v.contains('?') || v.contains(QChar(0xFF))) v = computer;
    return v.toUpper();
}

QString NomeEstacao() {
    return NomeEstacaoDe(qEnvironmentVariable("ClientName"), computerName());
}
QString NomeEstacaoValidado() {
    return NomeEstacaoValidadoDe(qEnvironmentVariable("ClientName"), computerName());
}

QDateTime DataHoraServidor() {
    Query q(DBXConnection(), QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.exec();
    return q.asDateTime("Data").value_or(QDateTime());
}

int EmpresaSessao() {
    Query q(DBXConnection(), QStringLiteral("select VORTA.PKG_VORTA.Get_Empresa EMPRESA from dual"));
    q.exec();
    return int(q.asInt("EMPRESA").value_or(0));
}

QVariant LeConfiguracao(const QString& coluna) {
    Query q(DBXConnection(), QStringLiteral("SELECT ") + checkedIdentifier(coluna) +
                                 QStringLiteral(" FROM VORTA.CONFIG_VORTA"));
    q.exec();
    if (q.isEmpty()) return QVariant();
    return q.value(0);
}

QString RotinasSql::buscaValorCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                                    const QString& filtro) {
    QString sql = QStringLiteral("SELECT ") + checkedIdentifier(coluna) + QStringLiteral(" FROM ") +
                  checkedIdentifier(tabela) + QStringLiteral(" WHERE ") + checkedIdentifier(colunaChave) +
                  QStringLiteral(" = :1");
    if (!filtro.isEmpty()) sql += QStringLiteral("\nAND (") + filtro + QStringLiteral(")");
    return sql;
}

Nullable<QString> BuscaValorCampo(const QString& tabela, const QString& coluna, const QString& colunaChave,
                                  const QVariant& valorChave, const QString& filtro) {
    Query q(DBXConnection(), RotinasSql::buscaValorCampo(tabela, coluna, colunaChave, filtro));
    q.bind("1", valorChave);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    const QVariant v = q.value(0);
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

double ProximoValorSequence(const QString& nomeSequence) {
    const QString nome = nomeSequence.trimmed();
    try {
        Query q(DBXConnection(), QStringLiteral("SELECT ") + checkedIdentifier(nome) +
                                     QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.exec();
        return q.number("SEQUENCIAL");
    } catch (const std::exception&) {
        throw AppError(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

namespace {
struct ConteudoChave {
    const Database* db = nullptr;
    quint64 sessao = 0;
    QString conteudo;
};
QHash<int, ConteudoChave>& conteudos() {
    static QHash<int, ConteudoChave> c;
    return c;
}
} // namespace

QString ConteudoClausulaIn(int chave) {
    const Database& db = DBXConnection();
    const auto it = conteudos().constFind(chave);
    if (it == conteudos().constEnd() || it->db != &db || it->sessao == 0 || it->sessao != db.sessao())
        return QString();
    return it->conteudo;
}

void MarcarConteudoClausulaIn(int chave, const QString& conteudo) {
    const Database& db = DBXConnection();
    // Rows written inside a transaction may still be rolled back.
    if (db.inTransaction() || conteudo.isEmpty())
        conteudos().remove(chave);
    else
        conteudos().insert(chave, {&db, db.sessao(), conteudo});
}

void LimpaClausulaIn(int chave) {
    conteudos().remove(chave);
    Query q(DBXConnection(), QStringLiteral("DELETE VORTA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.bind("Chave", chave);
    q.exec();
}

QString RotinasSql::insereClausulaIn(const QVariant& valor) {
    QString coluna;
    if (!valor.isNull()) {
        switch (valor.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UChar:
        case QMetaType::Float:
        case QMetaType::Double:
            coluna = QStringLiteral("NUMERO ) ");
            break;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            coluna = QStringLiteral("DATA )");
            break;
        case QMetaType::QString:
        case QMetaType::QByteArray:
            coluna = QStringLiteral("CARACTER ) ");
            break;
        default:
            break;
        }
    }
    if (coluna.isEmpty()) throw AppError(QStringLiteral("Tipo de dado inválido!"));
    return QStringLiteral("INSERT INTO VORTA.CLAUSULA_IN ( CHAVE , \n") + coluna +
           QStringLiteral("\nVALUES ( :CHAVE , :DADOS )");
}

void InsereClausulaIn(int chave, const QVariant& valor) {
    conteudos().remove(chave);
    Query q(DBXConnection(), RotinasSql::insereClausulaIn(valor));
    q.bind("CHAVE", chave);
    q.bind("DADOS", valor.typeId() == QMetaType::QByteArray
                        ? QVariant(QString::fromLatin1(valor.toByteArray()))
                        : valor);
    q.exec();
}

void SetarDataUtilizacaoLayout(double idLayout) {
    Database& db = DBXConnection();
    Query q(db,
            QStringList{QStringLiteral(" begin "),
                        QStringLiteral("   vorta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "),
                        QStringLiteral(" end; ")});
    q.bind("id_layout_exp", idLayout);
    // Stamped after every label: on its own, on PostgreSQL it does not wait for a disk flush (a
    // crash can lose the stamp and nothing else), in one statement that is its own transaction
    // (the setting holds until its commit). Inside a caller's transaction it follows it.
    if (db.dialect() == SqlDialectKind::PostgreSQL && !db.inTransaction())
        q.setPostgresSql(QStringLiteral("SELECT set_config('synchronous_commit', 'off', true) X\n"
                                        "  FROM PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO("
                                        "CAST(:id_layout_exp AS DOUBLE PRECISION))"));
    q.exec();
}
