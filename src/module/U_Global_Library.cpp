#include "module/U_Global_Library.h"

#include "module/Clock.h"
#include "module/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>

TGlobal_Library* Global_Library = nullptr;

Database& DBXConnection() {
    if (!Global_Library) throw AppError(QStringLiteral("Módulo não inicializado."));
    return Global_Library->DBXConnection;
}

namespace {
QString& exeFolderOverride() {
    static QString f;
    return f;
}
} // namespace

TGlobal_Library::TGlobal_Library()
    : DBXConnection(QStringLiteral("DBXConnection")),
      SQLconectionThreads(QStringLiteral("SQLconectionThreads")) {
    DBXConnection.setDriver(Settings::driver());
    SQLconectionThreads.setDriver(Settings::driver());
    DBXConnection.setAfterConnect([this](Database& db) { DBXConnectionAfterConnect(db); });
    SQLconectionThreads.setBeforeConnect([this](Database& db) { SQLconectionThreadsBeforeConnect(db); });
    SQLconectionThreads.setAfterConnect([this](Database& db) { SQLconectionThreadsAfterConnect(db); });
    SQLconectionThreads.close();
}

TGlobal_Library::~TGlobal_Library() {
    SQLconectionThreads.close();
    DBXConnection.close();
}

QString TGlobal_Library::roleStatement(const QString& rolePassword) {
    // The password is written as a quoted identifier: nothing in it can end the
    // statement or add to it.
    for (QChar c : rolePassword)
        if (c == '"' || c.category() == QChar::Other_Control)
            throw AppError(QStringLiteral("A senha do papel da aplicação contém caracteres não permitidos."));
    return QStringLiteral("SET ROLE VORTA_USER IDENTIFIED BY \"") + rolePassword + '"';
}

double TGlobal_Library::companyFromParam(const QString& value) {
    bool ok = false;
    double d = QLocale::system().toDouble(value, &ok);
    return ok ? d : 0.0;
}

void TGlobal_Library::PreparaSessao(Database& db) {
    Query role(db, roleStatement(Settings::rolePassword()));
    role.exec();
    Query nls(db, QStringLiteral("BEGIN VORTA.SET_NLS_PARAMETERS; END;"));
    nls.exec();
    Query emp(db, QStringLiteral("BEGIN VORTA.PKG_VORTA.SET_EMPRESA(:empresa); END;"));
    emp.bind("empresa", companyFromParam(db.param("DEFAULT COMPANY")));
    emp.exec();
}

void TGlobal_Library::DBXConnectionAfterConnect(Database& db) {
    if (ePDVOFFLine) return;
    PreparaSessao(db);
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(Database& db) {
    if (!ePDVOFFLine) {
        db.setParams(DBXConnection.params());
    } else {
        db.setParam("DriverName", "Oracle (Core Lab)");
        db.setParam("ConnectionName", "Oracle (Core Lab)");
        db.setParam("LibraryName", "dbexpoda.dll");
        db.setParam("GetDriverFunc", "getSQLDriverORA");
        db.setParam("DATABASE", DBXConnection.param("DATABASE"));
        db.setParam("USER_NAME", Settings::offlineUser());
        db.setParam("PASSWORD", Settings::offlinePassword());
        db.setParam("DEFAULT COMPANY", DBXConnection.param("DEFAULT COMPANY"));
    }
    db.setParam("EnableBCD", "False");
}

void TGlobal_Library::SQLconectionThreadsAfterConnect(Database& db) {
    if (ePDVOFFLine) return;
    PreparaSessao(db);
}

Database* TGlobal_Library::ConexaoAutonoma() {
    if (!DBXConnection.isOpen()) return nullptr;
    // The second connection takes the main one's parameters (plus its own driver
    // option): a new DBSyncXE means reopening it.
    auto semOpcao = [](QMap<QString, QString> p) {
        p.remove(QStringLiteral("EnableBCD"));
        return p;
    };
    if (SQLconectionThreads.isOpen() && !SQLconectionThreads.connectionLost() &&
        (ePDVOFFLine || semOpcao(SQLconectionThreads.params()) == semOpcao(DBXConnection.params())))
        return &SQLconectionThreads;
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    if (falhaAutonoma && agora - falhaAutonoma < 60000) return nullptr;
    try {
        SQLconectionThreads.close();
        SQLconectionThreads.open();
        falhaAutonoma = 0;
        return &SQLconectionThreads;
    } catch (const std::exception&) {
        falhaAutonoma = agora;
        return nullptr;
    }
}

void TGlobal_Library::SetEmpresa(double codigo_empresa) {
    Query q(DBXConnection, QStringLiteral("BEGIN VORTA.PKG_VORTA.SET_EMPRESA(:empresa); END;"));
    q.bind("empresa", codigo_empresa);
    q.exec();
}

QString TGlobal_Library::executableFolder() {
    if (!exeFolderOverride().isEmpty()) return exeFolderOverride();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void TGlobal_Library::setExecutableFolder(const QString& folder) {
    exeFolderOverride() = folder;
}

void TGlobal_Library::SaveLog(const QString& msg, const QString& Nome) {
    const QString folder = QDir(executableFolder()).filePath(QStringLiteral("LogPDV"));
    if (!QDir().mkpath(folder)) return;
    const QDateTime now = Clock::now();
    const QString stamp = now.toString(QStringLiteral("yyMMdd"));
    const QString file =
        (Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome) + stamp + QStringLiteral(".txt");
    QString out;
    if (msg.contains(QLatin1String("INICIO")))
        out = msg + "\r\n";
    else if (msg.contains(QLatin1String("FIM")))
        out = msg + "\r\n\r\n";
    else
        out = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + " - " + msg + "\r\n";
    QFile f(QDir(folder).filePath(file));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw AppError(
            QStringLiteral("Não foi possível gravar o log %1: %2").arg(f.fileName(), f.errorString()));
    QStringEncoder enc(QStringConverter::System);
    const QByteArray bytes = enc.encode(out);
    if (f.write(bytes) != bytes.size())
        throw AppError(
            QStringLiteral("Não foi possível gravar o log %1: %2").arg(f.fileName(), f.errorString()));
    f.close();
}
