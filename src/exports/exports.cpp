// The four entry points the host calls, with C linkage. Errors reach the host
// as exceptions derived from std::exception, carrying the message text.
#include "entry/Module.h"
#include "entry/VerificaConfiguracao.h"
#include "exports/Chamada.h"
#include "labels/VerificaEtiquetas.h"
#include "module/Database.h"

// Exported with plain C names: the version script on Linux, exports.def on Windows.
#ifdef _WIN32
#define PCR_EXPORT
#else
#define PCR_EXPORT __attribute__((visibility("default")))
#endif

namespace {
// The library's load-time steps, once per load.
void carregar() {
    static bool feito = false;
    if (feito) return;
    feito = true;
    Module::load();
}
} // namespace

extern "C" {

PCR_EXPORT void PCR_CALL DBSyncXE(void* /*reserved1*/, void* /*reserved2*/, const char* params) {
    carregar();
    Module::DBSyncXE(QByteArray(params ? params : ""));
}

PCR_EXPORT void PCR_CALL SetEmpresa(double codigo_empresa) {
    carregar();
    Module::SetEmpresa(codigo_empresa);
}

PCR_EXPORT void PCR_CALL Ex_F_PontoControleRastreabilidade1(void* /*owner*/, bool modal) {
    carregar();
    Module::Ex_F_PontoControleRastreabilidade1(modal);
}

PCR_EXPORT void PCR_CALL LibExit() {
    Module::LibExit();
}

// Not one of the plant host's calls: the installation report of `pcr_host
// --check-config`. Each line goes to `linha` (UTF-8) as soon as it is known;
// returns the number of errors. Raises nothing.
PCR_EXPORT int VerificarConfiguracao(const char* params, void (*linha)(const char* utf8, void* ctx),
                                     void* ctx) {
    auto saida = [&](const QString& t) {
        if (linha) linha(t.toUtf8().constData(), ctx);
    };
    try {
        carregar();
        return Module::VerificarConfiguracao(QByteArray(params ? params : ""), saida).erros;
    } catch (const std::exception& e) {
        saida(Secrets::scrub(QStringLiteral("[erro]  %1").arg(QString::fromUtf8(e.what()))));
        return 1;
    }
}

// Not one of the plant host's calls: `pcr_host --check-labels`. Connects as DBSyncXE,
// checks every active label layout of the company (PNGs and relatorio.txt in pasta),
// each report line to `linha`; returns the number of layouts' errors (-1: no connection).
__attribute__((visibility("default"))) int VerificarEtiquetas(const char* params, const char* pasta,
                                                              void (*linha)(const char* utf8, void* ctx),
                                                              void* ctx) {
    auto saida = [&](const QString& t) {
        if (linha) linha(t.toUtf8().constData(), ctx);
    };
    try {
        Module::conectar(QByteArray(params ? params : ""));
    } catch (const std::exception& e) {
        saida(Secrets::scrub(QStringLiteral("[erro]  Banco de dados: %1").arg(QString::fromUtf8(e.what()))));
        return -1;
    }
    try {
        return VerificaEtiquetas::verificar(QString::fromUtf8(pasta ? pasta : "."), saida).erros;
    } catch (const std::exception& e) {
        saida(Secrets::scrub(QStringLiteral("[erro]  %1").arg(QString::fromUtf8(e.what()))));
        return -1;
    }
}
}

#ifndef _WIN32
namespace {
// Library attach: the session object exists before the host's first call. On Windows the
// same steps wait for the host's first call (each export makes sure of them): DllMain runs
// under the loader lock, where loading Qt's plug-ins (the SQL driver) is not allowed.
__attribute__((constructor)) void attach() {
    carregar();
}
} // namespace
#endif
