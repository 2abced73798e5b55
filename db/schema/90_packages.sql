-- Server packages. Each Oracle package is a schema of the same name; every
-- routine is a function (void when it returns nothing) so that statements call
-- it as "SELECT PKG.ROUTINE(...)". Numeric arguments are double precision: that
-- type takes integer, numeric and double binds alike (numeric would refuse a
-- double bind); ids are turned back into numeric before they meet the keys.

------------------------------------------------------------------------------
-- PKG_LAYOUT_EXP
------------------------------------------------------------------------------

-- Marks the last use of a label layout.
CREATE OR REPLACE FUNCTION PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO(P_ID_LAYOUT_EXP DOUBLE PRECISION) RETURNS VOID
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE vorta_ven.layout_exp
       SET data_utilizacao = LOCALTIMESTAMP(0)
     WHERE id_layout_exp = P_ID_LAYOUT_EXP::numeric;
END
$$;

------------------------------------------------------------------------------
-- PKG_INTEGRACAO_LOG
------------------------------------------------------------------------------

-- One log row per call to the traceability service. The row belongs to the
-- caller's transaction (a rolled-back registration takes its log rows with it).
CREATE OR REPLACE FUNCTION PKG_INTEGRACAO_LOG.INSERIR_LOG_ECOTRACE(
    P_ID_INTEGRACAO_RECURSO DOUBLE PRECISION,
    P_DATAHORA              TEXT,
    P_IDENTIFICADOR         TEXT,
    P_CHAVE                 DOUBLE PRECISION,
    P_SITUACAO              TEXT,
    P_JSON_ENVIO            TEXT,
    P_JSON_RETORNO          TEXT,
    P_MENSAGEM_RETORNO      TEXT) RETURNS VOID
LANGUAGE plpgsql AS $$
DECLARE
    v_data_hora TIMESTAMP(0);
BEGIN
    BEGIN
        v_data_hora := to_timestamp(regexp_replace(btrim(P_DATAHORA), '\s+', ' ', 'g'),
                                    'DD/MM/YYYY HH24:MI:SS')::timestamp(0);
    EXCEPTION WHEN others THEN
        v_data_hora := NULL;   -- keep the call's row even with an odd clock text
    END;
    INSERT INTO vorta_mat.integracao_log
        (id_integracao_recurso, data_hora, data_hora_texto, identificador, chave,
         situacao, json_envio, json_retorno, mensagem_retorno)
    VALUES
        (P_ID_INTEGRACAO_RECURSO::numeric, COALESCE(v_data_hora, LOCALTIMESTAMP(0)),
         left(P_DATAHORA, 30), left(P_IDENTIFICADOR, 500), P_CHAVE::numeric,
         left(P_SITUACAO, 30), P_JSON_ENVIO, P_JSON_RETORNO, P_MENSAGEM_RETORNO);
END
$$;

------------------------------------------------------------------------------
-- PKG_LOTE_ABATE
------------------------------------------------------------------------------

-- Pens of a lot, as text ("C-01, C-02").
CREATE OR REPLACE FUNCTION PKG_LOTE_ABATE.CURRAIS(P_ID_LOTE_ABATE DOUBLE PRECISION) RETURNS TEXT
LANGUAGE sql STABLE AS $$
    SELECT string_agg(DISTINCT c.descricao, ', ' ORDER BY c.descricao)
      FROM vorta_pec.lote_abate_curral lc
      JOIN vorta_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado
      JOIN vorta_pec.curral c ON c.id_curral = COALESCE(lc.id_curral, i.id_curral)
     WHERE lc.id_lote_abate = P_ID_LOTE_ABATE::numeric
$$;

-- Ranchers who delivered the lot's animals (producer of each load), null when no
-- load names one.
CREATE OR REPLACE FUNCTION PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(P_ID_LOTE_ABATE DOUBLE PRECISION) RETURNS TEXT
LANGUAGE sql STABLE AS $$
    SELECT string_agg(DISTINCT e.nome, ' / ' ORDER BY e.nome)
      FROM vorta_pec.lote_abate_curral lc
      JOIN vorta_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado
      JOIN vorta_pec.recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado
      JOIN vorta_ven.entidade e ON e.id_entidade = r.id_entidade_produtor
     WHERE lc.id_lote_abate = P_ID_LOTE_ABATE::numeric
$$;

-- Rancher (owner) of a purchase order.
CREATE OR REPLACE FUNCTION PKG_LOTE_ABATE.NOME_PECUARISTA(P_ID_ORDEM_COMPRA_GADO DOUBLE PRECISION) RETURNS TEXT
LANGUAGE sql STABLE AS $$
    SELECT e.nome
      FROM vorta_pec.ordem_compra_gado o
      JOIN vorta_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario
     WHERE o.id_ordem_compra_gado = P_ID_ORDEM_COMPRA_GADO::numeric
$$;

-- Farms the lot's loads came from: "FAZENDA X (CIDADE/UF)".
CREATE OR REPLACE FUNCTION PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(P_ID_LOTE_ABATE DOUBLE PRECISION) RETURNS TEXT
LANGUAGE sql STABLE AS $$
    SELECT string_agg(DISTINCT p.descricao
                      || CASE WHEN p.cidade IS NULL THEN '' ELSE ' (' || p.cidade || COALESCE('/' || p.uf, '') || ')' END,
                      ' / ')
      FROM vorta_pec.lote_abate_curral lc
      JOIN vorta_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado
      JOIN vorta_pec.recebimento_gado r ON r.id_recebimento_gado = i.id_recebimento_gado
      JOIN vorta_pec.propriedade_rural p ON p.id_propriedade_rural = r.id_propriedade_rural
     WHERE lc.id_lote_abate = P_ID_LOTE_ABATE::numeric
$$;

-- Farm of a purchase order.
CREATE OR REPLACE FUNCTION PKG_LOTE_ABATE.PROPRIEDADE_RURAL(P_ID_ORDEM_COMPRA_GADO DOUBLE PRECISION) RETURNS TEXT
LANGUAGE sql STABLE AS $$
    SELECT p.descricao
           || CASE WHEN p.cidade IS NULL THEN '' ELSE ' (' || p.cidade || COALESCE('/' || p.uf, '') || ')' END
      FROM vorta_pec.ordem_compra_gado o
      JOIN vorta_pec.propriedade_rural p ON p.id_propriedade_rural = o.id_propriedade_rural
     WHERE o.id_ordem_compra_gado = P_ID_ORDEM_COMPRA_GADO::numeric
$$;

------------------------------------------------------------------------------
-- PKG_ESPECIE_GADO
------------------------------------------------------------------------------

-- Genders (cattle kinds) as text: of the lot's pens when a lot is given (narrowed
-- to one reception when given), else of the purchase order's items.
CREATE OR REPLACE FUNCTION PKG_ESPECIE_GADO.ESPECIE_GADO(
    P_ID_ORDEM_COMPRA_GADO DOUBLE PRECISION,
    P_ID_RECEBIMENTO_GADO  DOUBLE PRECISION,
    P_ID_LOTE_ABATE        DOUBLE PRECISION) RETURNS TEXT
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_texto TEXT;
BEGIN
    IF COALESCE(P_ID_LOTE_ABATE, 0) <> 0 THEN
        SELECT string_agg(DISTINCT e.descricao, ' / ' ORDER BY e.descricao)
          INTO v_texto
          FROM vorta_pec.lote_abate_curral lc
          JOIN vorta_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado
          JOIN vorta_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado
         WHERE lc.id_lote_abate = P_ID_LOTE_ABATE::numeric
           AND (COALESCE(P_ID_RECEBIMENTO_GADO, 0) = 0 OR i.id_recebimento_gado = P_ID_RECEBIMENTO_GADO::numeric);
    END IF;
    IF v_texto IS NULL AND COALESCE(P_ID_ORDEM_COMPRA_GADO, 0) <> 0 THEN
        SELECT string_agg(DISTINCT e.descricao, ' / ' ORDER BY e.descricao)
          INTO v_texto
          FROM vorta_pec.item_ordem_compra_gado i
          JOIN vorta_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado
         WHERE i.id_ordem_compra_gado = P_ID_ORDEM_COMPRA_GADO::numeric;
    END IF;
    RETURN v_texto;
END
$$;

------------------------------------------------------------------------------
-- PKG_HISTORICO_ANOMALIA_DIA
------------------------------------------------------------------------------

-- Destination a lot falls to. A permit anomaly (HISTORICO_ANOMALIA_GTA,
-- DESCLASSIFICADO = 1) that the lot's destination enforces moves the lot down the
-- chain ID_DESTINO_REBAIXADO until a destination that does not enforce any of the
-- anomalies. A permit or document id other than 0 narrows the anomalies to it
-- (a document id adds that document's own anomalies). Null: no downgrade.
CREATE OR REPLACE FUNCTION PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(
    P_ID_GTA        DOUBLE PRECISION,
    P_ID_DIA        DOUBLE PRECISION,
    P_ID_LOTE_ABATE DOUBLE PRECISION) RETURNS NUMERIC
-- The cost tells the planner to call it once per lot (an index probe on the destination
-- it returns) rather than once per destination row.
LANGUAGE plpgsql STABLE COST 10000 AS $$
DECLARE
    v_lote     NUMERIC := P_ID_LOTE_ABATE::numeric;
    v_gta      NUMERIC := COALESCE(P_ID_GTA, 0)::numeric;
    v_dia      NUMERIC := COALESCE(P_ID_DIA, 0)::numeric;
    v_inicial  NUMERIC;
    v_atual    NUMERIC;
    v_proximo  NUMERIC;
    v_resultado NUMERIC;
    v_motivos  TEXT[];
BEGIN
    SELECT l.id_destino_abate INTO v_inicial
      FROM vorta_pec.lote_abate l
     WHERE l.id_lote_abate = v_lote;
    IF v_inicial IS NULL THEN
        RETURN NULL;
    END IF;

    -- Only the lot's own permits are read (attached to it, or of the receptions with an
    -- item in its pens): the cost follows the lot, not the plant's history.
    SELECT array_agg(DISTINCT m.motivo) INTO v_motivos
      FROM (SELECT h.motivo_desclassificacao AS motivo
              FROM vorta_pec.gta g
              JOIN vorta_pec.historico_anomalia_gta h ON h.id_gta = g.id_gta
             WHERE g.id_lote_abate = v_lote
               AND h.desclassificado = 1
               AND (v_gta = 0 OR g.id_gta = v_gta)
            UNION
            SELECT h.motivo_desclassificacao
              FROM vorta_pec.lote_abate_curral lc
              JOIN vorta_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado
              JOIN vorta_pec.gta g ON g.id_recebimento_gado = i.id_recebimento_gado
              JOIN vorta_pec.historico_anomalia_gta h ON h.id_gta = g.id_gta
             WHERE lc.id_lote_abate = v_lote
               AND h.desclassificado = 1
               AND (v_gta = 0 OR g.id_gta = v_gta)
            UNION
            SELECT h.motivo_desclassificacao
              FROM vorta_pec.historico_anomalia_dia h
             WHERE v_dia <> 0
               AND h.id_dia = v_dia
               AND h.desclassificado = 1) m;
    IF v_motivos IS NULL THEN
        RETURN NULL;
    END IF;

    v_atual := v_inicial;
    FOR i IN 1..20 LOOP   -- bounded: a misconfigured chain must not loop
        EXIT WHEN NOT EXISTS (SELECT 1
                                FROM vorta_pec.destino_abate_motivo dm
                               WHERE dm.id_destino_abate = v_atual
                                 AND dm.desclassifica = 1
                                 AND dm.motivo_desclassificacao = ANY (v_motivos));
        SELECT d.id_destino_rebaixado INTO v_proximo
          FROM vorta_pec.destino_abate d
         WHERE d.id_destino_abate = v_atual;
        EXIT WHEN v_proximo IS NULL OR v_proximo = v_inicial;
        v_resultado := v_proximo;
        v_atual := v_proximo;
    END LOOP;
    RETURN v_resultado;
END
$$;

------------------------------------------------------------------------------
-- PKG_NOTA_FISCAL_PRODUTOR
------------------------------------------------------------------------------

-- Producer invoice numbers of a purchase order, comma-separated, null when none.
CREATE OR REPLACE FUNCTION PKG_NOTA_FISCAL_PRODUTOR.CONCATENA_NOTA_PRODUTOR(P_ID_ORDEM_COMPRA_GADO DOUBLE PRECISION) RETURNS TEXT
LANGUAGE sql STABLE AS $$
    SELECT string_agg(n.numero_nota_fiscal_produtor, ',' ORDER BY n.numero_nota_fiscal_produtor)
      FROM vorta_pec.nota_fiscal_produtor n
     WHERE n.id_ordem_compra_gado = P_ID_ORDEM_COMPRA_GADO::numeric
$$;
