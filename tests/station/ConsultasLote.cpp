#include "station/ConsultasLote.h"
#include "ConsultasSuporte.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasComum.h"

#include <gtest/gtest.h>

using namespace Consultas;

namespace {

using LoteTest = ConsultasTest;

TEST_F(LoteTest, PesquisaListaOsLotesDoDiaDaEmpresa) {
    const QList<LinhaLote> lotes = Q_PesquisaLote(1, hoje);
    ASSERT_EQ(lotes.size(), 4);
    QList<double> numeros;
    for (const LinhaLote& l : lotes)
        numeros << l.numeroLote.value_or(0);
    EXPECT_EQ(numeros, (QList<double>{101, 102, 103, 104}));

    const LinhaLote& l101 = lotes[0];
    EXPECT_EQ(l101.idLoteAbate, 1);
    EXPECT_EQ(l101.idOrdemCompraGado, 1001);
    EXPECT_EQ(l101.sequenciaLote, 1);
    EXPECT_EQ(l101.quantidadeCabecas, 10);
    EXPECT_EQ(l101.quantidadeCabecasAbatidas, 2);
    EXPECT_EQ(l101.qtdeMacho, 6);
    EXPECT_EQ(l101.qtdeFemea, 4);
    EXPECT_EQ(l101.siglaDestino, QStringLiteral("UE"));
    EXPECT_EQ(l101.siglaDestinoRebaixada, QStringLiteral("UE"));
    EXPECT_EQ(l101.exigenciaCronologia, 1);
    EXPECT_EQ(l101.mesMaximoCronologia, 30);
    EXPECT_EQ(l101.motivoDesclassCronologia, QStringLiteral("CRONOL"));
    EXPECT_EQ(l101.imprimirEtiquetaCouro, 1);
    EXPECT_EQ(l101.descricaoRastreado, "RASTR.");
    EXPECT_EQ(l101.curral, QStringLiteral("C-01, C-02"));
    EXPECT_TRUE(l101.pecuarista && !l101.pecuarista->isEmpty());
    EXPECT_TRUE(l101.procedencia && !l101.procedencia->isEmpty());
    EXPECT_EQ(l101.quantidadeEspecie, 2);
    EXPECT_TRUE(l101.especie && !l101.especie->isEmpty());

    EXPECT_EQ(lotes[1].imprimirEtiquetaCouro, 0); // the order does not ask for it
    EXPECT_EQ(lotes[2].descricaoRastreado, "");
    EXPECT_TRUE(lotes[2].pecuarista.has_value()); // no owner: the agent's name
    // Lot 104: a permit anomaly its destination enforces moves it from UE to CHN.
    EXPECT_EQ(lotes[3].siglaDestino, QStringLiteral("UE"));
    EXPECT_EQ(lotes[3].siglaDestinoRebaixada, QStringLiteral("CHN"));

    // Another date, another company: their own lots only.
    EXPECT_TRUE(Q_PesquisaLote(1, hoje.addDays(5)).isEmpty());
    ASSERT_EQ(Q_PesquisaLote(2, hoje).size(), 1);
    EXPECT_EQ(Q_PesquisaLote(2, hoje)[0].numeroLote, 201);
}

TEST_F(LoteTest, CopiaOLoteNoRegistro) {
    TRegistroAbate reg;
    CopiarLote(reg, Q_PesquisaLote(1, hoje)[3]);
    EXPECT_EQ(reg.idLoteAbate, 4);
    EXPECT_EQ(reg.numeroLoteAbate, 104);
    EXPECT_EQ(reg.quantidadeCbLote, 6);
    EXPECT_EQ(reg.quantidadeCbAbatidaLote, 0);
    EXPECT_EQ(reg.sequenciaLote, 4);
    // The station works with the downgraded destination.
    EXPECT_EQ(reg.destino.siglaDestinoAbate, QStringLiteral("CHN"));
    EXPECT_EQ(reg.destino.siglaDestinoRebaixada, QStringLiteral("CHN"));
    EXPECT_EQ(reg.qtdeMachoRecebimento, 3);
    EXPECT_EQ(reg.qtdeFemeaRecebimento, 3);
    EXPECT_EQ(reg.ImprimirEtiquetaCouro, 1);
}

TEST_F(LoteTest, EscalaSegueOsBlocosDeSequencia) {
    TParametros p = parametrosDemo();
    // Sequences 1 and 2 are registered: the next (3) is in lot 101 (1–10).
    Nullable<LinhaLote> l = SelecionarLoteEscala(p, hoje);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->numeroLote, 101);
    EXPECT_EQ(Q_LoteEscala(1, hoje, 1).sequenciaLida, 3);

    // Twelve registered: 13 belongs to lot 102 (11–18).
    for (int s = 3; s <= 12; ++s)
        registrar(s <= 10 ? 1 : 2, s);
    l = SelecionarLoteEscala(p, hoje);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->numeroLote, 102);
    EXPECT_EQ(l->quantidadeCabecasAbatidas, 2);

    // Another company's registrations count only when sequences run across companies.
    registrar(5, 30, QString(), 2);
    EXPECT_EQ(SelecionarLoteEscala(p, hoje)->numeroLote, 102);
    p.tipo_sequencia_abate = QStringLiteral("G");
    EXPECT_EQ(SelecionarLoteEscala(p, hoje)->numeroLote, 104); // 31 falls in lot 104 (31–36)
}

TEST_F(LoteTest, EscalaSemLoteQuandoODiaAcabou) {
    for (int s = 3; s <= 36; ++s)
        registrar(1, s);
    EXPECT_FALSE(SelecionarLoteEscala(parametrosDemo(), hoje));
    EXPECT_FALSE(SelecionarLoteEscala(parametrosDemo(), hoje.addDays(1)));
}

TEST_F(LoteTest, RecarregarContaRegistrosDeTodasAsDatas) {
    registrar(1, 9, QString(), 1, 1);
    const Nullable<LinhaLote> l = Q_RecarregarLote(1);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->quantidadeCabecasAbatidas, 3);
    EXPECT_EQ(l->quantidadeCabecas, 10);
    EXPECT_EQ(l->sequenciaLote, 1);
    EXPECT_FALSE(Q_RecarregarLote(999));
}

TEST_F(LoteTest, SiglasDoDestinoDoLote) {
    TSiglaRastreabilidade s;
    s.NR = "ANTERIOR";
    s.SB_EX = "ANT-EX";
    // CHN names only SB: the others keep what they had.
    CarregarSiglasRastreabilidade(s, 2.0);
    EXPECT_EQ(s.SB, "SB");
    EXPECT_EQ(s.NR, "ANTERIOR");
    EXPECT_EQ(s.SB_EX, "ANT-EX");
    // MI names none: defaults.
    CarregarSiglasRastreabilidade(s, 3.0);
    EXPECT_EQ(s.NR, "NR");
    EXPECT_EQ(s.SB_EX, "SB-EX");
    admin(
        "UPDATE VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE SET IDENTIFICACAO_SIGLA = 'SBX' WHERE SIGLA = 'SB-EX'");
    CarregarSiglasRastreabilidade(s, 1.0);
    EXPECT_EQ(s.SB_EX, "SBX");
}

TEST_F(LoteTest, SequenciaGlobalEPorLote) {
    TParametros p = parametrosDemo();
    TRegistroAbate reg;
    reg.idLoteAbate = 2;
    // Global, per company: the day's highest of company 1 (2) + 1.
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje), 3);
    EXPECT_EQ(reg.sequenciaAbate, 3);
    registrar(5, 7, QString(), 2);
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje), 3);
    p.tipo_sequencia_abate = QStringLiteral("G"); // across companies
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje), 8);
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje.addDays(-10)), 1);

    // Per lot: lot 102 starts at 11 (lot 101 has 10 heads), then follows its own registrations.
    p.tipo_sequencia_abate = QStringLiteral("E");
    p.buscaSequenciaRastreabilidade = 1;
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje), 11);
    registrar(2, 13);
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje), 14);
    reg.idLoteAbate = 1;
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje), 3);
    // Yesterday's lot is not among today's orders: 0.
    reg.idLoteAbate = 9;
    EXPECT_EQ(CalcularSequenciaAbate(reg, p, hoje), 0);
}

TEST_F(LoteTest, Pais5860IdentificaPelaSequencia) {
    TRegistroAbate reg;
    reg.idLoteAbate = 1;
    reg.numeroBrinco = "105500123400058";
    CalcularSequenciaAbate(reg, parametrosDemo(), hoje);
    EXPECT_EQ(reg.numeroBrinco, QStringLiteral("105500123400058"));
    admin("UPDATE VORTA.CONFIG_VORTA SET CODIGO_PAIS_EMPRESA = 5860");
    CalcularSequenciaAbate(reg, parametrosDemo(), hoje);
    EXPECT_EQ(reg.numeroBrinco, QStringLiteral("3"));
}

TEST_F(LoteTest, SequenciasGeradasMaisNovaPrimeiro) {
    registrar(3, 3, "NR");
    const QList<LinhaSequenciaGerada> g = Q_SequenciasGeradas(hoje, 1);
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0].sequenciaAbate, 3);
    EXPECT_EQ(g[0].numeroLote, 3); // the lot's schedule sequence
    EXPECT_EQ(g[0].sigla, "MI");
    EXPECT_EQ(g[1].idRegistroAbate, 5);
    EXPECT_EQ(g[1].numeroBrinco, QStringLiteral("105500123400025"));
    EXPECT_EQ(g[1].sigla, "UE");
    EXPECT_EQ(g[1].idadeDescricao, QStringLiteral("25 A 36 MESES"));
    EXPECT_EQ(g[1].sexo, QStringLiteral("M"));
    EXPECT_EQ(g[2].idRegistroAbate, 4);
    EXPECT_TRUE(Q_SequenciasGeradas(hoje, 2).isEmpty());
}

TEST_F(LoteTest, SequenciasGeradasDesdeAUltimaMostrada) {
    registrar(3, 3, "NR");
    const QList<LinhaSequenciaGerada> g = Q_SequenciasGeradas(hoje, 1);
    ASSERT_EQ(g.size(), 3);
    struct Caso {
        double desde;
        int novas;
    };
    for (const Caso& c : {Caso{0, 3}, Caso{*g[1].idRegistroAbate, 1}, Caso{*g[0].idRegistroAbate, 0}}) {
        const SequenciasNovas n = Q_SequenciasGeradasDesde(hoje, 1, c.desde);
        EXPECT_EQ(n.total, 3) << c.desde;
        ASSERT_EQ(n.linhas.size(), c.novas) << c.desde;
        for (int i = 0; i < c.novas; ++i) {
            EXPECT_EQ(n.linhas[i].idRegistroAbate, g[i].idRegistroAbate);
            EXPECT_EQ(n.linhas[i].sigla, g[i].sigla);
            EXPECT_EQ(n.linhas[i].idadeDescricao, g[i].idadeDescricao);
        }
    }
    const SequenciasNovas outra = Q_SequenciasGeradasDesde(hoje, 2, 0);
    EXPECT_EQ(outra.total, 0);
    EXPECT_TRUE(outra.linhas.isEmpty());
}

TEST_F(LoteTest, CarimbosDosVeiculosDoLote) {
    const QList<LinhaCarimbo> c = Q_Carimbo(1);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].carimboRecepcao, "CR-0412");
    EXPECT_EQ(c[0].idRecebimentoGado, 1);
    EXPECT_EQ(c[1].carimboRecepcao, "CR-0415");
    EXPECT_EQ(c[1].idRecebimentoGado, 2);
    EXPECT_EQ(c[1].idLoteAbate, 1);
    // Two loads of the same truck show its stamp once, with the smaller reception.
    admin("UPDATE VORTA_PEC.RECEBIMENTO_GADO SET EQUIPAMENTO_CODIGO = 1 WHERE ID_RECEBIMENTO_GADO = 2");
    const QList<LinhaCarimbo> um = Q_Carimbo(1);
    ASSERT_EQ(um.size(), 1);
    EXPECT_EQ(um[0].idRecebimentoGado, 1);
    EXPECT_TRUE(Q_Carimbo(999).isEmpty());
}

} // namespace

namespace {

// Every column of every row, as text, in the statement's order.
QStringList linhas(const QString& oracle, const QString& postgres, double empresa, const QDate& dia) {
    Query q(DBXConnection(), oracle);
    if (!postgres.isEmpty()) q.setPostgresSql(postgres);
    q.bind("EMPRESA", QString::number(qint64(empresa)));
    bindData(q, "DATA_ABATE", dia);
    q.exec();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList l;
        for (int c = 0; c < q.fieldCount(); ++c)
            l << q.fieldNames()[c] + '=' +
                     (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
        r << l.join('|');
    }
    return r;
}

} // namespace

// The lot list PostgreSQL runs gives what the plants' statement (one routine call per lot and
// column) gives: the demo plant, and lots that take each branch of the routines.
TEST_F(LoteTest, PesquisaLoteNoPostgresIgualAoTextoDasPlantas) {
    // 105: no pens, no destination, no owner (the agent's name); 106: two loads of different
    // producers and farms (one without a city), one pen taken from its item, a disqualifying
    // anomaly on a permit of its receptions and another permit attached to the lot; 107: an order
    // with an owner and items but no pens; a registration of 106 today and one of another day.
    admin("INSERT INTO VORTA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO) "
          "VALUES (9001, 1, 'SITIO SEM CIDADE')");
    admin("INSERT INTO VORTA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_ABATE, "
          "ID_ENTIDADE_ACESSOR, ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL, IMPRIMIR_ETIQUETA_COURO) "
          "VALUES "
          "(9005, 1, CURRENT_DATE, 2, NULL, NULL, NULL), (9006, 1, CURRENT_DATE, 2, 1, 9001, 1), "
          "(9007, 1, CURRENT_DATE, NULL, 3, 2, 0)");
    admin("INSERT INTO VORTA_PEC.ITEM_ORDEM_COMPRA_GADO (ID_ITEM_ORDEM_COMPRA_GADO, ID_ORDEM_COMPRA_GADO, "
          "ID_ESPECIE_GADO, QUANTIDADE) VALUES (9007, 9007, 1, 3), (9008, 9007, 3, 2)");
    admin("INSERT INTO VORTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, "
          "SEQUENCIA, "
          "ID_DESTINO_ABATE, RASTREADO) VALUES (9005, 9005, 105, CURRENT_DATE, 5, NULL, 0), "
          "(9006, 9006, 106, CURRENT_DATE, 6, 1, 1), (9007, 9007, 107, CURRENT_DATE, 6, 2, 1)");
    admin(
        "INSERT INTO VORTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, CODIGO_EMPRESA, ID_ORDEM_COMPRA_GADO, "
        "ID_ENTIDADE_PRODUTOR, ID_PROPRIEDADE_RURAL) VALUES (9006, 1, 9006, 2, 9001), (9016, 1, 9006, 3, 3)");
    admin("INSERT INTO VORTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, "
          "ID_ESPECIE_GADO, ID_CURRAL, QUANTIDADE) VALUES (9006, 9006, 1, 3, 4), (9016, 9016, 3, 5, 3), "
          "(9026, 9016, 2, 6, 2)");
    admin("INSERT INTO VORTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, "
          "ID_ITEM_RECEBIMENTO_GADO, ID_CURRAL, QUANTIDADE) VALUES (9006, 9006, 9006, 4, 4), "
          "(9016, 9006, 9016, NULL, 3), (9026, 9006, 9026, 4, 2)");
    admin("INSERT INTO VORTA_PEC.GTA (ID_GTA, NUMERO_GTA, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE) VALUES "
          "(9006, '900006', 9016, NULL), (9016, '900016', NULL, 9006)");
    admin("INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA_GTA (ID_HISTORICO_ANOMALIA_GTA, ID_GTA, "
          "MOTIVO_DESCLASSIFICACAO, DESCLASSIFICADO) VALUES (9006, 9006, 'ERAS-VENC', 1), "
          "(9016, 9016, 'ERAS-VENC', 0)");
    registrar(9006, 7, "NR");
    registrar(9006, 8, "NR", 1, 1);

    const QString oracle = Sql::Q_PesquisaLote(), postgres = Sql::Q_PesquisaLotePostgres();
    int comparados = 0;
    for (const auto& [empresa, dia] :
         {std::pair{1.0, hoje}, {2.0, hoje}, {1.0, hoje.addDays(-1)}, {1.0, hoje.addDays(5)}}) {
        const QStringList antes = linhas(oracle, QString(), empresa, dia);
        EXPECT_EQ(linhas(oracle, postgres, empresa, dia).join('\n').toStdString(),
                  antes.join('\n').toStdString())
            << empresa << ' ' << dia.toString().toStdString();
        comparados += int(antes.size());
    }
    EXPECT_GE(comparados, 8); // the cases above are among the rows compared
}
