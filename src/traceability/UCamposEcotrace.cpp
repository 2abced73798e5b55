/*
 * Builds and frees eight global lists that tell how a record becomes a service payload: an entry
 * pairs a source column with the payload member it fills and the type used for it. The lists are
 * created together and released together, and the first one doubles as the sign that they exist.
 * Code that uses them must run between the two calls, since the pointers are null outside that
 * span.
 */
#include "traceability/UCamposEcotrace.h"

// The globals own their lists. Null means not built, which is what the guard in CriarTabelasJSON
// tests.
TListaCampos* CamposCorrelacionamento = nullptr;
TListaCampos* CamposClassificacaoAbate = nullptr;
TListaCampos* CamposCodigoBarras = nullptr;
TListaCampos* CamposEscalaAbate = nullptr;
TListaCampos* CamposNotaFiscal = nullptr;
TListaCampos* CamposPesoResgate = nullptr;
TListaCampos* CamposAtualizaPeso = nullptr;
TListaCampos* CamposCancelaPeso = nullptr;

namespace {
// A blank column name is never found: the member always carries its default.
const QString Nenhuma = QStringLiteral(" ");
} // namespace

void CriarTabelasJSON() {
    // Only this pointer is tested for the whole set, so a list must not be freed or built on its
    // own.
    if (CamposCorrelacionamento) return;

    auto* c = new TListaCampos;
    c->Add("data_abate", "v_dt_abate", tpDate);
    c->Add("st_forn_cpf_cnpj", "v_forn_cpf_cnpj", tpString);
    c->Add("st_forn_ie", "v_forn_ie", tpString);
    c->Add("forn_nfs", "v_forn_nfes", tpString);
    c->Add("nr_lote_abate", "v_nr_lote_abate", tpString);
    c->Add("nr_sequencial", "v_nr_sequencial", tpInteger);
    c->Add("nr_sequencial_final", "v_nr_sequencial_final", tpInteger);
    c->Add("id_escala_abate", "v_nr_escala_abate", tpInteger);
    CamposCorrelacionamento = c;

    // The local pointer is reused; the finished list now belongs to its global.
    c = new TListaCampos;
    // Member names cannot be derived by adding a prefix: id_contusao fills in_flag_contusao and
    // id_escala_abate fills in_nr_escala_abate. Types do not follow the names either:
    // id_empresa_abate goes as text and id_destino_mercado as tpNumeric, while the other id_
    // columns are tpInteger.
    c->Add("id_acabamento", "in_id_acabamento", tpInteger);
    c->Add("id_conformacao", "in_id_conformacao", tpInteger);
    c->Add("id_contusao", "in_flag_contusao", tpInteger);
    c->Add("data_abate", "in_dt_abate", tpDate);
    c->Add("id_destino_abate", "in_id_destino_abate", tpInteger);
    c->Add("id_destino_mercado", "in_id_destino_mercado", tpNumeric);
    c->Add("st_genero_animal", "in_st_genero_animal", tpString);
    c->Add("st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", tpString);
    c->Add("id_escala_abate", "in_nr_escala_abate", tpInteger);
    c->Add("id_empresa_abate", "in_id_empresa_abate", tpString);
    c->Add("st_forn_ie", "in_st_forn_ie", tpString);
    c->Add("id_status_integracao", "in_id_status_integracao", tpInteger);
    c->Add("nr_banda", "in_nr_banda", tpInteger);
    c->Add("id_maturidade", "in_id_maturidade", tpInteger);
    c->Add("nr_lote_abate", "in_nr_lote_abate", tpString);
    c->Add("id_raca", "in_id_raca", tpInteger);
    c->Add("nr_sequencial", "in_nr_sequencial", tpInteger);
    c->Add("nr_sequencial_final", "in_nr_sequencial_final", tpInteger);
    c->Add("st_sisbov", "in_st_sisbov", tpString);
    c->Add("st_chip", "in_st_chip", tpString);
    c->Add("peso", "in_peso", tpNumeric);
    c->Add("in_dif", "in_dif", tpString);
    c->Add("cod_barra_ind", "in_cod_barra_ind", tpString);
    CamposClassificacaoAbate = c;

    c = new TListaCampos;
    // The source column is dt_abate here, not data_abate as in the two lists above.
    c->Add("dt_abate", "in_dt_abate", tpDate);
    c->Add("nr_sequencial", "in_nr_sequencial", tpInteger);
    c->Add("nr_lote_abate", "in_nr_lote_abate", tpString);
    c->Add("nr_lado", "in_nr_lado", tpInteger);
    CamposCodigoBarras = c;

    c = new TListaCampos;
    // From this list on the source columns are named in upper case.
    c->Add("NUMERO_ORDEM_PRODUCAO", "nr_op", tpString);
    c->Add("DATA_ABATE", "dt_abate", tpDate);
    c->Add("CNPJ_FRIGORIFICO", "cnpj_emp_destino", tpString);
    c->Add("PROPRIEDADE_RURAL", "faz_nome", tpString);
    c->Add("NUMERO_CAR", "faz_num_car", tpString);
    c->Add("INCRA", "faz_num_incra", tpString);
    // Five members of this list have no source column but must still appear in the payload, so
    // they use the blank name.
    c->Add(Nenhuma, "faz_num_lar_lau", tpString);
    c->Add(Nenhuma, "faz_num_licenca_ambiental", tpString);
    c->Add(Nenhuma, "faz_num_licenca_operacao", tpString);
    c->Add("NIRF", "faz_num_nirf", tpString);
    c->Add(Nenhuma, "faz_num_sisbov", tpString);
    c->Add("PROPRIEDADE_ENDERECO", "faz_endereco", tpString);
    c->Add("PROPRIEDADE_CIDADE", "faz_cidade", tpString);
    c->Add("PROPRIEDADE_ESTADO", "faz_estado", tpString);
    c->Add("PROPRIEDADE_CEP", "faz_cep", tpString);
    // The lot number comes from the service's lot column. SEQUENCIA below fills the scale number
    // as text, whereas in the weight lists it fills in_nr_sequencial as an integer.
    c->Add("ID_LOTE_ECOTRACE", "nr_lote_abate", tpString);
    c->Add("SEQUENCIA", "nr_escala_abate", tpString);
    c->Add("SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", tpString);
    c->Add("CURRAIS", "nr_currais", tpString);
    c->Add("SIGLA", "mercado", tpString);
    c->Add("QUANTIDADE", "qtde", tpInteger);
    c->Add("ESPECIE", "tipo_animal", tpString);
    c->Add("GTAS", "gtas", tpString);
    c->Add("NOME_PRODUTOR", "prod_nome_razaosocial", tpString);
    c->Add("CNPJ_PROPRIEDADE", "prod_cpf_cnpj", tpString);
    c->Add("INSCRICAO_PRODUTOR", "prod_num_ie", tpString);
    c->Add("NUMERO_RG", "prod_rg", tpString);
    c->Add("RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", tpString);
    c->Add("DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", tpDate);
    c->Add("ENDERECO", "prod_endereco", tpString);
    c->Add("CIDADE", "prod_cidade", tpString);
    c->Add("UF", "prod_estado", tpString);
    c->Add("CEP", "prod_cep", tpString);
    c->Add("E_MAIL", "prod_email", tpString);
    // The type still matters without a column, because this member is a date and not text like the
    // other blank ones.
    c->Add(Nenhuma, "dt_alteracao_escala", tpDate);
    c->Add("NUMERO_MONITORAMENTO_TAC", "id_monitoramento", tpString);
    CamposEscalaAbate = c;

    c = new TListaCampos;
    c->Add("CHAVE_ACESSO", "chave", tpString);
    c->Add("NUMERO_NOTA_FISCAL_PRODUTOR", "numero", tpString);
    c->Add("SERIE", "serie", tpString);
    CamposNotaFiscal = c;

    c = new TListaCampos;
    c->Add("DATA_ABATE", "in_dt_abate", tpDate);
    c->Add("SEQUENCIA", "in_nr_sequencial", tpInteger);
    c->Add("CARCACA", "in_nr_banda", tpInteger);
    c->Add("PESO", "in_peso", tpNumeric);
    c->Add("ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString);
    CamposPesoResgate = c;

    // Same members as the list above except the lot, which this operation does not carry.
    c = new TListaCampos;
    c->Add("DATA_ABATE", "in_dt_abate", tpDate);
    c->Add("SEQUENCIA", "in_nr_sequencial", tpInteger);
    c->Add("CARCACA", "in_nr_banda", tpInteger);
    c->Add("PESO", "in_peso", tpNumeric);
    CamposAtualizaPeso = c;

    // Identifies the carcass and its lot but carries no weight.
    c = new TListaCampos;
    c->Add("DATA_ABATE", "in_dt_abate", tpDate);
    c->Add("SEQUENCIA", "in_nr_sequencial", tpInteger);
    c->Add("CARCACA", "in_nr_banda", tpInteger);
    c->Add("ID_LOTE_ECOTRACE", "in_nr_lote_abate", tpString);
    CamposCancelaPeso = c;
}

void LiberarTabelasJSON() {
    // Walks the addresses of the globals, not their values, so each can be set to null after the
    // delete. That makes a second call harmless and lets CriarTabelasJSON build again. A new list
    // must be added here too, or it leaks.
    for (TListaCampos** l :
         {&CamposCorrelacionamento, &CamposClassificacaoAbate, &CamposCodigoBarras, &CamposEscalaAbate,
          &CamposNotaFiscal, &CamposPesoResgate, &CamposAtualizaPeso, &CamposCancelaPeso}) {
        delete *l;
        *l = nullptr;
    }
}
