#include "station/RegrasAtributos.h"

#include "station/RegrasLeitura.h"

#include <Qt>

namespace Regras {

bool ModoAutomatico(const TParametros& par) {
    return par.desclassificacaoAutomatica();
}

void CarregarValidacaoMotivos(TRegistroAbate& reg, const ConsultaMotivo& motivo) {
    TAnomalia& a = reg.anomalias;
    a.validarPreAbate = true;
    for (TAnomaliaItem* i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        i->validar = false;
    if (!reg.idLoteAbate || Texto(reg.destino.siglaDestinoAbate).isEmpty()) return;
    for (TAnomaliaItem* i : {&a.DIA, &a.sexo, &a.sexoRecebimento, &a.idade, &a.raca})
        i->validar = motivo(i->siglaMotivo).desclassifica1();
    if (reg.destino.motivoDesclassCronologia)
        a.cronologia.validar = motivo(*reg.destino.motivoDesclassCronologia).desclassifica1();
    a.formaClassificacao = a.DIA.validar ? QStringLiteral("DIA") : QStringLiteral("GTA");
}

bool CotaSexoGtaExcedida(const QString& tipo, const Nullable<QString>& sexo, const TGta& gta,
                         const AbatidosPorSexo& abatidos) {
    if (tipo != QLatin1String("SEXO")) return false;
    if (Igual(sexo, QStringLiteral("M"))) return gta.qtdMacho < abatidos.macho + 1;
    if (Igual(sexo, QStringLiteral("F"))) return gta.qtdFemea < abatidos.femea + 1;
    return false;
}

void DecidirSexo(TRegistroAbate& reg, const TParametros& par, const ConsultaAbatidos& abatidos,
                 OrigemSexo origem) {
    Nullable<AbatidosPorSexo> lidos;
    auto contagem = [&]() -> const AbatidosPorSexo& {
        if (!lidos) lidos = abatidos ? abatidos() : AbatidosPorSexo{};
        return *lidos;
    };
    TAnomalia& a = reg.anomalias;
    if (a.formaClassificacao != QLatin1String("DIA"))
        a.sexo.desclassificado =
            CotaSexoGtaExcedida(QStringLiteral("SEXO"), reg.sexo.value, reg.Gta, contagem());
    else if (ModoAutomatico(par))
        a.sexo.desclassificado = reg.DIA.sexo.value.has_value() && reg.DIA.sexo.value != reg.sexo.value;
    else if (origem == OrigemSexo::Operador)
        a.sexo.desclassificado = !a.sexo.desclassificado;
    else if (origem == OrigemSexo::IdentificacaoSexoDoCurral)
        a.sexo.desclassificado = true;

    if (!reg.DIA.idDIA) {
        if (Igual(reg.sexo.value, QStringLiteral("M")))
            a.sexoRecebimento.desclassificado = reg.qtdeMachoRecebimento.value_or(0) < contagem().macho + 1;
        else if (Igual(reg.sexo.value, QStringLiteral("F")))
            a.sexoRecebimento.desclassificado = reg.qtdeFemeaRecebimento.value_or(0) < contagem().femea + 1;
    }
}

bool IdadeDentroTolerancia(const TIdade& idade, double tolerancia) {
    if (!idade.faixaInicial || !idade.faixaFinal || !idade.meses) return false;
    return *idade.faixaInicial - tolerancia <= *idade.meses && *idade.meses <= *idade.faixaFinal + tolerancia;
}

void DecidirIdade(TRegistroAbate& reg, const TParametros& par) {
    TAnomaliaItem& item = reg.anomalias.idade;
    if (!ModoAutomatico(par)) {
        item.desclassificado = !item.desclassificado;
    } else if (par.toleranciaDeIdade()) {
        const bool aceita = IdadeDentroTolerancia(reg.idade, par.tolerancia_mes.value_or(0));
        item.desclassificado = !aceita && reg.DIA.idade.idFaixa.has_value();
    } else {
        item.desclassificado =
            reg.DIA.idade.idFaixa.has_value() && reg.DIA.idade.idFaixa != reg.idade.idFaixa;
    }
}

void DecidirCronologia(TRegistroAbate& reg, const TParametros& par) {
    const TDestino& d = reg.destino;
    if (!par.cronologiaNestePonto() || !Igual(d.exigenciaCronologia, 1) || !d.motivoDesclassCronologia)
        return;
    TAnomaliaItem& item = reg.anomalias.cronologia;
    if (reg.idade.faixaInicial && d.mesMaximoCronologia && *reg.idade.faixaInicial < *d.mesMaximoCronologia) {
        item.desclassificado = false;
        item.siglaMotivo.clear();
    } else {
        item.siglaMotivo = *d.motivoDesclassCronologia;
        item.desclassificado = true;
    }
}

void DecidirRaca(TRegistroAbate& reg, const TParametros& par) {
    TAnomaliaItem& item = reg.anomalias.raca;
    if (ModoAutomatico(par))
        item.desclassificado = reg.DIA.Raca.idRaca.has_value() && reg.DIA.Raca.idRaca != reg.raca.idRaca;
    else
        item.desclassificado = !item.desclassificado;
}

QString ClassificarResultado(TRegistroAbate& reg, const TSiglaRastreabilidade& siglas) {
    QString r;
    const TAnomalia& a = reg.anomalias;
    if (Igual(reg.numeroBrinco, siglas.SB) || Igual(reg.numeroBrinco, siglas.NR)) {
        r = QStringLiteral("NR");
    } else if (Igual(reg.numeroBrinco, siglas.SB_EX)) {
        r = QStringLiteral("EX");
    } else {
        const bool ne =
            (a.validarPreAbate && a.desclassificadoPreAbate) || (a.DIA.validar && a.DIA.desclassificado) ||
            (a.sexo.validar && a.sexo.desclassificado) || (a.idade.validar && a.idade.desclassificado) ||
            (a.raca.validar && a.raca.desclassificado) ||
            (a.cronologia.validar && a.cronologia.desclassificado);
        r = ne ? QStringLiteral("NE") : QStringLiteral("EX");
    }
    reg.resultadoClassificacao = r;
    return r;
}

CamposDesclassificados CoresDesclassificacao(const TAnomalia& a) {
    CamposDesclassificados c;
    c.brinco = a.DIA.validar && a.DIA.desclassificado;
    c.sexo = (a.sexo.validar && a.sexo.desclassificado) ||
             (a.sexoRecebimento.validar && a.sexoRecebimento.desclassificado);
    c.idade = (a.idade.validar && a.idade.desclassificado) ||
              (a.cronologia.validar && a.cronologia.desclassificado);
    c.raca = a.raca.validar && a.raca.desclassificado;
    c.desclassificacao = a.desclassificadoCanaleta;
    return c;
}

int PesquisarLista(QString& pesquisa, int teclaQt, const QStringList& descricoes) {
    if (teclaQt >= Qt::Key_Left && teclaQt <= Qt::Key_Down) {
        pesquisa.clear();
        return -1;
    }
    // Enter, F-keys, modifiers and the other keys without a character do not search.
    if (teclaQt <= 0 || teclaQt > 0xFFFF) return -1;
    pesquisa += QChar(ushort(teclaQt));
    for (int i = 0; i < descricoes.size(); ++i)
        if (descricoes[i].startsWith(pesquisa, Qt::CaseInsensitive)) return i;
    return -1;
}

} // namespace Regras
