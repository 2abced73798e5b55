#pragma once
// Lot and sequence rules of the station, free of widgets and database:
//  - the traceability abbreviations of a lot (Regras::AplicarSiglas);
//  - the slaughter-sequence arithmetic: per-lot or global mode, the running-sum blocks of the
//    day's schedule, the pick of the schedule lot, the 5860 country rule;
//  - the record part of the per-animal and RFID resets (Regras::LimparDadosAnimal,
//    Regras::LimparLeituraRFID) and the lot-exhausted test.
#include "module/Nullable.h"
#include "station/Registros.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Regras {

// ---- traceability abbreviations --------------------------------------------

struct LinhaSigla {
    QString sigla;                   // "NR", "SB", "SB-EX" (others ignored)
    Nullable<QString> identificacao; // IDENTIFICACAO_SIGLA
};
// No row: the defaults "NR", "SB", "SB-EX". Otherwise each named abbreviation takes its
// identification; one that no row names keeps its current value.
void AplicarSiglas(TSiglaRastreabilidade& siglas, const QList<LinhaSigla>& linhas);

// ---- slaughter sequence -----------------------------------------------------

// Per-lot mode: BUSCAR_SEQ_RASTREABILIDADE non-zero (null counts as non-zero) and
// TIPO_SEQUENCIA_ABATE = "E".
bool SequenciaPorLote(const TParametros& par);
// Company bound to the global count: the company with TIPO_SEQUENCIA_ABATE = "E", else 0 (all).
double EmpresaSequencia(const TParametros& par);

// One lot of the day's schedule, in ascending schedule order.
struct LoteDoDia {
    double idLoteAbate = 0;
    double cabecas = 0;     // heads of the lot
    double seqLidaLote = 0; // highest sequence registered for the lot (per-lot mode), 0 when none
};
// Sequence block of each lot: the first lot owns 1 … its heads, the next the following block, …
struct BlocoSequencia {
    double minima = 0; // MINIMA_SEQ
    double maxima = 0; // MAXIMA_SEQ_LOTE
};
QList<BlocoSequencia> BlocosSequencia(const QList<LoteDoDia>& lotes);

// Per-lot mode: SEQ_LIDA_LOTE + 1 when the lot has registrations, else its MINIMA_SEQ;
// 0 when the lot is not among the day's lots.
double SequenciaDoLote(const QList<LoteDoDia>& lotes, double idLoteAbate);
// Global mode: the day's highest sequence + 1, or 1 without any.
double SequenciaGlobal(const Nullable<double>& maiorSequencia);
// Schedule mode: index of the first lot whose block holds sequenciaLida, or -1.
int EscolherLoteEscala(const QList<LoteDoDia>& lotes, double sequenciaLida);

// The installation identifies animals by their slaughter sequence (codigo_pais_empresa 5860).
bool IdentificaPorSequencia(const QVariant& codigoPaisEmpresa);
// A sequence as text ("13"); empty for NaN or an infinity.
QString TextoSequencia(double sequencia);

// ---- lot state ---------------------------------------------------------------

// No more heads to register: slaughtered ≥ heads (null reads as 0).
bool LoteEsgotado(const TRegistroAbate& reg);

// Record part of LimparDadosAnimal. Returns true when the animal's attributes were cleared
// too (the screen then clears its attribute fields and lists); false when the previous ear
// tag was a marker and LIMPA_BRINCO_PRIMEIRO_PONTO is not 1, so the attributes stay.
bool LimparDadosAnimal(TRegistroAbate& reg, TOperacao& op, const QString& vDIAOld,
                       const TSiglaRastreabilidade& siglas, const TParametros& par);
// Record part of LimparLeituraRFID (the field shows "?").
void LimparLeituraRFID(TRegistroAbate& reg, TOperacao& op);
// Clears the lot part of the registration (schedule mode without a lot).
void LimparLote(TRegistroAbate& reg);

} // namespace Regras
