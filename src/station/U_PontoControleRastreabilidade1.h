#pragma once
#include "forms/C_Single_Form.h"
#include "station/DialogoEstacao.h"

#include <QColor>
#include <QHash>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class ComLed;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;
class TCheckLista;
class TNumEdit;

// The first traceability control point of the slaughter line: one animal at a time is
// identified, completed and registered, mostly without a mouse.
//
// The screen renders the station's dialogue model (DialogoEstacao) and forwards the operator's
// keys, typed text, clicks and the readers' packets to it; the floor rules live in the model.
// Split over several files: the layout table (Layout), set-up and show (this unit), rendering
// (Render), key and focus routing (Teclas), the dialogs and labels the model asks for, and the
// toolbar (Dialogos). Other code and the tests reach the controls by their object names.
class TF_PontoControleRastreabilidade1 : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_PontoControleRastreabilidade1(QWidget* parent = nullptr);
    ~TF_PontoControleRastreabilidade1() override;

    DialogoEstacao& dialogo() { return *modelo; }
    const DialogoEstacao& dialogo() const { return *modelo; }
    // Paints the model's state onto the controls (after every forwarded input, before every
    // modal dialog).
    void renderizar();

    // Colours the operators are trained on.
    static inline const QColor corAtalho = QColor(192, 192, 192);   // silver: idle shortcut
    static inline const QColor corDestaque = QColor(247, 234, 164); // active shortcut
    static inline const QColor corFace = QColor(240, 240, 240);     // normal control face
    static inline const QColor corCinzaMensagem = QColor(128, 128, 128);
    static inline const QColor corAzul = QColor(0, 0, 255);
    static inline const QColor corVermelho = QColor(255, 0, 0);
    static inline const QColor corBranco = QColor(255, 255, 255);
    static constexpr int AlturaSemClassificacao = 664;
    static constexpr int AlturaComClassificacao = 742;
    static constexpr int LarguraPrincipal = 1000;
    static constexpr int LarguraQuadroSequencias = 441;
    static QColor corFundo(const QWidget* w);
    static QColor corTexto(const QWidget* w);

public slots:
    // The readers' packets (also what a scripted demo line calls by name).
    void ComDataPacketPacket(const QString& codigo);
    void ComDataPacketRFIDPacket(const QString& pacote);

protected:
    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool FormKeyPress(QKeyEvent* e) override;

private:
    class Dialogos;
    class Etiquetas;
    friend class Dialogos;
    friend class Etiquetas;

    // Builds the controls from the layout table (Layout).
    void criarControles();
    void conectar();
    // Runs one forwarded input on the model and renders the result; an error goes to the
    // error box, as the screen's default error display does. False when it failed.
    bool executar(const std::function<void()>& f);
    Tela::Campo campoDe(const QObject* w) const;
    QWidget* widgetDe(Tela::Campo campo) const;
    QLabel* painelAtalho(int codigo) const; // 112..123
    static void pintar(QWidget* w, const QColor& fundo, const QColor& texto);
    void renderizarListas();
    void renderizarFoco();
    void renderizarArranjo();
    void renderizarSequencias();
    // The message lines and the service indicator alone (nothing that moves the focus).
    void renderizarMensagens();
    void renderizarServico();
    void abrirGraficosImpressora();
    void B_ImpressoraClick();
    void B_CarregarGRFClick();
    void B_PortaClick();
    void btnLeitorRFIDClick();

    std::unique_ptr<Dialogos> dialogos;
    std::unique_ptr<Etiquetas> etiquetas;
    std::unique_ptr<DialogoEstacao> modelo;
    bool renderizando = false;
    bool mostrando = false;
    int fecharListasVisto = 0;
    // Arrangement last laid out (gender/stamp, RFID), and the designed geometry of the panels
    // it resizes.
    int arranjoAplicado = -1;
    QHash<QWidget*, QRect> geometriaProjeto;
    QList<QStringList> gradeAplicada;
    QDateTime vencimentoAplicado;

    // --- the controls the behaviour uses (object names equal the member names; the layout
    // table holds the others) ---
    QToolButton *btnLeitorRFID = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr,
                *B_UltimaEtiqueta = nullptr, *B_Impressora = nullptr, *B_CarregarGRF = nullptr;
    ComLed *ComLed1 = nullptr, *ComLedRFID = nullptr;
    QLabel* lblEstadoServico = nullptr; // the traceability service at a glance (toolbar)

    QLabel *pnlAtalhoTipificacao = nullptr, *pnlAtalhoBrinco = nullptr, *pnlAtalhoLote = nullptr,
           *pnlAtalhoCracha = nullptr, *pnlAtalhoSexo = nullptr, *pnlAtalhoIdade = nullptr,
           *pnlAtalhoRaca = nullptr, *pnlAtalhoDesclassificacao = nullptr, *pnlAtalhoGenero = nullptr,
           *pnlAtalhoCarimbo = nullptr, *pnlAtalhoQualidade = nullptr, *pnlAtalhoConfirma = nullptr;

    QLabel *lblDescricaoLote = nullptr, *lblDescricaoQtd = nullptr, *lblDescricaoDestino = nullptr,
           *lblDescricaoSeqAbate = nullptr, *pnlEtiquetaCouro = nullptr;
    QDateEdit* edtDataAbate = nullptr;

    QFrame* pnlEdtBrinco = nullptr;
    QLabel* pnlAguardandoBrinco = nullptr;
    QLineEdit* edtBrinco = nullptr;
    QPushButton* btnConfirma = nullptr;

    QFrame *pnlCracha = nullptr, *pnlEdtCracha = nullptr;
    QLabel *lblTopoCracha = nullptr, *pnlAvisoPontoCracha = nullptr;
    QLineEdit* edtCracha = nullptr;
    QFrame *pnlRFIDContainer = nullptr, *pnlEdtRFID = nullptr;
    QLineEdit* edtIdentificadorRFID = nullptr;

    QFrame* pnlEdtSexo = nullptr;
    QLineEdit* edtSexo = nullptr;
    QFrame* pnlEdtIdade = nullptr;
    QLabel* lblDescricaoIdadeMeses = nullptr;
    QLineEdit* edtIdade = nullptr;
    QPlainTextEdit* mmLegendaIdade = nullptr;

    QFrame *pnlRaca = nullptr, *pnlEdtRaca = nullptr;
    QComboBox* dblkRaca = nullptr;
    QFrame* pnlEdtDesclassificacao = nullptr;
    TCheckLista* dblkDesclassificacao = nullptr;

    QFrame *pnlGeneroCarimbo = nullptr, *pnlGeneroContainer = nullptr, *pnlGenero = nullptr,
           *pnlEdtGenero = nullptr;
    QComboBox* DBLkGenero = nullptr;
    QFrame *pnlCarimboContainer = nullptr, *pnlCarimbo = nullptr, *pnlEdtCarimbo = nullptr;
    QComboBox* dblkCarimbo = nullptr;

    QFrame* pnlTipificacaoQualidade = nullptr;
    QComboBox *DBLkTipificacao = nullptr, *DBLkQualidade = nullptr;

    QLabel *lblMensagem = nullptr, *lblMensagemTecnica = nullptr;
    QFrame* PanelSequenciaAbate = nullptr;
    TNumEdit* edtSequenciaAbate = nullptr;

    QFrame* pnlSequenciaGerada = nullptr;
    QTableWidget* gridSequenciasGeradas = nullptr;

    QTimer* TimerLimpaMensagem = nullptr;
    QTimer* TimerEstadoServico = nullptr; // refreshes the service indicator
};
