#include "SimuladorImpressora.h"

#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
const QByteArray consultaStatus = QByteArrayLiteral("~HS");

// The three framed strings of a host status answer.
QByteArray respostaStatus(bool semPapel, bool pausada, bool cabecaAberta) {
    auto f = [](bool b) { return QByteArray(b ? "1" : "0"); };
    return "\x02"
           "030," +
           f(semPapel) + "," + f(pausada) + ",1218,000,0,0,0,000,0,0,0\x03\r\n" +
           "\x02"
           "001,0," +
           f(cabecaAberta) + ",0,0,2,6,0,00000000,1,000\x03\r\n" +
           "\x02"
           "1234,0\x03\r\n";
}
} // namespace

SimuladorImpressora::~SimuladorImpressora() {
    parar();
}

void SimuladorImpressora::configurar(const Config& c) {
    std::lock_guard<std::mutex> l(mx);
    cfg = c;
}

int SimuladorImpressora::iniciarTcp(const Config& c, int porta) {
    parar();
    configurar(c);
    escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int um = 1;
    ::setsockopt(escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(porta));
    if (::bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta, 8) != 0) {
        ::close(escuta);
        escuta = -1;
        return -1;
    }
    socklen_t l = sizeof a;
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &l);
    ativo = true;
    thr = std::thread([this] { loopTcp(); });
    return ntohs(a.sin_port);
}

QString SimuladorImpressora::iniciarPty(const Config& c) {
    parar();
    configurar(c);
    int escravo = -1;
    char nome[256] = {};
    if (::openpty(&mestre, &escravo, nome, nullptr, nullptr) != 0) return QString();
    termios t{};
    ::tcgetattr(escravo, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(escravo, TCSANOW, &t);
    // The slave stays closed here: the printer's user opens it. Keeping the
    // master non-blocking lets the loop see when nobody has it open.
    ::close(escravo);
    ::fcntl(mestre, F_SETFL, ::fcntl(mestre, F_GETFL) | O_NONBLOCK);
    ativo = true;
    thr = std::thread([this] { loopPty(); });
    return QString::fromLocal8Bit(nome);
}

void SimuladorImpressora::parar() {
    ativo = false;
    if (thr.joinable()) thr.join();
    if (escuta >= 0) ::close(escuta);
    if (mestre >= 0) ::close(mestre);
    escuta = mestre = -1;
}

QList<QByteArray> SimuladorImpressora::trabalhos() const {
    std::lock_guard<std::mutex> l(mx);
    return jobs;
}

bool SimuladorImpressora::aguardarTrabalhos(int n, int ms) const {
    std::unique_lock<std::mutex> l(mx);
    return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return jobs.size() >= n; });
}

void SimuladorImpressora::concluir(QByteArray& trabalho) {
    if (trabalho.isEmpty()) return;
    std::lock_guard<std::mutex> l(mx);
    jobs << trabalho;
    if (!cfg.pastaRegistro.isEmpty()) {
        QFile f(QDir(cfg.pastaRegistro)
                    .filePath(QStringLiteral("job-%1.prn").arg(jobs.size(), 4, 10, QChar('0'))));
        if (f.open(QIODevice::WriteOnly)) f.write(trabalho);
    }
    trabalho.clear();
    cv.notify_all();
}

bool SimuladorImpressora::receber(int fd, const char* dados, qint64 n, QByteArray& trabalho,
                                  QByteArray& pendente, bool socket) {
    Config c;
    {
        std::lock_guard<std::mutex> l(mx);
        c = cfg;
    }
    pendente.append(dados, n);
    // "~HS" may arrive split: keep a tail that could start it.
    for (;;) {
        const qsizetype i = pendente.indexOf(consultaStatus);
        if (i < 0) break;
        trabalho += pendente.left(i);
        // A printer gone mid-job answers nothing after the byte it died at, even a query
        // that arrived in the same read as the job.
        if (c.falharApos >= 0 && trabalho.size() >= c.falharApos) return false;
        pendente.remove(0, i + consultaStatus.size());
        ++consultas;
        if (c.respondeStatus) {
            const QByteArray r = respostaStatus(c.semPapel, c.pausada, c.cabecaAberta);
            if (socket)
                ::send(fd, r.constData(), size_t(r.size()), MSG_NOSIGNAL);
            else
                (void)!::write(fd, r.constData(), size_t(r.size()));
        }
    }
    qsizetype guardar = 0;
    for (qsizetype k = qMin<qsizetype>(2, pendente.size()); k > 0; --k)
        if (consultaStatus.startsWith(pendente.right(k))) {
            guardar = k;
            break;
        }
    trabalho += pendente.left(pendente.size() - guardar);
    pendente = pendente.right(guardar);
    return c.falharApos < 0 || trabalho.size() < c.falharApos;
}

void SimuladorImpressora::loopTcp() {
    // Bounded: the loop ends when parar() is called; every wait is 50 ms at most.
    while (ativo) {
        pollfd p{escuta, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int c = ::accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        QByteArray trabalho, pendente;
        bool derrubar = false;
        while (ativo) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            if (!receber(c, buf, n, trabalho, pendente, true)) {
                derrubar = true;
                break;
            }
        }
        if (derrubar) {
            // Gone mid-job: unread bytes make the close a reset, as a printer switched off.
            ++derrubadas;
            ::close(c);
            continue;
        }
        trabalho += pendente;
        concluir(trabalho);
        ::close(c);
    }
}

void SimuladorImpressora::loopPty() {
    QByteArray trabalho, pendente;
    while (ativo) {
        pollfd q{mestre, POLLIN, 0};
        const int r = ::poll(&q, 1, 50);
        if (r > 0 && (q.revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = ::read(mestre, buf, sizeof buf);
            if (n > 0) {
                receber(mestre, buf, n, trabalho, pendente, false);
                continue;
            }
        }
        // Nobody has the device open (or 50 ms of silence after a close): the job is whole.
        if (r == 0 || (q.revents & (POLLHUP | POLLERR))) {
            if (q.revents & (POLLHUP | POLLERR)) {
                trabalho += pendente;
                pendente.clear();
                concluir(trabalho);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
}
