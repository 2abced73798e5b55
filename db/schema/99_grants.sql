-- Privileges of the application role. The login role reaches them only after
-- "SET ROLE VORTA_USER" (it is NOINHERIT).

DO $$
DECLARE
    v_schema TEXT;
BEGIN
    FOREACH v_schema IN ARRAY ARRAY[
        'vorta', 'vorta_fis', 'vorta_ven', 'vorta_fro', 'vorta_pcp', 'vorta_pec', 'vorta_mat',
        'pkg_vorta', 'pkg_layout_exp', 'pkg_integracao_log', 'pkg_lote_abate', 'pkg_especie_gado',
        'pkg_historico_anomalia_dia', 'pkg_nota_fiscal_produtor']
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO vorta_user', v_schema);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO vorta_user', v_schema);
        EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO vorta_user', v_schema);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO vorta_user', v_schema);
        -- Objects added later by the same owner get the same rights.
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO vorta_user', v_schema);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT ON SEQUENCES TO vorta_user', v_schema);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT EXECUTE ON FUNCTIONS TO vorta_user', v_schema);
    END LOOP;

    -- orafce (DUAL, NVL, ...) and the compatibility functions in public: use only.
    FOREACH v_schema IN ARRAY ARRAY['oracle', 'public']
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO vorta_user', v_schema);
        EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO vorta_user', v_schema);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO vorta_user', v_schema);
    END LOOP;
END
$$;
