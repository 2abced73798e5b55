#pragma once
#include <QDialog>

class ComPort;
class QComboBox;
class QDialogButtonBox;

// The serial-port settings dialog of the reader buttons: port, speed, data
// bits, stop bits, parity and flow control of one ComPort.
class PortSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PortSetupDialog(QWidget* parent = nullptr);

    // Shows the port's settings.
    void loadFrom(const ComPort& port);
    // Puts the chosen settings on the port (an empty port name or speed keeps
    // the port's own); raises EComPort when an open port refuses one.
    void applyTo(ComPort& port) const;

    // Modal: true when the operator confirmed and the settings were put on the port.
    static bool Execute(ComPort& port, QWidget* parent = nullptr);

    QComboBox* cbPorta;
    QComboBox* cbVelocidade;
    QComboBox* cbBitsDados;
    QComboBox* cbBitsParada;
    QComboBox* cbParidade;
    QComboBox* cbControleFluxo;
    QDialogButtonBox* botoes;
};
