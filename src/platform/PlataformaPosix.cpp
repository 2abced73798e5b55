// Linux (and other POSIX systems).
#include "platform/Plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {
// The one entry of dir whose name equals name without regard to case; empty
// when there is none or more than one.
QString matchIgnoringCase(const QString& dir, const QString& name) {
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (!found.isEmpty()) return QString();
        found = e;
    }
    return found;
}

bool existsOrLink(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}
} // namespace

namespace Plataforma {

QString arquivoDoBinario(const void* endereco) {
    Dl_info info{};
    if (dladdr(endereco, &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return QString();
}

void* carregarBiblioteca(const QString& caminho, QString& erro) {
    void* lib = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) erro = QString::fromLocal8Bit(dlerror());
    return lib;
}

void* funcaoDaBiblioteca(void* biblioteca, const char* nome) {
    return biblioteca ? dlsym(biblioteca, nome) : nullptr;
}

void* funcaoClientePostgres(const char* nome) {
    if (void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD)) {
        void* f = dlsym(lib, nome);
        dlclose(lib); // only drops the reference RTLD_NOLOAD took; the driver keeps it loaded
        return f;
    }
    return nullptr;
}

QString nomeComputador() {
    return QSysInfo::machineHostName();
}

QString dispositivoSerial(const QString& name) {
    if (name.trimmed().isEmpty()) return QString();
    QString path = name.contains('/') ? name : QStringLiteral("/dev/") + name;
    if (QDir::isRelativePath(path)) path = QDir::current().absoluteFilePath(path);
    if (!existsOrLink(path)) {
        // Windows-style names in any case ("ttyusb0"): the entry that matches without regard
        // to case, part by part.
        QString cur = QStringLiteral("/");
        for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
            const QString base = cur.endsWith('/') ? cur : cur + '/';
            if (part == QLatin1String(".") || part == QLatin1String("..") || existsOrLink(base + part)) {
                cur = base + part;
                continue;
            }
            const QString m = matchIgnoringCase(cur, part);
            if (m.isEmpty()) return path; // left as given: opening it reports the name
            cur = base + m;
        }
        path = cur;
    }
    // Symbolic links (udev names, simulators) lead to the device itself, so
    // every name of one device shares its lock.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

bool portaSerialLivre(const QString& caminho) {
    if (caminho.isEmpty()) return false;
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool livre = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::isatty(fd);
    // Another program's lock: flock on the device, or the terminal's exclusive
    // mode (QSerialPort and most serial programs set it; root may open through it).
    if (livre && ::flock(fd, LOCK_EX | LOCK_NB) != 0) livre = false;
#ifdef TIOCGEXCL
    int exclusivo = 0;
    if (livre && ::ioctl(fd, TIOCGEXCL, &exclusivo) == 0 && exclusivo) livre = false;
#endif
    ::close(fd);
    return livre;
}

bool reservarPortaSerial(qintptr handle) {
    // Programs that lock the device with flock see it taken, and we see theirs.
    return ::flock(int(handle), LOCK_EX | LOCK_NB) == 0;
}

QString pastaTemporariaReserva() {
    return QStringLiteral("/tmp/VORTA/");
}

bool tocarSom(const QString& arquivo) {
    // No media library for one short sound: use whichever player the system has.
    for (const char* player : {"paplay", "aplay"}) {
        const QString exe = QStandardPaths::findExecutable(QLatin1String(player));
        if (exe.isEmpty()) continue;
        if (QProcess::startDetached(exe, {arquivo})) return true;
    }
    return false;
}

namespace {
QString nomeDoUsuario(uid_t uid) {
    if (const passwd* pw = getpwuid(uid)) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}
QString nomeDoGrupo(gid_t gid) {
    if (const group* gr = getgrgid(gid)) return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(gid);
}
// The groups the user is in, as the system lists them.
QStringList gruposDoUsuario(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    if (!pw) return {nomeDoGrupo(getegid())};
    const QByteArray nome(pw->pw_name);
    const gid_t principal = pw->pw_gid;
    int n = 64;
    std::vector<gid_t> gids(static_cast<size_t>(n));
    if (getgrouplist(nome.constData(), principal, gids.data(), &n) < 0) {
        gids.resize(size_t(n));
        if (getgrouplist(nome.constData(), principal, gids.data(), &n) < 0) return {nomeDoGrupo(principal)};
    }
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << nomeDoGrupo(gids[size_t(i)]);
    out.removeDuplicates();
    return out;
}
QString descreve(const struct stat& st) {
    return QStringLiteral("de %1:%2, modo %3")
        .arg(nomeDoUsuario(st.st_uid), nomeDoGrupo(st.st_gid))
        .arg(st.st_mode & 07777, 3, 8, QLatin1Char('0'));
}
} // namespace

QString motivoSemLeitura(const QString& arquivo) {
    const QString caminho = QFileInfo(arquivo).absoluteFilePath();
    const uid_t uid = geteuid();
    const QString usuario = nomeDoUsuario(uid);
    const QString grupos = gruposDoUsuario(uid).join(QStringLiteral(", "));
    // Each folder on the way must let the user in.
    const QStringList partes = caminho.split('/', Qt::SkipEmptyParts);
    QString pasta;
    for (int i = 0; i + 1 < partes.size(); ++i) {
        pasta += '/' + partes[i];
        struct stat st {};
        if (stat(QFile::encodeName(pasta).constData(), &st) != 0) break; // missing: not a permission matter
        if (faccessat(AT_FDCWD, QFile::encodeName(pasta).constData(), X_OK, AT_EACCESS) == 0) continue;
        return QStringLiteral(
                   "o usuário %1 (grupos: %2) não pode entrar na pasta %3 (%4). Como administrador: "
                   "chmod o+x %3, ou chgrp <grupo do usuário> %3 && chmod g+x %3")
            .arg(usuario, grupos, pasta, descreve(st));
    }
    struct stat st {};
    const QByteArray nativo = QFile::encodeName(caminho);
    if (stat(nativo.constData(), &st) != 0) return QString();
    if (faccessat(AT_FDCWD, nativo.constData(), R_OK, AT_EACCESS) == 0) return QString();
    return QStringLiteral("o usuário %1 (grupos: %2) não pode ler o arquivo (%3). Como administrador: "
                          "chgrp <grupo dos operadores> %4 && chmod 640 %4 (o usuário %1 precisa estar nesse "
                          "grupo: usermod -aG <grupo> %1), ou chown %1 %4 && chmod 600 %4")
        .arg(usuario, grupos, descreve(st), caminho);
}

} // namespace Plataforma
