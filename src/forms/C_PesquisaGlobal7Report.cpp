#include "forms/C_PesquisaGlobal7Report.h"

#include "forms/Dialogs.h"
#include "module/Errors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

const QColor TF_PesquisaGlobal7Report::CorSelecao = QColor(10, 36, 106);

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* parent) : TF_PesquisaBase(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    cxGrid1DBTableView1 = DBGrid1;

    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* al = new QHBoxLayout(pnlAtivo);
    al->setContentsMargins(8, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    al->addWidget(chkAtivos);
    al->addWidget(chkInativos);
    Panel1->layout()->addWidget(pnlAtivo);
    pnlAtivo->hide();
    connect(chkAtivos, &QCheckBox::clicked, this, &TF_PesquisaGlobal7Report::chkAtivosClick);
    connect(chkInativos, &QCheckBox::clicked, this, &TF_PesquisaGlobal7Report::chkInativosClick);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* ml = new QHBoxLayout(pnlMultiplasSelecao);
    ml->setContentsMargins(6, 2, 6, 2);
    auto button = [&](const char* name, const QString& hint) {
        auto* b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(QLatin1String(name));
        b->setText(hint);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        ml->addWidget(b);
        return b;
    };
    b_SelecionarTodos = button("b_SelecionarTodos", QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = button("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = button("b_InverterSelecao", QStringLiteral("Inverter Seleção"));
    ml->addStretch();
    clientLayout()->addWidget(pnlMultiplasSelecao);
    pnlMultiplasSelecao->hide();
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            &TF_PesquisaGlobal7Report::b_SelecionarTodosClick);
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, &TF_PesquisaGlobal7Report::b_DesmarcarTodosClick);
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            &TF_PesquisaGlobal7Report::b_InverterSelecaoClick);

    connect(DBGrid1, &QTableView::doubleClicked, this,
            &TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick);
    // The selected row: white on dark blue, focused or not.
    QPalette p = DBGrid1->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, CorSelecao);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    DBGrid1->setPalette(p);
    cdsMain->setRowColor([this](int row) { return CorLinha(row); });

    LimpaParametrosPesquisa();
}

void TF_PesquisaGlobal7Report::LimpaParametrosPesquisa() {
    parametrosPesquisa = TParametrosPesquisa{};
}

QColor TF_PesquisaGlobal7Report::CorLinha(int row) const {
    if (!ativoVisivel) return Qt::black;
    const QVariant v = posAtivo >= 0 ? cdsMain->value(row, posAtivo) : QVariant();
    return TPesquisaModel::valueText(v) == QLatin1String("1") ? QColor(Qt::black) : QColor(Qt::red);
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Open() {
    try {
        return Abre();
    } catch (const std::exception& e) {
        FechaConsulta();
        LimpaParametrosPesquisa();
        mostraErro(e);
        return std::nullopt;
    }
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Abre() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    multiplaSelecao = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multiplaSelecao);
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
    campoAtivo = p.nomeCampoAtivo.trimmed();
    // The name is written into the statement: a plain identifier only.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    if (!campoAtivo.isEmpty() && !ident.match(campoAtivo).hasMatch())
        throw AppError(QStringLiteral("Nome de coluna inválido: \"%1\".").arg(campoAtivo));
    ativoVisivel = !campoAtivo.isEmpty();
    pnlAtivo->setVisible(ativoVisivel);

    // Base statement, without a WHERE line.
    FechaConsulta();
    Sql = p.Sql;
    where = {};
    orderOracle.clear();
    orderPostgres.clear();
    linhaFinal = QString();
    cabecalho = QStringLiteral("SELECT T.*  FROM (");
    fecho = QStringLiteral(") T ");
    posAtivo = posSel = -1;
    ajustaLarguras = false;
    cdsMain->setCheckColumn(-1);
    AbreConsulta();

    B_Localiza->show();
    Panel1->show();
    Pesquisar1->setEnabled(true);
    preencheColunas();
    for (int i = 0; i < nomes.size(); ++i) {
        if (ativoVisivel && nomes[i].toUpper() == campoAtivo.toUpper() && posAtivo < 0) posAtivo = i;
        if (multiplaSelecao && nomes[i].toUpper() == QLatin1String("SEL") && posSel < 0) posSel = i;
    }
    if (multiplaSelecao && posSel < 0)
        throw AppError(QStringLiteral("A pesquisa com seleção múltipla precisa da coluna SEL (0 ou 1)."));
    const int posResultado = multiplaSelecao ? ResultField + 1 : ResultField;
    if (posResultado < 0 || posResultado >= nomes.size())
        throw AppError(QStringLiteral("A pesquisa não tem a coluna %1 para devolver.").arg(ResultField));
    cdsMain->setCheckColumn(posSel);

    for (int i = ComboBox1->count() - 1; i >= 0 && ativoVisivel; --i)
        if (ComboBox1->itemText(i).toUpper() == campoAtivo.toUpper()) ComboBox1->removeItem(i);
    ajustaLarguras = ComboBox1->count() > 3;
    cdsMainAfterOpen();
    if (multiplaSelecao)
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("SEL")) ComboBox1->removeItem(i);

    // A default outside the list falls back to the first column.
    const int df = p.DefaultField.toInt() - 1;
    ComboBox1->setCurrentIndex(df >= 0 && df < ComboBox1->count() ? df : 0);
    const int dop = p.DefaultOperator.toInt() - 1;
    ComboBox2->setCurrentIndex(dop >= 0 && dop < ComboBox2->count() ? dop : -1);
    setProperty("Tag", 1);

    erroAbertura.clear();
    const int r = exec();
    if (!erroAbertura.isEmpty()) throw AppError(erroAbertura);
    if (r != QDialog::Accepted) {
        FechaConsulta();
        return std::nullopt;
    }
    QStringList lista;
    if (multiplaSelecao) {
        if (rowCount() == 1)
            lista << TPesquisaModel::valueText(cdsMain->value(0, posResultado));
        else
            for (int row = 0; row < rowCount(); ++row)
                if (cdsMain->isChecked(row))
                    lista << TPesquisaModel::valueText(cdsMain->value(row, posResultado));
    } else if (const int row = currentRow(); row >= 0) {
        lista << TPesquisaModel::valueText(cdsMain->value(row, posResultado));
    }
    LimpaParametrosPesquisa();
    FechaConsulta();
    return lista;
}

void TF_PesquisaGlobal7Report::cdsMainAfterOpen() {
    // Every reopen resets the grid's columns: hide the flag, fit the widths again.
    for (int i = 0; i < nomes.size(); ++i)
        DBGrid1->setColumnHidden(i, i == posAtivo);
    if (multiplaSelecao && posSel >= 0) cdsMain->setCaption(posSel, QString());
    QHeaderView* h = DBGrid1->horizontalHeader();
    if (ajustaLarguras) {
        h->setSectionResizeMode(QHeaderView::Interactive);
        DBGrid1->resizeColumnsToContents();
        const int firstData = multiplaSelecao ? posSel + 1 : 0;
        if (firstData < nomes.size() && DBGrid1->columnWidth(firstData) < 50)
            DBGrid1->setColumnWidth(firstData, 50);
    } else {
        h->setSectionResizeMode(QHeaderView::Stretch);
    }
}

void TF_PesquisaGlobal7Report::FormShow() {
    try {
        vAtualizandoCheck = false;
        {
            const QSignalBlocker a(chkAtivos), i(chkInativos);
            chkAtivos->setChecked(true);
            chkInativos->setChecked(false);
        }
        if (property("Tag").toInt() == 1) {
            Word_Search->setFocus();
            Word_Search->selectAll();
        } else {
            DBGrid1->setFocus();
        }
        Localiza();
    } catch (const std::exception& e) {
        // Open reports it once the modal loop has ended.
        const auto* a = dynamic_cast<const AppError*>(&e);
        erroAbertura = a ? a->message() : QString::fromUtf8(e.what());
        reject();
    }
}

void TF_PesquisaGlobal7Report::Localiza() {
    if (ativoVisivel && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        Dialogs::information(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    where = {};
    linhaFinal = QString();
    MontaWhere();
    if (ativoVisivel) {
        if (chkAtivos->isChecked() && chkInativos->isChecked())
            linhaFinal = QLatin1String("");
        else if (chkAtivos->isChecked())
            linhaFinal = QStringLiteral(" AND ") + campoAtivo + QStringLiteral(" = 1 ");
        else
            linhaFinal = QStringLiteral(" AND ") + campoAtivo + QStringLiteral(" = 0 ");
    }
    AbreConsulta();
    if (!vAtualizandoCheck && rowCount() == 1) B_OK->click();
}

void TF_PesquisaGlobal7Report::B_LocalizaClick() {
    protegido([this] { Localiza(); });
}

void TF_PesquisaGlobal7Report::chkAtivosClick() {
    vAtualizandoCheck = true;
    protegido([this] { Localiza(); });
    vAtualizandoCheck = false;
}

void TF_PesquisaGlobal7Report::chkInativosClick() {
    chkAtivosClick();
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick() {
    if (rowCount() == 0) return;
    if (multiplaSelecao) cdsMain->setChecked(currentRow(), true);
    B_OK->click();
}

void TF_PesquisaGlobal7Report::marca(int modo) {
    if (rowCount() == 0) return;
    const QModelIndex atual = DBGrid1->currentIndex();
    for (int row = 0; row < rowCount(); ++row)
        cdsMain->setChecked(row, modo < 0 ? !cdsMain->isChecked(row) : modo == 1);
    if (atual.isValid()) DBGrid1->setCurrentIndex(atual);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick() {
    marca(1);
}
void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick() {
    marca(0);
}
void TF_PesquisaGlobal7Report::b_InverterSelecaoClick() {
    marca(-1);
}

void TF_PesquisaGlobal7Report::done(int r) {
    if (r != QDialog::Accepted) LimpaParametrosPesquisa();
    TF_PesquisaBase::done(r);
}
