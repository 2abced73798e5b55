#pragma once
#include <QString>
#include <QStringList>

// Keeps secrets out of texts that are shown, logged or stored: every
// occurrence of each secret is replaced by "****", whatever its length, also
// when it is written escaped (JSON \u and backslash escapes, JSON nested in
// JSON, URL percent-encoding, HTML character references).
QString MascaraSegredos(const QString& texto, const QStringList& segredos);
