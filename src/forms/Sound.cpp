#include "forms/Sound.h"

#include "module/Settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
std::function<void()>& beepHook() {
    static std::function<void()> h;
    return h;
}
std::function<void(const QString&)>& playerHook() {
    static std::function<void(const QString&)> h;
    return h;
}
void play(const QString& file) {
    // No media library for one short sound: use whichever player the system has.
    for (const char* player : {"paplay", "aplay"}) {
        const QString exe = QStandardPaths::findExecutable(QLatin1String(player));
        if (exe.isEmpty()) continue;
        if (QProcess::startDetached(exe, {file})) return;
    }
}
} // namespace

void Sound::beep() {
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void Sound::playErrorSound() {
    const QString file = Settings::text(QStringLiteral("notice/error_sound"));
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        beep();
        return;
    }
    if (playerHook())
        playerHook()(file);
    else
        play(file);
}

void Sound::setBeepHook(std::function<void()> hook) {
    beepHook() = std::move(hook);
}
void Sound::setPlayerHook(std::function<void(const QString&)> hook) {
    playerHook() = std::move(hook);
}
