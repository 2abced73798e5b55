#include "shared/ComLed.h"

#include "shared/ComPort.h"

#include <QPainter>

ComLed::ComLed(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(textoDesligado());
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
    setToolTip(lit ? textoLigado() : textoDesligado());
    update();
}

QColor ComLed::color() const {
    // A dark green "off" read as lit on a line monitor: off is light grey.
    return lit ? QColor(0, 220, 0) : QColor(200, 200, 200);
}

void ComLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = qMin(width(), height()) - 4;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    if (lit) {
        QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
        g.setColorAt(0, color().lighter(160));
        g.setColorAt(1, color());
        p.setPen(QPen(QColor(0, 90, 0), 1.5));
        p.setBrush(g);
        p.drawEllipse(r);
        return;
    }
    // Off: a hollow grey ring with a cross, nothing that could pass for a lit lamp.
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(color());
    p.drawEllipse(r);
    const QRectF x = r.adjusted(d * 0.3, d * 0.3, -d * 0.3, -d * 0.3);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

ComPort* ComLed::comPort() const {
    return port.data();
}
