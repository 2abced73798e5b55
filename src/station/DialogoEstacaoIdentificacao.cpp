// Animal identification of the station's dialogue: ear tag, badge or label, RFID.
#include "station/DialogoEstacao.h"

#include "station/ConsultasAtributos.h"
#include "station/ConsultasIdentificacao.h"
#include "station/RegrasLote.h"

using Tela::Cor;

namespace {
QString numeroTexto(const Nullable<double>& v) {
    return v ? QString::number(*v, 'f', 0) : QString();
}
// A null and a value differ; two nulls are equal.
template <class T> bool difere(const Nullable<T>& a, const Nullable<T>& b) {
    return a != b;
}
} // namespace

Nullable<QString> DialogoEstacao::NormalizarCodigoLido(const QString& codigo) {
    const Regras::CodigoNormalizado n = Regras::NormalizarCodigoLido(
        codigo, operacaoTela.atalhoAcionado, SiglaRastreabilidade,
        Consultas::BuscasNumeroCurto(dataAbate(), empresa(), RegistroAbate.idLoteAbate.value_or(0)));
    if (n.abandonar) {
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
        operacaoTela.atalhoAcionado = r.atalho;
        mensagem(r.mensagem, Cor::Branco);
        break;
    case Regras::ResultadoDigitacao::Processar: {
        // The tag it gives was typed: MANUAL 1 for this animal only.
        codigoDigitado = true;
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

void DialogoEstacao::ValidarBrinco(const QString& brinco) {
    TRegistroAbate& reg = RegistroAbate;
    TOperacao& op = operacaoTela;
    // 1
    LimparDadosAnimal();
    tela.aguardandoBrinco = false;
    const QString tag = brinco.trimmed();
    auto fim = [this] {
        // 12
        AtualizarCoresDesclassificacao();
        HabilitarConfirma();
        BuscarLinhaAbate();
    };
    // 2, 3, 4
    if (!op.selecionouLoteAbate) {
        mensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), Cor::Vermelho);
        return fim();
    }
    if (Regras::LoteEsgotado(reg)) {
        mensagem(QStringLiteral("Lote Esgotado !"), Cor::Vermelho);
        return fim();
    }
    if (tag.isEmpty() || tag == QLatin1String("?")) {
        op.atalhoAcionado = Regras::Atalho::Brinco;
        mensagem(QStringLiteral("Informe o Número do BRINCO antes!"), Cor::Branco);
        return fim();
    }
    // A code that cannot be an ear tag (reader noise, a label of something else, a slip) is
    // refused here: taken as a tag without document it would be confirmed, numbered and printed.
    if (Regras::FormaDoBrinco(tag, SiglaRastreabilidade) == Regras::FormaBrinco::NaoEBrinco) {
        op.atalhoAcionado = Regras::Atalho::Brinco;
        op.leuBrinco = false;
        mensagem(Regras::MensagemNaoEBrinco(tag), Cor::Ambar);
        mensagemTecnica(QStringLiteral("Brinco: %1 dígitos (6 do número curto) ou %2, %3, %4.")
                            .arg(QStringLiteral("14, 15 ou 16"), SiglaRastreabilidade.NR,
                                 SiglaRastreabilidade.SB, SiglaRastreabilidade.SB_EX),
                        Cor::Branco, Tela::TamanhoMinimoTecnica);
        registrarLog(QStringLiteral("Código recusado como brinco: %1").arg(tag.left(40)));
        return fim();
    }
    const double lote = reg.idLoteAbate.value_or(0);
    // 5
    Consultas::AplicarDocumento(reg, Consultas::Q_VerificaDia(lote, brinco));
    // 6
    if (reg.DIA.idade.meses) {
        if (const Nullable<Consultas::LinhaIdade> i = Consultas::IdadePorMeses(*reg.DIA.idade.meses)) {
            reg.DIA.idade.idFaixa = i->idIdade;
            reg.DIA.idade.codigoFaixa = i->codigoIdade;
        } else {
            reg.DIA.idade.idFaixa.reset();
            reg.DIA.idade.codigoFaixa.reset();
        }
        Consultas::AtualizarGenerosPermitidos(reg.DIA.idade.idFaixa);
        CarregarGeneros();
    }
    // 7
    reg.numeroBrinco = brinco;
    // 8
    const bool marcador = Regras::EhMarcador(brinco, SiglaRastreabilidade);
    if (!marcador) {
        reg.sexo = reg.DIA.sexo;
        reg.idade.idFaixa = reg.DIA.idade.idFaixa;
        reg.idade.codigoFaixa = reg.DIA.idade.codigoFaixa;
        reg.idade.meses = reg.DIA.idade.meses;
        reg.raca.idRaca = reg.DIA.Raca.idRaca;
        reg.raca.descricao = reg.DIA.Raca.descricao;
        definirIdade(numeroTexto(reg.idade.codigoFaixa));
        tela.idadeMeses = numeroTexto(reg.idade.meses);
        definirSexo(reg.sexo.value.value_or(QString()));
        tela.raca.atual = -1;
        if (reg.raca.idRaca) tela.raca.selecionarChave(*reg.raca.idRaca);
        tela.genero.atual = -1;
        if (reg.especie.idEspecieGado) tela.genero.selecionarChave(*reg.especie.idEspecieGado);
    }
    if (reg.DIA.idDIA) {
        // 9
        if (Consultas::Q_RegistroAbateDia(dataAbate(), *reg.DIA.idDIA)) {
            op.leuBrinco = false;
            mensagem(QStringLiteral("Brinco já foi lido"), Cor::Vermelho);
        } else {
            op.leuBrinco = true;
            const QList<Consultas::LinhaDesclassificacao> pre = Consultas::Q_Desclassificacao(
                lote, *reg.DIA.idDIA, reg.destino.siglaDestinoAbate.value_or(QString()));
            if (!pre.isEmpty()) {
                mensagem(pre.first().descricao, Cor::Vermelho);
                reg.anomalias.desclassificadoPreAbate = true;
                reg.anomalias.preAbate.clear();
                for (const Consultas::LinhaDesclassificacao& d : pre) {
                    TAnomaliaItem item;
                    item.siglaMotivo = d.motivo;
                    item.resultadoClassificacao = d.resultadoClassificacao;
                    reg.anomalias.preAbate.append(item);
                }
            } else {
                mensagem(QStringLiteral("Brinco OK"), Cor::Branco);
            }
        }
    } else {
        // 10
        reg.anomalias.DIA.desclassificado = true;
        reg.anomalias.sexo.desclassificado = true;
        reg.anomalias.idade.desclassificado = true;
        reg.anomalias.raca.desclassificado = true;
        if (Consultas::Q_RegistroAbateBrinco(dataAbate(), brinco, lote, SiglaRastreabilidade)) {
            op.leuBrinco = false;
            mensagem(QStringLiteral("Brinco já foi lido"), Cor::Vermelho);
        } else {
            // Where else the number is known tells a slip of lot or day from a real animal
            // without document; markers need no lookup.
            Nullable<Regras::BrincoOutroLote> outroLote;
            Nullable<Regras::BrincoOutroDia> outroDia;
            if (!marcador) {
                outroLote = Consultas::Q_BrincoOutroLote(dataAbate(), empresa(), lote, brinco);
                if (!outroLote) outroDia = Consultas::Q_BrincoOutroDia(dataAbate(), brinco);
            }
            const Regras::AvisoSemDocumento a =
                Regras::AvisarSemDocumento(brinco, SiglaRastreabilidade, outroLote, outroDia);
            op.leuBrinco = a.aceitar;
            mensagem(a.texto, a.ambar ? Cor::Ambar : Cor::Branco);
            if (!a.orientacao.isEmpty())
                mensagemTecnica(a.orientacao, Cor::Branco, Tela::TamanhoMinimoTecnica);
            if (!a.aceitar) {
                // Not this lot's animal: nothing of it is disqualified (no red field), the tag
                // is asked for again.
                reg.anomalias.DIA.desclassificado = false;
                reg.anomalias.sexo.desclassificado = false;
                reg.anomalias.idade.desclassificado = false;
                reg.anomalias.raca.desclassificado = false;
                op.atalhoAcionado = Regras::Atalho::Brinco;
            }
        }
    }
    // 11
    bool sexoDoCurral = false;
    if (const Nullable<Consultas::LinhaDiaCurral> c = Consultas::Q_VerificaDiaCurral(lote, brinco)) {
        if (difere(c->sexo, reg.DIA.sexo.value)) {
            definirSexo(c->sexo.value_or(QString()));
            AcionarAtalho();
            sexoDoCurral = true;
        }
        if (difere(c->idIdade, reg.DIA.idade.idFaixa)) {
            definirIdade(numeroTexto(c->codigoIdade));
            ConferirIdade();
            AcionarAtalho();
        }
        if (difere(c->idRaca, reg.DIA.Raca.idRaca)) {
            tela.raca.atual = -1;
            if (c->idRaca) tela.raca.selecionarChave(*c->idRaca);
            ConferirRaca();
            AcionarAtalho();
        }
    }
    // The reading's own check: outside mode 2 it must not toggle the mark (a clean document
    // animal would leave marked, one without a document unmarked); the pen's sex marks it.
    ConferirSexo(sexoDoCurral ? Regras::OrigemSexo::IdentificacaoSexoDoCurral
                              : Regras::OrigemSexo::Identificacao);
    GuardarGenero();
    fim();
}

void DialogoEstacao::ValidarCracha(const QString& cracha) {
    TOperacao& op = operacaoTela;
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
        op.leuCracha = !Consultas::Q_VerificaCracha(cracha, dataAbate());
        if (!op.leuCracha) {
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
    tela.rfid = Regras::NormalizarIdentificadorRFID(pacote).toUpper().left(Tela::TamanhoRFID);
    RegistroAbate.tagRFID = tela.rfid;
    // A valid identifier lifts an earlier refusal: Confirm follows.
    if (VerificarRFIDLote()) HabilitarConfirma();
}

bool DialogoEstacao::VerificarRFIDLote() {
    operacaoTela.erroLeituraRFID = false;
    tela.rfidVermelho = false;
    if (parametroPeriferico.AtivaLeitor2 != 1) return true;
    if (!Consultas::Q_VerificaIdentificadorRFIDLote(RegistroAbate.idLoteAbate, RegistroAbate.tagRFID))
        return true;
    mensagem(MensagemRFIDJaLido, Cor::Branco);
    operacaoTela.erroLeituraRFID = true;
    tela.rfidVermelho = true;
    RegistroAbate.tagRFID.reset();
    iniciarTimerLimpaMensagem();
    HabilitarConfirma();
    return false;
}
