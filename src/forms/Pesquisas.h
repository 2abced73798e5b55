#pragma once

class TF_PesquisaGlobal7;
class TF_PesquisaGlobal7Report;

// The module's single lookup dialogs, shared by every caller one call at a time.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

// Creates both (the widget application must exist); a second call does nothing.
void CriarPesquisas();
// Frees the single-choice dialog, then the multi-select one.
void LiberarPesquisas();
