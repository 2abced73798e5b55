/*
 * Holds lookup rows in memory and serves them to a grid view through Qt's table-model interface.
 * setRows swaps captions and rows inside one model reset; the column count then comes from the
 * captions and the row count from the rows. A row may be shorter than the captions: value() gives
 * an invalid QVariant for the absent cell, which data() shows as blank. Ticks have no storage of
 * their own but live in the check column's cells as 1 or 0, so isChecked, setChecked and data()
 * work on the same values.
 */
#include "forms/PesquisaModel.h"

#include <QDate>
#include <QDateTime>
#include <QFont>

void TPesquisaModel::setRows(const QStringList& captions, std::vector<QVariantList> rows) {
    beginResetModel();
    caps = captions;
    data_ = std::move(rows);
    endResetModel();
}

void TPesquisaModel::clear() {
    setRows({}, {});
}

void TPesquisaModel::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= caps.size()) return;
    caps[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// A full reset, because the roles and flags of the old and the new check column change in every
// row.
void TPesquisaModel::setCheckColumn(int column) {
    beginResetModel();
    checkCol = column;
    endResetModel();
}

bool TPesquisaModel::isChecked(int row) const {
    if (checkCol < 0) return false;
    const QVariant v = value(row, checkCol);
    // Compared as text, so the integer 1, the double 1.0 and the string "1" all count as ticked;
    // null does not.
    return !v.isNull() && valueText(v) == QLatin1String("1");
}

void TPesquisaModel::setChecked(int row, bool on) {
    if (checkCol < 0 || row < 0 || row >= int(data_.size())) return;
    QVariantList& r = data_[size_t(row)];
    // The row may end before the check column: with checkCol 3 and two cells, two null cells are
    // added so that index 3 exists.
    while (r.size() <= checkCol)
        r << QVariant();
    r[checkCol] = on ? 1 : 0;
    const QModelIndex i = index(row, checkCol);
    emit dataChanged(i, i, {Qt::CheckStateRole, Qt::DisplayRole});
}

void TPesquisaModel::setRowColor(std::function<QColor(int)> f) {
    rowColor = std::move(f);
    if (!data_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

QVariant TPesquisaModel::value(int row, int column) const {
    if (row < 0 || row >= int(data_.size())) return {};
    return data_[size_t(row)].value(column);
}

QString TPesquisaModel::valueText(const QVariant& v) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise: 2.50 gives "2.5" and 0.1 + 0.2
        // gives "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        // Midnight is read as a date without a time, so a real 00:00:00 is not shown either.
        if (d.time() == QTime(0, 0)) return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return v.toString();
    }
}

int TPesquisaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(data_.size());
}

int TPesquisaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(caps.size());
}

QVariant TPesquisaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    // With checkCol at -1 no valid column matches. DisplayRole gets nothing here, so the stored 1
    // or 0 is not drawn beside the box.
    if (c == checkCol) {
        if (role == Qt::CheckStateRole) return isChecked(r) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role == Qt::ForegroundRole && rowColor) return rowColor(r);
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QVariant v = value(r, c);
        if (v.isNull()) return QString();
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) return valueText(v);
        return v;
    }
    case Qt::EditRole:
        return value(r, c);
    case Qt::ForegroundRole:
        if (rowColor) {
            const QColor col = rowColor(r);
            if (col.isValid()) return col;
        }
        return {};
    default:
        return {};
    }
}

bool TPesquisaModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != checkCol || role != Qt::CheckStateRole) return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TPesquisaModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == checkCol) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TPesquisaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < caps.size()) {
        if (role == Qt::DisplayRole) return caps[section];
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    }
    // The base class would number the rows; an empty text keeps the vertical header blank.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}
