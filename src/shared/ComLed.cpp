#include "shared/ComLed.h"

#include "shared/ComPort.h"

#include <QPainter>

ComLed::ComLed(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ComLed::setComPort(ComPort* p) {
    disconnect(conn);
    disconnect(gone);
    port = p;
    if (p) {
        conn = connect(p, &ComPort::connectionChanged, this, &ComLed::setLit);
        gone = connect(p, &QObject::destroyed, this, [this] { setLit(false); });
    }
    setLit(p && p->connected());
}

void ComLed::setLit(bool on) {
    if (on == lit) return;
    lit = on;
    update();
}

QColor ComLed::color() const {
    return lit ? QColor(0, 210, 0) : QColor(0, 80, 0);
}

void ComLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = qMin(width(), height()) - 4;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    g.setColorAt(0, color().lighter(lit ? 160 : 120));
    g.setColorAt(1, color());
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

ComPort* ComLed::comPort() const {
    return port.data();
}
