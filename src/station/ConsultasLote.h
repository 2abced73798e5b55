#pragma once
// Statements of the slaughter lot and sequence, one function per named query, on the main
// connection:
//  - Q_PesquisaLote (lot search dialog), Q_LoteEscala + SelecionarLoteEscala (schedule mode),
//    Q_RecarregarLote, CopiarLote (row → lot part of the registration);
//  - Q_SiglaRastreabilidade + CarregarSiglasRastreabilidade;
//  - Q_SequenciaLote / Q_SequenciaGlobal + CalcularSequenciaAbate (both modes, 5860 rule);
//  - Q_SequenciasGeradas (grid of the day's sequences), Q_Carimbo (reception stamps).
#include "module/Nullable.h"
#include "station/Registros.h"
#include "station/RegrasLote.h"

#include <QDate>
#include <QList>
#include <QString>

namespace Consultas {

// One lot row: the common lot columns and, for the search dialog, its display columns.
struct LinhaLote {
    Nullable<double> idLoteAbate;
    Nullable<double> idOrdemCompraGado;
    Nullable<double> numeroLote;
    Nullable<double> sequenciaLote;             // SEQUENCIA_LOTE (L.SEQUENCIA)
    Nullable<double> idDestinoAbate;            // the lot's own destination
    Nullable<double> quantidadeCabecas;         // QUANTIDADE_CABECAS
    Nullable<double> quantidadeCabecasAbatidas; // QUANTIDADE_CABECAS_ABATIDAS
    Nullable<double> qtdeMacho;
    Nullable<double> qtdeFemea;
    Nullable<QString> siglaDestino;
    Nullable<QString> siglaDestinoRebaixada;
    Nullable<double> utilizaCronologia;
    Nullable<double> exigenciaCronologia;
    Nullable<QString> formaClassificacaoCronologia;
    Nullable<double> mesMinimoCronologia;
    Nullable<double> mesMaximoCronologia;
    Nullable<QString> motivoDesclassCronologia;
    int imprimirEtiquetaCouro = 0;
    // Search dialog only.
    Nullable<double> rastreado;
    QString descricaoRastreado; // "RASTR." or empty
    Nullable<QString> curral;
    Nullable<QString> pecuarista;
    Nullable<QString> procedencia;
    Nullable<QString> propriedadeRural;
    Nullable<double> quantidadeEspecie;
    Nullable<QString> especie;
};

// Lots of the slaughter date whose purchase order belongs to the company, in schedule order
// (SEQUENCIA, NUMERO_LOTE), with the day's registrations per lot. Binds EMPRESA (text), DATA_ABATE.
QList<LinhaLote> Q_PesquisaLote(double empresa, const QDate& dataAbate);

namespace Sql {
// The lot dialog's statement: the plants' text, calling the lot routines per row, and the one
// PostgreSQL runs, which reads the day's pens once for every lot and calls the downgrade
// routine only for the lots with a disqualifying permit anomaly (same rows, same values).
QString Q_PesquisaLote();
QString Q_PesquisaLotePostgres();
} // namespace Sql

// The same lots with SEQUENCIA_LIDA (1 + the day's highest sequence of EMPRESA_SEQUENCIA, 0 = any
// company). Returns the lots in schedule order and the sequence read.
struct EscalaDoDia {
    QList<LinhaLote> lotes;
    double sequenciaLida = 1;
};
EscalaDoDia Q_LoteEscala(double empresa, const QDate& dataAbate, double empresaSequencia);
// The lot whose block of the day's sequence numbers holds the next sequence; null when none.
Nullable<LinhaLote> SelecionarLoteEscala(const TParametros& par, const QDate& dataAbate);

// A lot by id, QUANTIDADE_CABECAS_ABATIDAS counting its registrations of every date.
Nullable<LinhaLote> Q_RecarregarLote(double idLoteAbate);

// Copies a lot row into the lot part of the registration (a null id becomes 0, as the manual
// choice does).
void CopiarLote(TRegistroAbate& reg, const LinhaLote& lote);

// Abbreviations defined for the lot's destination.
QList<Regras::LinhaSigla> Q_SiglaRastreabilidade(double idLoteAbate);
void CarregarSiglasRastreabilidade(TSiglaRastreabilidade& siglas, const Nullable<double>& idLoteAbate);

// Per-lot mode: the lots of the company's purchase orders slaughtered that day, with heads and
// the highest sequence registered for each.
QList<Regras::LoteDoDia> Q_SequenciaLote(double empresa, const QDate& dataAbate);
// Global mode: the day's highest sequence (company 0 = every company), null without any.
Nullable<double> Q_SequenciaGlobal(double empresa, const QDate& dataAbate);
// Next slaughter sequence of the current lot by the parameters, from the registrations alone.
double SequenciaCalculada(const TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate);
// Stores seq in reg.sequenciaAbate and, in an installation with codigo_pais_empresa 5860, also in
// reg.numeroBrinco.
void AplicarSequenciaAbate(TRegistroAbate& reg, double seq);
// Both: what the screen shows as the next sequence.
double CalcularSequenciaAbate(TRegistroAbate& reg, const TParametros& par, const QDate& dataAbate);

// Grid of the sequences generated on the date for the company, newest first.
struct LinhaSequenciaGerada {
    Nullable<double> sequenciaAbate;
    Nullable<double> numeroLote; // the lot's schedule sequence
    Nullable<QString> numeroBrinco;
    QString sigla;
    Nullable<double> idRegistroAbate;
    Nullable<double> idLoteAbate;
    Nullable<double> idadeMeses;
    Nullable<QString> idadeDescricao;
    Nullable<QString> sexo;
    Nullable<QString> resultado; // RESULTADO_CLASSIFICACAO: EX, NE (disqualified), NR
};
QList<LinhaSequenciaGerada> Q_SequenciasGeradas(const QDate& dataAbate, double empresa);

// The same rows registered after `idDesde` (newest first) and how many the day holds in all: a
// grid that already shows the older ones takes only the new rows, and knows from the total when
// it missed one (another station's transaction that committed late, a row removed) and has to
// read the whole day again.
struct SequenciasNovas {
    QList<LinhaSequenciaGerada> linhas;
    qint64 total = 0;
};
SequenciasNovas Q_SequenciasGeradasDesde(const QDate& dataAbate, double empresa, double idDesde);

// Reception stamps of the lot: CARIMBO_RECEPCAO with the smallest reception id of that stamp.
struct LinhaCarimbo {
    QString carimboRecepcao;
    double idLoteAbate = 0;
    double idRecebimentoGado = 0;
};
QList<LinhaCarimbo> Q_Carimbo(double idLoteAbate);

} // namespace Consultas
