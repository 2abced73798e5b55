// reader-sim: plays a serial barcode or RFID reader on a pseudo-terminal.
//
// It prints the device path of the reader (the pseudo-terminal's slave side) on
// the first line of its output, optionally links a fixed path to it, and sends
// each code framed with the start and stop texts once a program has the device
// open. Codes come from the command line, or from standard input one per line.
//
//   reader-sim --link /tmp/leitor1 --start '\x02' --stop '\r' 123456789012345 S1
//   printf 'BC105\nF4\n' | reader-sim --stop '\r\n'
#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

// \r \n \t \\ \xHH escapes, so control characters can be given on a command line.
bool unescape(const QString& text, QByteArray& out) {
    const QByteArray in = text.toLatin1();
    out.clear();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (++i >= in.size()) return false;
        switch (in[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            const QByteArray hex = in.mid(i + 1, 2);
            bool ok = false;
            const int v = hex.size() == 2 ? hex.toInt(&ok, 16) : 0;
            if (!ok) return false;
            out += char(v);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

class Reader {
public:
    bool create() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
        slave = QString::fromLocal8Bit(::ptsname(master));
        // Raw line on the slave side (termios calls on the master reach the slave), so
        // no byte is translated before the program that opens it sets its own mode.
        termios t{};
        if (::tcgetattr(master, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(master, TCSANOW, &t);
        }
        // Open and close the slave once: from then on the master reports a hang-up
        // while no program has the device open.
        const int s = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        if (s >= 0) ::close(s);
        return true;
    }
    ~Reader() {
        if (master >= 0) ::close(master);
    }
    QString slavePath() const { return slave; }

    // Reads (and shows, when verbose) what the program sends; returns true while it has the device open.
    bool poll(int ms) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, ms) < 0) return !(p.revents & POLLHUP);
        if (p.revents & POLLIN) {
            char buf[512];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0 && verbose) {
                std::fprintf(stderr, "received: %s\n", QByteArray(buf, int(n)).toHex(' ').constData());
            }
        }
        return !(p.revents & POLLHUP);
    }

    // Waits until a program has had the device open for settleMs; false on time-out or signal.
    bool waitOpen(int timeoutMs, int settleMs) {
        QElapsedTimer total, open;
        total.start();
        bool wasOpen = false;
        while (!stopRequested) {
            const bool isOpen = poll(20);
            if (isOpen && !wasOpen) open.start();
            wasOpen = isOpen;
            if (isOpen && open.elapsed() >= settleMs) return true;
            if (timeoutMs >= 0 && total.elapsed() > timeoutMs) return false;
        }
        return false;
    }

    bool send(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            done += n;
        }
        return true;
    }

    void linger(int ms) {
        QElapsedTimer t;
        t.start();
        while (!stopRequested && (ms < 0 || t.elapsed() < ms))
            poll(20);
    }

    bool verbose = false;

private:
    int master = -1;
    QString slave;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("reader-sim");
    QCommandLineParser cl;
    cl.setApplicationDescription("Serial reader simulator: sends framed codes on a pseudo-terminal.");
    cl.addHelpOption();
    cl.addPositionalArgument("codes", "Codes to send; without any, codes are read from standard input.",
                             "[code...]");
    const QCommandLineOption linkOpt("link", "Also make PATH a symbolic link to the device.", "PATH");
    const QCommandLineOption startOpt("start", "Start text before each code (\\r \\n \\t \\\\ \\xHH).",
                                      "TEXT", "");
    const QCommandLineOption stopOpt("stop", "Stop text after each code.", "TEXT", "\\r");
    const QCommandLineOption delayOpt("delay", "Pause between codes.", "MS", "0");
    const QCommandLineOption waitOpt(
        "wait-open", "Wait at most MS for a program to open the device (-1: no limit).", "MS", "-1");
    const QCommandLineOption settleOpt("settle", "Time the device must stay open before a code is sent.",
                                       "MS", "300");
    const QCommandLineOption lingerOpt(
        "linger", "Keep the device after the last code (-1: until interrupted).", "MS", "500");
    const QCommandLineOption stdinOpt("stdin",
                                      "Read codes from standard input after those on the command line.");
    const QCommandLineOption verboseOpt({"v", "verbose"}, "Show the bytes the program sends back.");
    cl.addOptions(
        {linkOpt, startOpt, stopOpt, delayOpt, waitOpt, settleOpt, lingerOpt, stdinOpt, verboseOpt});
    cl.process(app);

    QByteArray start, stop;
    if (!unescape(cl.value(startOpt), start) || !unescape(cl.value(stopOpt), stop)) {
        std::fprintf(stderr, "reader-sim: invalid escape in --start or --stop\n");
        return 1;
    }
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    const int delay = cl.value(delayOpt).toInt(&ok1);
    const int waitMs = cl.value(waitOpt).toInt(&ok2);
    const int settle = cl.value(settleOpt).toInt(&ok3);
    const int lingerMs = cl.value(lingerOpt).toInt(&ok4);
    if (!ok1 || !ok2 || !ok3 || !ok4 || delay < 0 || settle < 0) {
        std::fprintf(stderr, "reader-sim: --delay, --wait-open, --settle and --linger take milliseconds\n");
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = onSignal; // no SA_RESTART: a blocked read of standard input ends
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    Reader reader;
    reader.verbose = cl.isSet(verboseOpt);
    if (!reader.create()) {
        std::perror("reader-sim: pseudo-terminal");
        return 1;
    }
    const QString link = cl.value(linkOpt);
    if (!link.isEmpty()) {
        const QFileInfo fi(link);
        if (fi.exists() && !fi.isSymLink()) {
            std::fprintf(stderr, "reader-sim: %s exists and is not a link; not replaced\n", qPrintable(link));
            return 1;
        }
        if (fi.isSymLink()) QFile::remove(link);
        if (!QFile::link(reader.slavePath(), link)) {
            std::fprintf(stderr, "reader-sim: cannot create the link %s\n", qPrintable(link));
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(reader.slavePath()));
    std::fflush(stdout);

    int rc = 0;
    auto sendCode = [&](const QString& code) {
        if (waitMs != 0 && !reader.waitOpen(waitMs, settle)) {
            if (!stopRequested) std::fprintf(stderr, "reader-sim: no program opened the device\n");
            rc = 2;
            return false;
        }
        if (!reader.send(start + code.toLatin1() + stop)) {
            std::perror("reader-sim: write");
            rc = 1;
            return false;
        }
        std::fprintf(stderr, "sent: %s\n", qPrintable(code));
        if (delay > 0) reader.linger(delay);
        return !stopRequested;
    };

    bool going = true;
    for (const QString& code : cl.positionalArguments())
        if (going) going = sendCode(code);
    if (going && (cl.positionalArguments().isEmpty() || cl.isSet(stdinOpt))) {
        std::string line;
        while (going && !stopRequested && std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) going = sendCode(QString::fromLocal8Bit(line.c_str()));
        }
    }
    if (rc == 0) reader.linger(lingerMs);

    if (!link.isEmpty() && QFileInfo(link).symLinkTarget() == reader.slavePath()) QFile::remove(link);
    return rc;
}
