#pragma once
// Shared routines on plain text, free of the database and of widgets.
#include <QByteArray>
#include <QString>

QString HexParaTexto(const QByteArray& hex);
bool ContemNaoDigito(const QString& texto);
