#include "module/Database.h"

#include "platform/Plataforma.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUrl>
#include <atomic>
#include <optional>

namespace Secrets {
namespace {
QStringList& list() {
    static QStringList l;
    return l;
}
} // namespace
void add(const QString& secret) {
    if (!secret.isEmpty() && !list().contains(secret)) list() << secret;
}
QString scrub(QString text) {
    for (const auto& s : list())
        text.replace(s, QStringLiteral("****"));
    return text;
}
} // namespace Secrets

namespace {

QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return Secrets::scrub(t);
}

// Oracle's "connection gone" errors.
bool oracleLost(const QSqlError& e) {
    static const QStringList codes = {"3113",  "3114",  "3135",  "12514", "12528",
                                      "12537", "12541", "12560", "1012",  "28"};
    const QString c = e.nativeErrorCode().trimmed();
    for (const auto& k : codes)
        if (c == k || c == "ORA-" + k.rightJustified(5, '0')) return true;
    return false;
}

// PQstatus(conn) == CONNECTION_BAD, asked of the libpq that Qt's PostgreSQL
// driver has loaded, so that building the module needs no PostgreSQL client
// library (an Oracle-only build). Unknown when libpq is not there.
bool postgresConnectionBad(void* conn) {
    using Status = int (*)(const void*);
    static Status status = nullptr;
    if (!status) {
        status = reinterpret_cast<Status>(Plataforma::funcaoClientePostgres("PQstatus"));
        if (!status) return false;
    }
    constexpr int connectionBad = 1; // ConnStatusType's CONNECTION_BAD, fixed in libpq's ABI
    return status(conn) == connectionBad;
}

struct ServerName {
    QString host, db;
    int port = -1;
};

// "//host:port/service", "host:port/service", "host/service" or a bare name.
ServerName parseServerName(const QString& s) {
    ServerName r;
    QString t = s.trimmed();
    if (t.startsWith("//")) t = t.mid(2);
    const int slash = t.indexOf('/');
    if (slash < 0) {
        r.db = t;
        return r;
    }
    QString hp = t.left(slash);
    r.db = t.mid(slash + 1);
    const int colon = hp.lastIndexOf(':');
    if (colon >= 0) {
        bool ok = false;
        int p = hp.mid(colon + 1).toInt(&ok);
        if (ok) r.port = p;
        hp = hp.left(colon);
    }
    r.host = hp;
    return r;
}

} // namespace

Database::Database(const QString& connectionName) : name(connectionName) {}

Database::~Database() {
    close();
    if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);
}

void Database::setDriver(const QString& qtDriver) {
    if (qtDriver != drv && QSqlDatabase::contains(name)) {
        close();
        QSqlDatabase::removeDatabase(name);
    }
    drv = qtDriver;
}

SqlDialectKind Database::dialect() const {
    return drv == QLatin1String("QOCI") ? SqlDialectKind::Oracle : SqlDialectKind::PostgreSQL;
}

QSqlDatabase Database::qt() const {
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name, false);
    return QSqlDatabase::addDatabase(drv, name);
}

void Database::open() {
    preparados.clear(); // a new session prepares its statements again
    sessaoAtual = 0;
    if (beforeConnect) beforeConnect(*this);
    QSqlDatabase d = qt();
    if (!d.isValid()) throw DbError(QStringLiteral("Driver de banco de dados indisponível: ") + drv);
    if (d.isOpen()) d.close();
    Secrets::add(param("PASSWORD"));
    const QString server = param("DATABASE");
    if (dialect() == SqlDialectKind::PostgreSQL) {
        const ServerName sn = parseServerName(server);
        d.setDatabaseName(sn.db);
        d.setHostName(sn.host);
        d.setPort(sn.port);
        d.setConnectOptions(
            QStringLiteral("connect_timeout=10;application_name=PontoControleRastreabilidade"));
    } else {
        d.setDatabaseName(server);
        d.setConnectOptions(QStringLiteral("OCI_ATTR_PREFETCH_ROWS=%1").arg(fetchRows()));
    }
    d.setUserName(param("USER_NAME"));
    d.setPassword(param("PASSWORD"));
    d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!d.open()) {
        const QString msg = errorText(d.lastError());
        d.close();
        throw DbError(QStringLiteral("Não foi possível conectar ao banco de dados: ") + msg);
    }
    inTx = false;
    static std::atomic<quint64> sessoes{0};
    sessaoAtual = ++sessoes;
    if (dialect() == SqlDialectKind::PostgreSQL) {
        try {
            setSessionTimeZone(d);
        } catch (...) {
            d.close();
            throw;
        }
    }
    if (afterConnect) {
        connecting = true;
        try {
            afterConnect(*this);
        } catch (...) {
            connecting = false;
            d.close();
            throw;
        }
        connecting = false;
    }
}

QStringList Database::stationTimeZones(const QDateTime& now) {
    QStringList zones;
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!id.isEmpty()) zones << QString::fromUtf8(id);
    // A fixed offset as POSIX writes it (hours west of UTC) when the server does
    // not know the name.
    const int east = now.offsetFromUtc();
    const int west = -east;
    const QString abbrev = QStringLiteral("%1%2%3")
                               .arg(east < 0 ? '-' : '+')
                               .arg(qAbs(east) / 3600, 2, 10, QLatin1Char('0'))
                               .arg(qAbs(east) % 3600 / 60, 2, 10, QLatin1Char('0'));
    zones << QStringLiteral("<%1>%2%3:%4")
                 .arg(abbrev)
                 .arg(west < 0 ? QStringLiteral("-") : QString())
                 .arg(qAbs(west) / 3600)
                 .arg(qAbs(west) % 3600 / 60, 2, 10, QLatin1Char('0'));
    return zones;
}

// On PostgreSQL the session's TimeZone decides what SYSDATE (LOCALTIMESTAMP)
// gives; the station's own zone makes it the station's local clock, as the
// clock check and the slaughter date expect. Oracle's SYSDATE is the server's
// clock whatever the session says.
void Database::setSessionTimeZone(QSqlDatabase& d) {
    QString lastError;
    for (const QString& zone : stationTimeZones(QDateTime::currentDateTime())) {
        QSqlQuery q(d);
        if (q.prepare(QStringLiteral("SELECT set_config('TimeZone', $1, false)"))) {
            q.addBindValue(zone);
            if (q.exec()) return;
        }
        lastError = errorText(q.lastError());
        // A refused name leaves the transaction block clean: set_config runs alone.
    }
    throw DbError(QStringLiteral("Não foi possível ajustar o fuso horário da sessão: ") + lastError);
}

namespace {
// The first placeholder name an anonymous PL/SQL block uses more than once (empty: none).
QString repetidoNoBloco(const QString& sql) {
    if (!SqlDialect::isPlsqlBlock(sql)) return QString();
    const QStringList todos = SqlDialect::placeholders(sql);
    for (const QString& n : todos)
        if (todos.count(n) > 1) return n;
    return QString();
}
} // namespace

struct Database::Preparado {
    PreparedSql ps;
    QStringList nomesOracle, nomesPostgres, aspas;
    std::unique_ptr<QSqlQuery> consulta;
};

std::shared_ptr<Database::Preparado> Database::preparado(const QString& sql, const QString& postgresSql) {
    const QString chave = postgresSql.isEmpty() ? sql : sql + QChar(0) + postgresSql;
    if (const auto it = preparados.constFind(chave); it != preparados.constEnd()) return *it;
    // Oracle's driver binds every occurrence by position, which a PL/SQL block (one position
    // per name) refuses when a name repeats (ORA-01036); the texts are checked on every driver.
    for (const QString& texto : {sql, postgresSql})
        if (const QString n = repetidoNoBloco(texto); !n.isEmpty())
            throw DbError(
                QStringLiteral("ORA-01036: illegal variable name/number: :%1 repetido no bloco PL/SQL")
                    .arg(n));
    // The plants' Oracle may be 11g, which refuses 12c's row limits itself: on PostgreSQL (tests,
    // demo) the Oracle text is refused the same way, so the tests catch it. A PostgreSQL-only text
    // may use LIMIT; on Oracle the server judges (a 12c plant's own layout statements may use it).
    if (const QString limite =
            dialect() == SqlDialectKind::PostgreSQL ? SqlDialect::rowLimitClause(sql) : QString();
        !limite.isEmpty())
        throw DbError(QStringLiteral("ORA-00933: SQL command not properly ended: \"%1\" exige Oracle 12c; "
                                     "o módulo roda no Oracle 11g (use ROW_NUMBER() OVER ou MIN/MAX)")
                          .arg(limite));
    auto p = std::make_shared<Preparado>();
    const SqlDialectKind kind = dialect();
    p->nomesOracle = SqlDialect::bindNames(sql);
    if (!postgresSql.isEmpty()) {
        p->nomesPostgres = SqlDialect::bindNames(postgresSql);
        p->ps = SqlDialect::prepare(postgresSql, kind, false);
    } else {
        p->ps = SqlDialect::prepare(sql, kind);
    }
    if (kind == SqlDialectKind::PostgreSQL) p->aspas = SqlDialect::quotedNames(p->ps.text);
    if (!p->ps.bindNames.isEmpty()) {
        p->consulta = std::make_unique<QSqlQuery>(qt());
        p->consulta->setForwardOnly(true);
        if (!p->consulta->prepare(p->ps.text)) {
            const QSqlError e = p->consulta->lastError();
            throw DbError(errorText(e), connectionLost());
        }
    }
    // Statements built from data (layouts, lookups) must not grow the cache without end.
    if (preparados.size() >= 512) preparados.clear();
    preparados.insert(chave, p);
    return p;
}

void Database::esquecer(const QString& sql, const QString& postgresSql) {
    preparados.remove(postgresSql.isEmpty() ? sql : sql + QChar(0) + postgresSql);
}

void Database::close() {
    // Prepared statements belong to the session that is ending.
    preparados.clear();
    sessaoAtual = 0;
    if (!QSqlDatabase::contains(name)) return;
    QSqlDatabase d = QSqlDatabase::database(name, false);
    if (d.isOpen()) d.close();
    inTx = false;
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(name) && qt().isOpen();
}

void Database::reconnect() {
    close();
    open();
}

bool Database::connectionLost() const {
    if (!isOpen()) return true;
    QSqlDatabase d = qt();
    if (dialect() == SqlDialectKind::PostgreSQL) {
        QVariant h = d.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "PGconn*") == 0) {
            void* c = *static_cast<void* const*>(h.data());
            return c == nullptr || postgresConnectionBad(c);
        }
        return false;
    }
    return oracleLost(d.lastError());
}

void Database::beginTransaction() {
    if (!isOpen()) throw DbError(QStringLiteral("Conexão com o banco de dados fechada."));
    if (inTx) throw DbError(QStringLiteral("Já existe uma transação ativa."));
    QSqlDatabase d = qt();
    if (!d.transaction()) {
        const QSqlError e = d.lastError();
        if (connectionLost()) {
            reconnect();
            if (qt().transaction()) {
                inTx = true;
                return;
            }
        }
        throw DbError(errorText(e), connectionLost());
    }
    inTx = true;
}

namespace {
std::atomic<qint64> commitCount{0};
} // namespace

qint64 Database::commitsRun() {
    return commitCount.load(std::memory_order_relaxed);
}

void Database::commit() {
    QSqlDatabase d = qt();
    commitCount.fetch_add(1, std::memory_order_relaxed);
    const bool ok = d.commit();
    inTx = false;
    if (!ok) throw DbError(errorText(d.lastError()), connectionLost());
}

void Database::rollback() {
    if (!inTx) return;
    inTx = false;
    QSqlDatabase d = qt();
    if (d.isOpen()) d.rollback();
}

// ---------------------------------------------------------------------------

namespace {
// The routine's own name out of the compiler's signature ("Nullable<X> Consultas::Q_Y(double)"
// gives "Q_Y"; a lambda inside it gives its routine's name).
QString nomeDaRotina(const OrigemQuery& onde) {
    QString f = QString::fromLatin1(onde.function_name());
    f.remove(QStringLiteral("(anonymous namespace)"));
    int profundidade = 0;
    int abre = -1;
    for (int i = 0; i < f.size() && abre < 0; ++i) {
        if (f[i] == '<') ++profundidade;
        if (f[i] == '>') --profundidade;
        if (f[i] == '(' && profundidade == 0) abre = i;
    }
    if (abre < 0) abre = int(f.size());
    int ini = abre;
    while (ini > 0 && (f[ini - 1].isLetterOrNumber() || f[ini - 1] == '_'))
        --ini;
    return f.mid(ini, abre - ini);
}
} // namespace

Query::Query(Database& d, OrigemQuery onde) : db(d), origem(onde) {}
Query::Query(Database& d, const QString& sql, OrigemQuery onde) : db(d), sqlText(sql), origem(onde) {}
Query::Query(Database& d, const QStringList& lines, OrigemQuery onde)
    : db(d), sqlText(lines.join('\n')), origem(onde) {}

QString Query::nome() const {
    return nomeDado.isEmpty() ? nomeDaRotina(origem) : nomeDado;
}

void Query::bind(const QString& name, const QVariant& value) {
    binds[name.startsWith(':') ? name.mid(1) : name] = value;
}

void Query::bindNull(const QString& name, QMetaType type) {
    bind(name, QVariant(type));
}

bool Query::first() {
    cur = 0;
    return !rows.empty();
}

bool Query::next() {
    if (cur < int(rows.size())) ++cur;
    return cur < int(rows.size());
}

int Query::fieldIndex(const QString& name) const {
    const int exact = int(names.indexOf(name));
    if (exact >= 0) return exact;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Query::value(int index) const {
    if (cur < 0 || cur >= int(rows.size()))
        return QVariant(index >= 0 && index < types.size() ? types[index] : QMetaType());
    return rows[cur].value(index);
}

QVariant Query::value(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return value(i);
}

Nullable<double> Query::asDouble(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) throw DbError(QStringLiteral("Valor do campo '%1' não é numérico").arg(name));
    return d;
}

Nullable<qint64> Query::asInt(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw DbError(QStringLiteral("Valor do campo '%1' não é numérico").arg(name));
    return qint64(std::llround(d));
}

Nullable<QString> Query::asText(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return v.toString();
}

Nullable<QDateTime> Query::asDateTime(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull()) return std::nullopt;
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

void Query::exec() {
    try {
        try {
            run();
        } catch (const DbError& e) {
            // A dropped connection outside a transaction: reconnect (the session is
            // prepared again) and try once more. Inside one, the caller decides.
            if (db.inTransaction() || db.isConnecting() || !db.connectionLost()) throw;
            db.reconnect();
            run();
        }
    } catch (const DbError& e) {
        // The statement's name goes with its error (its values never do).
        if (!e.statement().isEmpty()) throw;
        const QString n = nome();
        if (n.isEmpty()) throw;
        throw e.named(n);
    }
}

namespace {
// The module's typing rules: whole numbers of up to 8 digits are integers,
// other numbers doubles.
bool readsAsInt(const QSqlField& f) {
    return f.metaType().id() == QMetaType::Double && f.precision() == 0 && f.length() > 0 && f.length() <= 8;
}

QVariant typed(const QVariant& v, const QSqlField& f, bool emptyIsNull) {
    if (f.metaType().id() == QMetaType::Double) {
        if (readsAsInt(f)) {
            if (v.isNull()) return QVariant(QMetaType::fromType<int>());
            return QVariant(int(std::llround(v.toDouble())));
        }
        if (v.isNull()) return QVariant(QMetaType::fromType<double>());
        return QVariant(v.toDouble());
    }
    if (f.metaType().id() == QMetaType::LongLong) {
        if (v.isNull()) return QVariant(QMetaType::fromType<double>());
        return QVariant(double(v.toLongLong()));
    }
    if (v.isNull() && !v.metaType().isValid()) return QVariant(f.metaType());
    if (emptyIsNull && v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return v;
}
QMetaType typedType(const QSqlField& f) {
    if (readsAsInt(f)) return QMetaType::fromType<int>();
    if (f.metaType().id() == QMetaType::LongLong) return QMetaType::fromType<double>();
    return f.metaType();
}

// The declared size of a column, where the driver's figures are one: PostgreSQL gives the
// byte size of whole-number and floating types as their length.
std::pair<int, int> declaredSize(const QSqlField& f) {
    if (f.length() <= 0) return {-1, -1};
    if (f.metaType().id() == QMetaType::QString) return {int(f.length()), -1};
    if (f.metaType().id() == QMetaType::Double && f.precision() >= 0)
        return {int(f.length()), int(f.precision())};
    return {-1, -1};
}

// What Oracle reports for a column PostgreSQL named: it folds unquoted names to
// lower case where Oracle folds them to upper case. A lower-case name counts as
// quoted only when the statement wrote it quoted.
QString oracleColumnName(const QString& server, const QStringList& quoted) {
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_$#]*$"));
    if (!plain.match(server).hasMatch() || quoted.contains(server)) return server;
    return server.toUpper();
}

// Oracle's driver takes a placeholder's value only under its exact spelling
// and refuses a statement with a placeholder left without one (ORA-01008).
void checkBinds(const QStringList& names, const QMap<QString, QVariant>& binds) {
    for (const QString& n : names) {
        if (binds.contains(n)) continue;
        QString hint;
        for (auto it = binds.keyBegin(); it != binds.keyEnd(); ++it)
            if (it->compare(n, Qt::CaseInsensitive) == 0)
                hint = QStringLiteral(" (informado como :%1)").arg(*it);
        throw DbError(QStringLiteral("ORA-01008: not all variables bound: :%1%2").arg(n, hint));
    }
}

// An empty text is NULL on Oracle; PostgreSQL would keep it.
QVariant boundForPostgres(const QVariant& v) {
    if (v.typeId() == QMetaType::QString && !v.isNull() && v.toString().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return v;
}
} // namespace

namespace {
std::atomic<qint64> statementCount{0};
std::atomic<qint64> statementTime{0};

struct StatementClock {
    QElapsedTimer t;
    StatementClock() {
        statementCount.fetch_add(1, std::memory_order_relaxed);
        t.start();
    }
    ~StatementClock() { statementTime.fetch_add(t.nsecsElapsed(), std::memory_order_relaxed); }
};
} // namespace

qint64 Database::statementsRun() {
    return statementCount.load(std::memory_order_relaxed);
}
qint64 Database::statementNanoseconds() {
    return statementTime.load(std::memory_order_relaxed);
}

void Query::run() {
    const StatementClock clock;
    names.clear();
    serverNames.clear();
    types.clear();
    lengths.clear();
    scales.clear();
    rows.clear();
    cur = 0;
    affected = -1;
    if (!db.isOpen()) {
        // A connection that was never opened, or lost and closed: let exec()
        // decide whether to reconnect.
        throw DbError(QStringLiteral("Conexão com o banco de dados fechada."), true);
    }
    const bool pg = db.dialect() == SqlDialectKind::PostgreSQL;
    const std::shared_ptr<Database::Preparado> p = db.preparado(sqlText, pg ? pgText : QString());
    // The Oracle text is checked on every driver, so that the tests on
    // PostgreSQL catch what Oracle would refuse.
    checkBinds(p->nomesOracle, binds);
    if (pg && !pgText.isEmpty()) checkBinds(p->nomesPostgres, binds);

    std::optional<QSqlQuery> avulsa;
    QSqlQuery* qp;
    bool ok;
    if (p->ps.bindNames.isEmpty()) {
        avulsa.emplace(db.qt());
        qp = &*avulsa;
        qp->setForwardOnly(true);
        ok = qp->exec(p->ps.text);
    } else {
        qp = p->consulta.get();
        for (int i = 0; i < p->ps.bindNames.size(); ++i) {
            const QVariant v = binds.value(p->ps.bindNames[i]);
            if (pg)
                qp->bindValue(i, boundForPostgres(v));
            else
                qp->bindValue(":" + p->ps.bindNames[i], v);
        }
        ok = qp->exec();
    }
    QSqlQuery& q = *qp;
    if (!ok) {
        const QSqlError e = q.lastError();
        const bool lost = pg ? db.connectionLost() : oracleLost(e);
        // A table changed under a prepared statement: prepared again next time.
        if (pg && e.nativeErrorCode() == QLatin1String("0A000")) db.esquecer(sqlText, pgText);
        throw DbError(errorText(e), lost, e.nativeErrorCode().trimmed());
    }
    affected = q.numRowsAffected();
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        const QStringList& quoted = p->aspas;
        for (int i = 0; i < rec.count(); ++i) {
            const QString server = rec.fieldName(i);
            const QString name = pg ? oracleColumnName(server, quoted) : server;
            // A repeated name is renamed NAME_1, NAME_2… so every column can be found.
            QString unique = name;
            for (int k = 1; fieldIndex(unique) >= 0; ++k)
                unique = name + '_' + QString::number(k);
            names << unique;
            serverNames << server;
            types << typedType(rec.field(i));
            const auto [tamanho, casas] = declaredSize(rec.field(i));
            lengths << tamanho;
            scales << casas;
        }
        while (q.next()) {
            QVariantList row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row << typed(q.value(i), rec.field(i), pg);
            rows.push_back(std::move(row));
        }
        if (q.lastError().isValid()) throw DbError(errorText(q.lastError()), db.connectionLost());
    }
    q.finish();
}
