#pragma once
// Statements of the animal attributes and classification checks, one function per named query,
// on the main connection:
//  - age: Q_Idade (months or code mode), BuscarFaixaIdade (database part), IdadeCadastrada;
//  - genders: Q_ValidaIdadeGenero, CarregarGenerosPermitidos / AtualizarGenerosPermitidos (the
//    IN-list key 10), Q_Genero (the list read through key 10), ExisteClassificacaoPesagem,
//    SexoConfereComGenero;
//  - permits and quotas: Q_Gta + CarregarGta, Q_FaixaAnimaisAbatidos;
//  - destination rules: Q_MotivoDesclassifica, CarregarValidacaoMotivos;
//  - lists: Q_Raca, Q_Tipificacao, Q_Qualidade, Q_MotivoDesclassificacao; Q_LinhaAbate and
//    BuscarLinhaAbate.
#include "module/Nullable.h"
#include "station/Registros.h"
#include "station/RegrasAtributos.h"

#include <QList>
#include <QString>
#include <array>

namespace Consultas {

constexpr int ChaveGeneros = 10; // VORTA.CLAUSULA_IN key of the genders allowed for the age

struct LinhaIdade {
    double idIdade = 0;
    double codigoIdade = 0;
    QString descricao;
    Nullable<double> mesesInicio;
    Nullable<double> mesesFim;
};
// Months mode (MES = 1): the band holding the months. Code mode (MES = 0): the band of the code.
Nullable<LinhaIdade> Q_Idade(int mes, const Nullable<double>& idadeMeses,
                             const Nullable<double>& codigoIdade);
Nullable<LinhaIdade> IdadePorMeses(double meses);
Nullable<LinhaIdade> IdadePorCodigo(double codigo);

// BuscarFaixaIdade without its leuBrinco guard: the band of the code typed (edtIdade's text) into
// reg.idade, and key 10 refilled with the genders of that band. The caller reloads the gender list.
void BuscarFaixaIdade(TRegistroAbate& reg, const QString& textoIdade);
// True when the age code exists; a text that is not a number is no code.
bool IdadeCadastrada(const QString& codigo);

// ID_GENERO of the genders that admit the age band (0 = any) for the species (0 = any).
QList<double> Q_ValidaIdadeGenero(double idEspecieGado, double idIdade);
// Inserts the genders allowed into key 10 (the caller clears it first).
void CarregarGenerosPermitidos(double idIdade, double idEspecieGado);
// Clears key 10 and, when there is a band, fills it with the genders of the band (any species):
// LimpaClausulaIn and CarregarGenerosPermitidos as one statement.
void AtualizarGenerosPermitidos(const Nullable<double>& idIdade);
namespace Sql {
QString AtualizarGenerosPermitidos();         // Oracle: an anonymous block
QString AtualizarGenerosPermitidosPostgres(); // one statement with a deleting WITH
} // namespace Sql

struct ItemLista {
    double id = 0;
    QString descricao;
};
// Active species of the sex ("X" = any) whose gender is in key 10, limited to those negotiated in
// the lot's purchase order unless the company slaughters genders not negotiated.
QList<ItemLista> Q_Genero(const Nullable<double>& idLoteAbate, const QString& sexo);
bool ExisteClassificacaoPesagem(int codigoEmpresa, int idEspecieGado);
bool SexoConfereComGenero(const Nullable<double>& idEspecieGado, const Nullable<QString>& sexo);

struct LinhaGta {
    // FAIXA1_M, FAIXA1_F, FAIXA2_M, … FAIXA5_F (null without permits)
    std::array<Nullable<double>, 10> faixas;
    double qtdMacho = 0;
    double qtdFemea = 0;
    double quantidadeDia = 0;
};
LinhaGta Q_Gta(double idLoteAbate);
// CarregarGta: the lot's permit totals into reg.Gta.
void CarregarGta(TRegistroAbate& reg);
Regras::AbatidosPorSexo Q_FaixaAnimaisAbatidos(const Nullable<double>& idLoteAbate);

// DESCLASSIFICA of the motive for the destination (TIPO_DESTINO 'P'), when the motive is active.
Regras::RespostaMotivo Q_MotivoDesclassifica(const QString& siglaMotivo, const QString& siglaDestino);
// CarregarValidacaoMotivos with Q_MotivoDesclassifica for the lot's destination.
void CarregarValidacaoMotivos(TRegistroAbate& reg);

struct LinhaRaca {
    double idRaca = 0;
    double codigoRaca = 0;
    QString descricao;
};
QList<LinhaRaca> Q_Raca();
QList<ItemLista> Q_Tipificacao();
QList<ItemLista> Q_Qualidade();
struct LinhaMotivo {
    QString sigla;
    QString descricao; // first 20 characters
};
QList<LinhaMotivo> Q_MotivoDesclassificacao();

// Slaughter line of the breed (0 = none), or the default line(s).
Nullable<double> Q_LinhaAbate(double idRaca);
// BuscarLinhaAbate: idLinhaAbate of reg.raca; unchanged when no line comes back.
void BuscarLinhaAbate(TRegistroAbate& reg);

} // namespace Consultas
