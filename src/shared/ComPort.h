#pragma once
#include "module/Errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

// A serial-port failure (open, settings, settings file); the message names the port.
class EComPort : public AppError {
public:
    using AppError::AppError;
};

// The station's serial-port component: settings held while closed, applied at
// open; connection state for the LEDs; settings stored in an INI file with one
// section per component (the section is the object name, "ComPort" by default).
//
// Port names: a name with '/' is a path, any other name a device under /dev.
// Names that come upper-cased from the device table still find their device:
// each path component missing as written is matched without regard to case
// when exactly one entry matches ("TTYUSB0" -> /dev/ttyUSB0).
class ComPort : public QObject {
    Q_OBJECT
public:
    enum class Parity { None, Odd, Even, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };
    enum class FlowControl { None, Hardware, Software };

    explicit ComPort(const QString& name = QStringLiteral("ComPort"), QObject* parent = nullptr);
    ~ComPort() override;

    QString port() const { return portName; }
    int baudRate() const { return baud; }
    int dataBits() const { return bits; }
    StopBits stopBits() const { return stop; }
    Parity parity() const { return par; }
    FlowControl flowControl() const { return flow; }

    // While open, a changed setting is applied at once (a new port name reopens);
    // a setting the device refuses raises EComPort.
    void setPort(const QString& name);
    void setBaudRate(int rate);     // > 0
    void setDataBits(int dataBits); // 5..8
    void setStopBits(StopBits s);
    void setParity(Parity p);
    void setFlowControl(FlowControl f);

    // Opens the device exclusively (a port another program holds is refused) and
    // applies the settings; raises EComPort and leaves the port closed on failure.
    void open();
    void close();
    bool connected() const;
    void clearBuffer(bool input, bool output);
    // Writes and waits until sent (readers' feedback); raises EComPort on failure.
    void write(const QByteArray& data);
    // The device path the port name resolves to (see above).
    QString devicePath() const { return resolveDevice(portName); }

    // Settings file: keys Port, BaudRate, DataBits, StopBits ("1", "1.5", "2"),
    // Parity (None, Odd, Even, Mark, Space), FlowControl (None, Hardware, Software)
    // under [objectName]. Storing raises EComPort when the file cannot be written;
    // loading keeps the current value of every key that is missing or invalid.
    void storeSettings(const QString& iniFile) const;
    void loadSettings(const QString& iniFile);

    static QString resolveDevice(const QString& portName);
    static QString parityText(Parity p);
    static QString stopBitsText(StopBits s);
    static QString flowControlText(FlowControl f);
    static bool parityFromText(const QString& t, Parity& out);
    static bool stopBitsFromText(const QString& t, StopBits& out);
    static bool flowControlFromText(const QString& t, FlowControl& out);

signals:
    // After every open and close, also when the device goes away.
    void connectionChanged(bool connected);
    // Bytes as they arrive.
    void dataReceived(const QByteArray& data);
    // A failure while open (device removed, read error); the port is closed.
    void errorOccurred(const QString& message);

private:
    void apply();
    void onReadyRead();
    void onError(int error);
    void fail(const QString& what);
    QString section() const;

    QSerialPort* serial = nullptr;
    QString portName;
    int baud = 9600;
    int bits = 8;
    StopBits stop = StopBits::One;
    Parity par = Parity::None;
    FlowControl flow = FlowControl::None;
};
