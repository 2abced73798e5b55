// Runs of a lot on the dialogue model alone: the operator's keys and the readers' codes, what
// the screen would show and what the database holds afterwards.
#include "DialogoSuporte.h"

using Tela::Campo;
using Tela::Cor;

TEST_F(DialogoTest, AnAnimalFromLotToRegistrationWithoutAScreen) {
    DialogoEstacao& d = abrir();
    EXPECT_EQ(atalho(), 114);
    EXPECT_EQ(destacados(), QList<int>{114});
    EXPECT_FALSE(d.tela.confirmaHabilitado);

    escolherLote(0); // lot 101: 10 heads, 2 registered today
    EXPECT_EQ(dialogos.lotesMostrados, 1);
    EXPECT_EQ(d.tela.lote, "1");
    EXPECT_EQ(d.tela.quantidade, "2 - 10");
    EXPECT_EQ(d.tela.sequencia, "3");
    EXPECT_TRUE(d.tela.aguardandoBrinco);
    EXPECT_EQ(d.tela.carimbo.itens.size(), 2);

    op->leitorTeclado("0105500123400041");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(d.tela.brinco, "105500123400041");
    EXPECT_EQ(d.tela.sexo, "M");
    EXPECT_EQ(d.tela.idade, "3");
    EXPECT_EQ(d.tela.raca.texto().value_or(""), "NELORE");
    EXPECT_EQ(atalho(), 116);
    EXPECT_TRUE(d.tela.confirmaHabilitado);
    EXPECT_FALSE(d.tela.habilitadoCampo(Campo::Sexo));

    op->leitorTeclado("G1");
    op->f(10);
    EXPECT_EQ(d.tela.foco, Campo::Carimbo);
    op->digitar("CR-0415");
    EXPECT_EQ(d.tela.carimbo.texto().value_or(""), "CR-0415");
    op->enter();
    EXPECT_TRUE(d.KeyPreview);
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(etiquetas.chamadas.count("registro"), 1);
    EXPECT_EQ(valor("SELECT NUMERO_BRINCO || '|' || ID_DIA || '|' || SEXO || '|' || ID_RECEBIMENTO_GADO FROM "
                    "VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 3 AND DATA_ABATE = CURRENT_DATE")
                  .toString(),
              "105500123400041|104|M|2");
    EXPECT_EQ(d.tela.quantidade, "3 - 10");
    EXPECT_EQ(d.tela.sequencia, "4");
    EXPECT_EQ(d.tela.brinco, "?");
    EXPECT_EQ(destacados(), QList<int>{113});
    ASSERT_FALSE(d.tela.sequenciasGeradas.isEmpty());
    EXPECT_EQ(d.tela.sequenciasGeradas.first().numeroBrinco.value_or(""), "105500123400041");
}

// An animal without ear tag gets its attributes by codes; the next animal keeps
// them until its own tag brings the document's.
TEST_F(DialogoTest, MarkerAnimalThenATaggedOneKeepsAndThenReplacesTheAttributes) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    manual("SB 123456"); // "SB " + digits: the lot's no-tag marker, not a sex command
    EXPECT_EQ(d.tela.brinco, "SB");
    EXPECT_EQ(msg(), QStringLiteral("Animal Sem Brinco!"));
    EXPECT_EQ(corMsg(), Cor::Branco);
    EXPECT_TRUE(d.operacaoTela.leuBrinco);
    EXPECT_EQ(d.tela.sexo, "");
    EXPECT_TRUE(d.tela.vermelho.brinco); // UE enforces the document

    op->leitorTeclado("S1");
    EXPECT_EQ(d.tela.sexo, "M");
    op->leitorTeclado("I3");
    EXPECT_EQ(d.tela.idade, "3");
    EXPECT_EQ(d.RegistroAbate.idade.idFaixa.value_or(0), 3);
    op->leitorTeclado("R1");
    EXPECT_EQ(d.tela.raca.texto().value_or(""), "NELORE");
    op->leitorTeclado("G1");
    op->f(10);
    op->baixo();
    op->enter();
    op->leitorTeclado("900000"); // the reader's confirm code
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(
        valor(
            "SELECT NUMERO_BRINCO || '|' || COALESCE(ID_DIA, 0) || '|' || RESULTADO_CLASSIFICACAO || '|' || "
            "SEXO || '|' || ID_IDADE || '|' || ID_RACA FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
            "CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "SB|0|NR|M|3|1");
    // The lot's permits carry documents and UE disqualifies the marker: one history row.
    EXPECT_EQ(historico(3), "NE/SB/CAL");

    // Next animal: the attributes of the marker animal stay, only the tag is asked for.
    EXPECT_EQ(d.tela.brinco, "?");
    EXPECT_EQ(d.tela.sexo, "M");
    EXPECT_EQ(d.tela.idade, "3");
    EXPECT_EQ(d.tela.raca.texto().value_or(""), "NELORE");

    // A tagged animal brings its document's values: 40 months, band 4, beyond UE's chronology.
    op->leitorTeclado("105500123400058");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(d.tela.idade, "4");
    EXPECT_EQ(d.tela.idadeMeses, "40");
    op->f(12);
    EXPECT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE)"))) << msg().toStdString();
    EXPECT_EQ(
        valor(
            "SELECT NUMERO_BRINCO || '|' || ID_DIA || '|' || RESULTADO_CLASSIFICACAO || '|' || ID_IDADE FROM "
            "VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 4")
            .toString(),
        "105500123400058|105|NE|4");
    EXPECT_EQ(historico(4), "NE/CRONOL/CAL");
    // After a tagged animal the next one starts clean.
    EXPECT_EQ(d.tela.sexo, "");
    EXPECT_EQ(d.tela.idade, "");
}

TEST_F(DialogoTest, TheLastHeadClosesTheLotAndAFurtherTagIsRefused) {
    // Lot 104: 6 heads, 5 already registered today by another station.
    for (int s = 31; s <= 35; ++s)
        registrado(4, s, QStringLiteral("OUTRO%1").arg(s));
    DialogoEstacao& d = abrir();
    escolherLote(3);
    EXPECT_EQ(d.tela.lote, "4");
    EXPECT_EQ(d.tela.quantidade, "5 - 6");
    EXPECT_EQ(d.tela.destino, "CHN"); // UE fallen to CHN by the permit's anomaly
    EXPECT_EQ(d.tela.carimbo.itens.size(), 1);

    op->leitorTeclado("105500127800011");
    EXPECT_EQ(msg(), "Brinco OK");
    op->leitorTeclado("G1");
    op->f(10); // the only stamp is taken at once
    EXPECT_EQ(d.tela.carimbo.atual, 0);
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(corMsg(), Cor::Branco); // a clean animal, even when "LOTE ENCERRADO!" was red
    EXPECT_EQ(d.tela.quantidade, "6 - 6");
    EXPECT_EQ(contar("ID_LOTE_ABATE = 4 AND DATA_ABATE = CURRENT_DATE"), 6);

    op->leitorTeclado("105500127800029");
    EXPECT_EQ(msg(), "Lote Esgotado !");
    EXPECT_EQ(corMsg(), Cor::Vermelho);
    EXPECT_FALSE(d.tela.confirmaHabilitado);
    op->f(12);
    EXPECT_EQ(contar("ID_LOTE_ABATE = 4 AND DATA_ABATE = CURRENT_DATE"), 6);
}

// Keys in any order before and after the lot: messages and fields, never a write.
TEST_F(DialogoTest, KeysInAnyOrderOnlyGuideTheOperator) {
    DialogoEstacao& d = abrir();
    const int antes = contar("1 = 1");
    for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8,
                  Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12, Qt::Key_Escape})
        op->tecla(k);
    op->enter();
    op->digitar("a9 ");
    EXPECT_EQ(dialogos.lotesMostrados, 0);
    EXPECT_FALSE(d.operacaoTela.selecionouLoteAbate);
    op->f(12);
    EXPECT_EQ(msg(), QStringLiteral("Selecione o LOTE para poder CONFIRMAR!"));
    EXPECT_TRUE(d.tela.destacadoAtalho(114));
    op->f(2);
    EXPECT_EQ(msg(), QStringLiteral("Selecione o Lote para informar o Brinco!"));

    escolherLote(0);
    struct Caso {
        int f;
        QString mensagem;
        int atalho;
    } casos[] = {
        {6, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {7, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {8, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {1, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {11, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {5, QStringLiteral("É necessário LER O BRINCO antes !"), 116},
        {4, QStringLiteral("A Etiqueta será impressa ao CONFIRMAR com F12!"), 115},
        {12, QStringLiteral("Informe o BRINCO para poder CONFIRMAR!"), 113},
    };
    for (const Caso& c : casos) {
        op->f(c.f);
        EXPECT_EQ(msg(), c.mensagem) << c.f;
        EXPECT_EQ(atalho(), c.atalho) << c.f;
    }
    // F9 asks for the age first, on the technical line.
    op->f(9);
    EXPECT_EQ(tecnica(), QStringLiteral("É necessário informar a Idade antes !"));
    EXPECT_EQ(d.tela.mensagemTecnica.tamanho, 15);
    EXPECT_EQ(atalho(), 117);
    EXPECT_EQ(contar("1 = 1"), antes);
}

// A line of typed and read tags: each animal is stored as its own tag came in (MANUAL), and
// with the gender and stamp given for it; the previous animal's choices are not carried.
TEST_F(DialogoTest, EachAnimalStoresHowItsTagCameAndItsOwnStamp) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    auto completar = [&](const char* carimbo) {
        op->leitorTeclado("G1");
        op->f(10);
        op->digitar(carimbo);
        op->enter();
    };
    // 3: typed.
    op->f(2);
    op->digitar("105500123400058");
    op->enter();
    ASSERT_EQ(msg(), "Brinco OK");
    completar("CR-0415");
    op->f(12);
    ASSERT_EQ(msg(), QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE) - CRONOLOGIA"));

    // 4: read; the stamp list is empty again and nothing of the last animal is kept.
    op->leitorTeclado("105500123400041");
    ASSERT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(d.tela.carimbo.atual, -1);
    EXPECT_FALSE(d.RegistroAbate.id_recebimento_gado);
    EXPECT_EQ(d.tela.genero.atual, -1);
    op->leitorTeclado("G1");
    op->f(12);
    EXPECT_EQ(msg(), QStringLiteral("Informe o CARIMBO para poder CONFIRMAR!"));
    op->f(10);
    op->baixo();
    op->enter();
    const QString primeiro = d.tela.carimbo.texto().value_or("");
    ASSERT_NE(primeiro, "CR-0415");
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");

    // 5: typed after a read one.
    op->f(2);
    op->digitar("105500123400066");
    op->enter();
    completar("CR-0415");
    op->f(12);
    ASSERT_EQ(msg(), QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE) - CARENCIA"));

    // Without a document, after a gendered animal: no gender until one is given.
    op->leitorTeclado("105500199999999");
    ASSERT_EQ(msg(), QStringLiteral("D.I.A. Não Localizado!"));
    EXPECT_EQ(d.tela.genero.atual, -1);
    EXPECT_FALSE(d.RegistroAbate.especie.idEspecieGado);

    EXPECT_EQ(
        valor("SELECT STRING_AGG(R.SEQUENCIA_ABATE || ':' || R.MANUAL || ':' || E.CARIMBO_RECEPCAO, ' ' "
              "ORDER BY R.SEQUENCIA_ABATE) FROM VORTA_PEC.REGISTRO_ABATE R JOIN VORTA_PEC.RECEBIMENTO_GADO "
              "G ON G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO JOIN VORTA_FRO.EQUIPAMENTO E ON "
              "E.CODIGO_EQUIPAMENTO = G.EQUIPAMENTO_CODIGO WHERE R.DATA_ABATE = CURRENT_DATE AND "
              "R.SEQUENCIA_ABATE >= 3")
            .toString(),
        QStringLiteral("3:1:CR-0415 4:0:%1 5:1:CR-0415").arg(primeiro));
}
