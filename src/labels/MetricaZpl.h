#pragma once
#include <QChar>
#include <QString>
#include <optional>
#include <utility>

// The printer's resident bitmap fonts by their documented metrics: the dot
// matrix of a character, the gap after it and the baseline, at magnification 1.
namespace MetricaZpl {

struct TFonteBitmap {
    int altura, largura, espaco, linhaBase;
};

// Fonts A to H at a printer resolution (E and H, the OCR fonts, have their own
// matrices at 300 and 600 dpi); nothing for the scalable font or unknown names.
std::optional<TFonteBitmap> fonteBitmap(QChar nome, int dpi);

// Height and width magnification (1 to 10) for ^A's h and w: each rounded to the
// nearest whole multiple of the base; one given alone sets both; neither, 1.
std::pair<int, int> ampliacao(const TFonteBitmap& f, int h, int w);

// The dots per inch of a station resolution code ("1" 203, "2" 300, "3" 600).
int dpiDaResolucao(const QString& codigo);

} // namespace MetricaZpl
