#pragma once
#include "module/Database.h"

#include <QString>

// The station's report of each new slaughter registration to the traceability
// service. Runs on the registration's connection inside its open transaction,
// so the correlation query sees the row just written.

// Q_TestaMetodo: the integration is on when the service's row exists (exact name).
inline const QString SqlTestaMetodo =
    QStringLiteral("select id_integracao_api from vorta_mat.integracao_api where nome = 'ECOTRACE'");
bool IntegracaoEcotraceAtiva(Database& db);

// Q_Correlacionamento (binds id_lote_abate_1, id_lote_abate_2, id_registro_abate).
QString SqlCorrelacionamento();

// Sends the correlation of one registration; raises AppError with the message
// of the failure (settings, port, query, or the last of three failed attempts).
void EnviaCorrelacionamentoEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                    double idRegistroAbate);

inline const QString MensagemFalhaCorrelacionamento =
    QStringLiteral("Falha na Integração Ecotrace - Correlacionamento");

struct TResultadoCorrelacionamento {
    bool integracaoAtiva = false; // false: no ECOTRACE row, nothing was sent
    bool sucesso = true;          // false: roll the registration back
    QString mensagem;             // the failure's text (for "Mensagem Técnica: ")
};

// The confirmation's correlation step: checks the switch, sets
// LoteCorrelacionamentoEcoTrace to the lot sequence shown on the screen and
// sends the correlation. Never raises; on failure the caller shows
// MensagemFalhaCorrelacionamento in red, highlights F12 and rolls back.
TResultadoCorrelacionamento CorrelacionaRegistroEcotrace(Database& db, int codigoEmpresa, double idLoteAbate,
                                                         double idRegistroAbate, int sequenciaLote,
                                                         int& LoteCorrelacionamentoEcoTrace);
