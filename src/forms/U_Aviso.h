#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// Operator notice: a message in large dark-red letters with OK (or Sim/Não)
// and an optional error sound.
class TF_Aviso : public QDialog {
    Q_OBJECT
public:
    explicit TF_Aviso(QWidget* parent = nullptr);

    QFrame* pnlAviso = nullptr;
    QLabel* lblAviso = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnSim = nullptr;
    QPushButton* btnNao = nullptr;
    // The button pressed: 1 OK, 6 Sim, 7 Não.
    int resposta = 0;
    bool DisparaSomErro = false;

public slots:
    void btnOkClick();
    void btnSimClick();
    void btnNaoClick();

public:
    // Sound (when asked for) and an immediate paint.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

// Shows a blocking notice with the text (trimmed) at the given size, OK only;
// returns the button pressed. Tests answer it through Dialogs (title "Aviso").
int MostraAviso(const QString& texto, int tamanho = 15, bool somErro = false);
