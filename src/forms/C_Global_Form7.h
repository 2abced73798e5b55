#pragma once
#include <QDialog>
#include <QStringList>
#include <QVector>

class QFrame;
class QKeyEvent;
class QVBoxLayout;

// Provider flags of a dataset field: which fields an update writes, and which
// ones locate the row.
enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = int;

// What is left of a dataset's fields without datasets: name, provider flags and
// the required mark, for screens that build their own UPDATE statements.
struct TFieldFlags {
    QString FieldName;
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
    bool Required = false;
};
struct TDataSetFields {
    QString Name;
    QVector<TFieldFlags> Fields;
    // Raises AppError "Field 'X' not found" when the dataset lacks the name.
    TFieldFlags& FieldByName(const QString& name);
    TFieldFlags* FindField(const QString& name);
};

// Base of every screen of the module: the white toolbar strip on top, Enter
// moving to the next field, and a readable floor font.
//
// Keys: the form sees every key of its own widgets before the focused control
// (FormKeyDown first, then FormKeyPress). Screens override either and call the
// base first; returning true swallows the key.
class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* parent = nullptr);
    ~TCF_Global_Form7() override;

    // Toolbar frame (37 px): top strip, the button bar and the bottom line.
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    // Buttons (70 x 26) are children placed by geometry, ordered by their
    // dynamic property "Tag" (int) through OrganizaToolBar.
    QWidget* ToolBar1 = nullptr;
    QWidget* Template_Separator1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;

    // The form's vertical layout; Panel_ToolBar is its first item. Screens add
    // their own widgets or layouts below it (or place children by geometry).
    QVBoxLayout* clientLayout() const { return MainLayout; }

    // Adds a toolbar button of the standard size at the given Tag.
    class QToolButton* addToolButton(const QString& name, const QString& caption, int tag,
                                     const QString& hint = QString());

    // Field helpers for update statements that locate rows by key only.
    static void SetFlagField(TDataSetFields& DataSet, const QStringList& Field, TProviderFlags Flags);
    static void SetFlagKey(TDataSetFields& DataSet, const QStringList& Keys);

    static constexpr int ToolButtonWidth = 70;
    static constexpr int ToolButtonHeight = 26;

protected:
    virtual bool FormKeyDown(QKeyEvent* e);
    // Enter moves like Tab; in a data grid it moves the current column right.
    virtual bool FormKeyPress(QKeyEvent* e);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* MainLayout = nullptr;
};
