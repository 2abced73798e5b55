// Animal identification of the station's dialogue: ear tag, badge or label, RFID.
#include "station/DialogoEstacao.h"

#include "station/ConsultasAtributos.h"
#include "station/ConsultasIdentificacao.h"
#include "station/RegrasIdentificacao.h"
#include "station/RegrasLote.h"

using Tela::Cor;

namespace {
// Whole number without exponent or decimals: 36.0 gives "36". Null gives an empty text, which
// empties the field it is meant for.
QString numeroTexto(const Nullable<double>& v) {
    return v ? QString::number(*v, 'f', 0) : QString();
}
} // namespace

// Null means that the reading is to be dropped and the operator has already been told why; callers
// must test for it before using the code.
Nullable<QString> DialogoEstacao::NormalizarCodigoLido(const QString& codigo) {
    const Regras::CodigoNormalizado n = Regras::NormalizarCodigoLido(
        codigo, operacaoTela.atalhoAcionado, SiglaRastreabilidade,
        Consultas::BuscasNumeroCurto(dataAbate(), empresa(), RegistroAbate.idLoteAbate.value_or(0)));
    if (n.abandonar) {
        // Lives until the return, so it covers the whole time the notice is shown.
        DialogoAberto aberto(*this);
        dialogos.aviso(Regras::MensagemNumeroCurtoAmbiguo, 15, false);
        return std::nullopt;
    }
    return n.codigo;
}

void DialogoEstacao::ValidarDigitacao() {
    const Regras::ResultadoDigitacao r =
        Regras::ValidarDigitacao(operacaoTela.atalhoAcionado, tela.brinco, tela.cracha, SiglaRastreabilidade);
    switch (r.tipo) {
    case Regras::ResultadoDigitacao::Invalido:
        // The rules choose where the operator goes on after an invalid entry, so the shortcut is
        // taken from their answer.
        operacaoTela.atalhoAcionado = r.atalho;
        mensagem(r.mensagem, Cor::Branco);
        break;
    // The braces are needed: without them the jump to the next case would pass over the
    // initialisation of fim, which does not compile.
    case Regras::ResultadoDigitacao::Processar: {
        // The tag it gives was typed: MANUAL 1 for this animal only.
        codigoDigitado = true;
        // Clears the mark also when ProcessarCodigoLido throws; otherwise the next tag read by the
        // scanner would count as typed.
        struct Fim {
            bool& f;
            ~Fim() { f = false; }
        } fim{codigoDigitado};
        ProcessarCodigoLido(r.texto);
        break;
    }
    case Regras::ResultadoDigitacao::Nada:
        break;
    }
}

// Gives the identification rules their queries as functions, so that each one runs only if the
// rules ask for its answer. Lot, date and tag are copied now, while the lambdas holding this read
// the rest from the dialogue when called; the result must therefore not outlive the dialogue.
Regras::RespostasIdentificacao DialogoEstacao::respostasIdentificacao(const QString& brinco) {
    const double lote = RegistroAbate.idLoteAbate.value_or(0);
    const QDate data = dataAbate();
    Regras::RespostasIdentificacao r;
    r.documento = [=] { return Consultas::Q_VerificaDia(lote, brinco); };
    r.faixaPorMeses = [](double meses) -> Nullable<Regras::FaixaIdade> {
        if (const Nullable<Consultas::LinhaIdade> i = Consultas::IdadePorMeses(meses))
            return Regras::FaixaIdade{i->idIdade, i->codigoIdade};
        return std::nullopt;
    };
    r.documentoRegistrado = [=](double idDia) { return Consultas::Q_RegistroAbateDia(data, idDia); };
    r.desclassificacoes = [this, lote](double idDia) {
        return Consultas::Q_Desclassificacao(lote, idDia,
                                             RegistroAbate.destino.siglaDestinoAbate.value_or(QString()));
    };
    r.brincoRegistrado = [this, data, brinco, lote] {
        return Consultas::Q_RegistroAbateBrinco(data, brinco, lote, SiglaRastreabilidade);
    };
    r.outroLote = [this, data, brinco, lote] {
        return Consultas::Q_BrincoOutroLote(data, empresa(), lote, brinco);
    };
    r.outroDia = [=] { return Consultas::Q_BrincoOutroDia(data, brinco); };
    r.curral = [=] { return Consultas::Q_VerificaDiaCurral(lote, brinco); };
    return r;
}

// The previous animal's data is cleared first, then the rules decide and AplicarIdentificacao
// carries the decision out. The refreshes come last because they have to work on the record as it
// was just filled.
void DialogoEstacao::ValidarBrinco(const QString& brinco) {
    LimparDadosAnimal();
    tela.aguardandoBrinco = false;
    const Regras::DecisaoIdentificacao d = Regras::DecidirIdentificacao(
        {brinco, operacaoTela.selecionouLoteAbate, Regras::LoteEsgotado(RegistroAbate), SiglaRastreabilidade},
        respostasIdentificacao(brinco));
    AplicarIdentificacao(brinco, d);
    AtualizarCoresDesclassificacao();
    HabilitarConfirma();
    BuscarLinhaAbate();
}

void DialogoEstacao::AplicarIdentificacao(const QString& brinco, const Regras::DecisaoIdentificacao& d) {
    TRegistroAbate& reg = RegistroAbate;
    TOperacao& op = operacaoTela;
    // A colour other than red and amber is shown as white.
    const Cor cor = d.cor == Regras::CorMensagem::Vermelho ? Cor::Vermelho
                    : d.cor == Regras::CorMensagem::Ambar  ? Cor::Ambar
                                                           : Cor::Branco;
    // Only what the decision holds is passed on: an empty guidance or log text is skipped, and
    // without a shortcut the current one stays.
    auto avisar = [&] {
        mensagem(d.mensagem, cor);
        if (!d.orientacao.isEmpty()) mensagemTecnica(d.orientacao, Cor::Branco, Tela::TamanhoMinimoTecnica);
        if (!d.registro.isEmpty()) registrarLog(d.registro);
        if (d.atalho) op.atalhoAcionado = *d.atalho;
    };
    // The decision was taken without a query, so there is no document to apply: the operator gets
    // the message and the record stays as it is.
    if (!d.consultou) {
        op.leuBrinco = false;
        return avisar();
    }
    // The document goes in first, since the pen's corrections and the sex check below start from
    // its values.
    aplicarDocumento(brinco, d);
    op.leuBrinco = d.leuBrinco;
    // Without a document nothing confirms sex, age or breed, so all three are marked along with
    // the document itself.
    if (d.semDocumento) {
        reg.anomalias.DIA.desclassificado = true;
        reg.anomalias.sexo.desclassificado = true;
        reg.anomalias.idade.desclassificado = true;
        reg.anomalias.raca.desclassificado = true;
    }
    if (d.caso == Regras::DecisaoIdentificacao::Caso::PreAbate) {
        reg.anomalias.desclassificadoPreAbate = true;
        // Emptied before filling, so that reading the same animal again does not double its
        // reasons.
        reg.anomalias.preAbate.clear();
        for (const Regras::LinhaDesclassificacao& p : d.preAbate) {
            TAnomaliaItem item;
            item.siglaMotivo = p.motivo;
            item.resultadoClassificacao = p.resultadoClassificacao;
            reg.anomalias.preAbate.append(item);
        }
    }
    avisar();
    aplicarCurral(d);
    // The reading's own check: outside mode 2 it must not toggle the mark (a clean document
    // animal would leave marked, one without a document unmarked); the pen's sex marks it.
    ConferirSexo(d.curralSexo ? Regras::OrigemSexo::IdentificacaoSexoDoCurral
                              : Regras::OrigemSexo::Identificacao);
    GuardarGenero();
}

// The document, its age band and, but for a marker, its sex, age and breed on screen.
void DialogoEstacao::aplicarDocumento(const QString& brinco, const Regras::DecisaoIdentificacao& d) {
    TRegistroAbate& reg = RegistroAbate;
    Consultas::AplicarDocumento(reg, d.documento);
    // Reset first, so that a document without an age band does not keep the band of an earlier
    // one.
    reg.DIA.idade.idFaixa.reset();
    reg.DIA.idade.codigoFaixa.reset();
    if (d.faixaDocumento) {
        reg.DIA.idade.idFaixa = d.faixaDocumento->idIdade;
        reg.DIA.idade.codigoFaixa = d.faixaDocumento->codigoIdade;
    }
    // The permitted generos depend on the age band, so they are updated before the list is loaded.
    // Months may be known while no band was found; the band is then passed as null.
    if (reg.DIA.idade.meses) {
        Consultas::AtualizarGenerosPermitidos(reg.DIA.idade.idFaixa);
        CarregarGeneros();
    }
    reg.numeroBrinco = brinco;
    // False for a marker: the document's values then stay in reg.DIA alone, and the animal's own
    // sex, age and breed are left untouched.
    if (d.atributosDoDocumento) {
        reg.sexo = reg.DIA.sexo;
        reg.idade.idFaixa = reg.DIA.idade.idFaixa;
        reg.idade.codigoFaixa = reg.DIA.idade.codigoFaixa;
        reg.idade.meses = reg.DIA.idade.meses;
        reg.raca.idRaca = reg.DIA.Raca.idRaca;
        reg.raca.descricao = reg.DIA.Raca.descricao;
        // The age field shows the code of the band; the months have a field of their own.
        definirIdade(numeroTexto(reg.idade.codigoFaixa));
        tela.idadeMeses = numeroTexto(reg.idade.meses);
        definirSexo(reg.sexo.value.value_or(QString()));
        // Deselected first, so that an animal without a breed shows none instead of the previous
        // choice. The genero below is treated alike.
        tela.raca.atual = -1;
        if (reg.raca.idRaca) tela.raca.selecionarChave(*reg.raca.idRaca);
        tela.genero.atual = -1;
        if (reg.especie.idEspecieGado) tela.genero.selecionarChave(*reg.especie.idEspecieGado);
    }
}

// The pen's corrections, each checked as the operator's own choice would be.
void DialogoEstacao::aplicarCurral(const Regras::DecisaoIdentificacao& d) {
    // Sex, age and breed each have their own flag, so the pen may correct one of them and leave
    // the document's values for the others.
    if (!d.curral) return;
    if (d.curralSexo) {
        // The sex is only set here. Its check follows in AplicarIdentificacao, which calls
        // ConferirSexo with the pen as origin; age and breed are checked on the spot.
        definirSexo(d.curral->sexo.value_or(QString()));
        AcionarAtalho();
    }
    if (d.curralIdade) {
        definirIdade(numeroTexto(d.curral->codigoIdade));
        ConferirIdade();
        AcionarAtalho();
    }
    if (d.curralRaca) {
        tela.raca.atual = -1;
        if (d.curral->idRaca) tela.raca.selecionarChave(*d.curral->idRaca);
        ConferirRaca();
        AcionarAtalho();
    }
}

void DialogoEstacao::ValidarCracha(const QString& cracha) {
    TOperacao& op = operacaoTela;
    // False until proven otherwise: only a badge that passes the check below sets it, not the step
    // that goes straight to the sex.
    op.leuCracha = false;
    switch (Regras::DecidirCracha(op.leuBrinco, Parametros)) {
    case Regras::PassoCracha::PedirBrinco:
        DesabilitarCampos();
        AtualizarCoresDesclassificacao();
        op.atalhoAcionado = Regras::Atalho::Brinco;
        mensagem(Regras::MensagemInformeBrincoContinuar, Cor::Branco);
        break;
    case Regras::PassoCracha::IrParaSexo:
        DesabilitarCampos();
        AtualizarCoresDesclassificacao();
        op.atalhoAcionado = Regras::Atalho::Sexo;
        break;
    case Regras::PassoCracha::VerificarCracha:
        // The query answers true for a badge already used on this date, hence the negation.
        op.leuCracha = !Consultas::Q_VerificaCracha(cracha, dataAbate());
        if (!op.leuCracha) {
            // A refused badge must not leave an earlier number in the record. The shortcut does
            // not move, so another badge can be read.
            RegistroAbate.numeroCracha.reset();
            mensagem(Regras::MensagemCrachaJaLido(dataAbate()));
        } else {
            RegistroAbate.numeroCracha = cracha;
            DesabilitarCampos();
            AtualizarCoresDesclassificacao();
            op.atalhoAcionado = Regras::Atalho::Sexo;
        }
        break;
    }
    HabilitarConfirma();
}

void DialogoEstacao::ProcessarLeituraRFID(const QString& pacote) {
    if (operacaoTela.atalhoAcionado == Regras::Atalho::Brinco) {
        KeyPreview = true;
        AcionarAtalho();
    }
    // Cut to the field's size after normalising. The record takes the same text, so what is
    // checked and stored is what the screen shows.
    tela.rfid = Regras::NormalizarIdentificadorRFID(pacote).toUpper().left(Tela::TamanhoRFID);
    // Must be set before VerificarRFIDLote, which reads the identifier from the record.
    RegistroAbate.tagRFID = tela.rfid;
    // A valid identifier lifts an earlier refusal: Confirm follows.
    if (VerificarRFIDLote()) HabilitarConfirma();
}

bool DialogoEstacao::VerificarRFIDLote() {
    // The earlier refusal is lifted first, so every path that returns true leaves no error behind.
    operacaoTela.erroLeituraRFID = false;
    tela.rfidVermelho = false;
    // With no active reader there is nothing to compare, and the check passes without a query.
    if (!parametroPeriferico.leitorRFIDAtivo()) return true;
    if (!Consultas::Q_VerificaIdentificadorRFIDLote(RegistroAbate.idLoteAbate, RegistroAbate.tagRFID))
        return true;
    mensagem(MensagemRFIDJaLido, Cor::Branco);
    operacaoTela.erroLeituraRFID = true;
    tela.rfidVermelho = true;
    // The refused identifier leaves the record but stays on screen in red, so the operator sees
    // which one it was.
    RegistroAbate.tagRFID.reset();
    iniciarTimerLimpaMensagem();
    // Called after the error is set, so that Confirm is judged with the refusal in place. On
    // success this is left to the caller.
    HabilitarConfirma();
    return false;
}
