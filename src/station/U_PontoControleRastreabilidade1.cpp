#include "station/U_PontoControleRastreabilidade1.h"

#include "forms/Dialogs.h"
#include "forms/NumEdit.h"
#include "module/Falhas.h"
#include "module/Formats.h"
#include "shared/ComDataPacket.h"
#include "shared/ComLed.h"
#include "shared/ComPort.h"
#include "shared/RotinasGerais.h"
#include "shared/RotinasTela.h"
#include "station/U_PontoControleRastreabilidade1Controles.h"
#include "station/U_PontoControleRastreabilidade1Dialogos.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QFont fonte(const QWidget* w, int pontos, bool negrito = true) {
    QFont f = w->font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

QWidget* linha(QWidget* parent, QVBoxLayout* lay, const QString& nome, int altura) {
    auto* w = new QFrame(parent);
    w->setObjectName(nome);
    w->setFixedHeight(altura);
    lay->addWidget(w);
    return w;
}
} // namespace

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(QWidget* parent)
    : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_PontoControleRastreabilidade1"));
    setWindowTitle(QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
    criarControles();
    dialogos = std::make_unique<Dialogos>(*this);
    etiquetas = std::make_unique<Etiquetas>(*this);
    modelo = std::make_unique<DialogoEstacao>(*dialogos, *etiquetas);
    ComLed1->setComPort(modelo->portaLeitor());
    ComLedRFID->setComPort(modelo->ComPortRFID());
    conectar();
    // The readers' set-up warnings as message boxes.
    InstalarAvisosPerifericoNaTela();
    // The station's context menu has no shortcuts: the function keys belong to the dialogue.
    Localizar->setShortcut(QKeySequence());
    LimparFiltro->setShortcut(QKeySequence());
    Sair1->setShortcut(QKeySequence());
    Sair1->setText(QStringLiteral("Sair"));

    for (QWidget* w : {static_cast<QWidget*>(pnlGeneroContainer), static_cast<QWidget*>(pnlGenero),
                       static_cast<QWidget*>(pnlEdtGenero), static_cast<QWidget*>(DBLkGenero),
                       static_cast<QWidget*>(pnlCarimboContainer), static_cast<QWidget*>(pnlAtalhoCarimbo),
                       static_cast<QWidget*>(pnlCarimbo), static_cast<QWidget*>(pnlEdtCarimbo),
                       static_cast<QWidget*>(dblkCarimbo), static_cast<QWidget*>(pnlCracha),
                       static_cast<QWidget*>(pnlEdtCracha), static_cast<QWidget*>(edtCracha),
                       static_cast<QWidget*>(pnlAvisoPontoCracha)})
        geometriaProjeto.insert(w, w->geometry());
    setFixedSize(LarguraPrincipal, AlturaComClassificacao);
}

TF_PontoControleRastreabilidade1::~TF_PontoControleRastreabilidade1() {
    // The model's ports go before the lamps that watch them.
    ComLed1->setComPort(nullptr);
    ComLedRFID->setComPort(nullptr);
    // Events that reach the screen while its controls go find no dialogue.
    modelo.reset();
}

QLabel* TF_PontoControleRastreabilidade1::criarAtalho(QWidget* parent, const QString& nome,
                                                      const QString& texto, const QRect& r) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setFont(fonte(this, 16));
    pintar(l, corAtalho, Qt::black);
    return l;
}

QFrame* TF_PontoControleRastreabilidade1::criarPainel(QWidget* parent, const QString& nome, const QRect& r) {
    auto* p = new QFrame(parent);
    p->setObjectName(nome);
    p->setGeometry(r);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    pintar(p, corFace, corAzul);
    return p;
}

QLabel* TF_PontoControleRastreabilidade1::criarTitulo(QWidget* parent, const QString& nome,
                                                      const QString& texto, const QRect& r) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFont(fonte(this, 14));
    return l;
}

void TF_PontoControleRastreabilidade1::criarControles() {
    // Toolbar, in Tag order (OrganizaToolBar lays them out at show).
    btnLeitorRFID = addToolButton(QStringLiteral("btnLeitorRFID"), QStringLiteral("Leitor RFID"), 1);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setProperty("Tag", 1);
    ToolButton1->setEnabled(false);
    ToolButton1->setAutoRaise(true);
    ToolButton1->setFocusPolicy(Qt::NoFocus);
    ToolButton1->setGeometry(0, 0, 8, ToolButtonHeight);
    SpeedButton1 = addToolButton(QStringLiteral("SpeedButton1"), QStringLiteral("Leitor CodBar"), 2);
    SpeedButton2 = addToolButton(QStringLiteral("SpeedButton2"), QStringLiteral("Segunda Via"), 3,
                                 QStringLiteral("Emitir segunda Via"));
    B_UltimaEtiqueta = addToolButton(QStringLiteral("B_UltimaEtiqueta"), QStringLiteral("Ultima Etiqueta"), 4,
                                     QStringLiteral("Emitir Última Etiqueta"));
    B_Impressora = addToolButton(QStringLiteral("B_Impressora"), QStringLiteral("Impressora"), 5,
                                 QStringLiteral("Configurar Impressora"));
    B_CarregarGRF = addToolButton(QStringLiteral("B_CarregarGRF"), QStringLiteral("Carregar GRF"), 6,
                                  QStringLiteral("Carregar Arquivos GRF"));
    ComLed1 = new ComLed(ToolBar1);
    ComLed1->setObjectName(QStringLiteral("ComLed1"));
    ComLed1->setProperty("Tag", 9);
    ComLed1->setGeometry(Template_Separator1->width() + 9 * ToolButtonWidth, 0, 26, ToolButtonHeight);
    ComLedRFID = new ComLed(ToolBar1);
    ComLedRFID->setObjectName(QStringLiteral("ComLedRFID"));
    ComLedRFID->setProperty("Tag", 10);
    ComLedRFID->setGeometry(ComLed1->x() + ComLed1->width(), 0, 26, ToolButtonHeight);
    lblEstadoServico = new QLabel(ToolBar1);
    lblEstadoServico->setObjectName(QStringLiteral("lblEstadoServico"));
    lblEstadoServico->setProperty("Tag", 11);
    lblEstadoServico->setFont(fonte(this, 11));
    lblEstadoServico->setAlignment(Qt::AlignCenter);
    lblEstadoServico->setAutoFillBackground(true);
    lblEstadoServico->setGeometry(ComLedRFID->x() + ComLedRFID->width(), 3, 300, ToolButtonHeight - 6);

    // Body: the station on the left, the generated sequences on the right.
    pnlCorpo = new QWidget(this);
    pnlCorpo->setObjectName(QStringLiteral("pnlCorpo"));
    auto* corpo = new QHBoxLayout(pnlCorpo);
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    clientLayout()->addWidget(pnlCorpo, 1);

    pnlPrincipal = new QWidget(pnlCorpo);
    pnlPrincipal->setObjectName(QStringLiteral("pnlPrincipal"));
    pnlPrincipal->setFixedWidth(LarguraPrincipal);
    corpo->addWidget(pnlPrincipal);
    auto* col = new QVBoxLayout(pnlPrincipal);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(4);

    // Lot row.
    QWidget* rLote = linha(pnlPrincipal, col, QStringLiteral("pnlLinhaLote"), 96);
    pnlAtalhoLote =
        criarAtalho(rLote, QStringLiteral("pnlAtalhoLote"), QStringLiteral("F3"), QRect(0, 0, 44, 96));
    pnlLote = criarPainel(rLote, QStringLiteral("pnlLote"), QRect(48, 0, 944, 96));
    auto tituloLote = [this](const QString& nome, const QString& texto, int x, int w) {
        QLabel* t = criarTitulo(pnlLote, nome, texto, QRect(x, 2, w, 24));
        pintar(t, QColor(0, 0, 128), corBranco);
        return t;
    };
    auto valorLote = [this](const QString& nome, int x, int w) {
        auto* v = new QLabel(QStringLiteral("?"), pnlLote);
        v->setObjectName(nome);
        v->setGeometry(x, 26, w, 68);
        v->setAlignment(Qt::AlignCenter);
        v->setFont(fonte(this, 30));
        pintar(v, corBranco, corAzul);
        return v;
    };
    lblTituloLote = tituloLote(QStringLiteral("lblTituloLote"), QStringLiteral("Seq. Lote"), 2, 170);
    lblDescricaoLote = valorLote(QStringLiteral("lblDescricaoLote"), 2, 170);
    lblTituloQtd = tituloLote(QStringLiteral("lblTituloQtd"), QStringLiteral("Quantidade"), 176, 230);
    lblDescricaoQtd = valorLote(QStringLiteral("lblDescricaoQtd"), 176, 230);
    lblTituloDestino =
        tituloLote(QStringLiteral("lblTituloDestino"), QStringLiteral("Habilitação"), 410, 170);
    lblDescricaoDestino = valorLote(QStringLiteral("lblDescricaoDestino"), 410, 170);
    lblTituloSeqAbate =
        tituloLote(QStringLiteral("lblTituloSeqAbate"), QStringLiteral("Seq. Abate"), 584, 170);
    lblDescricaoSeqAbate = valorLote(QStringLiteral("lblDescricaoSeqAbate"), 584, 170);
    lblTituloDataAbate =
        tituloLote(QStringLiteral("lblTituloDataAbate"), QStringLiteral("Data Abate"), 758, 182);
    edtDataAbate = new QDateEdit(pnlLote);
    edtDataAbate->setObjectName(QStringLiteral("edtDataAbate"));
    edtDataAbate->setGeometry(758, 28, 182, 34);
    edtDataAbate->setDisplayFormat(ShortDateFormat);
    edtDataAbate->setReadOnly(true);
    edtDataAbate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtDataAbate->setFocusPolicy(Qt::NoFocus);
    edtDataAbate->setFont(fonte(this, 16));
    pnlEtiquetaCouro = new QLabel(QStringLiteral("Impressão Etiqueta Couro Ativa"), pnlLote);
    pnlEtiquetaCouro->setObjectName(QStringLiteral("pnlEtiquetaCouro"));
    pnlEtiquetaCouro->setGeometry(758, 64, 182, 30);
    pnlEtiquetaCouro->setAlignment(Qt::AlignCenter);
    pnlEtiquetaCouro->setWordWrap(true);
    pnlEtiquetaCouro->setFont(fonte(this, 9));
    pintar(pnlEtiquetaCouro, QColor(255, 165, 0), Qt::black);
    pnlEtiquetaCouro->hide();

    // Ear tag and confirmation.
    QWidget* rBrinco = linha(pnlPrincipal, col, QStringLiteral("pnlLinhaBrinco"), 64);
    pnlAtalhoBrinco =
        criarAtalho(rBrinco, QStringLiteral("pnlAtalhoBrinco"), QStringLiteral("F2"), QRect(0, 0, 44, 64));
    pnlBrinco = criarPainel(rBrinco, QStringLiteral("pnlBrinco"), QRect(48, 0, 564, 64));
    lblBrinco =
        criarTitulo(pnlBrinco, QStringLiteral("lblBrinco"), QStringLiteral("Brinco"), QRect(2, 2, 126, 60));
    pnlEdtBrinco = criarPainel(pnlBrinco, QStringLiteral("pnlEdtBrinco"), QRect(130, 2, 432, 60));
    edtBrinco = new QLineEdit(QStringLiteral("?"), pnlEdtBrinco);
    edtBrinco->setObjectName(QStringLiteral("edtBrinco"));
    edtBrinco->setGeometry(3, 3, 426, 54);
    edtBrinco->setFont(fonte(this, 24));
    pnlAguardandoBrinco = new QLabel(QStringLiteral("Aguardando Leitura de Brinco ..."), pnlBrinco);
    pnlAguardandoBrinco->setObjectName(QStringLiteral("pnlAguardandoBrinco"));
    pnlAguardandoBrinco->setGeometry(pnlEdtBrinco->geometry());
    pnlAguardandoBrinco->setAlignment(Qt::AlignCenter);
    pnlAguardandoBrinco->setFont(fonte(this, 16));
    pnlAguardandoBrinco->setFrameShape(QFrame::Panel);
    pintar(pnlAguardandoBrinco, QColor(255, 255, 192), QColor(0, 0, 128));
    pnlAguardandoBrinco->hide();

    pnlAtalhoConfirma = criarAtalho(rBrinco, QStringLiteral("pnlAtalhoConfirma"), QStringLiteral("F12"),
                                    QRect(620, 0, 52, 64));
    btnConfirma = new QPushButton(QStringLiteral("Confirma"), rBrinco);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setGeometry(676, 0, 316, 64);
    btnConfirma->setFont(fonte(this, 22));
    btnConfirma->setAutoDefault(false);
    btnConfirma->setDefault(false);
    btnConfirma->setFocusPolicy(Qt::NoFocus);
    btnConfirma->setEnabled(false);

    // Badge or label, and the RFID identifier.
    QWidget* rCracha = linha(pnlPrincipal, col, QStringLiteral("pnlLinhaCracha"), 64);
    pnlAtalhoCracha =
        criarAtalho(rCracha, QStringLiteral("pnlAtalhoCracha"), QStringLiteral("F4"), QRect(0, 0, 44, 64));
    pnlCracha = criarPainel(rCracha, QStringLiteral("pnlCracha"), QRect(48, 0, 420, 64));
    lblTopoCracha = criarTitulo(pnlCracha, QStringLiteral("lblTopoCracha"), QStringLiteral("Crachá"),
                                QRect(2, 2, 126, 60));
    pnlEdtCracha = criarPainel(pnlCracha, QStringLiteral("pnlEdtCracha"), QRect(130, 2, 288, 60));
    edtCracha = new QLineEdit(QStringLiteral("?"), pnlEdtCracha);
    edtCracha->setObjectName(QStringLiteral("edtCracha"));
    edtCracha->setGeometry(3, 3, 282, 54);
    edtCracha->setFont(fonte(this, 24));
    edtCracha->setMaxLength(Tela::TamanhoCracha);
    pnlAvisoPontoCracha = new QLabel(QStringLiteral("Exec no Ponto de Ctrl #2"), rCracha);
    pnlAvisoPontoCracha->setObjectName(QStringLiteral("pnlAvisoPontoCracha"));
    pnlAvisoPontoCracha->setGeometry(pnlCracha->geometry());
    pnlAvisoPontoCracha->setAlignment(Qt::AlignCenter);
    pnlAvisoPontoCracha->setFont(fonte(this, 18));
    pnlAvisoPontoCracha->setFrameShape(QFrame::Panel);
    pintar(pnlAvisoPontoCracha, QColor(255, 255, 192), QColor(128, 0, 0));
    pnlAvisoPontoCracha->hide();

    pnlRFIDContainer = new QFrame(rCracha);
    pnlRFIDContainer->setObjectName(QStringLiteral("pnlRFIDContainer"));
    pnlRFIDContainer->setGeometry(476, 0, 516, 64);
    pnlRFID = criarPainel(pnlRFIDContainer, QStringLiteral("pnlRFID"), QRect(0, 0, 516, 64));
    lblRFID = criarTitulo(pnlRFID, QStringLiteral("lblRFID"), QStringLiteral("Identificador RFID"),
                          QRect(2, 2, 126, 60));
    pnlEdtRFID = criarPainel(pnlRFID, QStringLiteral("pnlEdtRFID"), QRect(130, 2, 384, 60));
    edtIdentificadorRFID = new QLineEdit(QStringLiteral("?"), pnlEdtRFID);
    edtIdentificadorRFID->setObjectName(QStringLiteral("edtIdentificadorRFID"));
    edtIdentificadorRFID->setGeometry(3, 3, 378, 54);
    edtIdentificadorRFID->setFont(fonte(this, 20));
    edtIdentificadorRFID->setReadOnly(true);
    edtIdentificadorRFID->setMaxLength(Tela::TamanhoRFID);

    // Sex and age.
    QWidget* rSexo = linha(pnlPrincipal, col, QStringLiteral("pnlLinhaSexoIdade"), 96);
    pnlAtalhoSexo =
        criarAtalho(rSexo, QStringLiteral("pnlAtalhoSexo"), QStringLiteral("F5"), QRect(0, 0, 44, 96));
    pnlSexo = criarPainel(rSexo, QStringLiteral("pnlSexo"), QRect(48, 0, 344, 96));
    lblSexo = criarTitulo(pnlSexo, QStringLiteral("lblSexo"), QStringLiteral("Sexo"), QRect(2, 2, 96, 92));
    pnlEdtSexo = criarPainel(pnlSexo, QStringLiteral("pnlEdtSexo"), QRect(100, 14, 80, 68));
    edtSexo = new QLineEdit(pnlEdtSexo);
    edtSexo->setObjectName(QStringLiteral("edtSexo"));
    edtSexo->setGeometry(3, 3, 74, 62);
    edtSexo->setFont(fonte(this, 28));
    edtSexo->setMaxLength(Tela::TamanhoSexo);
    edtSexo->setAlignment(Qt::AlignCenter);
    mmLegendaSexo = new QPlainTextEdit(pnlSexo);
    mmLegendaSexo->setObjectName(QStringLiteral("mmLegendaSexo"));
    mmLegendaSexo->setGeometry(186, 14, 154, 68);
    mmLegendaSexo->setReadOnly(true);
    mmLegendaSexo->setFocusPolicy(Qt::NoFocus);
    mmLegendaSexo->setFont(fonte(this, 12));
    mmLegendaSexo->setPlainText(QStringLiteral("M - Macho\nF - Fêmea"));

    pnlAtalhoIdade =
        criarAtalho(rSexo, QStringLiteral("pnlAtalhoIdade"), QStringLiteral("F6"), QRect(400, 0, 44, 96));
    pnlIdade = criarPainel(rSexo, QStringLiteral("pnlIdade"), QRect(448, 0, 544, 96));
    lblIdade =
        criarTitulo(pnlIdade, QStringLiteral("lblIdade"), QStringLiteral("Idade"), QRect(2, 2, 96, 92));
    pnlEdtIdade = criarPainel(pnlIdade, QStringLiteral("pnlEdtIdade"), QRect(100, 2, 80, 64));
    edtIdade = new QLineEdit(pnlEdtIdade);
    edtIdade->setObjectName(QStringLiteral("edtIdade"));
    edtIdade->setGeometry(3, 3, 74, 58);
    edtIdade->setFont(fonte(this, 26));
    edtIdade->setMaxLength(Tela::TamanhoIdade);
    edtIdade->setAlignment(Qt::AlignCenter);
    lblDescricaoIdadeMeses = new QLabel(pnlIdade);
    lblDescricaoIdadeMeses->setObjectName(QStringLiteral("lblDescricaoIdadeMeses"));
    lblDescricaoIdadeMeses->setGeometry(100, 68, 80, 26);
    lblDescricaoIdadeMeses->setAlignment(Qt::AlignCenter);
    lblDescricaoIdadeMeses->setFont(fonte(this, 12));
    mmLegendaIdade = new QPlainTextEdit(pnlIdade);
    mmLegendaIdade->setObjectName(QStringLiteral("mmLegendaIdade"));
    mmLegendaIdade->setGeometry(186, 2, 354, 92);
    mmLegendaIdade->setReadOnly(true);
    mmLegendaIdade->setFocusPolicy(Qt::NoFocus);
    mmLegendaIdade->setFont(fonte(this, 10, false));

    // Breed and manual disqualification.
    QWidget* rRaca = linha(pnlPrincipal, col, QStringLiteral("pnlLinhaRaca"), 64);
    pnlAtalhoRaca =
        criarAtalho(rRaca, QStringLiteral("pnlAtalhoRaca"), QStringLiteral("F7"), QRect(0, 0, 44, 64));
    pnlRaca = criarPainel(rRaca, QStringLiteral("pnlRaca"), QRect(48, 0, 544, 64));
    lblRaca = criarTitulo(pnlRaca, QStringLiteral("lblRaca"), QStringLiteral("Raça"), QRect(2, 2, 96, 60));
    pnlEdtRaca = criarPainel(pnlRaca, QStringLiteral("pnlEdtRaca"), QRect(100, 8, 440, 48));
    dblkRaca = new QComboBox(pnlEdtRaca);
    dblkRaca->setObjectName(QStringLiteral("dblkRaca"));
    dblkRaca->setGeometry(3, 3, 434, 42);
    dblkRaca->setFont(fonte(this, 16));
    dblkRaca->setMaxVisibleItems(12);

    pnlAtalhoDesclassificacao = criarAtalho(rRaca, QStringLiteral("pnlAtalhoDesclassificacao"),
                                            QStringLiteral("F8"), QRect(600, 0, 44, 64));
    pnlDesclassificacao = criarPainel(rRaca, QStringLiteral("pnlDesclassificacao"), QRect(648, 0, 344, 64));
    lblDesclassificacao = criarTitulo(pnlDesclassificacao, QStringLiteral("lblDesclassificacao"),
                                      QStringLiteral("Desclassificação Manual"), QRect(2, 1, 340, 20));
    lblDesclassificacao->setFont(fonte(this, 11));
    pnlEdtDesclassificacao =
        criarPainel(pnlDesclassificacao, QStringLiteral("pnlEdtDesclassificacao"), QRect(2, 21, 340, 41));
    dblkDesclassificacao = new TCheckLista(pnlEdtDesclassificacao);
    dblkDesclassificacao->setObjectName(QStringLiteral("dblkDesclassificacao"));
    dblkDesclassificacao->setGeometry(3, 3, 334, 35);
    dblkDesclassificacao->setFont(fonte(this, 14));

    // Gender and reception stamp.
    pnlGeneroCarimbo = static_cast<QFrame*>(linha(pnlPrincipal, col, QStringLiteral("pnlGeneroCarimbo"), 64));
    pnlGeneroContainer = new QFrame(pnlGeneroCarimbo);
    pnlGeneroContainer->setObjectName(QStringLiteral("pnlGeneroContainer"));
    pnlGeneroContainer->setGeometry(0, 0, 496, 64);
    pnlAtalhoGenero = criarAtalho(pnlGeneroContainer, QStringLiteral("pnlAtalhoGenero"), QStringLiteral("F9"),
                                  QRect(0, 0, 44, 64));
    pnlGenero = criarPainel(pnlGeneroContainer, QStringLiteral("pnlGenero"), QRect(48, 0, 444, 64));
    lblGenero =
        criarTitulo(pnlGenero, QStringLiteral("lblGenero"), QStringLiteral("Gênero"), QRect(2, 2, 96, 60));
    pnlEdtGenero = criarPainel(pnlGenero, QStringLiteral("pnlEdtGenero"), QRect(100, 8, 340, 48));
    DBLkGenero = new QComboBox(pnlEdtGenero);
    DBLkGenero->setObjectName(QStringLiteral("DBLkGenero"));
    DBLkGenero->setGeometry(3, 3, 334, 42);
    DBLkGenero->setFont(fonte(this, 16));

    pnlCarimboContainer = new QFrame(pnlGeneroCarimbo);
    pnlCarimboContainer->setObjectName(QStringLiteral("pnlCarimboContainer"));
    pnlCarimboContainer->setGeometry(496, 0, 496, 64);
    pnlAtalhoCarimbo = criarAtalho(pnlCarimboContainer, QStringLiteral("pnlAtalhoCarimbo"),
                                   QStringLiteral("F10"), QRect(4, 0, 48, 64));
    pnlCarimbo = criarPainel(pnlCarimboContainer, QStringLiteral("pnlCarimbo"), QRect(56, 0, 440, 64));
    lblCarimbo =
        criarTitulo(pnlCarimbo, QStringLiteral("lblCarimbo"), QStringLiteral("Carimbo"), QRect(2, 2, 96, 60));
    pnlEdtCarimbo = criarPainel(pnlCarimbo, QStringLiteral("pnlEdtCarimbo"), QRect(100, 8, 336, 48));
    dblkCarimbo = new QComboBox(pnlEdtCarimbo);
    dblkCarimbo->setObjectName(QStringLiteral("dblkCarimbo"));
    dblkCarimbo->setGeometry(3, 3, 330, 42);
    dblkCarimbo->setFont(fonte(this, 16));

    // Carcass typification and quality.
    pnlTipificacaoQualidade =
        static_cast<QFrame*>(linha(pnlPrincipal, col, QStringLiteral("pnlTipificacaoQualidade"), 74));
    pnlAtalhoTipificacao = criarAtalho(pnlTipificacaoQualidade, QStringLiteral("pnlAtalhoTipificacao"),
                                       QStringLiteral("F1"), QRect(0, 0, 44, 74));
    pnlTipificacao =
        criarPainel(pnlTipificacaoQualidade, QStringLiteral("pnlTipificacao"), QRect(48, 0, 444, 74));
    lblTipificacao = criarTitulo(pnlTipificacao, QStringLiteral("lblTipificacao"),
                                 QStringLiteral("Tipificação"), QRect(2, 2, 116, 70));
    pnlEdtTipificacao =
        criarPainel(pnlTipificacao, QStringLiteral("pnlEdtTipificacao"), QRect(120, 13, 320, 48));
    DBLkTipificacao = new QComboBox(pnlEdtTipificacao);
    DBLkTipificacao->setObjectName(QStringLiteral("DBLkTipificacao"));
    DBLkTipificacao->setGeometry(3, 3, 314, 42);
    DBLkTipificacao->setFont(fonte(this, 16));
    pnlAtalhoQualidade = criarAtalho(pnlTipificacaoQualidade, QStringLiteral("pnlAtalhoQualidade"),
                                     QStringLiteral("F11"), QRect(500, 0, 48, 74));
    pnlQualidade =
        criarPainel(pnlTipificacaoQualidade, QStringLiteral("pnlQualidade"), QRect(552, 0, 440, 74));
    lblQualidade = criarTitulo(pnlQualidade, QStringLiteral("lblQualidade"), QStringLiteral("Qualidade"),
                               QRect(2, 2, 116, 70));
    pnlEdtQualidade = criarPainel(pnlQualidade, QStringLiteral("pnlEdtQualidade"), QRect(120, 13, 316, 48));
    DBLkQualidade = new QComboBox(pnlEdtQualidade);
    DBLkQualidade->setObjectName(QStringLiteral("DBLkQualidade"));
    DBLkQualidade->setGeometry(3, 3, 310, 42);
    DBLkQualidade->setFont(fonte(this, 16));

    col->addStretch(1);

    // Message lines: read at arm's length, so large white or red on grey.
    pnlMensagem = static_cast<QFrame*>(linha(pnlPrincipal, col, QStringLiteral("pnlMensagem"), 100));
    pnlMensagem->setFrameShape(QFrame::Panel);
    pnlMensagem->setFrameShadow(QFrame::Sunken);
    pintar(pnlMensagem, corCinzaMensagem, corBranco);
    lblMensagem = new QLabel(pnlMensagem);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setGeometry(6, 2, 980, 66); // two lines: a message and what to do next
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    lblMensagem->setFont(fonte(this, 22));
    pintar(lblMensagem, corCinzaMensagem, corBranco);
    lblMensagemTecnica = new QLabel(pnlMensagem);
    lblMensagemTecnica->setObjectName(QStringLiteral("lblMensagemTecnica"));
    lblMensagemTecnica->setGeometry(6, 68, 980, 30);
    lblMensagemTecnica->setAlignment(Qt::AlignCenter);
    lblMensagemTecnica->setWordWrap(true);
    lblMensagemTecnica->setFont(fonte(this, 9));
    pintar(lblMensagemTecnica, corCinzaMensagem, corVermelho);

    PanelSequenciaAbate =
        criarPainel(pnlMensagem, QStringLiteral("PanelSequenciaAbate"), QRect(700, 4, 286, 60));
    auto* lblSeq = criarTitulo(PanelSequenciaAbate, QStringLiteral("lblSequenciaAbate"),
                               QStringLiteral("Sequência"), QRect(2, 2, 110, 56));
    lblSeq->setFont(fonte(this, 12));
    edtSequenciaAbate = new TNumEdit(PanelSequenciaAbate);
    edtSequenciaAbate->setObjectName(QStringLiteral("edtSequenciaAbate"));
    edtSequenciaAbate->setGeometry(114, 6, 168, 48);
    edtSequenciaAbate->setFont(fonte(this, 20));
    edtSequenciaAbate->setDecimals(0);
    pintar(edtSequenciaAbate, corBranco, corAzul);
    PanelSequenciaAbate->hide();

    // Generated sequences of the day.
    pnlSequenciaGerada = new QFrame(pnlCorpo);
    pnlSequenciaGerada->setObjectName(QStringLiteral("pnlSequenciaGerada"));
    pnlSequenciaGerada->setFixedWidth(LarguraQuadroSequencias);
    corpo->addWidget(pnlSequenciaGerada);
    auto* q = new QVBoxLayout(pnlSequenciaGerada);
    q->setContentsMargins(2, 4, 4, 4);
    q->setSpacing(0);
    lblSequenciasGeradas = new QLabel(QStringLiteral("Sequências Geradas"), pnlSequenciaGerada);
    lblSequenciasGeradas->setObjectName(QStringLiteral("lblSequenciasGeradas"));
    lblSequenciasGeradas->setAlignment(Qt::AlignCenter);
    lblSequenciasGeradas->setFont(fonte(this, 12));
    pintar(lblSequenciasGeradas, QColor(0, 0, 128), corBranco);
    q->addWidget(lblSequenciasGeradas);
    gridSequenciasGeradas = new QTableWidget(0, 6, pnlSequenciaGerada);
    gridSequenciasGeradas->setObjectName(QStringLiteral("gridSequenciasGeradas"));
    gridSequenciasGeradas->setHorizontalHeaderLabels({QStringLiteral("Seq."), QStringLiteral("Lote"),
                                                      QStringLiteral("Brinco"), QStringLiteral("Habilitação"),
                                                      QStringLiteral("Idade"), QStringLiteral("Sexo")});
    gridSequenciasGeradas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridSequenciasGeradas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridSequenciasGeradas->setFocusPolicy(Qt::NoFocus);
    gridSequenciasGeradas->verticalHeader()->hide();
    gridSequenciasGeradas->horizontalHeader()->setStretchLastSection(true);
    gridSequenciasGeradas->setFont(fonte(this, 10, false));
    const int larguras[] = {45, 40, 135, 85, 80, 40};
    for (int i = 0; i < 6; ++i)
        gridSequenciasGeradas->setColumnWidth(i, larguras[i]);
    q->addWidget(gridSequenciasGeradas);
    pnlSequenciaGerada->hide();

    TimerLimpaMensagem = new QTimer(this);
    TimerLimpaMensagem->setObjectName(QStringLiteral("TimerLimpaMensagem"));
    TimerLimpaMensagem->setSingleShot(true);
    TimerLimpaMensagem->setTimerType(Qt::PreciseTimer);
    TimerEstadoServico = new QTimer(this);
    TimerEstadoServico->setObjectName(QStringLiteral("TimerEstadoServico"));
    TimerEstadoServico->setInterval(1000);
}

bool TF_PontoControleRastreabilidade1::executar(const std::function<void()>& f) {
    bool ok = true;
    try {
        f();
    } catch (const std::exception& e) {
        ok = false;
        // A silent stop has already told the operator; anything else goes to the error box.
        const QString m = MensagemDe(e);
        if (!m.isEmpty() || !dynamic_cast<const AppError*>(&e)) Dialogs::error(m);
    }
    renderizar();
    return ok;
}

void TF_PontoControleRastreabilidade1::pintar(QWidget* w, const QColor& fundo, const QColor& texto) {
    QPalette p = w->palette();
    if (w->autoFillBackground() && p.color(QPalette::Window) == fundo &&
        p.color(QPalette::WindowText) == texto)
        return;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, fundo);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, texto);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor TF_PontoControleRastreabilidade1::corFundo(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}
QColor TF_PontoControleRastreabilidade1::corTexto(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

QLabel* TF_PontoControleRastreabilidade1::painelAtalho(int codigo) const {
    QLabel* const paineis[] = {
        pnlAtalhoTipificacao, pnlAtalhoBrinco,  pnlAtalhoLote,      pnlAtalhoCracha,
        pnlAtalhoSexo,        pnlAtalhoIdade,   pnlAtalhoRaca,      pnlAtalhoDesclassificacao,
        pnlAtalhoGenero,      pnlAtalhoCarimbo, pnlAtalhoQualidade, pnlAtalhoConfirma};
    return codigo >= 112 && codigo <= 123 ? paineis[codigo - 112] : nullptr;
}

void TF_PontoControleRastreabilidade1::setVisible(bool visible) {
    // Show and close steps run around the window's own show and hide, so their
    // errors reach whoever showed or closed the screen.
    if (visible && !isVisible() && !mostrando) {
        mostrando = true;
        struct Fim {
            bool& f;
            ~Fim() { f = false; }
        } fim{mostrando};
        try {
            modelo->FormShow();
        } catch (...) {
            renderizar();
            throw;
        }
        renderizar();
        // 18, 19
        OrganizaToolBar(ToolBar1);
        abrirGraficosImpressora();
        TCF_Single_Form7::setVisible(true);
        return;
    } else if (!visible && isVisible()) {
        modelo->FormClose();
        renderizar();
    }
    TCF_Single_Form7::setVisible(visible);
}

void TF_PontoControleRastreabilidade1::keyPressEvent(QKeyEvent* e) {
    // Escape does not close the station.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TCF_Single_Form7::keyPressEvent(e);
}
