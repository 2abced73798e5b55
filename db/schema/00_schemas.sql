-- Extensions and schemas of the plant database.

-- orafce supplies DUAL, NVL, DECODE, MONTHS_BETWEEN, LISTAGG, ... in schema oracle.
CREATE EXTENSION IF NOT EXISTS orafce;

-- Trigram support lets the document-number suffix search (LIKE '%' || tag) use an
-- index. It ships with the server's contrib package; without it that search scans.
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'pg_trgm') THEN
        CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS vorta;
CREATE SCHEMA IF NOT EXISTS vorta_fis;
CREATE SCHEMA IF NOT EXISTS vorta_ven;
CREATE SCHEMA IF NOT EXISTS vorta_fro;
CREATE SCHEMA IF NOT EXISTS vorta_pcp;
CREATE SCHEMA IF NOT EXISTS vorta_pec;
CREATE SCHEMA IF NOT EXISTS vorta_mat;

-- Server packages: one schema per package, so that SCHEMA.PKG.ROUTINE(...) becomes PKG.ROUTINE(...).
CREATE SCHEMA IF NOT EXISTS pkg_vorta;
CREATE SCHEMA IF NOT EXISTS pkg_layout_exp;
CREATE SCHEMA IF NOT EXISTS pkg_integracao_log;
CREATE SCHEMA IF NOT EXISTS pkg_lote_abate;
CREATE SCHEMA IF NOT EXISTS pkg_especie_gado;
CREATE SCHEMA IF NOT EXISTS pkg_historico_anomalia_dia;
CREATE SCHEMA IF NOT EXISTS pkg_nota_fiscal_produtor;
