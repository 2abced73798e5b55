// Animal identification of the station screen: ear tag, badge or label, RFID.
#include "station/U_PontoControleRastreabilidade1.h"

#include "forms/U_Aviso.h"
#include "module/Formats.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasIdentificacao.h"
#include "station/RegrasLote.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {
// A null gives empty text, so the field it feeds is cleared. The 'f' format with no decimals keeps
// long codes out of exponent notation: 1234567 stays "1234567", not "1.23457e+06".
QString numeroTexto(const Nullable<double>& v) {
    return v ? QString::number(*v, 'f', 0) : QString();
}
// A null and a value differ; two nulls are equal.
template <class T> bool difere(const Nullable<T>& a, const Nullable<T>& b) {
    return a != b;
}
} // namespace

// The screen supplies the context: the current shortcut, the slaughter date, the company and the
// lot, with a missing lot searched as 0. Callers must test the result, since null means the
// reading was given up and the operator has already been told why.
Nullable<QString> TF_PontoControleRastreabilidade1::NormalizarCodigoLido(const QString& codigo) {
    const Regras::CodigoNormalizado n = Regras::NormalizarCodigoLido(
        codigo, operacaoTela.atalhoAcionado, SiglaRastreabilidade,
        Consultas::BuscasNumeroCurto(dataAbate(), empresa(), RegistroAbate.idLoteAbate.value_or(0)));
    if (n.abandonar) {
        MostraAviso(Regras::MensagemNumeroCurtoAmbiguo, 15, false);
        return std::nullopt;
    }
    return n.codigo;
}

// The current shortcut tells the rule which of the two texts, ear tag or badge, is to be judged.
// An accepted text goes on to ProcessarCodigoLido. A refused one brings back the shortcut to stand
// on and the message to show.
void TF_PontoControleRastreabilidade1::ValidarDigitacao() {
    const Regras::ResultadoDigitacao r = Regras::ValidarDigitacao(
        operacaoTela.atalhoAcionado, edtBrinco->text(), edtCracha->text(), SiglaRastreabilidade);
    switch (r.tipo) {
    case Regras::ResultadoDigitacao::Invalido:
        operacaoTela.atalhoAcionado = r.atalho;
        mensagem(r.mensagem, corBranco);
        break;
    case Regras::ResultadoDigitacao::Processar:
        ProcessarCodigoLido(r.texto);
        break;
    case Regras::ResultadoDigitacao::Nada:
        break;
    }
}

// The order matters: the previous animal's data is cleared first, the document is loaded into
// reg.DIA, its values are copied to the animal, and then come the duplicate check and the corral
// comparison, which read both. leuBrinco is the outcome that ValidarCracha and the confirm step
// build on.
void TF_PontoControleRastreabilidade1::ValidarBrinco(const QString& brinco) {
    TRegistroAbate& reg = RegistroAbate;
    TOperacao& op = operacaoTela;
    // 1
    LimparDadosAnimal();
    pnlAguardandoBrinco->hide();
    const QString tag = brinco.trimmed();
    // Each return below goes through fim, so the colours, the confirm button and the slaughter
    // line match the record even when the tag is refused.
    auto fim = [this] {
        // 12
        AtualizarCoresDesclassificacao();
        HabilitarConfirma();
        BuscarLinhaAbate();
        update(); // painted when the event returns; no reader code runs in the middle of this one
    };
    // 2, 3, 4
    if (!op.selecionouLoteAbate) {
        mensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), corVermelho);
        return fim();
    }
    if (Regras::LoteEsgotado(reg)) {
        mensagem(QStringLiteral("Lote Esgotado !"), corVermelho);
        return fim();
    }
    // A lone "?" counts as no reading at all. The shortcut goes back to the ear tag so that the
    // next input is taken as one.
    if (tag.isEmpty() || tag == QLatin1String("?")) {
        op.atalhoAcionado = Regras::Atalho::Brinco;
        mensagem(QStringLiteral("Informe o Número do BRINCO antes!"), corBranco);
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
        // The permitted genders depend on the band just found, so they are updated before the list
        // is loaded again.
        Consultas::AtualizarGenerosPermitidos(reg.DIA.idade.idFaixa);
        CarregarGeneros();
    }
    // 7
    reg.numeroBrinco = brinco;
    // 8
    const bool marcador = Regras::EhMarcador(brinco, SiglaRastreabilidade);
    // A marker is not a real tag number, so the document's sex, age and breed are not copied to
    // the animal.
    if (!marcador) {
        reg.sexo = reg.DIA.sexo;
        reg.idade.idFaixa = reg.DIA.idade.idFaixa;
        reg.idade.codigoFaixa = reg.DIA.idade.codigoFaixa;
        reg.idade.meses = reg.DIA.idade.meses;
        reg.raca.idRaca = reg.DIA.Raca.idRaca;
        reg.raca.descricao = reg.DIA.Raca.descricao;
        edtIdade->setText(numeroTexto(reg.idade.codigoFaixa));
        lblDescricaoIdadeMeses->setText(numeroTexto(reg.idade.meses));
        edtSexo->setText(reg.sexo.value.value_or(QString()));
        // Deselecting first leaves the list blank when the animal has no breed; otherwise the
        // previous choice would stay on show.
        dblkRaca->setCurrentIndex(-1);
        if (reg.raca.idRaca) Lista::selecionarChave(dblkRaca, *reg.raca.idRaca);
        DBLkGenero->setCurrentIndex(-1);
        if (reg.especie.idEspecieGado) Lista::selecionarChave(DBLkGenero, *reg.especie.idEspecieGado);
    }
    // With a document, a repeated animal is found by the document's id on that date; without one,
    // by the tag number within the lot.
    if (reg.DIA.idDIA) {
        // 9
        if (Consultas::Q_RegistroAbateDia(dataAbate(), *reg.DIA.idDIA)) {
            op.leuBrinco = false;
            mensagem(QStringLiteral("Brinco já foi lido"), corVermelho);
        } else {
            op.leuBrinco = true;
            const QList<Consultas::LinhaDesclassificacao> pre = Consultas::Q_Desclassificacao(
                lote, *reg.DIA.idDIA, reg.destino.siglaDestinoAbate.value_or(QString()));
            // A disqualification before slaughter does not refuse the tag: leuBrinco stays true
            // and the animal goes on. The message shows the first reason, while preAbate keeps the
            // whole list, emptied first so that reasons do not pile up.
            if (!pre.isEmpty()) {
                mensagem(pre.first().descricao, corVermelho);
                reg.anomalias.desclassificadoPreAbate = true;
                reg.anomalias.preAbate.clear();
                for (const Consultas::LinhaDesclassificacao& d : pre) {
                    TAnomaliaItem item;
                    item.siglaMotivo = d.motivo;
                    item.resultadoClassificacao = d.resultadoClassificacao;
                    reg.anomalias.preAbate.append(item);
                }
            } else {
                mensagem(QStringLiteral("Brinco OK"), corBranco);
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
            mensagem(QStringLiteral("Brinco já foi lido"), corVermelho);
        } else {
            op.leuBrinco = true;
            const Regras::MensagemBrinco m = Regras::MensagemSemDocumento(brinco, SiglaRastreabilidade);
            if (m.branco)
                mensagem(m.texto, corBranco);
            else
                mensagem(m.texto);
        }
    }
    // 11
    if (const Nullable<Consultas::LinhaDiaCurral> c = Consultas::Q_VerificaDiaCurral(lote, brinco)) {
        // The corral's value wins on screen when it differs from the document's, a null on one
        // side included: corral "F" against document "M" puts "F" in the field. The sex is checked
        // further down for both cases, while age and breed are checked in their own branches.
        if (difere(c->sexo, reg.DIA.sexo.value)) {
            edtSexo->setText(c->sexo.value_or(QString()));
            AcionarAtalho();
        }
        // Bands are compared by id, but the field shows the band's code.
        if (difere(c->idIdade, reg.DIA.idade.idFaixa)) {
            edtIdade->setText(numeroTexto(c->codigoIdade));
            ConferirIdade();
            AcionarAtalho();
        }
        if (difere(c->idRaca, reg.DIA.Raca.idRaca)) {
            dblkRaca->setCurrentIndex(-1);
            if (c->idRaca) Lista::selecionarChave(dblkRaca, *c->idRaca);
            ConferirRaca();
            AcionarAtalho();
        }
    }
    ConferirSexo();
    GuardarGenero();
    fim();
}

void TF_PontoControleRastreabilidade1::ValidarCracha(const QString& cracha) {
    TOperacao& op = operacaoTela;
    // Cleared before the decision, so just the branch that finds the badge unused can set it.
    op.leuCracha = false;
    switch (Regras::DecidirCracha(op.leuBrinco, Parametros)) {
    case Regras::PassoCracha::PedirBrinco:
        DesabilitarCampos();
        AtualizarCoresDesclassificacao();
        op.atalhoAcionado = Regras::Atalho::Brinco;
        mensagem(Regras::MensagemInformeBrincoContinuar, corBranco);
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
            // The refused number leaves the record, while the shortcut and the fields stay as they
            // are, ready for another badge.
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
    update(); // painted when the event returns; no reader code runs in the middle of this one
}

void TF_PontoControleRastreabilidade1::ProcessarLeituraRFID(const QString& pacote) {
    if (operacaoTela.atalhoAcionado == Regras::Atalho::Brinco) {
        KeyPreview = true;
        AcionarAtalho();
    }
    // The identifier is cut to 15 characters, so a sixteenth is dropped. The record then takes the
    // text back from the field and holds what the screen shows; it must be set before
    // VerificarRFIDLote, which searches by it.
    edtIdentificadorRFID->setText(Regras::NormalizarIdentificadorRFID(pacote).toUpper().left(15));
    RegistroAbate.tagRFID = edtIdentificadorRFID->text();
    VerificarRFIDLote();
}

// Returns false when the identifier was already read in this lot, and true when it is new or the
// second reader is off. The error flag and colours are reset before either test, so an earlier
// error does not linger.
bool TF_PontoControleRastreabilidade1::VerificarRFIDLote() {
    operacaoTela.erroLeituraRFID = false;
    pintar(pnlEdtRFID, corFace, corAzul);
    pintar(edtIdentificadorRFID, corFace, corAzul);
    if (parametroPeriferico.AtivaLeitor2 != 1) return true;
    if (!Consultas::Q_VerificaIdentificadorRFIDLote(RegistroAbate.idLoteAbate, RegistroAbate.tagRFID))
        return true;
    mensagem(QStringLiteral("O Identificador RFID já foi lido neste lote!"), corBranco);
    // While this flag is set, DestacarAtalhos does not treat the animal as ready.
    operacaoTela.erroLeituraRFID = true;
    pintar(pnlEdtRFID, corVermelho, corBranco);
    pintar(edtIdentificadorRFID, corVermelho, corBranco);
    // The repeated identifier is removed from the record but stays in the field, in red, for the
    // operator to see.
    RegistroAbate.tagRFID.reset();
    TimerLimpaMensagem->start(2000);
    HabilitarConfirma();
    return false;
}
