#include "station/RegrasFilaEcotrace.h"

namespace Regras {

QString TextoSituacaoFila(const QString& situacao) {
    if (situacao == QLatin1String("P")) return QStringLiteral("Pendente");
    if (situacao == QLatin1String("R")) return QStringLiteral("Recusado");
    if (situacao == QLatin1String("V")) return QStringLiteral("Sem resposta");
    if (situacao == QLatin1String("E")) return QStringLiteral("Enviado");
    if (situacao == QLatin1String("D")) return QStringLiteral("Descartado");
    return situacao;
}

bool PodeTratarNaFila(const QString& situacao) {
    return situacao == QLatin1String("R") || situacao == QLatin1String("V");
}

QString ValidarMotivoDescarte(const QString& motivo) {
    int sinais = 0;
    for (const QChar c : motivo)
        if (c.isLetterOrNumber()) ++sinais;
    if (sinais < MinimoMotivoDescarte)
        return QStringLiteral("Informe o motivo do descarte (ao menos %1 letras ou números): ele fica "
                              "gravado com a pendência.")
            .arg(MinimoMotivoDescarte);
    if (motivo.trimmed().size() > MaximoMotivoDescarte)
        return QStringLiteral("Motivo do descarte longo demais (até %1 caracteres).")
            .arg(MaximoMotivoDescarte);
    return QString();
}

QString NotaReenvio(const QString& usuario, const QDateTime& quando) {
    return QStringLiteral("[reenvio pedido por %1 em %2] ")
        .arg(usuario.trimmed().isEmpty() ? QStringLiteral("?") : usuario.trimmed(),
             quando.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

namespace {
QString quantos(int n, const char* um, const char* varios) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? um : varios));
}
} // namespace

void ContarSituacao(ContagemFila& c, const QString& situacao, int quantidade) {
    if (situacao == QLatin1String("P"))
        c.pendentes = quantidade;
    else if (situacao == QLatin1String("R"))
        c.recusados = quantidade;
    else if (situacao == QLatin1String("V"))
        c.semResposta = quantidade;
    else
        c.descartados = quantidade;
}

QString TextoContagemFila(const ContagemFila& c) {
    return QStringList{quantos(c.pendentes, "pendente", "pendentes"),
                       quantos(c.recusados, "recusado", "recusados"),
                       QStringLiteral("%1 sem resposta").arg(c.semResposta),
                       quantos(c.descartados, "descartado", "descartados")}
        .join(QStringLiteral(", "));
}

} // namespace Regras
