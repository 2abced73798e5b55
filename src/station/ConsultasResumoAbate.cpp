/*
 * Builds the figures of a lot's or a shift's summary from grouped statements that share one filter
 * over REGISTRO_ABATE. ResumoLote and ResumoTurno choose the filter and call resumo, which runs
 * the statements in turn and merges the reprints into the lots by id. Lots and motives are
 * required, so their errors reach the caller. The outbox and the reprints are optional: a DbError
 * there is logged through ErroIgnorado and leaves the matching availability flag unset.
 */
#include "station/ConsultasResumoAbate.h"

#include "module/Falhas.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasComum.h"

namespace Consultas {

namespace {

// The registrations of the summary: a lot, or a company's slaughter date. Two fixed texts, so
// each statement keeps a plain index-friendly condition.
QString filtro(const FiltroResumo& f) {
    // Supplies the WHERE itself, so a statement adds its own conditions after it with AND, and
    // REGISTRO_ABATE must be aliased as R. With a lot set, the date is not part of the condition.
    return f.idLoteAbate
               ? QStringLiteral(" WHERE R.CODIGO_EMPRESA = :EMPRESA AND R.ID_LOTE_ABATE = :ID_LOTE_ABATE\n")
               : QStringLiteral(" WHERE R.CODIGO_EMPRESA = :EMPRESA AND R.DATA_ABATE = :DATA_ABATE\n");
}

// Has to branch on the same test as filtro: the statement contains either ID_LOTE_ABATE or
// DATA_ABATE, and the bound name must be the one in the text.
void bindFiltro(Query& q, const FiltroResumo& f) {
    q.bind(QStringLiteral("EMPRESA"), f.empresa);
    if (f.idLoteAbate)
        q.bind(QStringLiteral("ID_LOTE_ABATE"), *f.idLoteAbate);
    else
        bindData(q, QStringLiteral("DATA_ABATE"), f.dataAbate);
}

// For counts and sums, which fit an int; ids and sequences are read as double instead.
int inteiro(const Query& q, const char* coluna) {
    return int(q.number(QString::fromLatin1(coluna)));
}

} // namespace

// One row per lot that has registrations under the filter; a lot without them is absent rather
// than shown with zeros, which ResumoLote has to allow for.
QList<Regras::LinhaResumoLote> Q_ResumoLotes(const FiltroResumo& f) {
    // A registration whose result is not EX, NE or NR counts in ANIMAIS alone, so the three can
    // add up to less: 10 animals may be 6, 2 and 1. A hide label counts when both the company's
    // parameter and the purchase order ask for it. PARAMETROS is joined on the left so that a
    // company without a row keeps its animals, with 0 labels; a second row for a company would
    // count its animals twice. L.SEQUENCIA is grouped because the order uses it.
    Query q(
        DBXConnection(),
        QStringLiteral(
            "SELECT L.ID_LOTE_ABATE, L.NUMERO_LOTE, COUNT(*) AS ANIMAIS,\n"
            "       SUM(CASE WHEN R.RESULTADO_CLASSIFICACAO = 'EX' THEN 1 ELSE 0 END) AS EXPORTAVEIS,\n"
            "       SUM(CASE WHEN R.RESULTADO_CLASSIFICACAO = 'NE' THEN 1 ELSE 0 END) AS NAO_EXPORTAVEIS,\n"
            "       SUM(CASE WHEN R.RESULTADO_CLASSIFICACAO = 'NR' THEN 1 ELSE 0 END) AS NAO_RASTREADOS,\n"
            "       SUM(CASE WHEN COALESCE(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) <> 0\n"
            "                 AND COALESCE(O.IMPRIMIR_ETIQUETA_COURO, 0) <> 0 THEN 1 ELSE 0 END) AS COURO,\n"
            "       MIN(R.SEQUENCIA_ABATE) AS SEQ_INICIAL, MAX(R.SEQUENCIA_ABATE) AS SEQ_FINAL,\n"
            "       MIN(R.DATA_HORA_REGISTRO) AS PRIMEIRO, MAX(R.DATA_HORA_REGISTRO) AS ULTIMO\n"
            "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
            "  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
            "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
            "  LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n") +
            filtro(f) +
            QStringLiteral(" GROUP BY L.ID_LOTE_ABATE, L.NUMERO_LOTE, L.SEQUENCIA\n"
                           " ORDER BY L.SEQUENCIA, L.NUMERO_LOTE"));
    bindFiltro(q, f);
    q.exec();
    QList<Regras::LinhaResumoLote> lotes;
    for (; !q.eof(); q.next()) {
        Regras::LinhaResumoLote l;
        l.idLoteAbate = q.number(QStringLiteral("ID_LOTE_ABATE"));
        l.numeroLote = numero(q, QStringLiteral("NUMERO_LOTE"));
        l.animais = inteiro(q, "ANIMAIS");
        l.exportaveis = inteiro(q, "EXPORTAVEIS");
        l.naoExportaveis = inteiro(q, "NAO_EXPORTAVEIS");
        l.naoRastreados = inteiro(q, "NAO_RASTREADOS");
        l.etiquetasCouro = inteiro(q, "COURO");
        // The sequences stay nullable: MIN and MAX give null when no registration of the lot has
        // one, which is not the same as sequence 0.
        l.sequenciaInicial = numero(q, QStringLiteral("SEQ_INICIAL"));
        l.sequenciaFinal = numero(q, QStringLiteral("SEQ_FINAL"));
        // A lot whose registrations carry no time gets a null QDateTime.
        l.primeiroRegistro = q.asDateTime(QStringLiteral("PRIMEIRO")).value_or(QDateTime());
        l.ultimoRegistro = q.asDateTime(QStringLiteral("ULTIMO")).value_or(QDateTime());
        lotes << l;
    }
    return lotes;
}

// DISTINCT counts an animal once per motive even if its history repeats that motive. An animal
// with two motives counts under both, so the sum over the motives can exceed the number of
// animals. A motive missing from MOTIVO_DESCLASSIFICACAO is still listed, without a description;
// MAX merely keeps the description out of the grouping.
QList<Regras::MotivoResumo> Q_ResumoMotivos(const FiltroResumo& f) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT H.MOTIVO_DESCLASSIFICACAO AS SIGLA, MAX(M.DESCRICAO) AS DESCRICAO,\n"
                "       COUNT(DISTINCT H.ID_REGISTRO_ABATE) AS ANIMAIS\n"
                "  FROM VORTA_PEC.HISTORICO_ANOMALIA H\n"
                "  JOIN VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE\n"
                "  LEFT JOIN VORTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = H.MOTIVO_DESCLASSIFICACAO\n") +
                filtro(f) +
                QStringLiteral(" GROUP BY H.MOTIVO_DESCLASSIFICACAO\n"
                               " ORDER BY ANIMAIS DESC, SIGLA"));
    bindFiltro(q, f);
    q.exec();
    QList<Regras::MotivoResumo> motivos;
    for (; !q.eof(); q.next())
        motivos << Regras::MotivoResumo{q.text(QStringLiteral("SIGLA")), q.text(QStringLiteral("DESCRICAO")),
                                        inteiro(q, "ANIMAIS")};
    return motivos;
}

// Counts outbox rows, not animals: a registration with two rows counts twice. The SITUACAO test
// can follow the filter with AND because the filter already opened the WHERE. A state without rows
// returns nothing and leaves its count in c untouched.
Regras::ContagemFila Q_ResumoServico(const FiltroResumo& f) {
    Query q(
        DBXConnection(),
        QStringLiteral("SELECT P.SITUACAO, COUNT(*) AS QTD\n"
                       "  FROM VORTA_MAT.INTEGRACAO_PENDENTE P\n"
                       "  JOIN VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = P.ID_REGISTRO_ABATE\n") +
            filtro(f) + QStringLiteral("   AND P.SITUACAO IN ('P', 'R', 'V', 'D')\n GROUP BY P.SITUACAO"));
    bindFiltro(q, f);
    q.exec();
    Regras::ContagemFila c;
    for (; !q.eof(); q.next())
        Regras::ContarSituacao(c, q.text(QStringLiteral("SITUACAO")), inteiro(q, "QTD"));
    return c;
}

// The rows are partial: just the lot's id and the two reprint sums are filled in, for resumo to
// copy into the full rows. They are not meant to be shown as they are.
QList<Regras::LinhaResumoLote> Q_ResumoReimpressoes(const FiltroResumo& f) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT R.ID_LOTE_ABATE, SUM(E.IDENTIFICACAO) AS IDENTIFICACAO, SUM(E.COURO) AS COURO\n"
                "  FROM VORTA_MAT.REIMPRESSAO_ETIQUETA E\n"
                "  JOIN VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = E.ID_REGISTRO_ABATE\n") +
                filtro(f) + QStringLiteral(" GROUP BY R.ID_LOTE_ABATE"));
    bindFiltro(q, f);
    q.exec();
    QList<Regras::LinhaResumoLote> lotes;
    for (; !q.eof(); q.next()) {
        Regras::LinhaResumoLote l;
        l.idLoteAbate = q.number(QStringLiteral("ID_LOTE_ABATE"));
        l.reimpressoesIdentificacao = inteiro(q, "IDENTIFICACAO");
        l.reimpressoesCouro = inteiro(q, "COURO");
        lotes << l;
    }
    return lotes;
}

namespace {
Regras::ResumoAbate resumo(const FiltroResumo& f) {
    Regras::ResumoAbate r;
    r.dataAbate = f.dataAbate;
    r.lotes = Q_ResumoLotes(f);
    r.motivos = Q_ResumoMotivos(f);
    try {
        r.servico = Q_ResumoServico(f);
        // Set after the statement succeeded, so that an outbox with no rows (available, zero
        // counts) can be told from one that could not be read.
        r.filaDisponivel = true;
    } catch (const DbError& e) {
        // A plant without the contingency objects: the page says so.
        ErroIgnorado("resumo: fila do serviço", e);
    }
    try {
        // The statement finishes before the merge starts, so an error in it leaves the lots
        // without partial reprint figures. A lot without reprints finds no match and keeps its
        // defaults. Comparing the ids as doubles works because both sides are read from
        // ID_LOTE_ABATE in the same way.
        for (const Regras::LinhaResumoLote& c : Q_ResumoReimpressoes(f))
            for (Regras::LinhaResumoLote& l : r.lotes)
                if (l.idLoteAbate == c.idLoteAbate) {
                    l.reimpressoesIdentificacao = c.reimpressoesIdentificacao;
                    l.reimpressoesCouro = c.reimpressoesCouro;
                }
        r.reimpressoesDisponivel = true;
    } catch (const DbError& e) {
        // A plant that has not run the reprints' script: the page says so.
        ErroIgnorado("resumo: reimpressões", e);
    }
    r.estacao = NomeEstacao();
    r.geradoEm = DataHoraServidor();
    return r;
}
} // namespace

// dataAbate is passed on for the page's heading data and does not narrow the registrations, since
// the lot decides the filter.
Regras::ResumoAbate ResumoLote(double empresa, double idLoteAbate, const QDate& dataAbate) {
    Regras::ResumoAbate r = resumo(FiltroResumo{empresa, idLoteAbate, dataAbate});
    r.tipo = Regras::ResumoAbate::Tipo::Lote;
    // The filter names one lot, so there is at most one row and the first is that lot.
    if (!r.lotes.isEmpty()) {
        r.numeroLote = r.lotes.first().numeroLote;
    } else {
        // A lot with no registrations under this company yields no row above, so its number is
        // read from LOTE_ABATE. If the id is unknown there too, numeroLote stays as it was.
        Query q(DBXConnection(),
                QStringLiteral(
                    "SELECT NUMERO_LOTE FROM VORTA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE"));
        q.bind(QStringLiteral("ID_LOTE_ABATE"), idLoteAbate);
        q.exec();
        if (!q.isEmpty()) r.numeroLote = numero(q, QStringLiteral("NUMERO_LOTE"));
    }
    return r;
}

Regras::ResumoAbate ResumoTurno(double empresa, const QDate& dataAbate) {
    // The null lot is what makes the filter go by date.
    Regras::ResumoAbate r = resumo(FiltroResumo{empresa, std::nullopt, dataAbate});
    r.tipo = Regras::ResumoAbate::Tipo::Turno;
    return r;
}

} // namespace Consultas
