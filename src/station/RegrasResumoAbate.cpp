#include "station/RegrasResumoAbate.h"

namespace Regras {

namespace {
QString n0(const Nullable<double>& v) {
    return v ? QString::number(qint64(*v)) : QStringLiteral("-");
}
QString hora(const QDateTime& d) {
    return d.isValid() ? d.toString(QStringLiteral("HH:mm")) : QStringLiteral("-");
}
QString esc(const QString& s) {
    return s.toHtmlEscaped();
}
QString linha(const QString& rotulo, const QString& valor) {
    return QStringLiteral("<tr><td>%1</td><td align='right'><b>%2</b></td></tr>")
        .arg(esc(rotulo), esc(valor));
}
} // namespace

LinhaResumoLote ResumoAbate::total() const {
    LinhaResumoLote t;
    for (const LinhaResumoLote& l : lotes) {
        t.animais += l.animais;
        t.exportaveis += l.exportaveis;
        t.naoExportaveis += l.naoExportaveis;
        t.naoRastreados += l.naoRastreados;
        t.etiquetasCouro += l.etiquetasCouro;
        t.reimpressoesIdentificacao += l.reimpressoesIdentificacao;
        t.reimpressoesCouro += l.reimpressoesCouro;
        if (l.sequenciaInicial && (!t.sequenciaInicial || *l.sequenciaInicial < *t.sequenciaInicial))
            t.sequenciaInicial = l.sequenciaInicial;
        if (l.sequenciaFinal && (!t.sequenciaFinal || *l.sequenciaFinal > *t.sequenciaFinal))
            t.sequenciaFinal = l.sequenciaFinal;
        if (l.primeiroRegistro.isValid() &&
            (!t.primeiroRegistro.isValid() || l.primeiroRegistro < t.primeiroRegistro))
            t.primeiroRegistro = l.primeiroRegistro;
        if (l.ultimoRegistro.isValid() &&
            (!t.ultimoRegistro.isValid() || l.ultimoRegistro > t.ultimoRegistro))
            t.ultimoRegistro = l.ultimoRegistro;
    }
    return t;
}

QString ResumoAbate::titulo() const {
    const QString data = dataAbate.toString(QStringLiteral("dd/MM/yyyy"));
    if (tipo == Tipo::Lote) return QStringLiteral("Lote %1 - %2").arg(n0(numeroLote), data);
    return QStringLiteral("Turno de %1").arg(data);
}

QString HtmlResumoAbate(const ResumoAbate& r, int pixels) {
    const LinhaResumoLote t = r.total();
    QString h = pixels > 0 ? QStringLiteral("<html><body style='font-size:%1px'>").arg(pixels)
                           : QStringLiteral("<html><body>");
    h += QStringLiteral("<h2>Resumo do %1</h2>").arg(esc(r.titulo()));
    if (r.tipo == ResumoAbate::Tipo::Turno)
        h += QStringLiteral("<p>Turno = data de abate %1, todos os lotes e estações da empresa.</p>")
                 .arg(r.dataAbate.toString(QStringLiteral("dd/MM/yyyy")));

    h += QStringLiteral("<table cellspacing='0' cellpadding='3'>");
    h += linha(QStringLiteral("Animais registrados"), QString::number(t.animais));
    h += linha(QStringLiteral("Exportáveis (EX)"), QString::number(t.exportaveis));
    h += linha(QStringLiteral("Desclassificados (NE)"), QString::number(t.naoExportaveis));
    h += linha(QStringLiteral("Não rastreados (NR)"), QString::number(t.naoRastreados));
    h +=
        linha(QStringLiteral("Sequências"),
              t.sequenciaInicial ? QStringLiteral("%1 a %2").arg(n0(t.sequenciaInicial), n0(t.sequenciaFinal))
                                 : QStringLiteral("-"));
    h += linha(QStringLiteral("Primeiro / último registro"),
               QStringLiteral("%1 / %2").arg(hora(t.primeiroRegistro), hora(t.ultimoRegistro)));
    h += linha(QStringLiteral("Etiquetas de identificação impressas"), QString::number(t.animais));
    h += linha(QStringLiteral("Etiquetas de couro pedidas"), QString::number(t.etiquetasCouro));
    if (r.reimpressoesDisponivel) {
        h += linha(QStringLiteral("Reimpressões da etiqueta de identificação"),
                   QString::number(t.reimpressoesIdentificacao));
        h += linha(QStringLiteral("Reimpressões da etiqueta de couro"), QString::number(t.reimpressoesCouro));
    }
    h += QStringLiteral("</table>");

    if (r.tipo == ResumoAbate::Tipo::Turno && !r.lotes.isEmpty()) {
        h += QStringLiteral("<h3>Por lote</h3><table cellspacing='0' cellpadding='3' border='1'>"
                            "<tr><th>Lote</th><th>Animais</th><th>EX</th><th>NE</th><th>NR</th>"
                            "<th>Sequências</th>");
        if (r.reimpressoesDisponivel) h += QStringLiteral("<th>Reimpr. ident. / couro</th>");
        h += QStringLiteral("</tr>");
        for (const LinhaResumoLote& l : r.lotes) {
            h += QStringLiteral("<tr><td>%1</td><td align='right'>%2</td><td align='right'>%3</td>"
                                "<td align='right'>%4</td><td align='right'>%5</td><td>%6 a %7</td>")
                     .arg(n0(l.numeroLote))
                     .arg(l.animais)
                     .arg(l.exportaveis)
                     .arg(l.naoExportaveis)
                     .arg(l.naoRastreados)
                     .arg(n0(l.sequenciaInicial), n0(l.sequenciaFinal));
            if (r.reimpressoesDisponivel)
                h += QStringLiteral("<td align='right'>%1 / %2</td>")
                         .arg(l.reimpressoesIdentificacao)
                         .arg(l.reimpressoesCouro);
            h += QStringLiteral("</tr>");
        }
        h += QStringLiteral("</table>");
    }

    h += QStringLiteral("<h3>Desclassificação por motivo</h3>");
    if (r.motivos.isEmpty()) {
        h += QStringLiteral("<p>Nenhum motivo registrado.</p>");
    } else {
        h += QStringLiteral("<table cellspacing='0' cellpadding='3'>");
        for (const MotivoResumo& m : r.motivos)
            h += linha(m.descricao.isEmpty() ? m.sigla : QStringLiteral("%1 - %2").arg(m.sigla, m.descricao),
                       QString::number(m.animais));
        h += QStringLiteral("</table><p>Um animal com mais de um motivo conta em cada um.</p>");
    }

    h += QStringLiteral("<h3>Serviço de rastreabilidade</h3>");
    if (r.filaDisponivel)
        h += QStringLiteral("<p>%1 (destes animais).</p>").arg(esc(TextoContagemFila(r.servico)));
    else
        h += QStringLiteral("<p>Sem fila de contingência neste banco.</p>");

    if (r.reimpressoesDisponivel)
        h += QStringLiteral(
            "<p><i>Reimpressões (segunda via, última etiqueta) que saíram, de todas as "
            "estações; uma reimpressão das duas etiquetas conta em cada uma. A etiqueta que "
            "falhou ao registrar e saiu depois pela última etiqueta não é reimpressão.</i></p>");
    else
        h += QStringLiteral("<p><i>Reimpressões: falta neste banco a tabela VORTA_MAT.REIMPRESSAO_ETIQUETA "
                            "(rode db/oracle/15_vorta_mat_reimpressao.sql no Oracle, "
                            "db/schema/76_vorta_mat_reimpressao.sql no PostgreSQL); até lá cada estação "
                            "as anota só no seu log local.</i></p>");
    h += QStringLiteral("<p>Gerado em %1%2.</p>")
             .arg(r.geradoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                  r.estacao.isEmpty() ? QString() : QStringLiteral(" na estação ") + esc(r.estacao));
    return h + QStringLiteral("</body></html>");
}

QString NomeArquivoResumo(const ResumoAbate& r) {
    const QString data = r.dataAbate.toString(QStringLiteral("yyyy-MM-dd"));
    if (r.tipo == ResumoAbate::Tipo::Lote)
        return QStringLiteral("resumo-lote-%1-%2.pdf").arg(n0(r.numeroLote), data);
    return QStringLiteral("resumo-turno-%1.pdf").arg(data);
}

} // namespace Regras
