#pragma once
// How the module handles an error it catches: reported or shown, never dropped silently.
#include "module/Errors.h"

#include <QString>
#include <QtGlobal>
#include <exception>

// A failure a step is documented to go on without: reported on the warning channel (and so in
// the local log), never dropped silently.
inline void ErroIgnorado(const char* passo, const std::exception& e) {
    qWarning("%s: %s", passo, e.what());
}

// The text of an error for the operator: the module's own message, else what() as UTF-8.
inline QString MensagemDe(const std::exception& e) {
    if (const auto* a = dynamic_cast<const AppError*>(&e)) return a->message();
    return QString::fromUtf8(e.what());
}
