#include "station/ConsultasInicio.h"

#include "module/U_Global_Library.h"
#include "station/ConsultasComum.h"

namespace Consultas {

bool Q_Parametros(TParametros& p, double empresa) {
    Query q(DBXConnection(),
            QStringLiteral(
                "SELECT P.PONTO_LEITURA_CRACHA_RASTREAB, P.METODO_IDENTIFICA_ANIMAL_ABATE,\n"
                "       P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE, P.MODO_DESCLASSIFICACAO_RASTREAB,\n"
                "       P.MOTIVO_DESCLASSIFICA_CANALETA, P.UTILIZA_SEQ_ESCALA_ABATE, "
                "P.PERMITE_ALTERAR_SEQ_ABATE,\n"
                "       P.LIMPA_BRINCO_PRIMEIRO_PONTO, P.OBRIGA_RACA_PRIMEIRO_PONTO,\n"
                "       P.INFORMA_GENERO_PRIMEIRO_PONTO, NVL(P.TOLERANCIA_MES, 0) TOLERANCIA_MES,\n"
                "       P.UTILIZA_TOLERANCIA_DESCL_IDADE, L.ATIVO LAYOUT_ATIVO, P.EXIBIR_QUADRO_PONTO1,\n"
                "       P.INFORMAR_VEICULO_PONTO1, P.PONTO_DESCLASS_CRONOLOGIA, L.NOVO_LAYOUT,\n"
                "       NVL(P.NAO_ALTERA_CLASSIF_PONTO_ANT, 0) NAO_ALTERA_CLASSIF_PONTO_ANT,\n"
                "       P.PORTA_IMPRESSAO_PONTO1_COURO, P.ID_LAYOUT_ETIQUETA_COURO, "
                "P.IMPRIMIR_ETIQUETA_COURO_P1,\n"
                "       LC.ATIVO LAYOUT_ATIVO_COURO, LC.NOVO_LAYOUT NOVO_LAYOUT_COURO\n"
                "  FROM VORTA_PEC.PARAMETROS P\n"
                "  LEFT JOIN VORTA_VEN.LAYOUT_EXP L ON P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE = L.ID_LAYOUT_EXP\n"
                "  LEFT JOIN VORTA_VEN.LAYOUT_EXP LC ON P.ID_LAYOUT_ETIQUETA_COURO = LC.ID_LAYOUT_EXP\n"
                " WHERE P.CODIGO_EMPRESA = :EMPRESA"));
    q.bind("EMPRESA", empresa);
    q.exec();
    if (q.isEmpty()) return false;
    p.pontoLeituraCracha = q.asDouble("PONTO_LEITURA_CRACHA_RASTREAB");
    p.metodoIdentificaAnimalAbate = q.asText("METODO_IDENTIFICA_ANIMAL_ABATE");
    p.idLayoutEtqIdentificaAbate = q.asDouble("ID_LAYOUT_ETQ_IDENTIFICA_ABATE");
    p.modoDesclassificacaoRastreab = q.asDouble("MODO_DESCLASSIFICACAO_RASTREAB");
    p.motivoDesclassificacaoCanaleta = q.asText("MOTIVO_DESCLASSIFICA_CANALETA");
    p.utilizaSeqLoteAutomatica = q.asDouble("UTILIZA_SEQ_ESCALA_ABATE");
    p.permiteAlterarSeq = q.asDouble("PERMITE_ALTERAR_SEQ_ABATE");
    p.limpa_brinco_primeiro_ponto = q.asDouble("LIMPA_BRINCO_PRIMEIRO_PONTO");
    p.obriga_raca_primeiro_ponto = q.asDouble("OBRIGA_RACA_PRIMEIRO_PONTO");
    p.informa_genero_primeiro_ponto = q.asDouble("INFORMA_GENERO_PRIMEIRO_PONTO");
    p.tolerancia_mes = q.asDouble("TOLERANCIA_MES");
    p.utiliza_tolerancia_descl_idade = q.asDouble("UTILIZA_TOLERANCIA_DESCL_IDADE");
    p.layout_etiqueta_ativo = q.asDouble("LAYOUT_ATIVO");
    p.exibi_quadro_sequencia_gerada = q.asDouble("EXIBIR_QUADRO_PONTO1");
    p.informar_veiculo_ponto1 = q.asDouble("INFORMAR_VEICULO_PONTO1");
    p.ponto_desclass_cronologia = q.asText("PONTO_DESCLASS_CRONOLOGIA");
    p.novo_layout = q.asDouble("NOVO_LAYOUT");
    p.NaoAlteraClassifPontoAnt = q.asDouble("NAO_ALTERA_CLASSIF_PONTO_ANT");
    p.portaImpressoraCouro = q.text("PORTA_IMPRESSAO_PONTO1_COURO");
    p.layout_etiqueta_couro = q.asDouble("ID_LAYOUT_ETIQUETA_COURO");
    p.imprimir_etiqueta_couro_p1 = q.asDouble("IMPRIMIR_ETIQUETA_COURO_P1").value_or(0);
    p.layout_etiqueta_couro_ativo = double(q.asInt("LAYOUT_ATIVO_COURO").value_or(0));
    p.novo_layout_etiqueta_couro = double(q.asInt("NOVO_LAYOUT_COURO").value_or(0));
    return true;
}

Nullable<Nullable<QString>> Q_TipoLeitor(const QString& estacao, double empresa) {
    Query q(DBXConnection(),
            QStringLiteral("SELECT TIPO_LEITOR FROM VORTA_PCP.PARAMETRO_BALANCA\n"
                           " WHERE ESTACAO = :estacao AND CODIGO_EMPRESA = :codigo_empresa"));
    q.bind("estacao", estacao);
    q.bind("codigo_empresa", empresa);
    q.exec();
    if (q.isEmpty()) return std::nullopt;
    return q.asText("TIPO_LEITOR");
}

QStringList Q_LegendaIdade() {
    Query q(DBXConnection(), QStringLiteral("SELECT CODIGO_IDADE || ' - ' || DESCRICAO LEGENDA\n"
                                            "  FROM VORTA_PEC.IDADE ORDER BY MESES_INICIO"));
    q.exec();
    QStringList out;
    for (; !q.eof(); q.next())
        out << q.text("LEGENDA");
    return out;
}

} // namespace Consultas
