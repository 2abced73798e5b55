#include "station/U_PontoControleRastreabilidade1Controles.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TCheckLista::TCheckLista(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

void TCheckLista::clear() {
    items.clear();
    current = -1;
    sync();
}

void TCheckLista::addItem(const QString& text) {
    items.append({text, false});
    sync();
}

int TCheckLista::count() const {
    return int(items.size());
}
QString TCheckLista::itemText(int i) const {
    return i >= 0 && i < count() ? items[i].text : QString();
}
bool TCheckLista::checked(int i) const {
    return i >= 0 && i < count() && items[i].checked;
}

void TCheckLista::setChecked(int i, bool on) {
    if (i < 0 || i >= count()) return;
    items[i].checked = on;
    sync();
}

void TCheckLista::setAllChecked(bool on) {
    for (Item& it : items)
        it.checked = on;
    sync();
}

bool TCheckLista::anyChecked() const {
    for (const Item& it : items)
        if (it.checked) return true;
    return false;
}

QStringList TCheckLista::checkedItems() const {
    QStringList out;
    for (const Item& it : items)
        if (it.checked) out << it.text;
    return out;
}

void TCheckLista::setCurrentRow(int row) {
    const int antes = current;
    current = (row >= 0 && row < count()) ? row : -1;
    sync();
    if (current != antes) emit currentRowChanged(current);
}

bool TCheckLista::droppedDown() const {
    return dropDown && dropDown->isVisible();
}

void TCheckLista::setDroppedDown(bool on) {
    if (on == droppedDown()) return;
    if (on) {
        if (!window()) return;
        if (!dropDown) {
            // A plain child of the screen, raised above the other controls.
            dropDown = new QListWidget(window());
            dropDown->setObjectName(objectName() + QStringLiteral("_DropDown"));
            dropDown->setFocusPolicy(Qt::NoFocus);
            dropDown->setFont(font());
            connect(dropDown, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
                if (syncing) return;
                const int row = dropDown->row(it);
                if (row >= 0 && row < count()) {
                    items[row].checked = it->checkState() == Qt::Checked;
                    update();
                    emit itemsChanged();
                }
            });
            connect(dropDown, &QListWidget::currentRowChanged, this, [this](int row) {
                if (syncing || row == current) return;
                current = row;
                emit currentRowChanged(current);
            });
        }
        sync();
        placeDropDown();
        dropDown->show();
        dropDown->raise();
        emit droppedDownChanged(true);
    } else {
        dropDown->hide();
        emit closedUp();
        emit droppedDownChanged(false);
    }
}

void TCheckLista::placeDropDown() {
    if (!dropDown) return;
    const int rowH = fontMetrics().height() + 8;
    const int rows = qBound(1, count(), DropDownRows);
    const QPoint origin = mapTo(window(), QPoint(0, height()));
    dropDown->setGeometry(origin.x(), origin.y(), width(), rows * rowH + 4);
}

void TCheckLista::sync() {
    update();
    if (!dropDown) return;
    syncing = true;
    dropDown->clear();
    for (const Item& it : items) {
        auto* li = new QListWidgetItem(it.text, dropDown);
        li->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        li->setCheckState(it.checked ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0) dropDown->setCurrentRow(current);
    syncing = false;
    if (dropDown->isVisible()) placeDropDown();
}

void TCheckLista::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QRect r = contentsRect().adjusted(6, 0, -24, 0);
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, checkedItems().join(QStringLiteral(", ")));
    QStyleOption opt;
    opt.initFrom(this);
    opt.rect = QRect(width() - 22, (height() - 16) / 2, 16, 16);
    style()->drawPrimitive(droppedDown() ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &opt,
                           &p, this);
}

void TCheckLista::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Down:
        if (e->modifiers() & Qt::AltModifier) {
            setDroppedDown(!droppedDown());
        } else if (count() > 0) {
            setCurrentRow(qMin(current + 1, count() - 1));
        }
        return;
    case Qt::Key_Up:
        if (count() > 0) setCurrentRow(qMax(current - 1, 0));
        return;
    case Qt::Key_Space:
        if (current >= 0) {
            setChecked(current, !checked(current));
            emit itemsChanged();
        }
        return;
    case Qt::Key_Escape:
        if (droppedDown()) {
            closeUp();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(e);
}

void TCheckLista::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && isEnabled()) {
        setFocus(Qt::MouseFocusReason);
        setDroppedDown(!droppedDown());
        return;
    }
    QFrame::mousePressEvent(e);
}

void TCheckLista::hideEvent(QHideEvent* e) {
    if (dropDown && dropDown->isVisible()) setDroppedDown(false);
    QFrame::hideEvent(e);
}

void TCheckLista::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange && !isEnabled() && droppedDown()) setDroppedDown(false);
    QFrame::changeEvent(e);
}
