/*
 * Turns the search controls into a WHERE line, runs the wrapped statement and shows its rows in
 * the grid. MontaWhere reads the controls and stores the line in where; AbreConsulta then builds
 * the text from the stored parts, runs it and records the result's names and types. Those lists
 * feed both the column box and the next MontaWhere, so a statement must have been opened before a
 * search line can be built. Buttons, menus and keys end in the same few handlers, while the search
 * itself and the first opening are left to the derived dialogs.
 */
#include "forms/C_PesquisaBase.h"

#include "forms/Dialogs.h"
#include "module/Errors.h"
#include "module/U_Global_Library.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>

// These texts are both what the user sees and what Predicado compares. The three LIKE words must
// stay first: Predicado takes everything from index 3 on as an operator that may be copied into
// the statement.
const QStringList TF_PesquisaBase::Operadores = {
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

// Builds the controls only; no statement runs here. Derived dialogs start their work in FormShow.
TF_PesquisaBase::TF_PesquisaBase(QWidget* parent) : TCF_Global_Form7(parent) {
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(760, 480);
    setSizeGripEnabled(true);
    // A second name for the same widget, not another bar.
    ToolBar2 = ToolBar1;

    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), 0);
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), 1);
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), 2,
                               QStringLiteral("Localiza um registro"));
    B_Tabela = addToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), 3);
    B_Tabela->hide();
    // Matches the empty search box; Word_SearchChange switches it on with the first character.
    B_Localiza->setEnabled(false);
    connect(B_OK, &QToolButton::clicked, this, &TF_PesquisaBase::B_OKClick);
    connect(B_Cancela, &QToolButton::clicked, this, &TF_PesquisaBase::B_CancelaClick);
    connect(B_Localiza, &QToolButton::clicked, this, &TF_PesquisaBase::B_LocalizaClick);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 4);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumWidth(200);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(140);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(Operadores);
    // The three radio buttons exclude one another because they share the parent Panel1.
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioMaiuscula->setChecked(true);
    bar->addWidget(Word_Search, 2);
    bar->addWidget(ComboBox1, 1);
    bar->addWidget(ComboBox2);
    bar->addWidget(RadioMaiuscula);
    bar->addWidget(RadioMinuscula);
    bar->addWidget(RadioIdentico);
    clientLayout()->addWidget(Panel1);
    connect(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaBase::Word_SearchChange);

    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setContentsMargins(8, 2, 8, 2);
    lblMensagem->hide();
    clientLayout()->addWidget(lblMensagem);

    // The model belongs to the dialog and is reused: each opening replaces its rows, so the grid
    // stays attached to it.
    cdsMain = new TPesquisaModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(cdsMain);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 8);
    DBGrid1->verticalHeader()->setFixedWidth(14); // row indicator
    // The stretch of 1 gives the grid the height left over by the bars above it.
    clientLayout()->addWidget(DBGrid1, 1);

    // Menu shortcuts are matched by FormKeyDown (the menus only show them).
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Pesquisar1, &QAction::triggered, this, &TF_PesquisaBase::Pesquisar1Click);
    connect(OK1, &QAction::triggered, this, &TF_PesquisaBase::OK1Click);
    connect(Cancela1, &QAction::triggered, this, &TF_PesquisaBase::Cancela1Click);
    // The form's menu opens where the right click fell; the point arrives in the form's
    // coordinates and popup wants screen coordinates.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    connect(Localizar1, &QAction::triggered, this, &TF_PesquisaBase::Localizar1Click);
    // Replaces the line edit's standard editing menu with the search menu.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Word_Search->mapToGlobal(p)); });
}

// --- search rules ----------------------------------------------------------

TPredicado TF_PesquisaBase::Predicado(const QString& operador, const QString& valor) {
    // Spaces around the typed text are dropped before the wildcards are added: " ab " becomes
    // "%ab%" for Contendo, "ab%" for Iniciado and "%ab" for Finalizado. An empty text leaves only
    // wildcards in these three cases.
    const QString v = valor.trimmed();
    const QString bind = QStringLiteral(":") + QLatin1String(BindValor);
    if (operador == QLatin1String("Contendo")) return {QStringLiteral("LIKE ") + bind, '%' + v + '%'};
    if (operador == QLatin1String("Iniciado")) return {QStringLiteral("LIKE ") + bind, v + '%'};
    if (operador == QLatin1String("Finalizado")) return {QStringLiteral("LIKE ") + bind, '%' + v};
    // The operator goes into the statement text: only the listed ones.
    if (!Operadores.mid(3).contains(operador))
        throw AppError(QStringLiteral("Operador de pesquisa inválido: \"%1\".").arg(operador));
    // For example ">=" with "10" gives ">= :PESQUISA_VALOR" and the value "10".
    return {operador + ' ' + bind, v};
}

// Column names come from the result and go into the statement text, so an inner quote must not end
// the identifier: A"B becomes "A""B".
QString TF_PesquisaBase::Quoted(const QString& name) {
    QString n = name;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

namespace {
// The typed text changes case for the letters a to z only, as the plants'
// searches always have: "são" is searched as "SãO".
QString asciiCase(QString t, bool upper) {
    // Upper and lower case of these letters lie 32 code units apart: 'a' is 97 and 'A' is 65.
    for (QChar& c : t) {
        if (upper && c >= 'a' && c <= 'z') c = QChar(c.unicode() - 32);
        if (!upper && c >= 'A' && c <= 'Z') c = QChar(c.unicode() + 32);
    }
    return t;
}
} // namespace

// Builds both dialects' lines side by side around one shared value. For column COR, "cor" on the
// server, with cmMaiuscula, Iniciado and "az", the Oracle line is WHERE Upper("COR") LIKE
// :PESQUISA_VALOR, the PostgreSQL line has Upper("cor") instead, and the value is "AZ%".
TLinhaWhere TF_PesquisaBase::LinhaWhere(TModoCaixa modo, const QString& nome, const QString& nomeServidor,
                                        bool texto, const QString& operador, const QString& valor) {
    // LIKE needs text on PostgreSQL even when the case is left alone, so these three operators
    // force the cast below. A number compared by "=" in cmIdentico keeps its own type.
    const bool like = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
                      operador == QLatin1String("Finalizado");
    QString col = Quoted(nome), colPg = Quoted(nomeServidor);
    // Oracle turns numbers and dates into text for Upper/Lower/LIKE by itself.
    if (!texto && (modo != cmIdentico || like)) colPg = QStringLiteral("CAST(%1 AS VARCHAR)").arg(colPg);
    QString comparado = valor;
    // Column and typed text must change case together, or the two sides would not meet. The cast
    // is already inside colPg here, so Upper and Lower wrap it.
    switch (modo) {
    case cmMaiuscula:
        col = QStringLiteral("Upper(%1)").arg(col);
        colPg = QStringLiteral("Upper(%1)").arg(colPg);
        comparado = asciiCase(valor, true);
        break;
    case cmMinuscula:
        col = QStringLiteral("Lower(%1)").arg(col);
        colPg = QStringLiteral("Lower(%1)").arg(colPg);
        comparado = asciiCase(valor, false);
        break;
    case cmIdentico:
        break;
    }
    // Runs after the case change, so the wildcards are added to the converted text. An unlisted
    // operator raises from here.
    const TPredicado p = Predicado(operador, comparado);
    return {QStringLiteral("WHERE ") + col + ' ' + p.Texto, QStringLiteral("WHERE ") + colPg + ' ' + p.Texto,
            p.Valor};
}

// The WHERE line stands outside the sub-query, so it can name the result columns of the caller's
// SELECT, aliases included. Both markers are written even when no line follows them. linhaFinal is
// tested for null, not for empty: an empty but non-null string still adds a blank line.
QStringList TF_PesquisaBase::StatementLines() const {
    QStringList l{cabecalho, Sql, fecho, QLatin1String(MarcaWhere)};
    if (!where.Oracle.isEmpty()) l << where.Oracle;
    l << QLatin1String(MarcaOrderBy);
    if (!orderOracle.isEmpty()) l << orderOracle;
    if (!linhaFinal.isNull()) l << linhaFinal;
    return l;
}

// Same order of lines as StatementLines; a change in one belongs in the other. Only the plain ")"
// is swapped for the closing with an alias; a derived dialog that sets another fecho keeps it as
// it is. The dialect translation runs last, over the joined text.
QString TF_PesquisaBase::PostgresText() const {
    QStringList l{cabecalho, Sql, fecho == QLatin1String(")") ? fechoPostgres : fecho,
                  QLatin1String(MarcaWhere)};
    if (!where.Postgres.isEmpty()) l << where.Postgres;
    l << QLatin1String(MarcaOrderBy);
    if (!orderPostgres.isEmpty()) l << orderPostgres;
    if (!linhaFinal.isNull()) l << linhaFinal;
    return SqlDialect::translate(l.join('\n'), SqlDialectKind::PostgreSQL);
}

// --- statement ---------------------------------------------------------------

void TF_PesquisaBase::AbreConsulta() {
    // Restores the pointer on every way out, also when the query raises.
    struct Cursor {
        Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    // The query carries both texts; the Oracle form is given as lines, the PostgreSQL form as one
    // string.
    Query q(DBXConnection(), StatementLines());
    q.setPostgresSql(PostgresText());
    // Without a WHERE line the statement has no placeholder to bind.
    if (!where.Oracle.isEmpty()) q.bind(QLatin1String(BindValor), where.Valor);
    q.exec();
    const bool pg = DBXConnection().dialect() == SqlDialectKind::PostgreSQL;
    // Reached only after a successful run, so a failed statement leaves the previous lists and
    // rows standing. nomes, nomesServidor and tipos run in parallel, indexed by result column.
    nomesServidor = q.serverFieldNames();
    nomes.clear();
    tipos.clear();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const QString s = nomesServidor.value(i);
        // PostgreSQL folds unquoted names to lower case; list them as Oracle would.
        nomes << (pg && s == s.toLower() ? s.toUpper() : s);
        tipos << q.fieldType(i);
    }
    // The grid gets the listed names as headings, while nomesServidor keeps the spelling
    // PostgreSQL needs in a quoted identifier.
    cdsMain->setRows(nomes, q.allRows());
    lblMensagem->setText(QStringLiteral("Nenhum registro encontrado."));
    lblMensagem->setVisible(q.rowCount() == 0);
    // Called before the first cell is chosen, so that columns hidden by a derived dialog are
    // skipped by primeiraLinha.
    cdsMainAfterOpen();
    primeiraLinha();
}

// Empties the grid and takes the "no records" message away, since an empty grid here is not a
// search result. The names and types of the last result stay.
void TF_PesquisaBase::FechaConsulta() {
    cdsMain->clear();
    lblMensagem->hide();
}

void TF_PesquisaBase::primeiraLinha() {
    if (cdsMain->rowCount() == 0) return;
    // Looks for the first visible column, because a hidden one is a poor place for the current
    // cell. The search stops at the last column at the latest, so the index stays in range.
    int col = 0;
    while (col < cdsMain->columnCount() - 1 && DBGrid1->isColumnHidden(col))
        ++col;
    DBGrid1->setCurrentIndex(cdsMain->index(0, col));
    DBGrid1->scrollToTop();
}

int TF_PesquisaBase::rowCount() const {
    return cdsMain->rowCount();
}

// With rows but no current cell, the first row counts as current; -1 means there are no rows.
int TF_PesquisaBase::currentRow() const {
    const QModelIndex i = DBGrid1->currentIndex();
    if (i.isValid()) return i.row();
    return cdsMain->rowCount() > 0 ? 0 : -1;
}

// Each item carries its result column as data, so the lookup does not depend on the item's
// position. Call it after AbreConsulta, which fills nomes.
void TF_PesquisaBase::preencheColunas() {
    ComboBox1->clear();
    for (int i = 0; i < nomes.size(); ++i)
        ComboBox1->addItem(nomes[i], i);
}

int TF_PesquisaBase::colunaPesquisa() const {
    const int i = ComboBox1->currentIndex();
    return i < 0 ? -1 : ComboBox1->itemData(i).toInt();
}

// Needs the names and types of an earlier opening. where is replaced only once the new line is
// complete; if an error is raised, the previous one stays.
void TF_PesquisaBase::MontaWhere() {
    const int col = colunaPesquisa();
    if (col < 0 || col >= nomes.size()) throw AppError(QStringLiteral("Informe a coluna da pesquisa."));
    const TModoCaixa modo = RadioMaiuscula->isChecked()   ? cmMaiuscula
                            : RadioMinuscula->isChecked() ? cmMinuscula
                                                          : cmIdentico;
    // Only QString columns count as text; any other type takes the cast rules of LinhaWhere.
    const bool texto = tipos.value(col).id() == QMetaType::QString;
    where = LinhaWhere(modo, nomes[col], nomesServidor.value(col), texto, ComboBox2->currentText(),
                       Word_Search->text());
}

// An AppError hands over its message directly; from other exceptions only the bytes of what() are
// at hand, read as UTF-8.
void TF_PesquisaBase::mostraErro(const std::exception& e) {
    if (auto* a = dynamic_cast<const AppError*>(&e))
        Dialogs::error(a->message());
    else
        Dialogs::error(QString::fromUtf8(e.what()));
}

// --- handlers ----------------------------------------------------------------

void TF_PesquisaBase::B_OKClick() {
    accept();
}
void TF_PesquisaBase::B_CancelaClick() {
    reject();
}
void TF_PesquisaBase::OK1Click() {
    B_OKClick();
}
void TF_PesquisaBase::Cancela1Click() {
    B_CancelaClick();
}
// F3 reaches this through FormKeyDown, not through the menu, so the action's enabled state has to
// be checked here as well.
void TF_PesquisaBase::Pesquisar1Click() {
    if (Pesquisar1->isEnabled()) B_LocalizaClick();
}
// After a search from the text box the focus goes to the rows, so the next Enter confirms the
// current one. If the search has closed the dialog, the focus is left alone.
void TF_PesquisaBase::Localizar1Click() {
    B_LocalizaClick();
    if (isVisible()) DBGrid1->setFocus();
}
// Governs the button only. Enter and F3 call the handler directly, so B_LocalizaClick can also run
// with an empty box.
void TF_PesquisaBase::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// Enter is taken here, before the base's FormKeyPress could turn it into a focus step: in the
// search box it searches, anywhere else it confirms.
bool TF_PesquisaBase::FormKeyDown(QKeyEvent* e) {
    // Any modifier but the keypad's leaves the key to FormKeyPress, so Shift+Enter still moves to
    // the next field.
    if (e->modifiers() & ~Qt::KeypadModifier) return false;
    switch (e->key()) {
    case Qt::Key_F3:
        Pesquisar1Click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == Word_Search)
            Localizar1Click();
        else
            OK1Click();
        return true;
    case Qt::Key_Escape:
        Cancela1Click();
        return true;
    default:
        return false;
    }
}

// Spontaneous events come from the window system, for example when a minimised window is restored,
// and must not start FormShow again. Each showing by the program does start it, also when the same
// dialog is shown a second time.
void TF_PesquisaBase::showEvent(QShowEvent* e) {
    TCF_Global_Form7::showEvent(e);
    // Inside the modal loop, so that a choice made at once can close the dialog.
    if (!e->spontaneous())
        QMetaObject::invokeMethod(
            this, [this] { FormShow(); }, Qt::QueuedConnection);
}
