#pragma once
#include <QString>
#include <functional>

// The two sounds the module makes: the system beep and the notice's error sound.
namespace Sound {
void beep();
// Plays the sound file of the setting "notice/error_sound" when the file exists
// (through a command-line player, in the background; failures are ignored),
// otherwise beeps.
void playErrorSound();

// --- for tests ---
// Replaces the beep; an empty function restores the real one.
void setBeepHook(std::function<void()> hook);
// Replaces the player; it receives the sound file.
void setPlayerHook(std::function<void(const QString& file)> hook);
} // namespace Sound
