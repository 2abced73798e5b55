/*
 * Keeps caller-built rows in memory, with names, types and each row's cells sharing one column
 * index, so a new column also pads the rows already stored.
 */
#include "traceability/UDataSet.h"

void TMemDataSet::AddField(const QString& name, QMetaType type) {
    names << name.toUpper();
    types << type;
    for (auto& r : rows)
        r << QVariant(type);
}

void TMemDataSet::AppendRow(const QVariantList& values) {
    QVariantList r;
    for (int i = 0; i < names.size(); ++i) {
        // Missing or null cells become nulls of the column's type; surplus values are dropped.
        QVariant v = i < values.size() ? values[i] : QVariant();
        if (v.isNull()) v = QVariant(types[i]);
        r << v;
    }
    rows.push_back(r);
}

int TMemDataSet::FieldIndex(const QString& name) const {
    return int(names.indexOf(name.toUpper()));
}

QVariant TMemDataSet::Value(int index) const {
    if (cur < 0 || cur >= int(rows.size())) return QVariant(types.value(index));
    return rows[cur].value(index);
}
