#pragma once
#include <QString>

class QCommandLineParser;

// What the host needs before it can call the module: where the module is, the
// connection values, and a way to tell the user when starting fails.
namespace Startup {
// Without a display there is nothing to show windows on: run offscreen instead
// of aborting (call before the application object is made).
void chooseOffscreenWithoutDisplay();

// The module: beside an installed host in ../lib/pcr, else one folder up (the
// build tree). Found relative to this program, so a moved or unpacked
// installation still works. Returns the first path that exists (or the first tried).
QString findModule();

// The module's settings file as the module will find it, and a value of its
// [host] section ("server", "user", "password", "company").
QString settingsFile(const QString& modulePath);
QString hostSetting(const QString& settingsFile, const QString& key);

// The connection text: each value from the command line, else from the [host]
// section of the module's settings file (the password from the environment
// variable --password-env names, else [host] password).
QString connectionText(const QCommandLineParser& options, const QString& modulePath);

// --check-config: prints the module's installation report; the exit status.
int checkConfig(void* module, const QString& connectionText);

// --check-labels: prints the label layouts' report (also written to folder, with a PNG
// of each label); the exit status (1 when a layout would print wrong, 2 when no check ran).
int checkLabels(void* module, const QString& connectionText, const QString& folder);

// Writes the message to stderr and, with a display, shows it in an error box
// (a desktop launcher has no terminal).
void fail(const QString& message);
} // namespace Startup
