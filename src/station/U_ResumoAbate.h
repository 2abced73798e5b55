#pragma once
#include "forms/C_Single_Form.h"
#include "station/RegrasResumoAbate.h"

#include <QDate>
#include <functional>

class QLabel;
class QTextBrowser;
class QToolButton;

// The lot and shift summary (Alt+L on the station): registered animals, classification results,
// disqualification motives, labels and the service's queue, read from the database so every
// station shows the same. Keyboard: L the station's lot, T the shift (the slaughter date), P saves
// the page as PDF, I prints it on the system printer, F5 reads again, Esc closes.
class TF_ResumoAbate : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_ResumoAbate(QWidget* parent = nullptr);

    QToolButton *B_Lote = nullptr, *B_Turno = nullptr, *B_Pdf = nullptr, *B_Imprimir = nullptr;
    QTextBrowser* txtResumo = nullptr;
    QLabel* lblTeclas = nullptr;

    // The station's company, lot (null: none chosen yet) and slaughter date; shows the lot's
    // summary when there is a lot, else the shift's.
    void abrir(double empresa, const Nullable<double>& idLoteAbate, const QDate& dataAbate);
    void mostrarLote();
    void mostrarTurno();
    const Regras::ResumoAbate& resumo() const { return atual; }
    // Writes the page to a PDF file; its path. Raises AppError when it cannot be written.
    QString salvarPdf(const QString& arquivo) const;
    // Where P saves: the setting resumo/pasta_pdf, else the user's documents folder.
    static QString pastaPdf();
    QString ultimoAviso() const { return aviso; }

public slots:
    void B_SairClick() override;
    void B_PdfClick();
    void B_ImprimirClick();

protected:
    bool FormKeyDown(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar();
    void tentar(const std::function<void()>& f);
    double empresa = 0;
    Nullable<double> idLote;
    QDate data;
    Regras::ResumoAbate atual;
    QString aviso;
};
