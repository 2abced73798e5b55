#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

// What `pcr_host --check-config` prints: one line per check of an installation
// (settings file, database, role, clock, company parameters, workstation readers,
// label printers, traceability service), each marked [ok], [aviso] or [erro].
namespace Module {
struct ResultadoVerificacao {
    int erros = 0;
    int avisos = 0;
};
// Runs every check with the host's connection text; each report line goes to
// `linha` as soon as it is known (a slow server shows where it waits). Leaves the
// main connection open, as DBSyncXE would; the host calls LibExit afterwards.
ResultadoVerificacao VerificarConfiguracao(const QByteArray& connectionText,
                                           const std::function<void(const QString&)>& linha);

// Whether the company has its station parameters (VORTA_PEC.PARAMETROS).
bool EmpresaTemParametros(double empresa);
// The refusal shown instead of a station without parameters.
QString MensagemEmpresaSemParametros(double empresa);
} // namespace Module
