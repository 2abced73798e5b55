#pragma once
// Rules of the traceability service's queue as people work it (the queue dialog and the
// installation report), free of widgets and database:
//  - the states of VORTA_MAT.INTEGRACAO_PENDENTE as the dialog names them;
//  - which rows someone may send again or drop (refused and unanswered ones: a pending row is
//    the sender's);
//  - the reason a drop needs, and the note a row sent again carries;
//  - the counts as one line.
#include "module/Nullable.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Regras {

// One row of the queue with its animal.
struct LinhaFilaEcotrace {
    double idIntegracaoPendente = 0;
    QString situacao; // 'P', 'R' or 'V'
    int tentativas = 0;
    int semResposta = 0;
    QString mensagem; // the last failure, or the service's refusal
    QString identificador;
    QDateTime dataGravacao;
    double idRegistroAbate = 0;
    Nullable<double> sequenciaAbate;
    QString brinco;
    Nullable<double> numeroLote;
    QDate dataAbate;
};

// Rows per state; the dropped ones are kept (never deleted) and counted too.
struct ContagemFila {
    int pendentes = 0;
    int recusados = 0;
    int semResposta = 0;
    int descartados = 0;
};

// A row of a count grouped by state ('P', 'R', 'V'; any other is a dropped row) into c.
void ContarSituacao(ContagemFila& c, const QString& situacao, int quantidade);

// "Pendente", "Recusado", "Sem resposta", "Enviado", "Descartado"; the letter itself otherwise.
QString TextoSituacaoFila(const QString& situacao);
// A refused row ('R') or one sent too often without an answer ('V'): someone decides.
bool PodeTratarNaFila(const QString& situacao);

// A drop is written down with its reason: at least this many letters or digits.
constexpr int MinimoMotivoDescarte = 10;
constexpr int MaximoMotivoDescarte = 500;
// Empty when the reason will do, else what the person is told.
QString ValidarMotivoDescarte(const QString& motivo);

// Put before the row's last message when someone sends it again, so the row itself says who
// asked and when: "[reenvio pedido por USER em dd/mm/yyyy hh:mm] ".
QString NotaReenvio(const QString& usuario, const QDateTime& quando);

// "2 pendentes, 1 recusado, 0 sem resposta, 3 descartados".
QString TextoContagemFila(const ContagemFila& c);

} // namespace Regras
