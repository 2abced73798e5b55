#include "forms/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <deque>

namespace {
struct Queued {
    int answer;
    QString text;
};
std::deque<Queued>& queue() {
    static std::deque<Queued> q;
    return q;
}
bool autoAnswer = false;
QStringList& log() {
    static QStringList l;
    return l;
}
bool takeQueued(Queued& out) {
    if (!queue().empty()) {
        out = queue().front();
        queue().pop_front();
        return true;
    }
    return false;
}
int box(QMessageBox::Icon icon, const QString& text, const QString& title,
        QMessageBox::StandardButtons buttons, int defaultAnswer) {
    log() << title + "|" + text;
    Queued q;
    if (takeQueued(q)) return q.answer;
    if (autoAnswer) return defaultAnswer;
    QMessageBox mb(icon, title, text, buttons, QApplication::activeWindow());
    QFont f = mb.font();
    f.setPointSize(14);
    mb.setFont(f);
    const int r = mb.exec();
    if (r == QMessageBox::Yes) return Dialogs::Yes;
    if (r == QMessageBox::No) return Dialogs::No;
    if (r == QMessageBox::Cancel) return Dialogs::Cancel;
    return Dialogs::Ok;
}
} // namespace

void Dialogs::warning(const QString& text, const QString& title) {
    box(QMessageBox::Warning, text, title.isEmpty() ? QStringLiteral("Aviso") : title, QMessageBox::Ok, Ok);
}
void Dialogs::information(const QString& text, const QString& title) {
    box(QMessageBox::Information, text, title.isEmpty() ? QStringLiteral("Informação") : title,
        QMessageBox::Ok, Ok);
}
void Dialogs::error(const QString& text, const QString& title) {
    box(QMessageBox::Critical, text, title.isEmpty() ? QStringLiteral("Erro") : title, QMessageBox::Ok, Ok);
}
int Dialogs::question(const QString& text, const QString& title) {
    return box(QMessageBox::Question, text, title.isEmpty() ? QStringLiteral("Confirmação") : title,
               QMessageBox::Yes | QMessageBox::No, Yes);
}
bool Dialogs::inputText(const QString& title, const QString& prompt, QString& value) {
    log() << title + "|" + prompt;
    Queued q;
    if (takeQueued(q)) {
        if (q.answer == Ok) value = q.text;
        return q.answer == Ok;
    }
    if (autoAnswer) return false;
    bool ok = false;
    const QString r =
        QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = r;
    return ok;
}
bool Dialogs::takeAnswer(const QString& title, const QString& text, int& answer) {
    log() << title + "|" + text;
    Queued q;
    if (takeQueued(q)) {
        answer = q.answer;
        return true;
    }
    if (autoAnswer) {
        answer = Ok;
        return true;
    }
    return false;
}
void Dialogs::setNextAnswer(int answer, const QString& text) {
    queue().push_back({answer, text});
}
void Dialogs::setAutoAnswer(bool on) {
    autoAnswer = on;
}
QStringList Dialogs::shown() {
    return log();
}
void Dialogs::clearShown() {
    log().clear();
    queue().clear();
}
