/*
 * Prepares a host run: picks the Qt platform, locates the module, builds the connection text and
 * runs the module's checks. The path from findModule also leads to the settings file, since
 * settingsFile searches from the module's folder and connectionText takes its fallback values
 * there. Both checks receive the loaded library and that text, share one export lookup and one
 * print callback, and turn the module's error count into an exit status.
 */
#include "Startup.h"

#include "exports/Chamada.h"
#include "module/SettingsPath.h"
#include "platform/Plataforma.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>
#include <cstdio>

void Startup::chooseOffscreenWithoutDisplay() {
    // An explicit QT_QPA_PLATFORM wins, and either display variable is enough to leave the choice
    // to Qt. A variable set to an empty string counts as absent.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString Startup::findModule() {
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList tried = {here + QStringLiteral("/" PCR_MODULE_INSTALLED_DIR "/" PCR_MODULE_FILE),
                               here + QStringLiteral("/../" PCR_MODULE_FILE),
                               here + QStringLiteral("/" PCR_MODULE_FILE)};
    for (const QString& p : tried)
        if (QFileInfo(p).isFile()) return QFileInfo(p).canonicalFilePath();
    // Nothing found: the installed location is returned anyway, so main's load error names a
    // concrete path.
    return QFileInfo(tried.first()).absoluteFilePath();
}

QString Startup::settingsFile(const QString& modulePath) {
    return SettingsPath::find(QFileInfo(modulePath).absolutePath());
}

QString Startup::hostSetting(const QString& file, const QString& key) {
    if (!QFileInfo(file).isReadable()) return QString();
    return QSettings(file, QSettings::IniFormat).value(QStringLiteral("host/") + key).toString();
}

QString Startup::connectionText(const QCommandLineParser& p, const QString& modulePath) {
    const QString ini = settingsFile(modulePath);
    // Tests isSet, not the text: --server given with an empty value still overrides the file.
    auto value = [&](const QString& option) {
        return p.isSet(option) ? p.value(option) : hostSetting(ini, option);
    };
    // main gives this option a default name, so a variable is looked up even without
    // --password-env. A variable that is set but empty still counts: the password is then empty
    // and [host] password is not read.
    const QByteArray var = p.value(QStringLiteral("password-env")).toLocal8Bit();
    const QString password = qEnvironmentVariableIsSet(var.constData())
                                 ? qEnvironmentVariable(var.constData())
                                 : hostSetting(ini, QStringLiteral("password"));
    QString text = "SERVER NAME=" + value(QStringLiteral("server")) +
                   "\r\nUSER NAME=" + value(QStringLiteral("user")) + "\r\nPASSWORD=" + password + "\r\n";
    if (const QString company = value(QStringLiteral("company")); !company.isEmpty())
        text += "DEFAULT COMPANY=" + company + "\r\n";
    return text;
}

namespace {
using LibExit_t = void(PCR_CALL*)();

// Every check of the module prints its lines through this callback.
void imprimirLinha(const char* line, void*) {
    std::printf("%s\n", line);
    // Flushed line by line, so a long check shows its progress even when stdout is a pipe.
    std::fflush(stdout);
}

// A check export and LibExit, or null with the reason on stderr.
template <typename Check>
Check exportDeVerificacao(void* module, const char* nome, const char* falta, LibExit_t& libExit) {
    auto check = reinterpret_cast<Check>(Plataforma::funcaoDaBiblioteca(module, nome));
    libExit = reinterpret_cast<LibExit_t>(Plataforma::funcaoDaBiblioteca(module, "LibExit"));
    // LibExit is required as well, because each check ends by calling it to release what the
    // module set up.
    if (check && libExit) return check;
    std::fprintf(stderr, "%s\n", falta);
    return nullptr;
}
} // namespace

int Startup::checkConfig(void* module, const QString& connectionText) {
    using Check = int (*)(const char*, void (*)(const char*, void*), void*);
    LibExit_t libExit = nullptr;
    const auto check = exportDeVerificacao<Check>(module, "VerificarConfiguracao",
                                                  "the module has no configuration check", libExit);
    if (!check) return 2;
    const int errors = check(connectionText.toLocal8Bit().constData(), imprimirLinha, nullptr);
    libExit();
    return errors == 0 ? 0 : 1;
}

int Startup::checkLabels(void* module, const QString& connectionText, const QString& folder) {
    using Check = int (*)(const char*, const char*, void (*)(const char*, void*), void*);
    LibExit_t libExit = nullptr;
    const auto check =
        exportDeVerificacao<Check>(module, "VerificarEtiquetas", "the module has no label check", libExit);
    if (!check) return 2;
    const int errors =
        check(connectionText.toLocal8Bit().constData(), folder.toUtf8().constData(), imprimirLinha, nullptr);
    libExit();
    // A negative count means no check ran, so no folder is announced: -1 gives status 2, 0 gives 0
    // and 3 gives 1.
    if (errors < 0) return 2;
    std::printf("Relatório e imagens em %s\n", folder.toLocal8Bit().constData());
    return errors == 0 ? 0 : 1;
}

void Startup::fail(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    const QString platform = QGuiApplication::platformName();
    // On these platforms nobody could see or close a modal box, and the program would wait on it
    // forever.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QMessageBox::critical(nullptr, QStringLiteral("Ponto de Controle da Rastreabilidade #1"), message);
}
