/*
 * Shows the lots of one company and slaughter date in a read-only grid and lets the operator pick
 * one by key or mouse. abrir fills linhas from the query and builds the grid rows in the same
 * order, so one row index serves both and loteAtual can turn the cursor into a record. Accepting
 * goes through B_Ok and B_OkClick, which needs a current row; leaving goes through B_Sair and
 * rejects. There is nothing to choose until abrir has run.
 */
#include "station/U_PontoControlePesquisaLote.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Formats without decimals, so 12.0 shows as 12; a null gives an empty cell, not a zero.
QString numero(const Nullable<double>& v) {
    return v ? QString::number(*v, 'f', 0) : QString();
}
QString texto(const Nullable<QString>& v) {
    return v.value_or(QString());
}
} // namespace

TF_PontoControlePesquisaLote::TF_PontoControlePesquisaLote(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_PontoControlePesquisaLote"));
    setWindowTitle(QStringLiteral("Pesquisa Lote"));
    B_Sair->setText(QStringLiteral("<F11> &Cancela"));
    B_Sair->setFixedWidth(2 * ToolButtonWidth);
    B_Ok = addToolButton(QStringLiteral("B_Ok"), QStringLiteral("<F12> &Ok"), 2);
    B_Ok->setFixedWidth(2 * ToolButtonWidth);
    connect(B_Ok, &QToolButton::clicked, this, &TF_PontoControlePesquisaLote::B_OkClick);

    gridLotes = new QTableWidget(0, 10, this);
    gridLotes->setObjectName(QStringLiteral("gridLotes"));
    gridLotes->setHorizontalHeaderLabels(
        {QStringLiteral("Seq"), QStringLiteral("Lote"), QStringLiteral("Curral"), QStringLiteral("O.C."),
         QStringLiteral("Pecuarista"), QStringLiteral("Cidade"), QStringLiteral("Quantidade"), QString(),
         QStringLiteral("Procedência"), QStringLiteral("Espécie")});
    gridLotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLotes->setSelectionMode(QAbstractItemView::SingleSelection);
    gridLotes->verticalHeader()->hide();
    gridLotes->horizontalHeader()->setStretchLastSection(true);
    const int larguras[] = {50, 70, 160, 70, 220, 160, 90, 60, 100, 140};
    for (int i = 0; i < 10; ++i)
        gridLotes->setColumnWidth(i, larguras[i]);
    // Clicks the button instead of calling B_OkClick, because click() does nothing while the
    // button is disabled.
    connect(gridLotes, &QTableWidget::cellDoubleClicked, this, [this](int, int) { B_Ok->click(); });
    clientLayout()->addWidget(gridLotes, 1);
    resize(1180, 520);
}

void TF_PontoControlePesquisaLote::abrir(double empresa, const QDate& dataAbate) {
    linhas = Consultas::Q_PesquisaLote(empresa, dataAbate);
    // Going through zero rows deletes the old items and the current cell, so a second call keeps
    // no cursor from the previous lots.
    gridLotes->setRowCount(0);
    gridLotes->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const Consultas::LinhaLote& l = linhas[i];
        const QString celulas[] = {numero(l.sequenciaLote),
                                   numero(l.numeroLote),
                                   texto(l.curral),
                                   numero(l.idOrdemCompraGado),
                                   texto(l.pecuarista),
                                   texto(l.procedencia),
                                   numero(l.quantidadeCabecas),
                                   l.descricaoRastreado,
                                   texto(l.siglaDestinoRebaixada),
                                   texto(l.especie)};
        for (int c = 0; c < 10; ++c) {
            auto* it = new QTableWidgetItem(celulas[c]);
            // Seq, Lote, O.C. and Quantidade hold numbers, so they are aligned to the right.
            if (c == 0 || c == 1 || c == 3 || c == 6) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes it when the rows are dropped.
            gridLotes->setItem(i, c, it);
        }
    }
    if (!linhas.isEmpty()) irParaLinha(0);
    B_Ok->setEnabled(!linhas.isEmpty());
    gridLotes->setFocus();
}

// The pointer goes into linhas, so it holds only until the next abrir or the end of the dialog;
// copy the record to keep it longer.
const Consultas::LinhaLote* TF_PontoControlePesquisaLote::loteAtual() const {
    const int r = gridLotes->currentRow();
    return (r >= 0 && r < linhas.size()) ? &linhas[r] : nullptr;
}

void TF_PontoControlePesquisaLote::irParaLinha(int linha) {
    if (linha < 0 || linha >= gridLotes->rowCount()) return;
    // currentColumn is -1 while no cell is current; qMax turns that into column 0, since a cell at
    // column -1 would leave no current row.
    gridLotes->setCurrentCell(linha, qMax(0, gridLotes->currentColumn()));
    gridLotes->selectRow(linha);
}

void TF_PontoControlePesquisaLote::B_SairClick() {
    reject();
}

void TF_PontoControlePesquisaLote::B_OkClick() {
    if (loteAtual()) accept();
}

bool TF_PontoControlePesquisaLote::FormKeyDown(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F12:
        if (B_Ok->isEnabled()) B_Ok->click();
        // True even when the button is disabled, so F12 on an empty list does nothing and does not
        // reach the base form.
        return true;
    case Qt::Key_Escape:
    case Qt::Key_F11:
        if (B_Sair->isEnabled()) B_Sair->click();
        return true;
    default:
        return TCF_Single_Form7::FormKeyDown(e);
    }
}

void TF_PontoControlePesquisaLote::keyPressEvent(QKeyEvent* e) {
    // Escape goes through FormKeyDown (Cancel only while enabled), never straight to reject.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TCF_Single_Form7::keyPressEvent(e);
}
