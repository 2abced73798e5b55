#include "forms/NumEdit.h"

#include "forms/Sound.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
}

QChar TNumEdit::decimalSeparator() const {
    const QString d = QLocale().decimalPoint();
    return d.isEmpty() ? QChar('.') : d.at(0);
}

double TNumEdit::ParseText(const QString& text, QChar decimalSeparator) {
    QString s = QStringLiteral("0");
    bool sep = false;
    for (QChar c : text) {
        if (c >= '0' && c <= '9') {
            s += c;
        } else if (c == decimalSeparator && !sep) {
            s += '.';
            sep = true;
        }
    }
    double v = QLocale::c().toDouble(s.endsWith('.') ? s.chopped(1) : s);
    if (v != 0 && text.startsWith('-')) v = -v;
    return v;
}

double TNumEdit::Value() const {
    // The control's own name is the default text it was created with.
    if (!objectName().isEmpty() && text() == objectName()) return 0;
    return ParseText(text(), decimalSeparator());
}

QString TNumEdit::fixedText(double v) const {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', FDecimals);
}

void TNumEdit::setValue(double v) {
    setText(fixedText(v));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int d) {
    const double v = Value();
    FDecimals = quint8(qBound(0, d, 255));
    setValue(v);
}

void TNumEdit::setAlignment_(Qt::Alignment a) {
    FAlignment = a & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
}

void TNumEdit::setShowSeparator(bool on) {
    if (on == FShowSeparator) return;
    FShowSeparator = on;
    update();
}

QString TNumEdit::FormattedText() const {
    const double v = Value();
    if (!FShowSeparator) return fixedText(v);
    return QLocale().toString(v, 'f', FDecimals);
}

bool TNumEdit::allSelected() const {
    return selectedText().size() == text().size();
}

bool TNumEdit::inRange(double v) const {
    if (FMinValue == 0 && FMaxValue == 0) return true;
    return FMinValue <= v && v <= FMaxValue;
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    const bool clipboard =
        e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
    // Only typed characters are filtered; navigation, Delete and the dialog
    // keys (Enter, Esc, Tab) behave as in any edit.
    const bool passThrough = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                             key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete ||
                             e->text().isEmpty();
    if (isReadOnly() || (passThrough && !clipboard)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar sep = decimalSeparator();
    const bool backspace = key == Qt::Key_Backspace;
    QChar ch = e->text().at(0);
    if (ch == ',' || ch == '.') ch = sep;
    const bool digit = ch >= '0' && ch <= '9';
    if (!(digit || ch == '-' || ch == sep || backspace || clipboard)) {
        Sound::beep();
        return;
    }
    // Nothing may go in front of the sign.
    if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && ch != '-') {
        Sound::beep();
        return;
    }
    if (ch == sep && FDecimals == 0) {
        Sound::beep();
        return;
    }
    if (ch == '-' && !clipboard) {
        if (allSelected()) {
            QLineEdit::keyPressEvent(e); // replaces everything
            return;
        }
        const double v = Value();
        const int caret = cursorPosition();
        QString t = text();
        if (v > 0) {
            setText('-' + t);
            setCursorPosition(caret + 1);
        } else if (v < 0 && t.startsWith('-')) {
            setText(t.mid(1));
            setCursorPosition(qMax(0, caret - 1));
        }
        return;
    }
    if (ch == sep && !clipboard) {
        const int at = text().indexOf(sep);
        if (at >= 0 && !allSelected()) {
            deselect();
            setCursorPosition(at + 1);
            return;
        }
        if (at < 0) {
            const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
            if (text().size() - caret > FDecimals) {
                const bool hadSelection = hasSelectedText();
                const int selLen = selectedText().size();
                setText(text().left(caret + FDecimals));
                if (hadSelection)
                    setSelection(caret, qMin(selLen, text().size() - caret));
                else
                    setCursorPosition(caret);
            }
        }
        QKeyEvent typed(QEvent::KeyPress, key, e->modifiers(), QString(sep));
        QLineEdit::keyPressEvent(&typed);
        return;
    }
    // Decimals already complete: a digit typed among them overwrites the last one.
    const int at = text().indexOf(sep);
    if (digit && at >= 0 && cursorPosition() > at && !hasSelectedText() &&
        text().size() - at - 1 >= FDecimals) {
        if (cursorPosition() < text().size()) {
            const int caret = cursorPosition();
            setText(text().chopped(1));
            setCursorPosition(caret);
        } else {
            Sound::beep();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e) {
    setText(fixedText(Value()));
    QLineEdit::focusInEvent(e);
    selectAll();
    focusedByMouse = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    // The click that brought the focus selects everything; later clicks place the caret.
    if (focusedByMouse) {
        focusedByMouse = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    focusedByMouse = false;
    QLineEdit::focusOutEvent(e);
    // Only a move to another control is checked, not a change of window.
    const bool leavesControl =
        e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
    if (!leavesControl || inRange(Value()) || !isVisible()) {
        update();
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange();
    else
        Sound::beep();
    // Take the focus back once the current focus change has finished.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

void TNumEdit::paintEvent(QPaintEvent* e) {
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.setClipRect(r);
    // An empty field shows its prompt, not a 0 that reads as a value.
    if (text().isEmpty() && !placeholderText().isEmpty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(r, int(FAlignment) | Qt::AlignVCenter, placeholderText());
        return;
    }
    p.drawText(r, int(FAlignment) | Qt::AlignVCenter, FormattedText());
}
