#pragma once
#include "forms/C_Single_Form.h"
#include "labels/ImpressaoGrf.h"

#include <vector>

class QPlainTextEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

// The files of the chosen packages, ticked, sent to the port with "&Enviar".
class TF_ImpressaoGRF7_Enviar : public TCF_Single_Form7 {
    Q_OBJECT
public:
    TF_ImpressaoGRF7_Enviar(const QString& sPorta, std::vector<ImpressaoGrf::Arquivo> itens,
                            QWidget* parent = nullptr);

    QToolButton* btnConfirmar = nullptr; // "&Enviar"
    QTableView* gridArquivos = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    QString sPorta;
    // Rows of Q_GrfItem as shown (ticks and statuses live here only).
    std::vector<ImpressaoGrf::Arquivo> Q_GrfItem;

public slots:
    void btnConfirmarClick();

private:
    void mostrarArquivos();
    QStandardItemModel* mItens = nullptr;
    bool preenchendo = false;
};
