#include "SerialWin32.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <windows.h>

namespace {
constexpr int IntervaloSondagemMs = 20;

std::wstring caminho(const QString& nome) {
    const QString n = nome.startsWith(QLatin1String("\\\\.\\")) ? nome : QStringLiteral("\\\\.\\") + nome;
    return n.toStdWString();
}

QString mensagemDoSistema(DWORD codigo) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    QString texto =
        n ? QString::fromWCharArray(buf, int(n)).trimmed() : QStringLiteral("erro %1").arg(codigo);
    if (buf) LocalFree(buf);
    return texto;
}
} // namespace

QSerialPort::QSerialPort(QObject* parent) : QIODevice(parent), sondagem(new QTimer(this)) {
    sondagem->setInterval(IntervaloSondagemMs);
    connect(sondagem, &QTimer::timeout, this, [this] {
        if (ler()) emit readyRead();
    });
}

QSerialPort::~QSerialPort() {
    close();
}

void QSerialPort::definirErro(SerialPortError e, const QString& texto) {
    erro = e;
    setErrorString(texto);
    if (e != NoError) emit errorOccurred(e);
}

void QSerialPort::falhaDoSistema(SerialPortError e) {
    definirErro(e, mensagemDoSistema(GetLastError()));
}

bool QSerialPort::aplicar() {
    if (!h) return true;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) {
        falhaDoSistema(UnsupportedOperationError);
        return false;
    }
    dcb.BaudRate = DWORD(baud);
    dcb.ByteSize = BYTE(dados);
    dcb.fBinary = TRUE;
    dcb.fParity = paridade != NoParity;
    switch (paridade) {
    case NoParity:
        dcb.Parity = NOPARITY;
        break;
    case OddParity:
        dcb.Parity = ODDPARITY;
        break;
    case EvenParity:
        dcb.Parity = EVENPARITY;
        break;
    case MarkParity:
        dcb.Parity = MARKPARITY;
        break;
    case SpaceParity:
        dcb.Parity = SPACEPARITY;
        break;
    }
    dcb.StopBits = parada == TwoStop ? TWOSTOPBITS : parada == OneAndHalfStop ? ONE5STOPBITS : ONESTOPBIT;
    dcb.fOutxCtsFlow = fluxo == HardwareControl;
    dcb.fRtsControl = fluxo == HardwareControl ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutX = dcb.fInX = fluxo == SoftwareControl;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(h, &dcb)) {
        falhaDoSistema(UnsupportedOperationError);
        return false;
    }
    return true;
}

bool QSerialPort::setBaudRate(qint32 b) {
    baud = b;
    return aplicar();
}
bool QSerialPort::setDataBits(DataBits d) {
    dados = d;
    return aplicar();
}
bool QSerialPort::setParity(Parity p) {
    paridade = p;
    return aplicar();
}
bool QSerialPort::setStopBits(StopBits s) {
    parada = s;
    return aplicar();
}
bool QSerialPort::setFlowControl(FlowControl f) {
    fluxo = f;
    return aplicar();
}

bool QSerialPort::open(OpenMode mode) {
    if (isOpen()) {
        definirErro(OpenError, QStringLiteral("a porta já está aberta"));
        return false;
    }
    HANDLE novo = CreateFileW(caminho(nome).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (novo == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        definirErro(e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? DeviceNotFoundError
                    : e == ERROR_ACCESS_DENIED                             ? PermissionError
                                                                           : OpenError,
                    mensagemDoSistema(e));
        return false;
    }
    h = novo;
    // Reads return at once with what has come; writes give up after two seconds.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.WriteTotalTimeoutConstant = 2000;
    if (!SetCommTimeouts(h, &t) || !aplicar()) {
        if (erro == NoError) falhaDoSistema(OpenError);
        CloseHandle(h);
        h = nullptr;
        return false;
    }
    PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
    recebido.clear();
    QIODevice::open(mode | QIODevice::Unbuffered);
    clearError();
    sondagem->start();
    return true;
}

void QSerialPort::close() {
    sondagem->stop();
    if (h) {
        CloseHandle(h);
        h = nullptr;
    }
    recebido.clear();
    if (isOpen()) QIODevice::close();
}

bool QSerialPort::ler() {
    if (!h) return false;
    DWORD erros = 0;
    COMSTAT estado{};
    if (!ClearCommError(h, &erros, &estado)) {
        falhaDoSistema(ResourceError);
        return false;
    }
    bool veio = false;
    char buf[512];
    DWORD n = 0;
    do {
        if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
            falhaDoSistema(ReadError);
            return veio;
        }
        if (n > 0) {
            recebido.append(buf, int(n));
            veio = true;
        }
    } while (n == sizeof buf);
    return veio;
}

qint64 QSerialPort::bytesAvailable() const {
    return recebido.size() + QIODevice::bytesAvailable();
}

bool QSerialPort::clear(Directions d) {
    if (!h) {
        definirErro(NotOpenError, QStringLiteral("a porta não está aberta"));
        return false;
    }
    DWORD f = 0;
    if (d & Input) f |= PURGE_RXCLEAR | PURGE_RXABORT;
    if (d & Output) f |= PURGE_TXCLEAR | PURGE_TXABORT;
    if (d & Input) recebido.clear();
    return PurgeComm(h, f) != 0;
}

bool QSerialPort::waitForReadyRead(int msecs) {
    QDeadlineTimer prazo(msecs);
    for (;;) {
        if (ler() || !recebido.isEmpty()) {
            emit readyRead();
            return true;
        }
        if (!h || erro == ResourceError || erro == ReadError) return false;
        if (prazo.hasExpired()) {
            definirErro(TimeoutError, QStringLiteral("tempo esgotado"));
            return false;
        }
        QThread::msleep(5);
    }
}

bool QSerialPort::waitForBytesWritten(int) {
    return h != nullptr; // writes are done when write() returns
}

qint64 QSerialPort::readData(char* data, qint64 maxSize) {
    const qint64 n = qMin<qint64>(maxSize, recebido.size());
    memcpy(data, recebido.constData(), size_t(n));
    recebido.remove(0, int(n));
    return n;
}

qint64 QSerialPort::writeData(const char* data, qint64 maxSize) {
    if (!h) return -1;
    DWORD n = 0;
    if (!WriteFile(h, data, DWORD(maxSize), &n, nullptr)) {
        falhaDoSistema(WriteError);
        return -1;
    }
    if (qint64(n) < maxSize) definirErro(TimeoutError, QStringLiteral("tempo esgotado na escrita"));
    emit bytesWritten(n);
    return n;
}

QList<QSerialPortInfo> QSerialPortInfo::availablePorts() {
    QList<QSerialPortInfo> portas;
    wchar_t alvo[1024];
    for (int i = 1; i <= 64; ++i) {
        const QString nome = QStringLiteral("COM%1").arg(i);
        if (QueryDosDeviceW(reinterpret_cast<const wchar_t*>(nome.utf16()), alvo, 1024) == 0) continue;
        QSerialPortInfo p;
        p.nome = nome;
        p.descricao = QString::fromWCharArray(alvo);
        portas.append(p);
    }
    return portas;
}
