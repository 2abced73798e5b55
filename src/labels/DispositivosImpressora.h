#pragma once
#include "labels/DestinoImpressao.h"

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <memory>
#include <optional>

// The devices behind printer ports on this machine: files, FIFOs and device
// files (USB printers), serial printers, network printers (raw TCP) and the
// system's print queues (raw). What differs per system lives in
// DispositivosImpressoraPosix.cpp and DispositivosImpressoraWindows.cpp.
namespace PortaImpressao {

// Time limits and the status check, from the module's settings:
// printer/connect_timeout_ms, printer/write_timeout_ms, printer/status_timeout_ms,
// printer/status_check (false turns the "~HS" query off).
struct TTemposImpressora {
    int conectarMs = 3000;
    int escreverMs = 10000;
    int statusMs = 1500;
    bool consultarStatus = true;
    static TTemposImpressora atuais();
};

// A printer device that may answer queries.
class DispositivoImpressora : public QIODevice {
public:
    // True where the printer can answer (a two-way connection).
    virtual bool respondeConsultas() const { return false; }
    // Sends pergunta and collects the answer until completa says it is whole or
    // ms pass. Returns what arrived (empty when nothing did in time); nullopt
    // when the connection failed (errorString says how).
    virtual std::optional<QByteArray>
    consultar(const QByteArray& pergunta, const std::function<bool(const QByteArray&)>& completa, int ms) {
        return QByteArray();
    }
};

// The device of a destination (not the system printer).
std::unique_ptr<DispositivoImpressora> criarDispositivo(const TDestinoImpressao& destino,
                                                        const TTemposImpressora& tempos);

} // namespace PortaImpressao
