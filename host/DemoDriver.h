#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

// Plays a short scripted line on the station screen and saves screenshots, for the demo
// without a display. It lives in the host: it knows the station only as a window with the
// object name "F_PontoControleRastreabilidade1", sends it keys as the operator's keyboard
// would, and hands reader packets to the screen's public slots by name. One step a line
// ('#' starts a comment):
//   key F3 | key Enter | key Ctrl+Shift+B     a key pressed on the active screen
//   code X123456789012345                     a keyboard-type reader code (keys, then Enter;
//                                             the leading X is typed when the script omits it)
//   type 123                                  characters typed into the focused field
//   packet 123456789012345                    a code from the serial barcode reader
//   rfid E200001234567890                     a packet from the RFID reader
//   manual 123456789012345                    the Ctrl+Shift+B box answered with the code
//   answer <text>                             answers the next message or input box
//   wait 300                                  milliseconds before the next step
//   shot path.png                             a screenshot of the screen now
// At the end the final screenshot (when asked for) is saved and the screen closed; every station
// window that shows after it plays the line again. Message boxes, input boxes and notices nobody
// answered take their default answer at once.
class DemoDriver : public QObject {
    Q_OBJECT
public:
    // Waits for the station window to show, then plays the steps.
    DemoDriver(const QStringList& passos, const QString& screenshotFinal, QObject* parent = nullptr);

    // Steps of a script text (comments and blank lines dropped).
    static QStringList lerPassos(const QString& texto);
    // Reads a script file; false (and a message on stderr) when it cannot be read.
    static bool lerArquivo(const QString& caminho, QStringList& passos);
    // Saves a picture of the widget's window; false when it cannot be written.
    static bool salvarTela(QWidget* w, const QString& caminho);

signals:
    void terminou();

private:
    void aguardarTela();
    void proximo();
    void executar(const QString& passo);
    void tecla(const QString& nome);
    void teclaTexto(QChar c);
    void enviar(int key, Qt::KeyboardModifiers mod, const QString& texto);
    // Answers the box on top: the scripted answer, else its default.
    void responderCaixas();
    void finalizar();
    QWidget* alvo() const;

    QPointer<QWidget> tela;
    QStringList passos;
    QString screenshotFinal;
    QStringList respostas; // scripted answers for the next boxes
    QTimer espera, caixas;
    int indice = 0;
    bool fim = false;
};
