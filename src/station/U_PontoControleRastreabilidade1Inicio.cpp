// Start-up, close and layout of the station screen.
#include "station/U_PontoControleRastreabilidade1.h"

#include "module/Database.h"
#include "module/U_Global_Library.h"
#include "shared/ComLed.h"
#include "shared/RotinasGerais.h"
#include "shared/U_ParametrizacaoPeriferico.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/RegrasConfirmacao.h"
#include "station/RegrasLote.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// A null equals nothing, so igual(v, 1) and igual(v, 0) can both be false. ConfigurarLayoutTela
// relies on this to tell an unset parameter from a zero.
bool igual(const Nullable<double>& v, double x) {
    return v.has_value() && *v == x;
}
bool igual(const Nullable<QString>& v, const QString& x) {
    return v.has_value() && *v == x;
}
} // namespace

// Starts from a fresh TParametros, so nothing from an earlier showing survives. Each query has its
// own try block: when one fails, its values keep their defaults and the other is still read.
void TF_PontoControleRastreabilidade1::CarregarParametros() {
    Parametros = TParametros();
    Parametros.defaultCompany = EmpresaSessao();
    Parametros.estacao = NomeEstacao();

    // Defaults for both printers. The hide label's port is replaced by the company's row when
    // there is one; the other port is not read from that row.
    Parametros.portaImpressora = QStringLiteral("TSPRN");
    Parametros.portaImpressoraCouro = QStringLiteral("TSPRN");
    // A setting that is absent leaves the default of TParametros in place instead of writing a
    // zero or an empty text over it.
    const QVariant busca = LeConfiguracao(QStringLiteral("BUSCAR_SEQ_RASTREABILIDADE"));
    if (!busca.isNull()) Parametros.buscaSequenciaRastreabilidade = busca.toDouble();
    const QVariant tipoSeq = LeConfiguracao(QStringLiteral("TIPO_SEQUENCIA_ABATE"));
    if (!tipoSeq.isNull()) Parametros.tipo_sequencia_abate = tipoSeq.toString();

    try {
        // The layouts come through left joins, so a company without a label layout still gets its
        // parameters, with the layout's columns null.
        Query q(
            DBXConnection(),
            QStringLiteral(
                "SELECT P.PONTO_LEITURA_CRACHA_RASTREAB, P.METODO_IDENTIFICA_ANIMAL_ABATE,\n"
                "       P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE, P.MODO_DESCLASSIFICACAO_RASTREAB,\n"
                "       P.MOTIVO_DESCLASSIFICA_CANALETA, P.UTILIZA_SEQ_ESCALA_ABATE, "
                "P.PERMITE_ALTERAR_SEQ_ABATE,\n"
                "       P.LIMPA_BRINCO_PRIMEIRO_PONTO, P.OBRIGA_RACA_PRIMEIRO_PONTO,\n"
                "       P.INFORMA_GENERO_PRIMEIRO_PONTO, NVL(P.TOLERANCIA_MES, 0) TOLERANCIA_MES,\n"
                "       P.UTILIZA_TOLERANCIA_DESCL_IDADE, L.ATIVO LAYOUT_ATIVO, P.EXIBIR_QUADRO_PONTO1,\n"
                "       P.INFORMAR_VEICULO_PONTO1, P.PONTO_DESCLASS_CRONOLOGIA, L.NOVO_LAYOUT,\n"
                "       NVL(P.NAO_ALTERA_CLASSIF_PONTO_ANT, 0) NAO_ALTERA_CLASSIF_PONTO_ANT,\n"
                "       P.PORTA_IMPRESSAO_PONTO1_COURO, P.ID_LAYOUT_ETIQUETA_COURO, "
                "P.IMPRIMIR_ETIQUETA_COURO_P1,\n"
                "       LC.ATIVO LAYOUT_ATIVO_COURO, LC.NOVO_LAYOUT NOVO_LAYOUT_COURO\n"
                "  FROM VORTA_PEC.PARAMETROS P\n"
                "  LEFT JOIN VORTA_VEN.LAYOUT_EXP L ON P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE = L.ID_LAYOUT_EXP\n"
                "  LEFT JOIN VORTA_VEN.LAYOUT_EXP LC ON P.ID_LAYOUT_ETIQUETA_COURO = LC.ID_LAYOUT_EXP\n"
                " WHERE P.CODIGO_EMPRESA = :EMPRESA"));
        q.bind("EMPRESA", empresa());
        q.exec();
        // A company without a row keeps the defaults set above.
        if (!q.isEmpty()) {
            TParametros& p = Parametros;
            p.pontoLeituraCracha = q.asDouble("PONTO_LEITURA_CRACHA_RASTREAB");
            p.metodoIdentificaAnimalAbate = q.asText("METODO_IDENTIFICA_ANIMAL_ABATE");
            p.idLayoutEtqIdentificaAbate = q.asDouble("ID_LAYOUT_ETQ_IDENTIFICA_ABATE");
            p.modoDesclassificacaoRastreab = q.asDouble("MODO_DESCLASSIFICACAO_RASTREAB");
            p.motivoDesclassificacaoCanaleta = q.asText("MOTIVO_DESCLASSIFICA_CANALETA");
            p.utilizaSeqLoteAutomatica = q.asDouble("UTILIZA_SEQ_ESCALA_ABATE");
            p.permiteAlterarSeq = q.asDouble("PERMITE_ALTERAR_SEQ_ABATE");
            p.limpa_brinco_primeiro_ponto = q.asDouble("LIMPA_BRINCO_PRIMEIRO_PONTO");
            p.obriga_raca_primeiro_ponto = q.asDouble("OBRIGA_RACA_PRIMEIRO_PONTO");
            p.informa_genero_primeiro_ponto = q.asDouble("INFORMA_GENERO_PRIMEIRO_PONTO");
            p.tolerancia_mes = q.asDouble("TOLERANCIA_MES");
            p.utiliza_tolerancia_descl_idade = q.asDouble("UTILIZA_TOLERANCIA_DESCL_IDADE");
            p.layout_etiqueta_ativo = q.asDouble("LAYOUT_ATIVO");
            p.exibi_quadro_sequencia_gerada = q.asDouble("EXIBIR_QUADRO_PONTO1");
            p.informar_veiculo_ponto1 = q.asDouble("INFORMAR_VEICULO_PONTO1");
            p.ponto_desclass_cronologia = q.asText("PONTO_DESCLASS_CRONOLOGIA");
            p.novo_layout = q.asDouble("NOVO_LAYOUT");
            p.NaoAlteraClassifPontoAnt = q.asDouble("NAO_ALTERA_CLASSIF_PONTO_ANT");
            p.portaImpressoraCouro = q.text("PORTA_IMPRESSAO_PONTO1_COURO");
            p.layout_etiqueta_couro = q.asDouble("ID_LAYOUT_ETIQUETA_COURO");
            // These three hide label flags read a null as 0. Most of the fields above keep the
            // null, which igual treats as neither 0 nor 1.
            p.imprimir_etiqueta_couro_p1 = q.asDouble("IMPRIMIR_ETIQUETA_COURO_P1").value_or(0);
            p.layout_etiqueta_couro_ativo = double(q.asInt("LAYOUT_ATIVO_COURO").value_or(0));
            p.novo_layout_etiqueta_couro = double(q.asInt("NOVO_LAYOUT_COURO").value_or(0));
        }
    } catch (const std::exception&) {
        // The station starts with what was read so far.
    }

    try {
        Query q(DBXConnection(),
                QStringLiteral("SELECT TIPO_LEITOR FROM VORTA_PCP.PARAMETRO_BALANCA\n"
                               " WHERE ESTACAO = :estacao AND CODIGO_EMPRESA = :codigo_empresa"));
        q.bind("estacao", Parametros.estacao.value_or(QString()));
        q.bind("codigo_empresa", empresa());
        q.exec();
        if (!q.isEmpty()) Parametros.tipo_leitor = q.asText("TIPO_LEITOR");
    } catch (const std::exception&) {
    }

    // The reason codes are fixed here once. ValidarBrinco raises just the desclassificado flags of
    // the first four when an animal has no document, and does not write the codes again.
    RegistroAbate.anomalias.DIA.siglaMotivo = QStringLiteral("B#D.I.A.");
    RegistroAbate.anomalias.sexo.siglaMotivo = QStringLiteral("S#D.I.A.");
    RegistroAbate.anomalias.idade.siglaMotivo = QStringLiteral("I#D.I.A.");
    RegistroAbate.anomalias.raca.siglaMotivo = QStringLiteral("R#D.I.A.");
    RegistroAbate.anomalias.sexoRecebimento.siglaMotivo = QStringLiteral("S#RECEB");
}

// Runs on each showing, so it resets the state before loading. The parameters and the peripheral
// settings must be read before the readers are opened and the layout arranged, because both depend
// on them.
void TF_PontoControleRastreabilidade1::FormShow() {
    // 1
    vCodigoBarraUSB.clear();
    testaMetodoAberto.reset();
    abrirTestaMetodo();
    // 2
    edtDataAbate->setDate(DataHoraServidor().date());
    // 3
    segundaVia = false;
    ultimaEtiqueta = false;
    PanelSequenciaAbate->hide();
    leitorUSB.limpar();
    // 4, 5
    CarregarParametros();
    // The printer button needs both conditions: identification by method "E" and the badge or
    // label read at point 1. If either parameter is null the button stays hidden.
    B_Impressora->setVisible(igual(Parametros.metodoIdentificaAnimalAbate, QStringLiteral("E")) &&
                             igual(Parametros.pontoLeituraCracha, 1));
    FLayout_EXP_GRF = Parametros.idLayoutEtqIdentificaAbate.value_or(0);
    // 6
    carregarRacas();
    // Loading the reasons also fills siglasMotivo and descricaoMotivo; the texts themselves go
    // into the list further down.
    const QStringList motivos = motivosDesclassificacao();
    // 7, 8
    parametroPeriferico = CarregaParametrizacaoPeriferico(int(empresa()), NomeEstacao());
    // A terminal marked as having no serial port opens neither reader. The second reader needs its
    // type to be "S" and also to be active: type "S" with AtivaLeitor2 at 0 opens nothing.
    if (parametroPeriferico.TerminalSemPortaSerial == 0) {
        if (parametroPeriferico.TipoLeitor == QLatin1String("S")) AbrirLeitorCodigoBarras();
        if (parametroPeriferico.TipoLeitor2 == QLatin1String("S") && parametroPeriferico.AtivaLeitor2 == 1)
            AbrirLeitorRFID();
    }
    // 9
    dblkDesclassificacao->clear();
    for (const QString& s : motivos)
        dblkDesclassificacao->addItem(s);
    // 10
    ConfigurarQuadroSequencias();
    // 11
    if (igual(Parametros.metodoIdentificaAnimalAbate, QStringLiteral("C"))) {
        lblTopoCracha->setText(QStringLiteral("Crachá"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
    } else {
        lblTopoCracha->setText(QStringLiteral("Etiqueta"));
        pnlAtalhoCracha->setText(QString());
    }
    // 12
    mmLegendaIdade->clear();
    try {
        Query q(DBXConnection(), QStringLiteral("SELECT CODIGO_IDADE || ' - ' || DESCRICAO LEGENDA\n"
                                                "  FROM VORTA_PEC.IDADE ORDER BY MESES_INICIO"));
        q.exec();
        for (; !q.eof(); q.next())
            mmLegendaIdade->appendPlainText(q.text("LEGENDA"));
    } catch (const std::exception&) {
        // The legend is a help for the operator; the station works without it.
    }
    // 13
    operacaoTela.atalhoAcionado = 0;
    AcionarAtalho();
    // 14
    CarregarGeneros();
    // 15
    if (igual(Parametros.utilizaSeqLoteAutomatica, 1)) {
        operacaoTela.atalhoAcionado = 114;
        AcionarAtalho();
    }
    // 16
    ConfigurarLayoutTela();
    // 17
    if (!testaMetodoAberto) abrirTestaMetodo();
    // 18
    OrganizaToolBar(ToolBar1);
    // 19
    abrirGraficosImpressora();
}

// Repeats the reader tests of FormShow except the one for a terminal without serial port, so the
// closing calls can run for a reader that was not opened. It reads parametroPeriferico as FormShow
// left it; changing those values in between would change which reader is closed.
void TF_PontoControleRastreabilidade1::FormClose() {
    testaMetodoAberto.reset();
    if (parametroPeriferico.TipoLeitor == QLatin1String("S")) FecharLeitorCodigoBarras();
    if (parametroPeriferico.TipoLeitor2 == QLatin1String("S") && parametroPeriferico.AtivaLeitor2 == 1)
        FecharLeitorRFID();
}

void TF_PontoControleRastreabilidade1::abrirTestaMetodo() {
    testaMetodoAberto = Consultas::Q_TestaMetodo();
}

// The list and the codigoRaca map are built from the same rows, so a breed chosen by id can be
// turned into its code. The map is cleared first, so a breed no longer returned does not stay
// behind.
void TF_PontoControleRastreabilidade1::carregarRacas() {
    QList<std::pair<double, QString>> itens;
    codigoRaca.clear();
    for (const Consultas::LinhaRaca& r : Consultas::Q_Raca()) {
        itens.append({r.idRaca, r.descricao});
        codigoRaca.insert(r.idRaca, r.codigoRaca);
    }
    recarregarLista(dblkRaca, itens);
}

// Rebuilds two members as it goes: siglasMotivo keeps the query's order, and descricaoMotivo finds
// the description by code. The returned list is a copy of the first.
QStringList TF_PontoControleRastreabilidade1::motivosDesclassificacao() {
    siglasMotivo.clear();
    descricaoMotivo.clear();
    for (const Consultas::LinhaMotivo& m : Consultas::Q_MotivoDesclassificacao()) {
        siglasMotivo << m.sigla;
        descricaoMotivo.insert(m.sigla, m.descricao);
    }
    return siglasMotivo;
}

void TF_PontoControleRastreabilidade1::ConfigurarLayoutTela() {
    // Back to the design before arranging (the screen may be shown again).
    for (auto it = geometriaProjeto.cbegin(); it != geometriaProjeto.cend(); ++it)
        it.key()->setGeometry(it.value());
    // An earlier arrangement may have hidden these, so they are shown again before the cases are
    // chosen.
    pnlGeneroCarimbo->show();
    pnlGeneroContainer->show();
    pnlCarimboContainer->show();

    const bool genero1 = igual(Parametros.informa_genero_primeiro_ponto, 1);
    const bool carimbo1 = igual(Parametros.informar_veiculo_ponto1, 1);
    const bool genero0 = igual(Parametros.informa_genero_primeiro_ponto, 0);
    const bool carimbo0 = igual(Parametros.informar_veiculo_ponto1, 0);
    // Neither gender nor stamp is asked for, a null counting as not asked, so the whole strip goes
    // away.
    if (!genero1 && !carimbo1) {
        pnlGeneroCarimbo->hide();
        setFixedHeight(vAlturaForm - pnlGeneroCarimbo->height());
    } else if (!genero0 && carimbo0) {
        const int w = pnlCarimboContainer->width();
        pnlCarimboContainer->hide();
        pnlGenero->resize(pnlGenero->width() + w, pnlGenero->height());
        pnlEdtGenero->resize(pnlEdtGenero->width() + w, pnlEdtGenero->height());
        DBLkGenero->resize(DBLkGenero->width() + w, DBLkGenero->height());
        pnlGeneroContainer->resize(pnlGeneroContainer->width() + w + 10, pnlGeneroContainer->height());
    } else if (genero0) {
        const int w = pnlGeneroContainer->width();
        pnlGeneroContainer->hide();
        pnlCarimboContainer->move(0, pnlCarimboContainer->y());
        pnlAtalhoCarimbo->move(pnlAtalhoRaca->x(), pnlAtalhoCarimbo->y());
        pnlCarimbo->move(pnlRaca->x(), pnlCarimbo->y());
        pnlCarimbo->resize(pnlCarimbo->width() + w + 3, pnlCarimbo->height());
        pnlEdtCarimbo->resize(pnlEdtCarimbo->width() + w + 3, pnlEdtCarimbo->height());
        dblkCarimbo->resize(dblkCarimbo->width() + w - 7, dblkCarimbo->height());
        pnlCarimboContainer->resize(pnlCarimboContainer->width() + w + 3, pnlCarimboContainer->height());
    }

    operacaoTela.erroLeituraRFID = false;
    const bool rfid = parametroPeriferico.AtivaLeitor2 == 1;
    pnlRFIDContainer->setVisible(rfid);
    btnLeitorRFID->setVisible(rfid);
    btnLeitorRFID->setEnabled(rfid);
    ComLedRFID->setVisible(rfid);
    // Without the RFID field, the badge takes its room. The four widgets grow by the same amount,
    // so the notice still covers the field and the inner parts keep their margins.
    if (!rfid) {
        pnlCracha->resize(pnlCracha->width() + 128, pnlCracha->height());
        pnlEdtCracha->resize(pnlEdtCracha->width() + 128, pnlEdtCracha->height());
        edtCracha->resize(edtCracha->width() + 128, edtCracha->height());
        pnlAvisoPontoCracha->resize(pnlAvisoPontoCracha->width() + 128, pnlAvisoPontoCracha->height());
    }
    // Runs last, so the height it fixes is the one the screen keeps.
    aplicarAlturaClassificacao();
}

// The height must follow the panel's visibility, so both are set together here. An unset parameter
// hides the panel, as any value other than 1 does.
void TF_PontoControleRastreabilidade1::aplicarAlturaClassificacao() {
    if (!igual(Parametros.NaoAlteraClassifPontoAnt, 1)) {
        pnlTipificacaoQualidade->hide();
        setFixedHeight(AlturaSemClassificacao);
    } else {
        pnlTipificacaoQualidade->show();
        setFixedHeight(AlturaComClassificacao);
    }
}

// Brings the fields back to a neutral state: focus released, shortcuts and panels in their plain
// colours, editing disabled. Callers choose the next shortcut afterwards, as ValidarCracha does.
void TF_PontoControleRastreabilidade1::DesabilitarCampos() {
    // Leave the field first, so its exit step runs and focus does not wander
    // into the next field while they are disabled one by one.
    if (QWidget* c = campoAtivo) {
        sairCampo(c);
        c->clearFocus();
    }
    // The widget with focus may not be campoAtivo, so it is looked up separately; one that is not
    // among the fields keeps its focus.
    if (QWidget* f = focusWidget(); f && campos.contains(f)) f->clearFocus();

    for (int k = 112; k <= 123; ++k)
        pintar(painelAtalho(k), corAtalho, Qt::black);
    const QList<QFrame*> paineis{pnlLote,        pnlBrinco,   pnlCracha, pnlRFID,    pnlSexo,
                                 pnlIdade,       pnlRaca,     pnlGenero, pnlCarimbo, pnlDesclassificacao,
                                 pnlTipificacao, pnlQualidade};
    for (QFrame* p : paineis) {
        // Only the background role changes, so the panel's other colours are kept.
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, corFace);
        p->setPalette(pal);
    }
    // Disabling a panel disables the controls inside it, so the fields need no handling one by
    // one.
    for (QFrame* p :
         {pnlEdtBrinco, pnlEdtCracha, pnlEdtRFID, pnlEdtSexo, pnlEdtIdade, pnlEdtRaca, pnlEdtGenero,
          pnlEdtCarimbo, pnlEdtDesclassificacao, pnlEdtTipificacao, pnlEdtQualidade})
        p->setEnabled(false);
    pnlAguardandoBrinco->hide();
    QPalette pm = lblMensagem->palette();
    pm.setColor(QPalette::WindowText, corBranco);
    lblMensagem->setPalette(pm);

    // The badge panel works when badges are read at point 1, and the notice takes its place when
    // they are read at point 2. With another value or null, the panel is disabled and there is no
    // notice.
    pnlCracha->setEnabled(igual(Parametros.pontoLeituraCracha, 1));
    pnlAvisoPontoCracha->setVisible(igual(Parametros.pontoLeituraCracha, 2));
    // isVisible is also false while a parent is hidden, so the notice is raised above the field
    // only when it is really on screen.
    if (pnlAvisoPontoCracha->isVisible()) pnlAvisoPontoCracha->raise();
    aplicarAlturaClassificacao();
}

// A lot without heads left (null counts read as 0, as the rules read them).
bool TF_PontoControleRastreabilidade1::loteEsgotado() const {
    return Regras::LoteEsgotado(RegistroAbate);
}
bool TF_PontoControleRastreabilidade1::loteComSaldo() const {
    return !loteEsgotado();
}

// The button must be set first, because DestacarAtalhos reads whether it is enabled.
void TF_PontoControleRastreabilidade1::HabilitarConfirma() {
    btnConfirma->setEnabled(Regras::ConfirmaHabilitado(RegistroAbate, Parametros, operacaoTela));
    DestacarAtalhos();
}

// Works in two passes over plain colours: first the current shortcut is highlighted, then, when
// the animal is ready, the shortcuts still open to the operator are added.
void TF_PontoControleRastreabilidade1::DestacarAtalhos() {
    for (int k : {113, 114, 115, 116, 117, 118, 120, 123})
        pintar(painelAtalho(k), corAtalho, Qt::black);
    const int a = operacaoTela.atalhoAcionado;
    // 0 stands for the lot and 1 for the ear tag, outside the range of the other shortcuts. 119
    // has no highlight of its own, so like the remaining values it marks the confirm shortcut when
    // the button is enabled.
    if (a == 0)
        pintar(pnlAtalhoLote, corDestaque, Qt::black);
    else if (a == 1)
        pintar(pnlAtalhoBrinco, corDestaque, Qt::black);
    else if ((a >= 112 && a <= 118) || (a >= 120 && a <= 122))
        pintar(painelAtalho(a), corDestaque, Qt::black);
    else if (a == 123 || btnConfirma->isEnabled())
        pintar(pnlAtalhoConfirma, corDestaque, Qt::black);

    const TOperacao& o = operacaoTela;
    // The badge counts only when it is read at point 1, and an RFID error only when the second
    // reader is active. With the tag read but the badge still missing at point 1, pronto is false
    // and just the current shortcut stays highlighted.
    bool pronto = o.selecionouLoteAbate && o.leuBrinco && loteComSaldo();
    if (igual(Parametros.pontoLeituraCracha, 1)) pronto = pronto && o.leuCracha;
    if (parametroPeriferico.AtivaLeitor2 == 1) pronto = pronto && !o.erroLeituraRFID;
    if (pronto)
        for (int k : {123, 116, 117, 118, 120, 112, 122})
            pintar(painelAtalho(k), corDestaque, Qt::black);
}

void TF_PontoControleRastreabilidade1::FecharListas() {
    for (QComboBox* c : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade})
        c->hidePopup();
    // This list is closed through its own closeUp, so it stays out of the loop over the combo
    // boxes.
    dblkDesclassificacao->closeUp();
}
