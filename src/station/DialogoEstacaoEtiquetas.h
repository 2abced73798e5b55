#pragma once
// The station's labels in its dialogue: which labels a registration and the two reprints print,
// the reprint state, and what the operator is asked (through the dialogue's dialogs). The labels
// themselves are built and sent by the output part (labels/EtiquetasEstacao.h).
#include "labels/EtiquetasEstacao.h"
#include "station/DialogoEstacao.h"

// What the label routines need from the station's dialogue.
class TTelaEtiquetas {
public:
    virtual ~TTelaEtiquetas() = default;
    // edtDataAbate: the slaughter date and its text as shown.
    virtual QDate dataAbate() const = 0;
    virtual QString textoDataAbate() const = 0;
    // edtSequenciaAbate: its value and text.
    virtual double valorSequencia() const = 0;
    virtual QString textoSequencia() const = 0;
    // Clears edtSequenciaAbate and hides PanelSequenciaAbate.
    virtual void ocultarSequencia() = 0;
    // Shows PanelSequenciaAbate, edtSequenciaAbate in blue with the focus.
    virtual void mostrarSequencia() = 0;
    // lblMensagem in red with mensagem; lblMensagemTecnica in red, size 9, with tecnica.
    virtual void mostrarFalha(const QString& mensagem, const QString& tecnica) = 0;
    // A label went out (after a registration or a reprint): the screen may say so and show it.
    virtual void etiquetaEnviada(const TEtiquetaEnviada& etiqueta) {}
};

// The station's label printing: the identification and hide labels of a new registration, the
// reprint of the last label of the date and the second copy of a sequence. Holds the reprint
// state; the dialogue keeps one for its life.
class TEtiquetasEstacao {
public:
    TEtiquetasEstacao(TTelaEtiquetas& tela, DialogosEstacao& dialogos) : tela(tela), dialogos(dialogos) {}

    // Reprint state (false when the screen is created; showing it clears the first two).
    bool ultimaEtiqueta = false;
    bool segundaVia = false;
    bool vReimprimirEtiquetaIdentificacao = false;
    bool vReimprimirEtiquetaCouro = false;

    // A new registration whose identification label failed: it stays registered (its
    // correlation may be at the service already) with its label pending, and the last-label
    // reprint prints it until it is out.
    Nullable<TRegistroEtiqueta> etiquetaPendente;

    // Prints the identification label. A failure sets the failure lines, keeps a new
    // registration's label pending, and is raised again.
    void EmitirEtiquetaIdentificacao(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r);
    // Prints the hide label when this point and the lot ask for it. A failure
    // sets the failure lines and is raised again; nothing is removed.
    void EmitirEtiquetaCouro(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r);

    // After the registration's commit: identification label with method "E",
    // then the hide label in every case.
    void EmitirEtiquetasRegistro(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r);

    // Toolbar buttons "Ultima Etiqueta" and "Segunda Via".
    void B_UltimaEtiquetaClick(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r);
    void B_SegundaViaClick(const TParametrosEtiquetaEstacao& p);
    // Enter in the screen while the sequence field is asked for: where hide labels are printed,
    // the choice of labels comes now, naming the animal of that sequence.
    void ConfirmarSegundaVia(const TParametrosEtiquetaEstacao& p, const TRegistroEtiqueta& r);

private:
    // Asks which labels to reprint (only where this point prints hide labels).
    // `animal` names whose labels they are.
    void escolherReimpressao(const TParametrosEtiquetaEstacao& p, const QString& animal);
    // True when the label reached its printer.
    bool imprimir(const TLayoutEtiquetaEstacao& layout, const TParametrosEtiquetaEstacao& p,
                  const QVariant& idRegistro, const QVariant& cracha, bool reimpressao);
    void falha(const TRegistroEtiqueta& r, const QString& mensagem);
    // What the reprint under way sent, written once when it ends (see registrarReimpressao).
    struct Reimpressao {
        QVariant idRegistro;
        bool identificacao = false;
        bool couro = false;
    } reimpresso;
    void anotarReimpressao(const QVariant& idRegistro, bool couro);
    void registrarReimpressao(const QString& tipo);
    TTelaEtiquetas& tela;
    DialogosEstacao& dialogos;
};

// The label routines' view of the station: its parameters and the registration being labelled.
TParametrosEtiquetaEstacao ParametrosEtiquetaEstacao(const TParametros& p);
TRegistroEtiqueta RegistroEtiqueta(const TRegistroAbate& reg);

// The dialogue's own labels: the label routines on its parameters, its registration, its date
// and sequence field and its message lines; the operator asked through its dialogs.
class EtiquetasDoDialogo : public EtiquetasDialogo, public TTelaEtiquetas {
public:
    // d is only kept here (it may be under construction).
    EtiquetasDoDialogo(DialogoEstacao& d, DialogosEstacao& dialogos) : d(d), rotinas(*this, dialogos) {}

    void EmitirEtiquetasRegistro() override;
    void B_UltimaEtiquetaClick() override;
    void B_SegundaViaClick() override;
    void ConfirmarSegundaVia() override;
    QStringList enviadas() const override { return envios; }
    const TEtiquetasEstacao& estado() const { return rotinas; }

    // TTelaEtiquetas
    QDate dataAbate() const override;
    QString textoDataAbate() const override;
    double valorSequencia() const override;
    QString textoSequencia() const override;
    void ocultarSequencia() override;
    void mostrarSequencia() override;
    void mostrarFalha(const QString& mensagem, const QString& tecnica) override;
    void etiquetaEnviada(const TEtiquetaEnviada& etiqueta) override;

private:
    // A label call begins: the last call's labels are forgotten (and closed on the screen).
    void iniciar();
    DialogoEstacao& d;
    TEtiquetasEstacao rotinas;
    QStringList envios; // the last call's labels
};
