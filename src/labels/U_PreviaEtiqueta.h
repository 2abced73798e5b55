#pragma once
#include "labels/PreviaZpl.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Shows a label as it will print: its image (fit to the screen), the label's
// size and copies, and what the preview could not draw.
class TF_PreviaEtiqueta : public QDialog {
    Q_OBJECT
public:
    TF_PreviaEtiqueta(const TPreviaEtiqueta& previa, const QString& titulo, QWidget* parent = nullptr);

    QImage imagem; // the labels at full size, one under the other
    QLabel* imgEtiqueta = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* lblAvisos = nullptr;
    QLabel* lblProblemas = nullptr; // what would print wrong (the label check's errors)
    QPushButton* btnFechar = nullptr;

    static void mostrar(QWidget* parent, const TPreviaEtiqueta& previa, const QString& titulo);
    // Shrinks the image so that the whole window fits in that size (a window beside another).
    void caberEm(const QSize& maximo);
};

// The report of the label check of every layout of the company, as the command writes it.
// Esc or "Fechar" closes it.
class TF_VerificacaoLayouts : public QDialog {
    Q_OBJECT
public:
    TF_VerificacaoLayouts(const QStringList& linhas, int erros, const QString& pasta,
                          QWidget* parent = nullptr);

    QLabel* lblResumo = nullptr;
    QPlainTextEdit* memRelatorio = nullptr;
    QPushButton* btnFechar = nullptr;
};

// The printer dialogs' test print and preview, and what they list.
namespace TesteImpressora {

// A test label for a port: the port, where it goes, date and time, a Code 128
// and a QR code.
QString etiquetaTeste(const QString& porta);
// Sends the test label; tells the operator where it went, or what failed.
bool imprimirTeste(const QString& porta);
// The preview the dialogs show: the station's label when it gave one, else the test label.
using FontePrevia = std::function<TPreviaEtiqueta()>;
void previsualizar(QWidget* parent, const QString& porta, const FontePrevia& fonte);
// Appends what this machine has (queues, devices, configured names) after the
// names already there, each with its description as tool tip.
void adicionarMaquina(QComboBox* combo);
// Keeps lbl saying where the combo's port goes.
void mostrarDestino(QComboBox* combo, QLabel* lbl);
// "Verificar Layouts": checks every active layout of the session's company (as
// `pcr_host --check-labels` does) and shows the report; the pictures go to pasta.
void verificarLayouts(QWidget* parent, const QString& pasta = QString());
// The printer dialogs' button row: "Pré-visualizar", "Imprimir Teste", "&Verificar Layouts", then
// "&OK" on the right (object names btnPrevisualizar, btnTeste, btnVerificarLayouts, btnOk). The
// check is wired here: it needs nothing from the dialog.
struct Botoes {
    QPushButton *previsualizar, *teste, *verificar, *ok;
    QHBoxLayout* linha;
};
Botoes criarBotoes(QWidget* parent);

} // namespace TesteImpressora
