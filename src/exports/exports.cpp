// The four entry points the host calls, with C linkage. Errors reach the host
// as exceptions derived from std::exception, carrying the message text.
#include "entry/Module.h"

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
}

namespace {
// Library attach: the session object exists before the host's first call.
__attribute__((constructor)) void attach() {
    Module::load();
}
} // namespace
