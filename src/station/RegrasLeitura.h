#pragma once
// Reading rules of the station, free of widgets and database:
//  - Regras::InterpretarCodigoLido: a reader/typed code as a command ("900000", "F1".."F9", "F11",
//    "S…", "I…", "R…", "T…", "Q…", "G…", "DM…", "BC…") or as a plain tag/badge;
//  - Regras::NormalizarCodigoLido: markers, short numbers (through lookups the caller supplies)
//    and the 16-character rule;
//  - Regras::NormalizarIdentificadorRFID;
//  - Regras::LeitorTecladoUSB: the keyboard-type reader's buffer ("X" … Enter);
//  - Regras::ValidarDigitacao: the keyed tag / badge check;
//  - badge decisions (Regras::DecidirCracha, Regras::MensagemCrachaJaLido) and the CRACHA text
//    written for label stations (Regras::FormatarCrachaSequencia, Regras::CrachaDoRegistro);
//  - Regras::AtalhoAposBrinco: the field that follows an accepted tag.
#include "module/Nullable.h"
#include "station/Registros.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace Regras {

// Active-field codes (operacaoTela.atalhoAcionado).
namespace Atalho {
constexpr int Inicio = 0;
constexpr int ProximoAnimal = 1;
constexpr int Enter = -1;
constexpr int Tipificacao = 112;      // F1
constexpr int Brinco = 113;           // F2
constexpr int Lote = 114;             // F3
constexpr int Cracha = 115;           // F4
constexpr int Sexo = 116;             // F5
constexpr int Idade = 117;            // F6
constexpr int Raca = 118;             // F7
constexpr int Desclassificacao = 119; // F8
constexpr int Genero = 120;           // F9
constexpr int Carimbo = 121;          // F10
constexpr int Qualidade = 122;        // F11
constexpr int Confirma = 123;         // F12
} // namespace Atalho

// Texts shown by the identification rules.
extern const QString MensagemNumeroCurtoAmbiguo;     // message dialog, font size 15, no error sound
extern const QString MensagemBrincoInvalido;         // "NÚMERO DO BRINCO INVÁLIDO!"
extern const QString MensagemCrachaInvalido;         // "NÚMERO DO CRACHÁ INVÁLIDO!"
extern const QString MensagemInformeBrincoContinuar; // "Informe o BRINCO para poder continuar!"

// ---- command codes -------------------------------------------------------

struct ComandoLido {
    enum Tipo {
        Codigo,                 // not a command: a tag or badge, goes through NormalizarCodigoLido
        Confirmar,              // "900000"
        TeclaFuncao,            // "F1".."F9", "F11"
        Sexo,                   // "S" + number (second character not "B")
        Idade,                  // "I" + number
        Raca,                   // "R" + number (CODIGO_RACA)
        Tipificacao,            // "T" + number (ID_TIPIFICACAO_CARCACA)
        Qualidade,              // "Q" + number (ID_QUALIDADE_CARCACA)
        Genero,                 // "G" + number (ID_ESPECIE_GADO)
        DesclassificacaoManual, // "DM" + motive sigla
        BrincoPorComando        // "BC" + ear tag
    };
    Tipo tipo = Codigo;
    int atalho = 0;          // field the command activates (112..123); 0 for Codigo
    Nullable<qint64> numero; // S/I/R/T/Q/G: the number after the letter, null when unreadable
    QString texto;           // DM: sigla (trimmed); BC: the tag; Codigo: the trimmed code
};

// Interprets one code (trimmed first) in the order "900000", F-keys, S, I, R, T, Q, G, DM, BC.
ComandoLido InterpretarCodigoLido(const QString& codigo);
// "S" command number: 1 → "M", 2 → "F", anything else → null (sex unchanged).
Nullable<QString> SexoDoComando(const Nullable<qint64>& numero);

// ---- ear-tag normalisation -------------------------------------------------

struct Linha14Digitos {
    QString numeroDia;
    double qtdeData = 0;
};
struct LinhaSisbov {
    QString numeroDia;
    double quantidade = 0;
};
// Short-number lookups (Q_14Digitos, Q_SISBOV, Q_SISBOVLote); each returns null without a row.
struct BuscasNumeroCurto {
    std::function<Nullable<Linha14Digitos>(const QString& sisbov)> q14Digitos;
    std::function<Nullable<LinhaSisbov>(const QString& sisbov)> qSisbov;
    std::function<Nullable<QString>(const QString& sisbov)> qSisbovLote;
};

struct CodigoNormalizado {
    // An ambiguous short number: show MensagemNumeroCurtoAmbiguo and drop the whole reading.
    bool abandonar = false;
    QString codigo;
};

// The ear-tag number of a code read. Outside the ear-tag field (atalho ≠ 113) the trimmed code.
CodigoNormalizado NormalizarCodigoLido(const QString& codigo, int atalhoAcionado,
                                       const TSiglaRastreabilidade& siglas, const BuscasNumeroCurto& buscas);
// A 16-character number starting with "0" loses that "0".
QString AjustarNumero16(const QString& numero);

// RFID packet → identifier: trimmed; 34+ characters → characters 8–22; 16–33 → first 15; else whole.
QString NormalizarIdentificadorRFID(const QString& pacote);

// ---- keyed tag / badge ----------------------------------------------------

struct ResultadoDigitacao {
    enum Tipo { Nada, Invalido, Processar } tipo = Nada;
    QString mensagem; // Invalido: the message (white)
    int atalho = 0;   // Invalido: the field to activate
    QString texto;    // Processar: the field's text, for ProcessarCodigoLido
};
// Enter / F-key in the tag or badge field while it is not yet read.
ResultadoDigitacao ValidarDigitacao(int atalhoAcionado, const QString& textoBrinco,
                                    const QString& textoCracha, const TSiglaRastreabilidade& siglas);

// A tag equal to one of the lot's markers (exact comparison).
bool EhMarcador(const QString& brinco, const TSiglaRastreabilidade& siglas);
bool EhMarcador(const Nullable<QString>& brinco, const TSiglaRastreabilidade& siglas);

// Message of an accepted tag without document (ValidarBrinco step 10), by the tag: a marker
// gets its own text in white; any other tag "D.I.A. Não Localizado!" in the colour the message
// line already has (branco = false).
struct MensagemBrinco {
    QString texto;
    bool branco = false;
};
MensagemBrinco MensagemSemDocumento(const QString& brinco, const TSiglaRastreabilidade& siglas);

// ---- a tag without document in the lot -----------------------------------

// What a code in the ear-tag field can be before anything is looked up: one of the lot's markers,
// a document number (digits: 6 for a short number, 14, 15 or 16 for a whole one), or nothing a
// tag can be (letters, other lengths). TamanhosBrinco lists the lengths of the plant's numbers.
enum class FormaBrinco { Marcador, Numero, NaoEBrinco };
inline constexpr int TamanhosBrinco[] = {6, 14, 15, 16};
FormaBrinco FormaDoBrinco(const QString& brinco, const TSiglaRastreabilidade& siglas);
// The refusal of a code that cannot be a tag: the code (cut when long) and why.
QString MensagemNaoEBrinco(const QString& brinco);

// Where else a tag without document in the lot was found (the lookups' rows).
struct BrincoOutroLote {
    double numeroLote = 0;
    double sequenciaLote = 0;
    bool abatido = false; // already registered today in that lot
};
struct BrincoOutroDia {
    QDate dataAbate;
    Nullable<double> numeroLote;
    Nullable<double> sequenciaAbate;
};

// How a tag without document in the lot is told to the operator. Markers keep their white
// texts; a number known nowhere is the animal without document ("D.I.A. Não Localizado!",
// accepted); a number of another lot of the day or registered on another day is not this lot's
// animal and is not accepted. The last three in amber: nothing is wrong yet, but it is not a
// found animal either.
enum class CasoSemDocumento { Marcador, NaoLocalizado, OutroLote, OutroDia };
struct AvisoSemDocumento {
    CasoSemDocumento caso = CasoSemDocumento::NaoLocalizado;
    QString texto;
    QString orientacao; // what to do, for the technical line (empty for markers)
    bool aceitar = true;
    bool ambar = true;
};
AvisoSemDocumento AvisarSemDocumento(const QString& brinco, const TSiglaRastreabilidade& siglas,
                                     const Nullable<BrincoOutroLote>& outroLote,
                                     const Nullable<BrincoOutroDia>& outroDia);

// ---- help ------------------------------------------------------------------

// What the station accepts, for its help window: each key or reader code with what it does.
struct ItemAjuda {
    QString codigo; // as typed or read ("F5", "S1", "DM" + sigla…)
    QString efeito;
    // A reader code that InterpretarCodigoLido takes (empty for keys): an example that is one.
    QString exemplo;
};
struct Ajuda {
    QList<ItemAjuda> teclas, codigos, brincos;
};
// The markers shown are the lot's.
Ajuda AjudaEstacao(const TSiglaRastreabilidade& siglas);
// What runs on this station, for the screen's header: "v1.0.0 · Estação X · Usuário Y · Empresa 1".
QString TextoIdentificacao(const QString& versao, const QString& estacao, const QString& usuario,
                           double empresa);

// ---- badge ----------------------------------------------------------------

enum class PassoCracha {
    PedirBrinco,    // tag not read: "Informe o BRINCO para poder continuar!", field 113
    IrParaSexo,     // label method "E": nothing to check, field 116, leuCracha stays false
    VerificarCracha // run Q_VerificaCracha
};
PassoCracha DecidirCracha(bool leuBrinco, const TParametros& par);
QString MensagemCrachaJaLido(const QDate& dataAbate);

// Sequence as CRACHA of a label station: at least four digits ("0007", "12345"), every digit of
// a huge value, empty for NaN or an infinity.
QString FormatarCrachaSequencia(double sequencia);
// CRACHA column: the formatted sequence for method "E" at point 1, else the badge read.
Nullable<QString> CrachaDoRegistro(const TParametros& par, const TRegistroAbate& reg);

// Field after an accepted tag: with the badge read at point 1, 116 when the method is not "C" or
// the badge is already read, else 115; null (unchanged) at other points.
Nullable<int> AtalhoAposBrinco(const TParametros& par, bool leuCracha);

// ---- keyboard-type reader ---------------------------------------------------

// A keyboard-wedge reader types "X" + code + Enter. Feed every key press (its character; Enter
// as '\r', a null key as QChar(0)) with the moment it came, in milliseconds; a complete code
// comes back upper-cased without the "X".
class LeitorTecladoUSB {
public:
    enum class Resultado {
        NaoConsumida, // the key belongs to the screen
        Consumida,    // taken into the buffer
        CodigoLido    // Enter ended a code: see codigo()
    };
    // A reader types a whole code in a burst; a person leaves more than this between most keys.
    static constexpr qint64 IntervaloRajadaMs = 50;
    // An unfinished code this old was a person's "X" (a search, a slip): an "X" starts afresh.
    static constexpr qint64 AbandonoMs = 1000;

    Resultado alimentar(QChar tecla, qint64 instanteMs = 0);
    QString codigo() const { return ultimoCodigo; }
    // That key, at that moment, would start a new code.
    bool comecaCodigo(QChar tecla, qint64 instanteMs) const;
    // Every key of the last code, from its "X" to Enter, came within IntervaloRajadaMs of the one
    // before: a reader's scan rather than a person typing an "X" search.
    bool rajada() const { return ultimaRajada; }
    const QString& buffer() const { return buf; }
    void limpar() { buf.clear(); }

private:
    QString buf, ultimoCodigo;
    qint64 ultimaTecla = 0;
    bool emRajada = true, ultimaRajada = true;
};

// Helpers shared by the rules.
bool Igual(const Nullable<double>& v, double x);
bool Igual(const Nullable<QString>& v, const QString& x);
QString Texto(const Nullable<QString>& v);

} // namespace Regras
