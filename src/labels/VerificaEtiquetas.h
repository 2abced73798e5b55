#pragma once
#include "labels/PreviaZpl.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>

// `pcr_host --check-labels`: every active label layout of the company, filled
// with sample values and previewed at each resolution its printers use, checked
// for what would print wrong.
namespace VerificaEtiquetas {

// Reads the barcodes of a picture: the text of each one found.
using Leitor = std::function<QStringList(const QImage&)>;

// The barcode reader built into the module (none where it was built without one).
Leitor leitorPadrao();

struct TProblema {
    bool erro = true; // false: worth a look, prints as it shows
    QString texto;
};

// What would print wrong on a previewed label: fields past the label's edge or over
// each other, ^FB blocks with lines to spare, barcodes that do not read back or lack
// their quiet zone, accented text without ^CI28; what the preview could not draw.
QList<TProblema> problemas(const TPreviaEtiqueta& previa, const Leitor& leitor);

// A result column of a layout's statement and what it may hold (sizes -1: not declared).
struct TColunaAmostra {
    QString nome;
    QMetaType tipo;
    int tamanho = -1; // characters of a text, digits of a number
    int casas = -1;   // decimals of a number
};

// The sample value of a column whose size is not known: the longest form of the station's
// label data (the 15-digit tag, the six-digit badge, ...), accented words for descriptions.
QString valorAmostra(const QString& coluna);

// The longest value the column holds: digits for numbers and for text columns that carry
// numbers (tag, badge, lot, sequence, ...), accented capitals for other text, up to its
// declared size; the tag and the badge no longer than the station writes them. Without a
// declared size, the sample by name.
QString valorAmostra(const TColunaAmostra& coluna);

// The template with every <<COLUMN>> and <<UNICODE COLUMN>> replaced by its sample.
QString preencherAmostra(const QString& modelo);

// The template filled as the print engine fills it, with each column's longest value; a
// <<UNICODE COLUMN>> gets the hexadecimal form of an accented text. A field that names no
// column is left to the printer as written: it goes to semColuna (once, as written) and is
// filled with its sample by name, so the rest of the label can still be judged.
QString preencherAmostra(const QString& modelo, const QList<TColunaAmostra>& colunas,
                         QStringList* semColuna = nullptr);

struct TResultado {
    int erros = 0;
    int avisos = 0;
    int layouts = 0;
};

// Checks the layouts of the session's company on the main connection; writes a PNG of
// each label and the report (relatorio.txt) in pasta; each report line also goes to linha.
TResultado verificar(const QString& pasta, const std::function<void(const QString&)>& linha,
                     const Leitor& leitor = leitorPadrao());

} // namespace VerificaEtiquetas
