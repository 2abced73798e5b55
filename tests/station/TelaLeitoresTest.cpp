// Serial readers on pseudo-terminals: the barcode reader's codes, the RFID
// reader's identifiers, reader noise, the lamps.
#include "../shared/Pty.h"
#include "TelaSuporte.h"

#include "shared/ComLed.h"
#include "shared/ComPort.h"

#include <QFile>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using T = TF_PontoControleRastreabilidade1;

class TelaLeitoresTest : public TelaTest {
protected:
    Pty codigoBarras, rfid;
    void SetUp() override {
        TelaTest::SetUp();
        dispositivo("TERMINAL_SEM_PORTA_SERIAL", "0");
        dispositivo("PORTA_LEITOR", QStringLiteral("'%1'").arg(codigoBarras.slavePath()));
        dispositivo("PORTA_LEITOR_2", QStringLiteral("'%1'").arg(rfid.slavePath()));
        dispositivo("ATIVA_LEITOR_2", "1");
        // Settings files of the ports go to the test's own folder.
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
    }
    void TearDown() override {
        TelaTest::TearDown();
        qunsetenv("TMPDIR");
    }
    // Waits until the screen shows the message (the bytes travel through the pty).
    bool aguardar(const QString& texto) {
        return QTest::qWaitFor([&] { return msg() == texto; }, 5000);
    }
};

TEST_F(TelaLeitoresTest, BarcodeAndRfidReadersDriveTheScreen) {
    auto* t = abrir();
    auto* led1 = controle<ComLed>("ComLed1");
    auto* ledRfid = controle<ComLed>("ComLedRFID");
    EXPECT_TRUE(led1->isLit());
    EXPECT_TRUE(ledRfid->isLit());
    escolherLote(0);

    // Noise first: bytes of no tag, then a code longer than any tag and an empty packet. Each
    // is refused as no tag at all (amber) and the tag is asked for again.
    const auto recusado = [&] { return msg().contains(QStringLiteral("não é brinco")); };
    codigoBarras.send(QByteArray("\x01\x02\xff\xfe#'--\r"));
    ASSERT_TRUE(QTest::qWaitFor(recusado, 5000)) << msg().toStdString();
    EXPECT_EQ(t->dialogo().operacaoTela.atalhoAcionado, 113);
    EXPECT_EQ(corMsg(), TF_PontoControleRastreabilidade1::corFundoAtencao);
    tecla(Qt::Key_F2);
    codigoBarras.send(QByteArray(600, '9') + "\r\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return texto("edtBrinco").size() == 600; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(recusado, 5000)) << msg().toStdString();
    EXPECT_FALSE(controle("btnConfirma")->isEnabled());
    tecla(Qt::Key_F2);
    codigoBarras.send("105500123400058\r");
    ASSERT_TRUE(aguardar(QStringLiteral("Brinco OK")));
    EXPECT_EQ(texto("edtBrinco"), "105500123400058");
    EXPECT_EQ(t->dialogo().operacaoTela.brincoManual, 0);
    EXPECT_TRUE(controle("btnConfirma")->isEnabled());

    // An RFID identifier already registered in the lot: the message for two seconds, the field red
    // and Confirm off until a valid identifier is read.
    fresh->admin(
        "UPDATE VORTA_PEC.REGISTRO_ABATE SET TAG_RFID = 'E20000123456789' WHERE ID_REGISTRO_ABATE = 4");
    rfid.send("E20000123456789XXXXX\r"); // 20 characters: the first 15 count
    ASSERT_TRUE(aguardar(QStringLiteral("O Identificador RFID já foi lido neste lote!")));
    EXPECT_EQ(texto("edtIdentificadorRFID"), "E20000123456789");
    EXPECT_TRUE(t->dialogo().operacaoTela.erroLeituraRFID);
    EXPECT_TRUE(vermelho(controle("edtIdentificadorRFID")));
    EXPECT_FALSE(t->dialogo().RegistroAbate.tagRFID);
    EXPECT_FALSE(controle("btnConfirma")->isEnabled());
    EXPECT_TRUE(t->dialogo().TimerLimpaMensagem.ativo);
    EXPECT_TRUE(t->findChild<QTimer*>("TimerLimpaMensagem")->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return msg().isEmpty(); }, 4000));
    EXPECT_TRUE(t->dialogo().operacaoTela.erroLeituraRFID);
    EXPECT_EQ(texto("edtIdentificadorRFID"), "E20000123456789");
    EXPECT_TRUE(vermelho(controle("edtIdentificadorRFID")));
    EXPECT_FALSE(controle("btnConfirma")->isEnabled());

    // A 40-character packet: characters 8 to 22.
    rfid.send("0000000E20000999999999AAAAAAAAAAAAAAAAAA\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->dialogo().RegistroAbate.tagRFID.has_value(); }, 5000));
    EXPECT_EQ(texto("edtIdentificadorRFID"), "E20000999999999");
    EXPECT_FALSE(vermelho(controle("edtIdentificadorRFID")));
    EXPECT_TRUE(controle("btnConfirma")->isEnabled());

    codigoBarras.send("G1\r");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return controle<QComboBox>("DBLkGenero")->currentIndex() >= 0; }, 5000));
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    codigoBarras.send("900000\r"); // the confirm code
    ASSERT_TRUE(QTest::qWaitFor([&] { return msg().startsWith(QStringLiteral("CONFIRMADO")); }, 5000));
    EXPECT_EQ(
        valor("SELECT NUMERO_BRINCO || '|' || TAG_RFID || '|' || MANUAL FROM VORTA_PEC.REGISTRO_ABATE WHERE "
              "DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "105500123400058|E20000999999999|0");
    EXPECT_EQ(texto("edtIdentificadorRFID"), "?");

    // Closing the screen closes the ports and keeps their settings.
    ::ComPort* porta = t->dialogo().portaLeitor();
    t->hide();
    EXPECT_FALSE(porta->connected());
    EXPECT_FALSE(led1->isLit());
    QFile ini(tmp.path() + QStringLiteral("/KERVALDO/PORT.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(conteudo.contains(QStringLiteral("[ComPort]"))) << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains(QStringLiteral("[ComPortRFID]"))) << conteudo.toStdString();
}

TEST_F(TelaLeitoresTest, AStationWithoutSerialPortsOpensNoReader) {
    dispositivo("TERMINAL_SEM_PORTA_SERIAL", "1");
    auto* t = abrir();
    EXPECT_EQ(t->dialogo().parametroPeriferico.TipoLeitor, "S");
    EXPECT_FALSE(controle<ComLed>("ComLed1")->isLit());
    EXPECT_FALSE(controle<ComLed>("ComLedRFID")->isLit());
    escolherLote(0);
    codigoBarras.send("105500123400058\r");
    QTest::qWait(300);
    EXPECT_EQ(texto("edtBrinco"), "?");
}
