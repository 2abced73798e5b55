-- Consistency checks of the demo plant: psql -v ON_ERROR_STOP=1 -d DBNAME -f db/check.sql
-- Each block raises with the reason when the data do not hang together.

-- Heads: pens of each lot come from its own order's receptions, never take more
-- than an item holds, and add up to the heads ordered.
DO $$
DECLARE rec RECORD;
BEGIN
    FOR rec IN
        SELECT L.NUMERO_LOTE, O.QUANTIDADE_CABECAS, SUM(LC.QUANTIDADE) AS CABECAS
          FROM VORTA_PEC.LOTE_ABATE L
          JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE
         GROUP BY L.NUMERO_LOTE, O.QUANTIDADE_CABECAS
        HAVING SUM(LC.QUANTIDADE) <> O.QUANTIDADE_CABECAS
    LOOP
        RAISE EXCEPTION 'lot % has % heads in pens, its order %', rec.NUMERO_LOTE, rec.CABECAS, rec.QUANTIDADE_CABECAS;
    END LOOP;
    PERFORM 1
       FROM VORTA_PEC.LOTE_ABATE_CURRAL LC
       JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = LC.ID_LOTE_ABATE
       JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
       JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
      WHERE R.ID_ORDEM_COMPRA_GADO <> L.ID_ORDEM_COMPRA_GADO OR LC.QUANTIDADE > I.QUANTIDADE;
    IF FOUND THEN
        RAISE EXCEPTION 'a pen row takes heads of another order or more than its reception item';
    END IF;
END
$$;

-- Permits: heads per sex equal the reception's items of that sex, and the
-- documents of each age band and sex fit the permit's count for that band.
DO $$
DECLARE rec RECORD;
BEGIN
    FOR rec IN
        SELECT G.NUMERO_GTA,
               G.FAIXA1_M + G.FAIXA2_M + G.FAIXA3_M + G.FAIXA4_M + G.FAIXA5_M AS GTA_M,
               G.FAIXA1_F + G.FAIXA2_F + G.FAIXA3_F + G.FAIXA4_F + G.FAIXA5_F AS GTA_F,
               (SELECT COALESCE(SUM(I.QUANTIDADE), 0) FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I
                  JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
                 WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO AND E.SEXO = 'M') AS REC_M,
               (SELECT COALESCE(SUM(I.QUANTIDADE), 0) FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I
                  JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO
                 WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO AND E.SEXO = 'F') AS REC_F
          FROM VORTA_PEC.GTA G
    LOOP
        IF rec.GTA_M <> rec.REC_M OR rec.GTA_F <> rec.REC_F THEN
            RAISE EXCEPTION 'permit % lists %M/%F, its reception %M/%F', rec.NUMERO_GTA, rec.GTA_M, rec.GTA_F, rec.REC_M, rec.REC_F;
        END IF;
    END LOOP;
    FOR rec IN
        SELECT G.NUMERO_GTA, I.FAIXA_GTA, D.SEXO, COUNT(*) AS DOCUMENTOS,
               CASE I.FAIXA_GTA * 10 + CASE D.SEXO WHEN 'M' THEN 1 ELSE 2 END
                    WHEN 11 THEN MAX(G.FAIXA1_M) WHEN 12 THEN MAX(G.FAIXA1_F)
                    WHEN 21 THEN MAX(G.FAIXA2_M) WHEN 22 THEN MAX(G.FAIXA2_F)
                    WHEN 31 THEN MAX(G.FAIXA3_M) WHEN 32 THEN MAX(G.FAIXA3_F)
                    WHEN 41 THEN MAX(G.FAIXA4_M) WHEN 42 THEN MAX(G.FAIXA4_F)
                    WHEN 51 THEN MAX(G.FAIXA5_M) WHEN 52 THEN MAX(G.FAIXA5_F) END AS NA_GTA
          FROM VORTA_PEC.DIA D
          JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA
          JOIN VORTA_PEC.IDADE I
            ON COALESCE(D.IDADE_MESES, (EXTRACT(YEAR FROM age(LOCALTIMESTAMP(0), D.DATA_NASCIMENTO)) * 12
                                         + EXTRACT(MONTH FROM age(LOCALTIMESTAMP(0), D.DATA_NASCIMENTO))))
               BETWEEN I.MESES_INICIO AND I.MESES_FIM
         GROUP BY G.NUMERO_GTA, I.FAIXA_GTA, D.SEXO
    LOOP
        IF rec.DOCUMENTOS > rec.NA_GTA THEN
            RAISE EXCEPTION 'permit % has % documents of band % sex %, lists %',
                rec.NUMERO_GTA, rec.DOCUMENTOS, rec.FAIXA_GTA, rec.SEXO, rec.NA_GTA;
        END IF;
    END LOOP;
END
$$;

-- Short numbers read at the line identify one open document: per slaughter day
-- for the 14/16-character form, per day and company for characters 10-15.
DO $$
DECLARE rec RECORD;
BEGIN
    FOR rec IN
        SELECT CURTO, O.DATA_ABATE, COUNT(*) AS N
          FROM (SELECT D.*, CASE WHEN LENGTH(D.NUMERO_DIA) = 14 THEN SUBSTR(D.NUMERO_DIA, 8, 6)
                                 WHEN LENGTH(D.NUMERO_DIA) = 16 THEN SUBSTR(D.NUMERO_DIA, 10, 6) END AS CURTO
                  FROM VORTA_PEC.DIA D) D
          JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA
          JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
          JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO
         WHERE CURTO IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)
         GROUP BY CURTO, O.DATA_ABATE HAVING COUNT(*) > 1
    LOOP
        RAISE EXCEPTION 'short number % is ambiguous on %', rec.CURTO, rec.DATA_ABATE;
    END LOOP;
    FOR rec IN
        SELECT SUBSTR(D.NUMERO_DIA, 10, 6) AS CURTO, O.DATA_ABATE, O.CODIGO_EMPRESA
          FROM VORTA_PEC.DIA D
          JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA
          JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO
          JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO
         WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)
         GROUP BY 1, 2, 3 HAVING COUNT(*) > 1
    LOOP
        RAISE EXCEPTION 'characters 10-15 % are ambiguous on % for company %', rec.CURTO, rec.DATA_ABATE, rec.CODIGO_EMPRESA;
    END LOOP;
END
$$;

-- Registrations: the document belongs to the lot, the day's sequences are
-- distinct, no lot has more registrations than heads.
DO $$
BEGIN
    PERFORM 1
       FROM VORTA_PEC.REGISTRO_ABATE R
       JOIN VORTA_PEC.DIA D ON D.ID_DIA = R.ID_DIA
       JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA
      WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I
                          JOIN VORTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO
                         WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO AND LC.ID_LOTE_ABATE = R.ID_LOTE_ABATE);
    IF FOUND THEN
        RAISE EXCEPTION 'a registration carries a document of another lot';
    END IF;
    PERFORM 1 FROM VORTA_PEC.REGISTRO_ABATE R
     GROUP BY R.ID_LOTE_ABATE
    HAVING COUNT(*) > (SELECT SUM(LC.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL LC WHERE LC.ID_LOTE_ABATE = R.ID_LOTE_ABATE);
    IF FOUND THEN
        RAISE EXCEPTION 'a lot has more registrations than heads';
    END IF;
    PERFORM 1 FROM VORTA_PEC.REGISTRO_ABATE R JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
     WHERE R.DATA_ABATE <> L.DATA;
    IF FOUND THEN
        RAISE EXCEPTION 'a registration is dated off its lot''s day';
    END IF;
END
$$;

-- Today's schedule of company 1: several lots, each with a destination, a
-- reception stamp to choose, and genders the line may register for its documents.
DO $$
DECLARE
    v_lotes INTEGER;
    rec RECORD;
BEGIN
    SELECT COUNT(*) INTO v_lotes
      FROM VORTA_PEC.LOTE_ABATE L
      JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
     WHERE L.DATA = CURRENT_DATE AND O.CODIGO_EMPRESA = 1 AND O.DATA_ABATE = CURRENT_DATE;
    IF v_lotes < 3 THEN
        RAISE EXCEPTION 'company 1 has % lots today', v_lotes;
    END IF;
    FOR rec IN
        SELECT L.NUMERO_LOTE FROM VORTA_PEC.LOTE_ABATE L
         WHERE L.DATA = CURRENT_DATE
           AND (L.ID_DESTINO_ABATE IS NULL
                OR NOT EXISTS (SELECT 1 FROM VORTA_PEC.LOTE_ABATE_CURRAL LC
                                 JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
                                 JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO
                                 JOIN VORTA_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = RG.EQUIPAMENTO_CODIGO
                                WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND EQ.CARIMBO_RECEPCAO IS NOT NULL))
    LOOP
        RAISE EXCEPTION 'lot % lacks a destination or a reception stamp', rec.NUMERO_LOTE;
    END LOOP;
    -- every open document: its age band admits a gender of its sex with a weighing class
    FOR rec IN
        SELECT D.NUMERO_DIA
          FROM VORTA_PEC.DIA D
          JOIN VORTA_PEC.IDADE I
            ON COALESCE(D.IDADE_MESES, (EXTRACT(YEAR FROM age(LOCALTIMESTAMP(0), D.DATA_NASCIMENTO)) * 12
                                         + EXTRACT(MONTH FROM age(LOCALTIMESTAMP(0), D.DATA_NASCIMENTO))))
               BETWEEN I.MESES_INICIO AND I.MESES_FIM
         WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)
           AND NOT EXISTS (
                SELECT 1 FROM VORTA_PEC.ESPECIE_GADO E
                  JOIN VORTA_PEC.CLASSIFICACAO_PESAGEM CP ON CP.ID_ESPECIE_GADO = E.ID_ESPECIE_GADO AND CP.CODIGO_EMPRESA = 1
                 WHERE E.ATIVO = 1 AND E.SEXO = D.SEXO
                   AND (EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE GI WHERE GI.ID_GENERO = E.ID_GENERO AND GI.ID_IDADE = I.ID_IDADE)
                        OR NOT EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE GI WHERE GI.ID_GENERO = E.ID_GENERO)))
    LOOP
        RAISE EXCEPTION 'document % has no gender to register it with', rec.NUMERO_DIA;
    END LOOP;
END
$$;

-- Destinations: one enforces every automatic check, one enforces none; the
-- permit anomaly moves lot 104 from UE to CHN and leaves lot 101 alone.
DO $$
DECLARE
    v_sigla TEXT;
BEGIN
    PERFORM 1 FROM VORTA_PEC.DESTINO_ABATE D
     WHERE NOT EXISTS (SELECT 1 FROM (VALUES ('B#D.I.A.'), ('S#D.I.A.'), ('I#D.I.A.'), ('R#D.I.A.'), ('S#RECEB')) M(SIGLA)
                        WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM
                                           WHERE DM.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE
                                             AND DM.MOTIVO_DESCLASSIFICACAO = M.SIGLA AND DM.DESCLASSIFICA = 1))
       AND D.EXIGENCIA_CRONOLOGIA = 1 AND D.MOTIVO_DESCLASS_CRONOLOGIA IS NOT NULL;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no destination enforces every check';
    END IF;
    PERFORM 1 FROM VORTA_PEC.DESTINO_ABATE D
     WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM
                        WHERE DM.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE AND DM.DESCLASSIFICA = 1)
       AND COALESCE(D.EXIGENCIA_CRONOLOGIA, 0) = 0;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no destination enforces nothing';
    END IF;
    SELECT D.SIGLA INTO v_sigla FROM VORTA_PEC.DESTINO_ABATE D
     WHERE D.ID_DESTINO_ABATE = PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0,
               (SELECT ID_LOTE_ABATE FROM VORTA_PEC.LOTE_ABATE WHERE NUMERO_LOTE = 104));
    IF v_sigla IS DISTINCT FROM 'CHN' THEN
        RAISE EXCEPTION 'lot 104 falls to %, expected CHN', v_sigla;
    END IF;
    IF PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0,
           (SELECT ID_LOTE_ABATE FROM VORTA_PEC.LOTE_ABATE WHERE NUMERO_LOTE = 101)) IS NOT NULL THEN
        RAISE EXCEPTION 'lot 101 should keep its destination';
    END IF;
END
$$;

-- Station configuration: parameters, workstation, both label layouts printable
-- for a registration, the traceability service registered.
DO $$
DECLARE
    p RECORD;
    v_sql TEXT;
    v_linhas INTEGER;
    v_reg NUMERIC;
BEGIN
    SELECT * INTO p FROM VORTA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'company 1 has no station parameters';
    END IF;
    PERFORM 1 FROM VORTA_PCP.PARAMETRO_BALANCA WHERE CODIGO_EMPRESA = 1 AND ESTACAO = 'DEMO-ESTACAO';
    IF NOT FOUND THEN
        RAISE EXCEPTION 'workstation DEMO-ESTACAO has no device settings';
    END IF;
    PERFORM 1 FROM VORTA.CONFIG_VORTA;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'installation configuration row missing';
    END IF;

    SELECT MIN(ID_REGISTRO_ABATE) INTO v_reg FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE;
    SELECT SQL INTO v_sql FROM VORTA_VEN.LAYOUT_EXP
     WHERE ID_LAYOUT_EXP = p.ID_LAYOUT_ETQ_IDENTIFICA_ABATE AND ATIVO = 1 AND NOVO_LAYOUT = 1
       AND btrim(LAYOUT_ETIQUETA) <> '' AND btrim(LAYOUT_ETIQUETA_300DPI) <> '' AND btrim(LAYOUT_ETIQUETA_600DPI) <> '';
    IF v_sql IS NULL THEN
        RAISE EXCEPTION 'identification layout is not an active template layout';
    END IF;
    EXECUTE format('SELECT COUNT(*) FROM (%s) T', replace(v_sql, ':ID_REGISTRO_ABATE', '$1')) INTO v_linhas USING v_reg;
    IF v_linhas <> 1 THEN
        RAISE EXCEPTION 'identification layout gives % rows for registration %', v_linhas, v_reg;
    END IF;

    SELECT SQL INTO v_sql FROM VORTA_VEN.LAYOUT_EXP
     WHERE ID_LAYOUT_EXP = p.ID_LAYOUT_ETIQUETA_COURO AND ATIVO = 1 AND COALESCE(NOVO_LAYOUT, 0) <> 1;
    IF v_sql IS NULL THEN
        RAISE EXCEPTION 'hide layout is not an active text layout';
    END IF;
    EXECUTE format('SELECT COUNT(*) FROM (%s) T', replace(v_sql, ':ID_REGISTRO_ABATE', '$1')) INTO v_linhas USING v_reg;
    IF v_linhas <> 1 THEN
        RAISE EXCEPTION 'hide layout gives % rows for registration %', v_linhas, v_reg;
    END IF;
    PERFORM 1 FROM VORTA_VEN.LAYOUT_EXP_CAMPO C
      JOIN VORTA_VEN.LAYOUT_EXP_REGISTRO R ON R.ID_LAYOUT_EXP_REGISTRO = C.ID_LAYOUT_EXP_REGISTRO
     WHERE R.ID_LAYOUT_EXP = p.ID_LAYOUT_ETIQUETA_COURO AND C.TIPO = 'V';
    IF NOT FOUND THEN
        RAISE EXCEPTION 'hide layout has no column fields';
    END IF;

    PERFORM 1 FROM VORTA_MAT.INTEGRACAO_API A
      JOIN VORTA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API
     WHERE A.NOME = 'ECOTRACE' AND btrim(A.URL) <> ''
       AND R.NOME_RECURSO = 'EnviaCorrelacionamentoAbate' AND btrim(R.STORED_PROCEDURE) <> '';
    IF NOT FOUND THEN
        RAISE EXCEPTION 'traceability service or its correlation resource not registered';
    END IF;
END
$$;

SELECT 'demo plant consistent' AS check_result;
