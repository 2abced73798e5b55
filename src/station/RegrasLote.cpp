#include "station/RegrasLote.h"

#include "module/Formats.h"
#include "station/RegrasLeitura.h"

#include <cmath>

namespace Regras {

void AplicarSiglas(TSiglaRastreabilidade& siglas, const QList<LinhaSigla>& linhas) {
    if (linhas.isEmpty()) {
        siglas = TSiglaRastreabilidade{};
        return;
    }
    for (const LinhaSigla& l : linhas) {
        const QString id = Texto(l.identificacao);
        if (l.sigla == QLatin1String("NR"))
            siglas.NR = id;
        else if (l.sigla == QLatin1String("SB"))
            siglas.SB = id;
        else if (l.sigla == QLatin1String("SB-EX"))
            siglas.SB_EX = id;
    }
}

bool SequenciaPorLote(const TParametros& par) {
    return par.buscaSequencia() && par.sequenciaPorEmpresa();
}

double EmpresaSequencia(const TParametros& par) {
    return par.sequenciaPorEmpresa() ? par.defaultCompany.value_or(0) : 0;
}

QList<BlocoSequencia> BlocosSequencia(const QList<LoteDoDia>& lotes) {
    QList<BlocoSequencia> blocos;
    double soma = 0;
    for (const LoteDoDia& l : lotes) {
        soma += l.cabecas;
        blocos.append({soma - l.cabecas + 1, soma});
    }
    return blocos;
}

double SequenciaDoLote(const QList<LoteDoDia>& lotes, double idLoteAbate) {
    const QList<BlocoSequencia> blocos = BlocosSequencia(lotes);
    for (int i = 0; i < lotes.size(); ++i) {
        if (lotes[i].idLoteAbate != idLoteAbate) continue;
        return lotes[i].seqLidaLote != 0 ? lotes[i].seqLidaLote + 1 : blocos[i].minima;
    }
    return 0;
}

double SequenciaGlobal(const Nullable<double>& maiorSequencia) {
    return maiorSequencia ? *maiorSequencia + 1 : 1;
}

int EscolherLoteEscala(const QList<LoteDoDia>& lotes, double sequenciaLida) {
    const QList<BlocoSequencia> blocos = BlocosSequencia(lotes);
    for (int i = 0; i < blocos.size(); ++i)
        if (blocos[i].minima <= sequenciaLida && sequenciaLida <= blocos[i].maxima) return i;
    return -1;
}

bool IdentificaPorSequencia(const QVariant& codigoPaisEmpresa) {
    if (codigoPaisEmpresa.isNull()) return false;
    bool ok = false;
    const double v = codigoPaisEmpresa.toString().trimmed().toDouble(&ok);
    return ok && v == 5860;
}

QString TextoSequencia(double sequencia) {
    return TextoInteiro(sequencia);
}

bool LoteEsgotado(const TRegistroAbate& reg) {
    return reg.quantidadeCbAbatidaLote.value_or(0) >= reg.quantidadeCbLote.value_or(0);
}

bool LimparDadosAnimal(TRegistroAbate& reg, TOperacao& op, const QString& vDIAOld,
                       const TSiglaRastreabilidade& siglas, const TParametros& par) {
    reg.idRegistroAbate.reset();
    reg.resultadoClassificacao.reset();
    reg.idLinhaAbate.reset();

    const bool limpar = !EhMarcador(vDIAOld, siglas) || par.limpaAtributosSempre();
    if (limpar) {
        reg.numeroBrinco.reset();
        reg.sexo = TSexo{};
        reg.idade = TIdade{};
        reg.raca = TRaca{};
        reg.DIA.sexo = TSexo{};
        reg.DIA.idade.idFaixa.reset();
        reg.DIA.idade.codigoFaixa.reset();
        reg.DIA.idade.meses.reset();
        reg.DIA.Raca = TRaca{};
        // The typification, quality, gender and stamp lists lose their choice here; the record
        // follows them so that a choice no longer shown is not written for the next animal.
        reg.Tipificacao = TTipificacao{};
        reg.Qualidade = TQualidade{};
        reg.especie = TEspecieGado{};
        reg.id_recebimento_gado.reset();
    }

    reg.DIA.idDIA.reset();
    TAnomalia& a = reg.anomalias;
    a.desclassificadoPreAbate = false;
    a.preAbate.clear();
    a.desclassificadoCanaleta = false;
    a.DIA.desclassificado = false;
    a.sexo.desclassificado = false;
    a.idade.desclassificado = false;
    a.raca.desclassificado = false;
    a.cronologia.desclassificado = false;
    a.cronologia.siglaMotivo.clear();
    a.sexoRecebimento.desclassificado = false;
    op.leuBrinco = false;
    return limpar;
}

void LimparLeituraRFID(TRegistroAbate& reg, TOperacao& op) {
    reg.tagRFID.reset();
    op.erroLeituraRFID = false;
}

void LimparLote(TRegistroAbate& reg) {
    reg.idOrdemCompraGado.reset();
    reg.idLoteAbate.reset();
    reg.destino = TDestino{};
    reg.numeroLoteAbate.reset();
    reg.quantidadeCbLote.reset();
    reg.quantidadeCbAbatidaLote.reset();
    reg.sequenciaLote.reset();
    reg.qtdeMachoRecebimento.reset();
    reg.qtdeFemeaRecebimento.reset();
    reg.ImprimirEtiquetaCouro = 0;
}

} // namespace Regras
