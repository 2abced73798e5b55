-- Indexes the station's statements rely on, for a plant's Oracle (11g Release 2 and later). The same
-- indexes, under the same names, as db/schema/60_vorta_pec.sql creates for PostgreSQL.
--
-- Run as the owner of VORTA_PEC or a DBA:
--   sqlplus -L dba_user@//dbhost:1521/SERVICE @db/oracle/20_vorta_pec_indices.sql
-- Every statement may run again. An index the plant already has on the same expression under
-- another name is kept (ORA-01408) and this one is not made.

WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK
SET SERVEROUTPUT ON

DECLARE
    PROCEDURE executa(p_sql IN VARCHAR2, p_ja_feito IN PLS_INTEGER) IS
    BEGIN
        EXECUTE IMMEDIATE p_sql;
        DBMS_OUTPUT.PUT_LINE('ok: ' || SUBSTR(p_sql, 1, 70));
    EXCEPTION
        WHEN OTHERS THEN
            IF SQLCODE NOT IN (p_ja_feito, -1408) THEN
                RAISE;
            END IF;
            DBMS_OUTPUT.PUT_LINE('já existe: ' || SUBSTR(p_sql, 1, 70));
    END;
BEGIN
    -- Short SISBOV numbers read at the line: the lookups use these exact expressions
    -- (function-based indexes), or they read every document of the plant.
    executa('CREATE INDEX VORTA_PEC.IX_DIA_SISBOV_10_15 ON VORTA_PEC.DIA (SUBSTR(NUMERO_DIA, 10, 6))', -955);
    executa('CREATE INDEX VORTA_PEC.IX_DIA_NUMERO_CURTO ON VORTA_PEC.DIA (
                 CASE WHEN LENGTH(NUMERO_DIA) = 14 THEN SUBSTR(NUMERO_DIA, 8, 6)
                      WHEN LENGTH(NUMERO_DIA) = 16 THEN SUBSTR(NUMERO_DIA, 10, 6) END)', -955);
END;
/

-- The two guards of the line: a document registered once per slaughter day, a slaughter
-- sequence once per day and company (where it is above 0). Two stations that would write the
-- same one get ORA-00001 and the second one looks again. Only rows that the guard covers are
-- indexed (Oracle leaves out a key that is wholly null), as PostgreSQL's partial indexes do.
-- A plant whose history already breaks a guard cannot have it: the query below lists those
-- rows; the index is then not made, and the station still works (the lot or company lock
-- keeps its own stations apart) without the guard against other programs.
PROMPT Registros que impedem os índices únicos (nenhuma linha: podem ser criados):
SELECT 'UX_REGISTRO_ABATE_DATA_DIA' INDICE, DATA_ABATE, TO_CHAR(ID_DIA) CHAVE, COUNT(*) QTD
  FROM VORTA_PEC.REGISTRO_ABATE
 WHERE ID_DIA IS NOT NULL
 GROUP BY DATA_ABATE, ID_DIA
HAVING COUNT(*) > 1
UNION ALL
SELECT 'UX_REGISTRO_ABATE_SEQUENCIA', DATA_ABATE, CODIGO_EMPRESA || '/' || SEQUENCIA_ABATE, COUNT(*)
  FROM VORTA_PEC.REGISTRO_ABATE
 WHERE SEQUENCIA_ABATE > 0
 GROUP BY DATA_ABATE, CODIGO_EMPRESA, SEQUENCIA_ABATE
HAVING COUNT(*) > 1;

WHENEVER SQLERROR CONTINUE
DECLARE
    PROCEDURE executa(p_sql IN VARCHAR2) IS
    BEGIN
        EXECUTE IMMEDIATE p_sql;
        DBMS_OUTPUT.PUT_LINE('ok: ' || SUBSTR(p_sql, 1, 70));
    EXCEPTION
        WHEN OTHERS THEN
            -- -955/-1408: there already; -1452: duplicate rows (listed above).
            DBMS_OUTPUT.PUT_LINE('não criado (' || SQLERRM || '): ' || SUBSTR(p_sql, 1, 70));
    END;
BEGIN
    executa('CREATE UNIQUE INDEX VORTA_PEC.UX_REGISTRO_ABATE_DATA_DIA ON VORTA_PEC.REGISTRO_ABATE (
                 CASE WHEN ID_DIA IS NOT NULL THEN DATA_ABATE END, ID_DIA)');
    executa('CREATE UNIQUE INDEX VORTA_PEC.UX_REGISTRO_ABATE_SEQUENCIA ON VORTA_PEC.REGISTRO_ABATE (
                 CASE WHEN SEQUENCIA_ABATE > 0 THEN DATA_ABATE END,
                 CASE WHEN SEQUENCIA_ABATE > 0 THEN CODIGO_EMPRESA END,
                 CASE WHEN SEQUENCIA_ABATE > 0 THEN SEQUENCIA_ABATE END)');
END;
/
