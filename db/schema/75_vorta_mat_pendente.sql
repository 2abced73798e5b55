-- Contingency of the traceability service: the plant's switch and the outbox
-- of correlations that wait for the service.

-- 1 = when the service cannot be reached, a registration commits and its
-- correlation waits in VORTA_MAT.INTEGRACAO_PENDENTE (off by default).
ALTER TABLE VORTA_MAT.INTEGRACAO_API ADD COLUMN IF NOT EXISTS CONTINGENCIA NUMERIC(1,0) DEFAULT 0;

-- One row per correlation committed without the service. Written in the
-- registration's own transaction; the stations' senders send the oldest
-- pending row first, one at a time (a row lock keeps two senders apart).
-- SITUACAO: 'P' pending, 'E' sent (accepted), 'R' refused by the service
-- (kept with its message until someone deals with it), 'V' sent several times
-- without an answer (SEM_RESPOSTA counts them): the service may hold it; no
-- longer sent by itself, kept for someone to check at the service.
CREATE SEQUENCE IF NOT EXISTS VORTA_MAT.SQ_INTEGRACAO_PENDENTE;
CREATE TABLE IF NOT EXISTS VORTA_MAT.INTEGRACAO_PENDENTE (
    ID_INTEGRACAO_PENDENTE  NUMERIC(12,0) NOT NULL,
    ID_REGISTRO_ABATE       NUMERIC(10,0) NOT NULL,
    CODIGO_EMPRESA          NUMERIC(4,0)  NOT NULL,
    NOME_RECURSO            VARCHAR(100)  NOT NULL,   -- 'EnviaCorrelacionamentoAbate'
    IDENTIFICADOR           VARCHAR(500),             -- as in the call log
    JSON_ENVIO              TEXT          NOT NULL,   -- sent as it is, every time
    SITUACAO                VARCHAR(1)    DEFAULT 'P' NOT NULL,
    TENTATIVAS              NUMERIC(6,0)  DEFAULT 0 NOT NULL,
    MENSAGEM                TEXT,                     -- last failure, or the refusal
    DATA_GRAVACAO           TIMESTAMP(0)  DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    DATA_ENVIO              TIMESTAMP(0),
    CONSTRAINT PK_INTEGRACAO_PENDENTE PRIMARY KEY (ID_INTEGRACAO_PENDENTE),
    CONSTRAINT CK_INTEGRACAO_PENDENTE_SIT CHECK (SITUACAO IN ('P', 'E', 'R', 'V')),
    -- A registration removed again (its label failed) takes its correlation with it.
    CONSTRAINT FK_INTEGRACAO_PENDENTE_REG FOREIGN KEY (ID_REGISTRO_ABATE)
        REFERENCES VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE) ON DELETE CASCADE
);
ALTER SEQUENCE VORTA_MAT.SQ_INTEGRACAO_PENDENTE OWNED BY VORTA_MAT.INTEGRACAO_PENDENTE.ID_INTEGRACAO_PENDENTE;
CREATE INDEX IF NOT EXISTS IX_INTEGRACAO_PENDENTE_SIT ON VORTA_MAT.INTEGRACAO_PENDENTE (SITUACAO, ID_INTEGRACAO_PENDENTE);
CREATE INDEX IF NOT EXISTS IX_INTEGRACAO_PENDENTE_REG ON VORTA_MAT.INTEGRACAO_PENDENTE (ID_REGISTRO_ABATE);
-- Sends that went out and got no answer (the row's fate at the service unknown).
ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD COLUMN IF NOT EXISTS SEM_RESPOSTA NUMERIC(6,0) DEFAULT 0 NOT NULL;
-- 'D': dropped by someone from the station's queue dialog, never sent again. The row stays as
-- the audit trail of who dropped it, when and why (a drop never deletes).
ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD COLUMN IF NOT EXISTS MOTIVO_DESCARTE VARCHAR(500);
ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD COLUMN IF NOT EXISTS USUARIO_DESCARTE VARCHAR(64);
ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD COLUMN IF NOT EXISTS DATA_DESCARTE TIMESTAMP(0);
ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE DROP CONSTRAINT IF EXISTS CK_INTEGRACAO_PENDENTE_SIT;
ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE ADD CONSTRAINT CK_INTEGRACAO_PENDENTE_SIT
    CHECK (SITUACAO IN ('P', 'E', 'R', 'V', 'D'));
