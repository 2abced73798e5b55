// Identification on the dialogue model: short numbers, the pen registration, RFID.
#include "DialogoSuporte.h"

#include "module/Clock.h"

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

// An RFID identifier already used in the lot: the field turns red and Confirm goes off until
// the message timer clears it, two seconds later on the dialogue's clock.
TEST_F(DialogoTest, ARepeatedRfidIsRefusedUntilTheMessageTimerClearsIt) {
    dispositivo("ATIVA_LEITOR_2", "1");
    QDateTime agora = QDateTime::currentDateTime();
    Clock::setNow([&] { return agora; });
    struct Fim {
        ~Fim() { Clock::setNow({}); }
    } fim;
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
    EXPECT_TRUE(d.operacaoTela.erroLeituraRFID);
    agora = agora.addMSecs(1);
    d.verificarTemporizadores();
    EXPECT_FALSE(d.operacaoTela.erroLeituraRFID);
    EXPECT_FALSE(d.TimerLimpaMensagem.ativo);
    EXPECT_EQ(msg(), "");
    EXPECT_EQ(d.tela.rfid, "");
    EXPECT_FALSE(d.tela.rfidVermelho);
    EXPECT_TRUE(d.tela.confirmaHabilitado);

    // A 40-character packet: characters 8 to 22.
    d.ComDataPacketRFIDPacket("0000000E20000999999999AAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(d.tela.rfid, "E20000999999999");
    EXPECT_EQ(d.RegistroAbate.tagRFID.value_or(""), "E20000999999999");
}
