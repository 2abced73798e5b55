-- Label reprints: one row per reprint that sent something (the last label of the
-- date, or the second copy of a sequence), so every station's lot and shift
-- summary counts the same reprints. Written by the station in a statement of
-- its own, never inside a registration's transaction; a station whose row
-- cannot be written still prints (and notes the failure in its local log).
-- TIPO_REIMPRESSAO: 'U' last label, 'S' second copy. IDENTIFICACAO / COURO:
-- 1 when the identification / hide label of the registration went out.
-- USUARIO is the station's login; DATA_REIMPRESSAO the server's clock.
CREATE SEQUENCE IF NOT EXISTS VORTA_MAT.SQ_REIMPRESSAO_ETIQUETA;
CREATE TABLE IF NOT EXISTS VORTA_MAT.REIMPRESSAO_ETIQUETA (
    ID_REIMPRESSAO_ETIQUETA NUMERIC(12,0) NOT NULL,
    ID_REGISTRO_ABATE       NUMERIC(10,0) NOT NULL,
    TIPO_REIMPRESSAO        VARCHAR(1)    NOT NULL,
    IDENTIFICACAO           NUMERIC(1,0)  DEFAULT 0 NOT NULL,
    COURO                   NUMERIC(1,0)  DEFAULT 0 NOT NULL,
    ESTACAO_TRABALHO        VARCHAR(100),
    USUARIO                 VARCHAR(64),
    DATA_REIMPRESSAO        TIMESTAMP(0)  DEFAULT LOCALTIMESTAMP(0) NOT NULL,
    CONSTRAINT PK_REIMPRESSAO_ETIQUETA PRIMARY KEY (ID_REIMPRESSAO_ETIQUETA),
    CONSTRAINT CK_REIMPRESSAO_ETIQUETA_TIPO CHECK (TIPO_REIMPRESSAO IN ('U', 'S')),
    CONSTRAINT CK_REIMPRESSAO_ETIQUETA_QUAL CHECK (IDENTIFICACAO IN (0, 1) AND COURO IN (0, 1)
                                                   AND IDENTIFICACAO + COURO > 0),
    -- A registration removed again takes its reprints with it.
    CONSTRAINT FK_REIMPRESSAO_ETIQUETA_REG FOREIGN KEY (ID_REGISTRO_ABATE)
        REFERENCES VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE) ON DELETE CASCADE
);
ALTER SEQUENCE VORTA_MAT.SQ_REIMPRESSAO_ETIQUETA OWNED BY VORTA_MAT.REIMPRESSAO_ETIQUETA.ID_REIMPRESSAO_ETIQUETA;
-- The summary joins the registrations to it; the foreign key wants it too.
CREATE INDEX IF NOT EXISTS IX_REIMPRESSAO_ETIQUETA_REG ON VORTA_MAT.REIMPRESSAO_ETIQUETA (ID_REGISTRO_ABATE);
