#include "forms/C_PesquisaGlobal7.h"

#include "module/Errors.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* parent) : TF_PesquisaBase(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TF_PesquisaGlobal7::DBGrid1TitleClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TF_PesquisaGlobal7::DBGrid1DblClick);
}

QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    FechaConsulta();
    Sql = SQL;
    where = {};
    orderOracle.clear();
    orderPostgres.clear();
    const QString order = OrderField.trimmed();
    if (!order.isEmpty()) {
        orderOracle = QStringLiteral("ORDER BY ") + Quoted(order);
        // An upper-case quoted name is Oracle's unquoted one, lower case on PostgreSQL.
        orderPostgres =
            QStringLiteral("ORDER BY ") + Quoted(order == order.toUpper() ? order.toLower() : order);
    }
    AbreConsulta();
    if (ResultField < 1 || ResultField > nomes.size()) {
        FechaConsulta();
        throw AppError(QStringLiteral("A pesquisa não tem a coluna %1 para devolver.").arg(ResultField));
    }
    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        preencheColunas();
        ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) ComboBox1->removeItem(i);
        ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
        setProperty("Tag", 1);
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        setProperty("Tag", 0);
    }
    QVariant result;
    if (exec() == QDialog::Accepted) {
        const int row = currentRow(); // none: an empty result gives null
        if (row >= 0) result = cdsMain->value(row, ResultField - 1);
    }
    FechaConsulta();
    return result;
}

void TF_PesquisaGlobal7::FormShow() {
    if (property("Tag").toInt() == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal7::cdsMainAfterOpen() {
    // Callers may select ROWID to identify rows; it is never shown.
    for (int i = 0; i < nomes.size(); ++i)
        DBGrid1->setColumnHidden(i, nomes[i].toUpper() == QLatin1String("ROWID"));
}

void TF_PesquisaGlobal7::Localiza() {
    MontaWhere();
    AbreConsulta();
    if (rowCount() == 1) B_OK->click();
}

void TF_PesquisaGlobal7::B_LocalizaClick() {
    protegido([this] { Localiza(); });
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column) {
    if (column < 0 || column >= nomes.size()) return;
    protegido([this, column] {
        orderOracle = QStringLiteral("ORDER BY ") + Quoted(nomes[column]);
        orderPostgres = QStringLiteral("ORDER BY ") + Quoted(nomesServidor.value(column));
        AbreConsulta();
    });
}

void TF_PesquisaGlobal7::DBGrid1DblClick() {
    B_OK->click();
}
