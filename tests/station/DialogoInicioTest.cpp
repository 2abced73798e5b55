// Start-up, lot choice and the operator's boxes on the dialogue model.
#include "DialogoSuporte.h"

// Lists and counts are compared with queries on the same fresh database, so added demo rows do not
// break the test; the parameters and the reason codes are fixed values the demo data must keep.
TEST_F(DialogoTest, StartsWithTheDemoParametersAndWaitsForALot) {
    DialogoEstacao& d = abrir();
    // Demo company: label method "E" at point 1, classification panel, gender and stamp, grid.
    EXPECT_EQ(d.Parametros.metodoIdentificaAnimalAbate.value_or(""), "E");
    EXPECT_EQ(d.Parametros.pontoLeituraCracha.value_or(-1), 1);
    EXPECT_EQ(d.Parametros.defaultCompany.value_or(-1), 1);
    EXPECT_EQ(d.Parametros.estacao.value_or(""), "DEMO-ESTACAO");
    EXPECT_EQ(d.Parametros.portaImpressora, "TSPRN");
    EXPECT_EQ(d.tela.tituloCracha, "Etiqueta");
    // Label method "E" has no shortcut beside its title; method "C" shows "F4" there, as
    // NullColumnsReadAsTheirStatedDefaults checks.
    EXPECT_EQ(d.tela.atalhoCracha, "");
    EXPECT_TRUE(d.tela.impressoraVisivel);
    EXPECT_TRUE(d.tela.classificacaoVisivel);
    EXPECT_EQ(d.tela.arranjo, Tela::ArranjoGeneroCarimbo::Ambos);
    EXPECT_TRUE(d.tela.quadroSequencias);
    EXPECT_FALSE(d.tela.sequenciaSegundaVia);
    EXPECT_EQ(d.RegistroAbate.anomalias.DIA.siglaMotivo, "B#D.I.A.");
    EXPECT_EQ(d.RegistroAbate.anomalias.sexo.siglaMotivo, "S#D.I.A.");
    EXPECT_EQ(d.RegistroAbate.anomalias.idade.siglaMotivo, "I#D.I.A.");
    EXPECT_EQ(d.RegistroAbate.anomalias.raca.siglaMotivo, "R#D.I.A.");
    EXPECT_EQ(d.RegistroAbate.anomalias.sexoRecebimento.siglaMotivo, "S#RECEB");

    // The expected date is the database's CURRENT_DATE, not the workstation's clock, since
    // registrations are stored and searched by that date.
    EXPECT_EQ(d.dataAbate(), fresh->adminValue("SELECT CURRENT_DATE").toDate());
    // A null ATIVO counts as active here, so a reason is left out only when the column holds
    // something other than 1.
    const int motivos =
        fresh
            ->adminValue("SELECT COUNT(*) FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO WHERE VISIB_CALHA = 1 AND "
                         "COALESCE(ATIVO, 1) = 1")
            .toInt();
    // Without this guard an empty table would let the size comparison below pass while proving
    // nothing.
    EXPECT_GT(motivos, 0);
    // Read at show; the list itself is filled when the operator opens it.
    EXPECT_EQ(d.siglasMotivo.size(), motivos);
    EXPECT_TRUE(d.tela.motivos.isEmpty());
    EXPECT_EQ(d.tela.raca.itens.size(), fresh->adminValue("SELECT COUNT(*) FROM VORTA_PEC.RACA").toInt());
    EXPECT_EQ(d.tela.legendaIdade.size(), fresh->adminValue("SELECT COUNT(*) FROM VORTA_PEC.IDADE").toInt());
    // The legend runs by starting month: its first entry must be the band with the lowest
    // MESES_INICIO, written as code, dash, description.
    EXPECT_EQ(d.tela.legendaIdade.value(0),
              fresh
                  ->adminValue("SELECT CODIGO_IDADE || ' - ' || DESCRICAO FROM VORTA_PEC.IDADE ORDER BY "
                               "MESES_INICIO LIMIT 1")
                  .toString());
    // 114 is expected while a lot still has to be chosen; once one is selected and the tag is
    // awaited, the tests expect 113.
    EXPECT_EQ(atalho(), 114);
    EXPECT_EQ(d.tela.lote, "?");
}

TEST_F(DialogoTest, WithoutAParametersRowEveryParameterIsNullAndTheDefaultsHold) {
    // The row has to go before abrir(), because the parameters are read as the dialogue opens.
    fresh->admin("DELETE FROM VORTA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    DialogoEstacao& d = abrir();
    const TParametros& p = d.Parametros;
    EXPECT_FALSE(p.pontoLeituraCracha);
    EXPECT_FALSE(p.metodoIdentificaAnimalAbate);
    EXPECT_FALSE(p.idLayoutEtqIdentificaAbate);
    EXPECT_FALSE(p.modoDesclassificacaoRastreab);
    EXPECT_FALSE(p.utilizaSeqLoteAutomatica);
    EXPECT_FALSE(p.informa_genero_primeiro_ponto);
    EXPECT_FALSE(p.informar_veiculo_ponto1);
    EXPECT_FALSE(p.NaoAlteraClassifPontoAnt);
    EXPECT_FALSE(p.imprimir_etiqueta_couro_p1);
    // With no row at all both printer ports fall back to "TSPRN". A row whose hide port is null
    // gives an empty name instead, as the next test shows, so the two cases must not be merged.
    EXPECT_EQ(p.portaImpressora, "TSPRN");
    EXPECT_EQ(p.portaImpressoraCouro, "TSPRN");
    EXPECT_EQ(d.tela.tituloCracha, "Etiqueta");
    EXPECT_FALSE(d.tela.impressoraVisivel);
    EXPECT_FALSE(d.tela.classificacaoVisivel);
    EXPECT_FALSE(d.tela.linhaGeneroCarimbo);
    EXPECT_FALSE(d.tela.quadroSequencias);
    // The configuration values still come from CONFIG_VORTA.
    EXPECT_EQ(p.tipo_sequencia_abate.value_or(""), "E");
    EXPECT_FALSE(d.operacaoTela.selecionouLoteAbate);
}

TEST_F(DialogoTest, NullColumnsReadAsTheirStatedDefaults) {
    // Values are passed as SQL literals: NULL goes in bare, while the letter C below carries its
    // own quotes.
    parametro("NAO_ALTERA_CLASSIF_PONTO_ANT", "NULL");
    parametro("PORTA_IMPRESSAO_PONTO1_COURO", "NULL");
    parametro("IMPRIMIR_ETIQUETA_COURO_P1", "NULL");
    parametro("METODO_IDENTIFICA_ANIMAL_ABATE", "'C'");
    DialogoEstacao& d = abrir();
    // A null column of an existing row reads as a real 0, while a missing row leaves the parameter
    // without a value. The -1 fallback tells the two apart.
    EXPECT_EQ(d.Parametros.NaoAlteraClassifPontoAnt.value_or(-1), 0);
    EXPECT_FALSE(d.tela.classificacaoVisivel);
    EXPECT_EQ(d.Parametros.portaImpressoraCouro, "");
    EXPECT_EQ(d.Parametros.imprimir_etiqueta_couro_p1.value_or(-1), 0);
    EXPECT_EQ(d.tela.tituloCracha, QStringLiteral("Crachá"));
    EXPECT_EQ(d.tela.atalhoCracha, "F4");
    EXPECT_FALSE(d.tela.impressoraVisivel);
}

// Gender and stamp parameters decide the middle row.
TEST_F(DialogoTest, TheGenderAndStampParametersArrangeTheirRow) {
    using A = Tela::ArranjoGeneroCarimbo;
    // Each case is gender, stamp and the resulting arrangement. A null gender counts as off and 2
    // counts as on, so "2" with "1" gives Ambos just as "1" with "1" does.
    struct Caso {
        const char* genero;
        const char* carimbo;
        A arranjo;
    } casos[] = {{"1", "1", A::Ambos},  {"1", "0", A::SoGenero},  {"0", "1", A::SoCarimbo},
                 {"0", "0", A::Nenhum}, {"NULL", "0", A::Nenhum}, {"2", "1", A::Ambos}};
    for (const Caso& c : casos) {
        parametro("INFORMA_GENERO_PRIMEIRO_PONTO", c.genero);
        parametro("INFORMAR_VEICULO_PONTO1", c.carimbo);
        // Opened again on every pass, after both parameters are written, so that each case is read
        // at show.
        DialogoEstacao& d = abrir();
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.genero, c.carimbo).toStdString());
        EXPECT_EQ(d.tela.arranjo, c.arranjo);
        EXPECT_EQ(d.tela.linhaGeneroCarimbo, c.arranjo != A::Nenhum);
        // The two visibility flags are checked only when the row itself is shown; for Nenhum
        // nothing is asserted about them.
        if (c.arranjo != A::Nenhum) {
            EXPECT_EQ(d.tela.generoVisivel, c.arranjo != A::SoCarimbo);
            EXPECT_EQ(d.tela.carimboVisivel, c.arranjo != A::SoGenero);
        }
    }
}

TEST_F(DialogoTest, ScheduleModeTakesTheLotAtShowAndMovesOnWhenItsBlockEnds) {
    parametro("UTILIZA_SEQ_ESCALA_ABATE", "1");
    // Sequences 1 to 9 are taken today: the next, 10, is the last of lot 101's block (1-10).
    for (int s = 3; s <= 9; ++s)
        registrado(1, s, QStringLiteral("OUTRO%1").arg(s));
    DialogoEstacao& d = abrir();
    EXPECT_TRUE(d.operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(d.RegistroAbate.idLoteAbate.value_or(0), 1);
    EXPECT_EQ(msg(), QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."));
    // Registered against planned: nine of lot 101's ten animals are done, which leaves only
    // sequence 10.
    EXPECT_EQ(d.tela.quantidade, "9 - 10");
    EXPECT_EQ(d.tela.sequencia, "10");
    EXPECT_EQ(atalho(), 113);

    // This one registration fills the block. The animal is disqualified, yet it is still written
    // and uses up sequence 10, so the schedule advances.
    completarAnimal("105500123400058");
    op->f(12);
    EXPECT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE)"))) << msg().toStdString();
    EXPECT_EQ(contar("DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 10 AND ID_LOTE_ABATE = 1"), 1);
    // Sequence 11 belongs to lot 102 (11-18): the schedule moved on by itself.
    EXPECT_EQ(d.RegistroAbate.idLoteAbate.value_or(0), 2);
    EXPECT_EQ(d.tela.lote, "2");
    // Lot 102 spans 11 to 18, which makes 18 - 11 + 1 = 8 animals, none registered yet.
    EXPECT_EQ(d.tela.quantidade, "0 - 8");
    EXPECT_EQ(d.tela.sequencia, "11");
    EXPECT_FALSE(d.tela.etiquetaCouro);

    // F3 in this mode follows the schedule too: no lot dialog.
    op->f(3);
    EXPECT_EQ(msg(), QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."));
    EXPECT_EQ(d.RegistroAbate.idLoteAbate.value_or(0), 2);
    // The message alone would not prove that F3 skipped the choice; the count of lot dialogs shown
    // does.
    EXPECT_EQ(dialogos.lotesMostrados, 0);
}

TEST_F(DialogoTest, ScheduleModeAfterTheDaysLastLotSelectsNothing) {
    parametro("UTILIZA_SEQ_ESCALA_ABATE", "1");
    // Sequences 1 and 2 exist already, so these 34 rows fill the day up to 36 and the next number,
    // 37, falls after the last lot.
    for (int s = 3; s <= 36; ++s)
        registrado(4, s, QStringLiteral("OUTRO%1").arg(s));
    DialogoEstacao& d = abrir();
    EXPECT_FALSE(d.operacaoTela.selecionouLoteAbate);
    // Lot and quantity must hold no value at all, not zero, so nothing can be taken for a chosen
    // lot.
    EXPECT_FALSE(d.RegistroAbate.idLoteAbate);
    EXPECT_FALSE(d.RegistroAbate.quantidadeCbLote);
    EXPECT_FALSE(d.tela.etiquetaCouro);
    EXPECT_EQ(atalho(), 114);
    // A tag read while the lot is asked for is dropped, saying why; the "BC" command reaches the tag check.
    op->leitorTeclado("105500127800011");
    // The "?" placeholder shows that the refused tag never reached the screen field.
    EXPECT_EQ(d.tela.brinco, "?");
    EXPECT_EQ(msg(), QStringLiteral("Selecione o Lote para informar o Brinco!"));
    op->leitorTeclado("BC105500127800011");
    EXPECT_EQ(msg(), QStringLiteral("Selecione o Lote para informar o Brinco!"));
    EXPECT_EQ(corMsg(), Tela::Cor::Vermelho);
    // Whichever way the tag came in, no animal may count as read and Confirm must stay off.
    EXPECT_FALSE(d.operacaoTela.leuBrinco);
    EXPECT_FALSE(d.tela.confirmaHabilitado);
}

TEST_F(DialogoTest, TheLotDialogCancelledKeepsTheLotChosenBefore) {
    DialogoEstacao& d = abrir();
    // -1 cancels the scripted lot dialog; other values are positions in its list, from 0, so 1
    // picks the second lot.
    escolherLote(-1);
    EXPECT_EQ(dialogos.ultimosLotes.size(), 4); // company 1, today: lots 101 to 104
    // Cancelling with no earlier choice leaves nothing selected, unlike the cancel at the end,
    // which has lot 2 to keep.
    EXPECT_FALSE(d.operacaoTela.selecionouLoteAbate);
    escolherLote(1);
    EXPECT_EQ(d.tela.lote, "2");
    EXPECT_EQ(d.tela.destino, "CHN");
    // CHN defines only its SB marker; the others keep their defaults.
    EXPECT_EQ(d.SiglaRastreabilidade.SB, "SB");
    EXPECT_EQ(d.SiglaRastreabilidade.NR, "NR");
    escolherLote(-1);
    EXPECT_TRUE(d.operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(d.RegistroAbate.idLoteAbate.value_or(0), 2);
    EXPECT_EQ(d.tela.lote, "2");
}

TEST_F(DialogoTest, CtrlShiftDChangesTheSlaughterDateOrFallsBackToTheServersDate) {
    DialogoEstacao& d = abrir();
    // Taken before any change, as the reference for the fallback case.
    const QDate hoje = d.dataAbate();
    // The cases share one dialogue and depend on their order: the first sets 01/02/2026, then a
    // cancelled box and a blank answer must both keep it. 31/02/2026 is no real date, so the last
    // returns to the server's date; starting from a changed date is what makes that return
    // visible.
    struct Caso {
        Nullable<QString> resposta;
        QDate esperada;
    } casos[] = {
        {QStringLiteral("01/02/2026"), QDate(2026, 2, 1)},
        {std::nullopt, QDate(2026, 2, 1)},
        {QStringLiteral("   "), QDate(2026, 2, 1)},
        {QStringLiteral("31/02/2026"), hoje},
    };
    for (const Caso& c : casos) {
        // The answer is queued before the keys are pressed, because the input box takes it while
        // the key press is being handled.
        dialogos.entradas.push_back(c.resposta);
        op->tecla(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.dataAbate(), c.esperada) << c.resposta.value_or("(cancelled)").toStdString();
    }
    EXPECT_TRUE(dialogos.caixas.contains(QStringLiteral("Alteração Data Abate|Data Abate:")));
}
