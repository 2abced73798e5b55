#include "DemoDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>

namespace {
constexpr int PausaPadrao = 150; // ms between steps, so the screen settles and paints
const QString NomeTela = QStringLiteral("F_PontoControleRastreabilidade1");

void aviso(const QString& t) {
    std::fprintf(stderr, "demo: %s\n", t.toLocal8Bit().constData());
}
} // namespace

QStringList DemoDriver::lerPassos(const QString& texto) {
    QStringList out;
    for (const QString& linha : texto.split('\n')) {
        const QString l = linha.trimmed();
        if (l.isEmpty() || l.startsWith('#')) continue;
        out << l;
    }
    return out;
}

bool DemoDriver::lerArquivo(const QString& caminho, QStringList& passos) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        aviso(QStringLiteral("cannot read the script ") + caminho);
        return false;
    }
    passos = lerPassos(QString::fromUtf8(f.readAll()));
    return true;
}

bool DemoDriver::salvarTela(QWidget* w, const QString& caminho) {
    if (!w) return false;
    const QFileInfo fi(caminho);
    QDir().mkpath(fi.absolutePath());
    return w->window()->grab().save(fi.absoluteFilePath(), "PNG");
}

DemoDriver::DemoDriver(const QStringList& p, const QString& s, QObject* parent)
    : QObject(parent), passos(p), screenshotFinal(s) {
    // The station is looked for until it shows; the module opens it after the host's calls.
    connect(&espera, &QTimer::timeout, this, &DemoDriver::aguardarTela);
    espera.start(50);
    // Nobody sits at an offscreen demo: boxes are answered as soon as they appear.
    connect(&caixas, &QTimer::timeout, this, &DemoDriver::responderCaixas);
    caixas.start(20);
}

void DemoDriver::aguardarTela() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == NomeTela && w->isVisible()) {
            tela = w;
            espera.stop();
            QTimer::singleShot(300, this, &DemoDriver::proximo);
            return;
        }
    }
}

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

void DemoDriver::responderCaixas() {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == tela || !m->isVisible()) return;
    const QString resposta = respostas.isEmpty() ? QString() : respostas.first();
    if (auto* entrada = qobject_cast<QInputDialog*>(m)) {
        if (respostas.isEmpty()) {
            entrada->reject();
            return;
        }
        respostas.removeFirst();
        entrada->setTextValue(resposta);
        entrada->accept();
    } else if (auto* caixa = qobject_cast<QMessageBox*>(m)) {
        if (!respostas.isEmpty()) respostas.removeFirst();
        if (QAbstractButton* b = caixa->defaultButton())
            b->click();
        else
            caixa->accept();
    } else if (m->metaObject()->className() == QByteArrayLiteral("TF_Aviso")) {
        // The station's notice: its OK button.
        if (!respostas.isEmpty()) respostas.removeFirst();
        if (auto* ok = m->findChild<QPushButton*>(QStringLiteral("btnOk")))
            ok->click();
        else if (auto* d = qobject_cast<QDialog*>(m))
            d->accept();
    }
}

void DemoDriver::proximo() {
    if (fim || !tela) return;
    if (indice >= passos.size()) {
        finalizar();
        return;
    }
    const QString passo = passos.at(indice++);
    // The next step is planned before this one runs: a step may open a modal
    // dialog, whose own loop then carries the script on.
    int pausa = PausaPadrao;
    const bool ehEspera = passo.startsWith(QLatin1String("wait "));
    if (ehEspera) pausa = qMax(0, passo.mid(5).trimmed().toInt());
    QTimer::singleShot(pausa, this, &DemoDriver::proximo);
    if (!ehEspera) executar(passo);
}

void DemoDriver::executar(const QString& passo) {
    const int sp = passo.indexOf(' ');
    const QString cmd = (sp < 0 ? passo : passo.left(sp)).toLower();
    const QString arg = sp < 0 ? QString() : passo.mid(sp + 1).trimmed();
    if (cmd == QLatin1String("key")) {
        tecla(arg);
    } else if (cmd == QLatin1String("code")) {
        // The reader types its "X" first; a script may give it or leave it out.
        const QString codigo = arg.startsWith('X', Qt::CaseInsensitive) ? arg : QStringLiteral("X") + arg;
        for (QChar c : codigo)
            teclaTexto(c);
        enviar(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    } else if (cmd == QLatin1String("type")) {
        for (QChar c : arg)
            teclaTexto(c);
    } else if (cmd == QLatin1String("packet") || cmd == QLatin1String("rfid")) {
        // The screen's reader slots, by name: the host does not link the module.
        const char* slot = cmd == QLatin1String("packet") ? "ComDataPacketPacket" : "ComDataPacketRFIDPacket";
        if (!QMetaObject::invokeMethod(tela.data(), slot, Qt::DirectConnection, Q_ARG(QString, arg)))
            aviso(QStringLiteral("the screen takes no ") + cmd);
    } else if (cmd == QLatin1String("manual")) {
        respostas << arg;
        tecla(QStringLiteral("Ctrl+Shift+B"));
    } else if (cmd == QLatin1String("answer")) {
        respostas << arg;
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
    const int key = c.toUpper().unicode();
    enviar(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
}

void DemoDriver::enviar(int key, Qt::KeyboardModifiers mod, const QString& texto) {
    QWidget* w = alvo();
    if (!w) return;
    QKeyEvent press(QEvent::KeyPress, key, mod, texto);
    QApplication::sendEvent(w, &press);
    if (QWidget* w2 = alvo()) {
        QKeyEvent release(QEvent::KeyRelease, key, mod, texto);
        QApplication::sendEvent(w2, &release);
    }
}

void DemoDriver::finalizar() {
    fim = true;
    // A dialog still open (a step left it) is closed first.
    for (int i = 0; i < 5; ++i) {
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
    // The next station window (several opened, or the next modal one) plays the same line.
    tela = nullptr;
    indice = 0;
    respostas.clear();
    fim = false;
    espera.start(50);
}
