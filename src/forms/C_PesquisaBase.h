#pragma once
#include "forms/C_Global_Form7.h"
#include "forms/PesquisaModel.h"

#include <QMetaType>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

enum pgStyle { pgSingle, pgWordSearch };

// The comparison part of a search's WHERE line and the value bound to it.
struct TPredicado {
    QString Texto; // e.g. "LIKE :PESQUISA_VALOR"
    QString Valor; // e.g. "%O'Brien%"
};

// The WHERE line of a search, as written in the statement (Oracle form) and as
// run on PostgreSQL, with the value bound to it.
struct TLinhaWhere {
    QString Oracle;
    QString Postgres;
    QString Valor;
};

// What the two lookup dialogs share: the search bar, the grid over the
// statement's rows, the toolbar and menus, and the search rules. The statement
// is the caller's SELECT wrapped as a sub-query between marker comments; the
// operator's value is always a bind parameter.
class TF_PesquisaBase : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TF_PesquisaBase(QWidget* parent = nullptr);

    enum TModoCaixa { cmMaiuscula, cmMinuscula, cmIdentico };

    // Comparisons offered in ComboBox2, in order (DefaultOperator 1 = "Iniciado").
    static const QStringList Operadores;
    static constexpr const char* BindValor = "PESQUISA_VALOR";
    static constexpr const char* MarcaWhere = "/* Clausula WHERE */";
    static constexpr const char* MarcaOrderBy = "/* Clausula ORDER BY */";

    // Raises AppError for an operator outside the list above.
    static TPredicado Predicado(const QString& operador, const QString& valor);
    // The search line for a column: its name as the dialog lists it, its name
    // on the server, and whether it holds text (other columns are compared as
    // text on PostgreSQL where Oracle converts them implicitly).
    static TLinhaWhere LinhaWhere(TModoCaixa modo, const QString& nome, const QString& nomeServidor,
                                  bool texto, const QString& operador, const QString& valor);
    // A name as a quoted identifier (inner quotes doubled).
    static QString Quoted(const QString& name);

    // The statement as it stands (the query's lines).
    QStringList StatementLines() const;
    // The text run on PostgreSQL.
    QString PostgresText() const;

    // Controls.
    QWidget* ToolBar2 = nullptr; // the base form's button bar
    QWidget* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QLabel* lblMensagem = nullptr;
    QTableView* DBGrid1 = nullptr;
    TPesquisaModel* cdsMain = nullptr;
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* B_Tabela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar1 = nullptr;

    int rowCount() const;
    int currentRow() const;

public slots:
    void B_OKClick();
    void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    virtual void B_LocalizaClick() = 0;
    void Localizar1Click();
    void Word_SearchChange();

protected:
    // Statement parts; the lines are put together by StatementLines().
    QString Sql;
    QString cabecalho = QStringLiteral("SELECT * FROM (");
    QString fecho = QStringLiteral(")");
    QString fechoPostgres = QStringLiteral(") PESQUISA"); // PostgreSQL wants a sub-query alias
    TLinhaWhere where;                                    // empty Oracle text: no WHERE line
    QString orderOracle, orderPostgres;                   // empty: no ORDER BY line
    QString linhaFinal;                                   // one more line at the end, if any

    // Result columns of the last open: names as listed, as on the server, types.
    QStringList nomes, nomesServidor;
    QList<QMetaType> tipos;

    // Runs the statement and shows its rows; raises DbError.
    void AbreConsulta();
    void FechaConsulta();
    virtual void cdsMainAfterOpen() {}
    // The WHERE line from the search controls (column, comparison, case mode).
    void MontaWhere();
    int colunaPesquisa() const; // result column of ComboBox1's item, -1 none
    void preencheColunas();     // ComboBox1 := the result's column names
    void primeiraLinha();
    // Runs f; an error goes to the error box instead of the event loop.
    template <class F> void protegido(F f) {
        try {
            f();
        } catch (const std::exception& e) {
            mostraErro(e);
        }
    }
    void mostraErro(const std::exception& e);

    bool FormKeyDown(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    virtual void FormShow() = 0;
};
