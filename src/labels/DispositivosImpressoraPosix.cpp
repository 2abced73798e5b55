// Printer devices on Linux: descriptors written with poll time-outs, raw TCP, CUPS raw queues.
// Writes never let a signal reach the host: sockets are written with MSG_NOSIGNAL, files and
// FIFOs with SIGPIPE blocked on this thread for the write and a SIGPIPE it raised consumed; the
// host's handlers are not touched.
#include "labels/DispositivosPlataforma.h"

#include "module/Settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PortaImpressao {

namespace {

// Blocks SIGPIPE on the calling thread while alive; a SIGPIPE raised while
// blocked (and not pending before) is consumed, so it is never delivered.
class BloqueioSigpipe {
public:
    BloqueioSigpipe();
    ~BloqueioSigpipe();
    // A copy would consume the signal and restore the mask a second time.
    BloqueioSigpipe(const BloqueioSigpipe&) = delete;
    BloqueioSigpipe& operator=(const BloqueioSigpipe&) = delete;

private:
    sigset_t anterior;
    // A SIGPIPE that was already pending belongs to other code and must stay pending.
    bool pendenteAntes = false;
};

BloqueioSigpipe::BloqueioSigpipe() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGPIPE);
    // The signal of a failed write goes to the thread that wrote, so blocking this thread is
    // enough. Blocking comes before the look at pending signals, so that no SIGPIPE can be
    // delivered between the two steps.
    pthread_sigmask(SIG_BLOCK, &s, &anterior);
    sigset_t p;
    sigemptyset(&p);
    sigpending(&p);
    pendenteAntes = sigismember(&p, SIGPIPE) == 1;
}

BloqueioSigpipe::~BloqueioSigpipe() {
    // Standard signals do not queue: if one was pending before, a new one merged with it, and
    // consuming it would take away the earlier one.
    if (!pendenteAntes) {
        sigset_t p;
        sigemptyset(&p);
        sigpending(&p);
        if (sigismember(&p, SIGPIPE) == 1) {
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, SIGPIPE);
            // A zero time-out makes sigtimedwait take the pending signal or return at once. The
            // loop repeats only when another signal interrupts the call.
            const timespec zero{0, 0};
            while (sigtimedwait(&s, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
    }
    // This must come after the pending SIGPIPE is consumed, since unblocking would deliver it.
    // Restoring the whole earlier mask keeps SIGPIPE blocked where the host had it blocked
    // already.
    pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
}

} // namespace

namespace {

QString erroSistema(int e) {
    return QString::fromLocal8Bit(std::strerror(e));
}

// Waits until fd is ready for ev; false on time-out (errno ETIMEDOUT) or error.
bool esperar(int fd, short ev, const QDeadlineTimer& prazo) {
    // An interrupted poll starts again with the time that remains, so signals do not stretch the
    // limit. A positive result also covers error and hang-up events; the read, write or SO_ERROR
    // check that follows tells them apart.
    for (;;) {
        pollfd p{fd, ev, 0};
        // The cap keeps the 64-bit remaining time within poll's int argument.
        const int r = ::poll(&p, 1, int(qMin<qint64>(prazo.remainingTime(), 1 << 30)));
        if (r > 0) return true;
        if (r == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

// Collects an answer on fd until it is whole, ms pass, or the peer goes away.
// ler returns >0 bytes, 0 at end of stream, <0 with errno.
std::optional<QByteArray> coletar(int fd, const std::function<bool(const QByteArray&)>& completa, int ms,
                                  const std::function<ssize_t(char*, size_t)>& ler, QString& erro) {
    QByteArray r;
    const QDeadlineTimer prazo(ms);
    while (!completa(r)) {
        if (!esperar(fd, POLLIN, prazo)) {
            // A time-out is not a failure: the caller gets the partial or empty answer. Errors and
            // a closed connection give nullopt and drop what was collected.
            if (errno == ETIMEDOUT) return r;
            erro = erroSistema(errno);
            return std::nullopt;
        }
        char buf[512];
        const ssize_t n = ler(buf, sizeof buf);
        if (n > 0) {
            r.append(buf, n);
            continue;
        }
        if (n == 0) {
            erro = QStringLiteral("A impressora encerrou a conexão");
            return std::nullopt;
        }
        // Readiness can turn out to be false or the read can be interrupted; both go back to
        // waiting under the same deadline.
        if (errno == EAGAIN || errno == EINTR) continue;
        erro = erroSistema(errno);
        return std::nullopt;
    }
    return r;
}

// What the file and the network printer share: a descriptor written against the write
// time-out, and queries answered on the same descriptor.
class DispositivoComDescritor : public DispositivoImpressora {
public:
    std::optional<QByteArray> consultar(const QByteArray& pergunta,
                                        const std::function<bool(const QByteArray&)>& completa,
                                        int ms) override {
        // Calls writeData directly, so the question is under the write limit and ms starts to
        // count only once it is sent. On failure writeData has already set the error text.
        if (writeData(pergunta.constData(), pergunta.size()) != pergunta.size()) return std::nullopt;
        QString erro;
        auto r = coletar(
            fd, completa, ms, [this](char* b, size_t n) { return ler(b, n); }, erro);
        if (!r) setErrorString(erro);
        return r;
    }

protected:
    explicit DispositivoComDescritor(TTemposImpressora t) : tempos(t) {}
    // One read or write on the descriptor: >0 bytes, 0, or <0 with errno.
    virtual ssize_t ler(char* b, size_t n) = 0;
    virtual ssize_t escrever(const char* b, size_t n) = 0;
    // A regular file is always ready: only pipes, devices and sockets are waited for.
    virtual bool esperaParaEscrever() const { return true; }

    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        // One deadline covers the whole block, however many partial writes it takes. It is checked
        // through esperar, so a regular file, which is not waited for, has no time limit.
        const QDeadlineTimer prazo(tempos.escreverMs);
        qint64 feito = 0;
        while (feito < len) {
            if (esperaParaEscrever() && !esperar(fd, POLLOUT, prazo)) {
                setErrorString(errno == ETIMEDOUT ? tempoEsgotadoEscrita() : erroSistema(errno));
                return -1;
            }
            // The descriptor may take less than offered: of 1000 bytes with 400 accepted, feito
            // becomes 400 and the next round offers the remaining 600 from that offset.
            const ssize_t n = escrever(data + feito, size_t(len - feito));
            // Saved at once, before a later call can change errno.
            const int e = errno;
            if (n > 0) {
                feito += n;
                continue;
            }
            if (n < 0 && (e == EAGAIN || e == EINTR)) continue;
            setErrorString(n == 0 ? QStringLiteral("O dispositivo não aceitou os dados") : erroSistema(e));
            return -1;
        }
        return len;
    }

    TTemposImpressora tempos;
    // -1 means closed. The derived open() sets it and close() puts it back to -1, which makes a
    // second close(), such as the destructor's, do nothing.
    int fd = -1;
};

// A file, FIFO or device file by path. FIFOs and devices are opened without
// blocking (a FIFO nobody reads is refused at once) and written with a
// time-out; a device opened for reading and writing can answer queries.
class DispositivoDescritor : public DispositivoComDescritor {
public:
    DispositivoDescritor(QString caminho, bool consultavel, TTemposImpressora t)
        : DispositivoComDescritor(t), caminho(std::move(caminho)), consultavel(consultavel) {}
    ~DispositivoDescritor() override { close(); }

    bool open(OpenMode mode) override {
        const QByteArray c = QFile::encodeName(caminho);
        struct stat st {};
        const bool existe = ::stat(c.constData(), &st) == 0;
        // stat follows symbolic links, so a link to a device counts as the device. A path that
        // does not exist is not special and is created below as a regular file.
        especial = existe && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
        if (especial && S_ISCHR(st.st_mode)) {
            // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal.
            // Reading is asked for first because status answers come back on this descriptor; if
            // permissions or the driver refuse it, the device is opened for writing alone and
            // leitura stays false, which turns queries off.
            fd = ::open(c.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            leitura = fd >= 0;
            if (fd < 0 && (errno == EACCES || errno == EINVAL))
                fd = ::open(c.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        } else if (especial) {
            fd = ::open(c.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // A non-blocking, write-only open of a FIFO fails with ENXIO when no process has it
            // open for reading; a blocking one would hang until a reader came.
            if (fd < 0 && errno == ENXIO) {
                setErrorString(QStringLiteral("Ninguém lê a fila %1").arg(caminho));
                return false;
            }
        } else {
            // Creates the file or empties an existing one, whatever mode says, so each open starts
            // a new output instead of appending. The umask narrows the 0666 permissions.
            fd = ::open(c.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        }
        if (fd < 0) {
            setErrorString(erroSistema(errno));
            return false;
        }
        return QIODevice::open(mode);
    }

    void close() override {
        if (fd < 0) return;
        const int r = ::close(fd);
        // Cleared whatever close returned: Linux releases the descriptor even on an error or
        // EINTR, and closing the number again could hit a descriptor opened meanwhile by another
        // thread.
        fd = -1;
        if (r != 0 && errno != EINTR) setErrorString(erroSistema(errno));
        QIODevice::close();
    }

    // Needs both: the descriptor was opened for reading, and the destination was marked as one
    // that may answer.
    bool respondeConsultas() const override { return leitura && consultavel; }

protected:
    ssize_t ler(char* b, size_t n) override { return ::read(fd, b, n); }
    ssize_t escrever(const char* b, size_t n) override {
        ssize_t r;
        int e;
        {
            // The inner block ends the guard's life right after the write, so SIGPIPE is blocked
            // for no longer than this one call.
            BloqueioSigpipe bloqueio;
            r = ::write(fd, b, n);
            // The guard's destructor makes system calls that can overwrite errno, so the write's
            // own value is kept here and put back after the block for writeData to read.
            e = errno;
        }
        errno = e;
        return r;
    }
    // Goes with the flags in open(): FIFOs and character devices are opened with O_NONBLOCK and
    // have to be waited for, regular files are not.
    bool esperaParaEscrever() const override { return especial; }

private:
    QString caminho;
    bool consultavel;
    bool especial = false;
    bool leitura = false;
};

// A network printer: raw TCP with connect and write time-outs.
class DispositivoTcp : public DispositivoComDescritor {
public:
    DispositivoTcp(QString host, int porta, TTemposImpressora t)
        : DispositivoComDescritor(t), host(std::move(host)), porta(porta) {}
    ~DispositivoTcp() override { close(); }

    bool open(OpenMode mode) override {
        addrinfo dica{};
        // Accepts both IPv4 and IPv6 addresses; the loop below tries them in the order the lookup
        // returns them.
        dica.ai_family = AF_UNSPEC;
        dica.ai_socktype = SOCK_STREAM;
        addrinfo* lista = nullptr;
        const int g =
            ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(porta).constData(), &dica, &lista);
        if (g != 0) {
            setErrorString(QStringLiteral("Endereço %1 não encontrado (%2)")
                               .arg(host, QString::fromLocal8Bit(gai_strerror(g))));
            return false;
        }
        QString erro;
        // One limit shared by all the addresses of the host, counted from after the name lookup.
        // With 3000 ms, an address that uses 2000 leaves 1000 for the next.
        const QDeadlineTimer prazo(tempos.conectarMs);
        // Stops at the first address that connects. After each failure erro is overwritten, so the
        // operator sees the reason of the last address tried.
        for (addrinfo* a = lista; a && fd < 0; a = a->ai_next) {
            // Non-blocking, so that connect returns at once and the wait is bounded by poll rather
            // than by the system's own connect time-out.
            const int s =
                ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (s < 0) {
                erro = erroSistema(errno);
                continue;
            }
            int r = ::connect(s, a->ai_addr, a->ai_addrlen);
            if (r < 0 && errno == EINPROGRESS) {
                // The socket becomes writable when the attempt ends, whether it worked or not.
                // SO_ERROR holds the real result, and it is copied to errno so that the common
                // error branch below can report it.
                if (esperar(s, POLLOUT, prazo)) {
                    int so = 0;
                    socklen_t l = sizeof so;
                    ::getsockopt(s, SOL_SOCKET, SO_ERROR, &so, &l);
                    r = so == 0 ? 0 : -1;
                    errno = so;
                } else if (errno == ETIMEDOUT) {
                    erro = QStringLiteral("Tempo esgotado ao conectar a %1:%2").arg(host).arg(porta);
                    ::close(s);
                    continue;
                }
            }
            if (r == 0) {
                fd = s;
                // Without TCP_NODELAY, small writes such as a status query could be held back
                // while earlier data waits for its acknowledgement.
                const int um = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
            } else {
                erro = QStringLiteral("%1 (%2:%3)").arg(erroSistema(errno), host).arg(porta);
                ::close(s);
            }
        }
        ::freeaddrinfo(lista);
        if (fd < 0) {
            setErrorString(erro);
            return false;
        }
        return QIODevice::open(mode);
    }

    void close() override {
        if (fd < 0) return;
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
        fd = -1;
        QIODevice::close();
    }

    bool respondeConsultas() const override { return true; }

protected:
    // A result of 0 means that the printer closed its side, which coletar reports as a failure.
    ssize_t ler(char* b, size_t n) override { return ::recv(fd, b, n, 0); }
    // MSG_NOSIGNAL: a peer gone away is an error here, never a signal.
    ssize_t escrever(const char* b, size_t n) override { return ::send(fd, b, n, MSG_NOSIGNAL); }

private:
    QString host;
    int porta;
};

// A CUPS queue in raw mode: the job's bytes reach the printer unchanged.
// Opening creates the job, writing streams the document, closing ends it.
class DispositivoCups : public DispositivoImpressora {
public:
    explicit DispositivoCups(QString fila) : fila(std::move(fila)) {
        // CUPS keeps the chosen server and its default connection per thread, so the device has to
        // be opened, written and closed on the thread that built it.
        const QString servidor = Settings::text(QStringLiteral("printer/cups_server"));
        if (!servidor.isEmpty()) cupsSetServer(servidor.toUtf8().constData());
    }
    ~DispositivoCups() override {
        // Unlike the other devices, this destructor does not call close(), because close() would
        // submit the job. A device destroyed while open was abandoned, so its job is cancelled.
        if (isOpen()) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
            QIODevice::close();
        }
    }

    bool open(OpenMode mode) override {
        if (fila.isEmpty()) {
            cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
            if (!d) {
                setErrorString(
                    QStringLiteral("Nenhuma fila de impressão padrão no CUPS (%1)").arg(ultimoErro()));
                return false;
            }
            // The name is copied before the destination is freed; the later calls need the real
            // queue name, as fila is empty here.
            nome = d->name;
            cupsFreeDests(1, d);
        } else {
            nome = fila.toUtf8();
            cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
            if (!d) {
                setErrorString(QStringLiteral("Fila de impressão %1 não encontrada no CUPS").arg(fila));
                return false;
            }
            cupsFreeDests(1, d);
        }
        // The lookup above gives a clear message for an unknown queue before any job exists. From
        // here on the job exists on the server, so a failed start of the document has to cancel
        // it.
        job = cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), "Etiqueta", 0, nullptr);
        if (job <= 0) {
            setErrorString(ultimoErro());
            return false;
        }
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), job, "etiqueta", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            setErrorString(ultimoErro());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
            return false;
        }
        return QIODevice::open(mode);
    }

    void close() override {
        if (!isOpen()) return;
        // After a failed write the document is incomplete. It is finished first to end the request
        // on the shared connection, and then the job is cancelled instead of being left to print.
        if (falhou) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        } else if (cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData()) != IPP_STATUS_OK) {
            setErrorString(ultimoErro());
        } else {
            // Makes close() block until the job ends or the wait runs out, by default up to about
            // 15 seconds.
            aguardarEntrega();
        }
        QIODevice::close();
    }

    int idJob() const { return job; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size_t(len)) != HTTP_STATUS_CONTINUE) {
            // Remembered so that close() cancels the job, even if a later write should succeed.
            falhou = true;
            setErrorString(ultimoErro());
            return -1;
        }
        return len;
    }

private:
    static QString ultimoErro() { return QString::fromUtf8(cupsLastErrorString()); }

    // A queue takes the job whether its printer is on or not: the label is out only once CUPS
    // handed it to the printer. Followed for printer/cups_wait_ms (default 15000, 0: not at
    // all); a job still waiting then is cancelled (it would come out later among other
    // carcasses' labels) and the close fails with why.
    void aguardarEntrega() {
        // A negative value, or text that is not a number, becomes 0 and turns the following off.
        const int ms = qMax(0, Settings::value(QStringLiteral("printer/cups_wait_ms"), 15000).toInt());
        if (ms == 0) return;
        const QDeadlineTimer prazo(ms);
        ipp_jstate_t estado = IPP_JSTATE_PENDING;
        for (;;) {
            estado = estadoDoJob();
            // The job states are ordered: pending, held, processing and stopped come before
            // cancelled, aborted and completed, so this comparison means that the job has ended.
            // The state is read before the deadline is checked, so it is looked up at least once.
            if (estado >= IPP_JSTATE_CANCELED || prazo.hasExpired()) break;
            QThread::msleep(100);
        }
        if (estado == IPP_JSTATE_COMPLETED) return;
        // Asked before the cancellation, while the queue still has the job that did not get
        // through.
        const QString motivo = motivoDaFila();
        if (estado < IPP_JSTATE_CANCELED) cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        // The seconds are rounded up: 15000 ms is shown as 15 s and 1500 ms as 2 s. At this point
        // a state below cancelled means the wait ran out; otherwise CUPS itself ended the job.
        setErrorString(
            (estado < IPP_JSTATE_CANCELED
                 ? QStringLiteral("a impressora não recebeu a etiqueta em %1 s; trabalho %2 cancelado")
                       .arg((ms + 999) / 1000)
                       .arg(job)
                 : QStringLiteral("trabalho %1 %2 pelo CUPS")
                       .arg(job)
                       .arg(estado == IPP_JSTATE_CANCELED ? QStringLiteral("cancelado")
                                                          : QStringLiteral("abortado"))) +
            (motivo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(motivo)));
    }
    ipp_jstate_t estadoDoJob() const {
        cups_job_t* jobs = nullptr;
        // Asks for the jobs of all users and in all states, since a finished job is missing from
        // the list of active ones.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nome.constData(), 0, CUPS_WHICHJOBS_ALL);
        // When the query fails or the id is not listed, the job counts as pending, so the caller
        // keeps asking until its deadline.
        ipp_jstate_t e = IPP_JSTATE_PENDING;
        for (int i = 0; i < n; ++i)
            if (jobs[i].id == job) e = jobs[i].state;
        cupsFreeJobs(n, jobs);
        return e;
    }
    // What the queue says about its printer ("Unable to connect to printer", "offline-report").
    QString motivoDaFila() const {
        cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
        if (!d) return QString();
        // A missing option comes back as null, which gives an empty string.
        QString m = QString::fromUtf8(cupsGetOption("printer-state-message", d->num_options, d->options));
        const QString razoes =
            QString::fromUtf8(cupsGetOption("printer-state-reasons", d->num_options, d->options));
        cupsFreeDests(1, d);
        // The readable message wins; the reason keywords stand in when it is empty, except for
        // "none", which says nothing useful.
        if (m.isEmpty() && razoes != QLatin1String("none")) m = razoes;
        return m.trimmed();
    }

    QString fila;
    QByteArray nome;
    int job = 0;
    bool falhou = false;
};
} // namespace

std::unique_ptr<DispositivoImpressora> criarDispositivoArquivo(const QString& caminho, bool consultavel,
                                                               const TTemposImpressora& t) {
    return std::make_unique<DispositivoDescritor>(caminho, consultavel, t);
}

std::unique_ptr<DispositivoImpressora> criarDispositivoTcp(const QString& host, int porta,
                                                           const TTemposImpressora& t) {
    return std::make_unique<DispositivoTcp>(host, porta, t);
}

std::unique_ptr<DispositivoImpressora> criarDispositivoFila(const QString& fila) {
    return std::make_unique<DispositivoCups>(fila);
}

bool nomesDePortaDoWindows() {
    return false;
}

std::vector<DestinoImpressao::TOpcao> opcoesDaMaquina() {
    std::vector<DestinoImpressao::TOpcao> out;
    const QString servidor = Settings::text(QStringLiteral("printer/cups_server"));
    // Set here as well, because the list can be asked for before any queue device was built on
    // this thread.
    if (!servidor.isEmpty()) cupsSetServer(servidor.toUtf8().constData());
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The first pass takes the default queue and the second the others: A, B (default), C is
    // listed as B, A, C.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            // An instance is a saved set of options for a queue, not a queue of its own, so it
            // would list the same printer twice.
            if (dests[i].instance || bool(dests[i].is_default) != (pass == 0)) continue;
            const QString nome = QString::fromUtf8(dests[i].name);
            out.push_back({QStringLiteral("cups:") + nome,
                           dests[i].is_default ? QStringLiteral("fila CUPS %1 (padrão)").arg(nome)
                                               : QStringLiteral("fila CUPS %1").arg(nome)});
        }
    cupsFreeDests(n, dests);
    // QDir counts device nodes as system files and leaves them out without this filter. When the
    // folder does not exist the list is simply empty.
    for (const QFileInfo& f :
         QDir(QStringLiteral("/dev/usb")).entryInfoList({QStringLiteral("lp*")}, QDir::System))
        out.push_back({f.filePath(), QStringLiteral("impressora USB")});
    for (const QSerialPortInfo& s : QSerialPortInfo::availablePorts()) {
        QString d = QStringLiteral("porta serial");
        if (!s.description().isEmpty()) d += QStringLiteral(" (") + s.description() + ')';
        // The full device path, such as /dev/ttyUSB0, is used because a name with a slash is
        // itself a valid destination.
        out.push_back({s.systemLocation(), d});
    }
    return out;
}

} // namespace PortaImpressao
