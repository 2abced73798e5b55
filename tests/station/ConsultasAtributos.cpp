#include "station/ConsultasAtributos.h"
#include "ConsultasSuporte.h"
#include "station/ConsultasLote.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Consultas;

namespace {

using AtributosTest = ConsultasTest;

QList<double> ids(const QList<ItemLista>& itens) {
    QList<double> r;
    for (const ItemLista& i : itens)
        r << i.id;
    return r;
}

TEST_F(AtributosTest, FaixaDeIdadePorMesesEPorCodigo) {
    const std::pair<double, double> meses[] = {{0, 1}, {12, 1}, {13, 2}, {28, 3}, {40, 4}, {49, 5}, {600, 5}};
    for (const auto& [m, faixa] : meses) {
        const auto f = IdadePorMeses(m);
        ASSERT_TRUE(f) << m;
        EXPECT_EQ(f->idIdade, faixa) << m;
    }
    EXPECT_FALSE(IdadePorMeses(-1));
    const auto c = IdadePorCodigo(2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mesesInicio, 13);
    EXPECT_EQ(c->mesesFim, 24);
    EXPECT_EQ(c->descricao, "13 A 24 MESES");
    EXPECT_FALSE(IdadePorCodigo(9));
}

TEST_F(AtributosTest, IdadeCadastradaAceitaSoCodigosNumericos) {
    const std::pair<const char*, bool> casos[] = {{"2", true},    {" 02 ", true}, {"9", false},
                                                  {"", false},    {"1-", false},  {"' OR 1=1 --", false},
                                                  {"inf", false}, {"2.5", false}};
    for (const auto& [t, esperado] : casos)
        EXPECT_EQ(IdadeCadastrada(t), esperado) << t;
}

TEST_F(AtributosTest, BuscarFaixaIdadePreencheOsGenerosDaChave10) {
    TRegistroAbate reg;
    reg.idLoteAbate = 1;
    BuscarFaixaIdade(reg, " 2 ");
    EXPECT_EQ(reg.idade.codigoFaixa, 2);
    EXPECT_EQ(reg.idade.idFaixa, 2);
    EXPECT_EQ(reg.idade.faixaInicial, 13);
    EXPECT_EQ(reg.idade.faixaFinal, 24);
    // Band 2 admits the young categories and the bull (no age rows): NOVILHO, NOVILHA, TOURO.
    EXPECT_EQ(ids(Q_Genero(1.0, "X")), (QList<double>{4, 2, 5}));
    EXPECT_EQ(ids(Q_Genero(1.0, "F")), (QList<double>{4}));
    EXPECT_EQ(ids(Q_Genero(1.0, "M")), (QList<double>{2, 5}));

    // Only the genders negotiated in the order when the company asks for it (order 1001: 1 and 4).
    admin("UPDATE VORTA_PEC.PARAMETROS SET ABATE_GENERO_NAO_NEGOCIADO = 0 WHERE CODIGO_EMPRESA = 1");
    EXPECT_EQ(ids(Q_Genero(1.0, "X")), (QList<double>{4}));
    admin("UPDATE VORTA_PEC.PARAMETROS SET ABATE_GENERO_NAO_NEGOCIADO = 1 WHERE CODIGO_EMPRESA = 1");

    // An adult band: BOI, VACA (active only), TOURO.
    BuscarFaixaIdade(reg, "3");
    EXPECT_EQ(ids(Q_Genero(1.0, "X")), (QList<double>{1, 5, 3}));

    // An unknown code empties the band and the list.
    BuscarFaixaIdade(reg, "abc");
    EXPECT_FALSE(reg.idade.codigoFaixa || reg.idade.idFaixa || reg.idade.faixaInicial);
    EXPECT_TRUE(Q_Genero(1.0, "X").isEmpty());
    BuscarFaixaIdade(reg, "9");
    EXPECT_EQ(reg.idade.codigoFaixa, 9);
    EXPECT_FALSE(reg.idade.idFaixa);
    EXPECT_TRUE(Q_Genero(1.0, "X").isEmpty());
}

TEST_F(AtributosTest, ChaveDosGenerosEPrivadaDaSessao) {
    AtualizarGenerosPermitidos(2.0);
    EXPECT_FALSE(Q_Genero(1.0, "X").isEmpty());
    // Rows of another session (the superuser here stands for another station) are not seen.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VORTA.CLAUSULA_IN WHERE CHAVE = 10"), 3);
    admin("INSERT INTO VORTA.CLAUSULA_IN (SESSAO, CHAVE, NUMERO) VALUES ('outra', 10, 1)");
    EXPECT_EQ(ids(Q_Genero(1.0, "X")), (QList<double>{4, 2, 5}));
}

TEST_F(AtributosTest, GeneroValidoParaIdade) {
    EXPECT_EQ(Q_ValidaIdadeGenero(1, 2), QList<double>{}); // BOI GORDO: adult bands only
    EXPECT_EQ(Q_ValidaIdadeGenero(1, 3), QList<double>{1});
    EXPECT_EQ(Q_ValidaIdadeGenero(2, 3), QList<double>{});
    EXPECT_EQ(Q_ValidaIdadeGenero(5, 1), QList<double>{5});
    EXPECT_EQ(Q_ValidaIdadeGenero(0, 0).size(), 5);
}

TEST_F(AtributosTest, ClassificacaoPesagemESexoDoGenero) {
    EXPECT_TRUE(ExisteClassificacaoPesagem(1, 1));
    EXPECT_FALSE(ExisteClassificacaoPesagem(2, 2));
    EXPECT_TRUE(SexoConfereComGenero(3.0, QStringLiteral("F")));
    EXPECT_FALSE(SexoConfereComGenero(3.0, QStringLiteral("M")));
    EXPECT_FALSE(SexoConfereComGenero(3.0, std::nullopt));
    EXPECT_TRUE(SexoConfereComGenero(999.0, QStringLiteral("M"))); // no row
}

TEST_F(AtributosTest, TotaisDasGtasEAbatidosPorSexo) {
    const LinhaGta g = Q_Gta(1);
    EXPECT_EQ(g.qtdMacho, 6);
    EXPECT_EQ(g.qtdFemea, 4);
    EXPECT_EQ(g.quantidadeDia, 10);
    EXPECT_EQ(g.faixas[4], 5); // FAIXA3_M
    EXPECT_EQ(g.faixas[6], 1); // FAIXA4_M
    EXPECT_EQ(g.faixas[3], 4); // FAIXA2_F

    TRegistroAbate reg;
    reg.idLoteAbate = 3;
    CarregarGta(reg);
    EXPECT_EQ(reg.Gta.qtdMacho, 12);
    EXPECT_EQ(reg.Gta.qtdFemea, 0);
    EXPECT_EQ(reg.Gta.qtdDIAGTA, 0);
    EXPECT_EQ(reg.Gta.faixa2_m, 12);
    // A lot without permits: zero heads, null bands.
    reg.idLoteAbate = 999;
    CarregarGta(reg);
    EXPECT_EQ(reg.Gta.qtdMacho, 0);
    EXPECT_FALSE(reg.Gta.faixa1_m);

    auto a = Q_FaixaAnimaisAbatidos(1.0);
    EXPECT_EQ(a.macho, 2);
    EXPECT_EQ(a.femea, 0);
    registrar(1, 3, "X", 1, 0, "SEXO", "'F'");
    EXPECT_EQ(Q_FaixaAnimaisAbatidos(1.0).femea, 1);
    EXPECT_EQ(Q_FaixaAnimaisAbatidos(999.0).macho, 0);
}

TEST_F(AtributosTest, MotivoDoDestino) {
    struct Caso {
        const char *motivo, *destino;
        bool existe;
        Nullable<double> desclassifica;
    };
    const Caso casos[] = {{"I#D.I.A.", "UE", true, 1.0},           {"HEMATOMA", "UE", true, 0.0},
                          {"S#D.I.A.", "CHN", true, 0.0},          {"S#D.I.A.", "MI", false, std::nullopt},
                          {"MIIASE", "UE", false, std::nullopt}, // inactive motive
                          {"NAOEXISTE", "UE", false, std::nullopt}};
    for (const Caso& c : casos) {
        const Regras::RespostaMotivo r = Q_MotivoDesclassifica(c.motivo, c.destino);
        EXPECT_EQ(r.existe, c.existe) << c.motivo << c.destino;
        EXPECT_EQ(r.desclassifica, c.desclassifica) << c.motivo << c.destino;
    }
    admin("UPDATE VORTA_PEC.DESTINO_ABATE SET TIPO_DESTINO = 'X' WHERE SIGLA = 'UE'");
    EXPECT_FALSE(Q_MotivoDesclassifica("I#D.I.A.", "UE").existe);
}

TEST_F(AtributosTest, ValidacaoDosMotivosDoLote) {
    TRegistroAbate reg;
    TAnomalia& a = reg.anomalias;
    a.DIA.siglaMotivo = "B#D.I.A.";
    a.sexo.siglaMotivo = "S#D.I.A.";
    a.idade.siglaMotivo = "I#D.I.A.";
    a.raca.siglaMotivo = "R#D.I.A.";
    a.sexoRecebimento.siglaMotivo = "S#RECEB";
    CopiarLote(reg, *Q_RecarregarLote(2)); // CHN
    CarregarValidacaoMotivos(reg);
    EXPECT_TRUE(a.DIA.validar);
    EXPECT_FALSE(a.sexo.validar);
    EXPECT_TRUE(a.idade.validar);
    EXPECT_FALSE(a.raca.validar);
    EXPECT_FALSE(a.sexoRecebimento.validar); // CHN does not list it
    EXPECT_TRUE(a.cronologia.validar);
    EXPECT_EQ(a.formaClassificacao, "DIA");

    CopiarLote(reg, *Q_RecarregarLote(3)); // MI enforces nothing
    CarregarValidacaoMotivos(reg);
    EXPECT_FALSE(a.DIA.validar || a.sexo.validar || a.idade.validar || a.cronologia.validar);
    EXPECT_EQ(a.formaClassificacao, "GTA");
}

TEST_F(AtributosTest, ListasELinhaDeAbate) {
    const auto racas = Q_Raca();
    ASSERT_EQ(racas.size(), 7);
    EXPECT_EQ(racas[0].descricao, "ANGUS");
    EXPECT_EQ(racas[0].codigoRaca, 2);
    EXPECT_EQ(Q_Tipificacao().size(), 5); // the inactive one is left out
    EXPECT_EQ(Q_Qualidade().size(), 5);
    const auto motivos = Q_MotivoDesclassificacao();
    ASSERT_EQ(motivos.size(), 6);
    for (const auto& m : motivos)
        EXPECT_LE(m.descricao.size(), 20);
    EXPECT_NE(std::find_if(motivos.begin(), motivos.end(),
                           [](const LinhaMotivo& m) { return m.sigla == "CONTUSAO"; }),
              motivos.end());

    EXPECT_EQ(Q_LinhaAbate(6), 2);
    EXPECT_EQ(Q_LinhaAbate(5), 1); // no line of its own: the default one
    EXPECT_EQ(Q_LinhaAbate(0), 1);
    TRegistroAbate reg;
    reg.idLinhaAbate = 7;
    reg.raca.idRaca = 6;
    BuscarLinhaAbate(reg);
    EXPECT_EQ(reg.idLinhaAbate, 2);
    admin("UPDATE VORTA_PEC.LINHA_ABATE SET PADRAO = 0");
    reg.raca.idRaca = 5;
    BuscarLinhaAbate(reg);
    EXPECT_EQ(reg.idLinhaAbate, 2); // nothing found: kept
}

} // namespace
