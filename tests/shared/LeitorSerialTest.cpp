#include "Pty.h"

#include "forms/Dialogs.h"
#include "shared/ComDataPacket.h"
#include "shared/ComLed.h"
#include "shared/ComPort.h"
#include "shared/PortSetupDialog.h"
#include "shared/RotinasTela.h"
#include "shared/U_ParametrizacaoPeriferico.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>

namespace {
const QString Aviso = QStringLiteral(".:: Advertência ::.");

QString avisoIndisponivel(const QString& porta) {
    return Aviso + "|Porta de Comunicação parametrizada \"" + porta + "\" não existe ou está indisponível.";
}

// termios2, for the speed the slave side really got (any rate, not only the B* constants).
struct Termios2 {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
speed_t outputSpeed(const Pty& pty) {
    Termios2 t{};
    if (::ioctl(pty.masterFd(), _IOR('T', 0x2A, Termios2), &t) != 0) return 0;
    return t.c_ospeed;
}

// Waits until the spy holds n signals.
bool waitFor(QSignalSpy& spy, int n, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (spy.count() < n && t.elapsed() < ms)
        spy.wait(50);
    return spy.count() >= n;
}
QStringList texts(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

TParametrizacaoPeriferico leitor1(const QString& porta) {
    TParametrizacaoPeriferico s;
    s.Parametrizado = true;
    s.TipoLeitor = "S";
    s.PortaComunicacaoLeitor = porta.toUpper(); // as the device table gives it
    s.BitsSegundosLeitor = 9600;
    s.BitsDadosLeitor = 8;
    s.BitsParadaLeitor = 1;
    s.ParidadeLeitor = ppNenhum;
    s.ControleFluxoLeitor = cfNenhum;
    s.StringInicioLeitor = QStringLiteral("\x02");
    s.StringFimLeitor = QStringLiteral("\r");
    return s;
}

// Every test gets its own temporary folder, so PORT.INI lands there.
class LeitorSerial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
        InstalarAvisosPerifericoNaTela();
    }
    void TearDown() override {
        Dialogs::setAutoAnswer(false);
        Dialogs::clearShown();
        if (hadTmp)
            qputenv("TMPDIR", oldTmp);
        else
            qunsetenv("TMPDIR");
    }
    QString portIni() const { return tmp.path() + "/KERVALDO/PORT.INI"; }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    bool hadTmp = false;
};

// A closed port's lamp must not pass for a lit one: light grey and crossed, not dark green.
TEST(ComLedLamp, OffIsPlainlyOffAndSaysSo) {
    ComLed led;
    led.resize(25, 25);
    auto centre = [&] {
        const QImage img = led.grab().toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2 - 6);
    };
    EXPECT_EQ(led.toolTip(), ComLed::textoDesligado());
    const QColor off = centre();
    EXPECT_LT(off.saturation(), 40) << off.name().toStdString(); // grey, no green cast
    EXPECT_GT(off.value(), 150) << off.name().toStdString();
    led.setLit(true);
    EXPECT_EQ(led.toolTip(), ComLed::textoLigado());
    const QColor on = centre();
    EXPECT_GT(on.green(), 180) << on.name().toStdString();
    EXPECT_LT(on.red(), 150) << on.name().toStdString();
}

TEST_F(LeitorSerial, BytesOnTheDeviceArriveAsCodes) {
    Pty pty;
    ComPort porta;
    ComDataPacket pacote;
    ComLed led;
    led.setComPort(&porta);
    EXPECT_FALSE(led.isLit());
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, leitor1(pty.slavePath())));
    EXPECT_TRUE(porta.connected());
    EXPECT_TRUE(led.isLit());
    EXPECT_EQ(porta.devicePath(), pty.slavePath());
    EXPECT_TRUE(Dialogs::shown().isEmpty());

    QSignalSpy spy(&pacote, &ComDataPacket::packet);
    pty.send("noise\x02"
             "12");
    QTest::qWait(30);
    pty.send("34\r\x02"
             "5");
    pty.send("6\r");
    ASSERT_TRUE(waitFor(spy, 2));
    EXPECT_EQ(texts(spy), (QStringList{"1234", "56"}));

    FechaPorta(&porta);
    EXPECT_FALSE(porta.connected());
    EXPECT_FALSE(led.isLit());
}

// What a pseudo-terminal keeps of the line settings: speed, stop bits, flow
// control. It drops parity and data bits other than 8 (and the C library then
// refuses them), so those are checked on the component and by the refusal below.
struct TermiosCase {
    const char* name;
    int baud;
    double parada;
    TControleFluxo fluxo;
    speed_t speed;
    bool cstopb, rtscts, xonxoff;
};
void PrintTo(const TermiosCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderLineSettings : public LeitorSerial, public ::testing::WithParamInterface<TermiosCase> {};

TEST_P(ReaderLineSettings, ReachTheDevice) {
    const TermiosCase& c = GetParam();
    Pty pty;
    ComPort porta;
    ComDataPacket pacote;
    TParametrizacaoPeriferico s = leitor1(pty.slavePath());
    s.BitsSegundosLeitor = c.baud;
    s.BitsDadosLeitor = 9; // not a choice: the port's own 8 stays
    s.BitsParadaLeitor = c.parada;
    s.ControleFluxoLeitor = c.fluxo;
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, s));
    const termios t = pty.attributes();
    EXPECT_EQ(outputSpeed(pty), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), tcflag_t(0));
    EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.cstopb);
    EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.rtscts);
    EXPECT_EQ(bool(t.c_iflag & IXON) && bool(t.c_iflag & IXOFF), c.xonxoff);
    FechaPorta(&porta);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReaderLineSettings,
    ::testing::Values(
        TermiosCase{"b2400_stop1", 2400, 1, cfNenhum, 2400, false, false, false},
        TermiosCase{"b4800_stop2_hardware", 4800, 2, cfHardware, 4800, true, true, false},
        TermiosCase{"b9600_stop0_is_two_software", 9600, 0, cfSoftware, 9600, true, false, true},
        TermiosCase{"b14400_stop1", 14400, 1, cfNenhum, 14400, false, false, false},
        TermiosCase{"b19200_stop1_25_is_two", 19200, 1.25, cfNenhum, 19200, true, false, false},
        TermiosCase{"b38400_stop1", 38400, 1, cfNenhum, 38400, false, false, false},
        TermiosCase{"unlisted_speed_keeps_the_ports", 115200, 1, cfNenhum, 9600, false, false, false}),
    [](const ::testing::TestParamInfo<TermiosCase>& i) { return std::string(i.param.name); });

// A setting the device refuses (a pseudo-terminal has no parity bit): reader 1
// ends quietly with the port closed, reader 2 warns.
TEST_F(LeitorSerial, SettingRefusedByTheDevice) {
    Pty pty;
    ComPort porta;
    ComDataPacket pacote;
    ComLed led;
    led.setComPort(&porta);
    TParametrizacaoPeriferico s = leitor1(pty.slavePath());
    s.ParidadeLeitor = ppPar;
    EXPECT_FALSE(AbrePortaLeitor(&porta, &pacote, s));
    EXPECT_FALSE(porta.connected());
    EXPECT_FALSE(led.isLit());
    EXPECT_TRUE(Dialogs::shown().isEmpty());
    EXPECT_EQ(porta.parity(), ComPort::Parity::Even);
    EXPECT_TRUE(PortaDisponivel(pty.slavePath())); // nothing left holding it

    s.PortaComunicacaoLeitor2 = pty.slavePath().toUpper();
    s.ParidadeLeitor2 = ppPar;
    s.BitsParadaLeitor2 = 1;
    EXPECT_FALSE(AbrePortaLeitor2(&porta, &pacote, s));
    EXPECT_FALSE(porta.connected());
    EXPECT_EQ(Dialogs::shown(), QStringList{avisoIndisponivel(pty.slavePath().toUpper())});
}

TEST_F(LeitorSerial, ReaderOneOnAMissingOrTakenDevice) {
    Pty livre;
    // Another program holding the device with flock.
    Pty comFlock;
    const int outro = ::open(QFile::encodeName(comFlock.slavePath()).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(outro, 0);
    ASSERT_EQ(::flock(outro, LOCK_EX | LOCK_NB), 0);
    // Another program holding it in exclusive mode (as serial programs do).
    Pty exclusivo;
    QSerialPort outroPrograma(exclusivo.slavePath());
    ASSERT_TRUE(outroPrograma.open(QIODevice::ReadWrite));

    const struct {
        const char* caso;
        QString porta;
    } casos[] = {{"missing", "TTYNAOEXISTE9"},
                 {"missing path", "/DEV/NAO/EXISTE"},
                 {"flock", comFlock.slavePath().toUpper()},
                 {"exclusive", exclusivo.slavePath().toUpper()},
                 {"not a device", tmp.path() + "/KERVALDO/PORT.INI"}};
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/KERVALDO"));
    QFile f(portIni());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const auto& c : casos) {
        Dialogs::clearShown();
        Dialogs::setAutoAnswer(true);
        ComPort porta;
        ComDataPacket pacote;
        ComLed led;
        led.setComPort(&porta);
        TParametrizacaoPeriferico s = leitor1(livre.slavePath());
        s.PortaComunicacaoLeitor = c.porta;
        EXPECT_FALSE(AbrePortaLeitor(&porta, &pacote, s)) << c.caso;
        EXPECT_FALSE(porta.connected()) << c.caso;
        EXPECT_FALSE(led.isLit()) << c.caso;
        EXPECT_EQ(Dialogs::shown(), QStringList{avisoIndisponivel(c.porta)}) << c.caso;
    }
    ::close(outro);

    // Free again: the same port opens.
    Dialogs::clearShown();
    Dialogs::setAutoAnswer(true);
    ComPort porta;
    ComDataPacket pacote;
    EXPECT_TRUE(AbrePortaLeitor(&porta, &pacote, leitor1(comFlock.slavePath())));
    EXPECT_TRUE(Dialogs::shown().isEmpty());
}

TEST_F(LeitorSerial, OurOpenPortIsTakenForOthers) {
    Pty pty;
    ComPort porta;
    ComDataPacket pacote;
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, leitor1(pty.slavePath())));
    EXPECT_FALSE(PortaDisponivel(pty.slavePath()));
    ComPort segunda(QStringLiteral("ComPortRFID"));
    segunda.setPort(pty.slavePath());
    EXPECT_THROW(segunda.open(), EComPort);
    EXPECT_FALSE(segunda.connected());
    FechaPorta(&porta);
    EXPECT_TRUE(PortaDisponivel(pty.slavePath()));
}

TEST_F(LeitorSerial, UnknownComponent) {
    ComDataPacket pacote;
    EXPECT_FALSE(AbrePortaLeitor(nullptr, &pacote, leitor1("/dev/null")));
    EXPECT_FALSE(AbrePortaLeitor2(nullptr, &pacote, leitor1("/dev/null")));
    const QString t = Aviso + "|Dispositivo desconhecido.\nEntre em contato com o suporte técnico!";
    EXPECT_EQ(Dialogs::shown(), (QStringList{t, t}));
}

TEST_F(LeitorSerial, PortIniStoredOnCloseAndReadBackWithoutADeviceRow) {
    Pty pty;
    {
        ComPort porta; // "ComPort": the section of reader 1
        ComDataPacket pacote;
        TParametrizacaoPeriferico s = leitor1(pty.slavePath());
        s.BitsSegundosLeitor = 19200;
        s.BitsParadaLeitor = 2;
        s.ControleFluxoLeitor = cfHardware;
        ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, s));
        FechaPorta(&porta);
    }
    ASSERT_TRUE(QFile::exists(portIni()));
    {
        QSettings ini(portIni(), QSettings::IniFormat);
        EXPECT_EQ(ini.value("ComPort/Port").toString(), pty.slavePath().toUpper());
        EXPECT_EQ(ini.value("ComPort/BaudRate").toInt(), 19200);
        EXPECT_EQ(ini.value("ComPort/Parity").toString(), "None");
        EXPECT_EQ(ini.value("ComPort/StopBits").toString(), "2");
        EXPECT_EQ(ini.value("ComPort/FlowControl").toString(), "Hardware");
    }

    ComPort porta;
    ComDataPacket pacote;
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, TParametrizacaoPeriferico()));
    EXPECT_TRUE(Dialogs::shown().isEmpty());
    EXPECT_EQ(porta.port(), pty.slavePath().toUpper());
    EXPECT_EQ(porta.baudRate(), 19200);
    EXPECT_EQ(porta.stopBits(), ComPort::StopBits::Two);
    EXPECT_EQ(porta.flowControl(), ComPort::FlowControl::Hardware);
    EXPECT_EQ(outputSpeed(pty), 19200u);
    EXPECT_EQ(pty.attributes().c_cflag & (CSTOPB | CRTSCTS), tcflag_t(CSTOPB | CRTSCTS));
    // No delimiters without a device row: a code ends when the line goes quiet.
    QSignalSpy spy(&pacote, &ComDataPacket::packet);
    pty.send("ABC123");
    ASSERT_TRUE(waitFor(spy, 1));
    EXPECT_EQ(texts(spy), QStringList{"ABC123"});
}

TEST_F(LeitorSerial, ReaderOneWithoutRowOrPortIni) {
    ComPort porta;
    ComDataPacket pacote;
    EXPECT_FALSE(AbrePortaLeitor(&porta, &pacote, TParametrizacaoPeriferico()));
    EXPECT_EQ(Dialogs::shown(), QStringList{avisoIndisponivel("")});
}

TEST_F(LeitorSerial, StoringFailureStillClosesThePort) {
    Pty pty;
    ComPort porta;
    ComDataPacket pacote;
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, leitor1(pty.slavePath())));
    ASSERT_TRUE(QDir().mkpath(portIni())); // a folder where the file should go
    FechaPorta(&porta);
    EXPECT_FALSE(porta.connected());
    EXPECT_TRUE(QFileInfo(portIni()).isDir());
}

TEST_F(LeitorSerial, ReaderTwoDelimitersAndFailure) {
    Pty pty;
    ComPort porta(QStringLiteral("ComPortRFID"));
    ComDataPacket pacote(QStringLiteral("ComDataPacketRFID"));
    pacote.setStartString(QStringLiteral("["));
    pacote.setStopString(QStringLiteral("]"));
    TParametrizacaoPeriferico s;
    s.Parametrizado = true;
    s.AtivaLeitor2 = 1;
    s.TipoLeitor2 = "S";
    s.PortaComunicacaoLeitor2 = pty.slavePath().toUpper();
    s.BitsSegundosLeitor2 = 9600;
    s.BitsDadosLeitor2 = 8;
    s.BitsParadaLeitor2 = 1;
    ASSERT_TRUE(AbrePortaLeitor2(&porta, &pacote, s));
    // Empty texts keep the packet's own.
    EXPECT_EQ(pacote.startString(), "[");
    EXPECT_EQ(pacote.stopString(), "]");
    QSignalSpy spy(&pacote, &ComDataPacket::packet);
    pty.send("x[982000123456789]");
    ASSERT_TRUE(waitFor(spy, 1));
    EXPECT_EQ(texts(spy), QStringList{"982000123456789"});

    s.StringFimLeitor2 = QStringLiteral("\r\n");
    ASSERT_TRUE(AbrePortaLeitor2(&porta, &pacote, s));
    EXPECT_EQ(pacote.startString(), "[");
    EXPECT_EQ(pacote.stopString(), "\r\n");
    EXPECT_TRUE(Dialogs::shown().isEmpty());

    // A port another program holds, and a missing one: the same warning, with the table's name.
    const int outro = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
    FechaPorta(&porta);
    ASSERT_EQ(::flock(outro, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(AbrePortaLeitor2(&porta, &pacote, s));
    EXPECT_FALSE(porta.connected());
    ::close(outro);
    s.PortaComunicacaoLeitor2 = "TTYNAOEXISTE9";
    EXPECT_FALSE(AbrePortaLeitor2(&porta, &pacote, s));
    EXPECT_EQ(Dialogs::shown(), (QStringList{avisoIndisponivel(pty.slavePath().toUpper()),
                                             avisoIndisponivel("TTYNAOEXISTE9")}));
}

TEST_F(LeitorSerial, LedGoesOutWhenTheDeviceGoesAway) {
    auto pty = std::make_unique<Pty>();
    ComPort porta;
    ComDataPacket pacote;
    ComLed led;
    led.setComPort(&porta);
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, leitor1(pty->slavePath())));
    ASSERT_TRUE(led.isLit());
    QSignalSpy erro(&porta, &ComPort::errorOccurred);
    pty.reset();
    ASSERT_TRUE(waitFor(erro, 1));
    EXPECT_FALSE(porta.connected());
    EXPECT_FALSE(led.isLit());
    FechaPorta(&porta); // closed already: nothing to do
}

TEST_F(LeitorSerial, PortNamesFindTheirDevice) {
    Pty pty;
    QDir dir(tmp.path());
    ASSERT_TRUE(QFile::link(pty.slavePath(), dir.filePath("Leitor-A")));
    ASSERT_TRUE(dir.mkdir("ttyDup"));
    ASSERT_TRUE(dir.mkdir("TTYdup"));
    const struct {
        QString nome, esperado;
    } casos[] = {
        {pty.slavePath(), pty.slavePath()},
        {pty.slavePath().toUpper(), pty.slavePath()},
        {dir.filePath("Leitor-A").toUpper(), pty.slavePath()}, // a link leads to the device
        {"PTMX", "/dev/ptmx"},
        {"null", "/dev/null"},
        {dir.filePath("TTYDUP"), dir.filePath("TTYDUP")}, // two candidates: left as given
        {"TTYNAOEXISTE9", "/dev/TTYNAOEXISTE9"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ComPort::resolveDevice(c.nome), c.esperado) << c.nome.toStdString();
    EXPECT_TRUE(PortaDisponivel(dir.filePath("Leitor-A").toUpper()));
    EXPECT_FALSE(PortaDisponivel(dir.filePath("ttyDup")));
    EXPECT_FALSE(PortaDisponivel(""));
}

TEST_F(LeitorSerial, SettingsFolder) {
    EXPECT_EQ(PastaConfiguracaoPorta(), tmp.path() + "/KERVALDO/");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/KERVALDO").isDir());
    // A temporary folder longer than a Windows path buffer: the fixed folder.
    qputenv("TMPDIR", QFile::encodeName(tmp.path() + "/" + QString(300, 'x')));
    EXPECT_EQ(PastaConfiguracaoPorta(), "/tmp/VORTA/");
    EXPECT_TRUE(QFileInfo("/tmp/VORTA").isDir());
}

TEST_F(LeitorSerial, GravaConfiguracaoPortaFolderAndFile) {
    ComPort porta(QStringLiteral("ComPortRFID"));
    porta.setPort("TTYUSB1");
    porta.setBaudRate(38400);
    porta.setStopBits(ComPort::StopBits::OneAndHalf);
    porta.setFlowControl(ComPort::FlowControl::Hardware);
    porta.setParity(ComPort::Parity::Mark);
    GravaConfiguracaoPorta(&porta, tmp.path(), "OUTRO.INI");
    GravaConfiguracaoPorta(&porta, "  ", "PORT.INI");
    GravaConfiguracaoPorta(&porta, "/proc/nao/pode", "PORT.INI"); // ignored
    for (const QString& f : {tmp.path() + "/OUTRO.INI", portIni()}) {
        ComPort lida(QStringLiteral("ComPortRFID"));
        lida.loadSettings(f);
        EXPECT_EQ(lida.port(), "TTYUSB1");
        EXPECT_EQ(lida.baudRate(), 38400);
        EXPECT_EQ(lida.stopBits(), ComPort::StopBits::OneAndHalf);
        EXPECT_EQ(lida.flowControl(), ComPort::FlowControl::Hardware);
        EXPECT_EQ(lida.parity(), ComPort::Parity::Mark);
        // Another component's section is not this one's.
        ComPort outra(QStringLiteral("ComPort"));
        outra.loadSettings(f);
        EXPECT_TRUE(outra.port().isEmpty());
        EXPECT_EQ(outra.baudRate(), 9600);
    }
    // Invalid values keep the component's own.
    QSettings ini(portIni(), QSettings::IniFormat);
    ini.setValue("ComPortRFID/BaudRate", "rapido");
    ini.setValue("ComPortRFID/DataBits", 12);
    ini.setValue("ComPortRFID/Parity", "Talvez");
    ini.sync();
    ComPort lida(QStringLiteral("ComPortRFID"));
    lida.loadSettings(portIni());
    EXPECT_EQ(lida.baudRate(), 9600);
    EXPECT_EQ(lida.dataBits(), 8);
    EXPECT_EQ(lida.parity(), ComPort::Parity::None);
    EXPECT_EQ(lida.port(), "TTYUSB1");
}

// Drives the settings dialog once it is up (it runs its own modal loop).
void quandoDialogoAbrir(std::function<void(PortSetupDialog&)> f) {
    QTimer::singleShot(0, [f] {
        auto* d = qobject_cast<PortSetupDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "settings dialog not shown";
            return;
        }
        f(*d);
    });
}

TEST_F(LeitorSerial, ReaderButtonReconfiguresThePort) {
    Pty a, b;
    ComPort porta;
    ComDataPacket pacote;
    ComLed led;
    led.setComPort(&porta);
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, leitor1(a.slavePath())));

    quandoDialogoAbrir([&](PortSetupDialog& d) {
        EXPECT_EQ(d.cbPorta->currentText(), a.slavePath().toUpper());
        EXPECT_EQ(d.cbVelocidade->currentText(), "9600");
        EXPECT_FALSE(porta.connected()); // closed while the dialog is up
        d.cbPorta->lineEdit()->selectAll();
        QTest::keyClicks(d.cbPorta->lineEdit(), b.slavePath());
        d.cbVelocidade->lineEdit()->selectAll();
        QTest::keyClicks(d.cbVelocidade->lineEdit(), "4800");
        QTest::keyClick(d.cbControleFluxo, Qt::Key_Down); // none -> hardware
        QTest::keyClick(d.cbBitsParada, Qt::Key_End);     // 2
        QTest::keyClick(d.botoes->button(QDialogButtonBox::Ok), Qt::Key_Space);
    });
    ReconfiguraPortaLeitor(&porta);
    EXPECT_TRUE(porta.connected());
    EXPECT_TRUE(led.isLit());
    EXPECT_EQ(porta.devicePath(), b.slavePath());
    EXPECT_EQ(porta.baudRate(), 4800);
    EXPECT_EQ(porta.flowControl(), ComPort::FlowControl::Hardware);
    EXPECT_EQ(porta.stopBits(), ComPort::StopBits::Two);
    EXPECT_EQ(outputSpeed(b), 4800u);
    EXPECT_EQ(b.attributes().c_cflag & (CRTSCTS | CSTOPB), tcflag_t(CRTSCTS | CSTOPB));
    QSettings ini(portIni(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("ComPort/Port").toString(), b.slavePath());
    EXPECT_EQ(ini.value("ComPort/BaudRate").toInt(), 4800);
    // The packet stays bound to the port.
    QSignalSpy spy(&pacote, &ComDataPacket::packet);
    b.send("\x02"
           "77\r");
    ASSERT_TRUE(waitFor(spy, 1));
    EXPECT_EQ(texts(spy), QStringList{"77"});

    // Cancelled: the port opens again as it was; a device that is gone leaves it closed, LED out.
    quandoDialogoAbrir([](PortSetupDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    ReconfiguraPortaLeitor(&porta);
    EXPECT_TRUE(porta.connected());
    EXPECT_EQ(porta.devicePath(), b.slavePath());
    quandoDialogoAbrir([](PortSetupDialog& d) {
        d.cbPorta->setCurrentText("TTYNAOEXISTE9");
        d.accept();
    });
    ReconfiguraPortaLeitor(&porta);
    EXPECT_FALSE(porta.connected());
    EXPECT_FALSE(led.isLit());
    // ... and says why.
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_TRUE(Dialogs::shown()[0].contains("TTYNAOEXISTE9")) << Dialogs::shown()[0].toStdString();
}

// The reader simulator, end to end: its device, framed codes, the module's reader.
TEST_F(LeitorSerial, ReaderSimulatorFeedsTheReader) {
    const QString sim = QStringLiteral(PCR_BINARY_DIR "/tools/reader-sim/reader-sim");
    if (!QFile::exists(sim)) GTEST_SKIP() << "reader-sim not built";
    const QString link = tmp.path() + "/LeitorSim";
    QProcess p;
    p.start(sim, {"--link", link, "--start", "\\x02", "--stop", "\\r", "--wait-open", "10000", "--delay",
                  "20", "123456789012345", "BC7", "S1"});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForReadyRead(5000));
    const QString slave = QString::fromLocal8Bit(p.readLine()).trimmed();
    EXPECT_TRUE(slave.startsWith("/dev/pts/")) << slave.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), slave);

    ComPort porta;
    ComDataPacket pacote;
    QSignalSpy spy(&pacote, &ComDataPacket::packet);
    ASSERT_TRUE(AbrePortaLeitor(&porta, &pacote, leitor1(link)));
    ASSERT_TRUE(waitFor(spy, 3, 8000));
    EXPECT_EQ(texts(spy), (QStringList{"123456789012345", "BC7", "S1"}));
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo(link).isSymLink()); // removed at exit
}
} // namespace
