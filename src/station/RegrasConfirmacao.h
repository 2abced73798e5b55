#pragma once
// Confirmation rules of the station, free of widgets and database:
//  - Regras::ConfirmaHabilitado: whether Confirm is enabled;
//  - Regras::VerificarConfirmacao: the refusals before anything is written (btnConfirmaClick
//    steps 3 to 12, in their order, with message, colour and field);
//  - Regras::PlanejarHistoricoAnomalias: the anomaly-history rows of a registration (step 21),
//    in their order, with Q_MotivoDesclassifica supplied by the caller;
//  - Regras::MensagemBrincoJaRegistrado: the repeat message of step 16;
//  - Regras::MensagemConfirmado: what the message line says once an animal is registered.
#include "module/Nullable.h"
#include "station/Registros.h"
#include "station/RegrasAtributos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Regras {

struct RecusaConfirmacao {
    QString mensagem;      // empty: nothing is shown (an age code that exists but was not looked up)
    int atalho = 0;        // field to activate
    bool vermelho = false; // message in red (else white)
};

// Database answers the checks need; each is asked only when its step is reached.
struct VerificacoesConfirmacao {
    std::function<bool(const QString& codigoIdade)> idadeCadastrada; // IdadeCadastrada
    std::function<bool()> existeClassificacaoPesagem;                // company, gender
    std::function<bool()> sexoConfereComGenero;                      // gender, sex
};

// Steps 3–12 of btnConfirmaClick; null when every check passes. textoIdade is edtIdade's text.
Nullable<RecusaConfirmacao> VerificarConfirmacao(const TRegistroAbate& reg, const TParametros& par,
                                                 const TOperacao& op, const QString& textoIdade,
                                                 const VerificacoesConfirmacao& consultas);

// The message after a registration: "CONFIRMADO!" for a clean or untracked animal; a
// disqualified one (result "NE") says so in red with what disqualified it, so that it is never
// taken for a clean one.
struct MensagemConfirmacao {
    QString texto;
    bool vermelho = false;
};
MensagemConfirmacao MensagemConfirmado(const TRegistroAbate& reg, const QStringList& motivosManuais);

// What a reprint says it printed ("Última etiqueta reimpressa: identificação e couro."), or that
// nothing was printed.
QString MensagemReimpressao(const QString& qual, bool identificacao, bool couro);

// HabilitarConfirma: RFID reading not rejected, lot selected, ear tag read, heads left in the lot
// and, with the badge read at point 1 (method "C"), the badge read.
bool ConfirmaHabilitado(const TRegistroAbate& reg, const TParametros& par, const TOperacao& op);

// One anomaly-history row (GravarHistoricoAnomalia).
struct LinhaHistorico {
    QString resultado; // RESULTADO_CLASSIFICACAO (empty = null)
    QString motivo;    // MOTIVO_DESCLASSIFICACAO
    QString ponto;     // PONTO_CONTROLE: "CAL" or "CUR"
    bool operator==(const LinhaHistorico&) const = default;
};

// Rows of step 21 in order. motivosManuais: the checked items of the manual list, in list order.
// The chronology row carries the registration's result.
QList<LinhaHistorico> PlanejarHistoricoAnomalias(const TRegistroAbate& reg,
                                                 const TSiglaRastreabilidade& siglas,
                                                 const QStringList& motivosManuais,
                                                 const ConsultaMotivo& motivo);

// "Atenção! Brinco já registrado na sequência " + the three-digit sequence.
QString MensagemBrincoJaRegistrado(const QString& sequenciaTresDigitos);

} // namespace Regras
