#pragma once
#include "module/Errors.h"

#include <QString>
#include <functional>

// The message of the AppError a call raises ("<no error>" when it returns).
inline QString mensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
