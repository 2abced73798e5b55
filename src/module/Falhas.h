#pragma once
// How the module handles an error it catches: reported or shown, never dropped silently.
#include "module/Errors.h"
#include "module/LogLocal.h"

#include <QString>
#include <QtGlobal>
#include <exception>

// A failure a step is documented to go on without: written to the station's local log with the
// step and the reason, and to the warning channel; never dropped silently.
inline void ErroIgnorado(const char* passo, const std::exception& e) {
    LogLocal::erroIgnorado(passo, QString::fromUtf8(e.what()));
}

// The text of an error for the operator: the module's own message, else what() as UTF-8.
inline QString MensagemDe(const std::exception& e) {
    if (const auto* a = dynamic_cast<const AppError*>(&e)) return a->message();
    return QString::fromUtf8(e.what());
}
