#pragma once
#include "forms/C_Single_Form.h"
#include "labels/U_PreviaEtiqueta.h"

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
    QLabel* lblDestino = nullptr; // where each chosen port goes on this machine
    QLabel* lblDestinoCouro = nullptr;
    QPushButton* btnPrevisualizar = nullptr;
    QPushButton* btnTeste = nullptr;            // a test label to each chosen port
    QPushButton* btnVerificarLayouts = nullptr; // Alt+V: the check of every layout of the company
    QPushButton* btnOk = nullptr;
    TesteImpressora::FontePrevia fontePrevia;

public slots:
    void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
};
