#pragma once
#include "forms/C_Single_Form.h"

class QComboBox;
class QLabel;
class QPushButton;

// Ports of the identification and hide labels, for the rest of the screen's life.
class TF_ImpressoraCouro : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_ImpressoraCouro(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbPortaImpressao = nullptr;
    QComboBox* cbPortaImpressaoEtqCouro = nullptr;
    QPushButton* btnOk = nullptr;

public slots:
    void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
};
