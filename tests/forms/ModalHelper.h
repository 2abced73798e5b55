#pragma once
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs fn on the first modal dialog of type T that is up and visible, from
// inside its modal loop; gives up (closing whatever is modal) after timeoutMs
// so a broken test cannot hang the run.
template <class T> void whenModal(std::function<void(T*)> fn, int timeoutMs = 10000) {
    auto* timer = new QTimer();
    auto* watchdog = new QTimer();
    watchdog->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [timer, watchdog, fn] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        timer->stop();
        watchdog->stop();
        timer->deleteLater();
        watchdog->deleteLater();
        fn(d);
    });
    QObject::connect(watchdog, &QTimer::timeout, [timer, watchdog] {
        timer->stop();
        timer->deleteLater();
        watchdog->deleteLater();
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    timer->start(5);
    watchdog->start(timeoutMs);
}
