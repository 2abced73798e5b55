#include "station/RegrasLote.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Regras;

namespace {

QList<LoteDoDia> escala(std::initializer_list<double> cabecas) {
    QList<LoteDoDia> l;
    double id = 1;
    for (double c : cabecas)
        l.append({id++, c, 0});
    return l;
}

TEST(SequenciaEscala, BlocosPorSomaAcumulada) {
    const auto blocos = BlocosSequencia(escala({10, 5, 20}));
    ASSERT_EQ(blocos.size(), 3);
    EXPECT_EQ(blocos[0].minima, 1);
    EXPECT_EQ(blocos[0].maxima, 10);
    EXPECT_EQ(blocos[1].minima, 11);
    EXPECT_EQ(blocos[1].maxima, 15);
    EXPECT_EQ(blocos[2].minima, 16);
    EXPECT_EQ(blocos[2].maxima, 35);
}

TEST(SequenciaEscala, LoteDaProximaSequencia) {
    const auto lotes = escala({10, 5, 20});
    const std::pair<double, int> casos[] = {{1, 0},  {10, 0}, {11, 1},  {13, 1}, {15, 1},
                                            {16, 2}, {35, 2}, {36, -1}, {0, -1}};
    for (const auto& [lida, indice] : casos)
        EXPECT_EQ(EscolherLoteEscala(lotes, lida), indice) << lida;
    // A lot without heads owns no block; the next one takes over.
    EXPECT_EQ(EscolherLoteEscala(escala({0, 5}), 1), 1);
    EXPECT_EQ(EscolherLoteEscala({}, 1), -1);
}

TEST(SequenciaPorLote, PrimeiraDoBlocoOuSeguinte) {
    QList<LoteDoDia> lotes = escala({10, 5, 20});
    EXPECT_EQ(SequenciaDoLote(lotes, 2), 11);
    EXPECT_EQ(SequenciaDoLote(lotes, 1), 1);
    lotes[1].seqLidaLote = 13;
    EXPECT_EQ(SequenciaDoLote(lotes, 2), 14);
    // A lot the per-lot query does not return: 0 (confirmation recomputes).
    EXPECT_EQ(SequenciaDoLote(lotes, 99), 0);
}

TEST(SequenciaGlobal, MaiorMaisUm) {
    EXPECT_EQ(SequenciaGlobal(std::nullopt), 1);
    EXPECT_EQ(SequenciaGlobal(0.0), 1);
    EXPECT_EQ(SequenciaGlobal(12.0), 13);
}

TEST(SequenciaModo, PorParametros) {
    struct Caso {
        Nullable<double> busca;
        Nullable<QString> tipo;
        bool porLote;
        double empresa;
    };
    const Caso casos[] = {
        {1.0, QString("E"), true, 7},          {0.0, QString("E"), false, 7},
        {std::nullopt, QString("E"), true, 7}, // null is not zero
        {1.0, QString("G"), false, 0},         {1.0, std::nullopt, false, 0},
    };
    for (const Caso& c : casos) {
        TParametros p;
        p.defaultCompany = 7;
        p.buscaSequenciaRastreabilidade = c.busca;
        p.tipo_sequencia_abate = c.tipo;
        EXPECT_EQ(SequenciaPorLote(p), c.porLote);
        EXPECT_EQ(EmpresaSequencia(p), c.empresa);
    }
}

TEST(SequenciaPais, Codigo5860) {
    EXPECT_TRUE(IdentificaPorSequencia(QVariant(5860)));
    EXPECT_TRUE(IdentificaPorSequencia(QVariant(5860.0)));
    EXPECT_TRUE(IdentificaPorSequencia(QVariant(QStringLiteral("5860"))));
    EXPECT_FALSE(IdentificaPorSequencia(QVariant(1058)));
    EXPECT_FALSE(IdentificaPorSequencia(QVariant()));
    EXPECT_FALSE(IdentificaPorSequencia(QVariant(QStringLiteral("abc"))));
    EXPECT_EQ(TextoSequencia(13), "13");
    EXPECT_EQ(TextoSequencia(-0.2), "0");
    EXPECT_EQ(TextoSequencia(9223372036854775808.0), "9223372036854775808");
    EXPECT_EQ(TextoSequencia(std::nan("")), "");
    EXPECT_EQ(TextoSequencia(-HUGE_VAL), "");
}

TEST(Siglas, PadraoESubstituicaoParcial) {
    TSiglaRastreabilidade s;
    AplicarSiglas(s, {{"NR", QString("NAO")}, {"SB-EX", QString("SBX")}, {"XX", QString("ignorada")}});
    EXPECT_EQ(s.NR, "NAO");
    EXPECT_EQ(s.SB, "SB");
    EXPECT_EQ(s.SB_EX, "SBX");
    // A lot defining only SB keeps the previous lot's NR and SB-EX.
    AplicarSiglas(s, {{"SB", QString("SEMB")}});
    EXPECT_EQ(s.NR, "NAO");
    EXPECT_EQ(s.SB, "SEMB");
    EXPECT_EQ(s.SB_EX, "SBX");
    // No row: defaults.
    AplicarSiglas(s, {});
    EXPECT_EQ(s.NR, "NR");
    EXPECT_EQ(s.SB, "SB");
    EXPECT_EQ(s.SB_EX, "SB-EX");
}

TEST(LoteEsgotado, Quantidades) {
    TRegistroAbate r;
    EXPECT_TRUE(LoteEsgotado(r));
    r.quantidadeCbLote = 10;
    r.quantidadeCbAbatidaLote = 9;
    EXPECT_FALSE(LoteEsgotado(r));
    r.quantidadeCbAbatidaLote = 10;
    EXPECT_TRUE(LoteEsgotado(r));
    r.quantidadeCbAbatidaLote.reset();
    EXPECT_FALSE(LoteEsgotado(r));
}

TRegistroAbate animalCompleto() {
    TRegistroAbate r;
    r.idRegistroAbate = 5;
    r.resultadoClassificacao = "NE";
    r.idLinhaAbate = 2;
    r.numeroBrinco = "105001234567890";
    r.sexo.value = "M";
    r.idade = {3, 2, 20, 13, 24};
    r.raca = {4, "NELORE"};
    r.DIA = {9, {"M"}, {3, 2, 20, 13, 24}, {4, "NELORE"}};
    r.Tipificacao = {1, "T"};
    r.Qualidade = {1, "Q"};
    r.especie = {6, "BOI"};
    r.id_recebimento_gado = 2;
    r.anomalias.DIA = {"B#D.I.A.", true, true, ""};
    r.anomalias.sexo.desclassificado = true;
    r.anomalias.cronologia = {"CRONO", true, true, ""};
    r.anomalias.desclassificadoPreAbate = true;
    r.anomalias.preAbate.append({"MOT", true, true, "NE"});
    r.anomalias.desclassificadoCanaleta = true;
    r.anomalias.sexoRecebimento.desclassificado = true;
    r.idLoteAbate = 77;
    return r;
}

TEST(LimparDadosAnimal, AposBrincoComum) {
    TRegistroAbate r = animalCompleto();
    TOperacao op;
    op.leuBrinco = true;
    TParametros p;
    EXPECT_TRUE(LimparDadosAnimal(r, op, "105001234567890", {}, p));
    EXPECT_FALSE(r.idRegistroAbate || r.resultadoClassificacao || r.idLinhaAbate || r.numeroBrinco);
    EXPECT_FALSE(r.sexo.value || r.idade.idFaixa || r.idade.meses || r.raca.idRaca);
    EXPECT_FALSE(r.DIA.idDIA || r.DIA.sexo.value || r.DIA.idade.idFaixa || r.DIA.Raca.idRaca);
    EXPECT_FALSE(r.Tipificacao.idTipificacao || r.Qualidade.idQualidade);
    // Their lists lose the choice: the next animal gets no gender or stamp it was not given.
    EXPECT_FALSE(r.especie.idEspecieGado || r.id_recebimento_gado);
    EXPECT_FALSE(r.anomalias.DIA.desclassificado || r.anomalias.sexo.desclassificado ||
                 r.anomalias.cronologia.desclassificado || r.anomalias.desclassificadoPreAbate ||
                 r.anomalias.desclassificadoCanaleta || r.anomalias.sexoRecebimento.desclassificado);
    EXPECT_TRUE(r.anomalias.preAbate.isEmpty());
    EXPECT_TRUE(r.anomalias.DIA.validar); // lives as long as the lot
    EXPECT_EQ(r.idLoteAbate, 77);
    EXPECT_FALSE(op.leuBrinco);
}

TEST(LimparDadosAnimal, AposMarcadorMantemAtributos) {
    TRegistroAbate r = animalCompleto();
    TOperacao op;
    op.leuBrinco = true;
    TParametros p;
    EXPECT_FALSE(LimparDadosAnimal(r, op, "SB", {}, p));
    EXPECT_EQ(r.sexo.value, QStringLiteral("M"));
    EXPECT_EQ(r.idade.idFaixa, 3);
    EXPECT_EQ(r.raca.idRaca, 4);
    EXPECT_EQ(r.Tipificacao.idTipificacao, 1);
    EXPECT_EQ(r.especie.idEspecieGado, 6);
    EXPECT_EQ(r.id_recebimento_gado, 2);
    EXPECT_EQ(r.numeroBrinco, QStringLiteral("105001234567890"));
    // The identification itself always goes.
    EXPECT_FALSE(r.DIA.idDIA);
    EXPECT_FALSE(r.anomalias.DIA.desclassificado);
    EXPECT_FALSE(op.leuBrinco);

    // LIMPA_BRINCO_PRIMEIRO_PONTO = 1 clears them even after a marker.
    r = animalCompleto();
    p.limpa_brinco_primeiro_ponto = 1;
    EXPECT_TRUE(LimparDadosAnimal(r, op, "SB", {}, p));
    EXPECT_FALSE(r.sexo.value);
}

TEST(LimparLeituraRFID, LimpaTagEErro) {
    TRegistroAbate r;
    r.tagRFID = "982000123456789";
    TOperacao op;
    op.erroLeituraRFID = true;
    LimparLeituraRFID(r, op);
    EXPECT_FALSE(r.tagRFID);
    EXPECT_FALSE(op.erroLeituraRFID);
}

TEST(LimparLote, TodosOsCamposDoLote) {
    TRegistroAbate r;
    r.idLoteAbate = 1;
    r.idOrdemCompraGado = 2;
    r.quantidadeCbLote = 3;
    r.destino.siglaDestinoAbate = "UE";
    r.ImprimirEtiquetaCouro = 1;
    r.numeroBrinco = "KEEP";
    LimparLote(r);
    EXPECT_FALSE(r.idLoteAbate || r.idOrdemCompraGado || r.quantidadeCbLote || r.destino.siglaDestinoAbate);
    EXPECT_EQ(r.ImprimirEtiquetaCouro, 0);
    EXPECT_EQ(r.numeroBrinco, QStringLiteral("KEEP"));
}

} // namespace
