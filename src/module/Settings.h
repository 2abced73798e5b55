#pragma once
#include <QString>
#include <QVariant>

// The module's own settings file (INI). Holds what is not in the host's
// connection text: driver, role password, offline login, sound file, printer
// output, certificate authority. Its path comes from PCR_SETTINGS, else the
// file PontoControleRastreabilidade.ini beside the module.
namespace Settings {
QString path();
// Loads the file; raises AppError naming the path when it is missing or unreadable.
void load();
bool loaded();
QVariant value(const QString& key, const QVariant& def = QVariant());
QString text(const QString& key, const QString& def = QString());
// For tests and the host: replaces the file by the given path and reloads.
void useFile(const QString& path);

inline QString driver() {
    return text("database/driver", "QPSQL");
}
inline QString rolePassword() {
    return text("database/role_password");
}
inline QString offlineUser() {
    return text("database/offline_user");
}
inline QString offlinePassword() {
    return text("database/offline_password");
}
} // namespace Settings
