#pragma once
#include "labels/MetricaZpl.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// One field as the printer lays it out, in dots of its label (page).
struct TCampoPrevia {
    int pagina = 0;
    QString comando;  // "^A0", "^AD", "^BC", "^B3", "^GB", "^XG", ...
    QRect caixa;      // what it covers; an interpretation line is a field of its own
    QString dados;    // text as printed, or the barcode's field data
    QString conteudo; // barcodes: what a scanner reads from it
    bool barras = false;
    bool bidimensional = false; // QR, Data Matrix, PDF417: quiet zone on all four sides
    bool legenda = false;       // the interpretation line of the barcode before it
    bool forma = false;         // boxes, lines, graphics: drawn under and around the others
    QChar orientacao = 'N';
    int modulos = 0;       // barcodes: width in narrow modules
    int modulo = 0;        // dots of a narrow module
    int zonaQuieta = 0;    // dots of blank a scanner needs on each side
    int linhasDemais = 0;  // ^FB: lines past its count (printed over the last one)
    bool naoAscii = false; // characters past ASCII without ^CI28 (UTF-8) in force
};

// A label as the printer would print it: one image per label format, at the
// printer's resolution (dots), black on white.
struct TPreviaEtiqueta {
    QList<QImage> paginas;
    // What the preview could not draw ("^MU", "^XG R:LOGO.GRF: ..."), each once.
    QStringList avisos;
    QList<TCampoPrevia> campos;
    int copias = 1; // ^PQ of the last format
    int dpi = 203;
};

// Offline preview of ZPL labels (QPainter; barcodes through libzint) and of the
// fixed-field text labels (a monospaced page).
namespace PreviaZpl {

// Graphics stored in a printer by ~DG, by name ("R:LOGOVP.GRF").
using Graficos = QHash<QString, QImage>;

// True when the text holds a ZPL label format (^XA).
bool ehZpl(const QString& texto);

// Draws every format (^XA ... ^XZ) of zpl at dpi dots per inch. Graphics
// downloaded by ~DG are kept in graficos (when given) and ^XG looks there.
TPreviaEtiqueta renderizar(const QString& zpl, int dpi, Graficos* graficos = nullptr);

// The lines of a text label on a monospaced page.
TPreviaEtiqueta renderizarTexto(const QString& texto, int dpi);

// Either one, by what the text holds.
TPreviaEtiqueta renderizarEtiqueta(const QString& texto, int dpi, Graficos* graficos = nullptr);

// Stores the ~DG graphics of a text (a GRF file) in graficos.
void carregarGraficos(const QString& texto, Graficos& graficos);

// The graphics memory of the PDF stand-in printer (what was sent to it).
Graficos& memoriaImpressora();

// The dots per inch of a station resolution code ("1" 203, "2" 300, "3" 600).
using MetricaZpl::dpiDaResolucao;

} // namespace PreviaZpl
