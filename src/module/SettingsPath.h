#pragma once
#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Where the module's settings file is looked for, in order: the path in
// PCR_SETTINGS (alone, when set); beside the module; and, for an installed module
// (<prefix>/lib/pcr), the installation's configuration folder: /etc/pcr for the
// prefix /usr, <prefix>/etc/pcr otherwise. The last is found relative to the
// module, so an unpacked package works wherever it lies. On Windows, last, the
// machine's shared settings folder (%ProgramData%\PontoControleRastreabilidade),
// where the installer puts the sample. The host reads the same file for its own
// [host] section, so both use this.
namespace SettingsPath {
inline QString fileName() {
    return QStringLiteral("PontoControleRastreabilidade.ini");
}

inline QStringList candidates(const QString& moduleFolder) {
    const QString env = qEnvironmentVariable("PCR_SETTINGS");
    if (!env.isEmpty()) return {env};
    const QString folder = QDir::cleanPath(QDir(moduleFolder).absolutePath());
    QStringList out{folder + '/' + fileName()};
    if (folder.endsWith(QLatin1String("/lib/pcr"))) {
        const QString prefix = folder.chopped(8);
        const QString etc = prefix.endsWith(QLatin1String("/usr"))
                                ? prefix.chopped(4) + QStringLiteral("/etc")
                                : prefix + QStringLiteral("/etc");
        out << etc + QStringLiteral("/pcr/") + fileName();
    }
    // Only Windows sets ProgramData.
    const QString programData = qEnvironmentVariable("ProgramData");
    if (!programData.isEmpty())
        out << QDir::fromNativeSeparators(programData) + QStringLiteral("/PontoControleRastreabilidade/") +
                   fileName();
    return out;
}

// The first candidate that exists, else the first one (named in the error).
inline QString find(const QString& moduleFolder) {
    const QStringList c = candidates(moduleFolder);
    for (const QString& p : c)
        if (QFileInfo(p).isFile()) return p;
    return c.first();
}
} // namespace SettingsPath
