#pragma once
#include <QByteArray>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal: the slave path is the "serial device" the module opens;
// the test plays the reader on the master side.
class Pty {
public:
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty() { closeMaster(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    QString slavePath() const { return slave; }
    int masterFd() const { return master; }

    void send(const QByteArray& bytes) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::runtime_error("pty write failed");
            done += n;
        }
    }
    // Settings the slave side was given (the master reports the slave's).
    termios attributes() const {
        termios t{};
        ::tcgetattr(master, &t);
        return t;
    }
    void closeMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }

private:
    int master = -1;
    QString slave;
};
