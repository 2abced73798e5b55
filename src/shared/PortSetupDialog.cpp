#include "shared/PortSetupDialog.h"

#include "shared/ComPort.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QPushButton>
#include <QSerialPortInfo>

namespace {
void selectData(QComboBox* cb, int value) {
    const int i = cb->findData(value);
    if (i >= 0) cb->setCurrentIndex(i);
}
} // namespace

PortSetupDialog::PortSetupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PortSetupDialog"));
    setWindowTitle(QStringLiteral("Configuração da Porta Serial"));

    cbPorta = new QComboBox(this);
    cbPorta->setObjectName(QStringLiteral("cbPorta"));
    cbPorta->setEditable(true);
    // Device names differ only in case at times (ttyUSB0 / TTYUSB0): no guessing.
    cbPorta->setCompleter(nullptr);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        cbPorta->addItem(info.portName());

    cbVelocidade = new QComboBox(this);
    cbVelocidade->setObjectName(QStringLiteral("cbVelocidade"));
    cbVelocidade->setEditable(true);
    cbVelocidade->setValidator(new QIntValidator(1, 4000000, cbVelocidade));
    for (int r :
         {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000})
        cbVelocidade->addItem(QString::number(r));

    cbBitsDados = new QComboBox(this);
    cbBitsDados->setObjectName(QStringLiteral("cbBitsDados"));
    for (int b = 5; b <= 8; ++b)
        cbBitsDados->addItem(QString::number(b), b);

    cbBitsParada = new QComboBox(this);
    cbBitsParada->setObjectName(QStringLiteral("cbBitsParada"));
    cbBitsParada->addItem(QStringLiteral("1"), int(ComPort::StopBits::One));
    cbBitsParada->addItem(QStringLiteral("1,5"), int(ComPort::StopBits::OneAndHalf));
    cbBitsParada->addItem(QStringLiteral("2"), int(ComPort::StopBits::Two));

    cbParidade = new QComboBox(this);
    cbParidade->setObjectName(QStringLiteral("cbParidade"));
    cbParidade->addItem(QStringLiteral("Nenhuma"), int(ComPort::Parity::None));
    cbParidade->addItem(QStringLiteral("Ímpar"), int(ComPort::Parity::Odd));
    cbParidade->addItem(QStringLiteral("Par"), int(ComPort::Parity::Even));
    cbParidade->addItem(QStringLiteral("Marca"), int(ComPort::Parity::Mark));
    cbParidade->addItem(QStringLiteral("Espaço"), int(ComPort::Parity::Space));

    cbControleFluxo = new QComboBox(this);
    cbControleFluxo->setObjectName(QStringLiteral("cbControleFluxo"));
    cbControleFluxo->addItem(QStringLiteral("Nenhum"), int(ComPort::FlowControl::None));
    cbControleFluxo->addItem(QStringLiteral("Hardware"), int(ComPort::FlowControl::Hardware));
    cbControleFluxo->addItem(QStringLiteral("Software"), int(ComPort::FlowControl::Software));

    botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Porta:"), cbPorta);
    form->addRow(QStringLiteral("Velocidade:"), cbVelocidade);
    form->addRow(QStringLiteral("Bits de dados:"), cbBitsDados);
    form->addRow(QStringLiteral("Bits de parada:"), cbBitsParada);
    form->addRow(QStringLiteral("Paridade:"), cbParidade);
    form->addRow(QStringLiteral("Controle de fluxo:"), cbControleFluxo);
    form->addRow(botoes);
}

void PortSetupDialog::loadFrom(const ComPort& port) {
    if (!port.port().isEmpty() && cbPorta->findText(port.port()) < 0) cbPorta->addItem(port.port());
    cbPorta->setCurrentText(port.port());
    const QString rate = QString::number(port.baudRate());
    if (cbVelocidade->findText(rate) < 0) cbVelocidade->addItem(rate);
    cbVelocidade->setCurrentText(rate);
    selectData(cbBitsDados, port.dataBits());
    selectData(cbBitsParada, int(port.stopBits()));
    selectData(cbParidade, int(port.parity()));
    selectData(cbControleFluxo, int(port.flowControl()));
}

void PortSetupDialog::applyTo(ComPort& port) const {
    bool ok = false;
    const int rate = cbVelocidade->currentText().trimmed().toInt(&ok);
    if (ok && rate > 0) port.setBaudRate(rate);
    port.setDataBits(cbBitsDados->currentData().toInt());
    port.setStopBits(ComPort::StopBits(cbBitsParada->currentData().toInt()));
    port.setParity(ComPort::Parity(cbParidade->currentData().toInt()));
    port.setFlowControl(ComPort::FlowControl(cbControleFluxo->currentData().toInt()));
    const QString name = cbPorta->currentText().trimmed();
    if (!name.isEmpty()) port.setPort(name);
}

bool PortSetupDialog::Execute(ComPort& port, QWidget* parent) {
    PortSetupDialog d(parent);
    d.loadFrom(port);
    if (d.exec() != QDialog::Accepted) return false;
    d.applyTo(port);
    return true;
}
