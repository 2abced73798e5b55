// The station screen's layout as data: one row per control, in creation order (which is also
// the stacking and the focus chain), walked by a short builder. The operators are trained on
// this screen: a change here is a change they see.
#include "forms/NumEdit.h"
#include "module/Formats.h"
#include "shared/ComLed.h"
#include "shared/RotinasTela.h"
#include "station/U_PontoControleRastreabilidade1.h"
#include "station/U_PontoControleRastreabilidade1Controles.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <iterator>
#include <type_traits>

namespace {
using T = TF_PontoControleRastreabilidade1;

enum class Tipo {
    BotaoBarra,     // a standard toolbar button (caption, Tag, hint)
    SeparadorBarra, // the disabled spacer button of the toolbar
    LedBarra,       // a reader's lamp on the toolbar
    RotuloBarra,    // a label on the toolbar
    Corpo,          // the form's body: a row of columns
    Coluna,         // a column of rows, fixed width
    Quadro,         // a framed column, fixed width
    Linha,          // a row of a column, fixed height
    Espaco,         // the stretch between rows
    Moldura,        // a plain container placed by geometry
    Atalho,         // a function key's panel
    Painel,         // a raised panel
    Titulo,         // a field's title
    Rotulo,         // any other label
    Campo,          // a line edit
    Lista,          // a drop-down list
    Marcas,         // a check list
    Legenda,        // a read-only text block
    Data,           // a read-only date
    Botao,          // a push button
    Numero,         // a numeric edit
    Grade,          // the generated sequences' grid
};

enum Opcao : unsigned {
    Oculto = 1 << 0,     // hidden until the dialogue shows it
    Centro = 1 << 1,     // text centred
    Quebra = 1 << 2,     // word wrap
    Contorno = 1 << 3,   // flat panel frame
    Afundado = 1 << 4,   // sunken panel frame
    SoLeitura = 1 << 5,  // read-only
    SemFoco = 1 << 6,    // never takes the focus
    Inativo = 1 << 7,    // disabled
    Fino = 1 << 8,       // font not bold
    Preenchido = 1 << 9, // fills its background with its own palette
};

// Stores the created control in the screen's member (a member the behaviour uses).
using Ligar = void (*)(T&, QWidget*);
template <auto membro> void ligar(T& t, QWidget* w) {
    using Ponteiro = std::remove_reference_t<decltype(t.*membro)>;
    auto* p = dynamic_cast<Ponteiro>(w);
    Q_ASSERT(p);
    t.*membro = p;
}

constexpr int AposAnterior = -1; // toolbar x: right after the previous control
constexpr int NoTag = -2;        // toolbar x: at its Tag's slot

struct Item {
    Tipo tipo;
    const char* nome;
    const char* pai; // object name of the parent
    QRect r;         // geometry in the parent; a row's height; a column's width
    const char* texto = nullptr;
    int pontos = 0; // font size (0: the kind's own, or the form's)
    unsigned opcoes = 0;
    Ligar membro = nullptr;
    QColor fundo = {}, cor = {}; // painted when valid
    int maximo = 0;              // a field's length; a list's visible rows
    int tag = -1;                // toolbar order
    const char* dica = nullptr;  // tooltip
};

struct ColunaGrade {
    const char* titulo;
    int largura;
};
// Each animal's result last, so a disqualified one stands out. Two values a cell, one above the
// other: at a readable size seven columns side by side do not fit beside the station's column on
// a 1366x768 panel; the tag shares its column with the age band, the two widest values.
const ColunaGrade colunasSequencias[] = {
    {"Seq.\nLote", 60}, {"Brinco\nIdade", 190}, {"Habilitação\nSexo", 115}, {"Result.", 70}};

QFont fonte(const QWidget* base, int pontos, bool negrito) {
    QFont f = base->font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

QString texto(const char* t) {
    return t ? QString::fromUtf8(t) : QString();
}
} // namespace

void TF_PontoControleRastreabilidade1::criarControles() {
    using enum Tipo;
    const QColor azulMarinho(0, 0, 128), amarelo(255, 255, 192), laranja(255, 165, 0), vinho(128, 0, 0);
    const QColor preto(Qt::black);
    const int Tb = ToolButtonHeight;

    // clang-format off
    const Item itens[] = {
// Toolbar, in Tag order (OrganizaToolBar lays them out at show). Every button also answers
// Alt + its underlined letter (Alt+S is the base form's Sair).
{BotaoBarra,     "btnLeitorRFID",    "ToolBar1", {}, "Leitor &RFID", 0, 0, ligar<&T::btnLeitorRFID>, {}, {}, 0, 1, "Configurar o leitor RFID (Alt+R)"},
{SeparadorBarra, "ToolButton1",      "ToolBar1", {0, 0, 8, Tb}, nullptr, 0, SemFoco | Inativo, nullptr, {}, {}, 0, 1},
{BotaoBarra,     "SpeedButton1",     "ToolBar1", {}, "Leitor &CodBar", 0, 0, ligar<&T::SpeedButton1>, {}, {}, 0, 2, "Configurar o leitor de código de barras (Alt+C)"},
{BotaoBarra,     "SpeedButton2",     "ToolBar1", {}, "Segunda &Via", 0, 0, ligar<&T::SpeedButton2>, {}, {}, 0, 3, "Emitir segunda Via (Alt+V)"},
{BotaoBarra,     "B_UltimaEtiqueta", "ToolBar1", {}, "&Ultima Etiqueta", 0, 0, ligar<&T::B_UltimaEtiqueta>, {}, {}, 0, 4, "Emitir Última Etiqueta (Alt+U)"},
{BotaoBarra,     "B_Impressora",     "ToolBar1", {}, "&Impressora", 0, 0, ligar<&T::B_Impressora>, {}, {}, 0, 5, "Configurar Impressora (Alt+I)"},
{BotaoBarra,     "B_CarregarGRF",    "ToolBar1", {}, "Carregar &GRF", 0, 0, ligar<&T::B_CarregarGRF>, {}, {}, 0, 6, "Carregar Arquivos GRF (Alt+G)"},
{BotaoBarra,     "B_FilaEcotrace",   "ToolBar1", {}, "Fila &Ecotrace", 0, 0, ligar<&T::B_FilaEcotrace>, {}, {}, 0, 7, "Pendentes e recusados do serviço de rastreabilidade (Alt+E)"},
{BotaoBarra,     "B_ResumoAbate",    "ToolBar1", {}, "Resumo &Lote", 0, 0, ligar<&T::B_ResumoAbate>, {}, {}, 0, 8, "Resumo do lote e do turno, em PDF (Alt+L)"},
{LedBarra,       "ComLed1",          "ToolBar1", {NoTag, 0, 26, Tb}, nullptr, 0, 0, ligar<&T::ComLed1>, {}, {}, 0, 9},
{LedBarra,       "ComLedRFID",       "ToolBar1", {AposAnterior, 0, 26, Tb}, nullptr, 0, 0, ligar<&T::ComLedRFID>, {}, {}, 0, 10},

// Body: the station on the left, the generated sequences on the right.
{Corpo,  "pnlCorpo",     nullptr,    {}},
{Coluna, "pnlPrincipal", "pnlCorpo", {0, 0, LarguraPrincipal, 0}},

// Lot row.
{Linha,  "pnlLinhaLote",         "pnlPrincipal", {0, 0, 0, 104}},
{Atalho, "pnlAtalhoLote",        "pnlLinhaLote", {0, 0, 44, 104}, "F3", 0, 0, ligar<&T::pnlAtalhoLote>},
{Painel, "pnlLote",              "pnlLinhaLote", {48, 0, 944, 104}},
{Titulo, "lblTituloLote",        "pnlLote", {2, 2, 170, 24}, "Seq. Lote", 0, 0, nullptr, azulMarinho, corBranco},
{Rotulo, "lblDescricaoLote",     "pnlLote", {2, 26, 170, 68}, "?", 30, Centro, ligar<&T::lblDescricaoLote>, corBranco, corAzul},
{Titulo, "lblTituloQtd",         "pnlLote", {176, 2, 230, 24}, "Quantidade", 0, 0, nullptr, azulMarinho, corBranco},
{Rotulo, "lblDescricaoQtd",      "pnlLote", {176, 26, 230, 68}, "?", 30, Centro, ligar<&T::lblDescricaoQtd>, corBranco, corAzul},
{Titulo, "lblTituloDestino",     "pnlLote", {410, 2, 170, 24}, "Habilitação", 0, 0, nullptr, azulMarinho, corBranco},
{Rotulo, "lblDescricaoDestino",  "pnlLote", {410, 26, 170, 68}, "?", 30, Centro, ligar<&T::lblDescricaoDestino>, corBranco, corAzul},
{Titulo, "lblTituloSeqAbate",    "pnlLote", {584, 2, 170, 24}, "Seq. Abate", 0, 0, nullptr, azulMarinho, corBranco},
{Rotulo, "lblDescricaoSeqAbate", "pnlLote", {584, 26, 170, 68}, "?", 30, Centro, ligar<&T::lblDescricaoSeqAbate>, corBranco, corAzul},
{Titulo, "lblTituloDataAbate",   "pnlLote", {758, 2, 182, 24}, "Data Abate", 0, 0, nullptr, azulMarinho, corBranco},
{Data,   "edtDataAbate",         "pnlLote", {758, 27, 182, 30}, nullptr, 14, SoLeitura | SemFoco, ligar<&T::edtDataAbate>},
{Rotulo, "pnlEtiquetaCouro",     "pnlLote", {758, 58, 182, 44}, "Impressão Etiqueta Couro Ativa", 13, Centro | Quebra | Oculto | Fino, ligar<&T::pnlEtiquetaCouro>, laranja, preto},

// Ear tag and confirmation.
{Linha,  "pnlLinhaBrinco",      "pnlPrincipal", {0, 0, 0, 64}},
{Atalho, "pnlAtalhoBrinco",     "pnlLinhaBrinco", {0, 0, 44, 64}, "F2", 0, 0, ligar<&T::pnlAtalhoBrinco>},
{Painel, "pnlBrinco",           "pnlLinhaBrinco", {48, 0, 564, 64}},
{Titulo, "lblBrinco",           "pnlBrinco", {2, 2, 126, 60}, "Brinco"},
{Painel, "pnlEdtBrinco",        "pnlBrinco", {130, 2, 432, 60}, nullptr, 0, 0, ligar<&T::pnlEdtBrinco>},
{Campo,  "edtBrinco",           "pnlEdtBrinco", {3, 3, 426, 54}, "?", 24, 0, ligar<&T::edtBrinco>},
{Rotulo, "pnlAguardandoBrinco", "pnlBrinco", {130, 2, 432, 60}, "Aguardando Leitura de Brinco ...", 16, Centro | Contorno | Oculto, ligar<&T::pnlAguardandoBrinco>, amarelo, azulMarinho},
{Atalho, "pnlAtalhoConfirma",   "pnlLinhaBrinco", {620, 0, 52, 64}, "F12", 0, 0, ligar<&T::pnlAtalhoConfirma>},
{Botao,  "btnConfirma",         "pnlLinhaBrinco", {676, 0, 316, 64}, "Confirma", 22, SemFoco | Inativo, ligar<&T::btnConfirma>},

// Badge or label, and the RFID identifier.
{Linha,   "pnlLinhaCracha",       "pnlPrincipal", {0, 0, 0, 64}},
{Atalho,  "pnlAtalhoCracha",      "pnlLinhaCracha", {0, 0, 44, 64}, "F4", 0, 0, ligar<&T::pnlAtalhoCracha>},
{Painel,  "pnlCracha",            "pnlLinhaCracha", {48, 0, 420, 64}, nullptr, 0, 0, ligar<&T::pnlCracha>},
{Titulo,  "lblTopoCracha",        "pnlCracha", {2, 2, 126, 60}, "Crachá", 0, 0, ligar<&T::lblTopoCracha>},
{Painel,  "pnlEdtCracha",         "pnlCracha", {130, 2, 288, 60}, nullptr, 0, 0, ligar<&T::pnlEdtCracha>},
{Campo,   "edtCracha",            "pnlEdtCracha", {3, 3, 282, 54}, "?", 24, 0, ligar<&T::edtCracha>, {}, {}, Tela::TamanhoCracha},
{Rotulo,  "pnlAvisoPontoCracha",  "pnlLinhaCracha", {48, 0, 420, 64}, "Exec no Ponto de Ctrl #2", 18, Centro | Contorno | Oculto, ligar<&T::pnlAvisoPontoCracha>, amarelo, vinho},
{Moldura, "pnlRFIDContainer",     "pnlLinhaCracha", {476, 0, 516, 64}, nullptr, 0, 0, ligar<&T::pnlRFIDContainer>},
{Painel,  "pnlRFID",              "pnlRFIDContainer", {0, 0, 516, 64}},
{Titulo,  "lblRFID",              "pnlRFID", {2, 2, 126, 60}, "Identificador RFID"},
{Painel,  "pnlEdtRFID",           "pnlRFID", {130, 2, 384, 60}, nullptr, 0, 0, ligar<&T::pnlEdtRFID>},
{Campo,   "edtIdentificadorRFID", "pnlEdtRFID", {3, 3, 378, 54}, "?", 20, SoLeitura, ligar<&T::edtIdentificadorRFID>, {}, {}, Tela::TamanhoRFID},

// Sex and age. The row is as tall as the age legend's five bands at the readable size.
{Linha,   "pnlLinhaSexoIdade",      "pnlPrincipal", {0, 0, 0, 144}},
{Atalho,  "pnlAtalhoSexo",          "pnlLinhaSexoIdade", {0, 0, 44, 144}, "F5", 0, 0, ligar<&T::pnlAtalhoSexo>},
{Painel,  "pnlSexo",                "pnlLinhaSexoIdade", {48, 0, 344, 144}},
{Titulo,  "lblSexo",                "pnlSexo", {2, 2, 96, 140}, "Sexo"},
{Painel,  "pnlEdtSexo",             "pnlSexo", {100, 38, 80, 68}, nullptr, 0, 0, ligar<&T::pnlEdtSexo>},
{Campo,   "edtSexo",                "pnlEdtSexo", {3, 3, 74, 62}, nullptr, 28, Centro, ligar<&T::edtSexo>, {}, {}, Tela::TamanhoSexo},
{Legenda, "mmLegendaSexo",          "pnlSexo", {186, 38, 154, 68}, "M - Macho\nF - Fêmea", 13},
{Atalho,  "pnlAtalhoIdade",         "pnlLinhaSexoIdade", {400, 0, 44, 144}, "F6", 0, 0, ligar<&T::pnlAtalhoIdade>},
{Painel,  "pnlIdade",               "pnlLinhaSexoIdade", {448, 0, 544, 144}},
{Titulo,  "lblIdade",               "pnlIdade", {2, 2, 96, 140}, "Idade"},
{Painel,  "pnlEdtIdade",            "pnlIdade", {100, 26, 80, 64}, nullptr, 0, 0, ligar<&T::pnlEdtIdade>},
{Campo,   "edtIdade",               "pnlEdtIdade", {3, 3, 74, 58}, nullptr, 26, Centro, ligar<&T::edtIdade>, {}, {}, Tela::TamanhoIdade},
{Rotulo,  "lblDescricaoIdadeMeses", "pnlIdade", {100, 92, 80, 26}, nullptr, 13, Centro, ligar<&T::lblDescricaoIdadeMeses>},
// Read when an age band is keyed: at the readable size too, the five bands whole.
{Legenda, "mmLegendaIdade",         "pnlIdade", {186, 2, 354, 140}, nullptr, 13, Fino, ligar<&T::mmLegendaIdade>},

// Breed and manual disqualification.
{Linha,  "pnlLinhaRaca",              "pnlPrincipal", {0, 0, 0, 64}},
{Atalho, "pnlAtalhoRaca",             "pnlLinhaRaca", {0, 0, 44, 64}, "F7", 0, 0, ligar<&T::pnlAtalhoRaca>},
{Painel, "pnlRaca",                   "pnlLinhaRaca", {48, 0, 544, 64}, nullptr, 0, 0, ligar<&T::pnlRaca>},
{Titulo, "lblRaca",                   "pnlRaca", {2, 2, 96, 60}, "Raça"},
{Painel, "pnlEdtRaca",                "pnlRaca", {100, 8, 440, 48}, nullptr, 0, 0, ligar<&T::pnlEdtRaca>},
{Lista,  "dblkRaca",                  "pnlEdtRaca", {3, 3, 434, 42}, nullptr, 16, 0, ligar<&T::dblkRaca>, {}, {}, 12},
{Atalho, "pnlAtalhoDesclassificacao", "pnlLinhaRaca", {600, 0, 44, 64}, "F8", 0, 0, ligar<&T::pnlAtalhoDesclassificacao>},
{Painel, "pnlDesclassificacao",       "pnlLinhaRaca", {648, 0, 344, 64}},
{Titulo, "lblDesclassificacao",       "pnlDesclassificacao", {2, 1, 340, 23}, "Desclassificação Manual", 13},
{Painel, "pnlEdtDesclassificacao",    "pnlDesclassificacao", {2, 24, 340, 38}, nullptr, 0, 0, ligar<&T::pnlEdtDesclassificacao>},
{Marcas, "dblkDesclassificacao",      "pnlEdtDesclassificacao", {3, 3, 334, 32}, nullptr, 14, 0, ligar<&T::dblkDesclassificacao>},

// Gender and reception stamp.
{Linha,   "pnlGeneroCarimbo",    "pnlPrincipal", {0, 0, 0, 64}, nullptr, 0, 0, ligar<&T::pnlGeneroCarimbo>},
{Moldura, "pnlGeneroContainer",  "pnlGeneroCarimbo", {0, 0, 496, 64}, nullptr, 0, 0, ligar<&T::pnlGeneroContainer>},
{Atalho,  "pnlAtalhoGenero",     "pnlGeneroContainer", {0, 0, 44, 64}, "F9", 0, 0, ligar<&T::pnlAtalhoGenero>},
{Painel,  "pnlGenero",           "pnlGeneroContainer", {48, 0, 444, 64}, nullptr, 0, 0, ligar<&T::pnlGenero>},
{Titulo,  "lblGenero",           "pnlGenero", {2, 2, 96, 60}, "Gênero"},
{Painel,  "pnlEdtGenero",        "pnlGenero", {100, 8, 340, 48}, nullptr, 0, 0, ligar<&T::pnlEdtGenero>},
{Lista,   "DBLkGenero",          "pnlEdtGenero", {3, 3, 334, 42}, nullptr, 16, 0, ligar<&T::DBLkGenero>},
{Moldura, "pnlCarimboContainer", "pnlGeneroCarimbo", {496, 0, 496, 64}, nullptr, 0, 0, ligar<&T::pnlCarimboContainer>},
{Atalho,  "pnlAtalhoCarimbo",    "pnlCarimboContainer", {4, 0, 48, 64}, "F10", 0, 0, ligar<&T::pnlAtalhoCarimbo>},
{Painel,  "pnlCarimbo",          "pnlCarimboContainer", {56, 0, 440, 64}, nullptr, 0, 0, ligar<&T::pnlCarimbo>},
{Titulo,  "lblCarimbo",          "pnlCarimbo", {2, 2, 96, 60}, "Carimbo"},
{Painel,  "pnlEdtCarimbo",       "pnlCarimbo", {100, 8, 336, 48}, nullptr, 0, 0, ligar<&T::pnlEdtCarimbo>},
{Lista,   "dblkCarimbo",         "pnlEdtCarimbo", {3, 3, 330, 42}, nullptr, 16, 0, ligar<&T::dblkCarimbo>},

// Carcass typification and quality.
{Linha,  "pnlTipificacaoQualidade", "pnlPrincipal", {0, 0, 0, 74}, nullptr, 0, 0, ligar<&T::pnlTipificacaoQualidade>},
{Atalho, "pnlAtalhoTipificacao",    "pnlTipificacaoQualidade", {0, 0, 44, 74}, "F1", 0, 0, ligar<&T::pnlAtalhoTipificacao>},
{Painel, "pnlTipificacao",          "pnlTipificacaoQualidade", {48, 0, 444, 74}},
{Titulo, "lblTipificacao",          "pnlTipificacao", {2, 2, 116, 70}, "Tipificação"},
{Painel, "pnlEdtTipificacao",       "pnlTipificacao", {120, 13, 320, 48}},
{Lista,  "DBLkTipificacao",         "pnlEdtTipificacao", {3, 3, 314, 42}, nullptr, 16, 0, ligar<&T::DBLkTipificacao>},
{Atalho, "pnlAtalhoQualidade",      "pnlTipificacaoQualidade", {500, 0, 48, 74}, "F11", 0, 0, ligar<&T::pnlAtalhoQualidade>},
{Painel, "pnlQualidade",            "pnlTipificacaoQualidade", {552, 0, 440, 74}},
{Titulo, "lblQualidade",            "pnlQualidade", {2, 2, 116, 70}, "Qualidade"},
{Painel, "pnlEdtQualidade",         "pnlQualidade", {120, 13, 316, 48}},
{Lista,  "DBLkQualidade",           "pnlEdtQualidade", {3, 3, 310, 42}, nullptr, 16, 0, ligar<&T::DBLkQualidade>},

{Espaco, nullptr, "pnlPrincipal", {}},

// Message lines: read at arm's length, so large light text on a dark panel.
{Linha,  "pnlMensagem",         "pnlPrincipal", {0, 0, 0, 124}, nullptr, 0, Afundado, nullptr, corFundoMensagem, corBranco},
// Two lines: a message and what to do next.
{Rotulo, "lblMensagem",         "pnlMensagem", {6, 2, 980, 72}, nullptr, 22, Centro | Quebra, ligar<&T::lblMensagem>, corFundoMensagem, corBranco},
// Two lines at 12 points: where both labels went, or a service failure.
{Rotulo, "lblMensagemTecnica",  "pnlMensagem", {6, 74, 980, 46}, nullptr, Tela::TamanhoMinimoTecnica, Centro | Quebra, ligar<&T::lblMensagemTecnica>, corFundoMensagem, corTecnicaVermelha},
{Painel, "PanelSequenciaAbate", "pnlMensagem", {700, 4, 286, 60}, nullptr, 0, Oculto, ligar<&T::PanelSequenciaAbate>},
{Titulo, "lblSequenciaAbate",   "PanelSequenciaAbate", {2, 2, 110, 56}, "Segunda via: sequência", 13},
{Numero, "edtSequenciaAbate",   "PanelSequenciaAbate", {114, 6, 168, 48}, nullptr, 20, 0, ligar<&T::edtSequenciaAbate>, corBranco, corAzul},

// Generated sequences of the day.
{Quadro, "pnlSequenciaGerada",    "pnlCorpo", {0, 0, LarguraQuadroSequencias, 0}, nullptr, 0, 0, ligar<&T::pnlSequenciaGerada>},
// Looked up during the line: at the readable size too (see lidoNaLinha).
{Rotulo, "lblSequenciasGeradas",  "pnlSequenciaGerada", {}, "Sequências Geradas", 13, Centro, nullptr, azulMarinho, corBranco},
{Grade,  "gridSequenciasGeradas", "pnlSequenciaGerada", {}, nullptr, 13, Fino | SemFoco, ligar<&T::gridSequenciasGeradas>},
// The status area under them (shown without the sequences too): the service's state and what
// runs here, at the readable size and whole (they wrap), where the toolbar's row has no room.
{Rotulo, "lblEstadoServico",      "pnlSequenciaGerada", {}, nullptr, 13, Centro | Quebra | Preenchido, ligar<&T::lblEstadoServico>},
{Rotulo, "lblIdentificacao",      "pnlSequenciaGerada", {}, nullptr, 13, Quebra | Fino, ligar<&T::lblIdentificacao>},
    };
    // clang-format on

    QHash<QString, QWidget*> criados{{QStringLiteral("ToolBar1"), ToolBar1}};
    QWidget* anterior = nullptr; // the toolbar's last control
    for (const Item& it : itens) {
        QWidget* pai = it.pai ? criados.value(QString::fromLatin1(it.pai)) : this;
        Q_ASSERT(pai);
        auto* caixa = qobject_cast<QBoxLayout*>(pai->layout());
        const QString nome = QString::fromLatin1(it.nome);
        QWidget* w = nullptr;
        switch (it.tipo) {
        case BotaoBarra:
            w = addToolButton(nome, texto(it.texto), it.tag, texto(it.dica));
            break;
        case SeparadorBarra: {
            auto* b = new QToolButton(pai);
            b->setAutoRaise(true);
            w = b;
            break;
        }
        case LedBarra:
            w = new ComLed(pai);
            break;
        case RotuloBarra:
        case Titulo:
        case Rotulo:
            w = new QLabel(texto(it.texto), pai);
            break;
        case Corpo: {
            w = new QWidget(pai);
            auto* l = new QHBoxLayout(w);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            clientLayout()->addWidget(w, 1);
            break;
        }
        case Coluna:
        case Quadro: {
            w = it.tipo == Coluna ? new QWidget(pai) : new QFrame(pai);
            w->setFixedWidth(it.r.width());
            auto* l = new QVBoxLayout(w);
            if (it.tipo == Coluna) {
                l->setContentsMargins(4, 4, 4, 4);
                l->setSpacing(4);
            } else {
                l->setContentsMargins(2, 4, 4, 4);
                l->setSpacing(0);
            }
            break;
        }
        case Linha:
            w = new QFrame(pai);
            w->setFixedHeight(it.r.height());
            break;
        case Espaco:
            caixa->addStretch(1);
            continue;
        case Moldura:
        case Painel:
            w = new QFrame(pai);
            break;
        case Atalho: {
            auto* l = new QLabel(texto(it.texto), pai);
            l->setAlignment(Qt::AlignCenter);
            w = l;
            break;
        }
        case Campo:
            w = new QLineEdit(texto(it.texto), pai);
            break;
        case Lista:
            w = new QComboBox(pai);
            break;
        case Marcas:
            w = new TCheckLista(pai);
            break;
        case Legenda: {
            auto* m = new QPlainTextEdit(pai);
            m->setReadOnly(true);
            m->setFocusPolicy(Qt::NoFocus);
            w = m;
            break;
        }
        case Data: {
            auto* d = new QDateEdit(pai);
            d->setDisplayFormat(ShortDateFormat);
            d->setButtonSymbols(QAbstractSpinBox::NoButtons);
            w = d;
            break;
        }
        case Botao: {
            auto* b = new QPushButton(texto(it.texto), pai);
            b->setAutoDefault(false);
            b->setDefault(false);
            w = b;
            break;
        }
        case Numero: {
            auto* n = new TNumEdit(pai);
            n->setDecimals(0);
            w = n;
            break;
        }
        case Grade: {
            auto* g = new QTableWidget(0, int(std::size(colunasSequencias)), pai);
            QStringList titulos;
            for (const auto& c : colunasSequencias)
                titulos << texto(c.titulo);
            g->setHorizontalHeaderLabels(titulos);
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
            g->setSelectionBehavior(QAbstractItemView::SelectRows);
            g->verticalHeader()->hide();
            g->horizontalHeader()->setStretchLastSection(true);
            w = g;
            break;
        }
        }
        w->setObjectName(nome);
        criados.insert(nome, w);
        if (it.tag >= 0 && it.tipo != BotaoBarra) w->setProperty("Tag", it.tag);

        // Where it goes: a toolbar slot, a box of its parent, or its designed geometry.
        if (it.tipo == BotaoBarra) {
        } else if (pai == ToolBar1) {
            int x = it.r.x();
            if (x == NoTag) x = Template_Separator1->width() + it.tag * ToolButtonWidth;
            if (x == AposAnterior) x = anterior->x() + anterior->width();
            w->setGeometry(x, it.r.y(), it.r.width(), it.r.height());
        } else if (it.tipo == Corpo) {
        } else if (caixa) {
            caixa->addWidget(w);
        } else {
            w->setGeometry(it.r);
        }
        if (pai == ToolBar1) anterior = w;

        // How it looks.
        auto* quadro = qobject_cast<QFrame*>(w);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (it.opcoes & Centro || it.tipo == Titulo) l->setAlignment(Qt::AlignCenter);
            if (it.opcoes & Quebra || it.tipo == Titulo) l->setWordWrap(true);
        }
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (it.maximo > 0) e->setMaxLength(it.maximo);
            if (it.opcoes & Centro) e->setAlignment(Qt::AlignCenter);
            if (it.opcoes & SoLeitura) e->setReadOnly(true);
        }
        if (auto* c = qobject_cast<QComboBox*>(w); c && it.maximo > 0) c->setMaxVisibleItems(it.maximo);
        if (auto* d = qobject_cast<QDateEdit*>(w); d && it.opcoes & SoLeitura) d->setReadOnly(true);
        if (it.tipo == Atalho || it.tipo == Painel) {
            quadro->setFrameShape(QFrame::Panel);
            quadro->setFrameShadow(QFrame::Raised);
        } else if (it.opcoes & (Contorno | Afundado)) {
            quadro->setFrameShape(QFrame::Panel);
            if (it.opcoes & Afundado) quadro->setFrameShadow(QFrame::Sunken);
        }
        const int pontos = it.pontos > 0 ? it.pontos : it.tipo == Atalho ? 16 : it.tipo == Titulo ? 14 : 0;
        if (pontos > 0) w->setFont(fonte(this, pontos, !(it.opcoes & Fino)));
        if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && it.texto) m->setPlainText(texto(it.texto));
        if (it.tipo == Atalho) pintar(w, corAtalho, Qt::black);
        if (it.tipo == Painel) pintar(w, corFace, corAzul);
        if (it.fundo.isValid()) pintar(w, it.fundo, it.cor);
        if (it.opcoes & Preenchido) w->setAutoFillBackground(true);
        if (it.opcoes & SemFoco) w->setFocusPolicy(Qt::NoFocus);
        if (it.opcoes & Inativo) w->setEnabled(false);
        if (it.opcoes & Oculto) w->hide();
        if (it.membro) it.membro(*this, w);
    }
    // The grid takes the column's height; the status lines below it only what their text needs.
    if (auto* caixa = qobject_cast<QBoxLayout*>(pnlSequenciaGerada->layout()))
        caixa->setStretchFactor(gridSequenciasGeradas, 1);
    for (QLabel* l : {lblEstadoServico, lblIdentificacao})
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    lblEstadoServico->setMargin(3);

    // The toolbar's captions at the readable size, each whole on the one row.
    const QFont fonteBarra = fonte(this, 13, true); // 17 px at 96 dpi, never less when scaled
    for (QToolButton* b : ToolBar1->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        b->setFont(fonteBarra);
    organizarBarra();

    for (int i = 0; i < int(std::size(colunasSequencias)); ++i)
        gridSequenciasGeradas->setColumnWidth(i, colunasSequencias[i].largura);
    ajustarLinhasGrade();
    // An empty second-copy field asks for the sequence instead of showing a 0.
    edtSequenciaAbate->setPlaceholderText(QStringLiteral("nº + Enter"));

    TimerLimpaMensagem = new QTimer(this);
    TimerLimpaMensagem->setObjectName(QStringLiteral("TimerLimpaMensagem"));
    TimerLimpaMensagem->setSingleShot(true);
    TimerLimpaMensagem->setTimerType(Qt::PreciseTimer);
    TimerEstadoServico = new QTimer(this);
    TimerEstadoServico->setObjectName(QStringLiteral("TimerEstadoServico"));
    TimerEstadoServico->setInterval(1000);
}

void TF_PontoControleRastreabilidade1::organizarBarra() {
    const int altura = ToolBar1->maximumHeight(); // fixed, scaled with the screen
    for (QWidget* w : ToolBar1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* b = qobject_cast<QToolButton*>(w);
        if (b && !b->text().isEmpty()) {
            QString t = b->text();
            t.remove(QLatin1Char('&'));
            b->setGeometry(b->x(), 0, QFontMetrics(b->font()).horizontalAdvance(t) + 14, altura);
        } else if (w->height() < altura) {
            w->move(w->x(), (altura - w->height()) / 2); // the lamps, centred on the row
        } else {
            w->resize(w->width(), altura);
        }
    }
    OrganizaToolBar(ToolBar1);
}

int TF_PontoControleRastreabilidade1::larguraBarra() const {
    int direita = 0;
    for (QWidget* w : ToolBar1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && w->property("Tag").isValid())
            direita = std::max(direita, w->geometry().right() + 1);
    return direita;
}
