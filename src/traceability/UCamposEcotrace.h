#pragma once
#include "traceability/UDeDadosParaJSON.h"

// The payload field lists of the service operations: built once when the module
// loads (CriarTabelasJSON) and freed when it unloads (LiberarTabelasJSON).
extern TListaCampos* CamposCorrelacionamento;
extern TListaCampos* CamposClassificacaoAbate;
extern TListaCampos* CamposCodigoBarras;
extern TListaCampos* CamposEscalaAbate;
extern TListaCampos* CamposNotaFiscal;
extern TListaCampos* CamposPesoResgate;
extern TListaCampos* CamposAtualizaPeso;
extern TListaCampos* CamposCancelaPeso;

// Idempotent: a second call while the lists exist does nothing.
void CriarTabelasJSON();
void LiberarTabelasJSON();
