/*
 * Turns a resolved print destination into a device object that carries bytes to it, and reads the
 * limits those devices work under. criarDispositivo picks the device from the destination's kind:
 * serial printers get the class defined here, built on QSerialPort, and the other kinds go to
 * creation functions declared for each platform. The serial device copies the limits when it is
 * built, so a later change in the settings does not reach it. Its port must be open before
 * writeData or consultar run, and both use the same port, so a query goes out on the line the
 * labels take.
 */
#include "labels/DispositivosImpressora.h"

#include "labels/DispositivosPlataforma.h"
#include "module/Settings.h"
#include "shared/ComPort.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace PortaImpressao {

// A limit is replaced only by a whole number above zero: "5000" gives 5000, while "abc", "0" and
// "-1" keep the struct's default, so zero cannot mean "no limit". The status check is on unless
// the trimmed, lower-cased text is false, 0 or no; an empty text leaves it on.
TTemposImpressora TTemposImpressora::atuais() {
    TTemposImpressora t;
    auto inteiro = [](const char* chave, int def) {
        bool ok = false;
        const int v = Settings::value(QLatin1String(chave), def).toInt(&ok);
        return ok && v > 0 ? v : def;
    };
    t.conectarMs = inteiro("printer/connect_timeout_ms", t.conectarMs);
    t.escreverMs = inteiro("printer/write_timeout_ms", t.escreverMs);
    t.statusMs = inteiro("printer/status_timeout_ms", t.statusMs);
    const QString s = Settings::text(QStringLiteral("printer/status_check")).trimmed().toLower();
    t.consultarStatus = !(s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no"));
    return t;
}

// Kept in one place so that serial and descriptor devices report a write time-out in the same
// words.
QString tempoEsgotadoEscrita() {
    return QStringLiteral("Tempo esgotado ao enviar dados para a impressora");
}

namespace {

// A serial printer, with the line settings of section [ImpressoraSerial] of
// the module's settings file (the keys of the readers' port settings).
class DispositivoSerial : public DispositivoImpressora {
public:
    DispositivoSerial(const QString& nome, TTemposImpressora t) : tempos(t) {
        // When no settings are loaded, cfg keeps the values its constructor gave it. The line
        // settings are handed to QSerialPort while the port is closed and take effect when open()
        // opens it.
        ComPort cfg(QStringLiteral("ImpressoraSerial"));
        if (Settings::loaded()) cfg.loadSettings(Settings::path());
        serial.setPortName(ComPort::resolveDevice(nome));
        serial.setBaudRate(cfg.baudRate());
        serial.setDataBits(QSerialPort::DataBits(cfg.dataBits()));
        serial.setStopBits(cfg.stopBits() == ComPort::StopBits::Two          ? QSerialPort::TwoStop
                           : cfg.stopBits() == ComPort::StopBits::OneAndHalf ? QSerialPort::OneAndHalfStop
                                                                             : QSerialPort::OneStop);
        // Indexed by the numeric value of ComPort's parity, so the order here must follow that
        // enum: 0 none, 1 odd, 2 even, 3 mark, 4 space.
        static const QSerialPort::Parity paridades[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                        QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                        QSerialPort::SpaceParity};
        serial.setParity(paridades[int(cfg.parity())]);
        serial.setFlowControl(
            cfg.flowControl() == ComPort::FlowControl::Hardware   ? QSerialPort::HardwareControl
            : cfg.flowControl() == ComPort::FlowControl::Software ? QSerialPort::SoftwareControl
                                                                  : QSerialPort::NoFlowControl);
    }
    ~DispositivoSerial() override { close(); }

    bool open(OpenMode mode) override {
        // Opened both ways whatever mode asks for, because consultar has to read the printer's
        // answer.
        if (!serial.open(QIODevice::ReadWrite)) {
            setErrorString(serial.errorString());
            return false;
        }
        // Drops bytes left over from before this open, in both directions.
        serial.clear();
        return QIODevice::open(mode);
    }
    void close() override {
        if (!isOpen()) return;
        serial.close();
        QIODevice::close();
    }
    bool respondeConsultas() const override { return true; }

    std::optional<QByteArray> consultar(const QByteArray& pergunta,
                                        const std::function<bool(const QByteArray&)>& completa,
                                        int ms) override {
        // Leftover input must go before the question is sent, or it would be taken for the start
        // of the answer.
        serial.clear(QSerialPort::Input);
        if (writeData(pergunta.constData(), pergunta.size()) != pergunta.size()) return std::nullopt;
        QByteArray r;
        const QDeadlineTimer prazo(ms);
        while (!completa(r) && !prazo.hasExpired()) {
            if (serial.bytesAvailable() == 0 &&
                !serial.waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime())))) {
                // Silence is a normal outcome: what has arrived so far, perhaps nothing, is
                // returned. Any other port error means the connection failed and gives nullopt.
                // The time-out is cleared so that it does not linger as the port's error.
                if (serial.error() == QSerialPort::TimeoutError || serial.error() == QSerialPort::NoError) {
                    serial.clearError();
                    break;
                }
                setErrorString(serial.errorString());
                return std::nullopt;
            }
            r += serial.readAll();
        }
        return r;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (serial.write(data, len) != len) {
            setErrorString(serial.errorString());
            return -1;
        }
        // QSerialPort::write only fills a buffer, so the loop waits until it is drained; success
        // means that nothing is left for close() to lose. The limit runs afresh for each call, not
        // for the whole label.
        const QDeadlineTimer prazo(tempos.escreverMs);
        while (serial.bytesToWrite() > 0) {
            if (prazo.hasExpired() ||
                !serial.waitForBytesWritten(int(qMax<qint64>(1, prazo.remainingTime())))) {
                setErrorString(serial.error() == QSerialPort::TimeoutError || prazo.hasExpired()
                                   ? tempoEsgotadoEscrita()
                                   : serial.errorString());
                return -1;
            }
        }
        return len;
    }

private:
    QSerialPort serial;
    TTemposImpressora tempos;
};

} // namespace

std::unique_ptr<DispositivoImpressora> criarDispositivo(const TDestinoImpressao& d,
                                                        const TTemposImpressora& t) {
    // Constructs without opening, so an unreachable printer shows up in open(), not here.
    switch (d.tipo) {
    case TDestinoImpressao::Tipo::Tcp:
        return criarDispositivoTcp(d.alvo, d.portaTcp, t);
    case TDestinoImpressao::Tipo::Serial:
        return std::make_unique<DispositivoSerial>(d.alvo, t);
    case TDestinoImpressao::Tipo::Cups:
        return criarDispositivoFila(d.alvo);
    case TDestinoImpressao::Tipo::ImpressoraSistema:
        // The system's default queue in raw mode: a ZPL label reaches the printer as its
        // language whatever driver the queue has (the PDF stand-in is PortaImpressao's own).
        return criarDispositivoFila(QString());
    default:
        return criarDispositivoArquivo(d.alvo, d.consultavel, t);
    }
}

} // namespace PortaImpressao
