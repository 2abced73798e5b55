#pragma once
#include "labels/PreviaZpl.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "module/Nullable.h"

#include <QDate>
#include <QString>

class QWidget;

// The station parameters the labels read (a copy of the station's Parametros).
struct TParametrosEtiquetaEstacao {
    Nullable<double> defaultCompany;
    Nullable<QString> metodoIdentificaAnimalAbate;
    Nullable<double> idLayoutEtqIdentificaAbate;
    Nullable<double> layout_etiqueta_ativo;
    Nullable<double> novo_layout;
    QString portaImpressora = QStringLiteral("TSPRN");
    double imprimir_etiqueta_couro_p1 = 0; // a null column reads as 0
    Nullable<double> layout_etiqueta_couro;
    double layout_etiqueta_couro_ativo = 0; // null reads as 0
    double novo_layout_etiqueta_couro = 0;  // null reads as 0
    QString portaImpressoraCouro = QStringLiteral("TSPRN");
};

// The registration fields the labels read (from the station's RegistroAbate).
struct TRegistroEtiqueta {
    Nullable<double> idRegistroAbate;
    Nullable<QString> numeroCracha;
    Nullable<double> sequenciaAbate;
    int ImprimirEtiquetaCouro = 0; // the selected lot asks for hide labels
};

// A label that reached its printer: what the screen may say and show.
struct TEtiquetaEnviada {
    bool couro = false;       // the hide label; else the identification label
    bool reimpressao = false; // last label or second copy
    QString porta;
    QString destino;    // where it went, for the operator
    QStringList textos; // each job as sent (a ZPL label, or a text label's lines)
    int dpi = 203;
    bool confirmado = false; // the printer answered after the job

    // "Etiqueta de identificação enviada para LPT1 (fila CUPS ZT230 (raw))."
    QString mensagem() const;
    // The label as it printed, with the printer graphics stored in the database.
    TPreviaEtiqueta previa() const;
};

// What the label routines need from the station screen.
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
    // Parent for the selection dialog.
    virtual QWidget* janela() const { return nullptr; }
    // A label went out (after a registration or a reprint): the screen may say
    // so and show it.
    virtual void etiquetaEnviada(const TEtiquetaEnviada& etiqueta) {}
};

// The station's label printing: the identification and hide labels of a new
// registration, the reprint of the last label of the date and the second copy
// of a sequence. Holds the form state of the reprints; the station keeps one
// for the life of its screen.
class TEtiquetasEstacao {
public:
    explicit TEtiquetasEstacao(TTelaEtiquetas& tela) : tela(tela) {}

    // Form state (false when the screen is created; showing it clears the first two).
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
    bool imprimirLayout(const Nullable<double>& layout, const Nullable<double>& ativo,
                        const Nullable<double>& novo, const QString& porta, const QString& avisoSemLayout,
                        const QString& avisoSemSql, const TParametrosEtiquetaEstacao& p,
                        const QVariant& idRegistro, const QVariant& cracha, bool couro, bool reimpressao);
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
};

namespace EtiquetasEstacao {
// The registration the reprint statements find.
struct Registro {
    bool encontrado = false;
    QVariant id_registro_abate;
    QVariant cracha;
    QVariant sequencia_abate;
    QVariant imprimir_etiqueta_couro;
    QVariant numero_brinco;
};
// "Seq. 12 - brinco 105500123400058": the animal of a registration, for the reprint's choice.
QString descreverAnimal(const Registro& r);
Registro Q_UltimaEtiqueta(const QDate& data_abate, double codigo_empresa);
Registro Q_SegundaVia(const QDate& data_abate, double sequencia_abate, double codigo_empresa);
// One reprint that sent something, in VORTA_MAT.REIMPRESSAO_ETIQUETA: tipo 'U' (last label) or
// 'S' (second copy); the server stamps the user and the moment. A statement on its own outside
// any transaction (committed by itself); raises when the table is missing.
void Q_RegistraReimpressao(double idRegistroAbate, const QString& tipo, bool identificacao, bool couro,
                           const QString& estacao);
// A whole number as text (layout ids in messages and lookups).
QString inteiro(double v);
// The printer graphics stored in the database (VORTA_PCP.ARQUIVOS_GRF), as a printer holds them.
PreviaZpl::Graficos graficosDoBanco();
} // namespace EtiquetasEstacao
