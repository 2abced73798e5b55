#pragma once
// The printer devices whose code differs per system: DispositivosImpressoraPosix.cpp and
// DispositivosImpressoraWindows.cpp (the build takes the one of its target).
#include "labels/DispositivosImpressora.h"

namespace PortaImpressao {

// A file or device by path, written with the write time-out; consultavel: may answer queries.
std::unique_ptr<DispositivoImpressora> criarDispositivoArquivo(const QString& caminho, bool consultavel,
                                                               const TTemposImpressora& t);
// A network printer: raw TCP with connect and write time-outs.
std::unique_ptr<DispositivoImpressora> criarDispositivoTcp(const QString& host, int porta,
                                                           const TTemposImpressora& t);
// A print queue of the system in raw mode (empty: the default queue); the bytes reach the
// printer unchanged.
std::unique_ptr<DispositivoImpressora> criarDispositivoFila(const QString& fila);

// Port names as the plants' Windows desks always had them ("TSPRN" the default printer, other
// names opened as files or devices), not as mapped in the settings file.
bool nomesDePortaDoWindows();

// The print queues, printer devices and serial ports of this machine, as port names.
std::vector<DestinoImpressao::TOpcao> opcoesDaMaquina();

// The message of a write that ran out of time.
QString tempoEsgotadoEscrita();

} // namespace PortaImpressao
