// Confirmation and slaughter registration of the station's dialogue, and its labels.
#include "station/DialogoEstacao.h"

#include "module/Falhas.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/RegrasConfirmacao.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

using Tela::Cor;

namespace {
const QString PrefixoTecnico = QStringLiteral("Mensagem Técnica: ");
} // namespace

void DialogoEstacao::B_UltimaEtiquetaClick() {
    etiquetas.B_UltimaEtiquetaClick();
    mostrarEnviadas();
}

void DialogoEstacao::B_SegundaViaClick() {
    etiquetas.B_SegundaViaClick();
}

void DialogoEstacao::ConfirmarSegundaVia() {
    etiquetas.ConfirmarSegundaVia();
    mostrarEnviadas();
}

void DialogoEstacao::mostrarEnviadas() {
    const QStringList enviadas = etiquetas.enviadas();
    if (!enviadas.isEmpty()) mensagemTecnica(enviadas.join(QLatin1Char(' ')), Cor::Branco, 11);
}

void DialogoEstacao::mostrarSequenciaSegundaVia() {
    tela.sequenciaSegundaVia = true;
    tela.foco = Tela::Campo::SequenciaAbate;
}

void DialogoEstacao::ocultarSequenciaSegundaVia() {
    tela.valorSequenciaSegundaVia = 0;
    tela.sequenciaSegundaVia = false;
    if (tela.foco == Tela::Campo::SequenciaAbate) tela.foco = Tela::Campo::Nenhum;
}

void DialogoEstacao::btnConfirmaClick() {
    TRegistroAbate& reg = RegistroAbate;
    TOperacao& op = operacaoTela;
    bool atualizarGrade = false;
    auto ultimoPasso = [&] {
        if (atualizarGrade) AtualizarSequenciasGeradas();
        // 27
        if (Regras::Igual(Parametros.tipo_leitor, QStringLiteral("L"))) {
            op.atalhoAcionado = Regras::Atalho::Brinco;
            AcionarAtalho();
        }
    };
    try {
        // 1
        if (!reg.numeroBrinco || reg.numeroBrinco->isEmpty()) reg.numeroBrinco = tela.brinco;
        vDIAOld = reg.numeroBrinco.value_or(QString());
        // 2: a refused RFID stands until a valid one is read (the check itself would pass on the
        // emptied identifier).
        if (op.erroLeituraRFID) {
            mensagem(MensagemRFIDJaLido, Cor::Branco);
            DestacarAtalhos();
            return ultimoPasso();
        }
        if (!VerificarRFIDLote()) {
            DestacarAtalhos();
            return ultimoPasso();
        }
        // 3 to 12
        Regras::VerificacoesConfirmacao consultas;
        consultas.idadeCadastrada = [](const QString& codigo) { return Consultas::IdadeCadastrada(codigo); };
        consultas.existeClassificacaoPesagem = [this] {
            return Consultas::ExisteClassificacaoPesagem(
                int(empresa()), int(RegistroAbate.especie.idEspecieGado.value_or(0)));
        };
        consultas.sexoConfereComGenero = [this] {
            return Consultas::SexoConfereComGenero(RegistroAbate.especie.idEspecieGado,
                                                   RegistroAbate.sexo.value);
        };
        if (const Nullable<Regras::RecusaConfirmacao> recusa =
                Regras::VerificarConfirmacao(reg, Parametros, op, tela.idade, consultas)) {
            if (!recusa->mensagem.isEmpty())
                mensagem(recusa->mensagem, recusa->vermelho ? Cor::Vermelho : Cor::Branco);
            op.atalhoAcionado = recusa->atalho;
            DestacarAtalhos();
            return ultimoPasso();
        }
        // 13
        op.leuBrinco = true;
        atualizarGrade = true;
        // 14
        if (modoAutomatico())
            ConferirIdade();
        else
            BuscarFaixaIdade();
    } catch (...) {
        // A failure before the transaction is the event's own error; the last step still runs.
        ultimoPasso();
        throw;
    }

    // 15 to 23, in one transaction.
    const int sequenciaLote = tela.lote.toInt();
    TResultadoCorrelacionamento correlacao;
    auto correlacionar = [this, sequenciaLote, &correlacao]() -> Nullable<QString> {
        // The operator sees each attempt while the station waits on the service.
        TOpcoesCorrelacionamento opcoes;
        opcoes.progresso = [this](const QString& texto) {
            mensagem(texto, Cor::Branco);
            dialogos.pintarAgora();
        };
        correlacao = CorrelacionaRegistroEcotrace(
            DBXConnection(), int(empresa()), RegistroAbate.idLoteAbate.value_or(0),
            RegistroAbate.idRegistroAbate.value_or(0), sequenciaLote, LoteCorrelacionamentoEcoTrace, opcoes);
        if (correlacao.sucesso) return std::nullopt;
        // The Part's caption, then what the operator does next.
        mensagem(MensagemFalhaCorrelacionamento + '\n' + correlacao.orientacao, Cor::Vermelho);
        operacaoTela.atalhoAcionado = Regras::Atalho::Confirma;
        DestacarAtalhos();
        return correlacao.mensagem;
    };
    QStringList motivosManuais;
    for (const Tela::Motivo& m : tela.motivos)
        if (m.marcado) motivosManuais << m.sigla;
    const Consultas::ResultadoConfirmacao r = Consultas::GravarConfirmacao(
        reg, Parametros, op, SiglaRastreabilidade, dataAbate(), motivosManuais, correlacionar);
    switch (r.situacao) {
    case Consultas::ResultadoConfirmacao::Repetido:
        mensagem(Regras::MensagemBrincoJaRegistrado(r.sequenciaRepetida), Cor::Branco);
        op.atalhoAcionado = Regras::Atalho::Brinco;
        DestacarAtalhos();
        mensagemTecnica(PrefixoTecnico + r.mensagemTecnica, Cor::Branco, 11);
        break;
    case Consultas::ResultadoConfirmacao::Falha:
        mensagemTecnica(PrefixoTecnico + r.mensagemTecnica, Cor::Branco, 11);
        break;
    case Consultas::ResultadoConfirmacao::Gravado:
        // 24, 25: after the commit; a failure here leaves the registration (the identification
        // label's own failure path removes it) and is shown on the technical line.
        try {
            segundaVia = false;
            ultimaEtiqueta = false;
            etiquetas.EmitirEtiquetasRegistro();
            op.atalhoAcionado = Regras::Atalho::ProximoAnimal;
            AcionarAtalho();
            LimparLeituraRFID();
            if (correlacao.situacao == TSituacaoCorrelacionamento::Pendente)
                mensagem(QStringLiteral("CONFIRMADO!\n") + OrientacaoPendente);
            else
                mensagem(QStringLiteral("CONFIRMADO!"));
            mostrarEnviadas();
        } catch (const std::exception& e) {
            mensagemTecnica(PrefixoTecnico + MensagemDe(e), Cor::Branco, 11);
        }
        if (correlacao.situacao == TSituacaoCorrelacionamento::Pendente) EnvioPendentesEcotrace::Acorda();
        if (correlacao.integracaoAtiva) AtualizarEstadoServico(true);
        break;
    }
    ultimoPasso();
}

void DialogoEstacao::AtualizarEstadoServico(bool lerBanco) {
    TEstadoEcotrace e;
    try {
        if (lerBanco)
            e = LeEstadoEcotrace(DBXConnection());
        else if (const TEnvioPendentesEcotrace* envio = EnvioPendentesEcotrace::Atual())
            e = envio->Estado();
        else
            return; // nothing can have changed without a sender
    } catch (const std::exception& ex) {
        ErroIgnorado("AtualizarEstadoServico", ex);
        return;
    }
    Tela::Servico& s = tela.servico;
    s.texto = TextoEstadoEcotrace(e);
    s.sinal = !e.integracaoAtiva ? Tela::SinalServico::Desligado
              : e.recusadas > 0  ? Tela::SinalServico::Recusado
              : e.pendentes > 0  ? Tela::SinalServico::Pendente
                                 : Tela::SinalServico::Ligado;
    s.detalhe = e.recusadas > 0 ? QStringLiteral("Recusado pelo serviço: ") + e.ultimaRecusa : e.ultimaFalha;
}
