#include "station/RegrasConfirmacao.h"

#include "station/RegrasLeitura.h"
#include "station/RegrasLote.h"

namespace Regras {

namespace {
RecusaConfirmacao recusa(const QString& mensagem, int atalho, bool vermelho = false) {
    return RecusaConfirmacao{mensagem, atalho, vermelho};
}
bool vazio(const Nullable<QString>& v) {
    return !v || v->isEmpty();
}
} // namespace

bool ConfirmaHabilitado(const TRegistroAbate& reg, const TParametros& par, const TOperacao& op) {
    bool ok = !op.erroLeituraRFID && op.selecionouLoteAbate && op.leuBrinco && !LoteEsgotado(reg);
    if (par.crachaNestePonto() && par.identificaPorCracha()) ok = ok && op.leuCracha;
    return ok;
}

Nullable<RecusaConfirmacao> VerificarConfirmacao(const TRegistroAbate& reg, const TParametros& par,
                                                 const TOperacao& op, const QString& textoIdade,
                                                 const VerificacoesConfirmacao& consultas) {
    const bool ponto1 = par.crachaNestePonto();
    const bool genero = par.informaGenero();
    if (!op.selecionouLoteAbate)
        return recusa(QStringLiteral("Selecione o LOTE para poder CONFIRMAR!"), Atalho::Lote);
    if (!op.leuBrinco || Texto(reg.numeroBrinco).trimmed().size() < 2)
        return recusa(QStringLiteral("Informe o BRINCO para poder CONFIRMAR!"), Atalho::Brinco);
    if (ponto1 && par.identificaPorCracha()) {
        const QString cracha = Texto(reg.numeroCracha);
        if (!(op.leuCracha && cracha != QLatin1String("?") && !cracha.isEmpty()))
            return recusa(QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"), Atalho::Cracha);
    }
    // An empty sex is no sex.
    if (ponto1 && vazio(reg.sexo.value))
        return recusa(QStringLiteral("Informe o SEXO para poder CONFIRMAR!"), Atalho::Sexo);
    if (ponto1 && !reg.idade.idFaixa) {
        const QString t = textoIdade.trimmed();
        if (t.isEmpty())
            return recusa(QStringLiteral("Informe a IDADE para poder CONFIRMAR!"), Atalho::Idade);
        if (consultas.idadeCadastrada && !consultas.idadeCadastrada(t))
            return recusa(QStringLiteral("IDADE informada não cadastrada!!"), Atalho::Idade);
        return recusa(QString(), Atalho::Idade);
    }
    if (par.obrigaRaca() && !reg.raca.idRaca)
        return recusa(QStringLiteral("Informe a RAÇA para poder CONFIRMAR!"), Atalho::Raca);
    if (genero && !reg.especie.idEspecieGado)
        return recusa(QStringLiteral("Informe o GÊNERO para poder CONFIRMAR!"), Atalho::Genero);
    if (genero && consultas.existeClassificacaoPesagem && !consultas.existeClassificacaoPesagem())
        return recusa(QStringLiteral("Não existe Classificação Pesagem para o Gênero Selecionado!"),
                      Atalho::Genero, true);
    if (genero && consultas.sexoConfereComGenero && !consultas.sexoConfereComGenero())
        return recusa(QStringLiteral("Sexo informado difere do Sexo do Gênero Selecionado!"), Atalho::Sexo,
                      true);
    if (par.informaCarimbo() && !reg.id_recebimento_gado)
        return recusa(QStringLiteral("Informe o CARIMBO para poder CONFIRMAR!"), Atalho::Carimbo, true);
    return std::nullopt;
}

QList<LinhaHistorico> PlanejarHistoricoAnomalias(const TRegistroAbate& reg,
                                                 const TSiglaRastreabilidade& siglas,
                                                 const QStringList& motivosManuais,
                                                 const ConsultaMotivo& motivo) {
    QList<LinhaHistorico> linhas;
    const TAnomalia& a = reg.anomalias;
    const QString resultado = Texto(reg.resultadoClassificacao);
    const QString cal = QStringLiteral("CAL");
    const bool marcador = EhMarcador(reg.numeroBrinco, siglas);
    auto anomalia = [](const TAnomaliaItem& i) { return i.desclassificado && i.validar; };

    if (anomalia(a.DIA) && !marcador) linhas.append({resultado, a.DIA.siglaMotivo, cal});
    if (a.DIA.desclassificado &&
        (Igual(reg.numeroBrinco, siglas.SB) || Igual(reg.numeroBrinco, siglas.SB_EX)) &&
        reg.Gta.qtdDIAGTA > 0 && motivo(siglas.SB).desclassifica1())
        linhas.append({QStringLiteral("NE"), siglas.SB, cal});
    if (anomalia(a.sexo) && !marcador) linhas.append({resultado, a.sexo.siglaMotivo, cal});
    if (anomalia(a.sexoRecebimento)) linhas.append({resultado, a.sexoRecebimento.siglaMotivo, cal});
    if (anomalia(a.idade) && !marcador) linhas.append({resultado, a.idade.siglaMotivo, cal});
    // Nothing fills the chronology item's own result: the registration's result is recorded.
    if (anomalia(a.cronologia)) linhas.append({resultado, a.cronologia.siglaMotivo, cal});
    if (anomalia(a.raca) && !marcador) linhas.append({resultado, a.raca.siglaMotivo, cal});
    if (a.desclassificadoCanaleta)
        for (const QString& m : motivosManuais) {
            const RespostaMotivo r = motivo(m);
            if (r.existe)
                linhas.append({r.desclassifica1() ? QStringLiteral("NE") : QStringLiteral("EX"), m, cal});
        }
    if (a.desclassificadoPreAbate && a.validarPreAbate && !marcador)
        for (const TAnomaliaItem& p : a.preAbate)
            if (motivo(p.siglaMotivo).desclassifica1())
                linhas.append({p.resultadoClassificacao, p.siglaMotivo, QStringLiteral("CUR")});
    return linhas;
}

QString MensagemBrincoJaRegistrado(const QString& sequenciaTresDigitos) {
    return QStringLiteral("Atenção! Brinco já registrado na sequência ") + sequenciaTresDigitos;
}

MensagemConfirmacao MensagemConfirmado(const TRegistroAbate& reg, const QStringList& motivosManuais) {
    if (reg.resultadoClassificacao.value_or(QString()) != QLatin1String("NE"))
        return {QStringLiteral("CONFIRMADO!"), false};
    const TAnomalia& a = reg.anomalias;
    QStringList motivos;
    auto se = [&](const TAnomaliaItem& i, const char* nome) {
        if (i.validar && i.desclassificado) motivos << QString::fromUtf8(nome);
    };
    se(a.DIA, "D.I.A.");
    se(a.sexo, "SEXO");
    se(a.idade, "IDADE");
    se(a.raca, "RAÇA");
    se(a.cronologia, "CRONOLOGIA");
    if (a.validarPreAbate && a.desclassificadoPreAbate)
        for (const TAnomaliaItem& i : a.preAbate)
            if (!motivos.contains(i.siglaMotivo)) motivos << i.siglaMotivo;
    motivos << motivosManuais;
    QString t = QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE)");
    if (!motivos.isEmpty()) t += QStringLiteral(" - ") + motivos.join(QStringLiteral(", "));
    return {t, true};
}

QString MensagemReimpressao(const QString& qual, bool identificacao, bool couro) {
    if (!identificacao && !couro) return qual + QStringLiteral(": nenhuma etiqueta reimpressa.");
    const QString quais = identificacao && couro ? QStringLiteral("identificação e couro")
                          : identificacao        ? QStringLiteral("identificação")
                                                 : QStringLiteral("couro");
    return qual + QStringLiteral(" reimpressa: ") + quais + '.';
}

} // namespace Regras
