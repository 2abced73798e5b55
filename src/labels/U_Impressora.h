#pragma once
#include "forms/C_Single_Form.h"
#include "labels/U_PreviaEtiqueta.h"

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
    QLabel* lblDestino = nullptr; // where the chosen port goes on this machine
    QPushButton* btnPrevisualizar = nullptr;
    QPushButton* btnTeste = nullptr;
    QPushButton* btnVerificarLayouts = nullptr; // Alt+V: the check of every layout of the company
    QPushButton* btnOk = nullptr;
    // What "Pré-visualizar" shows: the station's label when it gives one, else the test label.
    TesteImpressora::FontePrevia fontePrevia;

    // The port names the label dialogs offer first, in order; what the
    // machine has (queues, devices, configured names) follows them.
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
                                QString& portaImpressoraCouro,
                                const TesteImpressora::FontePrevia& fontePrevia = nullptr);
