/*
 * Plays a script of steps into the station's screen without an operator, then saves a picture if
 * asked and closes the screen. iniciarSeSolicitado reads the environment and creates the driver as
 * a child of the screen; from then on timers call proximo, which takes one step, plans the next
 * and hands the current one to executar. Typed steps end in enviar, which sends key events to
 * whatever alvo finds in focus. When the steps run out, finalizar cleans up.
 */
#include "station/DemoDriver.h"

#include "forms/Dialogs.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace {
constexpr int PausaPadrao = 150; // ms between steps, so the screen settles and paints

void aviso(const QString& t) {
    std::fprintf(stderr, "demo: %s\n", t.toLocal8Bit().constData());
}
} // namespace

// Either variable is enough: with PCR_SCREENSHOT alone there are no steps and the driver goes
// straight to the final picture. An unreadable script is reported and treated as an empty one, so
// the screen still closes.
bool DemoDriver::iniciarSeSolicitado(QWidget* tela) {
    const QString shot = qEnvironmentVariable("PCR_SCREENSHOT");
    const QString script = qEnvironmentVariable("PCR_SCRIPT");
    if (shot.isEmpty() && script.isEmpty()) return false;
    QStringList passos;
    if (!script.isEmpty()) {
        QFile f(script);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            passos = lerPassos(QString::fromUtf8(f.readAll()));
        else
            aviso(QStringLiteral("cannot read the script ") + script);
    }
    // No pointer is kept: the screen owns the driver as its parent, and finalizar deletes it
    // earlier in a normal run.
    new DemoDriver(tela, passos, shot);
    return true;
}

QStringList DemoDriver::lerPassos(const QString& texto) {
    QStringList out;
    for (const QString& linha : texto.split('\n')) {
        const QString l = linha.trimmed();
        // The # marks a comment at the start of a line only; later in a line it belongs to the
        // step, as in a text to type.
        if (l.isEmpty() || l.startsWith('#')) continue;
        out << l;
    }
    return out;
}

// Takes the whole top-level window of w, creating the target folder if needed. Returns false for a
// null widget or when the image cannot be written.
bool DemoDriver::salvarTela(QWidget* w, const QString& caminho) {
    if (!w) return false;
    const QFileInfo fi(caminho);
    QDir().mkpath(fi.absolutePath());
    return w->window()->grab().save(fi.absoluteFilePath(), "PNG");
}

DemoDriver::DemoDriver(QWidget* t, const QStringList& p, const QString& s)
    : QObject(t), tela(t), passos(p), screenshotFinal(s) {
    // Nobody sits at an offscreen demo: unanswered boxes take their default.
    Dialogs::setAutoAnswer(true);
    QTimer::singleShot(300, this, &DemoDriver::proximo);
}

// An open modal dialog comes before the screen, so steps reach the dialog a previous step opened.
// A window with no focused child receives the keys itself.
QWidget* DemoDriver::alvo() const {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = tela;
    if (!w) return nullptr;
    if (!w->isActiveWindow()) {
        QApplication::setActiveWindow(w);
        w->activateWindow();
    }
    QWidget* f = w->focusWidget();
    return f ? f : w;
}

void DemoDriver::proximo() {
    if (fim || !tela) return;
    if (indice >= passos.size()) {
        finalizar();
        return;
    }
    // The index moves on before the step runs, because a modal dialog's loop can call proximo
    // again from inside executar; otherwise the same step would repeat.
    const QString passo = passos.at(indice++);
    // The next step is planned before this one runs: a step may open a modal
    // dialog, whose own loop then carries the script on.
    int espera = PausaPadrao;
    const bool ehEspera = passo.startsWith(QLatin1String("wait "));
    // "wait 500" replaces the 150 ms pause with 500 ms. Text that is not a number gives 0, and a
    // negative value is raised to 0.
    if (ehEspera) espera = qMax(0, passo.mid(5).trimmed().toInt());
    QTimer::singleShot(espera, this, &DemoDriver::proximo);
    if (!ehEspera) executar(passo, espera);
}

void DemoDriver::executar(const QString& passo, int&) {
    const int sp = passo.indexOf(' ');
    const QString cmd = (sp < 0 ? passo : passo.left(sp)).toLower();
    const QString arg = sp < 0 ? QString() : passo.mid(sp + 1).trimmed();
    // Null when the screen is another kind of widget; packet and rfid steps are then reported as
    // unknown.
    auto* t = qobject_cast<TF_PontoControleRastreabilidade1*>(tela.data());
    if (cmd == QLatin1String("key")) {
        tecla(arg);
    } else if (cmd == QLatin1String("code")) {
        // The reader types its "X" first; a script may give it or leave it out.
        const QString codigo = arg.startsWith('X', Qt::CaseInsensitive) ? arg : QStringLiteral("X") + arg;
        // "code 123" types X, 1, 2, 3 and then Return, while "code x123" is typed as given.
        for (QChar c : codigo)
            teclaTexto(c);
        enviar(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    } else if (cmd == QLatin1String("type")) {
        for (QChar c : arg)
            teclaTexto(c);
    } else if (cmd == QLatin1String("packet") && t) {
        t->ComDataPacketPacket(arg);
    } else if (cmd == QLatin1String("rfid") && t) {
        t->ComDataPacketRFIDPacket(arg);
    } else if (cmd == QLatin1String("manual")) {
        // The answer is set before the key is sent, because a dialog that opens blocks here until
        // it has been answered.
        Dialogs::setNextAnswer(Dialogs::Ok, arg);
        tecla(QStringLiteral("Ctrl+Shift+B"));
    } else if (cmd == QLatin1String("answer")) {
        Dialogs::setNextAnswer(Dialogs::Ok, arg);
    } else if (cmd == QLatin1String("shot")) {
        if (!salvarTela(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela.data(),
                        arg))
            aviso(QStringLiteral("cannot save ") + arg);
    } else {
        aviso(QStringLiteral("unknown step: ") + passo);
    }
}

void DemoDriver::tecla(const QString& nome) {
    const QKeySequence seq = QKeySequence::fromString(nome, QKeySequence::PortableText);
    if (seq.isEmpty()) {
        aviso(QStringLiteral("unknown key: ") + nome);
        return;
    }
    const QKeyCombination k = seq[0];
    // Edit fields insert the event's text, not its key code, so printable keys need one: "A" gives
    // "a", "Shift+A" gives "A", and "Ctrl+B" or "F12" give none.
    QString texto;
    const int key = k.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        texto = QStringLiteral("\r");
    else if (key >= 0x20 && key < 0x7f && !(k.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        texto =
            (k.keyboardModifiers() & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
    enviar(key, k.keyboardModifiers(), texto);
}

void DemoDriver::teclaTexto(QChar c) {
    // Qt's codes for basic Latin letters and digits equal their upper-case character codes, so 'b'
    // becomes Qt::Key_B.
    const int key = c.toUpper().unicode();
    enviar(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
}

void DemoDriver::enviar(int key, Qt::KeyboardModifiers mod, const QString& texto) {
    QWidget* w = alvo();
    if (!w) return;
    QKeyEvent press(QEvent::KeyPress, key, mod, texto);
    QApplication::sendEvent(w, &press);
    // The target is looked up again because the press may have opened or closed a dialog, and the
    // widget that received it may no longer exist.
    if (QWidget* w2 = alvo()) {
        QKeyEvent release(QEvent::KeyRelease, key, mod, texto);
        QApplication::sendEvent(w2, &release);
    }
}

void DemoDriver::finalizar() {
    fim = true;
    // A dialog still open (a step left it) is closed first.
    for (int i = 0; i < 5; ++i) {
        // Limited to five rounds, so a dialog that keeps reopening cannot hold the run up forever.
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == tela) break;
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
        QApplication::processEvents();
    }
    if (!screenshotFinal.isEmpty() && !salvarTela(tela, screenshotFinal))
        aviso(QStringLiteral("cannot save ") + screenshotFinal);
    emit terminou();
    if (tela) tela->close();
    Dialogs::setAutoAnswer(false);
    // Deferred because this runs inside the driver's own timer call, which still has to return
    // through it.
    deleteLater();
}
