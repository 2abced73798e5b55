#pragma once
// What the station's dialogue asks of the screen: its modal dialogs, and the reprinted labels shown
// beside it.
#include "labels/U_PreviaEtiqueta.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QPointer>

// The notice dialog, the input boxes, the lot search dialog and the reprint's choice of labels,
// each shown over the screen as the dialogue stands at that moment; a reprinted label is shown
// beside the screen until the next label call.
class TF_PontoControleRastreabilidade1::Dialogos : public DialogosEstacao {
public:
    explicit Dialogos(TF_PontoControleRastreabilidade1& t) : t(t) {}
    int aviso(const QString& texto, int tamanho, bool somErro) override;
    bool entrada(const QString& titulo, const QString& prompt, QString& valor) override;
    Nullable<Consultas::LinhaLote> pesquisarLote(double empresa, const QDate& dataAbate) override;
    void pintarAgora() override;
    void informacao(const QString& texto) override;
    void escolherEtiquetas(const QString& animal, bool& identificacao, bool& couro) override;
    void etiquetasIniciadas() override;
    void etiquetaEnviada(const TEtiquetaEnviada& etiqueta) override;
    // Closes the reprint's previews; false when none was open.
    bool fecharPrevias();

private:
    TF_PontoControleRastreabilidade1& t;
    QList<QPointer<TF_PreviaEtiqueta>> previas; // the last reprint's labels, while open
};
