// Confirmation and slaughter registration of the station's dialogue, and its labels.
#include "station/DialogoEstacao.h"

#include "module/Clock.h"
#include "module/Falhas.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/ConsultasRegistroPerdido.h"
#include "station/RegrasConfirmacao.h"
#include "station/RegrasLote.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"
#include "traceability/UFilaLogEcotrace.h"
#include "traceability/UMetodosECOTRACE.h"

using Tela::Cor;

namespace {
const QString PrefixoTecnico = QStringLiteral("Mensagem Técnica: ");
} // namespace

namespace {
// Which labels the last label call sent, as the label routines word them.
bool enviou(const QStringList& enviadas, bool couro) {
    const QString inicio =
        couro ? QStringLiteral("Etiqueta do couro") : QStringLiteral("Etiqueta de identificação");
    for (const QString& e : enviadas)
        if (e.startsWith(inicio)) return true;
    return false;
}
} // namespace

// A reprint says on the message line what it printed, or that nothing was; a failure keeps the
// label routines' own message (they write it in red).
void DialogoEstacao::B_UltimaEtiquetaClick() {
    limparMensagens();
    etiquetas.B_UltimaEtiquetaClick();
    mostrarEnviadas();
    const QStringList enviadas = etiquetas.enviadas();
    if (tela.mensagem.texto.isEmpty())
        mensagem(Regras::MensagemReimpressao(QStringLiteral("Última etiqueta"), enviou(enviadas, false),
                                             enviou(enviadas, true)),
                 Cor::Branco);
    registrarLog(tela.mensagem.texto);
}

void DialogoEstacao::B_SegundaViaClick() {
    limparMensagens();
    etiquetas.B_SegundaViaClick();
    if (!tela.mensagem.texto.isEmpty()) return;
    mensagem(tela.sequenciaSegundaVia
                 ? QStringLiteral("Digite a SEQUÊNCIA e tecle Enter.")
                 : Regras::MensagemReimpressao(QStringLiteral("Segunda via"), false, false),
             Cor::Branco);
}

void DialogoEstacao::ConfirmarSegundaVia() {
    // Enter with no second copy asked for changes nothing on the message line.
    if (!tela.sequenciaSegundaVia) return etiquetas.ConfirmarSegundaVia();
    const double sequencia = tela.valorSequenciaSegundaVia;
    limparMensagens();
    etiquetas.ConfirmarSegundaVia();
    mostrarEnviadas();
    if (!tela.mensagem.texto.isEmpty()) return;
    if (sequencia <= 0) {
        mensagem(QStringLiteral("Segunda via cancelada."), Cor::Branco);
        return;
    }
    // What went out, not what was asked for: a sequence not found prints nothing.
    const QStringList enviadas = etiquetas.enviadas();
    mensagem(Regras::MensagemReimpressao(QStringLiteral("Segunda via da sequência %1").arg(qint64(sequencia)),
                                         enviou(enviadas, false), enviou(enviadas, true)),
             Cor::Branco);
    registrarLog(tela.mensagem.texto);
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
    bool atualizarGrade = false;
    try {
        // 1 to 12
        if (!confirmacaoAceita()) return terminarConfirmacao(atualizarGrade);
        // 13
        operacaoTela.leuBrinco = true;
        atualizarGrade = true;
        // 14
        if (modoAutomatico())
            ConferirIdade();
        else
            BuscarFaixaIdade();
    } catch (...) {
        // A failure before the transaction is the event's own error; the last step still runs.
        terminarConfirmacao(atualizarGrade);
        throw;
    }
    const QStringList motivosManuais = motivosManuaisMarcados();
    // A registration lost earlier is written before any sequence is drawn (the service may hold
    // its sequence); when it was this very animal's, this confirmation is that registration.
    const double idAtual = idAtualDoRegistro();
    if (!ResolverRegistrosPerdidos()) {
        mostrarRegistroGuardado();
        return terminarConfirmacao(atualizarGrade);
    }
    if (idAtual != 0 && registrosRefeitos.contains(idAtual)) {
        concluirRegistro(correlacaoDoRefeito(registrosRefeitos.value(idAtual)), motivosManuais);
        return terminarConfirmacao(atualizarGrade);
    }

    // 15 to 23, in one transaction.
    const int sequenciaLote = tela.lote.toInt();
    TResultadoCorrelacionamento correlacao;
    // A correlation the service may hold keeps its sequence reserved for the registration kept
    // below and written again under it.
    const Consultas::ResultadoConfirmacao r = Consultas::GravarConfirmacao(
        RegistroAbate, Parametros, operacaoTela, SiglaRastreabilidade, dataAbate(), motivosManuais,
        [this, sequenciaLote, &correlacao] { return correlacionarRegistro(sequenciaLote, correlacao); },
        [&correlacao] { return correlacao.servicoPodeTer; });
    switch (r.situacao) {
    case Consultas::ResultadoConfirmacao::Repetido:
        recusarBrincoRepetido(r);
        break;
    case Consultas::ResultadoConfirmacao::Falha:
        tratarFalhaDaGravacao(r, correlacao, motivosManuais);
        break;
    case Consultas::ResultadoConfirmacao::Gravado:
        concluirRegistro(correlacao, motivosManuais);
        break;
    }
    terminarConfirmacao(atualizarGrade);
}

// Steps 1 to 12: false when the confirmation is refused (its message and key are set).
bool DialogoEstacao::confirmacaoAceita() {
    TRegistroAbate& reg = RegistroAbate;
    TOperacao& op = operacaoTela;
    // 1
    if (!reg.numeroBrinco || reg.numeroBrinco->isEmpty()) reg.numeroBrinco = tela.brinco;
    vDIAOld = reg.numeroBrinco.value_or(QString());
    // 2: a refused RFID stands until a valid one is read (the check itself would pass on the
    // emptied identifier).
    if (op.erroLeituraRFID) {
        mensagem(MensagemRFIDJaLido, Cor::Branco);
        DestacarAtalhos();
        return false;
    }
    if (!VerificarRFIDLote()) {
        DestacarAtalhos();
        return false;
    }
    // 3 to 12
    if (const Nullable<Regras::RecusaConfirmacao> recusa =
            Regras::VerificarConfirmacao(reg, Parametros, op, tela.idade, verificacoesConfirmacao())) {
        if (!recusa->mensagem.isEmpty())
            mensagem(recusa->mensagem, recusa->vermelho ? Cor::Vermelho : Cor::Branco);
        op.atalhoAcionado = recusa->atalho;
        DestacarAtalhos();
        return false;
    }
    return true;
}

// The database answers steps 3 to 12 ask for, when they ask.
Regras::VerificacoesConfirmacao DialogoEstacao::verificacoesConfirmacao() {
    Regras::VerificacoesConfirmacao consultas;
    consultas.idadeCadastrada = [](const QString& codigo) { return Consultas::IdadeCadastrada(codigo); };
    consultas.existeClassificacaoPesagem = [this] {
        return Consultas::ExisteClassificacaoPesagem(int(empresa()),
                                                     int(RegistroAbate.especie.idEspecieGado.value_or(0)));
    };
    consultas.sexoConfereComGenero = [this] {
        return Consultas::SexoConfereComGenero(RegistroAbate.especie.idEspecieGado, RegistroAbate.sexo.value);
    };
    return consultas;
}

// The last step of every confirmation, refused, failed or done.
void DialogoEstacao::terminarConfirmacao(bool atualizarGrade) {
    // The grid is a view: a database still away must not hide what the confirmation did.
    if (atualizarGrade) try {
            AcrescentarSequenciasGeradas();
        } catch (const std::exception& e) {
            registrarLog(QStringLiteral("quadro de sequências não atualizado: ") + MensagemDe(e));
        }
    // 27
    if (Parametros.brincoLogoAposLote()) {
        operacaoTela.atalhoAcionado = Regras::Atalho::Brinco;
        AcionarAtalho();
    }
}

QStringList DialogoEstacao::motivosManuaisMarcados() const {
    QStringList motivosManuais;
    for (const Tela::Motivo& m : tela.motivos)
        if (m.marcado) motivosManuais << m.sigla;
    return motivosManuais;
}

// The correlation hook of the transaction: null when it went through.
Nullable<QString> DialogoEstacao::correlacionarRegistro(int sequenciaLote,
                                                        TResultadoCorrelacionamento& correlacao) {
    // The operator sees each attempt while the station waits on the service.
    TOpcoesCorrelacionamento opcoes;
    opcoes.configuracao = &configuracaoEcotrace;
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
}

// 24, 25: after the commit. The registration stays whatever happens here: a label that fails
// waits for the reprint ("Ultima Etiqueta") and the screen moves on all the same.
void DialogoEstacao::concluirRegistro(const TResultadoCorrelacionamento& correlacao,
                                      const QStringList& motivosManuais) {
    TRegistroAbate& reg = RegistroAbate;
    // Taken before the next animal clears the record.
    const Regras::MensagemConfirmacao confirmado = Regras::MensagemConfirmado(reg, motivosManuais);
    const QString sequencia = QString::number(qint64(reg.sequenciaAbate.value_or(0)));
    const QString registrado = QStringLiteral("lote %1, sequência %2, brinco %3")
                                   .arg(tela.lote, tela.sequencia, reg.numeroBrinco.value_or(QString()));
    QString falhaEtiqueta;
    bool etiquetaFalhou = false;
    try {
        registrarLog(QStringLiteral("confirmado: %1, resultado %2")
                         .arg(registrado, reg.resultadoClassificacao.value_or(QStringLiteral("-"))));
        etiquetas.EmitirEtiquetasRegistro();
        registrarLog(QStringLiteral("etiquetas emitidas: ") + registrado);
    } catch (const std::exception& e) {
        etiquetaFalhou = true;
        falhaEtiqueta = MensagemDe(e);
        registrarLog(QStringLiteral("etiqueta não impressa (animal registrado): %1: %2")
                         .arg(registrado, falhaEtiqueta));
    }
    try {
        operacaoTela.atalhoAcionado = Regras::Atalho::ProximoAnimal;
        AcionarAtalho();
        LimparLeituraRFID();
        if (etiquetaFalhou) {
            mensagem(MensagemEtiquetaPendente(sequencia), Cor::Vermelho);
            mensagemTecnica(PrefixoTecnico + falhaEtiqueta, Cor::Vermelho, 9);
        } else {
            if (correlacao.situacao == TSituacaoCorrelacionamento::Pendente)
                mensagem(confirmado.texto + QStringLiteral("\n") + correlacao.orientacao,
                         confirmado.vermelho ? Cor::Vermelho : Cor::Branco);
            else
                mensagem(confirmado.texto, confirmado.vermelho ? Cor::Vermelho : Cor::Branco);
            mostrarEnviadas();
        }
    } catch (const std::exception& e) {
        mensagemTecnica(PrefixoTecnico + MensagemDe(e), Cor::Branco, 11);
        registrarLog(QStringLiteral("falha depois da confirmação: ") + MensagemDe(e));
    }
    if (correlacao.situacao == TSituacaoCorrelacionamento::Pendente) EnvioPendentesEcotrace::Acorda();
    if (correlacao.integracaoAtiva) AtualizarEstadoServico(true);
}

void DialogoEstacao::recusarBrincoRepetido(const Consultas::ResultadoConfirmacao& r) {
    mensagem(Regras::MensagemBrincoJaRegistrado(r.sequenciaRepetida), Cor::Branco);
    operacaoTela.atalhoAcionado = Regras::Atalho::Brinco;
    DestacarAtalhos();
    mensagemTecnica(PrefixoTecnico + r.mensagemTecnica, Cor::Branco, 11);
    registrarLog(QStringLiteral("confirmação recusada: ") + tela.mensagem.texto);
}

void DialogoEstacao::tratarFalhaDaGravacao(const Consultas::ResultadoConfirmacao& r,
                                           const TResultadoCorrelacionamento& correlacao,
                                           const QStringList& motivosManuais) {
    registrarLog(QStringLiteral("confirmação falhou: ") + r.mensagemTecnica);
    if (correlacao.servicoPodeTer && !r.valores.isEmpty()) {
        // Lost after the service took the correlation (or may have): kept, and written
        // again at once if the database is back already.
        guardarRegistroPerdido(r, correlacao);
        const bool resolvido = ResolverRegistrosPerdidos();
        if (resolvido && registrosRefeitos.contains(idAtualDoRegistro())) {
            concluirRegistro(correlacaoDoRefeito(registrosRefeitos.value(idAtualDoRegistro())),
                             motivosManuais);
            return;
        }
        mensagemTecnica(PrefixoTecnico + r.mensagemTecnica, Cor::Branco, 11);
        if (!resolvido)
            mostrarRegistroGuardado();
        else
            mostrarConflitoRegistroPerdido();
        return;
    }
    mensagemTecnica(PrefixoTecnico + r.mensagemTecnica, Cor::Branco, 11);
    if (r.conexaoPerdida && !r.falhaCorrelacionamento) {
        mensagem(OrientacaoBancoCaiu, Cor::Vermelho);
        operacaoTela.atalhoAcionado = Regras::Atalho::Confirma;
        DestacarAtalhos();
    }
    if (r.falhaCorrelacionamento && correlacao.situacao == TSituacaoCorrelacionamento::Inacessivel) {
        // Without contingency nothing else would say the service is out: the toolbar does
        // until a correlation goes through again.
        tela.servico.texto = TextoEcotraceForaDoAr;
        tela.servico.sinal = Tela::SinalServico::ForaDoAr;
        tela.servico.detalhe = correlacao.mensagem;
    }
}

// ---- registrations lost with their transaction (ConsultasRegistroPerdido.h) -----------------------

double DialogoEstacao::idAtualDoRegistro() const {
    return RegistroAbate.idRegistroAbate.value_or(0);
}

void DialogoEstacao::carregarRegistrosPerdidos() {
    if (registrosPerdidosLidos) return;
    try {
        registrosPerdidos = Consultas::LeRegistrosPerdidos();
        registrosPerdidosLidos = true;
    } catch (const std::exception& e) {
        // Kept on disk for someone to look at; the station goes on without it.
        registrarLog(MensagemDe(e));
        registrosPerdidosLidos = true;
    }
}

void DialogoEstacao::gravarRegistrosPerdidos() {
    try {
        Consultas::GravaRegistrosPerdidos(registrosPerdidos);
    } catch (const std::exception& e) {
        // Still held in memory until written again.
        registrarLog(MensagemDe(e));
    }
}

void DialogoEstacao::guardarRegistroPerdido(const Consultas::ResultadoConfirmacao& r,
                                            const TResultadoCorrelacionamento& c) {
    carregarRegistrosPerdidos();
    Consultas::RegistroPerdido p;
    p.idRegistroAbate = RegistroAbate.idRegistroAbate.value_or(0);
    p.idLoteAbate = RegistroAbate.idLoteAbate.value_or(0);
    p.sequenciaAbate = RegistroAbate.sequenciaAbate.value_or(0);
    p.dataAbate = dataAbate();
    p.brinco = RegistroAbate.numeroBrinco.value_or(QString());
    p.idDIA = RegistroAbate.DIA.idDIA;
    p.lote = tela.lote;
    p.valores = r.valores;
    p.historico = r.historico;
    p.incerta = c.incerta;
    p.codigoEmpresa = int(empresa());
    p.identificador = c.identificador;
    p.payload = c.payload;
    registrosPerdidos.append(p);
    gravarRegistrosPerdidos();
    registrarLog(
        QStringLiteral("registro perdido com a conexão depois do envio ao serviço, guardado: lote %1, "
                       "sequência %2, brinco %3 (%4)")
            .arg(p.lote, Regras::TextoSequencia(p.sequenciaAbate), p.brinco,
                 c.incerta ? QStringLiteral("sem resposta do serviço")
                           : QStringLiteral("aceito pelo serviço")));
}

bool DialogoEstacao::RegistrosPerdidosPendentes() {
    carregarRegistrosPerdidos();
    for (const Consultas::RegistroPerdido& p : registrosPerdidos)
        if (p.conflito.isEmpty()) return true;
    return false;
}

bool DialogoEstacao::HoraDeResolverRegistrosPerdidos() {
    if (!RegistrosPerdidosPendentes()) return false;
    return !proximaTentativaPerdidos.isValid() || Clock::now() >= proximaTentativaPerdidos;
}

bool DialogoEstacao::ResolverRegistrosPerdidos() {
    carregarRegistrosPerdidos();
    bool mudou = false, pendente = false;
    for (auto it = registrosPerdidos.begin(); it != registrosPerdidos.end();) {
        if (!it->conflito.isEmpty()) {
            ++it;
            continue;
        }
        const DestinoRegistroPerdido destino = refazerRegistroPerdido(*it);
        if (destino == DestinoRegistroPerdido::AguardaBanco) {
            // The database is still away: everything waits, in order, for the next look.
            pendente = true;
            break;
        }
        mudou = true;
        if (destino == DestinoRegistroPerdido::Refeito)
            it = registrosPerdidos.erase(it);
        else
            ++it;
    }
    if (mudou) gravarRegistrosPerdidos();
    proximaTentativaPerdidos = pendente ? Clock::now().addSecs(10) : QDateTime();
    // The database answers again: the call-log rows it missed meanwhile go in too.
    if (!pendente) FilaLogEcotrace::Descarrega(DBXConnection(), TFMXEcoTrace::SqlLog());
    return !pendente;
}

// One lost registration written again: done (or found written), refused for good (its conflict
// is set), or waiting for the database.
DialogoEstacao::DestinoRegistroPerdido DialogoEstacao::refazerRegistroPerdido(Consultas::RegistroPerdido& p) {
    try {
        const Consultas::ResultadoRefeito res = Consultas::RefazerRegistroPerdido(p, Parametros, [&] {
            if (p.incerta)
                GravaPendenteEcotrace(DBXConnection(), p.idRegistroAbate, p.codigoEmpresa, p.identificador,
                                      p.payload, 1,
                                      QStringLiteral("Sem resposta do serviço; registro refeito depois "
                                                     "da queda da conexão com o banco"));
        });
        const QString qual = QStringLiteral("lote %1, sequência %2, brinco %3")
                                 .arg(p.lote, Regras::TextoSequencia(p.sequenciaAbate), p.brinco);
        if (res.situacao == Consultas::SituacaoRefeito::Conflito) {
            p.conflito = res.conflito;
            registrarLog(QStringLiteral("registro perdido NÃO refeito (%1): %2; o serviço pode ter essa "
                                        "sequência, confira com a TI")
                             .arg(qual, res.conflito));
            return DestinoRegistroPerdido::Recusado;
        }
        registrarLog((res.situacao == Consultas::SituacaoRefeito::Gravado
                          ? QStringLiteral("registro perdido refeito: ")
                          : QStringLiteral("registro perdido já estava gravado: ")) +
                     qual);
        registrosRefeitos.insert(p.idRegistroAbate, p.incerta);
        if (p.incerta) EnvioPendentesEcotrace::Acorda();
        return DestinoRegistroPerdido::Refeito;
    } catch (const std::exception& e) {
        const auto* banco = dynamic_cast<const DbError*>(&e);
        if ((banco && banco->connectionLost()) || DBXConnection().connectionLost()) {
            registrarLog(QStringLiteral("registro perdido aguarda o banco: ") + MensagemDe(e));
            return DestinoRegistroPerdido::AguardaBanco;
        }
        // Refused for good (not a connection): waiting would stop the station for nothing.
        p.conflito = MensagemDe(e);
        registrarLog(QStringLiteral("registro perdido NÃO refeito (lote %1, sequência %2, brinco %3): %4; o "
                                    "serviço pode ter essa sequência, confira com a TI")
                         .arg(p.lote, Regras::TextoSequencia(p.sequenciaAbate), p.brinco, p.conflito));
        return DestinoRegistroPerdido::Recusado;
    }
}

TResultadoCorrelacionamento DialogoEstacao::correlacaoDoRefeito(bool incerta) const {
    TResultadoCorrelacionamento c;
    c.integracaoAtiva = true;
    c.situacao = incerta ? TSituacaoCorrelacionamento::Pendente : TSituacaoCorrelacionamento::Enviada;
    if (incerta) c.orientacao = OrientacaoIncerta;
    return c;
}

void DialogoEstacao::mostrarRegistroGuardado() {
    carregarRegistrosPerdidos();
    QString seq;
    for (const Consultas::RegistroPerdido& p : registrosPerdidos)
        if (p.conflito.isEmpty()) {
            seq = Regras::TextoSequencia(p.sequenciaAbate);
            break;
        }
    mensagem(MensagemRegistroGuardado(seq), Cor::Vermelho);
    operacaoTela.atalhoAcionado = Regras::Atalho::Confirma;
    DestacarAtalhos();
}

void DialogoEstacao::mostrarConflitoRegistroPerdido() {
    carregarRegistrosPerdidos();
    for (const Consultas::RegistroPerdido& p : registrosPerdidos)
        if (!p.conflito.isEmpty()) {
            mensagem(MensagemRegistroPerdidoConflito(Regras::TextoSequencia(p.sequenciaAbate)),
                     Cor::Vermelho);
            mensagemTecnica(PrefixoTecnico + p.conflito, Cor::Vermelho, 9);
        }
    AtualizarEstadoServico(true);
}

QString MensagemRegistroGuardado(const QString& sequencia) {
    return QStringLiteral("Banco fora do ar! Sequência %1 guardada na estação").arg(sequencia) +
           QStringLiteral("\nAnimal registrado quando o banco voltar: tecle F12 de novo");
}

QString MensagemRegistroPerdidoConflito(const QString& sequencia) {
    return QStringLiteral("Sequência %1 enviada ao Ecotrace e NÃO registrada").arg(sequencia) +
           QStringLiteral("\nTomada por outro registro: chame a TI");
}

QString MensagemEtiquetaPendente(const QString& sequencia) {
    return QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: ") + sequencia +
           QStringLiteral("\nAnimal REGISTRADO: tecle Ultima Etiqueta para imprimir");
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
    s.sinal = !e.integracaoAtiva                     ? Tela::SinalServico::Desligado
              : e.recusadas > 0 || e.semResposta > 0 ? Tela::SinalServico::Recusado
              : e.pendentes > 0                      ? Tela::SinalServico::Pendente
                                                     : Tela::SinalServico::Ligado;
    s.detalhe = e.recusadas > 0     ? QStringLiteral("Recusado pelo serviço: ") + e.ultimaRecusa
                : e.semResposta > 0 ? QStringLiteral("Enviado sem resposta do serviço: confira se o recebeu")
                                    : e.ultimaFalha;
    // Registrations the service may hold and the plant cannot take: shown until someone deals
    // with them (the station's file, registros-perdidos.json).
    int conflitos = 0;
    QString ultimoConflito;
    for (const Consultas::RegistroPerdido& p : registrosPerdidos)
        if (!p.conflito.isEmpty()) {
            ++conflitos;
            ultimoConflito = QStringLiteral("Lote %1, sequência %2: %3")
                                 .arg(p.lote, Regras::TextoSequencia(p.sequenciaAbate), p.conflito);
        }
    if (conflitos > 0) {
        s.texto += QStringLiteral(" - %1 sem registro na planta").arg(conflitos);
        s.sinal = Tela::SinalServico::Recusado;
        s.detalhe =
            QStringLiteral("Enviado ao serviço e não registrado na planta (chame a TI): ") + ultimoConflito;
    }
}
