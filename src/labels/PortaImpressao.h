#pragma once
#include "module/Errors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

// Where printer output goes. "TSPRN" (and "PRN" in the GRF upload) is the
// system's default printer; any other name is a file or device opened as
// written, emptied first. Names are used unchanged: not trimmed, case kept.
namespace PortaImpressao {

// Byte encoding on files and devices; the system printer always gets characters.
enum class Codificacao { Utf8, Ansi };

// The port name that means the system printer.
inline const QString ImpressoraSistema = QStringLiteral("TSPRN");

// True when the port is the system printer ("PRN" counts only when prnEhImpressora).
bool ehImpressoraSistema(const QString& porta, bool prnEhImpressora = false);

// Text in the Windows ANSI code page (1252); characters outside it become "?".
QByteArray paraAnsi(const QString& texto);

// Trims leading and trailing blanks and control characters (everything up to U+0020).
QString aparaControles(const QString& texto);

// Test seam: a factory that may hand in its own device for a file/device port.
// Returning nullptr falls back to the real file or device. Raising from it is a
// failure to prepare the destination.
using FabricaDispositivo = std::function<std::unique_ptr<QIODevice>(const QString& porta)>;
void setFabricaDispositivo(FabricaDispositivo fabrica);

// A failure of one stage of a port, with the platform's input/output text.
class ErroPorta : public AppError {
public:
    enum class Etapa { Preparar, Abrir, Escrever, Fechar };
    ErroPorta(Etapa etapa, const QString& texto) : AppError(texto), et(etapa) {}
    Etapa etapa() const { return et; }

private:
    Etapa et;
};

// One open-write-close cycle on a port.
class Saida {
public:
    // Prepares the destination (raises ErroPorta Preparar when it cannot).
    Saida(const QString& porta, Codificacao codificacao, bool prnEhImpressora = false);
    ~Saida(); // closes quietly when still open
    Saida(const Saida&) = delete;
    Saida& operator=(const Saida&) = delete;

    bool impressoraSistema() const { return sistema; }
    void abrir();                        // starts the document / creates or empties the file
    void escrever(const QString& texto); // encoded as chosen; flushed before returning
    void fechar();                       // ends the document / closes the file

private:
    QString porta;
    Codificacao cod;
    bool sistema = false;
    std::unique_ptr<QIODevice> dev;
};

} // namespace PortaImpressao

// Sends one ZPL label: the text in UTF-8 followed by CR LF, one open, write and
// close. An all-blank label opens nothing. Each stage that fails raises its own
// message.
void EnviarParaImpressora(const QString& Texto, const QString& Porta);
