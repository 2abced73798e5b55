#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

// The rows of a lookup statement for a grid: one column per result column,
// optionally one of them shown as a check box ("1" ticked, "0" not), and a text
// colour per row.
class TPesquisaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QStringList& captions, std::vector<QVariantList> rows);
    void clear();
    const QStringList& captions() const { return caps; }
    void setCaption(int column, const QString& caption);

    // Column shown as a check box; -1 for none.
    void setCheckColumn(int column);
    int checkColumn() const { return checkCol; }
    bool isChecked(int row) const;
    void setChecked(int row, bool on);

    // Text colour of a row; none means the view's default.
    void setRowColor(std::function<QColor(int row)> f);

    QVariant value(int row, int column) const;
    // The value as the module writes it as text (numbers without trailing
    // zeros, dates dd/MM/yyyy).
    static QString valueText(const QVariant& v);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList caps;
    std::vector<QVariantList> data_;
    int checkCol = -1;
    std::function<QColor(int)> rowColor;
};
