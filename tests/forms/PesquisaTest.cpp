/*
 * Drives the two lookup dialogs against a small PostgreSQL table and checks the rules that build
 * their search condition, the latter without a database. A dialog test first registers a lambda on
 * a ModalDriver and then calls Open, which does not return until the dialog is closed, so the
 * registration has to come first. The lambda runs while the dialog is up, operates its widgets and
 * copies what it sees into locals of the test. The expectations on those locals, on the result of
 * Open and on the messages recorded by Dialogs follow once Open is back.
 */
#include "ModalHelper.h"
#include "TestDb.h"
#include "forms/C_PesquisaGlobal7.h"
#include "forms/C_PesquisaGlobal7Report.h"
#include "forms/Dialogs.h"
#include "forms/Pesquisas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Column numbers passed to Open count from 1 in this order, so 1 is id and 2 is nome, while
// clickTitle and the grid model count from 0. Reordering the columns changes the meaning of both.
const QString Sql = QStringLiteral("SELECT id, nome, cidade, ativo FROM vorta.teste_pesquisa");

// A small table of people for the lookups, readable by the application role.
class PesquisaTest : public DbTest {
protected:
    bool withDemoPlant() const override { return false; }
    // The base fixture goes first because the table is created through fresh. Messages are
    // answered automatically, so one that pops up is recorded instead of stopping the test, and
    // the record is emptied so that the tests can count messages from zero.
    void SetUp() override {
        DbTest::SetUp();
        // The rows are chosen for their edge cases: a quote inside a name, the same accented word
        // in three spellings, one missing city for the sort order, and rows 3 and 5 inactive. Many
        // expected lists below depend on these exact values. The sel column serves the
        // multi-select tests.
        fresh->admin("CREATE TABLE vorta.teste_pesquisa (id numeric(10) PRIMARY KEY, nome varchar(60), "
                     "cidade varchar(60), ativo numeric(1), sel numeric(1) DEFAULT 0);"
                     "GRANT SELECT ON vorta.teste_pesquisa TO vorta_user;"
                     "INSERT INTO vorta.teste_pesquisa (id, nome, cidade, ativo) VALUES "
                     "(1, 'Ana Souza', 'São Paulo', 1), (2, 'Bruno O''Brien', 'Curitiba', 1),"
                     "(3, 'Carlos Lima', 'SÃO CARLOS', 0), (4, 'Daniel Reis', 'Santos', 1),"
                     "(5, 'Eduardo Brito', 'são josé', 0), (6, 'Fábio Costa', NULL, 1);");
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
        f = std::make_unique<TF_PesquisaGlobal7>();
        r = std::make_unique<TF_PesquisaGlobal7Report>();
    }
    // The dialogs are destroyed before the base fixture is torn down, the reverse of the order in
    // SetUp. Automatic answers and the message record are shared by the whole process, so they are
    // put back for the tests that follow.
    void TearDown() override {
        f.reset();
        r.reset();
        Dialogs::setAutoAnswer(false);
        Dialogs::clearShown();
        DbTest::TearDown();
    }
    // Six is the number of rows inserted by SetUp. Tests that type SQL fragments into the search
    // box use this to show that the text was not executed.
    bool tableIntact() { return fresh->adminValue("SELECT count(*) FROM vorta.teste_pesquisa").toInt() == 6; }

    std::unique_ptr<TF_PesquisaGlobal7> f;
    std::unique_ptr<TF_PesquisaGlobal7Report> r;
};

// Values of one column of the grid, in grid order, as text.
QStringList column(TF_PesquisaBase* d, const QString& name) {
    QStringList out;
    // Captions are compared with case, so callers write "ID" although the statement says id. A
    // caption that is not found gives -1, which then goes to the model as the column; an empty
    // grid gives an empty list.
    const int c = d->cdsMain->captions().indexOf(name);
    for (int row = 0; row < d->rowCount(); ++row)
        out << TPesquisaModel::valueText(d->cdsMain->value(row, c));
    return out;
}

// The text is set before the click because the find button is disabled while the box is empty, and
// click() does nothing on a disabled button. The search has finished when this returns. If it
// found a single row the dialog may already be closed, so callers who expect that check
// isVisible() before reading the grid.
void search(TF_PesquisaBase* d, const QString& col, const QString& op, QRadioButton* mode,
            const QString& text) {
    d->ComboBox1->setCurrentText(col);
    d->ComboBox2->setCurrentText(op);
    mode->setChecked(true);
    d->Word_Search->setText(text);
    d->B_Localiza->click();
}

// Takes the column's index in the model, hidden columns included. The point lies 5 pixels inside
// the title's left edge and is in viewport coordinates, so the click has to go to the header's
// viewport and not to the header itself.
void clickTitle(TF_PesquisaBase* d, int column) {
    QHeaderView* h = d->DBGrid1->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
}
} // namespace

TEST(PesquisaRules, PredicadoKeepsTheValueOutOfTheStatement) {
    struct Case {
        const char* op;
        const char* value;
        const char* text;
        const char* bound;
    };
    // The statement text holds just the operator and a placeholder; the percent signs go into the
    // bound value. For example " O'Brien " with "Contendo" is trimmed and bound as "%O'Brien%",
    // its quote not doubled, because a bound value is not parsed as SQL.
    const Case cases[] = {
        {"Contendo", " O'Brien ", "LIKE :PESQUISA_VALOR", "%O'Brien%"},
        {"Iniciado", "ab", "LIKE :PESQUISA_VALOR", "ab%"},
        {"Finalizado", "ab", "LIKE :PESQUISA_VALOR", "%ab"},
        {"=", "5", "= :PESQUISA_VALOR", "5"},
        {"<", "5", "< :PESQUISA_VALOR", "5"},
        {"<=", "5", "<= :PESQUISA_VALOR", "5"},
        {">", "5", "> :PESQUISA_VALOR", "5"},
        {">=", "5", ">= :PESQUISA_VALOR", "5"},
        {"<>", "x'; DROP TABLE t; --", "<> :PESQUISA_VALOR", "x'; DROP TABLE t; --"},
    };
    for (const Case& c : cases) {
        const TPredicado p = TF_PesquisaBase::Predicado(c.op, QString::fromUtf8(c.value));
        EXPECT_EQ(p.Texto, c.text) << c.op;
        EXPECT_EQ(p.Valor, QString::fromUtf8(c.bound)) << c.op;
    }
    // The operator does become part of the statement text, so one outside the known list, the
    // empty one included, is refused with an exception and not passed through.
    EXPECT_THROW(TF_PesquisaBase::Predicado("OR 1=1 OR", "x"), AppError);
    EXPECT_THROW(TF_PesquisaBase::Predicado("", "x"), AppError);
}

TEST(PesquisaRules, WhereLineByCaseMode) {
    using B = TF_PesquisaBase;
    struct Case {
        B::TModoCaixa mode;
        const char* name;
        bool text;
        const char* op;
        const char* value;
        const char* oracle;
        const char* postgres;
        const char* bound;
    };
    // Case mode changes both sides: the column is wrapped in Upper or Lower and the value is
    // converted to match, but just for a to z, so "são" becomes "%SãO%". On PostgreSQL a number
    // column is cast to text where a text function or LIKE needs it; with a plain ">=" in as-typed
    // mode it stays a number, so the comparison is numeric.
    const Case cases[] = {
        {B::cmMaiuscula, "NOME", true, "Contendo", "são", "WHERE Upper(\"NOME\") LIKE :PESQUISA_VALOR",
         "WHERE Upper(\"nome\") LIKE :PESQUISA_VALOR", "%SãO%"},
        {B::cmMinuscula, "NOME", true, "Iniciado", "SÃO", "WHERE Lower(\"NOME\") LIKE :PESQUISA_VALOR",
         "WHERE Lower(\"nome\") LIKE :PESQUISA_VALOR", "sÃo%"},
        {B::cmIdentico, "NOME", true, "=", "São", "WHERE \"NOME\" = :PESQUISA_VALOR",
         "WHERE \"nome\" = :PESQUISA_VALOR", "São"},
        // Numbers: Oracle converts them to text itself; PostgreSQL needs the cast.
        {B::cmMaiuscula, "ID", false, "<", "3", "WHERE Upper(\"ID\") < :PESQUISA_VALOR",
         "WHERE Upper(CAST(\"id\" AS VARCHAR)) < :PESQUISA_VALOR", "3"},
        {B::cmIdentico, "ID", false, "Contendo", "3", "WHERE \"ID\" LIKE :PESQUISA_VALOR",
         "WHERE CAST(\"id\" AS VARCHAR) LIKE :PESQUISA_VALOR", "%3%"},
        {B::cmIdentico, "ID", false, ">=", "3", "WHERE \"ID\" >= :PESQUISA_VALOR",
         "WHERE \"id\" >= :PESQUISA_VALOR", "3"},
        {B::cmIdentico, "Nome \"X\"", true, "=", "a", "WHERE \"Nome \"\"X\"\"\" = :PESQUISA_VALOR",
         "WHERE \"Nome \"\"X\"\"\" = :PESQUISA_VALOR", "a"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // PostgreSQL folds unquoted names to lower case, so a name wholly in capitals stands for a
        // lower-case one: "NOME" becomes "nome". A name in mixed case, such as the one with the
        // quoted X, is kept as it is, and its inner quotes are doubled in the condition.
        const QString server = name == name.toUpper() ? name.toLower() : name;
        const TLinhaWhere w = B::LinhaWhere(c.mode, name, server, c.text, c.op, QString::fromUtf8(c.value));
        EXPECT_EQ(w.Oracle, QString::fromUtf8(c.oracle));
        EXPECT_EQ(w.Postgres, QString::fromUtf8(c.postgres));
        EXPECT_EQ(w.Valor, QString::fromUtf8(c.bound));
    }
}

TEST_F(PesquisaTest, WordSearchInEachCaseMode) {
    struct Case {
        const char* col;
        const char* op;
        int mode; // 0 upper, 1 lower, 2 as typed
        const char* text;
        QStringList ids; // one id: the dialog closes with it
    };
    // Two rows traced: "  an " is trimmed and raised to "AN%", which of the six names matches just
    // "ANA SOUZA". "SÃO" in lower-case mode becomes "sÃo", while the server lowers the whole city
    // to "são", so nothing matches.
    const Case cases[] = {
        // only a to z change case: "são" is searched as "SãO"
        {"CIDADE", "Contendo", 0, "são", {}},
        {"CIDADE", "Contendo", 0, "paulo", {"1"}},
        {"CIDADE", "Contendo", 1, "SÃO", {}},
        {"CIDADE", "Contendo", 1, "SANTOS", {"4"}},
        {"CIDADE", "Contendo", 2, "São", {"1"}},
        {"NOME", "Contendo", 0, "O'Brien", {"2"}},
        {"NOME", "Contendo", 2, "o'brien", {}},
        {"NOME", "Iniciado", 0, "  an ", {"1"}},
        {"NOME", "Finalizado", 1, "LIMA", {"3"}},
        {"ID", "=", 2, "4", {"4"}},
        {"ID", ">=", 2, "5", {"5", "6"}},
        {"ID", "<", 0, "3", {"1", "2"}}, // compared as text in upper-case mode
        {"ID", "<>", 2, "1", {"2", "3", "4", "5", "6"}},
        {"NOME", "Contendo", 0, "x' OR '1'='1", {}},
        {"NOME", "=", 2, "'; DROP TABLE vorta.teste_pesquisa; --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.col) + " " + c.op + " " + c.text);
        // A new driver for each case, since each case opens the dialog anew and its lambda refers
        // to the locals of this round.
        ModalDriver driver;
        QStringList shown;
        bool emptyNotice = false;
        driver.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
            QRadioButton* modes[] = {d->RadioMaiuscula, d->RadioMinuscula, d->RadioIdentico};
            search(d, c.col, c.op, modes[c.mode], QString::fromUtf8(c.text));
            // Nothing is left to read or cancel in this case, and the result is checked through
            // the value returned by Open.
            if (!d->isVisible()) return; // closed with the only row
            shown = column(d, "ID");
            emptyNotice = d->lblMensagem->isVisible();
            d->B_Cancela->click();
        });
        const QVariant v = f->Open(Sql, 1, 2, 3, pgWordSearch, "ID");
        // With one hit the value of field 1 comes back from Open. With none or several the dialog
        // stayed open and was cancelled, so Open gives an invalid value and the grid is compared
        // instead; the notice label must be visible exactly when the grid is empty.
        if (c.ids.size() == 1) {
            EXPECT_EQ(TPesquisaModel::valueText(v), c.ids.first());
        } else {
            EXPECT_FALSE(v.isValid());
            EXPECT_EQ(shown, c.ids);
            EXPECT_EQ(emptyNotice, c.ids.isEmpty());
        }
        // A statement refused by the server would appear here as a message, so an empty list of
        // ids cannot be mistaken for a failed search.
        EXPECT_TRUE(Dialogs::shown().isEmpty()) << Dialogs::shown().join("\n").toStdString();
    }
    EXPECT_TRUE(tableIntact());
}

TEST_F(PesquisaTest, SortingAndSearchKeepEachOther) {
    ModalDriver driver;
    QStringList afterClick, afterSearch, afterSecondClick, lines;
    driver.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
        // The city order follows code points: plain a sorts before Ã, Ã before ã, and capital S
        // before small s. That gives Curitiba, Santos, SÃO CARLOS, São Paulo, são josé.
        clickTitle(d, 2); // CIDADE
        afterClick = column(d, "ID");
        search(d, "NOME", "Contendo", d->RadioMaiuscula, "o");
        afterSearch = column(d, "ID");
        lines = d->StatementLines();
        clickTitle(d, 1); // NOME
        afterSecondClick = column(d, "ID");
        d->B_Cancela->click();
    });
    f->Open(Sql, 1, 2, 3, pgWordSearch, "ID");
    // By CIDADE in the server's collation (C.UTF-8 here), nulls last.
    EXPECT_EQ(afterClick, QStringList({"2", "4", "3", "1", "5", "6"}));
    EXPECT_EQ(afterSearch, QStringList({"2", "3", "1", "5", "6"})); // "o": all but Daniel Reis
    // The search has added its WHERE line without dropping the order chosen by the title click.
    // The value appears as a placeholder and not as the typed "o".
    EXPECT_EQ(lines, QStringList({"SELECT * FROM (", Sql, ")", "/* Clausula WHERE */",
                                  "WHERE Upper(\"NOME\") LIKE :PESQUISA_VALOR", "/* Clausula ORDER BY */",
                                  "ORDER BY \"CIDADE\""}));
    // Sorting by name keeps the filter: row 4 is still absent after the second click.
    EXPECT_EQ(afterSecondClick, QStringList({"1", "2", "3", "5", "6"}));
}

TEST_F(PesquisaTest, OpenWritesTheStatementAndOrdersByTheGivenColumn) {
    ModalDriver driver;
    QStringList lines, ids;
    driver.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
        lines = d->StatementLines();
        ids = column(d, "ID");
        d->B_Cancela->click();
    });
    // The order column is given with blanks around it, which must not end up inside the quoted
    // name. Cancelling gives an invalid value.
    EXPECT_FALSE(f->Open(Sql, 1, 2, 3, pgWordSearch, "  NOME ").isValid());
    // No condition has been entered yet, so the WHERE heading stands without a line under it.
    EXPECT_EQ(lines, QStringList({"SELECT * FROM (", Sql, ")", "/* Clausula WHERE */",
                                  "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4", "5", "6"}));
}

TEST_F(PesquisaTest, BrowseOnlyReturnsTheCurrentRowOnEnter) {
    ModalDriver driver;
    bool barHidden = false, findHidden = false, gridFocused = false, f3Disabled = false;
    int rowsAfterF3 = 0;
    driver.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
        // Pending events are handled first, so that the focus read below is the settled one.
        QCoreApplication::processEvents();
        barHidden = d->Panel1->isHidden();
        findHidden = d->B_Localiza->isHidden();
        f3Disabled = !d->Pesquisar1->isEnabled();
        gridFocused = d->focusWidget() == d->DBGrid1;
        // F3 belongs to the search action, which is disabled in this style. The key is sent anyway
        // to show that the rows stay as they are.
        QTest::keyClick(d->DBGrid1, Qt::Key_F3);
        rowsAfterF3 = d->rowCount();
        QTest::keyClick(d->DBGrid1, Qt::Key_Down);
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
    });
    // Result field 2 is nome. The rows are ordered by ID, so one step down from the first row
    // reaches Bruno, and Enter accepts that row.
    const QVariant v = f->Open(Sql, 2, 1, 1, pgSingle, "ID");
    EXPECT_EQ(v.toString(), "Bruno O'Brien");
    EXPECT_TRUE(barHidden);
    EXPECT_TRUE(findHidden);
    EXPECT_TRUE(f3Disabled);
    EXPECT_TRUE(gridFocused);
    EXPECT_EQ(rowsAfterF3, 6);
}

TEST_F(PesquisaTest, RowidIsListedNowhereAndStillCounts) {
    ModalDriver driver;
    QStringList items;
    QString current;
    // The flags start with the opposite of what is expected, so the test also fails if the lambda
    // never runs.
    bool rowidHidden = false, searchFocused = false, findEnabledEmpty = true, findEnabledTyped = false;
    driver.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
        QCoreApplication::processEvents();
        for (int i = 0; i < d->ComboBox1->count(); ++i)
            items << d->ComboBox1->itemText(i);
        current = d->ComboBox1->currentText();
        rowidHidden = d->DBGrid1->isColumnHidden(0);
        searchFocused = d->focusWidget() == d->Word_Search;
        findEnabledEmpty = d->B_Localiza->isEnabled();
        QTest::keyClicks(d->Word_Search, "eduardo");
        findEnabledTyped = d->B_Localiza->isEnabled();
        QTest::keyClick(d->Word_Search, Qt::Key_Return); // search: one row, closes
    });
    // The hidden rowid column keeps its place in the numbering: result field 1 is rowid, and
    // default field 2 is NOME although that is the first entry in the list. Eduardo has id 5, so
    // the value returned is 500.
    const QVariant v = f->Open("SELECT id * 100 AS rowid, nome, cidade FROM vorta.teste_pesquisa", 1, 2, 3,
                               pgWordSearch, "");
    EXPECT_EQ(TPesquisaModel::valueText(v), "500");
    EXPECT_EQ(items, QStringList({"NOME", "CIDADE"}));
    EXPECT_EQ(current, "NOME");
    EXPECT_TRUE(rowidHidden);
    EXPECT_TRUE(searchFocused);
    EXPECT_FALSE(findEnabledEmpty);
    EXPECT_TRUE(findEnabledTyped);
}

TEST_F(PesquisaTest, EnterInSearchBoxMovesToGridAndEscCancels) {
    ModalDriver driver;
    bool gridFocused = false;
    int rows = 0;
    driver.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
        QCoreApplication::processEvents();
        QTest::keyClicks(d->Word_Search, "a");
        // Enter on the keypad has to work like Return. Several rows are found, so the dialog stays
        // open and the focus goes to the grid, where Escape then cancels.
        QTest::keyClick(d->Word_Search, Qt::Key_Enter, Qt::KeypadModifier);
        rows = d->rowCount();
        gridFocused = d->focusWidget() == d->DBGrid1;
        QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
    });
    EXPECT_FALSE(f->Open(Sql, 1, 2, 3, pgWordSearch, "").isValid());
    EXPECT_EQ(rows, 5); // every name with an "a" but Bruno O'Brien
    EXPECT_TRUE(gridFocused);
}

TEST_F(PesquisaTest, BadInputGivesClearMessages) {
    // A number column compared with text: the server's message, the dialog stays.
    ModalDriver driver;
    int rowsAfter = -1;
    bool stillOpen = false;
    driver.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7* d) {
        // In as-typed mode the number column is not turned into text for "<", so the server has to
        // read "abc" as a number and refuses. The earlier six rows must remain in the grid.
        search(d, "ID", "<", d->RadioIdentico, "abc");
        stillOpen = d->isVisible();
        rowsAfter = d->rowCount();
        // This search succeeds but finds nothing, which empties the grid for the OK click.
        search(d, "NOME", "=", d->RadioIdentico, "ninguém");
        d->B_OK->click(); // OK on an empty grid
    });
    EXPECT_FALSE(f->Open(Sql, 1, 2, 3, pgWordSearch, "").isValid());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(rowsAfter, 6);
    // Exactly one message: the failed comparison reported itself, while the empty result and OK on
    // the empty grid added none.
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_TRUE(Dialogs::shown().first().startsWith("Erro|")) << Dialogs::shown().first().toStdString();
    EXPECT_TRUE(Dialogs::shown().first().contains("abc")) << Dialogs::shown().first().toStdString();

    // A failing statement reaches the caller before anything is shown.
    EXPECT_THROW(f->Open("SELECT nada FROM vorta.nao_existe", 1, 1, 1, pgWordSearch, ""), DbError);
    // The statement has four columns, so field 9 does not exist. This is refused with AppError,
    // unlike the DbError for a statement that the server rejects.
    EXPECT_THROW(f->Open(Sql, 9, 1, 1, pgWordSearch, ""), AppError);
}

// --- multi-select ---

TEST_F(PesquisaTest, ReportActiveFilterAndColours) {
    ModalDriver driver;
    QStringList atStart, both, lines;
    bool panelShown = false;
    QList<QColor> colours;
    QStringList notices;
    driver.on<TF_PesquisaGlobal7Report>([&](TF_PesquisaGlobal7Report* d) {
        QCoreApplication::processEvents();
        panelShown = d->pnlAtivo->isVisible();
        atStart = column(d, "ID");
        lines = d->StatementLines();
        // Ticking the box refreshes the grid at once, without the find button. Up to here just the
        // active rows were listed.
        d->chkInativos->click();
        both = column(d, "ID");
        for (int row = 0; row < d->rowCount(); ++row)
            colours << d->cdsMain->data(d->cdsMain->index(row, 1), Qt::ForegroundRole).value<QColor>();
        // Cleared so that notices holds just what the next two clicks cause.
        Dialogs::clearShown();
        d->chkAtivos->click();
        d->chkInativos->click(); // neither ticked
        notices = Dialogs::shown();
        d->B_Cancela->click();
    });
    // The order comes from inside the caller's statement, as the dialog's own ORDER BY section
    // names no column here.
    r->parametrosPesquisa.Sql = Sql + " ORDER BY id";
    r->parametrosPesquisa.DefaultField = 2;
    EXPECT_FALSE(r->Open().has_value());
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(atStart, QStringList({"1", "2", "4", "6"}));
    // The active filter is appended as an AND after the last heading. The headings are SQL
    // comments, so it continues the WHERE line, which therefore has to be present even before
    // anyone has searched.
    EXPECT_EQ(lines, QStringList({"SELECT T.*  FROM (", Sql + " ORDER BY id", ") T ", "/* Clausula WHERE */",
                                  "WHERE Upper(\"NOME\") LIKE :PESQUISA_VALOR", "/* Clausula ORDER BY */",
                                  " AND ATIVO = 1 "}));
    EXPECT_EQ(both, QStringList({"1", "2", "3", "4", "5", "6"}));
    const QColor k = Qt::black, red = Qt::red;
    // One colour per row in grid order: the inactive rows 3 and 5 are red.
    EXPECT_EQ(colours, QList<QColor>({k, k, red, k, red, k}));
    EXPECT_EQ(notices, QStringList{"Informação|Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
}

TEST_F(PesquisaTest, ReportMultiSelectWithTicksAndDoubleClick) {
    ModalDriver driver;
    bool checkColumnEmptyCaption = false, flagHidden = false;
    driver.on<TF_PesquisaGlobal7Report>([&](TF_PesquisaGlobal7Report* d) {
        QCoreApplication::processEvents();
        // The tick column comes first and has no caption, so its title row cell stays blank. The
        // active flag is the last column and is hidden, though the filter still uses it.
        checkColumnEmptyCaption = d->cdsMain->captions().value(0).isEmpty();
        flagHidden = d->DBGrid1->isColumnHidden(d->cdsMain->columnCount() - 1);
        d->chkInativos->click(); // all six
        // Three ways to tick are mixed here: through the model for id 5, with the space bar for id
        // 1 and with the mouse for id 3.
        d->cdsMain->setData(d->cdsMain->index(4, 0), Qt::Checked, Qt::CheckStateRole);
        d->DBGrid1->setCurrentIndex(d->cdsMain->index(0, 0));
        QTest::keyClick(d->DBGrid1, Qt::Key_Space); // ticks the first row
        const QModelIndex third = d->cdsMain->index(2, 2);
        d->DBGrid1->setCurrentIndex(third);
        const QRect rect = d->DBGrid1->visualRect(third);
        QTest::mouseClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, rect.center());
        // The double click also accepts the dialog; no button is pressed in this lambda.
        // visualRect gives viewport coordinates, so the mouse events are sent to the viewport.
        QTest::mouseDClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, rect.center());
    });
    r->parametrosPesquisa.Sql = "SELECT sel, id, nome, ativo FROM vorta.teste_pesquisa ORDER BY id";
    r->parametrosPesquisa.utilizaMultiplasSelecao = true;
    r->parametrosPesquisa.DefaultField = 2;
    // This field counts from 0 and skips the tick column: 0 is id and 1 is nome.
    r->ResultField = 0;
    const auto list = r->Open();
    ASSERT_TRUE(list.has_value());
    // The ids come in grid order, not in the order of ticking, which was 5, 1, 3.
    EXPECT_EQ(*list, QStringList({"1", "3", "5"}));
    EXPECT_TRUE(checkColumnEmptyCaption);
    EXPECT_TRUE(flagHidden);
    // Open puts the parameters back to their defaults after an accepted dialog as well, so a
    // caller has to fill them in before each call.
    EXPECT_TRUE(r->parametrosPesquisa.Sql.isEmpty());
    EXPECT_FALSE(r->parametrosPesquisa.utilizaMultiplasSelecao);
}

TEST_F(PesquisaTest, ReportTickButtons) {
    struct Case {
        std::vector<int> clicks; // 1 all, 0 none, -1 invert
        QStringList expected;
    };
    // The dialog opens with the four active rows, and the buttons act on those: inverting from
    // nothing ticks all four, inverting after "all" leaves none.
    for (const Case& c :
         {Case{{1}, {"Ana Souza", "Bruno O'Brien", "Daniel Reis", "Fábio Costa"}}, Case{{1, -1}, {}},
          Case{{-1}, {"Ana Souza", "Bruno O'Brien", "Daniel Reis", "Fábio Costa"}}, Case{{1, 0}, {}}}) {
        ModalDriver driver;
        int currentAfter = -1;
        driver.on<TF_PesquisaGlobal7Report>([&](TF_PesquisaGlobal7Report* d) {
            QCoreApplication::processEvents();
            // The third row is made current to check that the buttons, which go over all rows,
            // leave the user's position alone.
            d->DBGrid1->setCurrentIndex(d->cdsMain->index(2, 1));
            for (int k : c.clicks)
                (k == 1   ? d->b_SelecionarTodos
                 : k == 0 ? d->b_DesmarcarTodos
                          : d->b_InverterSelecao)
                    ->click();
            currentAfter = d->currentRow();
            d->B_OK->click();
        });
        r->parametrosPesquisa.Sql = "SELECT sel, id, nome, ativo FROM vorta.teste_pesquisa ORDER BY id";
        r->parametrosPesquisa.utilizaMultiplasSelecao = true;
        r->ResultField = 1; // NOME
        const auto list = r->Open();
        // OK with nothing ticked gives an empty list, which is different from the missing value
        // that a cancelled dialog gives.
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(*list, c.expected);
        EXPECT_EQ(currentAfter, 2);
    }
}

TEST_F(PesquisaTest, ReportOneRowClosesAtOnceEvenUnticked) {
    ModalDriver driver; // only the watchdog: nothing should need answering
    r->parametrosPesquisa.Sql = "SELECT sel, id, nome FROM vorta.teste_pesquisa WHERE id = 4";
    r->parametrosPesquisa.utilizaMultiplasSelecao = true;
    r->parametrosPesquisa.DefaultField = 1;
    // The single row counts as chosen although its sel is 0, so the caller gets its id without any
    // user action.
    const auto list = r->Open();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, QStringList{"4"});

    // Single-selection, first search with one row.
    r->parametrosPesquisa.Sql = "SELECT nome, cidade FROM vorta.teste_pesquisa WHERE cidade = 'Santos'";
    // The first Open has reset the multi-select flag, so this call runs in single-selection mode
    // and returns the first column, nome.
    const auto one = r->Open();
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(*one, QStringList{"Daniel Reis"});
}

TEST_F(PesquisaTest, ReportSearchAfterOpenAndCancelResetsParameters) {
    ModalDriver driver;
    QStringList found;
    driver.on<TF_PesquisaGlobal7Report>([&](TF_PesquisaGlobal7Report* d) {
        QCoreApplication::processEvents();
        // In this style the search bar may be hidden, but its widgets can still be operated from
        // code. The quote in the text must be matched literally and so finds no name.
        search(d, "NOME", "Contendo", d->RadioMaiuscula, "x' OR '1'='1");
        found = column(d, "NOME");
        d->close(); // the window's close button
    });
    r->parametrosPesquisa.Sql = "SELECT nome, cidade FROM vorta.teste_pesquisa";
    // These values differ from the defaults on purpose; otherwise the checks after Open could not
    // tell a reset from parameters left untouched.
    r->parametrosPesquisa.DefaultField = 1;
    r->parametrosPesquisa.DefaultOperator = 1;
    r->parametrosPesquisa.Style = pgSingle;
    EXPECT_FALSE(r->Open().has_value());
    EXPECT_TRUE(found.isEmpty());
    const TParametrosPesquisa p = r->parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
    EXPECT_TRUE(tableIntact());
}

TEST_F(PesquisaTest, ReportActiveFlagNamedButNotReturnedFailsWithMessage) {
    ModalDriver driver;
    // The statement mentions ativo in its condition but does not return it. The mention is enough
    // to bring in the active filter, which then has no such column to work on; the error names the
    // column.
    r->parametrosPesquisa.Sql = "SELECT id, nome FROM vorta.teste_pesquisa WHERE ativo = 1";
    r->parametrosPesquisa.DefaultField = 2;
    EXPECT_FALSE(r->Open().has_value());
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_TRUE(Dialogs::shown().first().startsWith("Erro|"));
    EXPECT_TRUE(Dialogs::shown().first().contains("ativo")) << Dialogs::shown().first().toStdString();
    // The parameters are reset on the failure path too, so a bad statement does not carry over
    // into the next call.
    EXPECT_TRUE(r->parametrosPesquisa.Sql.isEmpty());
    // Multi-select without SEL, and a flag name that is no identifier: clear refusals.
    for (auto setup : {std::function<void()>([&] {
                           r->parametrosPesquisa.Sql = "SELECT id, nome FROM vorta.teste_pesquisa";
                           r->parametrosPesquisa.utilizaMultiplasSelecao = true;
                       }),
                       std::function<void()>([&] {
                           r->parametrosPesquisa.Sql = "SELECT id, nome FROM vorta.teste_pesquisa";
                           // The flag's name is written into the statement as a name and cannot be
                           // bound like a value, so text that is not a plain identifier is
                           // refused.
                           r->parametrosPesquisa.nomeCampoAtivo = "1=1 OR ativo";
                       })}) {
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
        // Runs after the record is cleared and fills in the parameters that the previous Open
        // reset, so the single message counted below belongs to this round.
        setup();
        EXPECT_FALSE(r->Open().has_value());
        EXPECT_EQ(Dialogs::shown().size(), 1);
    }
}

TEST_F(PesquisaTest, ReportBestFitWidthsWithMoreThanThreeColumns) {
    for (bool wide : {true, false}) {
        ModalDriver driver;
        // Fixed is neither of the two modes expected below, so a lambda that did not run is
        // noticed.
        QHeaderView::ResizeMode mode = QHeaderView::Fixed;
        int nameWidth = 0, idWidth = 0;
        driver.on<TF_PesquisaGlobal7Report>([&](TF_PesquisaGlobal7Report* d) {
            QCoreApplication::processEvents();
            mode = d->DBGrid1->horizontalHeader()->sectionResizeMode(0);
            idWidth = d->DBGrid1->columnWidth(0);
            nameWidth = d->DBGrid1->columnWidth(1);
            d->B_Cancela->click();
        });
        r->parametrosPesquisa.Sql =
            wide ? "SELECT id, nome || ' da Silva Sauro Pereira' AS nome, cidade, sel, ativo "
                   "FROM vorta.teste_pesquisa"
                 : "SELECT id, nome FROM vorta.teste_pesquisa";
        r->Open();
        // Five columns get widths fitted to their content and can be resized by the user; two
        // columns are stretched to fill the grid.
        EXPECT_EQ(mode, wide ? QHeaderView::Interactive : QHeaderView::Stretch);
        if (wide) {
            EXPECT_GE(idWidth, 50);
            // The suffix added to each name makes that column far wider than the short ids, so
            // equal widths for all columns would fail here.
            EXPECT_GT(nameWidth, idWidth * 2);
        }
    }
}

TEST(Pesquisas, CreatedOnceAndFreed) {
    CriarPesquisas();
    TF_PesquisaGlobal7* a = F_PesquisaGlobal7;
    TF_PesquisaGlobal7Report* b = F_PesquisaGlobal7Report;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A second call must keep the existing dialogs, as replacing them would leave earlier copies
    // of the pointers outdated.
    CriarPesquisas();
    EXPECT_EQ(F_PesquisaGlobal7, a);
    EXPECT_EQ(F_PesquisaGlobal7Report, b);
    LiberarPesquisas();
    // Freeing also clears the global pointers, so a later check for null tells that the dialogs
    // are gone.
    EXPECT_EQ(F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
}
