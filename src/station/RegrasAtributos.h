#pragma once
// Attribute and classification rules of the station, free of widgets and database:
//  - which automatic checks the lot's destination enforces (Regras::CarregarValidacaoMotivos,
//    with Q_MotivoDesclassifica supplied by the caller);
//  - the sex, age (tolerance), chronology and breed decisions of both disqualification modes
//    (mode 2 recomputes from the document, the other modes toggle);
//  - the permit and reception quotas per sex;
//  - Regras::ClassificarResultado and the red fields of AtualizarCoresDesclassificacao;
//  - the type-ahead search of the lists.
#include "module/Nullable.h"
#include "station/Registros.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Regras {

// Answer of Q_MotivoDesclassifica for one motive and destination.
struct RespostaMotivo {
    bool existe = false;            // a row came back
    Nullable<double> desclassifica; // its DESCLASSIFICA
    bool desclassifica1() const { return existe && desclassifica && *desclassifica == 1; }
};
using ConsultaMotivo = std::function<RespostaMotivo(const QString& siglaMotivo)>;

// Mode 2 (MODO_DESCLASSIFICACAO_RASTREAB = 2): decisions recomputed from the document.
bool ModoAutomatico(const TParametros& par);

// validar of the six items and formaClassificacao for the lot's destination.
void CarregarValidacaoMotivos(TRegistroAbate& reg, const ConsultaMotivo& motivo);

// Registrations of the lot per sex (Q_FaixaAnimaisAbatidos); a null count reads as 0.
struct AbatidosPorSexo {
    double macho = 0;
    double femea = 0;
};
using ConsultaAbatidos = std::function<AbatidosPorSexo()>;

// "SEXO": the lot already slaughtered at least as many animals of the sex as its permits list.
bool CotaSexoGtaExcedida(const QString& tipo, const Nullable<QString>& sexo, const TGta& gta,
                         const AbatidosPorSexo& abatidos);

// Who runs the sex check. Outside mode 2 a check of the document's sex is the operator's mark:
// each of their actions (F5, an S code, the field) marks or unmarks it once. The identification's
// own run leaves the mark as the reading set it (a clean document animal unmarked, one without a
// document marked), and marks it when the pen registration saw another sex than the document's.
enum class OrigemSexo { Operador, Identificacao, IdentificacaoSexoDoCurral };

// ConferirSexo after the sex was taken from the field: the sex anomaly and, for an animal
// without document, the reception quota. abatidos is asked for only when needed.
void DecidirSexo(TRegistroAbate& reg, const TParametros& par, const ConsultaAbatidos& abatidos,
                 OrigemSexo origem = OrigemSexo::Operador);

// Age acceptable with tolerance t: faixaInicial − t ≤ meses ≤ faixaFinal + t (nulls fail).
bool IdadeDentroTolerancia(const TIdade& idade, double tolerancia);
// Step 3 of ConferirIdade (the band was looked up already): the age anomaly.
void DecidirIdade(TRegistroAbate& reg, const TParametros& par);
// Step 4 of ConferirIdade: the chronology of the destination, when this point applies it.
// A band without starting month counts as too old (its age cannot be shown to fit).
void DecidirCronologia(TRegistroAbate& reg, const TParametros& par);
// ConferirRaca after the breed was taken from the list.
void DecidirRaca(TRegistroAbate& reg, const TParametros& par);

// Classification result: "NR" for the SB/NR markers, "EX" for SB_EX, else "NE" when an enforced
// anomaly is present, else "EX". Stores it in reg.resultadoClassificacao and returns it.
QString ClassificarResultado(TRegistroAbate& reg, const TSiglaRastreabilidade& siglas);

// Fields painted red (white text) by AtualizarCoresDesclassificacao.
struct CamposDesclassificados {
    bool brinco = false;
    bool sexo = false;
    bool idade = false;
    bool raca = false;
    bool desclassificacao = false;
};
CamposDesclassificados CoresDesclassificacao(const TAnomalia& a);

// Type-ahead of a list: feeds one key (Qt key code and its text) into the search text and
// returns the row to move to, or -1 (no move). Arrows clear the search; Enter, F1–F12 and other
// non-character keys are ignored.
int PesquisarLista(QString& pesquisa, int teclaQt, const QStringList& descricoes);

} // namespace Regras
