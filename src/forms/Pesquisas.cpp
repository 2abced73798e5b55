/*
 * Owns the two shared lookup dialogs: they are created without a parent, so LiberarPesquisas has
 * to delete them, and the null it leaves behind lets CriarPesquisas build them again.
 */
#include "forms/Pesquisas.h"

#include "forms/C_PesquisaGlobal7.h"
#include "forms/C_PesquisaGlobal7Report.h"

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

void CriarPesquisas() {
    if (!F_PesquisaGlobal7) F_PesquisaGlobal7 = new TF_PesquisaGlobal7(nullptr);
    if (!F_PesquisaGlobal7Report) F_PesquisaGlobal7Report = new TF_PesquisaGlobal7Report(nullptr);
}

void LiberarPesquisas() {
    delete F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
}
