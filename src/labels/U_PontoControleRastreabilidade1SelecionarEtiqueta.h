#pragma once
#include "forms/C_Single_Form.h"

class QCheckBox;
class QLabel;
class QPushButton;

// Asks which labels of the last or a given registration are printed again.
class TF_PontoControleRastreabilidade1SelecionarEtiqueta : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_PontoControleRastreabilidade1SelecionarEtiqueta(QWidget* parent = nullptr);

    QCheckBox* chkEtiquetaIdentificacao = nullptr;
    QCheckBox* chkEtiquetaCouro = nullptr;
    QPushButton* btnOk = nullptr;
    QLabel* lblAnimal = nullptr; // whose labels they are

    // Names the animal of the labels, on the dialog and on each choice.
    void nomearAnimal(const QString& animal);

public slots:
    void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
};
