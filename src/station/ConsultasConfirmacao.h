#pragma once
// Statements of the confirmation and the transaction that writes a slaughter registration:
//  - Q_TestaMetodo (is the traceability service registered), Q_RepeticaoDocumento (document
//    already registered that day), Q_InsereRegistro (the REGISTRO_ABATE row), GravarHistoricoAnomalia
//    (Q_AuxiliarUpd: one HISTORICO_ANOMALIA row, written once per registration, motive and point);
//  - GravarConfirmacao: steps 15 to 23 of btnConfirmaClick in one scoped transaction (ids from
//    the sequences, the slaughter sequence, the classification, the row, its history, the
//    correlation hook, commit); anything but success rolls everything back.
#include "module/Nullable.h"
#include "station/Registros.h"
#include "station/RegrasConfirmacao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace Consultas {

extern const QString SqlTestaMetodo; // as the plants' database has it

// True when the traceability service ECOTRACE is registered (the correlation is switched on).
bool Q_TestaMetodo();

// A registration of the document on the slaughter date: its id and LPAD(sequence, 3, 0).
struct RegistroExistente {
    double idRegistroAbate = 0;
    QString sequenciaAbate; // three digits at least ("007")
};
Nullable<RegistroExistente> Q_RepeticaoDocumento(const QDate& dataAbate, double idDia);

// Everything Q_InsereRegistro writes besides the registration record itself.
struct DadosRegistro {
    QDate dataAbate;
    double codigoEmpresa = 0;
    Nullable<QString> cracha; // CRACHA (Regras::CrachaDoRegistro)
    int manual = 0;           // operacaoTela.brincoManual
};
void Q_InsereRegistro(const TRegistroAbate& reg, const DadosRegistro& dados);

// One bind of Q_InsereRegistro, typed even when null, so that a registration lost with its
// transaction can be written again exactly as it was (ConsultasRegistroPerdido.h).
struct ValorRegistro {
    QString nome;
    QMetaType tipo;           // double, qlonglong, QString or QDate
    Nullable<QVariant> valor; // null: NULL of that type
    bool operator==(const ValorRegistro& o) const {
        return nome == o.nome && tipo == o.tipo && valor == o.valor;
    }
};
QList<ValorRegistro> ValoresRegistro(const TRegistroAbate& reg, const DadosRegistro& dados);
void Q_InsereRegistro(const QList<ValorRegistro>& valores);

// Q_AuxiliarUpd: inserts the history row unless one with the same registration, motive and point
// exists (a null point is "CAL").
void GravarHistoricoAnomalia(double idRegistroAbate, const QString& resultadoClassificacao,
                             const QString& motivoDesclassificacao, const QString& pontoControle = QString());

struct ResultadoConfirmacao {
    enum Situacao {
        Gravado,  // committed; the screen prints labels and moves to the next animal
        Repetido, // the document was registered that day: show MensagemBrincoJaRegistrado(sequencia),
                  // field 113, and the technical message with a blank
        Falha     // rolled back: show "Mensagem Técnica: " + mensagemTecnica
    };
    Situacao situacao = Falha;
    QString sequenciaRepetida; // Repetido
    QString mensagemTecnica;   // Repetido: " "; Falha: the error's text
    // Falha of the correlation step: the dialogue has shown
    // "Falha na Integração Ecotrace - Correlacionamento" in red, field 123.
    bool falhaCorrelacionamento = false;
    // Falha because the database connection dropped: nothing was written, F12 again will do.
    bool conexaoPerdida = false;
    // What the transaction wrote (or was writing when it failed): the row's binds and its history
    // rows, kept when the registration must be written again.
    QList<ValorRegistro> valores;
    QList<Regras::LinhaHistorico> historico;
};

// Step 22 as a whole: checks Q_TestaMetodo, sets LoteCorrelacionamentoEcoTrace and calls the
// service. Returns the failure's text when the registration must be rolled back, null when it
// may be committed; an error it raises counts as such a failure.
using Correlacionar = std::function<Nullable<QString>()>;

// Steps 15–23 of btnConfirmaClick (the dialogue has run steps 1–14). Rolls back whatever
// transaction is open, draws idRegistroAbate from VORTA_PEC.SQ_REGISTRO_ABATE, then reserves the
// slaughter sequence in a short committed step of its own (Consultas::ReservarSequenciaAbate: a
// lot already full is refused there, "Lote Esgotado !" as the technical text), and in a new
// transaction: takes the reservation, the document repeat check, the classification, the row, its
// history rows in order, then `correlacionar`, commit. A unique key refusing the row means another
// station wrote first: its registration of the document gives Repetido, as the repeat check does;
// a sequence taken meanwhile (by a writer that does not reserve) is drawn again, up to three
// times. Any other failure is Falha with the database's text. Anything but Gravado leaves nothing
// written and gives the number back for the next draw, except when the correlation went out and
// `servicoPodeTer` says the service may hold it (or it succeeded and the commit failed): then the
// number stays held for the registration written again under it. reg keeps the ids, sequence and
// result drawn, also on failure. Never raises.
ResultadoConfirmacao GravarConfirmacao(TRegistroAbate& reg, const TParametros& par, const TOperacao& op,
                                       const TSiglaRastreabilidade& siglas, const QDate& dataAbate,
                                       const QStringList& motivosManuais,
                                       const Correlacionar& correlacionar = {},
                                       const std::function<bool()>& servicoPodeTer = {});

} // namespace Consultas
