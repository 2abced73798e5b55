-- Session routines only, for a cluster without the plant schema.
CREATE EXTENSION IF NOT EXISTS orafce;
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vorta_user') THEN CREATE ROLE vorta_user NOLOGIN; END IF;
END $$;
SELECT format('CREATE ROLE %I LOGIN NOINHERIT PASSWORD %L', :'login', :'loginpw')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login') \gexec
SELECT format('GRANT vorta_user TO %I', :'login') \gexec
CREATE SCHEMA IF NOT EXISTS vorta;
CREATE SCHEMA IF NOT EXISTS pkg_vorta;
CREATE OR REPLACE FUNCTION pkg_vorta.set_empresa(empresa numeric) RETURNS void LANGUAGE sql AS
$$ SELECT set_config('vorta.empresa', empresa::text, false); $$;
CREATE OR REPLACE FUNCTION pkg_vorta.get_empresa() RETURNS integer LANGUAGE sql AS
$$ SELECT COALESCE(NULLIF(current_setting('vorta.empresa', true), ''), '0')::numeric::integer; $$;
CREATE OR REPLACE FUNCTION vorta.set_nls_parameters() RETURNS void LANGUAGE sql AS
$$ SELECT set_config('datestyle', 'ISO, DMY', false); SELECT set_config('search_path', '"$user", public, oracle', false); $$;
GRANT USAGE ON SCHEMA vorta, pkg_vorta, oracle TO vorta_user;
GRANT SELECT ON ALL TABLES IN SCHEMA oracle TO vorta_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA vorta, pkg_vorta TO vorta_user;
CREATE SCHEMA IF NOT EXISTS vorta_pec;
CREATE SEQUENCE IF NOT EXISTS vorta_pec.sq_registro_abate;
GRANT USAGE ON SCHEMA vorta_pec TO vorta_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA vorta_pec TO vorta_user;
