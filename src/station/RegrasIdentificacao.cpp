#include "station/RegrasIdentificacao.h"

namespace Regras {

namespace {
using Caso = DecisaoIdentificacao::Caso;

const QString JaLido = QStringLiteral("Brinco já foi lido");

DecisaoIdentificacao parada(Caso caso, const QString& mensagem, CorMensagem cor) {
    DecisaoIdentificacao d;
    d.caso = caso;
    d.mensagem = mensagem;
    d.cor = cor;
    return d;
}

// The document's animal: a repeat, disqualified before slaughter, or clean.
void comDocumento(DecisaoIdentificacao& d, double idDia, const RespostasIdentificacao& r) {
    if (r.documentoRegistrado(idDia)) {
        d.caso = Caso::Repetido;
        d.mensagem = JaLido;
        d.cor = CorMensagem::Vermelho;
        return;
    }
    d.leuBrinco = true;
    d.preAbate = r.desclassificacoes(idDia);
    if (!d.preAbate.isEmpty()) {
        d.caso = Caso::PreAbate;
        d.mensagem = d.preAbate.first().descricao;
        d.cor = CorMensagem::Vermelho;
        return;
    }
    d.caso = Caso::Documento;
    d.mensagem = QStringLiteral("Brinco OK");
}

// No document in the lot: a repeat by tag, another lot's or day's animal, or one without document.
void semDocumento(DecisaoIdentificacao& d, const EntradaIdentificacao& e, bool marcador,
                  const RespostasIdentificacao& r) {
    d.semDocumento = true;
    if (r.brincoRegistrado()) {
        d.caso = Caso::Repetido;
        d.mensagem = JaLido;
        d.cor = CorMensagem::Vermelho;
        return;
    }
    // Where else the number is known tells a slip of lot or day from a real animal without
    // document; markers need no lookup.
    Nullable<BrincoOutroLote> outroLote;
    Nullable<BrincoOutroDia> outroDia;
    if (!marcador) {
        outroLote = r.outroLote();
        if (!outroLote) outroDia = r.outroDia();
    }
    const AvisoSemDocumento a = AvisarSemDocumento(e.brinco, e.siglas, outroLote, outroDia);
    d.leuBrinco = a.aceitar;
    d.mensagem = a.texto;
    d.cor = a.ambar ? CorMensagem::Ambar : CorMensagem::Branco;
    d.orientacao = a.orientacao;
    if (a.aceitar) {
        d.caso = Caso::SemDocumento;
    } else {
        // Not this lot's animal: nothing of it is disqualified, the tag is asked for again.
        d.caso = a.caso == CasoSemDocumento::OutroLote ? Caso::OutroLote : Caso::OutroDia;
        d.semDocumento = false;
        d.atalho = Atalho::Brinco;
    }
}
} // namespace

DecisaoIdentificacao DecidirIdentificacao(const EntradaIdentificacao& e, const RespostasIdentificacao& r) {
    const QString tag = e.brinco.trimmed();
    if (!e.loteSelecionado)
        return parada(Caso::SemLote, QStringLiteral("Selecione o Lote para informar o Brinco!"),
                      CorMensagem::Vermelho);
    if (e.loteEsgotado)
        return parada(Caso::LoteEsgotado, QStringLiteral("Lote Esgotado !"), CorMensagem::Vermelho);
    if (tag.isEmpty() || tag == QLatin1String("?")) {
        DecisaoIdentificacao d =
            parada(Caso::SemBrinco, QStringLiteral("Informe o Número do BRINCO antes!"), CorMensagem::Branco);
        d.atalho = Atalho::Brinco;
        return d;
    }
    // A code that cannot be an ear tag (reader noise, a label of something else, a slip) is
    // refused here: taken as a tag without document it would be confirmed, numbered and printed.
    if (FormaDoBrinco(tag, e.siglas) == FormaBrinco::NaoEBrinco) {
        DecisaoIdentificacao d = parada(Caso::NaoEBrinco, MensagemNaoEBrinco(tag), CorMensagem::Ambar);
        d.atalho = Atalho::Brinco;
        d.orientacao = QStringLiteral("Brinco: %1 dígitos (6 do número curto) ou %2, %3, %4.")
                           .arg(QStringLiteral("14, 15 ou 16"), e.siglas.NR, e.siglas.SB, e.siglas.SB_EX);
        d.registro = QStringLiteral("Código recusado como brinco: %1").arg(tag.left(40));
        return d;
    }

    DecisaoIdentificacao d;
    d.consultou = true;
    d.documento = r.documento();
    if (d.documento && d.documento->idadeMeses) d.faixaDocumento = r.faixaPorMeses(*d.documento->idadeMeses);
    const bool marcador = EhMarcador(e.brinco, e.siglas);
    d.atributosDoDocumento = !marcador;
    const Nullable<double> idDia = d.documento ? d.documento->idDia : Nullable<double>{};
    if (idDia)
        comDocumento(d, *idDia, r);
    else
        semDocumento(d, e, marcador, r);

    // The pen's registration corrects what differs from the document (a null and a value differ).
    d.curral = r.curral();
    if (d.curral) {
        const LinhaDia doc = d.documento.value_or(LinhaDia{});
        d.curralSexo = d.curral->sexo != doc.sexo;
        d.curralIdade =
            d.faixaDocumento ? d.curral->idIdade != d.faixaDocumento->idIdade : d.curral->idIdade.has_value();
        d.curralRaca = d.curral->idRaca != doc.idRaca;
    }
    return d;
}

} // namespace Regras
