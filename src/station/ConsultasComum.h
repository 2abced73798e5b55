#pragma once
// Small helpers the station's statement functions share: typed binds of nullable values and
// nullable reads of the current row. Texts follow the plants' database, where an empty text is null.
#include "module/Database.h"
#include "module/Nullable.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Consultas {

inline void bindNumero(Query& q, const QString& nome, const Nullable<double>& v) {
    q.bind(nome, v);
}
inline void bindTexto(Query& q, const QString& nome, const Nullable<QString>& v) {
    if (v && !v->isEmpty())
        q.bind(nome, *v);
    else
        q.bindNull(nome, QMetaType::fromType<QString>());
}
// A day (midnight): sent as a plain date so no time zone takes part.
inline void bindData(Query& q, const QString& nome, const QDate& d) {
    if (d.isValid())
        q.bind(nome, d);
    else
        q.bindNull(nome, QMetaType::fromType<QDate>());
}

inline Nullable<double> numero(const Query& q, const QString& coluna) {
    return q.asDouble(coluna);
}
inline Nullable<QString> texto(const Query& q, const QString& coluna) {
    return q.asText(coluna);
}

} // namespace Consultas
