// A host as a plant's desktop client runs it: it loads the module by its path,
// hands it the connection text and calls the entry points in order.
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <dlfcn.h>
#include <exception>

using DBSyncXE_t = void (*)(void*, void*, const char*);
using SetEmpresa_t = void (*)(double);
using Ex_t = void (*)(void*, bool);
using LibExit_t = void (*)();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Loads the station module and opens the station screen.");
    p.addHelpOption();
    p.addOption({"module", "Path of the module library.", "path", PCR_MODULE_PATH});
    p.addOption({"server", "SERVER NAME (//host:port/database).", "server"});
    p.addOption({"user", "USER NAME.", "user"});
    p.addOption({"password-env", "Environment variable holding the PASSWORD.", "var", "PCR_DB_PASSWORD"});
    p.addOption({"company", "DEFAULT COMPANY.", "code"});
    p.addOption({"set-company", "Call SetEmpresa with this company before opening the screen.", "code"});
    p.addOption({"modeless", "Open the screen modeless and run the host's own message loop."});
    p.addOption({"screenshot", "Save a PNG of the station after start-up and close it.", "file"});
    p.addOption({"script", "Run a scripted line (one step a line) before the screenshot.", "file"});
    p.process(app);

    void* lib = dlopen(p.value("module").toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "cannot load module: %s\n", dlerror());
        return 2;
    }
    auto dbSync = reinterpret_cast<DBSyncXE_t>(dlsym(lib, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresa_t>(dlsym(lib, "SetEmpresa"));
    auto ex = reinterpret_cast<Ex_t>(dlsym(lib, "Ex_F_PontoControleRastreabilidade1"));
    auto libExit = reinterpret_cast<LibExit_t>(dlsym(lib, "LibExit"));
    if (!dbSync || !setEmpresa || !ex || !libExit) {
        std::fprintf(stderr, "module lacks an entry point\n");
        return 2;
    }

    QString text = "SERVER NAME=" + p.value("server") + "\r\nUSER NAME=" + p.value("user") +
                   "\r\nPASSWORD=" + qEnvironmentVariable(p.value("password-env").toLocal8Bit().constData()) +
                   "\r\n";
    if (p.isSet("company")) text += "DEFAULT COMPANY=" + p.value("company") + "\r\n";

    const QString shot = p.value("screenshot");
    const QString script = p.value("script");
    if (!shot.isEmpty() || !script.isEmpty()) {
        qputenv("PCR_SCREENSHOT", shot.toLocal8Bit());
        qputenv("PCR_SCRIPT", script.toLocal8Bit());
    }
    int rc = 0;
    try {
        dbSync(nullptr, nullptr, text.toLocal8Bit().constData());
        if (p.isSet("set-company")) setEmpresa(p.value("set-company").toDouble());
        if (p.isSet("modeless")) {
            ex(nullptr, false);
            rc = app.exec();
        } else {
            ex(nullptr, true);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    try {
        libExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return rc;
}
