// Printer devices on Windows: files and devices by name (LPT1, COM1, a printer share, a path),
// network printers over Winsock, and the spooler's queues in raw mode. No signals to guard
// against here: a peer gone away is an error of the call.
#include "labels/DispositivosPlataforma.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSerialPortInfo>
// winsock2.h before windows.h, or windows.h brings the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <winspool.h>

namespace PortaImpressao {

namespace {

// FormatMessageW allocates the text and stores its address in buf, hence the cast of a pointer to
// the pointer and the LocalFree afterwards. No arguments are passed, so IGNORE_INSERTS is needed
// for messages that contain placeholders such as %1. System texts end in a line break, which
// trimmed() takes off. A code Windows has no text for becomes "erro" and its number.
QString erroWindows(DWORD e) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, e, 0, reinterpret_cast<LPWSTR>(&buf), 0, nullptr);
    const QString t = n ? QString::fromWCharArray(buf, int(n)).trimmed() : QStringLiteral("erro %1").arg(e);
    if (buf) LocalFree(buf);
    return t;
}

// A file or device opened by name, as the plants' desks always opened their ports; an existing
// file is emptied. A serial device ("COM1") keeps the line settings Windows holds for it and
// gets the write time-out.
class DispositivoArquivo : public DispositivoImpressora {
public:
    DispositivoArquivo(QString caminho, TTemposImpressora t) : caminho(std::move(caminho)), tempos(t) {}
    // The base destructor cannot reach this class's close(), so the handle is released here. After
    // an explicit close() h is already invalid and the call does nothing.
    ~DispositivoArquivo() override { close(); }

    bool open(OpenMode mode) override {
        const std::wstring c = QDir::toNativeSeparators(caminho).toStdWString();
        // FILE_SHARE_READ lets other programs read the file while it is open here, but not write
        // to it.
        h = CreateFileW(c.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            setErrorString(erroWindows(GetLastError()));
            return false;
        }
        COMMTIMEOUTS ct{};
        // The current values are read first so that only the write limits change and the port's
        // read time-outs stay as they were.
        if (GetCommTimeouts(h, &ct)) { // only serial devices have them
            ct.WriteTotalTimeoutConstant = DWORD(tempos.escreverMs);
            // Windows allows constant + multiplier × bytes for a write. With a multiplier of 0,
            // each WriteFile call gets the same escreverMs whatever its size.
            ct.WriteTotalTimeoutMultiplier = 0;
            SetCommTimeouts(h, &ct);
        }
        return QIODevice::open(mode);
    }

    void close() override {
        if (h == INVALID_HANDLE_VALUE) return;
        if (!CloseHandle(h)) setErrorString(erroWindows(GetLastError()));
        h = INVALID_HANDLE_VALUE;
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        qint64 feito = 0;
        while (feito < len) {
            DWORD n = 0;
            // At most 1 MiB goes out per call, which keeps the length within a DWORD and gives
            // each piece its own time-out. A job of 2.5 MiB takes at least three calls.
            const DWORD parte = DWORD(qMin<qint64>(len - feito, 1 << 20));
            if (!WriteFile(h, data + feito, parte, &n, nullptr)) {
                setErrorString(erroWindows(GetLastError()));
                return -1;
            }
            // A time-out on a serial port is not a failed call: WriteFile succeeds with a short
            // count. A partial count is progress and the loop sends the rest; only zero ends it,
            // as it would otherwise repeat without end.
            if (n == 0) {
                // A serial device that took nothing within its write time-out.
                setErrorString(tempoEsgotadoEscrita());
                return -1;
            }
            feito += n;
        }
        return len;
    }

private:
    QString caminho;
    TTemposImpressora tempos;
    HANDLE h = INVALID_HANDLE_VALUE;
};

// The function-local static runs WSAStartup once, on the first call, even if several threads
// arrive together, and WSACleanup when the program ends. The result is kept, so a failed start is
// not tried again. Code that uses sockets must call this first.
bool winsockPronto() {
    struct Winsock {
        bool ok;
        Winsock() {
            WSADATA d;
            ok = WSAStartup(MAKEWORD(2, 2), &d) == 0;
        }
        ~Winsock() {
            if (ok) WSACleanup();
        }
    };
    static Winsock w;
    return w.ok;
}

// Waits until s can be read (or written); false on time-out (WSAETIMEDOUT) or error.
bool esperar(SOCKET s, bool escrita, const QDeadlineTimer& prazo) {
    fd_set conjunto;
    FD_ZERO(&conjunto);
    FD_SET(s, &conjunto);
    fd_set erros;
    FD_ZERO(&erros);
    FD_SET(s, &erros);
    const qint64 ms = qMax<qint64>(0, prazo.remainingTime());
    // timeval takes seconds and microseconds: 2500 ms becomes 2 s and 500000 µs. With the time
    // used up both are 0, and select only looks at the present state.
    timeval tv{long(ms / 1000), long((ms % 1000) * 1000)};
    const int r = select(0, escrita ? nullptr : &conjunto, escrita ? &conjunto : nullptr, &erros, &tv);
    // select sets no error code when it times out. It is set here because the callers tell a
    // time-out from a fault by WSAGetLastError().
    if (r == 0) WSASetLastError(WSAETIMEDOUT);
    return r > 0 && FD_ISSET(s, &conjunto);
}

// A network printer: raw TCP with connect and write time-outs.
class DispositivoTcp : public DispositivoImpressora {
public:
    DispositivoTcp(QString host, int porta, TTemposImpressora t)
        : host(std::move(host)), porta(porta), tempos(t) {}
    ~DispositivoTcp() override { close(); }

    bool open(OpenMode mode) override {
        if (!winsockPronto()) {
            setErrorString(QStringLiteral("Rede indisponível (%1)").arg(erroWindows(WSAGetLastError())));
            return false;
        }
        addrinfo dica{};
        // AF_UNSPEC asks for both IPv4 and IPv6 addresses; the loop below tries them in the order
        // given until one connects.
        dica.ai_family = AF_UNSPEC;
        dica.ai_socktype = SOCK_STREAM;
        addrinfo* lista = nullptr;
        const int g =
            getaddrinfo(host.toUtf8().constData(), QByteArray::number(porta).constData(), &dica, &lista);
        if (g != 0) {
            // On Windows getaddrinfo returns Winsock error codes, so erroWindows can put them into
            // words.
            setErrorString(
                QStringLiteral("Endereço %1 não encontrado (%2)").arg(host, erroWindows(DWORD(g))));
            return false;
        }
        QString erro;
        // One deadline serves all the addresses. If conectarMs is 3000 and the first address uses
        // it all, the next is still tried but with no waiting time left.
        const QDeadlineTimer prazo(tempos.conectarMs);
        for (addrinfo* a = lista; a && s == INVALID_SOCKET; a = a->ai_next) {
            SOCKET c = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (c == INVALID_SOCKET) {
                erro = erroWindows(WSAGetLastError());
                continue;
            }
            // A blocking connect would wait for as long as the system likes. In non-blocking mode
            // it returns at once with WSAEWOULDBLOCK, and esperar sets the limit.
            u_long semBloqueio = 1;
            ioctlsocket(c, FIONBIO, &semBloqueio);
            bool ligado = ::connect(c, a->ai_addr, int(a->ai_addrlen)) == 0;
            if (!ligado && WSAGetLastError() == WSAEWOULDBLOCK) {
                if (esperar(c, true, prazo)) {
                    // A writable socket only says that the attempt has ended. SO_ERROR holds its
                    // outcome: 0 is connected, anything else is the reason, stored as the last
                    // error for the message below.
                    int so = 0;
                    int l = sizeof so;
                    getsockopt(c, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so), &l);
                    ligado = so == 0;
                    if (!ligado) WSASetLastError(so);
                } else if (WSAGetLastError() == WSAETIMEDOUT) {
                    // erro is overwritten by each address that fails, so the operator reads about
                    // the last one tried.
                    erro = QStringLiteral("Tempo esgotado ao conectar a %1:%2").arg(host).arg(porta);
                    closesocket(c);
                    continue;
                }
            }
            if (!ligado) {
                erro = QStringLiteral("%1 (%2:%3)").arg(erroWindows(WSAGetLastError()), host).arg(porta);
                closesocket(c);
                continue;
            }
            // Back to blocking mode, as writeData relies on send waiting for room, with
            // SO_SNDTIMEO as its limit. On Windows that option takes a DWORD in milliseconds, not
            // a timeval.
            semBloqueio = 0;
            ioctlsocket(c, FIONBIO, &semBloqueio);
            const DWORD limite = DWORD(tempos.escreverMs);
            setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limite), sizeof limite);
            // Without Nagle's delay, a short query or the end of a job leaves at once and does not
            // wait for earlier data to be acknowledged.
            const BOOL um = TRUE;
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&um), sizeof um);
            // Only a connected and configured socket reaches s, which also ends the loop. Every
            // failed candidate has been closed before this point.
            s = c;
        }
        freeaddrinfo(lista);
        if (s == INVALID_SOCKET) {
            setErrorString(erro);
            return false;
        }
        return QIODevice::open(mode);
    }

    // The sending side is shut down first, which tells the printer that the job has ended after
    // the data already queued. The invalid s makes a second call, such as the destructor's, do
    // nothing.
    void close() override {
        if (s == INVALID_SOCKET) return;
        ::shutdown(s, SD_SEND);
        closesocket(s);
        s = INVALID_SOCKET;
        QIODevice::close();
    }

    bool respondeConsultas() const override { return true; }

    // Sends the question, then gathers the answer until completa accepts it. A time-out is not an
    // error: what has arrived by then is returned, perhaps nothing. nullopt is kept for a failed
    // write, a failed read or a closed connection, and in those cases any partial answer is
    // dropped.
    std::optional<QByteArray> consultar(const QByteArray& pergunta,
                                        const std::function<bool(const QByteArray&)>& completa,
                                        int ms) override {
        if (writeData(pergunta.constData(), pergunta.size()) != pergunta.size()) return std::nullopt;
        QByteArray r;
        // The time starts after the question has been written and covers the whole answer, not
        // each piece of it.
        const QDeadlineTimer prazo(ms);
        // completa is asked before the first read too, with an empty array, so it must refuse one
        // if an answer is expected.
        while (!completa(r)) {
            if (!esperar(s, false, prazo)) {
                if (WSAGetLastError() == WSAETIMEDOUT) return r;
                setErrorString(erroWindows(WSAGetLastError()));
                return std::nullopt;
            }
            char buf[512];
            // recv takes what is there, up to 512 bytes, so an answer may come in several pieces
            // cut anywhere. That is why completa gets all of r each time.
            const int n = ::recv(s, buf, sizeof buf, 0);
            if (n > 0) {
                r.append(buf, n);
                continue;
            }
            setErrorString(n == 0 ? QStringLiteral("A impressora encerrou a conexão")
                                  : erroWindows(WSAGetLastError()));
            return std::nullopt;
        }
        return r;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // send may take less than it was given, so the loop goes on from feito. Success means that
    // Windows accepted the bytes, not that the printer has them. On an error the result is -1 even
    // if earlier pieces went out.
    qint64 writeData(const char* data, qint64 len) override {
        qint64 feito = 0;
        while (feito < len) {
            const int n = ::send(s, data + feito, int(qMin<qint64>(len - feito, 1 << 20)), 0);
            if (n == SOCKET_ERROR) {
                const int e = WSAGetLastError();
                setErrorString(e == WSAETIMEDOUT ? tempoEsgotadoEscrita() : erroWindows(DWORD(e)));
                return -1;
            }
            feito += n;
        }
        return len;
    }

private:
    QString host;
    int porta;
    TTemposImpressora tempos;
    SOCKET s = INVALID_SOCKET;
};

// A spooler queue in raw mode: the job's bytes reach the printer unchanged. Opening starts the
// job, writing sends the document, closing ends it (a failed job is cancelled).
class DispositivoFila : public DispositivoImpressora {
public:
    explicit DispositivoFila(QString fila) : fila(std::move(fila)) {}
    // A device destroyed while still open cancels its job, since falhou makes close() abort it. To
    // have the label printed, close() must be called first; h is then null and this does nothing.
    ~DispositivoFila() override {
        falhou = true;
        close();
    }

    bool open(OpenMode mode) override {
        std::wstring nome = fila.toStdWString();
        if (nome.empty()) {
            DWORD n = 0;
            // The first call only reports the size needed, counting the final null; the second
            // fills the buffer. For a queue named "Balcao" n is 7, and the resize below cuts the
            // null off to leave 6 characters.
            GetDefaultPrinterW(nullptr, &n);
            nome.resize(n);
            if (n == 0 || !GetDefaultPrinterW(nome.data(), &n)) {
                setErrorString(QStringLiteral("Nenhuma impressora padrão no Windows"));
                return false;
            }
            nome.resize(n > 0 ? n - 1 : 0);
        }
        if (!OpenPrinterW(nome.data(), &h, nullptr)) {
            setErrorString(QStringLiteral("Impressora %1 não encontrada (%2)")
                               .arg(QString::fromStdWString(nome), erroWindows(GetLastError())));
            // A null h is what close() takes as "not open", so each failure path restores it.
            h = nullptr;
            return false;
        }
        wchar_t documento[] = L"Etiqueta";
        wchar_t tipo[] = L"RAW";
        DOC_INFO_1W info{documento, nullptr, tipo};
        if (StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)) == 0) {
            setErrorString(erroWindows(GetLastError()));
            ClosePrinter(h);
            h = nullptr;
            return false;
        }
        StartPagePrinter(h);
        // Cleared at each opening, or a failure in an earlier job would cancel this one.
        falhou = false;
        return QIODevice::open(mode);
    }

    void close() override {
        if (!h) return;
        // A failed job is aborted so that half a label is not printed. EndDocPrinter may then fail
        // as a result, and that is not reported over the first error.
        if (falhou) AbortPrinter(h);
        EndPagePrinter(h);
        if (!EndDocPrinter(h) && !falhou) setErrorString(erroWindows(GetLastError()));
        ClosePrinter(h);
        h = nullptr;
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        qint64 feito = 0;
        while (feito < len) {
            DWORD n = 0;
            // WritePrinter takes a non-const pointer though it only reads the data, hence the
            // cast. Zero bytes written counts as a failure, so the loop cannot run forever, and
            // falhou leaves the cancelling to close().
            if (!WritePrinter(h, const_cast<char*>(data + feito), DWORD(qMin<qint64>(len - feito, 1 << 20)),
                              &n) ||
                n == 0) {
                falhou = true;
                setErrorString(erroWindows(GetLastError()));
                return -1;
            }
            feito += n;
        }
        return len;
    }

private:
    QString fila;
    HANDLE h = nullptr;
    bool falhou = false;
};

} // namespace

// The unnamed flag is the header's consultavel. It changes nothing here: the device is opened for
// writing only and does not override the query methods.
std::unique_ptr<DispositivoImpressora> criarDispositivoArquivo(const QString& caminho, bool,
                                                               const TTemposImpressora& t) {
    return std::make_unique<DispositivoArquivo>(caminho, t);
}

std::unique_ptr<DispositivoImpressora> criarDispositivoTcp(const QString& host, int porta,
                                                           const TTemposImpressora& t) {
    return std::make_unique<DispositivoTcp>(host, porta, t);
}

std::unique_ptr<DispositivoImpressora> criarDispositivoFila(const QString& fila) {
    return std::make_unique<DispositivoFila>(fila);
}

bool nomesDePortaDoWindows() {
    return true;
}

std::vector<DestinoImpressao::TOpcao> opcoesDaMaquina() {
    std::vector<DestinoImpressao::TOpcao> out;
    for (const QSerialPortInfo& s : QSerialPortInfo::availablePorts()) {
        // A port described as "USB Serial" is shown as "porta serial (USB Serial)"; one without a
        // description is just "porta serial".
        QString d = QStringLiteral("porta serial");
        if (!s.description().isEmpty()) d += QStringLiteral(" (") + s.description() + ')';
        out.push_back({s.portName(), d});
    }
    return out;
}

} // namespace PortaImpressao
