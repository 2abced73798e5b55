#pragma once
// Identification of an animal from its ear tag, free of widgets and database: which document it
// gets, whether it was registered already, whether it is disqualified before slaughter, what the
// pen registration corrects, and what the operator is told. Regras::DecidirIdentificacao asks the
// database through RespostasIdentificacao (each answer only when the decision needs it) and
// returns the whole decision; the dialogue applies it.
#include "module/Nullable.h"
#include "station/Registros.h"
#include "station/RegrasLeitura.h"

#include <QList>
#include <QString>
#include <functional>

namespace Regras {

// The document of a tag within the lot (number ending with the tag, or characters 10–15 equal
// to it); the exact number first when several match.
struct LinhaDia {
    Nullable<double> idDia;
    Nullable<QString> sexo;
    Nullable<double> idadeMeses; // IDADE_MESES, or whole months since birth
    Nullable<double> idRaca;
    Nullable<QString> descricaoRaca;
};

// The age band holding a number of months.
struct FaixaIdade {
    double idIdade = 0;
    double codigoIdade = 0;
};

// A pre-slaughter anomaly of the document that disqualifies for the destination, one per
// distinct motive and result.
struct LinhaDesclassificacao {
    QString motivo;
    QString resultadoClassificacao;
    int qtdeLinhas = 0; // history rows found
    QString descricao;  // descriptions of every row joined with commas, at most 100 characters
    QString motivosAb;  // motives joined with commas, at most 40 characters
};

// The pen registration of the animal before slaughter.
struct LinhaDiaCurral {
    Nullable<QString> sexo;
    Nullable<double> idIdade;
    Nullable<double> codigoIdade;
    Nullable<double> idadeMeses;
    Nullable<double> idRaca;
    Nullable<QString> descricaoRaca;
};

// What the identification asks of the plant's database, for the tag read in the current lot.
struct RespostasIdentificacao {
    std::function<Nullable<LinhaDia>()> documento;                               // Q_VerificaDia
    std::function<Nullable<FaixaIdade>(double meses)> faixaPorMeses;             // the document's age band
    std::function<bool(double idDia)> documentoRegistrado;                       // Q_RegistroAbateDia
    std::function<QList<LinhaDesclassificacao>(double idDia)> desclassificacoes; // Q_Desclassificacao
    std::function<bool()> brincoRegistrado;                                      // Q_RegistroAbateBrinco
    std::function<Nullable<BrincoOutroLote>()> outroLote;                        // Q_BrincoOutroLote
    std::function<Nullable<BrincoOutroDia>()> outroDia;                          // Q_BrincoOutroDia
    std::function<Nullable<LinhaDiaCurral>()> curral;                            // Q_VerificaDiaCurral
};

struct EntradaIdentificacao {
    QString brinco; // as read; checked trimmed, looked up and recorded as read
    bool loteSelecionado = false;
    bool loteEsgotado = false;
    TSiglaRastreabilidade siglas;
};

enum class CorMensagem { Branco, Vermelho, Ambar };

struct DecisaoIdentificacao {
    enum class Caso {
        SemLote,      // no lot chosen: nothing looked up
        LoteEsgotado, // the lot has no heads left
        SemBrinco,    // empty or "?": the tag is asked for
        NaoEBrinco,   // cannot be an ear tag: refused before any lookup
        Documento,    // the document found, not registered, no pre-slaughter anomaly
        PreAbate,     // the document found and disqualified before slaughter
        Repetido,     // registered already today (by document, or by tag without one)
        SemDocumento, // no document in the lot: taken as an animal without one (or a marker)
        OutroLote,    // no document here, the tag belongs to another lot of the day: not taken
        OutroDia      // no document here, slaughtered on another day: not taken
    };
    Caso caso = Caso::SemLote;
    QString mensagem;
    CorMensagem cor = CorMensagem::Branco;
    QString orientacao; // the technical line's hint (empty: left as it is)
    QString registro;   // a line for the station's log (empty: none)

    // Only when the lookups ran (every case after NaoEBrinco).
    bool consultou = false;
    Nullable<LinhaDia> documento;
    Nullable<FaixaIdade> faixaDocumento;
    bool atributosDoDocumento = false; // sex, age and breed shown from the document (no marker)
    bool leuBrinco = false;
    bool semDocumento = false; // the document, sex, age and breed marked disqualified
    QList<LinhaDesclassificacao> preAbate;
    Nullable<int> atalho; // the field to activate (the tag asked again); null: left as it is

    // What the pen registration corrects (each differs from the document's value).
    Nullable<LinhaDiaCurral> curral;
    bool curralSexo = false, curralIdade = false, curralRaca = false;
};

DecisaoIdentificacao DecidirIdentificacao(const EntradaIdentificacao& entrada,
                                          const RespostasIdentificacao& respostas);

} // namespace Regras
