#pragma once
// What the operating system does differently for the module: one implementation per platform
// (PlataformaPosix.cpp, PlataformaWindows.cpp; the build takes the one of its target). Rules,
// statements and screens call these and never test the platform themselves.
#include <QString>
#include <QtGlobal>

namespace Plataforma {

// Full path of the binary (the module, or a program) that holds the code at endereco.
QString arquivoDoBinario(const void* endereco);

// Loads a library by its path (nullptr, with erro set, when it cannot), and finds a function of
// it by its plain C name (nullptr when it has none).
void* carregarBiblioteca(const QString& caminho, QString& erro);
void* funcaoDaBiblioteca(void* biblioteca, const char* nome);

// A function of the PostgreSQL client library, when the process has already loaded it (through
// Qt's driver); nullptr otherwise. Never loads the library itself.
void* funcaoClientePostgres(const char* nome);

// The operating system's computer name.
QString nomeComputador();

// The device a serial port name stands for, as QSerialPort opens it ("ttyUSB0" is
// "/dev/ttyUSB0" on Linux, "COM3" stays "COM3" on Windows). Empty for an empty name.
QString dispositivoSerial(const QString& nome);

// Whether the serial device exists and no other program holds it.
bool portaSerialLivre(const QString& dispositivo);

// Takes the serial port just opened (its native handle) for this program alone, as other
// serial programs on this system expect; false when another program holds it.
bool reservarPortaSerial(qintptr handle);

// Folder for port settings when the temporary folder cannot be told.
QString pastaTemporariaReserva();

// Plays a sound file without waiting for it; false when nothing could play it.
bool tocarSom(const QString& arquivo);

// Why this program's user cannot read the file (a folder on its way it cannot enter, or the
// file's own permissions), with who owns it and how an administrator gives the reading right;
// empty when it can read it.
QString motivoSemLeitura(const QString& arquivo);

} // namespace Plataforma
