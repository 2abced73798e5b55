#pragma once
#include "forms/C_PesquisaBase.h"

#include <QStringList>
#include <QVariant>
#include <optional>

class QCheckBox;

// The parameters of one call; Open puts them back to these values afterwards.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1; // passed along; the returned column is the dialog's ResultField
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3; // "Contendo"
    QString nomeCampoAtivo;       // active-flag column (1 active, 0 inactive); empty: none
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// Lookup for report filters: may return several rows (ticked in a check-box
// column), filters by an active flag and shows inactive rows in red.
//
// In multiple-selection mode the SQL returns first a column SEL holding 0 or 1,
// and the active-flag column, if any, last.
class TF_PesquisaGlobal7Report : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;
    // 0-based position among the data columns of the column returned.
    int ResultField = 0;

    // The chosen values as texts; nothing when cancelled or on an error (the
    // error is shown to the operator, not raised).
    std::optional<QStringList> Open();
    void LimpaParametrosPesquisa();

    QWidget* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QWidget* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QTableView* cxGrid1DBTableView1 = nullptr; // the grid

    // Colours of a row that is not selected: black, or red for an inactive row.
    QColor CorLinha(int row) const;
    static const QColor CorSelecao; // 6956042: red 10, green 36, blue 106

public slots:
    void B_LocalizaClick() override;
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

protected:
    void FormShow() override;
    void cdsMainAfterOpen() override;
    void done(int r) override; // closing without OK resets the parameters

private:
    std::optional<QStringList> Abre();
    void Localiza();
    void marca(int modo); // 1 all, 0 none, -1 invert

    bool vAtualizandoCheck = false;
    bool multiplaSelecao = false;
    bool ativoVisivel = false;
    bool ajustaLarguras = false;
    QString campoAtivo;
    int posAtivo = -1;
    int posSel = -1;
    QString erroAbertura;
};
