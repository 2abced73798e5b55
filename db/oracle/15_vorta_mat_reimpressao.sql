-- Label reprints on a plant's Oracle (11g Release 2 and later): one row per reprint that sent
-- something, so every station's lot and shift summary counts the same reprints. The same
-- objects, under the same names, as db/schema/76_vorta_mat_reimpressao.sql creates for
-- PostgreSQL. Without them the stations print as before and their summary says the script is
-- missing.
--
-- Run as a user that may alter VORTA_MAT and VORTA_PEC (the schemas' owner or a DBA), e.g.
--   sqlplus -L dba_user@//dbhost:1521/SERVICE @db/oracle/15_vorta_mat_reimpressao.sql
-- then db/oracle/90_grants.sql. Every statement may run again.

WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK
SET SERVEROUTPUT ON

-- The table refers to VORTA_PEC.REGISTRO_ABATE: its schema needs the right to.
GRANT REFERENCES ON VORTA_PEC.REGISTRO_ABATE TO VORTA_MAT;

DECLARE
    -- Runs one statement; the error that says it was done before is not one.
    PROCEDURE executa(p_sql IN VARCHAR2, p_ja_feito IN PLS_INTEGER) IS
    BEGIN
        EXECUTE IMMEDIATE p_sql;
        DBMS_OUTPUT.PUT_LINE('ok: ' || SUBSTR(p_sql, 1, 70));
    EXCEPTION
        WHEN OTHERS THEN
            IF SQLCODE <> p_ja_feito THEN
                RAISE;
            END IF;
            DBMS_OUTPUT.PUT_LINE('já existe: ' || SUBSTR(p_sql, 1, 70));
    END;
BEGIN
    executa('CREATE SEQUENCE VORTA_MAT.SQ_REIMPRESSAO_ETIQUETA', -955);

    -- TIPO_REIMPRESSAO: ''U'' last label, ''S'' second copy. IDENTIFICACAO / COURO: 1 when that
    -- label of the registration went out. USUARIO is the station's login (USER), DATA_REIMPRESSAO
    -- the server's clock. Written in a statement of its own, never inside a registration's
    -- transaction.
    executa('CREATE TABLE VORTA_MAT.REIMPRESSAO_ETIQUETA (
        ID_REIMPRESSAO_ETIQUETA NUMBER(12,0)  NOT NULL,
        ID_REGISTRO_ABATE       NUMBER(10,0)  NOT NULL,
        TIPO_REIMPRESSAO        VARCHAR2(1)   NOT NULL,
        IDENTIFICACAO           NUMBER(1,0)   DEFAULT 0 NOT NULL,
        COURO                   NUMBER(1,0)   DEFAULT 0 NOT NULL,
        ESTACAO_TRABALHO        VARCHAR2(100),
        USUARIO                 VARCHAR2(64),
        DATA_REIMPRESSAO        DATE          DEFAULT SYSDATE NOT NULL,
        CONSTRAINT PK_REIMPRESSAO_ETIQUETA PRIMARY KEY (ID_REIMPRESSAO_ETIQUETA),
        CONSTRAINT CK_REIMPRESSAO_ETIQUETA_TIPO CHECK (TIPO_REIMPRESSAO IN (''U'', ''S'')),
        CONSTRAINT CK_REIMPRESSAO_ETIQUETA_QUAL CHECK (IDENTIFICACAO IN (0, 1) AND COURO IN (0, 1)
                                                       AND IDENTIFICACAO + COURO > 0),
        CONSTRAINT FK_REIMPRESSAO_ETIQUETA_REG FOREIGN KEY (ID_REGISTRO_ABATE)
            REFERENCES VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE) ON DELETE CASCADE
    )', -955);

    -- The summary joins the registrations to it; without it, removing a registration locks the
    -- whole table.
    executa('CREATE INDEX VORTA_MAT.IX_REIMPRESSAO_ETIQUETA_REG
                 ON VORTA_MAT.REIMPRESSAO_ETIQUETA (ID_REGISTRO_ABATE)', -955);
END;
/
