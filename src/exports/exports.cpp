// The four entry points the host calls, with C linkage. Errors reach the host
// as exceptions derived from std::exception, carrying the message text.
#include "entry/Module.h"
#include "entry/VerificaConfiguracao.h"
#include "labels/VerificaEtiquetas.h"
#include "module/Database.h"

extern "C" {

__attribute__((visibility("default"))) void DBSyncXE(void* /*reserved1*/, void* /*reserved2*/,
                                                     const char* params) {
    Module::DBSyncXE(QByteArray(params ? params : ""));
}

__attribute__((visibility("default"))) void SetEmpresa(double codigo_empresa) {
    Module::SetEmpresa(codigo_empresa);
}

__attribute__((visibility("default"))) void Ex_F_PontoControleRastreabilidade1(void* /*owner*/, bool modal) {
    Module::Ex_F_PontoControleRastreabilidade1(modal);
}

__attribute__((visibility("default"))) void LibExit() {
    Module::LibExit();
}

// Not one of the plant host's calls: the installation report of `pcr_host
// --check-config`. Each line goes to `linha` (UTF-8) as soon as it is known;
// returns the number of errors. Raises nothing.
__attribute__((visibility("default"))) int
VerificarConfiguracao(const char* params, void (*linha)(const char* utf8, void* ctx), void* ctx) {
    auto saida = [&](const QString& t) {
        if (linha) linha(t.toUtf8().constData(), ctx);
    };
    try {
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

namespace {
// Library attach: the session object exists before the host's first call.
__attribute__((constructor)) void attach() {
    Module::load();
}
} // namespace
