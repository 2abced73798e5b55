#pragma once
#include "forms/C_Single_Form.h"
#include "station/DialogoEstacao.h"

#include <QColor>
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class ComLed;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLayout;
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
    // The next key's frame: dark on the grey face and on the yellow alike.
    static inline const QColor corMolduraProximo = QColor(0, 0, 0);
    static constexpr int LarguraMolduraProximo = 4;
    static inline const QColor corFace = QColor(240, 240, 240); // normal control face
    static inline const QColor corAzul = QColor(0, 0, 255);
    // A red deep enough for white text on it (6:1).
    static inline const QColor corVermelho = QColor(200, 0, 0);
    static inline const QColor corBranco = QColor(255, 255, 255);
    // Message panel: light text on a dark panel, every line at least 4.5:1. A red message turns
    // its line red and starts with a cross, so a refusal reads without colour vision too.
    static inline const QColor corFundoMensagem = QColor(32, 32, 32);
    static inline const QColor corFundoAlerta = QColor(160, 0, 0);
    static inline const QColor corTecnicaVermelha = QColor(255, 138, 138);
    static inline const QString MarcaAlerta = QStringLiteral("\u2716 ");
    // Amber: not a refusal of a disqualified animal, but not a found one either (black on it is
    // 12:1, amber text on the dark panel 9:1). A triangle marks it without colour vision.
    static inline const QColor corFundoAtencao = QColor(255, 192, 0);
    static inline const QString MarcaAtencao = QStringLiteral("\u25B2 ");
    // Texts read during the line subtend at least 16 minutes of arc at 70 cm: 2·700·tan(8′) =
    // 3.26 mm of character height, about 0.75 of the font's pixel size, on a 15.6" 1366x768
    // panel (100 px per inch, 3.94 px/mm): 12.8 px of character, 17 px of font.
    static constexpr int TamanhoMinimoLeituraPx = 17;
    // The sex and age row holds the age legend's five bands at the readable size (144 px).
    static constexpr int AlturaSemClassificacao = 712;
    static constexpr int AlturaComClassificacao = 790;
    static constexpr int LarguraPrincipal = 1000;
    static constexpr int LarguraQuadroSequencias = 536; // every column whole, with the result
    static QColor corFundo(const QWidget* w);
    static QColor corTexto(const QWidget* w);

    // The designed size of the window for the panels shown now.
    QSize tamanhoProjeto() const;
    // The whole screen drawn at a factor of its design (controls, fonts, margins): at show it
    // takes the factor that fits the screen it appears on (a 1366x768 panel shrinks it, a
    // 1920x1080 one enlarges it); offscreen it stays 1. 1 restores the design exactly.
    void aplicarEscala(double fator);
    double escala() const { return fatorEscala; }
    // The factor that fits a designed size into the available area of a screen, leaving room
    // for the window's frame and title; within 2% of 1 it is 1.
    static double escalaPara(const QSize& projeto, const QRect& disponivel);

    // Where a window that must not cover the animal goes (the label preview, the help): beside
    // the station's main column, on the side of the available area with more room, at most
    // `tamanho` and no larger than that side; at the column's top.
    static QRect aoLadoDoAnimal(const QRect& disponivel, const QRect& animal, const QSize& tamanho);
    // The help window (Ctrl+F1): the keys and reader codes the station takes. Esc closes it.
    QWidget* ajuda() const;

public slots:
    // Leaving with an accepted animal not yet confirmed asks first.
    void B_SairClick() override;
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
    friend class Dialogos;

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
    // The service's queue (Alt+E) and the lot and shift summary (Alt+L), modal over the station.
    void B_FilaEcotraceClick();
    void B_ResumoAbateClick();
    // Ctrl+F1 shows the help beside the screen, or closes it; Esc closes it and the label
    // previews. True when the key was one of these.
    bool teclaJanelasLaterais(const QKeyEvent* e);
    void mostrarAjuda();
    // Places a side window beside the main column and shows it without taking the keys.
    void mostrarAoLado(QWidget* janela);
    QRect areaDoAnimal() const;
    QPointer<QWidget> janelaAjuda;

    std::unique_ptr<Dialogos> dialogos;
    std::unique_ptr<DialogoEstacao> modelo;
    bool renderizando = false;
    bool mostrando = false;
    int fecharListasVisto = 0;
    // Arrangement last laid out (gender/stamp, RFID), and the designed geometry of the panels
    // it resizes.
    int arranjoAplicado = -1;
    QHash<QWidget*, QRect> geometriaProjeto;
    // Version of the model's grid of sequences the grid shows (none yet: never drawn).
    Nullable<quint64> versaoGradeAplicada;
    void preencherLinhaSequencia(int linha, const Consultas::LinhaSequenciaGerada& l);
    QDateTime vencimentoAplicado;
    // Design values of what the scale changed, to scale again from them or go back.
    struct ProjetoWidget {
        QRect geometria;
        QSize minimo, maximo;
        double pontos = -1;
    };
    struct ProjetoLayout {
        QMargins margens;
        int espaco = -1;
    };
    double fatorEscala = 1;
    QHash<QWidget*, ProjetoWidget> projetoWidgets;
    QHash<QLayout*, ProjetoLayout> projetoLayouts;
    QList<int> projetoColunas;
    void desfazerEscala();
    // Read during the line: the station's column and the generated sequences (fonts kept at
    // TamanhoMinimoLeituraPx or more when scaled).
    bool lidoNaLinha(const QWidget* w) const;
    void ajustarLinhasGrade();
    double pontosMinimosLeitura() const;
    void escalarAoMostrar();
    // Each toolbar button as wide as its caption at its font, in Tag order, as high as the row.
    void organizarBarra();
    // Right edge of the toolbar's last control shown.
    int larguraBarra() const;

    // --- the controls the behaviour uses (object names equal the member names; the layout
    // table holds the others) ---
    QToolButton *btnLeitorRFID = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr,
                *B_UltimaEtiqueta = nullptr, *B_Impressora = nullptr, *B_CarregarGRF = nullptr,
                *B_FilaEcotrace = nullptr, *B_ResumoAbate = nullptr;
    ComLed *ComLed1 = nullptr, *ComLedRFID = nullptr;
    // The status area at the foot of the right-hand column (the toolbar's row is the buttons').
    QLabel* lblEstadoServico = nullptr; // the traceability service at a glance
    QLabel* lblIdentificacao = nullptr; // version, workstation, user, company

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
