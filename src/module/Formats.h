#pragma once
#include <QString>

// The module's short date format, for every date written as text or read from text.
inline const QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
