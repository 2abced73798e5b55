#pragma once
// The station's dialogue model: everything the first control point knows (the records of the
// lot and the animal, the dialogue state) and everything its screen shows (texts, colours,
// enabled and highlighted keys, messages, lists), with the operator's and the readers' input as
// methods. No widgets: the screen (U_PontoControleRastreabilidade1) renders `tela` and forwards
// keys, reader codes, packets, typed text and clicks; tests drive the model alone.
//
// The model is split by topic over several files: state and helpers (this unit), start-up and
// layout (Inicio), lot and sequence (Lote), identification (Identificacao), attributes
// (Atributos), confirmation (Confirmacao), keys and the dialogue (Teclas), readers and the message
// timer (Leitores).
#include "module/Nullable.h"
#include "shared/U_ParametrizacaoPeriferico.h"
#include "station/ConsultasLote.h"
#include "station/ConsultasRegistroPerdido.h"
#include "station/Registros.h"
#include "station/RegrasAtributos.h"
#include "station/RegrasConfirmacao.h"
#include "station/RegrasIdentificacao.h"
#include "station/RegrasLeitura.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ComDataPacket;
class ComPort;
class EtiquetasDoDialogo;
class TEtiquetasEstacao;
struct TEtiquetaEnviada;

// ---- what the dialogue asks of the outside world ----------------------------------------------

// Modal dialogs the dialogue opens. The screen shows the real ones; tests answer them.
class DialogosEstacao {
public:
    virtual ~DialogosEstacao() = default;
    // The notice dialog (MostraAviso): the text at the given size, OK only; the button pressed.
    virtual int aviso(const QString& texto, int tamanho, bool somErro) = 0;
    // An input box; false when cancelled, else the typed text in valor.
    virtual bool entrada(const QString& titulo, const QString& prompt, QString& valor) = 0;
    // The lot search dialog (F3) for the company and date: the lot chosen, null when cancelled
    // or when there was none to choose. Database errors propagate.
    virtual Nullable<Consultas::LinhaLote> pesquisarLote(double empresa, const QDate& dataAbate) = 0;
    // Paints the screen as the dialogue stands now, in the middle of a step that keeps the thread
    // (the confirmation waiting on the traceability service), without running any other event.
    virtual void pintarAgora() = 0;
    // An information box (OK only).
    virtual void informacao(const QString& texto) = 0;
    // Which labels a reprint prints, for the animal described: identificacao and couro come in as
    // proposed and go out as the operator left them, however the choice was closed.
    virtual void escolherEtiquetas(const QString& animal, bool& identificacao, bool& couro) = 0;
    // A label call begins: what the last one left on screen goes.
    virtual void etiquetasIniciadas() {}
    // A label went out (after a registration or a reprint): the screen may show it.
    virtual void etiquetaEnviada(const TEtiquetaEnviada& etiqueta) {}
};

// The station's labels: the registration just committed and the two reprints. The dialogue's own
// (EtiquetasDoDialogo) print through the label routines; tests may record the calls instead.
class EtiquetasDialogo {
public:
    virtual ~EtiquetasDialogo() = default;
    // Step 24 of the confirmation: the identification label with method "E", then the hide label.
    virtual void EmitirEtiquetasRegistro() = 0;
    virtual void B_UltimaEtiquetaClick() = 0;
    virtual void B_SegundaViaClick() = 0;
    // Enter at the screen: the second copy of the sequence asked for, or the field hidden.
    virtual void ConfirmarSegundaVia() = 0;
    // Where the labels of the last call went ("Etiqueta de identificação enviada para LPT1 (...)."),
    // one line each; empty when none went out.
    virtual QStringList enviadas() const { return {}; }
};

// ---- what the screen shows ---------------------------------------------------------------------

namespace Tela {

// Input fields of the screen (the controls with entry, exit and key steps), and the reprint's
// sequence field, which only takes the focus.
enum class Campo {
    Nenhum,
    Brinco,           // edtBrinco
    Cracha,           // edtCracha
    RFID,             // edtIdentificadorRFID
    Sexo,             // edtSexo
    Idade,            // edtIdade
    Raca,             // dblkRaca
    Desclassificacao, // dblkDesclassificacao
    Genero,           // DBLkGenero
    Carimbo,          // dblkCarimbo
    Tipificacao,      // DBLkTipificacao
    Qualidade,        // DBLkQualidade
    SequenciaAbate    // edtSequenciaAbate (no entry or exit step)
};
constexpr int NumeroCampos = int(Campo::SequenciaAbate) + 1;
// Characters the fields hold (a longer text written into them is cut).
constexpr int TamanhoCracha = 30;
constexpr int TamanhoRFID = 15;
constexpr int TamanhoSexo = 1;
constexpr int TamanhoIdade = 4;

// Message colours: white (guidance), red (a disqualifying situation or a refusal), amber (a tag
// that is not a found animal of the lot: look before going on).
enum class Cor { Branco, Vermelho, Ambar };
// The technical line is read at arm's length too: never smaller than this.
constexpr int TamanhoMinimoTecnica = 13; // points (17 px)

// The traceability service at a glance (toolbar): switched off, on, correlations waiting for it,
// refusals kept.
// ForaDoAr: the last correlation could not reach the service and nothing waits in an outbox.
enum class SinalServico { Desligado, Ligado, Pendente, Recusado, ForaDoAr };
struct Servico {
    QString texto = QStringLiteral("Ecotrace: desligado");
    SinalServico sinal = SinalServico::Desligado;
    QString detalhe; // the latest refusal, or why the pending ones wait (tool tip)
};

struct Mensagem {
    QString texto;
    Cor cor = Cor::Branco;
    int tamanho = 22; // points
};

// A lookup list: rows (key, text) and the current row (-1: none).
struct Lista {
    struct Item {
        double id = 0;
        QString texto;
        bool operator==(const Item&) const = default;
    };
    QList<Item> itens;
    int atual = -1;

    Nullable<double> chave() const;
    Nullable<QString> texto() const;
    QStringList textos() const;
    // Selects the row with that key; false (and no change) when there is none.
    bool selecionarChave(double chave);
    // New rows; the current key stays selected when the new rows have it.
    void recarregar(const QList<Item>& novos);
};

// One motive of the manual disqualification check list.
struct Motivo {
    QString sigla;
    bool marcado = false;
    bool operator==(const Motivo&) const = default;
};

// How the gender/stamp row is arranged (ConfigurarLayoutTela).
enum class ArranjoGeneroCarimbo { Ambos, SoGenero, SoCarimbo, Nenhum };

struct Estado {
    // Lot panel.
    QString lote = QStringLiteral("?");       // lblDescricaoLote
    QString quantidade = QStringLiteral("?"); // lblDescricaoQtd
    QString destino = QStringLiteral("?");    // lblDescricaoDestino
    QString sequencia = QStringLiteral("?");  // lblDescricaoSeqAbate
    QDate dataAbate;                          // edtDataAbate
    bool etiquetaCouro = false;               // pnlEtiquetaCouro

    // Field texts.
    QString brinco = QStringLiteral("?");
    QString cracha = QStringLiteral("?");
    QString rfid = QStringLiteral("?");
    QString sexo;
    QString idade;
    QString idadeMeses;            // lblDescricaoIdadeMeses
    bool aguardandoBrinco = false; // pnlAguardandoBrinco

    // Lists.
    Lista raca, genero, carimbo, tipificacao, qualidade;
    QList<Motivo> motivos; // dblkDesclassificacao
    int motivoAtual = -1;
    bool motivosAbertos = false; // its drop-down
    // Counts the requests to close every drop-down (FecharListas); the screen closes the
    // combo boxes' pop-ups whenever it changes.
    int fecharListas = 0;

    // Which fields may be entered (their inner panels), which one has the focus.
    bool habilitado[NumeroCampos] = {};
    Campo foco = Campo::Nenhum;
    bool crachaHabilitado = true;                    // pnlCracha
    bool avisoPontoCracha = false;                   // pnlAvisoPontoCracha ("Exec no Ponto de Ctrl #2")
    QString tituloCracha = QStringLiteral("Crachá"); // lblTopoCracha
    QString atalhoCracha = QStringLiteral("F4");     // pnlAtalhoCracha

    // Colours: shortcut panels F1..F12 in the highlight colour, red fields.
    bool destacado[12] = {}; // index 0 = F1 (112) … 11 = F12 (123)
    // The one key the operator presses next (its panel framed dark as well), 0 for none: the
    // active field's, or F12 once the animal may be confirmed.
    int proximoAtalho = 0;
    Regras::CamposDesclassificados vermelho;
    bool rfidVermelho = false;

    // The traceability service (lblEstadoServico).
    Servico servico;
    // What runs here (lblIdentificacao): version, workstation, user and company.
    QString identificacao;

    // Message lines.
    Mensagem mensagem;
    Mensagem mensagemTecnica{QString(), Cor::Vermelho, TamanhoMinimoTecnica};

    bool confirmaHabilitado = false; // btnConfirma
    bool impressoraVisivel = true;   // B_Impressora

    // Optional panels.
    bool classificacaoVisivel = true; // pnlTipificacaoQualidade (screen 790 px high, else 712)
    bool linhaGeneroCarimbo = true;   // pnlGeneroCarimbo
    bool generoVisivel = true;        // pnlGeneroContainer
    bool carimboVisivel = true;       // pnlCarimboContainer
    ArranjoGeneroCarimbo arranjo = ArranjoGeneroCarimbo::Ambos;
    bool rfidAtivo = true;                                    // RFID field, its button and lamp
    bool quadroSequencias = false;                            // pnlSequenciaGerada
    QList<Consultas::LinhaSequenciaGerada> sequenciasGeradas; // newest first
    // Bumped on every change of the grid; the last change put `sequenciasNovas` rows at its
    // head and left the rest as it was (-1: the whole grid was read again), so the screen
    // inserts those rows instead of rebuilding every cell.
    quint64 versaoSequencias = 0;
    int sequenciasNovas = -1;
    QStringList legendaIdade; // mmLegendaIdade

    // Reprint of a given sequence (PanelSequenciaAbate).
    bool sequenciaSegundaVia = false;
    double valorSequenciaSegundaVia = 0; // edtSequenciaAbate (0: empty)

    bool destacadoAtalho(int codigo) const {
        return codigo >= 112 && codigo <= 123 && destacado[codigo - 112];
    }
    bool habilitadoCampo(Campo c) const { return habilitado[int(c)]; }
};

// TimerLimpaMensagem: a one-shot timer on the injectable clock.
struct Temporizador {
    bool ativo = false;
    int intervalo = 2000; // ms
    QDateTime vence;      // Clock::now() when started + intervalo
};

} // namespace Tela

// ---- the dialogue ------------------------------------------------------------------------------

// A refused RFID reading.
extern const QString MensagemRFIDJaLido; // "O Identificador RFID já foi lido neste lote!"
// A code read when the dialogue expects no tag (the animal on screen is being completed).
extern const QString MensagemLeituraIgnorada;
// ... while a list is active with nothing chosen in it (atalho: the list's key): what is missing.
QString MensagemLeituraListaSemEscolha(int atalho);
// A registration committed whose label did not print: it stays, its label waits for the reprint.
QString MensagemEtiquetaPendente(const QString& sequencia);
// A registration lost with the database after the service took its correlation: kept by the
// station, written when the database is back.
QString MensagemRegistroGuardado(const QString& sequencia);
// ... and one the plant can no longer take (its sequence or document registered meanwhile).
QString MensagemRegistroPerdidoConflito(const QString& sequencia);
// The toolbar after a correlation that could not reach the service (without contingency).
inline const QString TextoEcotraceForaDoAr = QStringLiteral("Ecotrace: fora do ar");

class DialogoEstacao {
public:
    // With its own labels, printed through the label routines.
    explicit DialogoEstacao(DialogosEstacao& dialogos);
    // With the labels given (a test's recorder).
    DialogoEstacao(DialogosEstacao& dialogos, EtiquetasDialogo& etiquetas);
    ~DialogoEstacao();
    DialogoEstacao(const DialogoEstacao&) = delete;
    DialogoEstacao& operator=(const DialogoEstacao&) = delete;

    // --- the station's records ---
    TParametros Parametros;
    TSiglaRastreabilidade SiglaRastreabilidade;
    TRegistroAbate RegistroAbate;
    TOperacao operacaoTela;
    QString pesquisaRaca, pesquisaGenero, pesquisaMotivo, pesquisaCarimbo, pesquisaTipificacao,
        pesquisaQualidade;
    QString vDIAOld;
    QString vCodigoBarraUSB;
    int LoteCorrelacionamentoEcoTrace = 0;
    // The service's settings, read once for the session (and again on change, see the class).
    TConfiguracaoEcotrace configuracaoEcotrace;
    double FLayout_EXP_GRF = 0;
    TParametrizacaoPeriferico parametroPeriferico;
    // Form-level key handling (the key preview): off while an input field is entered.
    bool KeyPreview = true;
    // Q_TestaMetodo: whether the traceability service is registered (null = not open).
    Nullable<bool> testaMetodoAberto;
    // CODIGO_RACA of each breed id (barcode R command); SIGLA and DESCRICAO of the manual
    // motives (the check list's type-ahead searches the descriptions).
    QHash<double, double> codigoRaca;
    QStringList siglasMotivo;
    QHash<QString, QString> descricaoMotivo;
    // The field whose entry step ran and whose exit step has not.
    Tela::Campo campoAtivo = Tela::Campo::Nenhum;
    Regras::LeitorTecladoUSB leitorUSB;
    // A list's search text and row when an "X" came into it: a scan puts them back.
    struct PesquisaAntesDaLeitura {
        Tela::Campo campo = Tela::Campo::Nenhum;
        QString pesquisa;
        int linha = -1;
    } antesDaLeitura;

    // --- what the screen shows ---
    Tela::Estado tela;
    Tela::Temporizador TimerLimpaMensagem;

    // Serial readers: the barcode reader (object names "ComPort"/"ComDataPacket", the sections of
    // PORT.INI) and the RFID reader. Their packets reach ComDataPacketPacket and
    // ComDataPacketRFIDPacket through whoever connects them (the screen).
    ComPort* portaLeitor() const { return porta1.get(); }
    ComDataPacket* pacoteLeitor() const { return pacote1.get(); }
    ComPort* ComPortRFID() const { return porta2.get(); }
    ComDataPacket* ComDataPacketRFID() const { return pacote2.get(); }

    // --- start-up and layout ---
    void CarregarParametros();
    // Show steps 1 to 17; the screen lays its toolbar out and looks at the printer graphics.
    void FormShow();
    void FormClose();
    void ConfigurarLayoutTela();
    void ConfigurarQuadroSequencias();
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
    void AtualizarSequenciasGeradas();
    // After a registration or a lot choice: only the rows registered since the newest one
    // shown (the whole day again when the grid missed one or shows another day).
    void AcrescentarSequenciasGeradas();
    void CarregarCarimbos(const Nullable<double>& idLoteAbate);
    void GuardarCarimbo();

    // --- identification ---
    // The ear-tag number of a code; null when the reading is abandoned (ambiguous short number).
    Nullable<QString> NormalizarCodigoLido(const QString& codigo);
    void ValidarDigitacao();
    void ValidarBrinco(const QString& brinco);
    // The lookups of the identification, for the tag read in the current lot.
    Regras::RespostasIdentificacao respostasIdentificacao(const QString& brinco);
    void AplicarIdentificacao(const QString& brinco, const Regras::DecisaoIdentificacao& d);
    void aplicarDocumento(const QString& brinco, const Regras::DecisaoIdentificacao& d);
    void aplicarCurral(const Regras::DecisaoIdentificacao& d);
    void ValidarCracha(const QString& cracha);
    void ProcessarLeituraRFID(const QString& pacote);
    bool VerificarRFIDLote();

    // --- attributes and classification ---
    void CarregarValidacaoMotivos();
    void CarregarGta();
    // The operator's runs (F5, S codes, the field) mark or unmark outside mode 2; the
    // identification's own run does not (Regras::OrigemSexo).
    void ConferirSexo(Regras::OrigemSexo origem = Regras::OrigemSexo::Operador);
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
    // The service indicator: from the sender of pending correlations when it runs (no database),
    // or read from the database when lerBanco (start-up, after a registration).
    void AtualizarEstadoServico(bool lerBanco);
    // Registrations lost with their transaction after the service took (or may have taken) their
    // correlation (ConsultasRegistroPerdido.h): kept in the station's file and written again as
    // soon as the database answers, before any new sequence is drawn. False while one still waits
    // for the database. Run at start-up, by every confirmation and by the screen's service timer
    // while RegistrosPerdidosPendentes().
    bool ResolverRegistrosPerdidos();
    bool RegistrosPerdidosPendentes();
    // The service timer's turn: pending, and the last look that found the database away was
    // long enough ago (a connection attempt to a server that is gone blocks the screen).
    bool HoraDeResolverRegistrosPerdidos();
    // A dialog of some step is open (its step is not over).
    bool emDialogo() const { return dialogosAbertos > 0; }
    // A window the operator opened over the station (the service's queue, the summary) is open
    // while f runs: readers' packets wait behind it, as behind a step's dialog, and are worked
    // when it closes.
    void comJanelaAberta(const std::function<void()>& f);
    // The lookup list of a field's key (typification, breed, gender, stamp, quality), else null.
    const Tela::Lista* listaDoAtalho(int atalho) const;
    void B_UltimaEtiquetaClick();
    void B_SegundaViaClick();
    void ConfirmarSegundaVia();

    // --- dialogue, keys and readers ---
    void AcionarAtalho();
    void ProcessarCodigoLido(const QString& codigo);
    // A reader's packet that arrives while a dialog of the dialogue is open (the lot search, a
    // notice, an input box) waits until it is closed and its step is over; then it is processed.
    void ComDataPacketPacket(const QString& codigo);
    void ComDataPacketRFIDPacket(const QString& pacote);
    // The packets that waited for a dialog, in the order they came (the screen's event handlers
    // that may have shown a dialog call it when they end; the dialogue's own do as well).
    void ProcessarLeiturasAdiadas();
    void TimerLimpaMensagemTimer();
    // Ctrl+Shift+B and Ctrl+Shift+D.
    void CodigoBarrasManual();
    void AlterarDataAbate();

    // --- input the screen forwards ---
    // A key at form level while KeyPreview is on (Qt key code and modifiers): F1..F12,
    // Ctrl+Shift+B, Ctrl+Shift+D and Enter. True when the key was taken (Enter is never taken:
    // it goes on to the key-press step).
    bool FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores);
    // A character at form level while KeyPreview is on, for the keyboard-type reader (a key the
    // screen's own step took arrives as QChar(0)). True when the reader took the key.
    bool FormKeyPress(QChar c, Qt::KeyboardModifiers modificadores);
    // A key that reached the lot search dialog (Qt key code and its text). A keyboard-type
    // reader's scan ("X", the code and Enter at a reader's speed) is the reader's, not the
    // dialog's: it is taken from it (its Enter would choose the lot) and waits, as a serial
    // packet does, until the dialog is closed. True when the key was the reader's.
    bool TeclaEmDialogo(int tecla, const QString& texto);
    // A key in an entered field (Qt key code and its text); true when the field's handler took
    // it, false when it goes on to the control (typing into an edit, moving in a list).
    bool teclaCampo(Tela::Campo campo, int tecla, const QString& texto);
    // A key of the keyboard-type reader in a field: true when it belongs to a scan.
    bool leituraNoCampo(Tela::Campo campo, int tecla, const QString& texto);
    // Feeds a key, come at instanteMs, to the keyboard-type reader and processes a complete code;
    // with soRajada (a list, where an "X" may start a search) only a code typed at a reader's speed
    // counts and anything else comes back as NaoConsumida.
    Regras::LeitorTecladoUSB::Resultado alimentarLeitorTeclado(QChar c, qint64 instanteMs,
                                                               bool soRajada = false);
    void restaurarPesquisa();
    // The focus reached or left a field.
    void entrarCampo(Tela::Campo campo);
    void sairCampo(Tela::Campo campo);
    // The operator changed a field's text by typing (edit-change events).
    void textoEditado(Tela::Campo campo, const QString& texto);
    // The operator moved a list to another row (arrows, mouse).
    void linhaEscolhida(Tela::Campo campo, int linha);
    // The operator ticked or moved in the check list, or opened or closed its drop-down.
    void motivoMarcado(int linha, bool marcado);
    void motivoAtualEscolhido(int linha);
    void motivosAbertos(bool abertos);
    // A list's drop-down closed: its search text empties.
    void listaFechada(Tela::Campo campo);
    // The reprint's sequence field (0: empty).
    void sequenciaSegundaViaEditada(double valor);
    // Fires the timers that are due on the injectable clock (Clock::now()).
    void verificarTemporizadores();

    // --- helpers ---
    QDate dataAbate() const { return tela.dataAbate; }
    double empresa() const { return Parametros.defaultCompany.value_or(0); }
    bool loteEsgotado() const;
    bool loteComSaldo() const { return !loteEsgotado(); }
    bool leuBrinco() const { return operacaoTela.leuBrinco; }
    bool modoAutomatico() const;
    // An animal whose tag was accepted and that is not confirmed yet: leaving asks first.
    bool animalEmAndamento() const;
    QString perguntaSairComAnimal() const;
    // vDIAOld is one of the lot's markers: the next animal keeps its attributes.
    bool ultimoFoiMarcador() const;
    // The lists of the screen by field (null for fields that are no list).
    Tela::Lista* lista(Tela::Campo campo);
    QString* pesquisaDe(Tela::Campo campo);

    DialogosEstacao& dialogos;
    EtiquetasDialogo& etiquetas;
    // The reprint state of the dialogue's own labels; null when the labels were given.
    const TEtiquetasEstacao* estadoEtiquetas() const;

    // Message lines: text and colour; the colour stays when none is given.
    void mensagem(const QString& texto, Tela::Cor cor);
    void mensagem(const QString& texto);
    // The size is raised to Tela::TamanhoMinimoTecnica when smaller.
    void mensagemTecnica(const QString& texto, Tela::Cor cor, int tamanho);
    void limparMensagens();
    // The station's local log (channel "estacao"): confirmations, red messages, prints, readers.
    static inline const QString CanalLog = QStringLiteral("estacao");
    void registrarLog(const QString& texto);
    // The reprint's sequence field (PanelSequenciaAbate): shown empty with the focus, or hidden.
    void mostrarSequenciaSegundaVia();
    // The technical line says where the labels just printed went, when any did.
    void mostrarEnviadas();
    void ocultarSequenciaSegundaVia();

private:
    // AcionarAtalho; an S code reaches the sex field without F5's switch of the sex.
    void acionarAtalho(bool alternarSexo);
    // The key table of acionarAtalho and its handlers (one per active-field code).
    struct AcaoAtalho;
    static const AcaoAtalho* acaoDoAtalho(int atalho);
    void semBrinco(bool pedir);
    bool atalhoInicio(bool);
    bool atalhoProximoAnimal(bool);
    bool atalhoClassificacao(bool);
    bool atalhoBrinco(bool);
    bool atalhoLote(bool);
    bool atalhoCracha(bool);
    bool atalhoSexo(bool alternarSexo);
    bool atalhoIdade(bool);
    bool atalhoRaca(bool);
    bool atalhoDesclassificacao(bool);
    bool atalhoGenero(bool);
    bool atalhoCarimbo(bool);
    // The code being processed was typed into the ear-tag field (ValidarDigitacao), not read.
    bool codigoDigitado = false;
    // Dialogs open now; packets that came meanwhile.
    int dialogosAbertos = 0;
    struct LeituraAdiada {
        bool rfid = false;
        QString codigo;
    };
    QList<LeituraAdiada> leiturasAdiadas;
    bool processandoAdiadas = false;
    // Counts a dialog as open for its scope.
    struct DialogoAberto {
        explicit DialogoAberto(DialogoEstacao& d) : d(d) { ++d.dialogosAbertos; }
        ~DialogoAberto() { --d.dialogosAbertos; }
        DialogoEstacao& d;
    };
    bool formKeyDown(int tecla, Qt::KeyboardModifiers modificadores);
    // The key's code becomes the active one and its step runs (AcionarAtalho).
    void acionar(int atalho);
    // The steps of ProcessarCodigoLido by what was read.
    void aplicarAtributoLido(const Regras::ComandoLido& cmd);
    void aplicarDesclassificacaoLida(const QString& sigla);
    void aplicarBrincoLido(const QString& brinco);
    bool aplicarCodigoLido(const QString& codigo);
    // The steps of teclaCampo: function keys and Enter, characters, a list's type-ahead.
    void teclaDeAtalhoNoCampo(Tela::Campo campo, int codigo);
    bool teclaDeTextoNoCampo(Tela::Campo campo, int tecla, const QString& texto);
    bool pesquisaNoCampo(Tela::Campo campo, int tecla, const QString& texto);
    // The steps of FormShow.
    void abrirPerifericos();
    void nomearCampoCracha();
    void carregarLegendaIdade();
    void retomarPendenciasDoServico();
    // A list field is entered: its shown choice is stored and the list left.
    void guardarEscolhaDaLista();
    // Texts written into the ear-tag and badge fields run their edit-change step.
    void definirBrinco(const QString& texto);
    void definirCracha(const QString& texto);
    // The sex and age fields hold what fits in them.
    void definirSexo(const QString& texto);
    void definirIdade(const QString& texto);
    void escreverLote();
    // The attribute fields of the animal, as states 0 and 1 and a lot choice clear them.
    void limparCamposAnimal(bool brinco);
    // Enables the field and gives it the focus; its entry step runs.
    void focar(Tela::Campo campo);
    void carregarRacas();
    QStringList motivosDesclassificacao();
    void recarregarMotivos();
    QList<Tela::Lista::Item> recarregarListaGeneros();
    void fecharMotivos();
    void pintarAtalhosOciosos(std::initializer_list<int> codigos);
    void destacar(int codigo);
    void abrirTestaMetodo();
    // Lost registrations: the list as in the station's file, and those written again since the
    // screen opened (id -> the correlation's fate was unknown).
    QList<Consultas::RegistroPerdido> registrosPerdidos;
    bool registrosPerdidosLidos = false;
    QDateTime proximaTentativaPerdidos; // Clock time of the timer's next look (invalid: now)
    QHash<double, bool> registrosRefeitos;
    double idAtualDoRegistro() const;
    void carregarRegistrosPerdidos();
    void gravarRegistrosPerdidos();
    void guardarRegistroPerdido(const Consultas::ResultadoConfirmacao& r,
                                const TResultadoCorrelacionamento& c);
    TResultadoCorrelacionamento correlacaoDoRefeito(bool incerta) const;
    enum class DestinoRegistroPerdido { Refeito, Recusado, AguardaBanco };
    DestinoRegistroPerdido refazerRegistroPerdido(Consultas::RegistroPerdido& p);
    // The steps of btnConfirmaClick.
    bool confirmacaoAceita();
    Regras::VerificacoesConfirmacao verificacoesConfirmacao();
    void terminarConfirmacao(bool atualizarGrade);
    QStringList motivosManuaisMarcados() const;
    Nullable<QString> correlacionarRegistro(int sequenciaLote, TResultadoCorrelacionamento& correlacao);
    void concluirRegistro(const TResultadoCorrelacionamento& correlacao, const QStringList& motivosManuais);
    void recusarBrincoRepetido(const Consultas::ResultadoConfirmacao& r);
    void tratarFalhaDaGravacao(const Consultas::ResultadoConfirmacao& r,
                               const TResultadoCorrelacionamento& correlacao,
                               const QStringList& motivosManuais);
    void mostrarRegistroGuardado();
    void mostrarConflitoRegistroPerdido();
    void iniciarTimerLimpaMensagem();
    // The lot's permit totals and its destination's checks (CarregarGta, CarregarValidacaoMotivos)
    // as a lot choice loads them; the reload after a registration reads them again only when the
    // lot or its destination changed since (neither changes as the lot is slaughtered).
    struct RegrasDoLote {
        Nullable<double> idLote;
        Nullable<QString> destino, motivoCronologia;
        bool operator==(const RegrasDoLote&) const = default;
    };
    RegrasDoLote regrasDoLote() const;
    void carregarRegrasDoLote();
    Nullable<RegrasDoLote> regrasCarregadas;
    // Day and company the grid of sequences shows.
    Nullable<std::pair<QDate, double>> sequenciasDe;

    // Either the labels given or the dialogue's own.
    DialogoEstacao(DialogosEstacao& dialogos, EtiquetasDialogo* dadas,
                   std::unique_ptr<EtiquetasDoDialogo>&& proprias);
    std::unique_ptr<EtiquetasDoDialogo> etiquetasProprias;
    std::unique_ptr<ComPort> porta1, porta2;
    std::unique_ptr<ComDataPacket> pacote1, pacote2;
};
