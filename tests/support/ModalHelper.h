#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Drives modal dialogs from inside their modal loop. on<T>(fn) runs fn on the
// first visible modal dialog of type T; while the driver lives, a watchdog
// closes whatever is modal after timeoutMs, so a broken test cannot hang.
class ModalDriver {
public:
    explicit ModalDriver(int timeoutMs = 15000) {
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        watchdog.start(timeoutMs);
    }
    template <class T> void on(std::function<void(T*)> fn) {
        auto timer = std::make_unique<QTimer>();
        QTimer* t = timer.get();
        QObject::connect(t, &QTimer::timeout, [t, fn] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            t->stop();
            fn(d);
        });
        t->start(5);
        pollers.push_back(std::move(timer));
    }

private:
    QTimer watchdog;
    std::vector<std::unique_ptr<QTimer>> pollers;
};

// Runs fn on the first visible modal dialog of type T (see ModalDriver).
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
