-- Oracle forms that orafce does not cover, for statements written in Oracle SQL.

-- TO_CHAR(number, format, 'NLS_NUMERIC_CHARACTERS=''<decimal><group>''').
-- The D and G elements take the given characters (Oracle rule); formats written
-- with literal '.' and ',' keep them.
CREATE OR REPLACE FUNCTION public.to_char(p_valor NUMERIC, p_formato TEXT, p_nls TEXT) RETURNS TEXT
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_decimal TEXT := '.';
    v_grupo   TEXT := ',';
    v_par     TEXT[];
    v_formato TEXT;
    v_texto   TEXT;
BEGIN
    IF p_valor IS NULL OR p_formato IS NULL THEN
        RETURN NULL;
    END IF;
    v_par := regexp_match(COALESCE(p_nls, ''), 'NLS_NUMERIC_CHARACTERS\s*=\s*''?([^''])([^''])', 'i');
    IF v_par IS NOT NULL THEN
        v_decimal := v_par[1];
        v_grupo := v_par[2];
    END IF;
    -- Protect SG (sign) before turning D/G into fixed characters.
    v_formato := regexp_replace(p_formato, 'SG', E'\x01', 'gi');
    IF v_formato !~* '[DG]' THEN
        RETURN pg_catalog.to_char(p_valor, p_formato);
    END IF;
    v_formato := translate(v_formato, 'DdGg', '..,,');
    v_formato := replace(v_formato, E'\x01', 'SG');
    v_texto := pg_catalog.to_char(p_valor, v_formato);
    RETURN translate(v_texto, '.,', v_decimal || v_grupo);
END
$$;

CREATE OR REPLACE FUNCTION public.to_char(p_valor DOUBLE PRECISION, p_formato TEXT, p_nls TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE AS $$
    SELECT public.to_char(p_valor::numeric, p_formato, p_nls)
$$;

-- NVL of two untyped texts (e.g. NVL(:PONTO_CONTROLE, 'CAL') with an untyped bind):
-- orafce's overloads leave nvl(unknown, unknown) ambiguous.
CREATE OR REPLACE FUNCTION public.nvl(p_valor TEXT, p_padrao TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE AS $$
    SELECT COALESCE(p_valor, p_padrao)
$$;
