// A host as a plant's desktop client runs it: it loads the module by its path,
// hands it the connection text and calls the entry points in order.
#include "DemoDriver.h"
#include "Startup.h"
#include "exports/Chamada.h"
#include "platform/Plataforma.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <string_view>

using DBSyncXE_t = void(PCR_CALL*)(void*, void*, const char*);
using SetEmpresa_t = void(PCR_CALL*)(double);
using Ex_t = void(PCR_CALL*)(void*, bool);
using LibExit_t = void(PCR_CALL*)();

// Status 2 means the station was never opened (no module, a missing export, an unusable script) or
// a check could not run; 1 means a check found errors or an entry point threw. Otherwise it is 0,
// or what the modeless event loop returned.
int main(int argc, char** argv) {
    // The version needs no screen (an installation check may run where there is none).
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--version" || std::string_view(argv[i]) == "-v") {
            std::printf("pcr_host %s\n", PCR_VERSAO);
            return 0;
        }
    Startup::chooseOffscreenWithoutDisplay();
    // Must exist before the library is loaded: Module::load creates the lookup dialogs only if it
    // finds a QApplication, and ensureApplication then makes none of its own.
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PCR_VERSAO));
    QCommandLineParser p;
    p.setApplicationDescription("Loads the station module and opens the station screen.");
    p.addHelpOption();
    p.addVersionOption();
    p.addOption({"module", "Path of the module library (default: found beside this program).", "path"});
    p.addOption({"server", "SERVER NAME (//host:port/database); default [host] server of the settings file.",
                 "server"});
    p.addOption({"user", "USER NAME; default [host] user.", "user"});
    // The last argument is a default value, so connectionText gets this variable name even when
    // the option is not given.
    p.addOption({"password-env", "Environment variable holding the PASSWORD; default [host] password.", "var",
                 "PCR_DB_PASSWORD"});
    p.addOption({"company", "DEFAULT COMPANY; default [host] company.", "code"});
    p.addOption({"check-config", "Check the installation (settings, database, role, company, readers, "
                                 "printers, service), print a report and exit (1 when something is wrong)."});
    p.addOption({"check-labels",
                 "Preview every active label layout of the company with sample values at its "
                 "printers' resolutions, write PNGs and a report beside them and exit (1 when a "
                 "layout would print wrong)."});
    p.addOption(
        {"labels-dir", "Folder of --check-labels' report and PNGs.", "folder", "verificacao-etiquetas"});
    p.addOption({"set-company", "Call SetEmpresa with this company before opening the screen.", "code"});
    p.addOption({"modeless", "Open the screen modeless and run the host's own message loop."});
    p.addOption({"screens", "Open the screen this many times (modeless: all at once).", "count", "1"});
    p.addOption({"screenshot", "Save a PNG of the station after start-up and close it.", "file"});
    p.addOption({"script", "Run a scripted line (one step a line) before the screenshot.", "file"});
    // Prints the help or an option error and exits from here, so the code below sees only
    // well-formed options.
    p.process(app);

    const QString module = p.isSet("module") ? p.value("module") : Startup::findModule();
    QString erro;
    void* lib = Plataforma::carregarBiblioteca(module, erro);
    if (!lib) {
        Startup::fail(QStringLiteral("Não foi possível carregar o módulo %1: %2").arg(module, erro));
        return 2;
    }
    // The casts are unchecked: a signature that differs from the module's export still compiles
    // and loads, and goes wrong only when called. The test below catches missing names, nothing
    // more.
    auto dbSync = reinterpret_cast<DBSyncXE_t>(Plataforma::funcaoDaBiblioteca(lib, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresa_t>(Plataforma::funcaoDaBiblioteca(lib, "SetEmpresa"));
    auto ex =
        reinterpret_cast<Ex_t>(Plataforma::funcaoDaBiblioteca(lib, "Ex_F_PontoControleRastreabilidade1"));
    auto libExit = reinterpret_cast<LibExit_t>(Plataforma::funcaoDaBiblioteca(lib, "LibExit"));
    if (!dbSync || !setEmpresa || !ex || !libExit) {
        Startup::fail(QStringLiteral("O módulo %1 não tem as funções esperadas.").arg(module));
        return 2;
    }

    const QString text = Startup::connectionText(p, module);
    // The checks return before any entry point is called and run LibExit themselves, so they must
    // not fall through to the code below.
    if (p.isSet("check-config")) return Startup::checkConfig(lib, text);
    if (p.isSet("check-labels"))
        return Startup::checkLabels(lib, text, QFileInfo(p.value("labels-dir")).absoluteFilePath());

    // Absolute now, so nothing that changes the working folder later can move them.
    const QString shot =
        p.isSet("screenshot") ? QFileInfo(p.value("screenshot")).absoluteFilePath() : QString();
    const QString script = p.isSet("script") ? QFileInfo(p.value("script")).absoluteFilePath() : QString();
    // Either option is enough: with --screenshot alone the list of steps stays empty. The driver
    // has to be created before the screens open, because a modal ex returns only after its screen
    // closes.
    if (!shot.isEmpty() || !script.isEmpty()) {
        // The demo's scripted line: played on the station once it shows.
        QStringList passos;
        if (!script.isEmpty() && !DemoDriver::lerArquivo(script, passos)) return 2;
        new DemoDriver(passos, shot, &app);
    }
    int rc = 0;
    try {
        // The order matters: the connection comes first, then the company, because opening the
        // screen checks that the session's company has station parameters. The text goes in the
        // local 8-bit encoding, which Module::conectar decodes as the system one.
        dbSync(nullptr, nullptr, text.toLocal8Bit().constData());
        if (p.isSet("set-company")) setEmpresa(p.value("set-company").toDouble());
        // Text that is no number converts to 0, and qMax lifts that and negatives to 1: "abc" and
        // "-3" both open one screen, "3" opens three.
        const int screens = qMax(1, p.value("screens").toInt());
        if (p.isSet("modeless")) {
            for (int i = 0; i < screens; ++i)
                ex(nullptr, false);
            // Modeless calls return as soon as the screen is shown, so the events are served here,
            // for all the screens together.
            rc = app.exec();
        } else {
            // Each modal call blocks until its screen closes, so the screens come one after
            // another.
            for (int i = 0; i < screens; ++i)
                ex(nullptr, true);
        }
    } catch (const std::exception& e) {
        Startup::fail(QString::fromUtf8(e.what()));
        rc = 1;
    }
    // Runs after a failed start too, and while app is still alive: LibExit deletes the modeless
    // screens only if the application object exists. An error here is printed but leaves rc as it
    // was.
    try {
        libExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return rc;
}
