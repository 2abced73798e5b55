#pragma once
#include "forms/C_Single_Form.h"
#include "station/RegrasFilaEcotrace.h"

#include <QList>
#include <functional>

class QLabel;
class QTableWidget;
class QToolButton;

// The toolbar of the station's own dialogs at the reading size, side by side from the first
// button's place in the order given (the base form's buttons are small and sit at fixed slots).
void BarraLegivel(const QList<QToolButton*>& botoes);

// The traceability service's queue as people work it (Alt+E on the station): the refused, the
// unanswered and the pending correlations with their animal, attempts and last message.
// Keyboard: arrows choose the row, R sends a refused or unanswered row again with its request
// built anew from the plant's current rows (after they were put right), D drops it with a reason (the row
// stays, marked, as the record of it, and the station's log says who and why), F5 reads the queue again, Esc
// closes.
class TF_FilaEcotrace : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_FilaEcotrace(QWidget* parent = nullptr);

    QToolButton *B_Reenviar = nullptr, *B_Descartar = nullptr, *B_Atualizar = nullptr;
    QTableWidget* gridFila = nullptr;
    QLabel* lblContagem = nullptr; // the counts of the whole queue
    QLabel* lblDetalhe = nullptr;  // the chosen row's whole message
    QLabel* lblTeclas = nullptr;

    // Who works the queue (the session's user): written with each drop and sent-again note.
    void setUsuario(const QString& u) { usuario = u; }
    // Reads the queue (Q_FilaEcotrace, Q_ContagemFilaEcotrace) and keeps the cursor on the same row
    // when it is still there.
    void abrir();
    const QList<Regras::LinhaFilaEcotrace>& linhas() const { return fila; }
    const Regras::LinhaFilaEcotrace* linhaAtual() const;
    void irParaLinha(int linha);
    // What the last action did, as the dialog said it (tests).
    QString ultimoAviso() const { return aviso; }

public slots:
    void B_SairClick() override;
    void B_ReenviarClick();
    void B_DescartarClick();

protected:
    bool FormKeyDown(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrarDetalhe();
    void releNaPosicao();
    void avisar(const QString& texto);
    void tentar(const std::function<void()>& f);
    QList<Regras::LinhaFilaEcotrace> fila;
    QString usuario;
    QString aviso;
};
