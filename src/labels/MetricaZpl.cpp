#include "labels/MetricaZpl.h"

#include <QtGlobal>
#include <cmath>

namespace MetricaZpl {

std::optional<TFonteBitmap> fonteBitmap(QChar nome, int dpi) {
    switch (nome.toUpper().unicode()) {
    case 'A':
        return TFonteBitmap{9, 5, 1, 7};
    case 'B':
        return TFonteBitmap{11, 7, 2, 11};
    case 'C':
    case 'D':
        return TFonteBitmap{18, 10, 2, 14};
    case 'E':
        if (dpi >= 600) return TFonteBitmap{84, 40, 13, 69};
        if (dpi >= 300) return TFonteBitmap{42, 20, 6, 35};
        return TFonteBitmap{28, 15, 5, 23};
    case 'F':
        return TFonteBitmap{26, 13, 3, 21};
    case 'G':
        return TFonteBitmap{60, 40, 8, 48};
    case 'H':
        if (dpi >= 600) return TFonteBitmap{68, 44, 13, 68};
        if (dpi >= 300) return TFonteBitmap{34, 22, 8, 34};
        return TFonteBitmap{21, 13, 6, 21};
    default:
        return std::nullopt;
    }
}

std::pair<int, int> ampliacao(const TFonteBitmap& f, int h, int w) {
    auto multiplo = [](int v, int base) {
        return v > 0 ? qBound(1, int(std::lround(double(v) / base)), 10) : 0;
    };
    int mh = multiplo(h, f.altura), mw = multiplo(w, f.largura);
    if (mh == 0 && mw == 0) return {1, 1};
    if (mh == 0) mh = mw;
    if (mw == 0) mw = mh;
    return {mh, mw};
}

int dpiDaResolucao(const QString& codigo) {
    if (codigo == QLatin1String("2")) return 300;
    if (codigo == QLatin1String("3")) return 600;
    return 203;
}

} // namespace MetricaZpl
