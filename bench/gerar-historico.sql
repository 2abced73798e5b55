-- Ten years of plant history on top of the demo plant, generated on the server.
--
--   psql -v documentos=20000000 -f bench/gerar-historico.sql
--
-- Shape (for D documents): D/4 slaughter registrations in lots of 20 to 40 heads
-- over 3650 days and two companies (company 2 attaches permits to the lot,
-- CADASTRAR_GTA_LOTE_ABATE = 1); per lot one purchase order, two truck loads with
-- one permit each, two reception items in pens. Lots of the MI destination are not
-- traced and carry no documents; the documents that lots do not take are documents
-- of permits that never came to a reception here. Document numbers have 14, 15 or
-- 16 characters; their short number (characters 8-13 of 14, 10-15 of 15 and 16)
-- is the serial modulo 10^6, so every short number recurs about D/10^6 times.
-- About 1 % of the documents of slaughtered lots were never registered. Anomalies:
-- permits (expired approval, vaccination), documents (withdrawal period), pen
-- registrations for a fifth of the animals, registration history for a tenth.
--
-- Today: 46 lots of 43 heads of company 1 after the demo's four (a 50-lot day of
-- about 2 000 heads) and 10 lots of company 2, none registered yet, with short numbers
-- that collide inside the day. A 200-lot day of company 1 before the history (lots,
-- loads and permits only) for the lot list at that size.
-- Secondary indexes are expected to be absent while this runs (built afterwards).
--
-- Rows version: 2 (bench/dados.sh regenerates a database when this number, the demo
-- plant or a table definition changes; raise it whenever the generated rows change).
\set ON_ERROR_STOP 1
SET client_min_messages = warning;
SET search_path = public, oracle; -- orafce: DATE arithmetic on TIMESTAMP(0)
SET session_replication_role = replica; -- rows are consistent by construction
SET work_mem = '256MB';
SET synchronous_commit = off;

-- Document number of a serial s (u = s mod 10^6 is the short number).
CREATE FUNCTION pg_temp.numero_dia(s BIGINT) RETURNS VARCHAR LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE s % 10
             WHEN 0 THEN '1' || lpad(((s / 1000000) % 1000000)::text, 6, '0') || lpad((s % 1000000)::text, 6, '0') || '0'
             WHEN 1 THEN '010' || lpad(((s / 1000000) % 1000000)::text, 6, '0') || lpad((s % 1000000)::text, 6, '0') || '1'
             ELSE '105' || lpad(((s / 1000000) % 1000000)::text, 6, '0') || lpad((s % 1000000)::text, 6, '0')
           END
$$;
CREATE FUNCTION pg_temp.faixa(m INT) RETURNS INT LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN m <= 12 THEN 1 WHEN m <= 24 THEN 2 WHEN m <= 36 THEN 3 WHEN m <= 48 THEN 4 ELSE 5 END
$$;

-- Lots of the history: i = 1..n, d days before the day before yesterday, company, destination, heads.
CREATE TEMP TABLE lotes AS
WITH n AS (SELECT GREATEST((:documentos::bigint / 4) / 30, 30)::int AS n),
     b AS (SELECT i,
                  (i - 1) % 3650 AS d,
                  CASE WHEN i % 3 = 0 THEN 2 ELSE 1 END AS emp,
                  1 + (i / 3) % 3 AS destino,
                  20 + (i * 7) % 21 AS h
             FROM n, generate_series(1, n.n) i)
SELECT b.*,
       (CURRENT_DATE - 2 - b.d)::timestamp(0) AS data, -- yesterday is the demo's
       (b.h + 1) / 2 AS hm,
       row_number() OVER (PARTITION BY b.d, b.emp ORDER BY b.i)::int AS seq,
       COALESCE(sum(b.h) OVER (PARTITION BY b.d, b.emp ORDER BY b.i
                               ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)::int AS antes,
       b.destino <> 3 AS rastreado
  FROM b;
ALTER TABLE lotes ADD PRIMARY KEY (i);
ANALYZE lotes;

INSERT INTO vorta_pec.ordem_compra_gado
    (id_ordem_compra_gado, codigo_empresa, data_emissao, data_abate, id_entidade_proprietario, id_entidade_acessor,
     id_propriedade_rural, id_destino_abate, quantidade_cabecas, imprimir_etiqueta_couro, numero_ordem_producao, situacao)
SELECT 1000000 + i, emp, data - 7, data, CASE WHEN emp = 2 THEN 5 ELSE 1 + i % 3 END,
       CASE WHEN i % 4 = 0 THEN NULL ELSE 4 END, CASE WHEN emp = 2 THEN 4 ELSE 1 + i % 3 END, destino, h, i % 2,
       'OP-' || (1000000 + i), 'F'
  FROM lotes;

INSERT INTO vorta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado, quantidade, preco_arroba)
SELECT 1000000 + 2 * i - 1 + x, 1000000 + i, CASE WHEN x = 0 THEN 1 ELSE 3 END, CASE WHEN x = 0 THEN hm ELSE h - hm END, 300
  FROM lotes, generate_series(0, 1) x;

INSERT INTO vorta_pec.recebimento_gado
    (id_recebimento_gado, codigo_empresa, id_ordem_compra_gado, data_recebimento, equipamento_codigo, id_entidade_produtor,
     id_propriedade_rural, nome_motorista, quantidade_cabecas)
SELECT 1000000 + 2 * i - 1 + x, emp, 1000000 + i, data - 1 + (x + 6) * INTERVAL '1 hour',
       CASE WHEN emp = 2 THEN 4 ELSE 1 + (i + x) % 3 END, CASE WHEN emp = 2 THEN 5 ELSE 1 + i % 3 END,
       CASE WHEN emp = 2 THEN 4 ELSE 1 + i % 3 END, 'MOTORISTA ' || (i % 50), CASE WHEN x = 0 THEN hm ELSE h - hm END
  FROM lotes, generate_series(0, 1) x;

INSERT INTO vorta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_especie_gado, id_curral, quantidade)
SELECT 1000000 + 2 * i - 1 + x, 1000000 + 2 * i - 1 + x, CASE WHEN x = 0 THEN 1 ELSE 3 END,
       CASE WHEN emp = 2 THEN 9 + x ELSE 1 + (i + x) % 8 END, CASE WHEN x = 0 THEN hm ELSE h - hm END
  FROM lotes, generate_series(0, 1) x;

INSERT INTO vorta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, numero_lote, data, sequencia, id_destino_abate, rastreado, situacao)
SELECT 1000000 + i, 1000000 + i, 100 + seq, data, seq, destino, CASE WHEN rastreado THEN 1 ELSE 0 END, 'F'
  FROM lotes;

INSERT INTO vorta_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_recebimento_gado, id_curral, quantidade)
SELECT 1000000 + 2 * i - 1 + x, 1000000 + i, 1000000 + 2 * i - 1 + x,
       CASE WHEN emp = 2 THEN 9 + x ELSE 1 + (i + x) % 8 END, CASE WHEN x = 0 THEN hm ELSE h - hm END
  FROM lotes, generate_series(0, 1) x;

INSERT INTO vorta_pec.gta (id_gta, numero_gta, serie, uf, data_emissao, id_recebimento_gado, id_lote_abate, id_propriedade_rural,
                           faixa3_m, faixa3_f)
SELECT 1000000 + 2 * i - 1 + x, lpad((1000000 + 2 * i - 1 + x)::text, 9, '0'), 'E', CASE WHEN emp = 2 THEN 'GO' ELSE 'MS' END,
       data - 3, 1000000 + 2 * i - 1 + x, CASE WHEN emp = 2 THEN 1000000 + i END,
       CASE WHEN emp = 2 THEN 4 ELSE 1 + i % 3 END,
       CASE WHEN x = 0 THEN hm ELSE 0 END, CASE WHEN x = 1 THEN h - hm ELSE 0 END
  FROM lotes, generate_series(0, 1) x;

-- Animals of the lots: document serial s = 10^7 + 64 (i - 1) + k.
CREATE TEMP VIEW animais AS
SELECT l.i, l.emp, l.data, l.rastreado, l.antes, k,
       10000000 + 64 * (l.i - 1)::bigint + k AS s,
       k <= l.hm AS macho,
       1000000 + 2 * l.i - 1 + CASE WHEN k <= l.hm THEN 0 ELSE 1 END AS gta,
       20 + ((10000000 + 64 * (l.i - 1)::bigint + k) % 21)::int AS meses
  FROM lotes l, generate_series(1, l.h) k;

INSERT INTO vorta_pec.dia (id_dia, numero_dia, id_gta, sexo, data_nascimento, idade_meses, id_raca, data_emissao, situacao)
SELECT s, pg_temp.numero_dia(s), gta, CASE WHEN macho THEN 'M' ELSE 'F' END,
       data - meses * INTERVAL '1 month', CASE WHEN s % 13 = 0 THEN NULL ELSE meses END, 1 + s % 7, data - 400, 'A'
  FROM animais
 WHERE rastreado;

INSERT INTO vorta_pec.registro_abate
    (id_registro_abate, data_abate, codigo_empresa, id_lote_abate, sequencia_abate, cracha, numero_brinco, id_dia, sexo,
     id_idade, idade_meses, id_raca, resultado_classificacao, manual, id_linha_abate, id_especie, id_recebimento_gado,
     tag_rfid, id_tipificacao, id_qualidade, data_hora_registro)
SELECT s, data, emp, 1000000 + i, antes + k, lpad((antes + k)::text, 4, '0'),
       CASE WHEN rastreado THEN pg_temp.numero_dia(s) ELSE 'NR' END, CASE WHEN rastreado THEN s END,
       CASE WHEN macho THEN 'M' ELSE 'F' END, pg_temp.faixa(meses), meses, 1 + s % 7,
       CASE WHEN NOT rastreado THEN 'NR' WHEN s % 10 = 0 THEN 'NE' ELSE 'EX' END, (s % 20 = 0)::int, 1,
       CASE WHEN macho THEN 1 ELSE 3 END, gta,
       CASE WHEN s % 3 = 0 THEN 'E2000017' || lpad((s % 10000000)::text, 7, '0') END,
       1 + s % 5, 1 + s % 5, data + INTERVAL '6 hours' + k * INTERVAL '1 minute'
  FROM animais
 WHERE NOT rastreado OR s % 97 <> 0;

INSERT INTO vorta_pec.historico_anomalia
    (id_historico_anomalia, id_registro_abate, resultado_classificacao, motivo_desclassificacao, ponto_controle, data_hora_registro)
SELECT s, s, 'NE', 'I#D.I.A.', 'CAL', data + INTERVAL '6 hours'
  FROM animais
 WHERE rastreado AND s % 10 = 0 AND s % 97 <> 0;

INSERT INTO vorta_pec.registro_curral
    (id_registro_curral, id_lote_abate, id_dia, numero_brinco, id_curral, sexo, id_idade, idade_meses, id_raca, data_registro)
SELECT s, 1000000 + i, s, pg_temp.numero_dia(s), CASE WHEN emp = 2 THEN 9 ELSE 1 END, CASE WHEN macho THEN 'M' ELSE 'F' END,
       pg_temp.faixa(meses + CASE WHEN s % 15 = 0 THEN 14 ELSE 0 END), meses, 1 + s % 7, data - INTERVAL '8 hours'
  FROM animais
 WHERE rastreado AND s % 5 = 0;

INSERT INTO vorta_pec.historico_anomalia_dia
    (id_historico_anomalia_dia, id_dia, motivo_desclassificacao, resultado_classificacao, desclassificado, observacao, data_registro)
SELECT s, s, CASE WHEN s % 89 = 0 THEN 'CARENCIA' ELSE 'VAC-AFT' END, CASE WHEN s % 89 = 0 THEN 'NE' ELSE 'EX' END,
       CASE WHEN s % 89 = 0 THEN 1 ELSE 0 END, 'GERADO', data - INTERVAL '1 day'
  FROM animais
 WHERE rastreado AND (s % 89 = 0 OR s % 113 = 0);

INSERT INTO vorta_pec.historico_anomalia_gta
    (id_historico_anomalia_gta, id_gta, motivo_desclassificacao, resultado_classificacao, desclassificado, observacao, data_registro)
SELECT g, g, CASE WHEN g % 23 = 0 THEN 'ERAS-VENC' ELSE 'VAC-AFT' END, 'NE',
       CASE WHEN g % 23 = 0 THEN 1 ELSE g % 2 END, 'GERADO', data - INTERVAL '1 day'
  FROM (SELECT 1000000 + 2 * i - 1 + x AS g, data FROM lotes, generate_series(0, 1) x) p
 WHERE g % 23 = 0 OR g % 29 = 0;

-- Documents of permits that never came to a reception here (50 a permit).
CREATE TEMP TABLE avulsos AS
SELECT GREATEST(:documentos::bigint - (SELECT count(*) FROM vorta_pec.dia), 0) AS n;

INSERT INTO vorta_pec.gta (id_gta, numero_gta, serie, uf, data_emissao, id_propriedade_rural, finalidade, faixa3_m, faixa3_f)
SELECT 5000000 + j, lpad((5000000 + j)::text, 9, '0'), 'E', 'MS', CURRENT_DATE - 1 - (j % 3650), 1 + j % 5, 'ENGORDA', 25, 25
  FROM avulsos, generate_series(1, (avulsos.n + 49) / 50) j;

INSERT INTO vorta_pec.dia (id_dia, numero_dia, id_gta, sexo, data_nascimento, idade_meses, id_raca, data_emissao, situacao)
SELECT 100000000 + j, pg_temp.numero_dia(100000000 + j), 5000000 + (j + 49) / 50, CASE WHEN j % 2 = 0 THEN 'M' ELSE 'F' END,
       CURRENT_DATE - (j % 3650) - 700, CASE WHEN j % 13 = 0 THEN NULL ELSE 12 + j % 30 END, 1 + j % 7,
       CURRENT_DATE - 1 - (j % 3650), 'A'
  FROM avulsos, generate_series(1, avulsos.n) j;

INSERT INTO vorta_pec.historico_anomalia_gta
    (id_historico_anomalia_gta, id_gta, motivo_desclassificacao, resultado_classificacao, desclassificado, observacao, data_registro)
SELECT 5000000 + j, 5000000 + j, 'ERAS-VENC', 'NE', 1, 'GERADO', CURRENT_DATE - 1 - (j % 3650)
  FROM avulsos, generate_series(1, (avulsos.n + 49) / 50) j
 WHERE j % 17 = 0;

------------------------------------------------------------------------------
-- Today
------------------------------------------------------------------------------

-- Company 1: sequences 5..50 after the demo's lots 101..104; company 2: 2..11.
-- Every 7th lot of company 1 is MI (not traced, read with "NR"); every 5th UE lot
-- carries an expired approval on its permit and falls to CHN.
CREATE TEMP TABLE hoje AS
SELECT i, emp, seq, h, (h + 1) / 2 AS hm,
       CASE WHEN emp = 1 AND seq % 7 = 0 THEN 3 WHEN seq % 3 = 0 THEN 2 ELSE 1 END AS destino,
       NOT (emp = 1 AND seq % 7 = 0) AS rastreado,
       (CURRENT_DATE - dias)::timestamp(0) AS data, numero
  FROM (SELECT i, 1 AS emp, 4 + i AS seq, 43 AS h, 0 AS dias, 104 + i AS numero FROM generate_series(1, 46) i
        UNION ALL
        SELECT 46 + i, 2, 1 + i, 20, 0, 201 + i FROM generate_series(1, 10) i
        UNION ALL
        SELECT 56 + i, 1, i, 20, 3700, 1000 + i FROM generate_series(1, 200) i) t;

INSERT INTO vorta_pec.ordem_compra_gado
    (id_ordem_compra_gado, codigo_empresa, data_emissao, data_abate, id_entidade_proprietario, id_entidade_acessor,
     id_propriedade_rural, id_destino_abate, quantidade_cabecas, imprimir_etiqueta_couro, numero_ordem_producao)
SELECT 9000000 + i, emp, data - 6, data, CASE WHEN emp = 2 THEN 5 ELSE 1 + i % 3 END, 4,
       CASE WHEN emp = 2 THEN 4 ELSE 1 + i % 3 END, destino, h, i % 2, 'OP-' || (9000000 + i)
  FROM hoje;
INSERT INTO vorta_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado, quantidade, preco_arroba)
SELECT 9000000 + 2 * i - 1 + x, 9000000 + i, CASE WHEN x = 0 THEN 1 ELSE 3 END, CASE WHEN x = 0 THEN hm ELSE h - hm END, 310
  FROM hoje, generate_series(0, 1) x;
INSERT INTO vorta_pec.recebimento_gado
    (id_recebimento_gado, codigo_empresa, id_ordem_compra_gado, data_recebimento, equipamento_codigo, id_entidade_produtor,
     id_propriedade_rural, nome_motorista, quantidade_cabecas)
SELECT 9000000 + 2 * i - 1 + x, emp, 9000000 + i, data - 1 + (x + 6) * INTERVAL '1 hour',
       CASE WHEN emp = 2 THEN 4 ELSE 1 + (i + x) % 3 END, CASE WHEN emp = 2 THEN 5 ELSE 1 + i % 3 END,
       CASE WHEN emp = 2 THEN 4 ELSE 1 + i % 3 END, 'MOTORISTA ' || i, CASE WHEN x = 0 THEN hm ELSE h - hm END
  FROM hoje, generate_series(0, 1) x;
INSERT INTO vorta_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_especie_gado, id_curral, quantidade)
SELECT 9000000 + 2 * i - 1 + x, 9000000 + 2 * i - 1 + x, CASE WHEN x = 0 THEN 1 ELSE 3 END,
       CASE WHEN emp = 2 THEN 9 + x ELSE 1 + (i + x) % 8 END, CASE WHEN x = 0 THEN hm ELSE h - hm END
  FROM hoje, generate_series(0, 1) x;
INSERT INTO vorta_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, numero_lote, data, sequencia, id_destino_abate, rastreado)
SELECT 9000000 + i, 9000000 + i, numero, data, seq, destino, CASE WHEN rastreado THEN 1 ELSE 0 END
  FROM hoje;
INSERT INTO vorta_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_recebimento_gado, id_curral, quantidade)
SELECT 9000000 + 2 * i - 1 + x, 9000000 + i, 9000000 + 2 * i - 1 + x,
       CASE WHEN emp = 2 THEN 9 + x ELSE 1 + (i + x) % 8 END, CASE WHEN x = 0 THEN hm ELSE h - hm END
  FROM hoje, generate_series(0, 1) x;
INSERT INTO vorta_pec.gta (id_gta, numero_gta, serie, uf, data_emissao, id_recebimento_gado, id_lote_abate, id_propriedade_rural,
                           faixa2_m, faixa2_f, faixa3_m, faixa3_f)
SELECT 9000000 + 2 * i - 1 + x, lpad((9000000 + 2 * i - 1 + x)::text, 9, '0'), 'E', CASE WHEN emp = 2 THEN 'GO' ELSE 'MS' END,
       data - 2, 9000000 + 2 * i - 1 + x, CASE WHEN emp = 2 THEN 9000000 + i END, CASE WHEN emp = 2 THEN 4 ELSE 1 + i % 3 END,
       CASE WHEN x = 0 THEN hm / 3 ELSE 0 END, CASE WHEN x = 1 THEN (h - hm) / 3 ELSE 0 END,
       CASE WHEN x = 0 THEN hm - hm / 3 ELSE 0 END, CASE WHEN x = 1 THEN (h - hm) - (h - hm) / 3 ELSE 0 END
  FROM hoje, generate_series(0, 1) x;
INSERT INTO vorta_pec.historico_anomalia_gta
    (id_historico_anomalia_gta, id_gta, motivo_desclassificacao, resultado_classificacao, desclassificado, observacao, data_registro)
SELECT 9000000 + 2 * i - 1, 9000000 + 2 * i - 1, 'ERAS-VENC', 'NE', 1, 'HABILITAÇÃO VENCIDA', data - INTERVAL '10 hours'
  FROM hoje
 WHERE destino = 1 AND seq % 5 = 0;

-- Today's documents: serial s = 9 * 10^8 + 331 (64 (i - 1) + k) spreads the short
-- numbers; the first animal of every 6th lot shares its short number (and its
-- number's length) with the first animal of the lot before, so the day holds
-- colliding short numbers that only the lot tells apart.
CREATE TEMP TABLE animais_hoje AS
SELECT i, emp, k, data, rastreado,
       CASE WHEN k = 1 AND i % 6 = 0 AND i NOT IN (1, 47)
            THEN 900000000 + 331 * (64 * (i - 2) + 1)::bigint + 50000000
            ELSE 900000000 + 331 * (64 * (i - 1) + k)::bigint END AS s,
       k <= hm AS macho,
       9000000 + 2 * i - 1 + CASE WHEN k <= hm THEN 0 ELSE 1 END AS gta,
       15 + ((i * 7 + k * 3) % 26) AS meses
  FROM hoje, generate_series(1, h) k
 WHERE data = CURRENT_DATE;

INSERT INTO vorta_pec.dia (id_dia, numero_dia, id_gta, sexo, data_nascimento, idade_meses, id_raca, data_emissao)
SELECT 900000000 + 64 * (i - 1) + k, pg_temp.numero_dia(s), gta, CASE WHEN macho THEN 'M' ELSE 'F' END,
       data - meses * INTERVAL '1 month', CASE WHEN k % 11 = 0 THEN NULL ELSE meses END, 1 + (i + k) % 7, data - 500
  FROM animais_hoje
 WHERE rastreado;
INSERT INTO vorta_pec.registro_curral
    (id_registro_curral, id_lote_abate, id_dia, numero_brinco, id_curral, sexo, id_idade, idade_meses, id_raca, data_registro)
SELECT 900000000 + 64 * (i - 1) + k, 9000000 + i, 900000000 + 64 * (i - 1) + k, pg_temp.numero_dia(s), 1,
       CASE WHEN macho THEN 'M' ELSE 'F' END, pg_temp.faixa(meses + CASE WHEN k % 8 = 0 THEN 14 ELSE 0 END), meses,
       1 + (i + k) % 7, data - INTERVAL '8 hours'
  FROM animais_hoje
 WHERE rastreado AND k % 4 = 0;
INSERT INTO vorta_pec.historico_anomalia_dia
    (id_historico_anomalia_dia, id_dia, motivo_desclassificacao, resultado_classificacao, desclassificado, observacao, data_registro)
SELECT 900000000 + 64 * (i - 1) + k, 900000000 + 64 * (i - 1) + k, 'CARENCIA', 'NE', 1, 'IVERMECTINA', data - INTERVAL '12 hours'
  FROM animais_hoje
 WHERE rastreado AND k % 9 = 5;

-- Station parameters of company 2 (badge read at this point, permits attached to
-- the lot) and the two benchmark workstations (RFID reader checks on, no ports).
INSERT INTO vorta_pec.parametros (
    codigo_empresa, ponto_leitura_cracha_rastreab, metodo_identifica_animal_abate, modo_desclassificacao_rastreab,
    utiliza_seq_escala_abate, limpa_brinco_primeiro_ponto, obriga_raca_primeiro_ponto, informa_genero_primeiro_ponto,
    tolerancia_mes, utiliza_tolerancia_descl_idade, exibir_quadro_ponto1, informar_veiculo_ponto1, ponto_desclass_cronologia,
    nao_altera_classif_ponto_ant, imprimir_etiqueta_couro_p1, cadastrar_gta_lote_abate, abate_genero_nao_negociado)
VALUES (2, 1, 'C', 2, 0, 0, 0, 0, 0, 0, 0, 0, 'CAL', 0, 0, 1, 1)
ON CONFLICT (codigo_empresa) DO NOTHING;

INSERT INTO vorta_pcp.parametro_balanca
SELECT (jsonb_populate_record(NULL::vorta_pcp.parametro_balanca,
                              to_jsonb(p) || jsonb_build_object('codigo_empresa', e.emp, 'estacao', e.nome,
                                                                'ativa_leitor_2', 1, 'terminal_sem_porta_serial', 1))).*
  FROM vorta_pcp.parametro_balanca p, (VALUES (1, 'BENCH-EMP1'), (2, 'BENCH-EMP2')) e(emp, nome)
 WHERE p.estacao = 'DEMO-ESTACAO'
ON CONFLICT DO NOTHING;

-- The traceability service is not part of the measurement.
UPDATE vorta_mat.integracao_api SET nome = 'ECOTRACE-FORA' WHERE nome = 'ECOTRACE';

SET session_replication_role = origin;
\ir ../db/demo/90_sequencias.sql
