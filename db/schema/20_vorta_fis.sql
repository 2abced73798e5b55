-- VORTA_FIS: companies (plants) of the installation.

CREATE TABLE IF NOT EXISTS VORTA_FIS.EMPRESA (
    CODIGO_EMPRESA      NUMERIC(4,0)  NOT NULL,
    RAZAO_SOCIAL        VARCHAR(100)  NOT NULL,
    NOME_FANTASIA       VARCHAR(60),
    CGC                 VARCHAR(18),              -- CNPJ, usually written with dots, slash and dash
    INSCRICAO_ESTADUAL  VARCHAR(20),
    NUMERO_SIF          VARCHAR(10),              -- federal inspection number of the plant
    ENDERECO            VARCHAR(100),
    CIDADE              VARCHAR(60),
    UF                  VARCHAR(2),
    CEP                 VARCHAR(9),
    ATIVO               NUMERIC(1,0)  DEFAULT 1,
    CONSTRAINT PK_EMPRESA PRIMARY KEY (CODIGO_EMPRESA)
);
