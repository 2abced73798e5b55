#pragma once
#include "module/Errors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Where printer output goes. Names are used unchanged: not trimmed, case kept.
// What a name means on this machine is DestinoImpressao's (Windows names keep
// their meaning on Windows; on Linux they map through the settings). Where the
// printer can answer, its status is asked before the job and its presence
// confirmed after it.
namespace PortaImpressao {

// Byte encoding on files, devices and print queues (the Windows default printer included);
// the PDF stand-in of the system printer always reads UTF-8.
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

// The system printer and its PDF stand-in draw the job through Qt's printing, which this part does
// not link: the drawing part of the labels installs the device (ImpressoraSistema.cpp, linked whole
// into every program that links it). pdf: the stand-in's file or folder, empty for the platform's
// printer.
using FabricaImpressoraSistema = std::function<std::unique_ptr<QIODevice>(const QString& pdf, int dpi)>;
void setFabricaImpressoraSistema(FabricaImpressoraSistema fabrica);

// A failure of one stage of a port, with the platform's input/output text.
class ErroPorta : public AppError {
public:
    enum class Etapa { Preparar, Abrir, Escrever, Fechar };
    ErroPorta(Etapa etapa, const QString& texto, bool paraOperador = false)
        : AppError(texto), et(etapa), operador(paraOperador) {}
    Etapa etapa() const { return et; }
    // The text tells the operator what to fix (a port without destination, a
    // printer out of paper): it is shown after the stage's own message.
    bool paraOperador() const { return operador; }

private:
    Etapa et;
    bool operador;
};

// One print job that reached its destination.
struct TEnvioImpressora {
    QString porta;
    QString destino;         // where it went, for the operator
    QByteArray dados;        // the bytes sent
    QString texto;           // the same as text
    int dpi = 203;           // the printer's resolution, for a preview
    bool confirmado = false; // the printer answered after the job
};

// Collects the jobs this thread sends while alive (the innermost one gets them).
class RegistroEnvios {
public:
    RegistroEnvios();
    ~RegistroEnvios();
    RegistroEnvios(const RegistroEnvios&) = delete;
    RegistroEnvios& operator=(const RegistroEnvios&) = delete;
    const std::vector<TEnvioImpressora>& envios() const { return lista; }
    static void registrar(const TEnvioImpressora& e);

private:
    std::vector<TEnvioImpressora> lista;
    RegistroEnvios* anterior;
};

// One open-write-close cycle on a port.
class Saida {
public:
    // Prepares the destination (raises ErroPorta Preparar when it cannot).
    // dpi: the printer's resolution, for the preview of the PDF stand-in.
    Saida(const QString& porta, Codificacao codificacao, bool prnEhImpressora = false, int dpi = 203);
    ~Saida(); // closes quietly when still open
    Saida(const Saida&) = delete;
    Saida& operator=(const Saida&) = delete;

    bool impressoraSistema() const { return sistema; }
    // Starts the document / creates or empties the file / connects. Where the
    // printer answers "~HS", a printer out of paper, with its head open or
    // paused refuses the job here (ErroPorta Abrir, for the operator).
    void abrir();
    void escrever(const QString& texto); // encoded as chosen; flushed before returning
    // After the last write: a printer that answered before the job must still
    // answer (a printer that went away mid-job fails here, ErroPorta Escrever).
    void concluir();
    void fechar(); // ends the document / closes the file

private:
    // The device's failure, with the destination in front.
    ErroPorta erro(ErroPorta::Etapa etapa) const;
    QString porta;
    Codificacao cod;
    bool sistema = false;
    int dpi;
    QString destino;
    QByteArray enviados;
    QString textoEnviado;
    bool respondeu = false;
    bool confirmado = false;
    std::unique_ptr<QIODevice> dev;
};

} // namespace PortaImpressao

// Sends one ZPL label: the text in UTF-8 followed by CR LF, one open, write and
// close. An all-blank label opens nothing. Each stage that fails raises its own
// message (followed by what to fix, when the operator can fix it).
void EnviarParaImpressora(const QString& Texto, const QString& Porta);
// The same for a printer of dpi dots per inch (the preview of the PDF stand-in).
void EnviarParaImpressora(const QString& Texto, const QString& Porta, int dpi);
