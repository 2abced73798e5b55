#include "shared/ComDataPacket.h"

#include "shared/ComPort.h"

#include <QIODevice>

ComDataPacket::ComDataPacket(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
    quiet.setSingleShot(true);
    quiet.setInterval(50);
    connect(&quiet, &QTimer::timeout, this, &ComDataPacket::onQuiet);
}

void ComDataPacket::setComPort(ComPort* p) {
    if (port == p) return;
    disconnect(portConn);
    port = p;
    reset();
    if (p) portConn = connect(p, &ComPort::dataReceived, this, &ComDataPacket::handleData);
}

void ComDataPacket::setDevice(QIODevice* d) {
    disconnect(deviceConn);
    device = d;
    reset();
    if (d)
        deviceConn = connect(d, &QIODevice::readyRead, this, [this] {
            if (device) handleData(device->readAll());
        });
}

void ComDataPacket::setStartString(const QString& s) {
    if (s == start) return;
    start = s;
    startBytes = s.toLatin1();
    reset();
}

void ComDataPacket::setStopString(const QString& s) {
    if (s == stop) return;
    stop = s;
    stopBytes = s.toLatin1();
    reset();
}

void ComDataPacket::reset() {
    buf.clear();
    state = State::Hunting;
    quiet.stop();
}

void ComDataPacket::handleData(const QByteArray& data) {
    if (data.isEmpty()) return;
    buf += data;
    // Without a stop text the code ends on a quiet line: every arrival restarts the wait.
    if (stopBytes.isEmpty()) quiet.start();
    process();
}

void ComDataPacket::keepTail(int n) {
    if (n <= 0)
        buf.clear();
    else if (buf.size() > n)
        buf.remove(0, buf.size() - n);
}

void ComDataPacket::emitCode(const QByteArray& code) {
    // An oversized code is dropped however it ended: in the same read as its
    // stop text (or the next start text) it never went through the size check.
    if (!code.isEmpty() && code.size() <= maxSize) emit packet(QString::fromLatin1(code));
}

void ComDataPacket::process() {
    // A handler of packet() may run a nested event loop (a message box) that
    // brings more bytes: they wait in buf for the loop below.
    if (busy) return;
    busy = true;
    QPointer<ComDataPacket> self(this);
    for (;;) {
        if (state == State::Hunting) {
            if (startBytes.isEmpty()) {
                state = State::InPacket;
                continue;
            }
            const qsizetype i = buf.indexOf(startBytes);
            if (i < 0) {
                keepTail(int(startBytes.size()) - 1);
                break;
            }
            buf.remove(0, i + startBytes.size());
            state = State::InPacket;
            continue;
        }
        if (state == State::InPacket) {
            const qsizetype s = stopBytes.isEmpty() ? -1 : buf.indexOf(stopBytes);
            const qsizetype r = startBytes.isEmpty() ? -1 : buf.indexOf(startBytes);
            if (r >= 0 && (s < 0 || r < s)) {
                const QByteArray code = buf.left(r);
                buf.remove(0, r + startBytes.size());
                // Without a stop text the next start text ends the code; with one,
                // the unfinished code is noise and a new one begins.
                if (stopBytes.isEmpty()) {
                    emitCode(code);
                    if (!self) return;
                }
                continue;
            }
            if (s >= 0) {
                const QByteArray code = buf.left(s);
                buf.remove(0, s + stopBytes.size());
                state = State::Hunting;
                emitCode(code);
                if (!self) return;
                continue;
            }
            if (buf.size() > maxSize) {
                if (startBytes.isEmpty()) {
                    keepTail(int(stopBytes.size()) - 1);
                    state = State::Discarding;
                } else {
                    keepTail(int(startBytes.size()) - 1);
                    state = State::Hunting;
                }
                continue;
            }
            break;
        }
        // Discarding an oversized code: up to the next stop text, or the quiet gap.
        if (stopBytes.isEmpty()) {
            buf.clear();
            break;
        }
        const qsizetype s = buf.indexOf(stopBytes);
        if (s < 0) {
            keepTail(int(stopBytes.size()) - 1);
            break;
        }
        buf.remove(0, s + stopBytes.size());
        state = State::Hunting;
    }
    busy = false;
}

void ComDataPacket::onQuiet() {
    if (busy) {
        quiet.start();
        return;
    }
    if (!stopBytes.isEmpty()) return;
    if (state == State::InPacket) {
        const QByteArray code = buf;
        buf.clear();
        state = State::Hunting;
        busy = true;
        QPointer<ComDataPacket> self(this);
        emitCode(code);
        if (!self) return;
        busy = false;
        // Bytes that came in while the handler ran.
        if (!buf.isEmpty()) {
            quiet.start();
            process();
        }
    } else if (state == State::Discarding) {
        buf.clear();
        state = State::Hunting;
    }
}

ComPort* ComDataPacket::comPort() const {
    return port.data();
}
