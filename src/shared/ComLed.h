#pragma once
#include <QPointer>
#include <QWidget>

class ComPort;

// Toolbar lamp of a serial reader: lit bright green while its port is connected;
// otherwise plainly off, also without colour vision: a pale grey ring crossed out,
// and its tooltip says so.
class ComLed : public QWidget {
    Q_OBJECT
public:
    explicit ComLed(QWidget* parent = nullptr);

    // Follows this port's connection state from now on (nullptr: unlit).
    void setComPort(ComPort* port);
    ComPort* comPort() const;

    bool isLit() const { return lit; }
    void setLit(bool on);
    QColor color() const;
    static QString textoLigado() { return QStringLiteral("Leitor Ativado"); }
    static QString textoDesligado() { return QStringLiteral("Leitor desligado (porta fechada)"); }

    QSize sizeHint() const override { return {25, 25}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<ComPort> port;
    QMetaObject::Connection conn, gone;
    bool lit = false;
};
