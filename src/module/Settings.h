#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The module's own settings file (INI). Holds what is not in the host's
// connection text: driver, role password, offline login, sound file, printer
// output, certificate authority, local log, and the [host] section our host
// program reads. Where it is looked for: SettingsPath.h.
namespace Settings {
QString path();
// Loads the file; raises AppError naming the path when it is missing or unreadable.
void load();
bool loaded();
QVariant value(const QString& key, const QVariant& def = QVariant());
QString text(const QString& key, const QString& def = QString());
// The keys under a group ("printer" gives the names after "printer/").
QStringList keys(const QString& group);
// For tests and the host: replaces the file by the given path and reloads.
void useFile(const QString& path);

// One finding of the check below; an error stops the start, a warning does not.
struct Finding {
    bool error = true;
    QString text;
};
// Checks the loaded file as a plant's IT person would want it checked: lines that
// are not INI, unknown (misspelt) keys, missing required keys, values the module
// cannot use. Texts never carry a secret value.
QList<Finding> check();
// Raises AppError naming the file and every error of check(); warnings pass.
void requireValid();
// False when the loaded file is not a text file (binary, UTF-16): check() says so, and nothing
// read from it is worth showing.
bool isText();
// Every key the module reads, with what it is for (the check's table).
struct Key {
    const char* name;
    bool required;
    bool secret;
    const char* meaning;
};
const QList<Key>& knownKeys();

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
