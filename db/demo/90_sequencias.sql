-- Move every key sequence past the demo's explicit ids.
DO $$
DECLARE
    r RECORD;
    v_max NUMERIC;
BEGIN
    FOR r IN
        SELECT n.nspname AS esquema, t.relname AS tabela, a.attname AS coluna,
               pg_get_serial_sequence(format('%I.%I', n.nspname, t.relname), a.attname) AS sequencia
          FROM pg_class t
          JOIN pg_namespace n ON n.oid = t.relnamespace
          JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped
         WHERE t.relkind = 'r'
           AND n.nspname LIKE 'vorta%'
           AND pg_get_serial_sequence(format('%I.%I', n.nspname, t.relname), a.attname) IS NOT NULL
    LOOP
        EXECUTE format('SELECT max(%I) FROM %I.%I', r.coluna, r.esquema, r.tabela) INTO v_max;
        IF v_max IS NOT NULL THEN
            PERFORM setval(r.sequencia, v_max::bigint, true);
        END IF;
    END LOOP;
END
$$;
