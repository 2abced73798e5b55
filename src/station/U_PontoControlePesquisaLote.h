#pragma once
#include "forms/C_Single_Form.h"
#include "station/ConsultasLote.h"

#include <QDate>
#include <QList>

class QTableWidget;
class QToolButton;

// Lot search dialog of the station (F3): the lots of the slaughter date, in
// schedule order. Enter or F12 work as OK, Escape or F11 as Cancel (each only
// while its button is enabled); a double click on the grid works as OK.
class TF_PontoControlePesquisaLote : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_PontoControlePesquisaLote(QWidget* parent = nullptr);

    QToolButton* B_Ok = nullptr;
    QTableWidget* gridLotes = nullptr;

    // Opens the lot query (Q_PesquisaLote) for the company and the slaughter date.
    void abrir(double empresa, const QDate& dataAbate);
    const QList<Consultas::LinhaLote>& lotes() const { return linhas; }
    // The row under the cursor; null when the grid is empty.
    const Consultas::LinhaLote* loteAtual() const;
    // Moves the cursor (tests and the keyboard).
    void irParaLinha(int linha);

public slots:
    void B_SairClick() override;
    void B_OkClick();

protected:
    bool FormKeyDown(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QList<Consultas::LinhaLote> linhas;
};
