#pragma once
#include "forms/C_Single_Form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

// The port of the printer-graphics upload, kept in the port file PORT.INI of
// the current folder.
class TF_PortaImpressao7 : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_PortaImpressao7(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* lblDestino = nullptr; // where the port goes on this machine
    QPushButton* btnPrevisualizar = nullptr;
    QPushButton* btnTeste = nullptr;
    QToolButton* B_OK = nullptr;

public slots:
    void B_OKClick();

protected:
    void FormShow();
    void showEvent(QShowEvent* e) override;
};
