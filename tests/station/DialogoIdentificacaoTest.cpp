// Identification on the dialogue model: short numbers, the pen registration, RFID.
#include "DialogoSuporte.h"
#include "RelogioDeTeste.h"
#include "module/Versao.h"

TEST_F(DialogoTest, AnAmbiguousShortNumberAbandonsTheReadingAndAUniqueOneFindsTheDocument) {
    fresh->admin("INSERT INTO VORTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, IDADE_MESES, ID_RACA) VALUES "
                 "(9001, '0105500199912345', 1, 'M', 30, 1), (9002, '0105500299912345', 1, 'M', 31, 1)");
    DialogoEstacao& d = abrir();
    escolherLote(0);
    op->leitorTeclado("991234");
    ASSERT_EQ(dialogos.avisos.size(), 1);
    EXPECT_TRUE(dialogos.avisos.first().contains(QStringLiteral("Operação não permitida!")));
    EXPECT_TRUE(dialogos.avisos.first().contains(QStringLiteral("Informe o brinco inteiro.")));
    EXPECT_EQ(d.tela.brinco, "?");
    EXPECT_FALSE(d.operacaoTela.leuBrinco);
    EXPECT_EQ(msg(), "");
    EXPECT_EQ(atalho(), 113);

    fresh->admin("DELETE FROM VORTA_PEC.DIA WHERE ID_DIA = 9002");
    op->leitorTeclado("991234");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(d.tela.brinco, "105500199912345");
    EXPECT_EQ(d.RegistroAbate.DIA.idDIA.value_or(0), 9001);
    EXPECT_EQ(d.tela.idade, "3");
}

// The pen crew saw another age band than the document states: the pen's band is
// put on the screen and checked (mode 2: a band other than the document's is red).
TEST_F(DialogoTest, ThePenRegistrationCorrectsTheDocumentsAgeBand) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    op->leitorTeclado("10550012340003"); // document 103: 34 months (band 3), seen as band 4
    EXPECT_EQ(d.tela.idade, "4");
    EXPECT_EQ(d.RegistroAbate.idade.idFaixa.value_or(0), 4);
    EXPECT_TRUE(d.tela.vermelho.idade);
    EXPECT_EQ(d.tela.raca.texto().value_or(""), "CRUZAMENTO INDUSTRIAL");
}

// An RFID identifier already used in the lot: the field turns red and Confirm goes off; the
// message timer clears only the message (two seconds later on the dialogue's clock), F12 is
// refused until a valid identifier is read, and that one is written.
TEST_F(DialogoTest, ARepeatedRfidStopsTheConfirmationUntilAValidOneIsRead) {
    dispositivo("ATIVA_LEITOR_2", "1");
    QDateTime agora = QDateTime::currentDateTime();
    const RelogioDeTeste relogio(agora);
    DialogoEstacao& d = abrir();
    escolherLote(0);
    d.ComDataPacketPacket("105500123400058");
    ASSERT_EQ(msg(), "Brinco OK");
    EXPECT_TRUE(d.tela.confirmaHabilitado);
    fresh->admin(
        "UPDATE VORTA_PEC.REGISTRO_ABATE SET TAG_RFID = 'E20000123456789' WHERE ID_REGISTRO_ABATE = 4");
    d.ComDataPacketRFIDPacket("E20000123456789XXXXX"); // 20 characters: the first 15 count
    EXPECT_EQ(msg(), QStringLiteral("O Identificador RFID já foi lido neste lote!"));
    EXPECT_EQ(d.tela.rfid, "E20000123456789");
    EXPECT_TRUE(d.tela.rfidVermelho);
    EXPECT_TRUE(d.operacaoTela.erroLeituraRFID);
    EXPECT_FALSE(d.RegistroAbate.tagRFID);
    EXPECT_FALSE(d.tela.confirmaHabilitado);
    EXPECT_TRUE(d.TimerLimpaMensagem.ativo);

    agora = agora.addMSecs(1999);
    d.verificarTemporizadores();
    EXPECT_EQ(msg(), QStringLiteral("O Identificador RFID já foi lido neste lote!"));
    agora = agora.addMSecs(1);
    d.verificarTemporizadores();
    EXPECT_FALSE(d.TimerLimpaMensagem.ativo);
    EXPECT_EQ(msg(), "");
    EXPECT_TRUE(d.operacaoTela.erroLeituraRFID);
    EXPECT_EQ(d.tela.rfid, "E20000123456789");
    EXPECT_TRUE(d.tela.rfidVermelho);
    EXPECT_FALSE(d.tela.confirmaHabilitado);

    // Completed and confirmed while the refusal stands: nothing is written.
    op->leitorTeclado("G1");
    op->f(10);
    op->baixo();
    op->enter();
    const int antes = contar("1 = 1");
    op->f(12);
    EXPECT_EQ(msg(), QStringLiteral("O Identificador RFID já foi lido neste lote!"));
    EXPECT_EQ(contar("1 = 1"), antes);
    EXPECT_EQ(etiquetas.chamadas.count("registro"), 0);

    // A 40-character packet: characters 8 to 22.
    d.ComDataPacketRFIDPacket("0000000E20000999999999AAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(d.tela.rfid, "E20000999999999");
    EXPECT_EQ(d.RegistroAbate.tagRFID.value_or(""), "E20000999999999");
    EXPECT_FALSE(d.tela.rfidVermelho);
    EXPECT_TRUE(d.tela.confirmaHabilitado);
    op->f(12);
    ASSERT_EQ(msg(), QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE) - CRONOLOGIA"));
    EXPECT_EQ(
        valor("SELECT TAG_RFID FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND ID_DIA = "
              "105")
            .toString(),
        "E20000999999999");
}

// Outside mode 2 the sex mark is the operator's: reading an animal leaves a clean document
// animal unmarked and keeps the marks of one without a document; each F5 and S code marks or
// unmarks once, and a clean animal is registered clean.
TEST_F(DialogoTest, ManualModeMarksTheSexOnlyWhenTheOperatorDoes) {
    parametro("MODO_DESCLASSIFICACAO_RASTREAB", "1");
    DialogoEstacao& d = abrir();
    escolherLote(0);
    const struct {
        const char* brinco;
        bool sexo, idade;
    } leituras[] = {
        {"105500199999999", true, true},   // no document: every document check marked
        {"10550012340003", false, true},   // document 103, the pen saw another age band
        {"105500123400041", false, false}, // document 104 (male), nothing to mark
    };
    for (const auto& l : leituras) {
        op->f(2);
        d.ComDataPacketPacket(l.brinco);
        ASSERT_TRUE(d.operacaoTela.leuBrinco) << l.brinco;
        EXPECT_EQ(d.RegistroAbate.anomalias.sexo.desclassificado, l.sexo) << l.brinco;
        EXPECT_EQ(d.tela.vermelho.sexo, l.sexo) << l.brinco;
        EXPECT_EQ(d.RegistroAbate.anomalias.idade.desclassificado, l.idade) << l.brinco;
    }
    EXPECT_EQ(msg(), "Brinco OK");

    const struct {
        const char* acao; // a code read, or "F5"
        const char* sexo;
        bool marcado;
    } acoes[] = {{"S1", "M", true}, {"S1", "M", false}, {"S3", "M", true},
                 {"S", "M", false}, {"S2", "F", true},  {"F5", "M", false}};
    for (const auto& a : acoes) {
        if (QLatin1String(a.acao) == QLatin1String("F5"))
            op->f(5);
        else
            d.ComDataPacketPacket(a.acao);
        EXPECT_EQ(d.tela.sexo, a.sexo) << a.acao;
        EXPECT_EQ(d.RegistroAbate.anomalias.sexo.desclassificado, a.marcado) << a.acao;
    }
    op->enter();
    op->leitorTeclado("G1");
    op->f(10);
    op->baixo();
    op->enter();
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(valor("SELECT SEXO || RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
                    "CURRENT_DATE AND ID_DIA = 104")
                  .toString(),
              "MEX");
    EXPECT_EQ(historico(3), "");
}

// Mode 2: "S" + a number names the sex (1 "M", 2 "F"); any other number, or none, leaves it and
// still checks it against the document.
TEST_F(DialogoTest, SexCodesSetOnlyTheSexTheyName) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    d.ComDataPacketPacket("105500123400041"); // document 104: male
    const struct {
        const char* codigo;
        const char* sexo;
    } casos[] = {{"S3", "M"}, {"S", "M"}, {"S2", "F"}, {"S3", "F"}, {"S9", "F"}, {"S1", "M"}, {"S0", "M"}};
    for (const auto& c : casos) {
        d.ComDataPacketPacket(c.codigo);
        EXPECT_EQ(d.tela.sexo, c.sexo) << c.codigo;
        EXPECT_EQ(d.tela.vermelho.sexo, QLatin1String(c.sexo) == QLatin1String("F")) << c.codigo;
    }
    d.ComDataPacketPacket("G1");
    op->f(10);
    op->baixo();
    op->enter();
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(
        valor("SELECT SEXO FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND ID_DIA = 104")
            .toString(),
        "M");
    EXPECT_EQ(historico(3), "");
}

// Tags that find no document in lot 101, each told apart: a code that cannot be a tag is refused
// before anything is looked up or written; a tag of another lot of the day or slaughtered on
// another day is named and not taken; a number known nowhere is the animal without document the
// line registers. None of them is red, none is the found animal's white.
TEST_F(DialogoTest, TagsWithoutDocumentInTheLotAreToldApart) {
    const struct {
        const char* codigo;
        const char* mensagem;
        bool aceito;
        Tela::Cor cor;
    } casos[] = {
        {"ABC", "\"ABC\" não é brinco (tem letras ou sinais)! Leia o brinco de novo.", false,
         Tela::Cor::Ambar},
        {"12345", "\"12345\" não é brinco (tem 5 dígitos)! Leia o brinco de novo.", false, Tela::Cor::Ambar},
        {"105500125600013", "Brinco do lote 102 (seq. lote 2), não deste lote!", false, Tela::Cor::Ambar},
        {"105500119900034", "Brinco abatido em %1, lote 98, seq. 3!", false, Tela::Cor::Ambar},
        {"105500199999999", "D.I.A. Não Localizado!", true, Tela::Cor::Ambar},
        {"SB 123456", "Animal Sem Brinco!", true, Tela::Cor::Branco},
    };
    DialogoEstacao& d = abrir();
    escolherLote(0);
    const int antes = contar("1 = 1");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        op->f(2);
        op->leitorTeclado(QString::fromUtf8(c.codigo));
        const QString esperada = QString::fromUtf8(c.mensagem);
        EXPECT_EQ(msg(),
                  esperada.contains(QLatin1String("%1"))
                      ? esperada.arg(QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")))
                      : esperada);
        EXPECT_EQ(corMsg(), c.cor);
        EXPECT_EQ(d.operacaoTela.leuBrinco, c.aceito);
        EXPECT_EQ(d.tela.confirmaHabilitado, c.aceito);
        if (c.cor == Tela::Cor::Ambar) {
            EXPECT_FALSE(tecnica().isEmpty());
        }
        if (!c.aceito) {
            // Nothing is disqualified (no red field); the tag is asked for again; the confirm
            // code and F12 write nothing, print nothing.
            EXPECT_FALSE(d.tela.vermelho.brinco);
            EXPECT_FALSE(d.tela.vermelho.sexo);
            EXPECT_EQ(atalho(), 113);
            op->leitorTeclado("G1");
            op->leitorTeclado("900000");
            op->f(12);
            EXPECT_EQ(contar("1 = 1"), antes);
            EXPECT_FALSE(etiquetas.chamadas.contains(QStringLiteral("registro")));
        }
    }
}

// Leaving asks first only while an accepted animal waits for F12; the header names what runs.
TEST_F(DialogoTest, AnAnimalInProgressIsKnownAndTheHeaderNamesTheStation) {
    DialogoEstacao& d = abrir();
    EXPECT_TRUE(
        d.tela.identificacao.startsWith(QStringLiteral("v") + VersaoModulo() + QStringLiteral(" · Estação ")))
        << d.tela.identificacao.toStdString();
    EXPECT_TRUE(d.tela.identificacao.endsWith(QStringLiteral(" · Empresa 1")))
        << d.tela.identificacao.toStdString();
    EXPECT_FALSE(d.animalEmAndamento());
    escolherLote(0);
    EXPECT_FALSE(d.animalEmAndamento());
    op->leitorTeclado("ABC"); // refused: nothing to lose
    EXPECT_FALSE(d.animalEmAndamento());
    completarAnimal("105500123400058");
    ASSERT_TRUE(d.operacaoTela.leuBrinco);
    EXPECT_TRUE(d.animalEmAndamento());
    EXPECT_TRUE(d.perguntaSairComAnimal().contains(QStringLiteral("105500123400058")));
    op->f(12);
    ASSERT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO"))) << msg().toStdString();
    EXPECT_FALSE(d.animalEmAndamento());
}
