#pragma once
#include <QString>
#include <cmath>

// The module's short date format, for every date written as text or read from text.
inline const QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");

// A number rounded half away from zero and written with all its digits ("13", "-7",
// "10000000000000000000"); empty for NaN and infinities. Goes through no integer type, so no
// value can overflow it.
inline QString TextoInteiro(double v) {
    if (!std::isfinite(v)) return QString();
    const double r = std::round(v);
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}
