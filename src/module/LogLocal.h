#pragma once
#include <QString>
#include <QStringList>

// The station's local log files: one text file per channel ("ecotrace" for
// the service calls; others for the station's own events) in one folder,
// rotated by size. Written from any thread; never raises and never holds a
// secret (the database passwords and the secrets a caller names are masked).
//
// Folder: the setting log/folder of the module settings file, else
// <user data folder>/PontoControleRastreabilidade/log (on Linux
// ~/.local/share/PontoControleRastreabilidade/log, on Windows
// %LOCALAPPDATA%/PontoControleRastreabilidade/log). A channel's file is
// <channel>.log; when it would pass log/max_kb (default 2048) it becomes
// <channel>.1.log, the older ones move up one number, and the last of
// log/files (default 5) is deleted.
namespace LogLocal {

QString pasta();
QString arquivo(const QString& canal);

// One entry: a time stamp (module clock, milliseconds), then the text; lines
// after the first are indented so an entry reads as one block.
void escreve(const QString& canal, const QString& texto, const QStringList& segredos = {});

// Tests and hosts: a folder instead of the setting (empty goes back to it).
void definePasta(const QString& pasta);

// While the module is loaded, Qt's warnings and errors (the module's own and its libraries')
// also go to the "estacao" channel, so plant support sees them; the handler found before is
// still called. Undone by removeMensagensQt.
void instalaMensagensQt();
void removeMensagensQt();

// A failure a step is documented to go on without: written to the "estacao" channel with the
// step and the reason, and to the warning channel.
void erroIgnorado(const char* passo, const QString& motivo);

} // namespace LogLocal
