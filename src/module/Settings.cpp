#include "module/Settings.h"

#include "module/Database.h"
#include "module/Errors.h"

#include <QFileInfo>
#include <QSettings>
#include <dlfcn.h>
#include <memory>
#include <mutex>

namespace {
// Readers on other threads (the service sender, the local log) share the file.
std::recursive_mutex& guard() {
    static std::recursive_mutex m;
    return m;
}
std::unique_ptr<QSettings>& store() {
    static std::unique_ptr<QSettings> s;
    return s;
}
QString& overridePath() {
    static QString p;
    return p;
}
// Folder of the binary that holds this code (the module, or a test program).
QString moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QStringLiteral(".");
}
} // namespace

QString Settings::path() {
    if (!overridePath().isEmpty()) return overridePath();
    const QString env = qEnvironmentVariable("PCR_SETTINGS");
    if (!env.isEmpty()) return env;
    return moduleFolder() + QStringLiteral("/PontoControleRastreabilidade.ini");
}

void Settings::load() {
    const QString p = path();
    QFileInfo fi(p);
    if (!fi.exists() || !fi.isFile())
        throw AppError(QStringLiteral("Arquivo de configuração do módulo não encontrado: %1 "
                                      "(defina PCR_SETTINGS com o caminho do arquivo)")
                           .arg(p));
    if (!fi.isReadable())
        throw AppError(QStringLiteral("Arquivo de configuração sem permissão de leitura: %1").arg(p));
    auto s = std::make_unique<QSettings>(p, QSettings::IniFormat);
    std::lock_guard<std::recursive_mutex> lock(guard());
    if (s->status() != QSettings::NoError)
        throw AppError(QStringLiteral("Arquivo de configuração inválido: %1").arg(p));
    store() = std::move(s);
    for (const char* k : {"database/role_password", "database/offline_password"})
        Secrets::add(store()->value(QLatin1String(k)).toString());
}

bool Settings::loaded() {
    std::lock_guard<std::recursive_mutex> lock(guard());
    return store() != nullptr;
}

QVariant Settings::value(const QString& key, const QVariant& def) {
    std::lock_guard<std::recursive_mutex> lock(guard());
    if (!store()) return def;
    return store()->value(key, def);
}

QString Settings::text(const QString& key, const QString& def) {
    return value(key, def).toString();
}

void Settings::useFile(const QString& p) {
    overridePath() = p;
    {
        std::lock_guard<std::recursive_mutex> lock(guard());
        store().reset();
    }
    if (!p.isEmpty()) load();
}
