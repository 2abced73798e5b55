#include "shared/ComPort.h"

#include "platform/Plataforma.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSettings>

namespace {
QSerialPort::Parity toQt(ComPort::Parity p) {
    switch (p) {
    case ComPort::Parity::None:
        return QSerialPort::NoParity;
    case ComPort::Parity::Odd:
        return QSerialPort::OddParity;
    case ComPort::Parity::Even:
        return QSerialPort::EvenParity;
    case ComPort::Parity::Mark:
        return QSerialPort::MarkParity;
    case ComPort::Parity::Space:
        return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}
QSerialPort::StopBits toQt(ComPort::StopBits s) {
    switch (s) {
    case ComPort::StopBits::One:
        return QSerialPort::OneStop;
    case ComPort::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case ComPort::StopBits::Two:
        return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}
QSerialPort::FlowControl toQt(ComPort::FlowControl f) {
    switch (f) {
    case ComPort::FlowControl::None:
        return QSerialPort::NoFlowControl;
    case ComPort::FlowControl::Hardware:
        return QSerialPort::HardwareControl;
    case ComPort::FlowControl::Software:
        return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

} // namespace

ComPort::ComPort(const QString& name, QObject* parent) : QObject(parent), serial(new QSerialPort(this)) {
    setObjectName(name);
    connect(serial, &QSerialPort::readyRead, this, &ComPort::onReadyRead);
    connect(serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
}

ComPort::~ComPort() {
    if (serial->isOpen()) serial->close();
}

QString ComPort::section() const {
    return objectName().isEmpty() ? QStringLiteral("ComPort") : objectName();
}

QString ComPort::resolveDevice(const QString& name) {
    return Plataforma::dispositivoSerial(name);
}

void ComPort::setPort(const QString& name) {
    if (name == portName) return;
    portName = name;
    if (connected()) {
        close();
        open();
    }
}

void ComPort::setBaudRate(int rate) {
    if (rate <= 0) throw EComPort(QStringLiteral("Velocidade inválida: %1").arg(rate));
    baud = rate;
    if (connected() && !serial->setBaudRate(rate)) fail(QStringLiteral("velocidade %1").arg(rate));
}

void ComPort::setDataBits(int dataBits) {
    if (dataBits < 5 || dataBits > 8)
        throw EComPort(QStringLiteral("Bits de dados inválidos: %1").arg(dataBits));
    bits = dataBits;
    if (connected() && !serial->setDataBits(QSerialPort::DataBits(dataBits)))
        fail(QStringLiteral("bits de dados %1").arg(dataBits));
}

void ComPort::setStopBits(StopBits s) {
    stop = s;
    if (connected() && !serial->setStopBits(toQt(s)))
        fail(QStringLiteral("bits de parada ") + stopBitsText(s));
}

void ComPort::setParity(Parity p) {
    par = p;
    if (connected() && !serial->setParity(toQt(p))) fail(QStringLiteral("paridade ") + parityText(p));
}

void ComPort::setFlowControl(FlowControl f) {
    flow = f;
    if (connected() && !serial->setFlowControl(toQt(f)))
        fail(QStringLiteral("controle de fluxo ") + flowControlText(f));
}

void ComPort::fail(const QString& what) {
    throw EComPort(QStringLiteral("Porta \"%1\": não foi possível aplicar %2 (%3).")
                       .arg(portName, what, serial->errorString()));
}

void ComPort::apply() {
    if (!serial->setBaudRate(baud)) fail(QStringLiteral("velocidade %1").arg(baud));
    if (!serial->setDataBits(QSerialPort::DataBits(bits))) fail(QStringLiteral("bits de dados %1").arg(bits));
    if (!serial->setParity(toQt(par))) fail(QStringLiteral("paridade ") + parityText(par));
    if (!serial->setStopBits(toQt(stop))) fail(QStringLiteral("bits de parada ") + stopBitsText(stop));
    if (!serial->setFlowControl(toQt(flow)))
        fail(QStringLiteral("controle de fluxo ") + flowControlText(flow));
}

void ComPort::open() {
    if (connected()) return;
    if (portName.trimmed().isEmpty()) throw EComPort(QStringLiteral("Porta de comunicação não informada."));
    serial->setPortName(resolveDevice(portName));
    if (!serial->open(QIODevice::ReadWrite))
        throw EComPort(
            QStringLiteral("Não foi possível abrir a porta \"%1\": %2").arg(portName, serial->errorString()));
    if (!Plataforma::reservarPortaSerial(qintptr(serial->handle()))) {
        serial->close();
        throw EComPort(QStringLiteral("Porta \"%1\" em uso por outro programa.").arg(portName));
    }
    try {
        apply();
    } catch (...) {
        serial->close();
        throw;
    }
    emit connectionChanged(true);
}

void ComPort::close() {
    if (!serial->isOpen()) return;
    serial->close();
    emit connectionChanged(false);
}

bool ComPort::connected() const {
    return serial->isOpen();
}

void ComPort::clearBuffer(bool input, bool output) {
    if (!connected()) return;
    if (input && output)
        serial->clear(QSerialPort::AllDirections);
    else if (input)
        serial->clear(QSerialPort::Input);
    else if (output)
        serial->clear(QSerialPort::Output);
    // Whatever had already been read into our own buffer goes too.
    if (input && serial->bytesAvailable() > 0) serial->readAll();
}

void ComPort::write(const QByteArray& data) {
    if (!connected()) throw EComPort(QStringLiteral("Porta \"%1\" fechada.").arg(portName));
    if (serial->write(data) != data.size() || !serial->waitForBytesWritten(2000))
        throw EComPort(
            QStringLiteral("Porta \"%1\": falha na escrita (%2).").arg(portName, serial->errorString()));
}

void ComPort::onReadyRead() {
    const QByteArray data = serial->readAll();
    if (!data.isEmpty()) emit dataReceived(data);
}

void ComPort::onError(int error) {
    const auto e = QSerialPort::SerialPortError(error);
    if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError) return;
    if (!serial->isOpen()) return;
    const QString msg = QStringLiteral("Porta \"%1\": %2").arg(portName, serial->errorString());
    serial->close();
    emit errorOccurred(msg);
    emit connectionChanged(false);
}

QString ComPort::parityText(Parity p) {
    switch (p) {
    case Parity::None:
        return QStringLiteral("None");
    case Parity::Odd:
        return QStringLiteral("Odd");
    case Parity::Even:
        return QStringLiteral("Even");
    case Parity::Mark:
        return QStringLiteral("Mark");
    case Parity::Space:
        return QStringLiteral("Space");
    }
    return QString();
}

QString ComPort::stopBitsText(StopBits s) {
    switch (s) {
    case StopBits::One:
        return QStringLiteral("1");
    case StopBits::OneAndHalf:
        return QStringLiteral("1.5");
    case StopBits::Two:
        return QStringLiteral("2");
    }
    return QString();
}

QString ComPort::flowControlText(FlowControl f) {
    switch (f) {
    case FlowControl::None:
        return QStringLiteral("None");
    case FlowControl::Hardware:
        return QStringLiteral("Hardware");
    case FlowControl::Software:
        return QStringLiteral("Software");
    }
    return QString();
}

bool ComPort::parityFromText(const QString& t, Parity& out) {
    for (Parity p : {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space})
        if (t.trimmed().compare(parityText(p), Qt::CaseInsensitive) == 0) {
            out = p;
            return true;
        }
    return false;
}

bool ComPort::stopBitsFromText(const QString& t, StopBits& out) {
    for (StopBits s : {StopBits::One, StopBits::OneAndHalf, StopBits::Two})
        if (t.trimmed() == stopBitsText(s)) {
            out = s;
            return true;
        }
    return false;
}

bool ComPort::flowControlFromText(const QString& t, FlowControl& out) {
    for (FlowControl f : {FlowControl::None, FlowControl::Hardware, FlowControl::Software})
        if (t.trimmed().compare(flowControlText(f), Qt::CaseInsensitive) == 0) {
            out = f;
            return true;
        }
    return false;
}

void ComPort::storeSettings(const QString& iniFile) const {
    QSettings s(iniFile, QSettings::IniFormat);
    s.beginGroup(section());
    s.setValue(QStringLiteral("Port"), portName);
    s.setValue(QStringLiteral("BaudRate"), baud);
    s.setValue(QStringLiteral("DataBits"), bits);
    s.setValue(QStringLiteral("StopBits"), stopBitsText(stop));
    s.setValue(QStringLiteral("Parity"), parityText(par));
    s.setValue(QStringLiteral("FlowControl"), flowControlText(flow));
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError)
        throw EComPort(
            QStringLiteral("Não foi possível gravar a configuração da porta em \"%1\".").arg(iniFile));
}

void ComPort::loadSettings(const QString& iniFile) {
    if (!QFileInfo::exists(iniFile)) return;
    QSettings s(iniFile, QSettings::IniFormat);
    s.beginGroup(section());
    bool ok = false;
    const int rate = s.value(QStringLiteral("BaudRate")).toInt(&ok);
    if (ok && rate > 0) setBaudRate(rate);
    const int db = s.value(QStringLiteral("DataBits")).toInt(&ok);
    if (ok && db >= 5 && db <= 8) setDataBits(db);
    StopBits sb;
    if (stopBitsFromText(s.value(QStringLiteral("StopBits")).toString(), sb)) setStopBits(sb);
    Parity p;
    if (parityFromText(s.value(QStringLiteral("Parity")).toString(), p)) setParity(p);
    FlowControl f;
    if (flowControlFromText(s.value(QStringLiteral("FlowControl")).toString(), f)) setFlowControl(f);
    if (s.contains(QStringLiteral("Port"))) setPort(s.value(QStringLiteral("Port")).toString());
    s.endGroup();
}
