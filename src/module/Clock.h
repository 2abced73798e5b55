#pragma once
#include <QDateTime>
#include <functional>

// Local time source of the module; tests replace it to pin the clock.
namespace Clock {
QDateTime now();
void setNow(std::function<QDateTime()> source); // empty function restores the system clock
} // namespace Clock
