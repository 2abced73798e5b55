#pragma once
// The part of QtSerialPort's interface the module uses, on Win32 alone, for a Windows build made
// where Debian's qt6-serialport source cannot be fetched. Reads are polled (a reader sends a few
// short packets a second); writes are synchronous with a time limit. Same names and meanings as
// the Qt module, so the code above it is the same on every system.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

class QTimer;

class QSerialPort : public QIODevice {
    Q_OBJECT
public:
    enum Direction { Input = 1, Output = 2, AllDirections = Input | Output };
    Q_DECLARE_FLAGS(Directions, Direction)
    enum DataBits { Data5 = 5, Data6 = 6, Data7 = 7, Data8 = 8 };
    enum Parity { NoParity = 0, EvenParity = 2, OddParity = 3, SpaceParity = 4, MarkParity = 5 };
    enum StopBits { OneStop = 1, OneAndHalfStop = 3, TwoStop = 2 };
    enum FlowControl { NoFlowControl, HardwareControl, SoftwareControl };
    enum SerialPortError {
        NoError = 0,
        DeviceNotFoundError = 1,
        PermissionError = 2,
        OpenError = 3,
        WriteError = 7,
        ReadError = 8,
        ResourceError = 9,
        UnsupportedOperationError = 10,
        UnknownError = 11,
        TimeoutError = 12,
        NotOpenError = 13
    };
    using Handle = void*;

    explicit QSerialPort(QObject* parent = nullptr);
    ~QSerialPort() override;

    void setPortName(const QString& name) { nome = name; }
    QString portName() const { return nome; }
    bool setBaudRate(qint32 baud);
    bool setDataBits(DataBits bits);
    bool setParity(Parity parity);
    bool setStopBits(StopBits stop);
    bool setFlowControl(FlowControl flow);

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override { return 0; }
    bool clear(Directions directions = AllDirections);
    bool waitForReadyRead(int msecs = 30000) override;
    bool waitForBytesWritten(int msecs = 30000) override;

    SerialPortError error() const { return erro; }
    void clearError() { definirErro(NoError, QString()); }
    Handle handle() const { return h; }

signals:
    void errorOccurred(QSerialPort::SerialPortError error);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    bool aplicar();
    bool ler(); // takes what the port holds; true when something came
    void definirErro(SerialPortError e, const QString& texto);
    void falhaDoSistema(SerialPortError e);

    QString nome;
    void* h = nullptr;
    qint32 baud = 9600;
    DataBits dados = Data8;
    Parity paridade = NoParity;
    StopBits parada = OneStop;
    FlowControl fluxo = NoFlowControl;
    QByteArray recebido;
    QTimer* sondagem = nullptr;
    SerialPortError erro = NoError;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(QSerialPort::Directions)

class QSerialPortInfo {
public:
    QSerialPortInfo() = default;
    QString portName() const { return nome; }
    QString systemLocation() const { return QStringLiteral("\\\\.\\") + nome; }
    QString description() const { return descricao; }
    // The COM ports the system knows (its device names), in number order.
    static QList<QSerialPortInfo> availablePorts();

private:
    QString nome, descricao;
};
