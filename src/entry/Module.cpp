#include "entry/Module.h"

#include "entry/VerificaConfiguracao.h"

#include "forms/Dialogs.h"
#include "forms/Pesquisas.h"
#include "module/Clock.h"
#include "module/ConnectionText.h"
#include "module/LogLocal.h"
#include "module/Settings.h"
#include "module/U_Global_Library.h"
#include "platform/Plataforma.h"
#include "shared/RotinasGerais.h"
#include "station/U_PontoControleRastreabilidade1.h"
#include "traceability/UCamposEcotrace.h"
#include "traceability/UContingenciaEcotrace.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>

TF_PontoControleRastreabilidade1* F_PontoControleRastreabilidade1 = nullptr;

namespace {
QString& settingsError() {
    static QString e;
    return e;
}
QApplication* ownApp = nullptr;

// Modeless screens live until the module unloads. LibExit frees them while the application
// object and the session are still whole: left to the application object's own destruction,
// a screen would be torn down after its base forms' services are gone.
QList<QPointer<TF_PontoControleRastreabilidade1>>& telasModeless() {
    static QList<QPointer<TF_PontoControleRastreabilidade1>> telas;
    return telas;
}
} // namespace

void Module::load() {
    LogLocal::instalaMensagensQt(); // Qt's warnings reach the station's local log
    // Qt's plug-ins (platform, SQL driver) travel beside the module. A client without Qt of its
    // own has no application object yet when the settings check asks for the SQL driver, and
    // its program's folder need not be the module's.
    if (const QString eu = Plataforma::arquivoDoBinario(reinterpret_cast<const void*>(&Module::load));
        !eu.isEmpty())
        QCoreApplication::addLibraryPath(QFileInfo(eu).absolutePath());
    CriarTabelasJSON(); // the service's column-to-member tables
    try {
        Settings::load();
    } catch (const AppError& e) {
        // Reported by DBSyncXE, the first call that needs it.
        settingsError() = e.message();
    }
    if (!Global_Library) Global_Library = new TGlobal_Library();
    // The lookup dialogs are widgets: they need the application object, which a
    // Qt host has made before loading us; otherwise DBSyncXE makes it and them.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) CriarPesquisas();
}

void Module::ensureApplication() {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "PontoControleRastreabilidade";
        static char* argv[] = {name, nullptr};
        ownApp = new QApplication(argc, argv);
    }
    CriarPesquisas(); // once
}

void Module::DBSyncXE(const QByteArray& connectionText) {
    if (!Settings::loaded()) {
        settingsError().clear();
        Settings::load(); // raises with the path when the file is missing
    }
    // A misspelt or missing key would otherwise open a station that fails later.
    Settings::requireValid();
    conectar(connectionText);
}

void Module::conectar(const QByteArray& connectionText) {
    ensureApplication();
    if (!Settings::loaded()) Settings::load();
    if (!Global_Library) Global_Library = new TGlobal_Library();
    QStringDecoder dec(QStringConverter::System);
    const ConnectionText ct = ConnectionText::parse(dec.decode(connectionText));
    Database& db = Global_Library->DBXConnection;
    db.setDriver(Settings::driver());
    db.setParam("DATABASE", ct.serverName);
    db.setParam("USER_NAME", ct.userName);
    db.setParam("PASSWORD", ct.password);
    if (ct.hasDefaultCompany)
        db.setParam("DEFAULT COMPANY", ct.defaultCompany);
    else
        db.removeParam("DEFAULT COMPANY");
    db.open();
}

void Module::SetEmpresa(double codigo_empresa) {
    if (!Global_Library) throw AppError(QStringLiteral("Módulo não inicializado."));
    Global_Library->SetEmpresa(codigo_empresa);
}

bool Module::clocksAgree(const QDateTime& server, const QDateTime& local) {
    const qint64 limit = 3 * 3600; // 0.125 day
    const qint64 diff = server.secsTo(local);
    return diff <= limit && diff >= -limit;
}

TF_PontoControleRastreabilidade1* Module::station() {
    return F_PontoControleRastreabilidade1;
}

void Module::Ex_F_PontoControleRastreabilidade1(bool modal) {
    ensureApplication();
    // A company without station parameters would open a half-empty screen.
    if (const int empresa = EmpresaSessao(); !EmpresaTemParametros(empresa)) {
        Dialogs::warning(MensagemEmpresaSemParametros(empresa));
        return;
    }
    auto* screen = new TF_PontoControleRastreabilidade1(nullptr);
    F_PontoControleRastreabilidade1 = screen;
    if (!modal) {
        // Lives until the application object goes; closing only hides it.
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        telasModeless() << screen;
        screen->show();
        return;
    }
    struct Free {
        TF_PontoControleRastreabilidade1* s;
        ~Free() {
            if (F_PontoControleRastreabilidade1 == s) F_PontoControleRastreabilidade1 = nullptr;
            delete s;
        }
    } guard{screen};
    const QDateTime server = DataHoraServidor();
    const QDateTime local = Clock::now();
    if (!clocksAgree(server, local)) {
        Dialogs::warning(ClockMessage);
        return;
    }
    screen->exec();
}

void Module::LibExit() {
    // Modeless screens first (their closing still reaches the database and the application
    // object); without an application object any more they can only be left alone.
    const QList<QPointer<TF_PontoControleRastreabilidade1>> telas = telasModeless();
    telasModeless().clear();
    if (QApplication::instance())
        for (const QPointer<TF_PontoControleRastreabilidade1>& t : telas)
            delete t.data();
    F_PontoControleRastreabilidade1 = nullptr; // a modal screen is already gone by now
    // The sender of pending correlations (its own thread and connection) next; then the lookup
    // dialogs, then the session object (which closes the connections).
    EnvioPendentesEcotrace::ParaTudo();
    LiberarPesquisas();
    delete Global_Library;
    Global_Library = nullptr;
    LiberarTabelasJSON();
    LogLocal::removeMensagensQt();
}
