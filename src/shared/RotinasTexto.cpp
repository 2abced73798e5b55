#include "shared/RotinasTexto.h"

#include <algorithm>

QString HexParaTexto(const QByteArray& hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    QByteArray bytes;
    const int pairs = int(hex.size()) / 2;
    for (int i = 0; i < pairs; ++i) {
        const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) break;
        bytes.append(char(hi * 16 + lo));
    }
    QString out;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.append(QChar(ushort(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return out;
}

bool ContemNaoDigito(const QString& texto) {
    return std::any_of(texto.begin(), texto.end(), [](QChar c) { return c < '0' || c > '9'; });
}
