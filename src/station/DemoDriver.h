#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// Plays a short scripted line on the station screen and saves screenshots, for
// the demo without a display. One step a line ('#' starts a comment):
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
// At the end the screenshot of PCR_SCREENSHOT (when set) is saved and the
// screen closed. Message boxes nobody answered take their default answer.
class DemoDriver : public QObject {
    Q_OBJECT
public:
    // Starts when PCR_SCREENSHOT or PCR_SCRIPT is set; returns whether it did.
    static bool iniciarSeSolicitado(QWidget* tela);

    DemoDriver(QWidget* tela, const QStringList& passos, const QString& screenshotFinal);

    // Steps of a script text (comments and blank lines dropped).
    static QStringList lerPassos(const QString& texto);
    // Saves a picture of the widget's window; false when it cannot be written.
    static bool salvarTela(QWidget* w, const QString& caminho);

signals:
    void terminou();

private:
    void proximo();
    void executar(const QString& passo, int& espera);
    void tecla(const QString& nome);
    void teclaTexto(QChar c);
    void enviar(int key, Qt::KeyboardModifiers mod, const QString& texto);
    void finalizar();
    QWidget* alvo() const;

    QPointer<QWidget> tela;
    QStringList passos;
    QString screenshotFinal;
    int indice = 0;
    bool fim = false;
};
