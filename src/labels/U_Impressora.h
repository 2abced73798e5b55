#pragma once
#include "forms/C_Single_Form.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// Port of the identification label, for the rest of the screen's life.
class TF_Impressora : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_Impressora(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* cbPortaImpressao = nullptr;
    QPushButton* btnOk = nullptr;

    // The ports the label dialogs offer, in order.
    static const QStringList Portas;
    // Selects the entry equal to porta; none when it is not in the list.
    static void preselecionar(QComboBox* combo, const QString& porta);

public slots:
    void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
};

// The station's "Impressora" button: asks for the label ports (both when this
// point prints hide labels) and takes them when the dialog closes with OK.
void SelecionarPortasImpressora(QWidget* parent, double imprimir_etiqueta_couro_p1, QString& portaImpressora,
                                QString& portaImpressoraCouro);
