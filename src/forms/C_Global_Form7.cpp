/*
 * Builds the common frame of the screens and routes their keys. An application-wide event filter
 * picks out the key presses aimed at this form's focused widget and offers them to FormKeyDown,
 * then to FormKeyPress, before the widget gets them. The toolbar is a strip of fixed height whose
 * buttons sit at coordinates worked out from their tag, not in a layout. Apart from the window,
 * the field helpers edit the flags in a caller's TDataSetFields in place.
 */
#include "forms/C_Global_Form7.h"

#include <QFontMetrics>
#include <algorithm>

#include "module/Errors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The palette colour alone is not enough: a plain child widget paints its own background only with
// autoFillBackground on.
void paintWhite(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

// The first match wins, ignoring case. The pointer leads into Fields, so it is good only until
// that vector is resized or reassigned.
TFieldFlags* TDataSetFields::FindField(const QString& name) {
    for (TFieldFlags& f : Fields)
        if (f.FieldName.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// For callers that cannot go on without the field. With Name "Itens" the message reads "Itens:
// Field 'X' not found"; with no Name the prefix is dropped.
TFieldFlags& TDataSetFields::FieldByName(const QString& name) {
    if (TFieldFlags* f = FindField(name)) return *f;
    const QString msg = QStringLiteral("Field '%1' not found").arg(name);
    throw AppError(Name.isEmpty() ? msg : Name + QStringLiteral(": ") + msg);
}

TCF_Global_Form7::TCF_Global_Form7(QWidget* parent) : QDialog(parent) {
    // Single border, not resizable by default; screens may change it.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Set before the children are created; they inherit it unless they set their own, as the
    // toolbar buttons do with 9 points.
    QFont f = font();
    f.setPointSize(12); // readable at arm's length on the floor
    setFont(f);

    MainLayout = new QVBoxLayout(this);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFrameShape(QFrame::NoFrame);
    Panel_ToolBar->setFixedHeight(37);
    paintWhite(Panel_ToolBar);
    auto* tl = new QVBoxLayout(Panel_ToolBar);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    paintWhite(Panel_TopToolBar);
    tl->addWidget(Panel_TopToolBar);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // What the top strip and the bottom line leave of the 37 px: 29, enough for the 26 px buttons.
    ToolBar1->setFixedHeight(37 - 5 - 3);
    paintWhite(ToolBar1);
    tl->addWidget(ToolBar1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setLineWidth(1);
    Bevel_Panel->setFixedHeight(3);
    tl->addWidget(Bevel_Panel);

    // Its width is also the left margin from which addToolButton counts.
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setGeometry(0, 0, 4, ToolButtonHeight);

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(4, 0, 1, ToolButtonHeight);
    paintWhite(Panel_Separator_1);

    MainLayout->addWidget(Panel_ToolBar);

    // Key preview: the form sees keys of its own widgets first.
    qApp->installEventFilter(this);
}

// The application object outlives the form, so the filter is taken off before the form is gone.
TCF_Global_Form7::~TCF_Global_Form7() {
    qApp->removeEventFilter(this);
}

// The tag fixes the left edge: tag 2 starts at 4 + 2 * 70 = 144 px. ToolBar1 owns the button;
// connecting its click is left to the caller.
QToolButton* TCF_Global_Form7::addToolButton(const QString& name, const QString& caption, int tag,
                                             const QString& hint) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    b->setProperty("Tag", tag);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont bf = b->font();
    bf.setPointSize(9);
    bf.setBold(true);
    b->setFont(bf);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(p);
    // 70 px as designed, wider when the caption would not fit in the larger floor font.
    const int width = std::max(ToolButtonWidth, QFontMetrics(bf).horizontalAdvance(caption) + 14);
    b->setGeometry(Template_Separator1->width() + tag * ToolButtonWidth, 0, width, ToolButtonHeight);
    return b;
}

// Replaces the flags outright and lifts the required mark. An unknown name raises AppError, with
// the names before it already changed.
void TCF_Global_Form7::SetFlagField(TDataSetFields& DataSet, const QStringList& Field, TProviderFlags Flags) {
    for (const QString& name : Field) {
        TFieldFlags& f = DataSet.FieldByName(name);
        f.ProviderFlags = Flags;
        f.Required = false;
    }
}

// Key fields get all three flags (7) whatever they had; the others lose only pfInWhere, so the
// default 3 becomes 1 and a field at 0 stays 0. A later SetFlagField overwrites this result for
// the fields it names.
void TCF_Global_Form7::SetFlagKey(TDataSetFields& DataSet, const QStringList& Keys) {
    for (TFieldFlags& f : DataSet.Fields) {
        if (Keys.contains(f.FieldName))
            f.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        else
            f.ProviderFlags &= ~pfInWhere;
    }
}

bool TCF_Global_Form7::FormKeyDown(QKeyEvent*) {
    return false;
}

bool TCF_Global_Form7::FormKeyPress(QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    // Keypad Enter carries KeypadModifier, so it has to be let through. Shift+Enter also moves
    // forward; with Ctrl or Alt the key is left to the widget.
    if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
    QWidget* fw = focusWidget();
    if (auto* grid = qobject_cast<QTableView*>(fw)) {
        // In a grid Enter walks the columns; the grid still gets the key.
        QAbstractItemModel* m = grid->model();
        if (m && m->columnCount() > 0) {
            // Without a current cell the column starts at -1, so that the first step lands on
            // column 0.
            QModelIndex cur = grid->currentIndex();
            const int row = cur.isValid() ? cur.row() : 0;
            int col = cur.isValid() ? cur.column() : -1;
            const int n = m->columnCount();
            // Steps to the next visible column, wrapping within the same row: with three columns
            // and the last one current, it goes to 0, or to 1 if 0 is hidden. The count limits the
            // search to one round.
            for (int i = 0; i < n; ++i) {
                col = (col + 1) % n;
                if (!grid->isColumnHidden(col)) break;
            }
            if (m->rowCount() > 0) grid->setCurrentIndex(m->index(row, col));
        }
        return false;
    }
    // Returning true also keeps the key from QDialog, which would press a default button on Enter.
    focusNextChild();
    return true;
}

bool TCF_Global_Form7::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // Keys of other windows pass untouched, including those of an open combo box list, which is a
    // window of its own.
    if (w->window() != this) return false;
    // A key travels up the parents; preview it once, at the form's focused widget.
    QWidget* target = focusWidget() ? focusWidget() : this;
    if (w != target) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(ke)) return true;
    return FormKeyPress(ke);
}
