-- Contingency of the traceability service on a plant's Oracle (11g Release 2 and later): the plant's
-- switch and the outbox of correlations that wait for the service. The same objects, under the
-- same names, as db/schema/75_vorta_mat_pendente.sql creates for PostgreSQL.
--
-- Run as a user that may alter VORTA_MAT and VORTA_PEC (the schemas' owner or a DBA), e.g.
--   sqlplus -L dba_user@//dbhost:1521/SERVICE @db/oracle/10_vorta_mat_pendente.sql
-- Every statement may run again: an object that is already there is left as it is.

WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK
SET SERVEROUTPUT ON

-- The outbox refers to VORTA_PEC.REGISTRO_ABATE: its schema needs the right to.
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
    -- 1 = when the service cannot be reached, a registration commits and its correlation
    -- waits in VORTA_MAT.INTEGRACAO_PENDENTE (off by default).
    executa('ALTER TABLE VORTA_MAT.INTEGRACAO_API ADD (CONTINGENCIA NUMBER(1,0) DEFAULT 0)', -1430);

    -- The senders go by the key's order (oldest first): ORDER keeps it so on a RAC cluster too.
    executa('CREATE SEQUENCE VORTA_MAT.SQ_INTEGRACAO_PENDENTE NOCACHE ORDER', -955);

    -- One row per correlation committed without the service, written in the registration's
    -- own transaction; the stations' senders send the oldest pending row first, one at a time
    -- (a row lock keeps two senders apart). SITUACAO: 'P' pending, 'E' sent (accepted),
    -- 'R' refused by the service (kept with its message until someone deals with it), 'V' sent
    -- several times without an answer (SEM_RESPOSTA counts them): the service may hold it; no
    -- longer sent by itself, kept for someone to check at the service.
    executa('CREATE TABLE VORTA_MAT.INTEGRACAO_PENDENTE (
        ID_INTEGRACAO_PENDENTE  NUMBER(12,0)  NOT NULL,
        ID_REGISTRO_ABATE       NUMBER(10,0)  NOT NULL,
        CODIGO_EMPRESA          NUMBER(4,0)   NOT NULL,
        NOME_RECURSO            VARCHAR2(100) NOT NULL,
        IDENTIFICADOR           VARCHAR2(500),
        JSON_ENVIO              CLOB          NOT NULL,
        SITUACAO                VARCHAR2(1)   DEFAULT ''P'' NOT NULL,
        TENTATIVAS              NUMBER(6,0)   DEFAULT 0 NOT NULL,
        MENSAGEM                CLOB,
        DATA_GRAVACAO           DATE          DEFAULT SYSDATE NOT NULL,
        DATA_ENVIO              DATE,
        SEM_RESPOSTA            NUMBER(6,0)   DEFAULT 0 NOT NULL,
        CONSTRAINT PK_INTEGRACAO_PENDENTE PRIMARY KEY (ID_INTEGRACAO_PENDENTE),
        CONSTRAINT CK_INTEGRACAO_PENDENTE_SIT CHECK (SITUACAO IN (''P'', ''E'', ''R'', ''V'')),
        CONSTRAINT FK_INTEGRACAO_PENDENTE_REG FOREIGN KEY (ID_REGISTRO_ABATE)
            REFERENCES VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE) ON DELETE CASCADE
    )', -955);

    -- A table made by an earlier edition of this script: the count of unanswered sends and the
    -- 'V' state.
    executa('ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD (SEM_RESPOSTA NUMBER(6,0) DEFAULT 0 NOT NULL)',
            -1430);
    -- 'D': dropped by someone from the station's queue dialog, never sent again; the row stays as
    -- the audit trail of who dropped it, when and why (a drop never deletes).
    executa('ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD (MOTIVO_DESCARTE VARCHAR2(500))', -1430);
    executa('ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD (USUARIO_DESCARTE VARCHAR2(64))', -1430);
    executa('ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD (DATA_DESCARTE DATE)', -1430);
    executa('ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE DROP CONSTRAINT CK_INTEGRACAO_PENDENTE_SIT', -2443);
    executa('ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD CONSTRAINT CK_INTEGRACAO_PENDENTE_SIT
                 CHECK (SITUACAO IN (''P'', ''E'', ''R'', ''V'', ''D''))', -2264);

    -- The sender looks for the oldest row of a state (MIN of the key under SITUACAO).
    executa('CREATE INDEX VORTA_MAT.IX_INTEGRACAO_PENDENTE_SIT
                 ON VORTA_MAT.INTEGRACAO_PENDENTE (SITUACAO, ID_INTEGRACAO_PENDENTE)', -955);
    -- The foreign key's index: without it, removing a registration locks the whole outbox.
    executa('CREATE INDEX VORTA_MAT.IX_INTEGRACAO_PENDENTE_REG
                 ON VORTA_MAT.INTEGRACAO_PENDENTE (ID_REGISTRO_ABATE)', -955);
END;
/
