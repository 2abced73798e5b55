#include "TestDb.h"

#include "module/ConnectionText.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

const TestCluster& TestCluster::get() {
    static TestCluster c = [] {
        TestCluster t;
        QFile f(QStringLiteral(PCR_TEST_CLUSTER_FILE));
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "test cluster not running (" << PCR_TEST_CLUSTER_FILE << ")";
            return t;
        }
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const int eq = line.indexOf('=');
            if (eq < 0) continue;
            const QString k = line.left(eq), v = line.mid(eq + 1);
            if (k == "PCR_PGHOST") t.host = v;
            if (k == "PCR_PGPORT") t.port = v.toInt();
            if (k == "PCR_SUPERUSER") t.superUser = v;
            if (k == "PCR_SUPERPASSWORD") t.superPassword = v;
            if (k == "PCR_APPUSER") t.appUser = v;
            if (k == "PCR_APPPASSWORD") t.appPassword = v;
        }
        return t;
    }();
    return c;
}

namespace {
// Runs statements as the superuser on one database with a short-lived connection.
QVariant adminExec(const QString& database, const QString& sql, bool wantValue) {
    const TestCluster& c = TestCluster::get();
    static QAtomicInt counter;
    const QString cn = QStringLiteral("admin_%1").arg(counter.fetchAndAddRelaxed(1));
    QVariant result;
    QString error;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), cn);
        d.setHostName(c.host);
        d.setPort(c.port);
        d.setUserName(c.superUser);
        d.setPassword(c.superPassword);
        d.setDatabaseName(database);
        d.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!d.open()) {
            error = d.lastError().text();
        } else {
            QSqlQuery q(d);
            if (!q.exec(sql))
                error = q.lastError().text();
            else if (wantValue && q.next())
                result = q.value(0);
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(cn);
    if (!error.isEmpty()) throw std::runtime_error(("admin SQL failed: " + error + "\n" + sql).toStdString());
    return result;
}
} // namespace

void TestCluster::waitPastMidnightIfClose() {
    // The longest tests take well under a minute; they all start after a whole minute is left.
    constexpr double margemSegundos = 60;
    const double resta =
        adminExec(QStringLiteral("postgres"),
                  QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM (CAST(CURRENT_DATE + 1 AS TIMESTAMP) - "
                                 "LOCALTIMESTAMP)) AS FLOAT8)"),
                  true)
            .toDouble();
    if (resta < margemSegundos) QThread::msleep(static_cast<unsigned long>(resta * 1000) + 500);
}

QString TestCluster::demoTemplate() {
    waitPastMidnightIfClose();
    const QString postgres = QStringLiteral("postgres");
    const QString dia =
        adminExec(postgres, QStringLiteral("SELECT to_char(CURRENT_DATE, 'YYYY-MM-DD')"), true).toString();
    const QString carregado =
        adminExec(
            postgres,
            QStringLiteral(
                "SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = 'plant_demo'"),
            true)
            .toString();
    if (carregado.isEmpty() || carregado == dia) return QStringLiteral("plant_demo");
    const QString nome = QStringLiteral("plant_demo_") + QString(dia).remove('-');
    const auto existe = [&] {
        return adminExec(
                   postgres,
                   QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = '%1' AND datistemplate")
                       .arg(nome),
                   true)
                   .toInt() > 0;
    };
    if (existe()) return nome;
    const QString pasta = QFileInfo(QStringLiteral(PCR_TEST_CLUSTER_FILE)).absolutePath();
    QLockFile trava(pasta + QStringLiteral("/demo-template.lock"));
    if (!trava.tryLock(600000)) throw std::runtime_error("demo template lock not taken in 10 minutes");
    if (existe()) return nome;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QStringLiteral(PCR_SOURCE_DIR "/scripts/test-cluster.sh"), QStringLiteral("demo"), pasta, nome});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        throw std::runtime_error(
            ("loading the demo plant for " + dia + " failed: " + p.readAll()).toStdString());
    }
    return nome;
}

FreshDatabase::FreshDatabase(bool withDemoPlant)
    : FreshDatabase(withDemoPlant ? TestCluster::demoTemplate() : QStringLiteral("plant_empty")) {}

FreshDatabase::FreshDatabase(const QString& templateDatabase) {
    TestCluster::waitPastMidnightIfClose();
    dbName = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    adminExec(QStringLiteral("postgres"),
              QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(dbName, templateDatabase), false);
    adminExec(QStringLiteral("postgres"),
              QStringLiteral("ALTER DATABASE %1 SET search_path = \"$user\", public, oracle").arg(dbName),
              false);
}

FreshDatabase::~FreshDatabase() {
    try {
        adminExec(QStringLiteral("postgres"),
                  QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName), false);
    } catch (...) {
    }
}

QString FreshDatabase::serverName() const {
    const TestCluster& c = TestCluster::get();
    return QStringLiteral("//%1:%2/%3").arg(c.host).arg(c.port).arg(dbName);
}

QString FreshDatabase::connectionText(const QString& defaultCompany) const {
    const TestCluster& c = TestCluster::get();
    QString t = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\n")
                    .arg(serverName(), c.appUser, c.appPassword);
    if (!defaultCompany.isNull()) t += QStringLiteral("DEFAULT COMPANY=") + defaultCompany + "\r\n";
    return t;
}

void FreshDatabase::admin(const QString& sql) const {
    adminExec(dbName, sql, false);
}
QVariant FreshDatabase::adminValue(const QString& sql) const {
    return adminExec(dbName, sql, true);
}

void FreshDatabase::killSessions() const {
    adminExec(dbName,
              QStringLiteral(
                  "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' AND pid <> "
                  "pg_backend_pid()")
                  .arg(dbName),
              false);
}

QString writeTestSettings(const QString& folder, const QString& extra) {
    const QString path = folder + QStringLiteral("/PontoControleRastreabilidade.ini");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write settings");
    f.write("[database]\ndriver=QPSQL\nrole_password=papel-secreto\noffline_user=offline\noffline_password="
            "off-secreto\n");
    f.write(extra.toUtf8());
    f.close();
    return path;
}

void DbTest::SetUp() {
    ASSERT_TRUE(tmp.isValid());
    fresh = std::make_unique<FreshDatabase>(templateDatabase());
    settingsFile = writeTestSettings(tmp.path());
    Settings::useFile(settingsFile);
    TGlobal_Library::setExecutableFolder(tmp.path());
    delete Global_Library;
    Global_Library = new TGlobal_Library();
    const ConnectionText ct = ConnectionText::parse(fresh->connectionText(defaultCompany()));
    Database& d = Global_Library->DBXConnection;
    d.setParam("DATABASE", ct.serverName);
    d.setParam("USER_NAME", ct.userName);
    d.setParam("PASSWORD", ct.password);
    if (ct.hasDefaultCompany) d.setParam("DEFAULT COMPANY", ct.defaultCompany);
    d.open();
}

void DbTest::TearDown() {
    delete Global_Library;
    Global_Library = nullptr;
    fresh.reset();
}

QString DbTest::templateDatabase() const {
    return withDemoPlant() ? TestCluster::demoTemplate() : QStringLiteral("plant_empty");
}

QDate DbTest::today() const {
    return fresh->adminValue(QStringLiteral("SELECT CURRENT_DATE")).toDate();
}

Database& DbTest::db() {
    return Global_Library->DBXConnection;
}
