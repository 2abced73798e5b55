// Start-up, close and layout of the station's dialogue.
#include "station/DialogoEstacao.h"

#include "module/Falhas.h"
#include "module/U_Global_Library.h"
#include "module/Versao.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/ConsultasInicio.h"
#include "station/RegrasConfirmacao.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UFilaLogEcotrace.h"
#include "traceability/UMetodosECOTRACE.h"

using Tela::ArranjoGeneroCarimbo;
using Tela::Campo;
using Tela::Cor;

void DialogoEstacao::CarregarParametros() {
    Parametros = TParametros();
    Parametros.defaultCompany = EmpresaSessao();
    Parametros.estacao = NomeEstacao();

    Parametros.portaImpressora = QStringLiteral("TSPRN");
    Parametros.portaImpressoraCouro = QStringLiteral("TSPRN");
    const QVariant busca = LeConfiguracao(QStringLiteral("BUSCAR_SEQ_RASTREABILIDADE"));
    if (!busca.isNull()) Parametros.buscaSequenciaRastreabilidade = busca.toDouble();
    const QVariant tipoSeq = LeConfiguracao(QStringLiteral("TIPO_SEQUENCIA_ABATE"));
    if (!tipoSeq.isNull()) Parametros.tipo_sequencia_abate = tipoSeq.toString();

    // The station starts with the defaults when its parameters cannot be read.
    try {
        Consultas::Q_Parametros(Parametros, empresa());
    } catch (const std::exception& e) {
        ErroIgnorado("CarregarParametros", e);
    }
    try {
        if (const auto tipo = Consultas::Q_TipoLeitor(Parametros.estacao.value_or(QString()), empresa()))
            Parametros.tipo_leitor = *tipo;
    } catch (const std::exception& e) {
        ErroIgnorado("CarregarParametros", e);
    }

    RegistroAbate.anomalias.DIA.siglaMotivo = QStringLiteral("B#D.I.A.");
    RegistroAbate.anomalias.sexo.siglaMotivo = QStringLiteral("S#D.I.A.");
    RegistroAbate.anomalias.idade.siglaMotivo = QStringLiteral("I#D.I.A.");
    RegistroAbate.anomalias.raca.siglaMotivo = QStringLiteral("R#D.I.A.");
    RegistroAbate.anomalias.sexoRecebimento.siglaMotivo = QStringLiteral("S#RECEB");
}

void DialogoEstacao::FormShow() {
    // 1
    vCodigoBarraUSB.clear();
    testaMetodoAberto.reset();
    abrirTestaMetodo();
    // 2
    tela.dataAbate = DataHoraServidor().date();
    // 3 (the reprint marks of the label routines end with every label call)
    tela.sequenciaSegundaVia = false;
    leitorUSB.limpar();
    // 4, 5
    CarregarParametros();
    tela.impressoraVisivel = Parametros.identificaPorEtiqueta() && Parametros.crachaNestePonto();
    FLayout_EXP_GRF = Parametros.idLayoutEtqIdentificaAbate.value_or(0);
    // 6
    carregarRacas();
    const QStringList motivos = motivosDesclassificacao();
    // 7, 8
    abrirPerifericos();
    // 9
    tela.motivos.clear();
    tela.motivoAtual = -1;
    for (const QString& s : motivos)
        tela.motivos.append({s, false});
    // 10
    ConfigurarQuadroSequencias();
    // 11
    nomearCampoCracha();
    // 12
    carregarLegendaIdade();
    // 13
    acionar(Regras::Atalho::Inicio);
    // 14
    CarregarGeneros();
    // 15
    if (Parametros.loteDaEscala()) acionar(Regras::Atalho::Lote);
    // 16
    ConfigurarLayoutTela();
    // 17
    if (!testaMetodoAberto) abrirTestaMetodo();
    retomarPendenciasDoServico();
}

// Steps 7 and 8: the station's peripherals and the identification line; the serial readers open
// unless the terminal has no serial port.
void DialogoEstacao::abrirPerifericos() {
    parametroPeriferico = CarregaParametrizacaoPeriferico(int(empresa()), NomeEstacao());
    tela.identificacao = Regras::TextoIdentificacao(
        VersaoModulo(), NomeEstacao(), DBXConnection().param(QStringLiteral("USER_NAME")), empresa());
    if (parametroPeriferico.TerminalSemPortaSerial == 0) {
        if (parametroPeriferico.leitorCodigoBarrasSerial()) AbrirLeitorCodigoBarras();
        if (parametroPeriferico.leitorRFIDSerial()) AbrirLeitorRFID();
    }
}

// Step 11: the badge field is a badge with its key, or the label's field without one.
void DialogoEstacao::nomearCampoCracha() {
    if (Parametros.identificaPorCracha()) {
        tela.tituloCracha = QStringLiteral("Crachá");
        tela.atalhoCracha = QStringLiteral("F4");
    } else {
        tela.tituloCracha = QStringLiteral("Etiqueta");
        tela.atalhoCracha.clear();
    }
}

// Step 12: the legend is a help for the operator; the station works without it.
void DialogoEstacao::carregarLegendaIdade() {
    tela.legendaIdade.clear();
    try {
        tela.legendaIdade = Consultas::Q_LegendaIdade();
    } catch (const std::exception& e) {
        ErroIgnorado("FormShow", e);
    }
}

// What an outage left behind goes out from the start.
void DialogoEstacao::retomarPendenciasDoServico() {
    // Correlations left pending by an outage go out from here on; the indicator shows them.
    EnvioPendentesEcotrace::Inicia();
    // A registration lost when the station last ran goes in before the first sequence is drawn.
    carregarRegistrosPerdidos();
    if (!registrosPerdidos.isEmpty()) ResolverRegistrosPerdidos();
    // Call-log rows an outage kept back reach the plant's log.
    FilaLogEcotrace::Descarrega(DBXConnection(), TFMXEcoTrace::SqlLog());
    AtualizarEstadoServico(true);
}

void DialogoEstacao::FormClose() {
    EnvioPendentesEcotrace::Para();
    testaMetodoAberto.reset();
    if (parametroPeriferico.leitorCodigoBarrasSerial()) FecharLeitorCodigoBarras();
    if (parametroPeriferico.leitorRFIDSerial()) FecharLeitorRFID();
}

void DialogoEstacao::abrirTestaMetodo() {
    testaMetodoAberto = Consultas::Q_TestaMetodo();
}

void DialogoEstacao::carregarRacas() {
    QList<Tela::Lista::Item> itens;
    codigoRaca.clear();
    for (const Consultas::LinhaRaca& r : Consultas::Q_Raca()) {
        itens.append({r.idRaca, r.descricao});
        codigoRaca.insert(r.idRaca, r.codigoRaca);
    }
    tela.raca.recarregar(itens);
}

QStringList DialogoEstacao::motivosDesclassificacao() {
    siglasMotivo.clear();
    descricaoMotivo.clear();
    for (const Consultas::LinhaMotivo& m : Consultas::Q_MotivoDesclassificacao()) {
        siglasMotivo << m.sigla;
        descricaoMotivo.insert(m.sigla, m.descricao);
    }
    return siglasMotivo;
}

void DialogoEstacao::ConfigurarLayoutTela() {
    // Back to the design before arranging (the screen may be shown again).
    tela.linhaGeneroCarimbo = true;
    tela.generoVisivel = true;
    tela.carimboVisivel = true;
    const bool genero1 = Parametros.informaGenero();
    const bool carimbo1 = Parametros.informaCarimbo();
    const bool genero0 = Parametros.generoDesligado();
    const bool carimbo0 = Parametros.carimboDesligado();
    if (!genero1 && !carimbo1) {
        tela.arranjo = ArranjoGeneroCarimbo::Nenhum;
        tela.linhaGeneroCarimbo = false;
    } else if (!genero0 && carimbo0) {
        tela.arranjo = ArranjoGeneroCarimbo::SoGenero;
        tela.carimboVisivel = false;
    } else if (genero0) {
        tela.arranjo = ArranjoGeneroCarimbo::SoCarimbo;
        tela.generoVisivel = false;
    } else {
        tela.arranjo = ArranjoGeneroCarimbo::Ambos;
    }

    operacaoTela.erroLeituraRFID = false;
    tela.rfidAtivo = parametroPeriferico.leitorRFIDAtivo();
    tela.classificacaoVisivel = Parametros.informaClassificacao();
}

void DialogoEstacao::ConfigurarQuadroSequencias() {
    tela.quadroSequencias = Parametros.exibeQuadroSequencias();
    AtualizarSequenciasGeradas();
}

void DialogoEstacao::DesabilitarCampos() {
    // Leave the field first, so its exit step runs.
    if (campoAtivo != Campo::Nenhum) sairCampo(campoAtivo);
    if (tela.foco != Campo::SequenciaAbate) tela.foco = Campo::Nenhum;

    for (bool& d : tela.destacado)
        d = false;
    for (int c = int(Campo::Brinco); c < int(Campo::SequenciaAbate); ++c)
        tela.habilitado[c] = false;
    // A disabled check list closes its drop-down.
    fecharMotivos();
    tela.aguardandoBrinco = false;
    tela.mensagem.cor = Cor::Branco;

    tela.crachaHabilitado = Parametros.crachaNestePonto();
    tela.avisoPontoCracha = Parametros.crachaNoSegundoPonto();
    tela.classificacaoVisivel = Parametros.informaClassificacao();
}

void DialogoEstacao::HabilitarConfirma() {
    tela.confirmaHabilitado = Regras::ConfirmaHabilitado(RegistroAbate, Parametros, operacaoTela);
    DestacarAtalhos();
}

void DialogoEstacao::DestacarAtalhos() {
    pintarAtalhosOciosos({113, 114, 115, 116, 117, 118, 120, 123});
    const int a = operacaoTela.atalhoAcionado;
    tela.proximoAtalho = 0;
    if (a == Regras::Atalho::Inicio)
        destacar(tela.proximoAtalho = Regras::Atalho::Lote);
    else if (a == Regras::Atalho::ProximoAnimal)
        destacar(tela.proximoAtalho = Regras::Atalho::Brinco);
    else if ((a >= 112 && a <= 118) || (a >= 120 && a <= 122))
        destacar(tela.proximoAtalho = a);
    else if (a == Regras::Atalho::Confirma || tela.confirmaHabilitado)
        destacar(tela.proximoAtalho = Regras::Atalho::Confirma);

    const TOperacao& o = operacaoTela;
    bool pronto = o.selecionouLoteAbate && o.leuBrinco && loteComSaldo();
    if (Parametros.crachaNestePonto()) pronto = pronto && o.leuCracha;
    if (parametroPeriferico.leitorRFIDAtivo()) pronto = pronto && !o.erroLeituraRFID;
    if (pronto) {
        for (int k : {123, 116, 117, 118, 120, 112, 122})
            destacar(k);
        // The others may still be corrected; the next key is the confirmation.
        tela.proximoAtalho = Regras::Atalho::Confirma;
    }
}

void DialogoEstacao::FecharListas() {
    ++tela.fecharListas;
    // The combo boxes' search texts go with their drop-downs.
    for (Campo c : {Campo::Raca, Campo::Genero, Campo::Carimbo, Campo::Tipificacao, Campo::Qualidade})
        pesquisaDe(c)->clear();
    fecharMotivos();
}

void DialogoEstacao::fecharMotivos() {
    if (!tela.motivosAbertos) return;
    tela.motivosAbertos = false;
    pesquisaMotivo.clear();
}
