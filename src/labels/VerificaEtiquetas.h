#pragma once
#include "labels/PreviaZpl.h"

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

// The sample value of a layout column: the longest form of the station's label data
// (the 15-digit tag, the six-digit badge, ...), accented words for descriptions.
QString valorAmostra(const QString& coluna);

// The template with every <<COLUMN>> and <<UNICODE COLUMN>> replaced by its sample.
QString preencherAmostra(const QString& modelo);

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
