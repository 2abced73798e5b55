/*
 * Plays the module's sounds, sending each through a replaceable hook first and to the real beep or
 * player when the hook is empty. An error sound without a usable file falls back to beep(), so it
 * passes through the beep hook too.
 */
#include "forms/Sound.h"

#include "module/Settings.h"
#include "platform/Plataforma.h"

#include <QApplication>
#include <QFileInfo>

namespace {
// A function-local static exists from its first use, whatever the initialization order of other
// files.
std::function<void()>& beepHook() {
    static std::function<void()> h;
    return h;
}
std::function<void(const QString&)>& playerHook() {
    static std::function<void(const QString&)> h;
    return h;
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
        Plataforma::tocarSom(file);
}

void Sound::setBeepHook(std::function<void()> hook) {
    beepHook() = std::move(hook);
}
void Sound::setPlayerHook(std::function<void(const QString&)> hook) {
    playerHook() = std::move(hook);
}
