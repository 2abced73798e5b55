#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class ComPort;
class QIODevice;

// Cuts a reader's byte stream into codes between a start text and a stop text
// (neither is part of the code). Texts and codes are single-byte (Latin-1),
// as the readers send them.
//   - empty start text: a code starts right after the previous one;
//   - empty stop text: a code ends when the line has been quiet for
//     quietInterval() ms (or when the next start text arrives);
//   - bytes before a start text are dropped; a start text inside an unfinished
//     code starts the code again from there;
//   - a code longer than maxBufferSize() is dropped: with a start text the
//     packet waits for the next start text, without one it skips to the next
//     stop text (or the next quiet gap);
//   - empty codes are not reported.
// Codes that arrive while a handler of packet() is still running (a message
// box) are held and reported, in order, after it returns.
class ComDataPacket : public QObject {
    Q_OBJECT
public:
    explicit ComDataPacket(const QString& name = QStringLiteral("ComDataPacket"), QObject* parent = nullptr);

    // Takes the bytes of this port (and no longer those of the previous one).
    void setComPort(ComPort* port);
    ComPort* comPort() const;
    // Or of any device (tests, other transports).
    void setDevice(QIODevice* device);

    QString startString() const { return start; }
    QString stopString() const { return stop; }
    void setStartString(const QString& s);
    void setStopString(const QString& s);
    int maxBufferSize() const { return maxSize; }
    void setMaxBufferSize(int bytes) { maxSize = qMax(1, bytes); }
    int quietInterval() const { return quiet.interval(); }
    void setQuietInterval(int ms) { quiet.setInterval(qMax(0, ms)); }

    // Forgets any unfinished code.
    void reset();
    // Bytes held for an unfinished code (bounded by maxBufferSize()).
    int pendingBytes() const { return int(buf.size()); }

public slots:
    void handleData(const QByteArray& data);

signals:
    void packet(const QString& code);

private:
    enum class State { Hunting, InPacket, Discarding };
    void process();
    void onQuiet();
    void emitCode(const QByteArray& code);
    void keepTail(int n);

    QPointer<ComPort> port;
    QPointer<QIODevice> device;
    QMetaObject::Connection portConn, deviceConn;
    QString start, stop;
    QByteArray startBytes, stopBytes;
    QByteArray buf;
    State state = State::Hunting;
    int maxSize = 1024;
    bool busy = false;
    QTimer quiet;
};
