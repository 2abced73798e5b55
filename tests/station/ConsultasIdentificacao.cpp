#include "station/ConsultasIdentificacao.h"
#include "ConsultasSuporte.h"

#include <gtest/gtest.h>

using namespace Consultas;

namespace {

using IdentificacaoTest = ConsultasTest;

// Short numbers: 16 characters → 10–15, 14 characters → 8–13, 15 characters → 10–15 (Q_SISBOV only).
TEST_F(IdentificacaoTest, NumeroCurtoPelasTresConsultas) {
    // 16 characters, not registered.
    auto l14 = Q_14Digitos("340004");
    ASSERT_TRUE(l14);
    EXPECT_EQ(l14->numeroDia, "0105500123400041");
    EXPECT_EQ(l14->qtdeData, 1);
    // 14 characters.
    ASSERT_TRUE(Q_14Digitos("234000"));
    EXPECT_EQ(Q_14Digitos("234000")->numeroDia, "10550012340003");
    // A 15-character number has no short number here.
    EXPECT_FALSE(Q_14Digitos("400058"));
    // ... but the day's lookup finds it by its characters 10–15.
    auto ls = Q_SISBOV(hoje, 1, "400058");
    ASSERT_TRUE(ls);
    EXPECT_EQ(ls->numeroDia, "105500123400058");
    EXPECT_EQ(ls->quantidade, 1);
    EXPECT_FALSE(Q_SISBOV(hoje, 2, "400058"));
    EXPECT_FALSE(Q_SISBOV(hoje.addDays(1), 1, "400058"));
    // Registered documents are no candidates (105500123400017 was slaughtered today).
    EXPECT_FALSE(Q_SISBOV(hoje, 1, "400017"));
    EXPECT_EQ(Q_SISBOVLote(1, "400058"), QStringLiteral("105500123400058"));
    EXPECT_FALSE(Q_SISBOVLote(2, "400058"));
}

TEST_F(IdentificacaoTest, NumeroCurtoAmbiguoSoNaUltimaData) {
    // A second unregistered 16-character document with the short number 340004, on an order of
    // an earlier date: the latest date still has one document.
    admin("INSERT INTO VORTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO) VALUES (950, '0999999993400049', 7, "
          "'M')");
    const auto buscas = BuscasNumeroCurto(hoje, 1, 1);
    auto r = Regras::NormalizarCodigoLido("340004", 113, {}, buscas);
    EXPECT_FALSE(r.abandonar);
    EXPECT_EQ(r.codigo, "105500123400041"); // 16 characters starting with 0: its last 15

    // Now on today's order too: ambiguous, the reading is dropped.
    admin("UPDATE VORTA_PEC.DIA SET ID_GTA = 1 WHERE ID_DIA = 950");
    EXPECT_EQ(Q_14Digitos("340004")->qtdeData, 2);
    r = Regras::NormalizarCodigoLido("340004", 113, {}, buscas);
    EXPECT_TRUE(r.abandonar);

    // Found nowhere: the six characters stay.
    EXPECT_EQ(Regras::NormalizarCodigoLido("777777", 113, {}, buscas).codigo, "777777");
}

TEST_F(IdentificacaoTest, DocumentoDoBrincoNoLote) {
    auto d = Q_VerificaDia(1, "105500123400058");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->idDia, 105);
    EXPECT_EQ(d->sexo, QStringLiteral("M"));
    EXPECT_EQ(d->idadeMeses, 40);
    EXPECT_EQ(d->idRaca, 1);
    EXPECT_EQ(d->descricaoRaca, QStringLiteral("NELORE"));
    // By its ending, and by characters 10–15 of a 16-character number.
    EXPECT_EQ(Q_VerificaDia(1, "400058")->idDia, 105);
    EXPECT_EQ(Q_VerificaDia(1, "340004")->idDia, 104);
    // Months from the birth date when the document has none (18 months and some days).
    EXPECT_EQ(Q_VerificaDia(1, "105500123400090")->idadeMeses, 18);
    // A document of another lot, and text that would be a pattern, find nothing.
    EXPECT_FALSE(Q_VerificaDia(1, "105500125600013"));
    EXPECT_FALSE(Q_VerificaDia(1, "%"));
    EXPECT_FALSE(Q_VerificaDia(1, "_00058"));
    EXPECT_FALSE(Q_VerificaDia(1, "' OR '1'='1"));
    EXPECT_FALSE(Q_VerificaDia(1, QString(500, '9')));

    // Permits attached to the lot directly.
    admin("UPDATE VORTA_PEC.PARAMETROS SET CADASTRAR_GTA_LOTE_ABATE = 1 WHERE CODIGO_EMPRESA = 1");
    EXPECT_FALSE(Q_VerificaDia(1, "105500123400058"));
    admin("UPDATE VORTA_PEC.GTA SET ID_LOTE_ABATE = 1 WHERE ID_GTA = 1");
    EXPECT_EQ(Q_VerificaDia(1, "105500123400058")->idDia, 105);
}

TEST_F(IdentificacaoTest, VariosDocumentosComOMesmoFinalPreferemONumeroExato) {
    admin("INSERT INTO VORTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO) VALUES (951, '9105500123400058', 1, "
          "'F')");
    EXPECT_EQ(Q_VerificaDia(1, "105500123400058")->idDia, 105);
    EXPECT_EQ(Q_VerificaDia(1, "9105500123400058")->idDia, 951);
}

TEST_F(IdentificacaoTest, AplicaDocumentoNoRegistro) {
    TRegistroAbate reg;
    AplicarDocumento(reg, Q_VerificaDia(1, "105500123400074"));
    EXPECT_EQ(reg.DIA.idDIA, 107);
    EXPECT_EQ(reg.DIA.sexo.value, QStringLiteral("F"));
    EXPECT_EQ(reg.DIA.idade.meses, 20);
    EXPECT_EQ(reg.DIA.Raca.idRaca, 2);
    AplicarDocumento(reg, std::nullopt);
    EXPECT_FALSE(reg.DIA.idDIA || reg.DIA.sexo.value || reg.DIA.idade.meses || reg.DIA.Raca.idRaca ||
                 reg.DIA.Raca.descricao);
}

TEST_F(IdentificacaoTest, RepeticaoPorDocumentoEPorBrinco) {
    EXPECT_TRUE(Q_RegistroAbateDia(hoje, 101));
    EXPECT_FALSE(Q_RegistroAbateDia(hoje, 105));
    EXPECT_FALSE(Q_RegistroAbateDia(hoje.addDays(1), 101)); // another date is no repeat

    const TSiglaRastreabilidade padrao;
    registrar(3, 3, "XYZ123");
    EXPECT_TRUE(Q_RegistroAbateBrinco(hoje, "XYZ123", 3, padrao));
    EXPECT_FALSE(Q_RegistroAbateBrinco(hoje, "XYZ123", 1, padrao));
    EXPECT_FALSE(Q_RegistroAbateBrinco(hoje.addDays(-1), "XYZ123", 3, padrao));

    // Markers repeat freely: those the destination defines (UE) and, in a lot whose destination
    // defines none (MI), the station's own.
    registrar(1, 4, "NR");
    registrar(3, 5, "SB");
    EXPECT_FALSE(Q_RegistroAbateBrinco(hoje, "NR", 1, padrao));
    EXPECT_FALSE(Q_RegistroAbateBrinco(hoje, "SB", 3, padrao));
    TSiglaRastreabilidade outras;
    outras.SB = "SEMB";
    EXPECT_TRUE(Q_RegistroAbateBrinco(hoje, "SB", 3, outras));
}

TEST_F(IdentificacaoTest, DesclassificacaoPreAbate) {
    // Withdrawal period of document 106, enforced by UE.
    auto d = Q_Desclassificacao(1, 106, "UE");
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].motivo, "CARENCIA");
    EXPECT_EQ(d[0].resultadoClassificacao, "NE");
    EXPECT_EQ(d[0].qtdeLinhas, 1);
    EXPECT_EQ(d[0].descricao, "ANIMAL EM PERÍODO DE CARÊNCIA DE MEDICAMENTO");
    EXPECT_EQ(d[0].motivosAb, "CARENCIA");
    // MI does not disqualify it; a history row that does not disqualify is ignored.
    EXPECT_TRUE(Q_Desclassificacao(1, 106, "MI").isEmpty());
    EXPECT_TRUE(Q_Desclassificacao(1, 107, "UE").isEmpty());
    // The permit's anomaly of lot 104 reaches its documents, only within that lot.
    auto g = Q_Desclassificacao(4, 401, "UE");
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0].motivo, "ERAS-VENC");
    EXPECT_TRUE(Q_Desclassificacao(1, 401, "UE").isEmpty());

    // Both kinds and a repeated motive: one row per motive and result, every description joined.
    admin("INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA_DIA (ID_DIA, MOTIVO_DESCLASSIFICACAO, "
          "RESULTADO_CLASSIFICACAO, "
          "DESCLASSIFICADO) VALUES (401, 'CARENCIA', 'NE', 1), (401, 'CARENCIA', 'NE', 1)");
    auto ambos = Q_Desclassificacao(4, 401, "UE");
    ASSERT_EQ(ambos.size(), 2);
    EXPECT_EQ(ambos[0].motivo, "ERAS-VENC");
    EXPECT_EQ(ambos[1].motivo, "CARENCIA");
    EXPECT_EQ(ambos[0].qtdeLinhas, 3);
    EXPECT_EQ(ambos[0].descricao.size(), 100);
    EXPECT_TRUE(ambos[0].descricao.startsWith("PROPRIEDADE COM HABILITAÇÃO ERAS VENCIDA,ANIMAL EM"));
    EXPECT_EQ(ambos[1].descricao, ambos[0].descricao);
    EXPECT_EQ(ambos[0].motivosAb, "ERAS-VENC,CARENCIA,CARENCIA");
}

TEST_F(IdentificacaoTest, RegistroDeCurral) {
    auto c = Q_VerificaDiaCurral(1, "10550012340003");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->sexo, QStringLiteral("M"));
    EXPECT_EQ(c->idIdade, 4);
    EXPECT_EQ(c->codigoIdade, 4);
    EXPECT_EQ(c->idadeMeses, 38);
    EXPECT_EQ(c->idRaca, 3);
    EXPECT_EQ(c->descricaoRaca, QStringLiteral("CRUZAMENTO INDUSTRIAL"));
    EXPECT_FALSE(Q_VerificaDiaCurral(2, "10550012340003"));
    EXPECT_FALSE(Q_VerificaDiaCurral(1, "105500123400058"));
}

TEST_F(IdentificacaoTest, CrachaERfid) {
    EXPECT_TRUE(Q_VerificaCracha("0001", hoje));
    EXPECT_FALSE(Q_VerificaCracha("0001", hoje.addDays(3)));
    EXPECT_FALSE(Q_VerificaCracha("0099", hoje));
    EXPECT_FALSE(Q_VerificaCracha("' OR 1=1 --", hoje));

    registrar(1, 4, "X", 1, 0, "TAG_RFID", "'982000123456789'");
    EXPECT_TRUE(Q_VerificaIdentificadorRFIDLote(1.0, QStringLiteral("982000123456789")));
    EXPECT_FALSE(Q_VerificaIdentificadorRFIDLote(2.0, QStringLiteral("982000123456789")));
    EXPECT_FALSE(Q_VerificaIdentificadorRFIDLote(1.0, std::nullopt));
    EXPECT_FALSE(Q_VerificaIdentificadorRFIDLote(std::nullopt, QStringLiteral("982000123456789")));
}

} // namespace

namespace {
// A tag without document in lot 101, looked for in the day's other lots and on other days.
TEST_F(IdentificacaoTest, BrincoEmOutroLoteDoDia) {
    // Lot 102 (id 2, second of the day) holds document 201.
    auto l = Q_BrincoOutroLote(hoje, 1, 1, "105500125600013");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->numeroLote, 102);
    EXPECT_EQ(l->sequenciaLote, 2);
    EXPECT_FALSE(l->abatido);
    // Its short number and, for a 16-character document, the 15 characters a reading keeps.
    EXPECT_EQ(Q_BrincoOutroLote(hoje, 1, 1, "600013").value_or(Regras::BrincoOutroLote{}).numeroLote, 102);
    EXPECT_EQ(Q_BrincoOutroLote(hoje, 1, 1, "105500127800060").value_or(Regras::BrincoOutroLote{}).numeroLote,
              104);
    // Registered today in its lot: said so.
    admin("INSERT INTO VORTA_PEC.REGISTRO_ABATE (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, SEQUENCIA_ABATE, "
          "NUMERO_BRINCO, ID_DIA) VALUES (CURRENT_DATE, 1, 2, 50, '105500125600013', 201)");
    EXPECT_TRUE(Q_BrincoOutroLote(hoje, 1, 1, "105500125600013")->abatido);
    // Not from the lot being read, another company, another date, or a number nobody has.
    EXPECT_FALSE(Q_BrincoOutroLote(hoje, 1, 2, "105500125600013"));
    EXPECT_FALSE(Q_BrincoOutroLote(hoje, 2, 1, "105500125600013"));
    EXPECT_FALSE(Q_BrincoOutroLote(hoje.addDays(1), 1, 1, "105500125600013"));
    EXPECT_FALSE(Q_BrincoOutroLote(hoje, 1, 1, "105500199999999"));
    // Yesterday's lot 98 is not one of today's.
    EXPECT_FALSE(Q_BrincoOutroLote(hoje, 1, 1, "105500119900018"));
}

TEST_F(IdentificacaoTest, BrincoAbatidoEmOutroDia) {
    // Yesterday's lot 98: 105500119900034 was its third animal.
    auto d = Q_BrincoOutroDia(hoje, "105500119900034");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->dataAbate, hoje.addDays(-1));
    EXPECT_EQ(d->numeroLote.value_or(0), 98);
    EXPECT_EQ(d->sequenciaAbate.value_or(0), 3);
    // By its document when the registration kept another text (a short number read).
    admin("UPDATE VORTA_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = '900034' WHERE ID_REGISTRO_ABATE = 3");
    EXPECT_EQ(Q_BrincoOutroDia(hoje, "105500119900034").value_or(Regras::BrincoOutroDia{}).sequenciaAbate, 3);
    // A tag without document registered on another day, by its number.
    registrar(9, 7, "105500188888888", 1, 5);
    EXPECT_EQ(Q_BrincoOutroDia(hoje, "105500188888888").value_or(Regras::BrincoOutroDia{}).dataAbate,
              hoje.addDays(-5));
    // Today's registrations are the repeat check's, not this one's.
    EXPECT_FALSE(Q_BrincoOutroDia(hoje, "105500123400017"));
    EXPECT_FALSE(Q_BrincoOutroDia(hoje, "105500199999999"));
}
} // namespace
