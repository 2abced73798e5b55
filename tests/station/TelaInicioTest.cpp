// Start-up of the station screen against the demo plant.
#include "TelaSuporte.h"

#include "shared/ComLed.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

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
    EXPECT_EQ(t->Parametros.metodoIdentificaAnimalAbate.value_or(""), "E");
    EXPECT_EQ(t->Parametros.pontoLeituraCracha.value_or(-1), 1);
    EXPECT_EQ(t->Parametros.defaultCompany.value_or(-1), 1);
    EXPECT_EQ(t->Parametros.estacao.value_or(""), "DEMO-ESTACAO");
    EXPECT_EQ(t->Parametros.portaImpressora, "TSPRN");
    EXPECT_EQ(t->lblTopoCracha->text(), "Etiqueta");
    EXPECT_EQ(t->pnlAtalhoCracha->text(), "");
    EXPECT_TRUE(t->B_Impressora->isVisible());
    EXPECT_TRUE(t->pnlTipificacaoQualidade->isVisible());
    EXPECT_EQ(t->height(), 742);
    EXPECT_TRUE(t->pnlGeneroContainer->isVisible());
    EXPECT_TRUE(t->pnlCarimboContainer->isVisible());
    EXPECT_TRUE(t->pnlSequenciaGerada->isVisible());
    EXPECT_EQ(t->width(), 1000 + 441);
    EXPECT_FALSE(t->PanelSequenciaAbate->isVisible());
    EXPECT_EQ(t->RegistroAbate.anomalias.DIA.siglaMotivo, "B#D.I.A.");
    EXPECT_EQ(t->RegistroAbate.anomalias.sexo.siglaMotivo, "S#D.I.A.");
    EXPECT_EQ(t->RegistroAbate.anomalias.idade.siglaMotivo, "I#D.I.A.");
    EXPECT_EQ(t->RegistroAbate.anomalias.raca.siglaMotivo, "R#D.I.A.");
    EXPECT_EQ(t->RegistroAbate.anomalias.sexoRecebimento.siglaMotivo, "S#RECEB");

    // Lists and legends.
    EXPECT_EQ(t->edtDataAbate->date(), fresh->adminValue("SELECT CURRENT_DATE").toDate());
    const int motivos =
        fresh
            ->adminValue("SELECT COUNT(*) FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO WHERE VISIB_CALHA = 1 AND "
                         "COALESCE(ATIVO, 1) = 1")
            .toInt();
    EXPECT_GT(motivos, 0);
    // Read at show; the list itself is filled when the operator opens it.
    EXPECT_EQ(t->siglasMotivo.size(), motivos);
    EXPECT_EQ(t->dblkDesclassificacao->count(), 0);
    EXPECT_EQ(t->dblkRaca->count(), fresh->adminValue("SELECT COUNT(*) FROM VORTA_PEC.RACA").toInt());
    const QStringList legenda = t->mmLegendaIdade->toPlainText().split('\n');
    EXPECT_EQ(legenda.size(), fresh->adminValue("SELECT COUNT(*) FROM VORTA_PEC.IDADE").toInt());
    EXPECT_EQ(legenda.value(0),
              fresh
                  ->adminValue("SELECT CODIGO_IDADE || ' - ' || DESCRICAO FROM VORTA_PEC.IDADE ORDER BY "
                               "MESES_INICIO LIMIT 1")
                  .toString());
    EXPECT_EQ(t->mmLegendaSexo->toPlainText(), QStringLiteral("M - Macho\nF - Fêmea"));
}

TEST_F(TelaTest, WithoutAParametersRowEveryParameterIsNullAndTheDefaultsHold) {
    fresh->admin("DELETE FROM VORTA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    auto* t = abrir();
    const TParametros& p = t->Parametros;
    EXPECT_FALSE(p.pontoLeituraCracha);
    EXPECT_FALSE(p.metodoIdentificaAnimalAbate);
    EXPECT_FALSE(p.idLayoutEtqIdentificaAbate);
    EXPECT_FALSE(p.modoDesclassificacaoRastreab);
    EXPECT_FALSE(p.utilizaSeqLoteAutomatica);
    EXPECT_FALSE(p.informa_genero_primeiro_ponto);
    EXPECT_FALSE(p.informar_veiculo_ponto1);
    EXPECT_FALSE(p.NaoAlteraClassifPontoAnt);
    EXPECT_FALSE(p.imprimir_etiqueta_couro_p1);
    EXPECT_EQ(p.portaImpressora, "TSPRN");
    EXPECT_EQ(p.portaImpressoraCouro, "TSPRN");
    EXPECT_EQ(t->lblTopoCracha->text(), "Etiqueta");
    EXPECT_FALSE(t->B_Impressora->isVisible());
    EXPECT_FALSE(t->pnlTipificacaoQualidade->isVisible());
    EXPECT_EQ(t->height(), 664);
    EXPECT_FALSE(t->pnlGeneroCarimbo->isVisible());
    EXPECT_FALSE(t->pnlSequenciaGerada->isVisible());
    EXPECT_EQ(t->width(), 1000);
    // The configuration values still come from CONFIG_VORTA.
    EXPECT_EQ(p.tipo_sequencia_abate.value_or(""), "E");
    EXPECT_EQ(t->operacaoTela.selecionouLoteAbate, false);
}

TEST_F(TelaTest, NullColumnsReadAsTheirStatedDefaults) {
    parametro("NAO_ALTERA_CLASSIF_PONTO_ANT", "NULL");
    parametro("PORTA_IMPRESSAO_PONTO1_COURO", "NULL");
    parametro("IMPRIMIR_ETIQUETA_COURO_P1", "NULL");
    parametro("METODO_IDENTIFICA_ANIMAL_ABATE", "'C'");
    auto* t = abrir();
    EXPECT_EQ(t->Parametros.NaoAlteraClassifPontoAnt.value_or(-1), 0);
    EXPECT_FALSE(t->pnlTipificacaoQualidade->isVisible());
    EXPECT_EQ(t->height(), 664);
    EXPECT_EQ(t->Parametros.portaImpressoraCouro, "");
    EXPECT_EQ(t->Parametros.imprimir_etiqueta_couro_p1.value_or(-1), 0);
    EXPECT_EQ(t->lblTopoCracha->text(), QStringLiteral("Crachá"));
    EXPECT_EQ(t->pnlAtalhoCracha->text(), "F4");
    EXPECT_FALSE(t->B_Impressora->isVisible());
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
        {"1", "1", "1", true, true, true, 742},          {"1", "0", "0", true, true, false, 664},
        {"0", "1", "1", true, false, true, 742},         {"0", "0", "0", false, false, false, 664},
        {"NULL", "0", "NULL", false, false, false, 664}, {"2", "1", "1", true, true, true, 742},
    };
    for (const Caso& c : casos) {
        parametro("INFORMA_GENERO_PRIMEIRO_PONTO", c.genero);
        parametro("INFORMAR_VEICULO_PONTO1", c.carimbo);
        parametro("NAO_ALTERA_CLASSIF_PONTO_ANT", c.classif);
        auto* t = abrir();
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.genero, c.carimbo, c.classif).toStdString());
        EXPECT_EQ(t->pnlGeneroCarimbo->isVisible(), c.linha);
        if (c.linha) {
            EXPECT_EQ(t->pnlGeneroContainer->isVisible(), c.genero_visivel);
            EXPECT_EQ(t->pnlCarimboContainer->isVisible(), c.carimbo_visivel);
        }
        EXPECT_EQ(t->height(), c.altura);
        EXPECT_EQ(t->pnlTipificacaoQualidade->isVisible(), c.altura == 742);
        if (c.genero_visivel && !c.carimbo_visivel) {
            EXPECT_GT(t->DBLkGenero->width(), 600); // took the stamp's room
        }
        if (!c.genero_visivel && c.carimbo_visivel) {
            EXPECT_EQ(t->pnlCarimboContainer->x(), 0);
            EXPECT_EQ(t->pnlAtalhoCarimbo->x(), t->pnlAtalhoRaca->x());
        }
        t->hide();
        tela.reset();
    }
}

TEST_F(TelaTest, ShortcutPanelsIdleSilverAfterDisablingTheFields) {
    auto* t = abrir();
    t->DesabilitarCampos();
    for (int k = 112; k <= 123; ++k) {
        EXPECT_EQ(TF_PontoControleRastreabilidade1::corFundo(t->painelAtalho(k)), QColor(192, 192, 192)) << k;
    }
    for (QWidget* w : {static_cast<QWidget*>(t->edtBrinco), static_cast<QWidget*>(t->edtSexo),
                       static_cast<QWidget*>(t->edtIdade), static_cast<QWidget*>(t->dblkRaca),
                       static_cast<QWidget*>(t->dblkDesclassificacao), static_cast<QWidget*>(t->DBLkGenero)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Badge read at this point (demo: point 1): its panel stays enabled; the notice is for point 2.
    EXPECT_TRUE(t->pnlCracha->isEnabled());
    EXPECT_FALSE(t->pnlAvisoPontoCracha->isVisible());
    EXPECT_EQ(TF_PontoControleRastreabilidade1::corTexto(t->lblMensagem), QColor(255, 255, 255));
    EXPECT_EQ(t->lblMensagem->font().pointSize(), 22);
}

TEST_F(TelaTest, PointTwoShowsTheBadgeNoticeAndDisablesTheBadge) {
    parametro("PONTO_LEITURA_CRACHA_RASTREAB", "2");
    auto* t = abrir();
    t->DesabilitarCampos();
    EXPECT_TRUE(t->pnlAvisoPontoCracha->isVisible());
    EXPECT_EQ(t->pnlAvisoPontoCracha->text(), "Exec no Ponto de Ctrl #2");
    EXPECT_FALSE(t->pnlCracha->isEnabled());
}

TEST_F(TelaTest, RfidReaderOffHidesItsFieldButtonAndLamp) {
    dispositivo("ATIVA_LEITOR_2", "0");
    auto* t = abrir();
    EXPECT_FALSE(t->findChild<QWidget*>("pnlRFIDContainer")->isVisible());
    EXPECT_FALSE(t->btnLeitorRFID->isVisible());
    EXPECT_FALSE(t->ComLedRFID->isVisible());
    const int largo = t->pnlCracha->width();
    t->hide();
    tela.reset();
    dispositivo("ATIVA_LEITOR_2", "1");
    t = abrir();
    EXPECT_TRUE(t->findChild<QWidget*>("pnlRFIDContainer")->isVisible());
    EXPECT_TRUE(t->btnLeitorRFID->isVisible());
    EXPECT_TRUE(t->btnLeitorRFID->isEnabled());
    EXPECT_TRUE(t->ComLedRFID->isVisible());
    EXPECT_EQ(t->pnlCracha->width() + 128, largo);
}
