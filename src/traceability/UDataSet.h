#pragma once
#include "module/Database.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// A row cursor the payload builders read: the rows of a statement or rows a
// caller assembles in memory. Column names are matched without regard to case.
class TDataSet {
public:
    virtual ~TDataSet() = default;
    virtual int RecordCount() const = 0;
    virtual int RecNo() const = 0; // 0-based; RecordCount() when past the end
    virtual void MoveTo(int row) = 0;
    bool Eof() const { return RecNo() >= RecordCount(); }
    void First() { MoveTo(0); }
    void Next() { MoveTo(RecNo() + 1); }
    void Last() { MoveTo(RecordCount() > 0 ? RecordCount() - 1 : 0); }

    virtual int FieldIndex(const QString& name) const = 0; // -1 when absent
    virtual QMetaType FieldType(int index) const = 0;
    virtual QVariant Value(int index) const = 0; // of the current row; typed null past the end
};

// The rows a Query holds after exec; the query's own cursor is the dataset's.
class TQueryDataSet : public TDataSet {
public:
    explicit TQueryDataSet(Query& q) : q(q) {}
    int RecordCount() const override { return q.rowCount(); }
    int RecNo() const override { return q.at(); }
    void MoveTo(int row) override { q.seek(qBound(0, row, q.rowCount())); }
    int FieldIndex(const QString& name) const override { return q.fieldIndex(name); }
    QMetaType FieldType(int index) const override { return q.fieldType(index); }
    QVariant Value(int index) const override { return q.value(index); }

private:
    Query& q;
};

// Rows built by a caller: columns with their types, rows of values.
class TMemDataSet : public TDataSet {
public:
    TMemDataSet() = default;
    // Adds a column; values of the rows must be of that type (or null).
    void AddField(const QString& name, QMetaType type);
    void AppendRow(const QVariantList& values);
    int RecordCount() const override { return int(rows.size()); }
    int RecNo() const override { return cur; }
    void MoveTo(int row) override { cur = qBound(0, row, int(rows.size())); }
    int FieldIndex(const QString& name) const override;
    QMetaType FieldType(int index) const override { return types.at(index); }
    QVariant Value(int index) const override;

private:
    QStringList names;
    QList<QMetaType> types;
    std::vector<QVariantList> rows;
    int cur = 0;
};
