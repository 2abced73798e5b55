#pragma once
#include "module/Clock.h"

#include <QDateTime>

// The module's clock reads the test's variable while the guard lives, then the system clock again.
class RelogioDeTeste {
public:
    explicit RelogioDeTeste(const QDateTime& agora) {
        Clock::setNow([&agora] { return agora; });
    }
    ~RelogioDeTeste() { Clock::setNow({}); }
    RelogioDeTeste(const RelogioDeTeste&) = delete;
    RelogioDeTeste& operator=(const RelogioDeTeste&) = delete;
};
