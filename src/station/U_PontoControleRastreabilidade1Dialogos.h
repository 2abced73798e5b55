#pragma once
// What the station's dialogue asks of the screen: its modal dialogs and its labels.
#include "labels/EtiquetasEstacao.h"
#include "labels/U_PreviaEtiqueta.h"
#include "station/U_PontoControleRastreabilidade1.h"

#include <QPointer>

// The notice dialog, the input boxes and the lot search dialog, each shown over the screen
// as the dialogue stands at that moment.
class TF_PontoControleRastreabilidade1::Dialogos : public DialogosEstacao {
public:
    explicit Dialogos(TF_PontoControleRastreabilidade1& t) : t(t) {}
    int aviso(const QString& texto, int tamanho, bool somErro) override;
    bool entrada(const QString& titulo, const QString& prompt, QString& valor) override;
    Nullable<Consultas::LinhaLote> pesquisarLote(double empresa, const QDate& dataAbate) override;
    void pintarAgora() override;

private:
    TF_PontoControleRastreabilidade1& t;
};

// The label routines on the dialogue's parameters and registration; the reprint flags and the
// sequence field are the dialogue's.
class TF_PontoControleRastreabilidade1::Etiquetas : public EtiquetasDialogo, public TTelaEtiquetas {
public:
    explicit Etiquetas(TF_PontoControleRastreabilidade1& t) : t(t), rotinas(*this) {}

    void EmitirEtiquetasRegistro() override;
    void B_UltimaEtiquetaClick() override;
    void B_SegundaViaClick() override;
    void ConfirmarSegundaVia() override;
    QStringList enviadas() const override { return envios; }

    // TTelaEtiquetas
    QDate dataAbate() const override;
    QString textoDataAbate() const override;
    double valorSequencia() const override;
    QString textoSequencia() const override;
    void ocultarSequencia() override;
    void mostrarSequencia() override;
    void mostrarFalha(const QString& mensagem, const QString& tecnica) override;
    QWidget* janela() const override { return &t; }
    // Says where each label went; a reprint also shows its label beside the screen.
    void etiquetaEnviada(const TEtiquetaEnviada& etiqueta) override;
    // Closes the reprint's previews; false when none was open.
    bool fecharPrevias();

private:
    void comRotinas(const std::function<void()>& f);
    TParametrosEtiquetaEstacao parametros() const;
    TRegistroEtiqueta registro() const;
    TF_PontoControleRastreabilidade1& t;
    TEtiquetasEstacao rotinas;
    QStringList envios;                         // the last call's labels
    QList<QPointer<TF_PreviaEtiqueta>> previas; // the last reprint's labels, while open
};
