#pragma once
#include "module/Errors.h"

#include <QString>

// How a call to the traceability service failed, for a caller that must decide
// what happens to the work that waits on it.
enum class TTipoFalha {
    Nenhuma,
    Inacessivel, // no answer of the service's own: network, time-out, 5xx, a page that is not its JSON
    Incerta,     // the request went out and no whole answer came back (silence, time-out, connection
                 // dropped, reply cut): the service may have taken it; only a later check tells
    Recusa,      // the service answered and refused: 4xx, or "success": false
    Erro         // neither: configuration or database (no URL, resource lookup failed, bad token)
};

class EFalhaServico : public AppError {
public:
    // mensagem: short enough for the operator's technical line, secrets masked.
    // completo: the whole text it came from (masked), for the local log.
    // definitiva: the service gave its verdict on this payload; trying again
    // would not change it.
    // status: the HTTP status of the reply, 0 when there was none.
    EFalhaServico(TTipoFalha tipo, const QString& mensagem, const QString& completo = QString(),
                  bool definitiva = false, int status = 0)
        : AppError(mensagem), tp(tipo), texto(completo.isEmpty() ? mensagem : completo), fim(definitiva),
          st(status) {}
    TTipoFalha tipo() const { return tp; }
    const QString& textoCompleto() const { return texto; }
    bool definitiva() const { return fim; }
    int status() const { return st; }

private:
    TTipoFalha tp;
    QString texto;
    bool fim;
    int st;
};

// An HTTP status as a kind of failure: 4xx is the service refusing (but 408
// and 429 say "not now"), anything else is the service not answering as itself.
TTipoFalha TipoFalhaDoStatus(int status);

// A reply as a person reads it: an HTML page becomes its title and text, blank
// runs one blank. Then cut to at most limite characters ("…" marks the cut).
QString TextoLegivel(const QString& texto, int limite = 240);
