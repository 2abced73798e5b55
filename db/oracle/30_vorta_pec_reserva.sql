-- The slaughter sequences drawn by the stations and not yet registered, for a plant's Oracle
-- (11g Release 2 and later). The same table, under the same names, as db/schema/60_vorta_pec.sql
-- creates for PostgreSQL.
--
-- A station draws its number here in a short transaction of its own, so that the registration's
-- long one (which waits on the traceability service) holds no lock another station needs; the
-- registration removes its row when it commits. A number whose registration rolled back is
-- freed (ID_REGISTRO_ABATE null) and drawn again first. ID_LOTE_SEQUENCIA is the lot in the
-- per-lot numbering, 0 in the day's; CODIGO_EMPRESA is the numbering's company, 0 when every
-- company shares it.
--
-- Run as the owner of VORTA_PEC or a DBA, before 90_grants.sql:
--   sqlplus -L dba_user@//dbhost:1521/SERVICE @db/oracle/30_vorta_pec_reserva.sql
-- Every statement may run again: an object that is already there is left as it is.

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
    executa('CREATE TABLE VORTA_PEC.RESERVA_SEQUENCIA_ABATE (
        DATA_ABATE           DATE          NOT NULL,
        CODIGO_EMPRESA       NUMBER(4,0)   NOT NULL,
        ID_LOTE_SEQUENCIA    NUMBER(10,0)  NOT NULL,
        SEQUENCIA_ABATE      NUMBER(6,0)   NOT NULL,
        ID_REGISTRO_ABATE    NUMBER(10,0),
        ID_LOTE_ABATE        NUMBER(10,0),
        DATA_RESERVA         DATE          DEFAULT SYSDATE NOT NULL,
        CONSTRAINT PK_RESERVA_SEQUENCIA_ABATE
            PRIMARY KEY (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_SEQUENCIA, SEQUENCIA_ABATE)
    )', -955);
    -- The heads of a lot held by drawn numbers.
    executa('CREATE INDEX VORTA_PEC.IX_RESERVA_SEQUENCIA_LOTE
                 ON VORTA_PEC.RESERVA_SEQUENCIA_ABATE (ID_LOTE_ABATE)', -955);
END;
/
