#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The answer of a ZPL printer to "~HS" (host status): three framed strings
// (STX ... ETX CR LF). Only the flags that stop a label matter here.
struct TStatusImpressora {
    bool semPapel = false;
    bool pausada = false;
    bool cabecaAberta = false;
    bool semFita = false;
    bool bufferCheio = false;

    bool pronta() const { return !semPapel && !pausada && !cabecaAberta && !semFita && !bufferCheio; }
    // What is wrong, in words for the operator ("sem papel", "em pausa", ...).
    QStringList problemas() const;
};

namespace StatusImpressora {
// The host status query.
inline const QByteArray Comando = QByteArrayLiteral("~HS");
// True once the three strings of the answer have arrived.
bool respostaCompleta(const QByteArray& resposta);
// Reads the answer; nullopt when it is not a host status answer.
std::optional<TStatusImpressora> interpretar(const QByteArray& resposta);
// The answer a printer in this state gives (for simulators and tests).
QByteArray resposta(const TStatusImpressora& s);
// "Impressora <porta> não está pronta: sem papel, cabeça aberta."
QString mensagem(const QString& porta, const TStatusImpressora& s);

// Printers that did not answer the query: asked again only after a while (setting
// printer/status_retry_s, default 600), so a printer that never answers does not add the
// query's wait to every label. Kept for the process's life; thread-safe.
void lembrarSilenciosa(const QString& porta);
void esquecerSilenciosa(const QString& porta);
// True while the port is remembered as silent (not asked).
bool silenciosa(const QString& porta);
// Every port remembered as silent.
QStringList silenciosas();
} // namespace StatusImpressora
