#pragma once
// Reads rendered labels back as a scanner would (zxing-cpp).
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <ZXing/ReadBarcode.h>

// "FORMAT:text" of every barcode found, sorted, each once.
//
// A scanner is aimed at one code; this zxing looks for a two-dimensional code
// around the middle of the picture and merges results badly when a pass finds
// one code on many lines. So each kind of code is looked for alone (one of
// each), in the whole label, then in overlapping windows of a half and a third
// of it until something is found.
inline QStringList lerBarras(const QImage& imagem) {
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    QList<QRect> janelas{cinza.rect()};
    for (int partes : {2, 3})
        for (int j = 0; j <= 2 * (partes - 1); ++j)
            for (int i = 0; i <= 2 * (partes - 1); ++i) {
                const int w = cinza.width() / partes, h = cinza.height() / partes;
                janelas << QRect(i * w / 2, j * h / 2, w, h);
            }
    QSet<QString> achados;
    // The windows only when the whole label showed nothing.
    for (const QRect& r : janelas) {
        const QImage parte = cinza.copy(r);
        const ZXing::ImageView vista(parte.constBits(), parte.width(), parte.height(),
                                     ZXing::ImageFormat::Lum, int(parte.bytesPerLine()));
        for (const auto formatos : {ZXing::BarcodeFormat::LinearCodes, ZXing::BarcodeFormat::MatrixCodes}) {
            ZXing::DecodeHints dicas;
            dicas.setTryHarder(true);
            dicas.setTryRotate(true);
            dicas.setFormats(formatos);
            const auto res = ZXing::ReadBarcode(vista, dicas);
            if (res.isValid())
                achados << QString::fromStdString(ZXing::ToString(res.format())) + ':' +
                               QString::fromStdWString(res.text());
        }
        if (!achados.isEmpty()) break;
    }
    QStringList out(achados.begin(), achados.end());
    out.sort();
    return out;
}
