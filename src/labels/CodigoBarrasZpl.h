#pragma once
#include <QList>
#include <QString>
#include <QVector>

// Barcodes as a ZPL printer builds them: which symbol characters, how many
// modules, how wide in dots. Pure rules (no drawing), so the preview and the
// label check agree with the printer by construction.
namespace CodigoBarrasZpl {

// Code 128 (^BC) as the printer encodes its field data.
struct TCode128 {
    QVector<int> valores; // start, data, check (the stop is implied)
    QString legivel;      // the interpretation line
    // Modules: 11 per symbol character, 13 for the stop.
    int modulos() const { return valores.isEmpty() ? 0 : 11 * int(valores.size()) + 13; }
    // Bar and space widths in modules, from the first bar (stop included).
    QVector<int> elementos() const;
};

// mode: 'N' (no mode: subset B unless the data opens with a start code, ">" invocations),
// 'A' (automatic), 'U' (UCC case: 19 digits and a check digit), 'D' (UCC/EAN, parentheses
// and blanks for the eye only). uccCheck: the e parameter (a mod-10 digit after the data).
TCode128 code128(const QString& dados, QChar modo = 'N', bool uccCheck = false);

// Wide-to-narrow bars (Code 39, interleaved 2 of 5): narrow elements are one module
// (^BY w dots), wide ones the ratio times that, in whole dots.
int larguraLarga(int modulo, double razao);

// Bars and spaces (in modules, narrow = 1, wide = 3, as zint lays them out) turned into
// dots with the printer's narrow and wide widths.
QVector<int> comRazao(const QVector<int>& elementos, int modulo, double razao);

// The quiet zone a linear code needs on each side, in modules of its narrow element.
int zonaQuieta(const QString& tipo);

} // namespace CodigoBarrasZpl
