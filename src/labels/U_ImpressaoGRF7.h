#pragma once
#include "forms/C_Single_Form.h"
#include "labels/ImpressaoGrf.h"

#include <vector>

class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolButton;

// Printer-graphics upload: the packages (those of the layouts under key 99
// ticked beforehand) and the layouts that use them.
class TF_ImpressaoGRF7 : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_ImpressaoGRF7(QWidget* parent = nullptr);

    QToolButton* btnConfirmar = nullptr; // "&Arquivos"
    QToolButton* btnPorta = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsPacotes = nullptr;
    QWidget* tsLayouts = nullptr;
    QTableView* gridGrf = nullptr;
    QTableView* gridLayout = nullptr;
    QToolButton* btnSelecionarTodos = nullptr;
    QToolButton* btnDesmarcarTodos = nullptr;
    QToolButton* btnInverterSelecao = nullptr;

    // Rows of Q_Grf and Q_Layout as shown (ticks live here only).
    std::vector<ImpressaoGrf::Pacote> Q_Grf;
    std::vector<ImpressaoGrf::Layout> Q_Layout;

public slots:
    void btnConfirmarClick();
    void btnPortaClick();
    void btnSelecionarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterSelecaoClick();
    void B_SairClick() override;

protected:
    void FormShow();
    void showEvent(QShowEvent* e) override;

private:
    void mostrarPacotes();
    void marcarTodos(int (*regra)(int));
    QStandardItemModel* mGrf = nullptr;
    QStandardItemModel* mLayout = nullptr;
    bool preenchendo = false;
};

// The station's "Carregar GRF" button: proposes the packages of its layout.
void B_CarregarGRFClick(QWidget* parent, double Layout_EXP_GRF);
// The station's show step: false when the graphics query cannot be opened
// (the station then hides "Carregar GRF"); an empty result is no failure.
bool GrfDisponivel(double Layout_EXP_GRF);
