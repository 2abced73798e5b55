#include "station/ConsultasLote.h"

#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasComum.h"

namespace Consultas {

namespace {

// Columns every lot statement returns the same way; abatidas is the expression counting the
// registrations already made (it differs between the day's lists and the reload).
QString sqlLote(const QString& abatidas, const QString& extras) {
    return QStringLiteral(
               "SELECT L.ID_LOTE_ABATE, L.ID_ORDEM_COMPRA_GADO, L.NUMERO_LOTE, L.SEQUENCIA SEQUENCIA_LOTE,\n"
               "       L.ID_DESTINO_ABATE,\n"
               "       (SELECT SUM(LC.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
               "         WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS,\n"
               "       COALESCE((SELECT SUM(LC.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
               "                   JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
               "                     ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO\n"
               "                   JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
               "                  WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND E.SEXO = 'M'), 0) "
               "QTDE_MACHO,\n"
               "       COALESCE((SELECT SUM(LC.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
               "                   JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
               "                     ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO\n"
               "                   JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO\n"
               "                  WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND E.SEXO = 'F'), 0) "
               "QTDE_FEMEA,\n"
               "       D.SIGLA SIGLA_DESTINO,\n"
               "       COALESCE((SELECT DR.SIGLA FROM VORTA_PEC.DESTINO_ABATE DR\n"
               "                  WHERE DR.ID_DESTINO_ABATE =\n"
               "                        VORTA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, "
               "0, "
               "L.ID_LOTE_ABATE)),\n"
               "                D.SIGLA) SIGLA_DESTINO_REBAIXADA,\n"
               "       D.UTILIZA_CRONOLOGIA, D.EXIGENCIA_CRONOLOGIA, D.FORMA_CLASSIFICACAO_CRONOLOGIA,\n"
               "       D.MES_MININO_CRONOLOGIA, D.MES_MAXIMO_CRONOLOGIA, D.MOTIVO_DESCLASS_CRONOLOGIA,\n"
               "       CASE WHEN COALESCE(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) = 0 THEN 0\n"
               "            ELSE COALESCE(O.IMPRIMIR_ETIQUETA_COURO, 0) END IMPRIMIR_ETIQUETA_COURO,\n"
               "       ") +
           abatidas + QStringLiteral(" QUANTIDADE_CABECAS_ABATIDAS") + extras +
           QStringLiteral(
               "\n"
               "  FROM VORTA_PEC.LOTE_ABATE L\n"
               "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
               "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
               "  LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n");
}

const QString abatidasDoDia =
    QStringLiteral("(SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R\n"
                   "         WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.DATA_ABATE = :DATA_ABATE)");

LinhaLote lerLote(const Query& q) {
    LinhaLote l;
    l.idLoteAbate = numero(q, "ID_LOTE_ABATE");
    l.idOrdemCompraGado = numero(q, "ID_ORDEM_COMPRA_GADO");
    l.numeroLote = numero(q, "NUMERO_LOTE");
    l.sequenciaLote = numero(q, "SEQUENCIA_LOTE");
    l.idDestinoAbate = numero(q, "ID_DESTINO_ABATE");
    l.quantidadeCabecas = numero(q, "QUANTIDADE_CABECAS");
    l.quantidadeCabecasAbatidas = numero(q, "QUANTIDADE_CABECAS_ABATIDAS");
    l.qtdeMacho = numero(q, "QTDE_MACHO");
    l.qtdeFemea = numero(q, "QTDE_FEMEA");
    l.siglaDestino = texto(q, "SIGLA_DESTINO");
    l.siglaDestinoRebaixada = texto(q, "SIGLA_DESTINO_REBAIXADA");
    l.utilizaCronologia = numero(q, "UTILIZA_CRONOLOGIA");
    l.exigenciaCronologia = numero(q, "EXIGENCIA_CRONOLOGIA");
    l.formaClassificacaoCronologia = texto(q, "FORMA_CLASSIFICACAO_CRONOLOGIA");
    l.mesMinimoCronologia = numero(q, "MES_MININO_CRONOLOGIA");
    l.mesMaximoCronologia = numero(q, "MES_MAXIMO_CRONOLOGIA");
    l.motivoDesclassCronologia = texto(q, "MOTIVO_DESCLASS_CRONOLOGIA");
    l.imprimirEtiquetaCouro = int(q.number("IMPRIMIR_ETIQUETA_COURO"));
    if (q.hasField("RASTREADO")) {
        l.rastreado = numero(q, "RASTREADO");
        l.descricaoRastreado = q.text("DESCRICAO_RASTREADO");
        l.curral = texto(q, "CURRAL");
        l.pecuarista = texto(q, "PECUARISTA");
        l.procedencia = texto(q, "PROCEDENCIA");
        l.propriedadeRural = texto(q, "PROPRIEDADE_RURAL");
        l.quantidadeEspecie = numero(q, "QUANTIDADE_ESPECIE");
        l.especie = texto(q, "ESPECIE");
    }
    return l;
}

} // namespace

namespace Sql {

QString Q_PesquisaLote() {
    const QString extras = QStringLiteral(
        ",\n"
        "       L.RASTREADO, CASE WHEN L.RASTREADO = 1 THEN 'RASTR.' ELSE '' END DESCRICAO_RASTREADO,\n"
        "       SUBSTR(VORTA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAL,\n"
        "       COALESCE(SUBSTR(VORTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200),\n"
        "                CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN EA.NOME END,\n"
        "                SUBSTR(VORTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(O.ID_ORDEM_COMPRA_GADO), 1, 200))\n"
        "         PECUARISTA,\n"
        "       SUBSTR(COALESCE(VORTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(L.ID_LOTE_ABATE),\n"
        "                       VORTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(O.ID_ORDEM_COMPRA_GADO)), 1, 200) "
        "PROCEDENCIA,\n"
        "       PR.DESCRICAO PROPRIEDADE_RURAL,\n"
        "       (SELECT COUNT(DISTINCT I.ID_ESPECIE_GADO) FROM VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
        "          JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
        "LC.ID_ITEM_RECEBIMENTO_GADO\n"
        "         WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_ESPECIE,\n"
        "       SUBSTR(VORTA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(O.ID_ORDEM_COMPRA_GADO, NULL, "
        "L.ID_LOTE_ABATE), 1, 200) "
        "ESPECIE");
    return sqlLote(abatidasDoDia, extras) +
           QStringLiteral("  LEFT JOIN VORTA_VEN.ENTIDADE EA ON EA.ID_ENTIDADE = O.ID_ENTIDADE_ACESSOR\n"
                          "  LEFT JOIN VORTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
                          "O.ID_PROPRIEDADE_RURAL\n"
                          " WHERE L.DATA = :DATA_ABATE\n"
                          "   AND O.CODIGO_EMPRESA = :EMPRESA\n"
                          " ORDER BY L.SEQUENCIA, L.NUMERO_LOTE");
}

// The routines' own statements (db/schema/90_packages.sql), each over the day's pens at once:
// a per-row call costs an executor start-up for each routine and lot, and the first list of a
// session also compiles and plans every routine.
QString Q_PesquisaLotePostgres() {
    // PostgreSQL's own text, not translated: its '' are empty texts, as in the routines, never
    // Oracle's NULL (which would blank a farm without a city).
    return QStringLiteral(
        "WITH LT AS (\n"
        "  SELECT L.ID_LOTE_ABATE, L.ID_ORDEM_COMPRA_GADO, L.NUMERO_LOTE, L.SEQUENCIA, "
        "L.ID_DESTINO_ABATE,\n"
        "         L.RASTREADO, O.CODIGO_EMPRESA, O.ID_ENTIDADE_PROPRIETARIO, O.ID_ENTIDADE_ACESSOR,\n"
        "         O.ID_PROPRIEDADE_RURAL, O.IMPRIMIR_ETIQUETA_COURO\n"
        "    FROM VORTA_PEC.LOTE_ABATE L\n"
        "    JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
        "   WHERE L.DATA = :DATA_ABATE\n"
        "     AND O.CODIGO_EMPRESA = :EMPRESA),\n"
        "PEN AS (\n"
        "  SELECT LC.ID_LOTE_ABATE, LC.QUANTIDADE, LC.ID_CURRAL, I.ID_ITEM_RECEBIMENTO_GADO,\n"
        "         I.ID_CURRAL ID_CURRAL_ITEM, I.ID_ESPECIE_GADO, I.ID_RECEBIMENTO_GADO\n"
        "    FROM LT\n"
        "    JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = LT.ID_LOTE_ABATE\n"
        "    LEFT JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I\n"
        "           ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO),\n"
        "AG AS (\n"
        "  SELECT P.ID_LOTE_ABATE,\n"
        "         SUM(P.QUANTIDADE) QUANTIDADE_CABECAS,\n"
        "         SUM(CASE WHEN E.SEXO = 'M' THEN P.QUANTIDADE END) QTDE_MACHO,\n"
        "         SUM(CASE WHEN E.SEXO = 'F' THEN P.QUANTIDADE END) QTDE_FEMEA,\n"
        "         STRING_AGG(DISTINCT C.DESCRICAO, ', ' ORDER BY C.DESCRICAO) CURRAIS,\n"
        "         STRING_AGG(DISTINCT EP.NOME, ' / ' ORDER BY EP.NOME) PECUARISTAS,\n"
        "         STRING_AGG(DISTINCT PR.DESCRICAO || CASE WHEN PR.CIDADE IS NULL THEN ''\n"
        "                                                  ELSE ' (' || PR.CIDADE || COALESCE('/' || "
        "PR.UF, '') || "
        "')' END,\n"
        "                    ' / ') PROPRIEDADES,\n"
        "         COUNT(DISTINCT P.ID_ESPECIE_GADO) QUANTIDADE_ESPECIE,\n"
        "         STRING_AGG(DISTINCT E.DESCRICAO, ' / ' ORDER BY E.DESCRICAO) ESPECIES\n"
        "    FROM PEN P\n"
        "    LEFT JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = P.ID_ESPECIE_GADO\n"
        "    LEFT JOIN VORTA_PEC.CURRAL C\n"
        "           ON P.ID_ITEM_RECEBIMENTO_GADO IS NOT NULL AND C.ID_CURRAL = COALESCE(P.ID_CURRAL, "
        "P.ID_CURRAL_ITEM)\n"
        "    LEFT JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = P.ID_RECEBIMENTO_GADO\n"
        "    LEFT JOIN VORTA_VEN.ENTIDADE EP ON EP.ID_ENTIDADE = R.ID_ENTIDADE_PRODUTOR\n"
        "    LEFT JOIN VORTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = "
        "R.ID_PROPRIEDADE_RURAL\n"
        "   GROUP BY P.ID_LOTE_ABATE),\n"
        "AB AS (\n"
        "  SELECT R.ID_LOTE_ABATE, COUNT(*) ABATIDAS\n"
        "    FROM LT\n"
        "    JOIN VORTA_PEC.REGISTRO_ABATE R\n"
        "      ON R.ID_LOTE_ABATE = LT.ID_LOTE_ABATE AND R.DATA_ABATE = :DATA_ABATE\n"
        "   GROUP BY R.ID_LOTE_ABATE),\n"
        "AN AS (\n"
        "  SELECT G.ID_LOTE_ABATE\n"
        "    FROM LT\n"
        "    JOIN VORTA_PEC.GTA G ON G.ID_LOTE_ABATE = LT.ID_LOTE_ABATE\n"
        "    JOIN VORTA_PEC.HISTORICO_ANOMALIA_GTA H ON H.ID_GTA = G.ID_GTA\n"
        "   WHERE H.DESCLASSIFICADO = 1\n"
        "  UNION\n"
        "  SELECT P.ID_LOTE_ABATE\n"
        "    FROM PEN P\n"
        "    JOIN VORTA_PEC.GTA G ON G.ID_RECEBIMENTO_GADO = P.ID_RECEBIMENTO_GADO\n"
        "    JOIN VORTA_PEC.HISTORICO_ANOMALIA_GTA H ON H.ID_GTA = G.ID_GTA\n"
        "   WHERE H.DESCLASSIFICADO = 1)\n"
        "SELECT L.ID_LOTE_ABATE, L.ID_ORDEM_COMPRA_GADO, L.NUMERO_LOTE, L.SEQUENCIA SEQUENCIA_LOTE,\n"
        "       L.ID_DESTINO_ABATE,\n"
        "       AG.QUANTIDADE_CABECAS,\n"
        "       COALESCE(AG.QTDE_MACHO, 0) QTDE_MACHO,\n"
        "       COALESCE(AG.QTDE_FEMEA, 0) QTDE_FEMEA,\n"
        "       D.SIGLA SIGLA_DESTINO,\n"
        "       COALESCE(CASE WHEN AN.ID_LOTE_ABATE IS NOT NULL THEN\n"
        "                  (SELECT DR.SIGLA FROM VORTA_PEC.DESTINO_ABATE DR\n"
        "                    WHERE DR.ID_DESTINO_ABATE =\n"
        "                          PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, "
        "0, "
        "L.ID_LOTE_ABATE)) END,\n"
        "                D.SIGLA) SIGLA_DESTINO_REBAIXADA,\n"
        "       D.UTILIZA_CRONOLOGIA, D.EXIGENCIA_CRONOLOGIA, D.FORMA_CLASSIFICACAO_CRONOLOGIA,\n"
        "       D.MES_MININO_CRONOLOGIA, D.MES_MAXIMO_CRONOLOGIA, D.MOTIVO_DESCLASS_CRONOLOGIA,\n"
        "       CASE WHEN COALESCE(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) = 0 THEN 0\n"
        "            ELSE COALESCE(L.IMPRIMIR_ETIQUETA_COURO, 0) END IMPRIMIR_ETIQUETA_COURO,\n"
        "       COALESCE(AB.ABATIDAS, 0) QUANTIDADE_CABECAS_ABATIDAS,\n"
        "       L.RASTREADO, CASE WHEN L.RASTREADO = 1 THEN 'RASTR.' ELSE '' END DESCRICAO_RASTREADO,\n"
        "       SUBSTR(AG.CURRAIS, 1, 40) CURRAL,\n"
        "       COALESCE(SUBSTR(AG.PECUARISTAS, 1, 200),\n"
        "                CASE WHEN L.ID_ENTIDADE_PROPRIETARIO IS NULL THEN EA.NOME END,\n"
        "                SUBSTR(EO.NOME, 1, 200)) PECUARISTA,\n"
        "       SUBSTR(COALESCE(AG.PROPRIEDADES,\n"
        "                       PR.DESCRICAO || CASE WHEN PR.CIDADE IS NULL THEN ''\n"
        "                                            ELSE ' (' || PR.CIDADE || COALESCE('/' || PR.UF, "
        "'') || ')' "
        "END),\n"
        "              1, 200) PROCEDENCIA,\n"
        "       PR.DESCRICAO PROPRIEDADE_RURAL,\n"
        "       COALESCE(AG.QUANTIDADE_ESPECIE, 0) QUANTIDADE_ESPECIE,\n"
        "       SUBSTR(COALESCE(AG.ESPECIES,\n"
        "                       (SELECT STRING_AGG(DISTINCT E.DESCRICAO, ' / ' ORDER BY E.DESCRICAO)\n"
        "                          FROM VORTA_PEC.ITEM_ORDEM_COMPRA_GADO I\n"
        "                          JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = "
        "I.ID_ESPECIE_GADO\n"
        "                         WHERE I.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)),\n"
        "              1, 200) ESPECIE\n"
        "  FROM LT L\n"
        "  LEFT JOIN AG ON AG.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
        "  LEFT JOIN AB ON AB.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
        "  LEFT JOIN (SELECT DISTINCT A.ID_LOTE_ABATE FROM AN A) AN ON AN.ID_LOTE_ABATE = "
        "L.ID_LOTE_ABATE\n"
        "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
        "  LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = L.CODIGO_EMPRESA\n"
        "  LEFT JOIN VORTA_VEN.ENTIDADE EA ON EA.ID_ENTIDADE = L.ID_ENTIDADE_ACESSOR\n"
        "  LEFT JOIN VORTA_VEN.ENTIDADE EO ON EO.ID_ENTIDADE = L.ID_ENTIDADE_PROPRIETARIO\n"
        "  LEFT JOIN VORTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = L.ID_PROPRIEDADE_RURAL\n"
        " ORDER BY L.SEQUENCIA, L.NUMERO_LOTE");
}

} // namespace Sql

QList<LinhaLote> Q_PesquisaLote(double empresa, const QDate& dataAbate) {
    Query q(DBXConnection(), Sql::Q_PesquisaLote());
    q.setPostgresSql(Sql::Q_PesquisaLotePostgres());
    q.bind("EMPRESA", QString::number(qint64(empresa)));
    bindData(q, "DATA_ABATE", dataAbate);
    q.exec();
    QList<LinhaLote> lotes;
    for (; !q.eof(); q.next())
        lotes.append(lerLote(q));
    return lotes;
}

EscalaDoDia Q_LoteEscala(double empresa, const QDate& dataAbate, double empresaSequencia) {
    const QString extras = QStringLiteral(
        ",\n"
        "       (SELECT COALESCE(MAX(R.SEQUENCIA_ABATE), 0) + 1 FROM VORTA_PEC.REGISTRO_ABATE R\n"
        "         WHERE R.DATA_ABATE = :DATA_ABATE\n"
        "           AND (R.CODIGO_EMPRESA = :EMPRESA_SEQUENCIA OR :EMPRESA_SEQUENCIA = 0)) SEQUENCIA_LIDA");
    Query q(DBXConnection(), sqlLote(abatidasDoDia, extras) +
                                 QStringLiteral(" WHERE L.DATA = :DATA_ABATE\n"
                                                "   AND O.CODIGO_EMPRESA = :EMPRESA\n"
                                                " ORDER BY L.SEQUENCIA, L.NUMERO_LOTE, L.ID_LOTE_ABATE"));
    q.bind("EMPRESA", QString::number(qint64(empresa)));
    bindData(q, "DATA_ABATE", dataAbate);
    q.bind("EMPRESA_SEQUENCIA", empresaSequencia);
    q.exec();
    EscalaDoDia e;
    for (; !q.eof(); q.next()) {
        e.lotes.append(lerLote(q));
        e.sequenciaLida = q.number("SEQUENCIA_LIDA");
    }
    return e;
}

Nullable<LinhaLote> SelecionarLoteEscala(const TParametros& par, const QDate& dataAbate) {
    const EscalaDoDia e =
        Q_LoteEscala(par.defaultCompany.value_or(0), dataAbate, Regras::EmpresaSequencia(par));
    QList<Regras::LoteDoDia> blocos;
    for (const LinhaLote& l : e.lotes)
        blocos.append({l.idLoteAbate.value_or(0), l.quantidadeCabecas.value_or(0), 0});
    const int i = Regras::EscolherLoteEscala(blocos, e.sequenciaLida);
    if (i < 0) return std::nullopt;
    return e.lotes[i];
}

Nullable<LinhaLote> Q_RecarregarLote(double idLoteAbate) {
    Query q(DBXConnection(), sqlLote(QStringLiteral("(SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R\n"
                                                    "         WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE)"),
                                     QString()) +
                                 QStringLiteral(" WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE"));
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return lerLote(q);
}

void CopiarLote(TRegistroAbate& reg, const LinhaLote& l) {
    reg.idOrdemCompraGado = l.idOrdemCompraGado;
    reg.idLoteAbate = l.idLoteAbate.value_or(0);
    reg.numeroLoteAbate = l.numeroLote;
    reg.quantidadeCbLote = l.quantidadeCabecas;
    reg.quantidadeCbAbatidaLote = l.quantidadeCabecasAbatidas;
    reg.sequenciaLote = l.sequenciaLote;
    reg.destino.siglaDestinoAbate = l.siglaDestinoRebaixada;
    reg.destino.siglaDestinoRebaixada = l.siglaDestinoRebaixada;
    reg.destino.exigenciaCronologia = l.exigenciaCronologia;
    reg.destino.mesMinimoCronologia = l.mesMinimoCronologia;
    reg.destino.mesMaximoCronologia = l.mesMaximoCronologia;
    reg.destino.motivoDesclassCronologia = l.motivoDesclassCronologia;
    reg.qtdeMachoRecebimento = l.qtdeMacho;
    reg.qtdeFemeaRecebimento = l.qtdeFemea;
    reg.ImprimirEtiquetaCouro = l.imprimirEtiquetaCouro;
}

QList<Regras::LinhaSigla> Q_SiglaRastreabilidade(double idLoteAbate) {
    Query q(DBXConnection(), QStringLiteral("SELECT V.SIGLA, V.IDENTIFICACAO_SIGLA\n"
                                            "  FROM VORTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE V\n"
                                            "  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_DESTINO_ABATE = "
                                            "V.ID_DESTINO_PROCEDENCIA\n"
                                            " WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE"));
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    q.exec();
    QList<Regras::LinhaSigla> linhas;
    for (; !q.eof(); q.next())
        linhas.append({q.text("SIGLA"), texto(q, "IDENTIFICACAO_SIGLA")});
    return linhas;
}

void CarregarSiglasRastreabilidade(TSiglaRastreabilidade& siglas, const Nullable<double>& idLoteAbate) {
    Regras::AplicarSiglas(siglas, Q_SiglaRastreabilidade(idLoteAbate.value_or(0)));
}

QList<Regras::LoteDoDia> Q_SequenciaLote(double empresa, const QDate& dataAbate) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT L.ID_LOTE_ABATE, L.SEQUENCIA, SUM(LC.QUANTIDADE) QUANTIDADE,\n"
                "       COALESCE((SELECT MAX(R.SEQUENCIA_ABATE) FROM VORTA_PEC.REGISTRO_ABATE R\n"
                "                  WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE), 0) SEQ_LIDA_LOTE\n"
                "  FROM VORTA_PEC.ORDEM_COMPRA_GADO O\n"
                "  JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
                "  JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO\n"
                "  JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = "
                "I.ID_ITEM_RECEBIMENTO_GADO\n"
                "  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = LC.ID_LOTE_ABATE\n"
                " WHERE O.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                "   AND O.DATA_ABATE = :DATA\n"
                " GROUP BY L.ID_LOTE_ABATE, L.SEQUENCIA\n"
                " ORDER BY L.SEQUENCIA, L.ID_LOTE_ABATE"));
    q.bind("CODIGO_EMPRESA", empresa);
    bindData(q, "DATA", dataAbate);
    q.exec();
    QList<Regras::LoteDoDia> lotes;
    for (; !q.eof(); q.next())
        lotes.append({q.number("ID_LOTE_ABATE"), q.number("QUANTIDADE"), q.number("SEQ_LIDA_LOTE")});
    return lotes;
}

Nullable<double> Q_SequenciaGlobal(double empresa, const QDate& dataAbate) {
    Query q(DBXConnection(),
            QStringLiteral("SELECT MAX(R.SEQUENCIA_ABATE) SEQUENCIA\n"
                           "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
                           " WHERE R.DATA_ABATE = :DATA_ABATE\n"
                           "   AND (R.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)"));
    bindData(q, "DATA_ABATE", dataAbate);
    q.bind("CODIGO_EMPRESA", empresa);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return numero(q, "SEQUENCIA");
}

double SequenciaCalculada(const TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate) {
    if (Regras::SequenciaPorLote(par))
        return Regras::SequenciaDoLote(Q_SequenciaLote(par.defaultCompany.value_or(0), dataAbate),
                                       reg.idLoteAbate.value_or(0));
    return Regras::SequenciaGlobal(Q_SequenciaGlobal(Regras::EmpresaSequencia(par), dataAbate));
}

void AplicarSequenciaAbate(TRegistroAbate& reg, double seq) {
    reg.sequenciaAbate = seq;
    if (Regras::IdentificaPorSequencia(LeConfiguracao(QStringLiteral("codigo_pais_empresa"))))
        reg.numeroBrinco = Regras::TextoSequencia(seq);
}

double CalcularSequenciaAbate(TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate) {
    const double seq = SequenciaCalculada(reg, par, dataAbate);
    AplicarSequenciaAbate(reg, seq);
    return seq;
}

namespace {
const QString colunasSequencias = QStringLiteral(
    "R.SEQUENCIA_ABATE, L.SEQUENCIA NUMERO_LOTE, R.NUMERO_BRINCO,\n"
    "       CASE WHEN L.ID_DESTINO_ABATE IS NULL THEN '' ELSE D.SIGLA END SIGLA,\n"
    "       R.ID_REGISTRO_ABATE, R.ID_LOTE_ABATE, R.IDADE_MESES, I.DESCRICAO IDADE_DESCRICAO,\n"
    "       R.SEXO, R.RESULTADO_CLASSIFICACAO\n"
    "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
    "  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    "  LEFT JOIN VORTA_PEC.IDADE I ON I.ID_IDADE = R.ID_IDADE\n"
    "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D\n"
    "         ON D.ID_DESTINO_ABATE = COALESCE(R.PROCEDENCIA_CALHA, L.ID_DESTINO_ABATE)\n"
    " WHERE R.DATA_ABATE = :data_abate\n"
    "   AND R.CODIGO_EMPRESA = :codigo_empresa\n");

LinhaSequenciaGerada lerSequencia(const Query& q) {
    return {numero(q, "SEQUENCIA_ABATE"),
            numero(q, "NUMERO_LOTE"),
            texto(q, "NUMERO_BRINCO"),
            q.text("SIGLA"),
            numero(q, "ID_REGISTRO_ABATE"),
            numero(q, "ID_LOTE_ABATE"),
            numero(q, "IDADE_MESES"),
            texto(q, "IDADE_DESCRICAO"),
            texto(q, "SEXO"),
            texto(q, "RESULTADO_CLASSIFICACAO")};
}
} // namespace

QList<LinhaSequenciaGerada> Q_SequenciasGeradas(const QDate& dataAbate, double empresa) {
    Query q(DBXConnection(), QStringLiteral("SELECT ") + colunasSequencias +
                                 QStringLiteral(" ORDER BY R.ID_REGISTRO_ABATE DESC"));
    bindData(q, "data_abate", dataAbate);
    q.bind("codigo_empresa", empresa);
    q.exec();
    QList<LinhaSequenciaGerada> linhas;
    for (; !q.eof(); q.next())
        linhas.append(lerSequencia(q));
    return linhas;
}

SequenciasNovas Q_SequenciasGeradasDesde(const QDate& dataAbate, double empresa, double idDesde) {
    // One row with the day's total even when nothing is new; the count reads the day's index
    // entries only.
    Query q(DBXConnection(),
            QStringLiteral("SELECT T.TOTAL, N.*\n"
                           "  FROM (SELECT COUNT(*) TOTAL FROM VORTA_PEC.REGISTRO_ABATE X\n"
                           "         WHERE X.DATA_ABATE = :data_abate\n"
                           "           AND X.CODIGO_EMPRESA = :codigo_empresa) T\n"
                           "  LEFT JOIN (SELECT ") +
                colunasSequencias +
                QStringLiteral("   AND R.ID_REGISTRO_ABATE > :id_registro_abate) N ON 1 = 1\n"
                               " ORDER BY N.ID_REGISTRO_ABATE DESC"));
    bindData(q, "data_abate", dataAbate);
    q.bind("codigo_empresa", empresa);
    q.bind("id_registro_abate", idDesde);
    q.exec();
    SequenciasNovas s;
    for (; !q.eof(); q.next()) {
        s.total = qint64(q.number("TOTAL"));
        if (!q.isNull("ID_REGISTRO_ABATE")) s.linhas.append(lerSequencia(q));
    }
    return s;
}

QList<LinhaCarimbo> Q_Carimbo(double idLoteAbate) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT EQ.CARIMBO_RECEPCAO, LC.ID_LOTE_ABATE, MIN(RG.ID_RECEBIMENTO_GADO) "
                "ID_RECEBIMENTO_GADO\n"
                "  FROM VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
                "  JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
                "LC.ID_ITEM_RECEBIMENTO_GADO\n"
                "  JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO\n"
                "  JOIN VORTA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = RG.EQUIPAMENTO_CODIGO\n"
                " WHERE LC.ID_LOTE_ABATE = :id_lote_abate\n"
                " GROUP BY EQ.CARIMBO_RECEPCAO, LC.ID_LOTE_ABATE\n"
                " ORDER BY EQ.CARIMBO_RECEPCAO"));
    q.bind("id_lote_abate", idLoteAbate);
    q.exec();
    QList<LinhaCarimbo> linhas;
    for (; !q.eof(); q.next())
        linhas.append(
            {q.text("CARIMBO_RECEPCAO"), q.number("ID_LOTE_ABATE"), q.number("ID_RECEBIMENTO_GADO")});
    return linhas;
}

} // namespace Consultas
