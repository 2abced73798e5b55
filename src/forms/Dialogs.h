#pragma once
#include <QString>
#include <QStringList>

// Message and input boxes go through here, so a test can answer the next one
// in advance instead of hanging on a modal loop.
namespace Dialogs {
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

void warning(const QString& text, const QString& title = QString());
void information(const QString& text, const QString& title = QString());
void error(const QString& text, const QString& title = QString());
// Yes/No question; returns Yes or No.
int question(const QString& text, const QString& title = QString());
// Input box; returns false when cancelled, else the typed text in value.
bool inputText(const QString& title, const QString& prompt, QString& value);

// For the module's own modal dialogs (the notice dialog): records "title|text"
// like the boxes do and hands back the queued answer (or Ok under auto-answer);
// false when nothing is queued and the dialog must really be shown.
bool takeAnswer(const QString& title, const QString& text, int& answer);

// --- for tests ---
// Queues the answer of the next box (and, for an input box, its text).
void setNextAnswer(int answer, const QString& text = QString());
// With auto-answer on, a box without a queued answer returns Ok/the default at once.
void setAutoAnswer(bool on);
// Every text shown since the last clear, in order ("title|text").
QStringList shown();
void clearShown();
} // namespace Dialogs
