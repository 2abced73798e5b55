// Start-up of the station screen against the demo plant: its controls, and how it renders the
// dialogue's parameters (labels, optional panels, size).
#include "TelaSuporte.h"

#include "shared/ComLed.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using T = TF_PontoControleRastreabilidade1;

TEST_F(TelaTest, StartsWithEveryControlNamedAndTheDemoParameters) {
    auto* t = abrir();
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
    for (const char* nome : {"edtBrinco",
                             "edtCracha",
                             "edtSexo",
                             "edtIdade",
                             "dblkRaca",
                             "dblkDesclassificacao",
                             "DBLkGenero",
                             "dblkCarimbo",
                             "DBLkTipificacao",
                             "DBLkQualidade",
                             "btnConfirma",
                             "lblMensagem",
                             "lblMensagemTecnica",
                             "pnlMensagem",
                             "pnlAguardandoBrinco",
                             "pnlLote",
                             "lblDescricaoLote",
                             "lblDescricaoQtd",
                             "lblDescricaoDestino",
                             "lblDescricaoSeqAbate",
                             "pnlAvisoPontoCracha",
                             "lblTopoCracha",
                             "pnlAtalhoCracha",
                             "mmLegendaIdade",
                             "mmLegendaSexo",
                             "edtDataAbate",
                             "PanelSequenciaAbate",
                             "edtSequenciaAbate",
                             "edtIdentificadorRFID",
                             "lblDescricaoIdadeMeses",
                             "pnlGeneroContainer",
                             "pnlCarimboContainer",
                             "pnlGeneroCarimbo",
                             "pnlTipificacaoQualidade",
                             "B_Impressora",
                             "B_CarregarGRF",
                             "btnLeitorRFID",
                             "SpeedButton1",
                             "SpeedButton2",
                             "B_UltimaEtiqueta",
                             "ComLed1",
                             "ComLedRFID",
                             "pnlSequenciaGerada",
                             "gridSequenciasGeradas",
                             "pnlEtiquetaCouro",
                             "TimerLimpaMensagem"})
        EXPECT_NE(t->findChild<QObject*>(QString::fromLatin1(nome)), nullptr) << nome;

    // Toolbar tags, as OrganizaToolBar orders them.
    const std::pair<const char*, int> tags[] = {
        {"B_Sair", 0},        {"btnLeitorRFID", 1},    {"SpeedButton1", 2},
        {"SpeedButton2", 3},  {"B_UltimaEtiqueta", 4}, {"B_Impressora", 5},
        {"B_CarregarGRF", 6}, {"ComLed1", 9},          {"ComLedRFID", 10}};
    for (const auto& [nome, tag] : tags)
        EXPECT_EQ(t->findChild<QWidget*>(QString::fromLatin1(nome))->property("Tag").toInt(), tag) << nome;

    // Demo company: label method "E" at point 1, classification panel, gender and stamp, sequence grid.
    EXPECT_EQ(texto("lblTopoCracha"), "Etiqueta");
    EXPECT_EQ(texto("pnlAtalhoCracha"), "");
    EXPECT_TRUE(controle("B_Impressora")->isVisible());
    EXPECT_TRUE(controle("pnlTipificacaoQualidade")->isVisible());
    EXPECT_EQ(t->height(), 790);
    EXPECT_TRUE(controle("pnlGeneroContainer")->isVisible());
    EXPECT_TRUE(controle("pnlCarimboContainer")->isVisible());
    EXPECT_TRUE(controle("pnlSequenciaGerada")->isVisible());
    EXPECT_EQ(t->width(), 1000 + 536);
    EXPECT_FALSE(controle("PanelSequenciaAbate")->isVisible());

    // Lists and legends.
    EXPECT_EQ(controle<QDateEdit>("edtDataAbate")->date(), fresh->adminValue("SELECT CURRENT_DATE").toDate());
    EXPECT_EQ(controle<TCheckLista>("dblkDesclassificacao")->count(), 0);
    EXPECT_EQ(controle<QComboBox>("dblkRaca")->count(),
              fresh->adminValue("SELECT COUNT(*) FROM VORTA_PEC.RACA").toInt());
    const QStringList legenda = controle<QPlainTextEdit>("mmLegendaIdade")->toPlainText().split('\n');
    EXPECT_EQ(legenda.size(), fresh->adminValue("SELECT COUNT(*) FROM VORTA_PEC.IDADE").toInt());
    EXPECT_EQ(controle<QPlainTextEdit>("mmLegendaSexo")->toPlainText(),
              QStringLiteral("M - Macho\nF - Fêmea"));
}

// Without the generated sequences the right-hand column keeps the status area (the toolbar's
// captions at the readable size are wider than the station's column anyway).
TEST_F(TelaTest, WithoutAParametersRowTheScreenIsShortAndWithoutOptionalPanels) {
    fresh->admin("DELETE FROM VORTA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    auto* t = abrir();
    EXPECT_EQ(texto("lblTopoCracha"), "Etiqueta");
    EXPECT_FALSE(controle("B_Impressora")->isVisible());
    EXPECT_FALSE(controle("pnlTipificacaoQualidade")->isVisible());
    EXPECT_EQ(t->height(), 712);
    EXPECT_FALSE(controle("pnlGeneroCarimbo")->isVisible());
    EXPECT_FALSE(controle("gridSequenciasGeradas")->isVisible());
    EXPECT_FALSE(controle("lblSequenciasGeradas")->isVisible());
    EXPECT_TRUE(controle("lblEstadoServico")->isVisible());
    EXPECT_TRUE(controle("lblIdentificacao")->isVisible());
    EXPECT_EQ(t->width(), 1536);
}

// Gender and stamp parameters decide the middle row; the classification
// parameter decides the height.
TEST_F(TelaTest, LayoutFollowsGenderStampAndClassificationParameters) {
    struct Caso {
        const char* genero;
        const char* carimbo;
        const char* classif;
        bool linha, genero_visivel, carimbo_visivel;
        int altura;
    } casos[] = {
        {"1", "1", "1", true, true, true, 790},          {"1", "0", "0", true, true, false, 712},
        {"0", "1", "1", true, false, true, 790},         {"0", "0", "0", false, false, false, 712},
        {"NULL", "0", "NULL", false, false, false, 712}, {"2", "1", "1", true, true, true, 790},
    };
    for (const Caso& c : casos) {
        parametro("INFORMA_GENERO_PRIMEIRO_PONTO", c.genero);
        parametro("INFORMAR_VEICULO_PONTO1", c.carimbo);
        parametro("NAO_ALTERA_CLASSIF_PONTO_ANT", c.classif);
        auto* t = abrir();
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.genero, c.carimbo, c.classif).toStdString());
        EXPECT_EQ(controle("pnlGeneroCarimbo")->isVisible(), c.linha);
        if (c.linha) {
            EXPECT_EQ(controle("pnlGeneroContainer")->isVisible(), c.genero_visivel);
            EXPECT_EQ(controle("pnlCarimboContainer")->isVisible(), c.carimbo_visivel);
        }
        EXPECT_EQ(t->height(), c.altura);
        EXPECT_EQ(controle("pnlTipificacaoQualidade")->isVisible(), c.altura == 790);
        if (c.genero_visivel && !c.carimbo_visivel) {
            EXPECT_GT(controle("DBLkGenero")->width(), 600); // took the stamp's room
        }
        if (!c.genero_visivel && c.carimbo_visivel) {
            EXPECT_EQ(controle("pnlCarimboContainer")->x(), 0);
            EXPECT_EQ(controle("pnlAtalhoCarimbo")->x(), controle("pnlAtalhoRaca")->x());
        }
        fechar();
    }
}

TEST_F(TelaTest, ShortcutPanelsIdleSilverAfterDisablingTheFields) {
    auto* t = abrir();
    t->dialogo().DesabilitarCampos();
    t->renderizar();
    for (int k = 112; k <= 123; ++k) {
        EXPECT_EQ(atalho(k), QColor(192, 192, 192)) << k;
    }
    for (const char* nome :
         {"edtBrinco", "edtSexo", "edtIdade", "dblkRaca", "dblkDesclassificacao", "DBLkGenero"})
        EXPECT_FALSE(controle(nome)->isEnabled()) << nome;
    // Badge read at this point (demo: point 1): its panel stays enabled; the notice is for point 2.
    EXPECT_TRUE(controle("pnlCracha")->isEnabled());
    EXPECT_FALSE(controle("pnlAvisoPontoCracha")->isVisible());
    EXPECT_EQ(corMsg(), QColor(255, 255, 255));
    EXPECT_EQ(controle("lblMensagem")->font().pointSize(), 22);
}

TEST_F(TelaTest, PointTwoShowsTheBadgeNoticeAndDisablesTheBadge) {
    parametro("PONTO_LEITURA_CRACHA_RASTREAB", "2");
    auto* t = abrir();
    t->dialogo().DesabilitarCampos();
    t->renderizar();
    EXPECT_TRUE(controle("pnlAvisoPontoCracha")->isVisible());
    EXPECT_EQ(texto("pnlAvisoPontoCracha"), "Exec no Ponto de Ctrl #2");
    EXPECT_FALSE(controle("pnlCracha")->isEnabled());
}

TEST_F(TelaTest, RfidReaderOffHidesItsFieldButtonAndLamp) {
    dispositivo("ATIVA_LEITOR_2", "0");
    abrir();
    EXPECT_FALSE(controle("pnlRFIDContainer")->isVisible());
    EXPECT_FALSE(controle("btnLeitorRFID")->isVisible());
    EXPECT_FALSE(controle("ComLedRFID")->isVisible());
    const int largo = controle("pnlCracha")->width();
    fechar();
    dispositivo("ATIVA_LEITOR_2", "1");
    abrir();
    EXPECT_TRUE(controle("pnlRFIDContainer")->isVisible());
    EXPECT_TRUE(controle("btnLeitorRFID")->isVisible());
    EXPECT_TRUE(controle("btnLeitorRFID")->isEnabled());
    EXPECT_TRUE(controle("ComLedRFID")->isVisible());
    EXPECT_EQ(controle("pnlCracha")->width() + 128, largo);
}
