#pragma once
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Polls a condition every 25 ms until it holds or ms have passed: a test never waits for ever.
inline bool aguarda(const std::function<bool()>& f, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!f()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(25);
    }
    return true;
}
