#pragma once
// Shared pieces of the fuzz targets: the application object some Qt classes need, texts and
// numbers drawn from the input, and a check that stops the run with a message.
#include "module/Errors.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace Fuzz {

// One application object for the whole run (timers, locale, codecs).
inline void iniciarAplicacao() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char nome[] = "fuzz";
    static char* argv[] = {nome, nullptr};
    new QCoreApplication(argc, argv);
}

// Readers and printers speak single bytes: each byte one character.
inline QString latin1(FuzzedDataProvider& d, size_t max) {
    const std::string s = d.ConsumeRandomLengthString(max);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
inline QString utf8(FuzzedDataProvider& d, size_t max) {
    const std::string s = d.ConsumeRandomLengthString(max);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline QByteArray bytes(FuzzedDataProvider& d, size_t max) {
    const std::string s = d.ConsumeRandomLengthString(max);
    return QByteArray(s.data(), qsizetype(s.size()));
}
// Any double, NaN and infinities included.
inline double numero(FuzzedDataProvider& d) {
    double v = 0;
    const auto b = d.ConsumeBytes<unsigned char>(sizeof v);
    if (!b.empty()) std::memcpy(&v, b.data(), b.size());
    return v;
}

[[noreturn]] inline void falha(const char* oque, const QString& detalhe) {
    std::fprintf(stderr, "fuzz check failed: %s [%s]\n", oque, detalhe.toUtf8().constData());
    std::abort();
}
inline void verificar(bool ok, const char* oque, const QString& detalhe = QString()) {
    if (!ok) falha(oque, detalhe);
}

} // namespace Fuzz
