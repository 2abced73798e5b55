#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// What a printer port name means on this machine.
//
// On Windows the names keep their meaning: "TSPRN" is the default printer (a
// raw job through the spooler) and any other name a file or device opened as
// written ("tcp:HOST:PORT" aside); "cups:" and "usb:" mean nothing there. On Linux:
//   - a name configured as printer/<name> in the module's settings takes that
//     value, e.g. printer/LPT1=cups:ZT230 or printer/COM1=tcp:printer-line1:9100;
//   - "cups:QUEUE" is a CUPS queue in raw mode ("cups:" the default queue);
//   - "tcp:HOST:PORT" and "HOST:PORT" a network printer (raw TCP, 9100);
//   - "serial:DEVICE" a serial printer, "usb:DEVICE" a USB printer device;
//   - a path (a name with "/") is the file or device itself: /dev/tty* serial,
//     /dev/usb/* a USB printer, anything else a file, FIFO or device written as is;
//   - "TSPRN" and "PRN" are the default printer: the PDF of
//     printer/system_printer_pdf when set, else the default CUPS queue, raw;
//   - any other name (LPT1, COM2, tsprn, ...) maps to nothing: a clear error,
//     never a file in the working folder.
struct TDestinoImpressao {
    enum class Tipo {
        ImpressoraSistema, // the default queue, raw (Windows); alvo set: the PDF stand-in
        Cups,              // alvo = queue, empty = the default queue
        Tcp,               // alvo = host, portaTcp
        Serial,            // alvo = device path
        Dispositivo,       // alvo = path of a file, FIFO or device
    };
    Tipo tipo = Tipo::Dispositivo;
    QString alvo;
    int portaTcp = 9100;
    QString mapeamento;       // the settings value the name went through, if any
    bool consultavel = false; // a device that may answer status queries (USB printers)

    // For the operator: "fila CUPS ZT230 (raw)", "impressora de rede host:9100", ...
    QString descricao() const;
    // The destination written as a port name ("cups:ZT230", "tcp:host:9100", a path).
    QString comoPorta() const;
    // True where the printer can answer a status query.
    bool podeResponder() const { return tipo == Tipo::Tcp || tipo == Tipo::Serial || consultavel; }
};

namespace DestinoImpressao {

// Reads printer/<key> from the module's settings; empty when not set.
using LerConfiguracao = std::function<QString(const QString& chave)>;

// Why a name maps to nothing.
class SemDestino : public std::runtime_error {
public:
    explicit SemDestino(const QString& m) : std::runtime_error(m.toStdString()), msg(m) {}
    const QString& mensagem() const { return msg; }

private:
    QString msg;
};

// Resolves a port name (unchanged, case kept). Raises SemDestino when the
// name maps to nothing. prnEhImpressora: "PRN" is the default printer on
// Windows too (the GRF upload).
TDestinoImpressao resolver(const QString& porta, bool prnEhImpressora, const LerConfiguracao& configuracao,
                           bool windows);
// The same with this machine's platform and the module's settings.
TDestinoImpressao resolver(const QString& porta, bool prnEhImpressora = false);

// A written destination ("cups:X", "tcp:h:p", "serial:/dev/x", "usb:/dev/x", a
// path, "host:port"); nullopt when the text is none of these.
std::optional<TDestinoImpressao> interpretar(const QString& texto);

// What the machine has, for the dialogs: CUPS queues ("cups:NAME", the
// default one first), USB printer devices and serial ports, each with a short
// description; then every name configured under printer/ that is not a setting.
struct TOpcao {
    QString nome;
    QString descricao;
};
std::vector<TOpcao> listarMaquina();
// For a name of the dialogs: where it goes on this machine, or why nowhere.
QString explicar(const QString& porta);

} // namespace DestinoImpressao
