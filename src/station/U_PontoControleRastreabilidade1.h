#pragma once
#include "forms/C_Single_Form.h"
#include "labels/EtiquetasEstacao.h"
#include "shared/U_ParametrizacaoPeriferico.h"
#include "station/Registros.h"
#include "station/RegrasLeitura.h"
#include "station/U_PontoControleRastreabilidade1Controles.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QRect>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class ComDataPacket;
class ComLed;
class QDateEdit;
class TNumEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;

// The first traceability control point of the slaughter line: one animal at a
// time is identified, completed and registered, mostly without a mouse.
//
// The screen is split by topic over several files: controls and events (this
// unit), start-up and layout (Inicio), lot and sequence (Lote), identification
// (Identificacao), attributes (Atributos), confirmation (Confirmacao), keys and
// the dialogue (Teclas), serial readers (Leitores).
class TF_PontoControleRastreabilidade1 : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_PontoControleRastreabilidade1(QWidget* parent = nullptr);
    ~TF_PontoControleRastreabilidade1() override;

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
    static constexpr int LarguraQuadroSequencias = 441;

    // --- state ---
    TParametros Parametros;
    TSiglaRastreabilidade SiglaRastreabilidade;
    TRegistroAbate RegistroAbate;
    TOperacao operacaoTela;
    QString pesquisaRaca, pesquisaGenero, pesquisaMotivo, pesquisaCarimbo, pesquisaTipificacao,
        pesquisaQualidade;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    QString vDIAOld;
    int vAlturaForm = 0;
    QString vCodigoBarraUSB;
    int LoteCorrelacionamentoEcoTrace = 0;
    double FLayout_EXP_GRF = 0;
    bool vImprimiuEtiqueta = false;
    bool vReimprimirEtiquetaCouro = false;
    bool vReimprimirEtiquetaIdentificacao = false;
    TParametrizacaoPeriferico parametroPeriferico;
    // Form-level key handling (the key preview): off while an input field has the focus.
    bool KeyPreview = true;
    // Q_TestaMetodo: whether the traceability service is registered (null = not open).
    Nullable<bool> testaMetodoAberto;

    // --- controls (object names equal the member names) ---
    QToolButton *btnLeitorRFID = nullptr, *ToolButton1 = nullptr, *SpeedButton1 = nullptr,
                *SpeedButton2 = nullptr, *B_UltimaEtiqueta = nullptr, *B_Impressora = nullptr,
                *B_CarregarGRF = nullptr;
    ComLed *ComLed1 = nullptr, *ComLedRFID = nullptr;
    // Serial readers: the barcode reader (object names "ComPort"/"ComDataPacket", the
    // sections of PORT.INI) and the RFID reader.
    ::ComPort* portaLeitor = nullptr;
    ::ComDataPacket* pacoteLeitor = nullptr;
    ::ComPort* ComPortRFID = nullptr;
    ::ComDataPacket* ComDataPacketRFID = nullptr;

    QWidget *pnlCorpo = nullptr, *pnlPrincipal = nullptr;
    QLabel *pnlAtalhoTipificacao = nullptr, *pnlAtalhoBrinco = nullptr, *pnlAtalhoLote = nullptr,
           *pnlAtalhoCracha = nullptr, *pnlAtalhoSexo = nullptr, *pnlAtalhoIdade = nullptr,
           *pnlAtalhoRaca = nullptr, *pnlAtalhoDesclassificacao = nullptr, *pnlAtalhoGenero = nullptr,
           *pnlAtalhoCarimbo = nullptr, *pnlAtalhoQualidade = nullptr, *pnlAtalhoConfirma = nullptr;

    QFrame* pnlLote = nullptr;
    QLabel *lblTituloLote = nullptr, *lblDescricaoLote = nullptr, *lblTituloQtd = nullptr,
           *lblDescricaoQtd = nullptr, *lblTituloDestino = nullptr, *lblDescricaoDestino = nullptr,
           *lblTituloSeqAbate = nullptr, *lblDescricaoSeqAbate = nullptr, *lblTituloDataAbate = nullptr,
           *pnlEtiquetaCouro = nullptr;
    QDateEdit* edtDataAbate = nullptr;

    QFrame *pnlBrinco = nullptr, *pnlEdtBrinco = nullptr;
    QLabel *lblBrinco = nullptr, *pnlAguardandoBrinco = nullptr;
    QLineEdit* edtBrinco = nullptr;
    QPushButton* btnConfirma = nullptr;

    QFrame *pnlCracha = nullptr, *pnlEdtCracha = nullptr;
    QLabel *lblTopoCracha = nullptr, *pnlAvisoPontoCracha = nullptr;
    QLineEdit* edtCracha = nullptr;
    QFrame *pnlRFIDContainer = nullptr, *pnlRFID = nullptr, *pnlEdtRFID = nullptr;
    QLabel* lblRFID = nullptr;
    QLineEdit* edtIdentificadorRFID = nullptr;

    QFrame *pnlSexo = nullptr, *pnlEdtSexo = nullptr;
    QLabel* lblSexo = nullptr;
    QLineEdit* edtSexo = nullptr;
    QPlainTextEdit* mmLegendaSexo = nullptr;
    QFrame *pnlIdade = nullptr, *pnlEdtIdade = nullptr;
    QLabel *lblIdade = nullptr, *lblDescricaoIdadeMeses = nullptr;
    QLineEdit* edtIdade = nullptr;
    QPlainTextEdit* mmLegendaIdade = nullptr;

    QFrame *pnlRaca = nullptr, *pnlEdtRaca = nullptr;
    QLabel* lblRaca = nullptr;
    QComboBox* dblkRaca = nullptr;
    QFrame *pnlDesclassificacao = nullptr, *pnlEdtDesclassificacao = nullptr;
    QLabel* lblDesclassificacao = nullptr;
    TCheckLista* dblkDesclassificacao = nullptr;

    QFrame *pnlGeneroCarimbo = nullptr, *pnlGeneroContainer = nullptr, *pnlGenero = nullptr,
           *pnlEdtGenero = nullptr;
    QLabel* lblGenero = nullptr;
    QComboBox* DBLkGenero = nullptr;
    QFrame *pnlCarimboContainer = nullptr, *pnlCarimbo = nullptr, *pnlEdtCarimbo = nullptr;
    QLabel* lblCarimbo = nullptr;
    QComboBox* dblkCarimbo = nullptr;

    QFrame *pnlTipificacaoQualidade = nullptr, *pnlTipificacao = nullptr, *pnlEdtTipificacao = nullptr,
           *pnlQualidade = nullptr, *pnlEdtQualidade = nullptr;
    QLabel *lblTipificacao = nullptr, *lblQualidade = nullptr;
    QComboBox *DBLkTipificacao = nullptr, *DBLkQualidade = nullptr;

    QFrame* pnlMensagem = nullptr;
    QLabel *lblMensagem = nullptr, *lblMensagemTecnica = nullptr;
    QFrame* PanelSequenciaAbate = nullptr;
    TNumEdit* edtSequenciaAbate = nullptr;

    QFrame* pnlSequenciaGerada = nullptr;
    QLabel* lblSequenciasGeradas = nullptr;
    QTableWidget* gridSequenciasGeradas = nullptr;

    QTimer* TimerLimpaMensagem = nullptr;

    // --- start-up and layout ---
    void CarregarParametros();
    void FormShow();
    void FormClose();
    void ConfigurarLayoutTela();
    void DesabilitarCampos();
    void HabilitarConfirma();
    void DestacarAtalhos();
    void FecharListas();
    void AbrirLeitorCodigoBarras();
    void AbrirLeitorRFID();
    void FecharLeitorCodigoBarras();
    void FecharLeitorRFID();

    // --- lot and sequence ---
    void SelecionarLoteManual();
    void SelecionarLoteEscala();
    void RecarregarLote();
    void CarregarSiglasRastreabilidade(const Nullable<double>& idLoteAbate);
    void CalcularSequenciaAbate();
    void LimparDadosAnimal();
    void LimparLeituraRFID();
    void ConfigurarQuadroSequencias();
    void AtualizarSequenciasGeradas();
    void CarregarCarimbos(const Nullable<double>& idLoteAbate);
    void GuardarCarimbo();

    // --- identification ---
    // The ear-tag number of a code; null when the reading is abandoned (ambiguous short number).
    Nullable<QString> NormalizarCodigoLido(const QString& codigo);
    void ValidarDigitacao();
    void ValidarBrinco(const QString& brinco);
    void ValidarCracha(const QString& cracha);
    void ProcessarLeituraRFID(const QString& pacote);
    bool VerificarRFIDLote();

    // --- attributes and classification ---
    void CarregarValidacaoMotivos();
    void CarregarGta();
    void ConferirSexo();
    void BuscarFaixaIdade();
    void ConferirIdade();
    void GuardarRaca();
    void ConferirRaca();
    void BuscarLinhaAbate();
    void CarregarGeneros();
    void GuardarGenero();
    void GuardarTipificacao();
    void GuardarQualidade();
    void AplicarTipificacao();
    void AplicarQualidade();
    void MarcarDesclassificacaoManual();
    void DesmarcarMotivos();
    void AtualizarCoresDesclassificacao();

    // --- confirmation and labels ---
    void btnConfirmaClick();
    void B_UltimaEtiquetaClick();
    void B_SegundaViaClick();
    // Enter in the screen: the second copy of the sequence typed, or the field hidden.
    void ConfirmarSegundaVia();
    TParametrosEtiquetaEstacao parametrosEtiqueta() const;
    TRegistroEtiqueta registroEtiqueta() const;

    // --- dialogue, keys and readers ---
    void AcionarAtalho();
    void ProcessarCodigoLido(const QString& codigo);
    void ComDataPacketPacket(const QString& codigo);
    void ComDataPacketRFIDPacket(const QString& pacote);
    void B_PortaClick();
    void B_ImpressoraClick();
    void B_CarregarGRFClick();
    void btnLeitorRFIDClick();
    void TimerLimpaMensagemTimer();
    // Ctrl+Shift+B and Ctrl+Shift+D.
    void CodigoBarrasManual();
    void AlterarDataAbate();

    // --- helpers shared by the topic files ---
    QDate dataAbate() const;
    double empresa() const { return Parametros.defaultCompany.value_or(0); }
    // Message line: text and colour (white or red).
    void mensagem(const QString& texto, const QColor& cor);
    void mensagem(const QString& texto); // keeps the colour
    void mensagemTecnica(const QString& texto, const QColor& cor, int tamanho);
    QLabel* painelAtalho(int codigo) const; // 112..123
    static void pintar(QWidget* w, const QColor& fundo, const QColor& texto);
    static QColor corFundo(const QWidget* w);
    static QColor corTexto(const QWidget* w);

    bool loteComSaldo() const;
    bool loteEsgotado() const;
    bool leuBrinco() const { return operacaoTela.leuBrinco; }
    bool modoAutomatico() const;
    // vDIAOld is one of the lot's markers: the next animal keeps its attributes.
    bool ultimoFoiMarcador() const;
    // Captions of the lot panel from the lot part of the registration.
    void escreverLote();
    // The attribute fields of the animal, as states 0 and 1 and a lot choice clear them.
    void limparCamposAnimal(bool brinco);
    // Enables the field (and the panels around it) and gives it the focus.
    void focar(QWidget* campo);
    // Runs one handler of an event; an error goes to the error box, as the
    // screen's default error display does.
    void protegido(const std::function<void()>& f);
    void recarregarLista(QComboBox* c, const QList<std::pair<double, QString>>& itens);
    void aplicarAlturaClassificacao();
    void abrirTestaMetodo();
    void carregarRacas();
    QStringList motivosDesclassificacao();
    void abrirGraficosImpressora();

    // CODIGO_RACA of each breed id (barcode R command); SIGLA and DESCRICAO of the manual
    // motives (type-ahead of the check list searches the descriptions).
    QHash<double, double> codigoRaca;
    QStringList siglasMotivo;
    QHash<QString, QString> descricaoMotivo;
    // The field whose entry step ran and whose exit step has not.
    QWidget* campoAtivo = nullptr;
    Regras::LeitorTecladoUSB leitorUSB;
    std::unique_ptr<TTelaEtiquetas> telaEtiquetas;
    std::unique_ptr<TEtiquetasEstacao> etiquetas;
    // Input fields (entry/exit/key handlers) and the designed geometry of the resized panels.
    QSet<QWidget*> campos;
    QHash<QWidget*, QRect> geometriaProjeto;

protected:
    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool FormKeyDown(QKeyEvent* e) override;
    bool FormKeyPress(QKeyEvent* e) override;

private:
    void criarControles();
    void criarEtiquetas();
    void comEtiquetas(const std::function<void()>& f);
    void entrarCampo(QWidget* campo);
    void sairCampo(QWidget* campo);
    // Enter or F1..F12 in a field (false: the key goes on to the field).
    bool teclaCampo(QWidget* campo, QKeyEvent* e);
    bool caractereCampo(QWidget* campo, QKeyEvent* e);
    QString* pesquisaDe(QWidget* campo);
    QLabel* criarAtalho(QWidget* parent, const QString& nome, const QString& texto, const QRect& r);
    QFrame* criarPainel(QWidget* parent, const QString& nome, const QRect& r);
    QLabel* criarTitulo(QWidget* parent, const QString& nome, const QString& texto, const QRect& r);
    bool mostrando = false;
};
