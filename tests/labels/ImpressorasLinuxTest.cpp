// Labels reach the printers a Linux desk has: network printers (raw TCP), serial
// and USB printers, files and FIFOs; printers that can answer are asked first;
// a reader that goes away mid-label never takes the station down.
#include "MensagemDe.h"
#include "TestDb.h"
#include "TestPrint.h"

#include "SimuladorImpressora.h"
#include "labels/PortaImpressao.h"
#include "labels/StatusImpressora.h"
#include "module/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Config = SimuladorImpressora::Config;
Config com(const std::function<void(Config&)>& f) {
    Config c;
    f(c);
    return c;
}

const QString rotulo =
    QStringLiteral("^XA^CI28^FO50,50^A0N,40,40^FDAção 0012^FS^BY3^FO50,120^BCN,100,Y,N,N^FD0012^FS^XZ");

// Runs in a temporary current folder with short printer time-outs.
class ImpressorasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        antes = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        configurar("");
    }
    void TearDown() override {
        Settings::useFile(writeTestSettings(tmp.path()));
        QDir::setCurrent(antes);
    }
    void configurar(const QString& extra) {
        Settings::useFile(
            writeTestSettings(tmp.path(), "[printer]\nstatus_timeout_ms=300\nwrite_timeout_ms=3000\n"
                                          "connect_timeout_ms=2000\n" +
                                              extra));
    }
    QTemporaryDir tmp;
    QString antes;
};

// The same printer behind the three kinds of port that can answer.
enum class Via { Tcp, Serial, Usb };
QString nomeVia(Via v) {
    return v == Via::Tcp ? "tcp" : v == Via::Serial ? "serial" : "usb";
}

class ViaTest : public ImpressorasTest, public ::testing::WithParamInterface<Via> {
protected:
    QString iniciar(const SimuladorImpressora::Config& c) {
        if (GetParam() == Via::Tcp) {
            const int p = sim.iniciarTcp(c);
            return p > 0 ? QStringLiteral("tcp:127.0.0.1:%1").arg(p) : QString();
        }
        const QString dev = sim.iniciarPty(c);
        if (dev.isEmpty()) return dev;
        return (GetParam() == Via::Serial ? "serial:" : "usb:") + dev;
    }
    SimuladorImpressora sim;
};

TEST_P(ViaTest, TheLabelArrivesByteForByteAfterTheStatusQuery) {
    const QString porta = iniciar({});
    ASSERT_FALSE(porta.isEmpty());
    PortaImpressao::RegistroEnvios registro;
    EnviarParaImpressora(rotulo, porta);
    ASSERT_TRUE(sim.aguardarTrabalhos(1, 5000));
    EXPECT_EQ(sim.trabalhos().value(0), (rotulo + "\r\n").toUtf8());
    // Asked before the job and once more after it: the printer got it.
    EXPECT_EQ(sim.consultasStatus(), 2);
    ASSERT_EQ(registro.envios().size(), 1u);
    EXPECT_TRUE(registro.envios()[0].confirmado);
    EXPECT_EQ(registro.envios()[0].dados, (rotulo + "\r\n").toUtf8());
}

TEST_P(ViaTest, APrinterThatCannotPrintStopsTheJobWithAClearMessage) {
    struct Caso {
        SimuladorImpressora::Config c;
        QString problema;
    };
    const std::vector<Caso> casos = {
        {com([](Config& c) { c.semPapel = true; }), "sem papel"},
        {com([](Config& c) { c.cabecaAberta = true; }), "cabeça de impressão aberta"},
        {com([](Config& c) { c.pausada = true; }), "em pausa"},
        {com([](Config& c) { c.semPapel = c.pausada = true; }), "sem papel, em pausa"}};
    for (const auto& caso : casos) {
        const QString porta = iniciar(caso.c);
        ASSERT_FALSE(porta.isEmpty());
        EXPECT_EQ(
            mensagemDe([&] { EnviarParaImpressora(rotulo, porta); }),
            QStringLiteral("Problemas ao abrir a porta %1 da impressora ! Impressora %1 não está pronta: %2.")
                .arg(porta, caso.problema));
        sim.parar();
        EXPECT_TRUE(sim.trabalhos().isEmpty()) << caso.problema.toStdString();
    }
}

// A printer that does not answer the status query still gets its labels; it is remembered, so
// the next labels do not wait for an answer that does not come.
TEST_P(ViaTest, APrinterThatDoesNotAnswerStillGetsTheLabel) {
    const QString porta = iniciar(com([](Config& c) { c.respondeStatus = false; }));
    ASSERT_FALSE(porta.isEmpty());
    EnviarParaImpressora(rotulo, porta);
    ASSERT_TRUE(sim.aguardarTrabalhos(1, 5000));
    EXPECT_EQ(sim.trabalhos().value(0), (rotulo + "\r\n").toUtf8());
    EXPECT_EQ(sim.consultasStatus(), 1);
    EXPECT_TRUE(StatusImpressora::silenciosas().contains(porta));
    EnviarParaImpressora(rotulo, porta);
    ASSERT_TRUE(sim.aguardarTrabalhos(2, 5000));
    EXPECT_EQ(sim.consultasStatus(), 1); // not asked again
    StatusImpressora::esquecerSilenciosa(porta);
}

INSTANTIATE_TEST_SUITE_P(Vias, ViaTest, ::testing::Values(Via::Tcp, Via::Serial, Via::Usb),
                         [](const auto& i) { return nomeVia(i.param).toStdString(); });

TEST_F(ImpressorasTest, AWindowsNameGoesWhereItsSettingSays) {
    SimuladorImpressora sim;
    const int p = sim.iniciarTcp({});
    ASSERT_GT(p, 0);
    configurar(QStringLiteral("LPT1=tcp:127.0.0.1:%1\n").arg(p));
    EnviarParaImpressora(rotulo, "LPT1");
    ASSERT_TRUE(sim.aguardarTrabalhos(1, 5000));
    EXPECT_EQ(sim.trabalhos().value(0), (rotulo + "\r\n").toUtf8());

    // Unmapped, it is an error that says what to do, and nothing lands in the working folder.
    EXPECT_EQ(
        mensagemDe([] { EnviarParaImpressora(rotulo, "LPT2"); }),
        "Problemas ao abrir conexão com a porta LPT2 da impressora ! A porta LPT2 não tem destino neste "
        "computador: configure printer/LPT2 no arquivo de configurações (por exemplo cups:FILA ou "
        "tcp:HOST:9100).");
    EXPECT_FALSE(QFile::exists(tmp.filePath("LPT2")));
}

TEST_F(ImpressorasTest, NoPrinterListeningFailsTheOpen) {
    SimuladorImpressora sim;
    const int p = sim.iniciarTcp({});
    sim.parar(); // the port is free again: nobody listens there
    const QString porta = QStringLiteral("tcp:127.0.0.1:%1").arg(p);
    // The stage, where the label was going and why.
    EXPECT_EQ(mensagemDe([&] { EnviarParaImpressora(rotulo, porta); }),
              QStringLiteral("Problemas ao abrir a porta %1 da impressora ! impressora de rede 127.0.0.1:%2: "
                             "Connection refused (127.0.0.1:%2)")
                  .arg(porta)
                  .arg(p));
}

TEST_F(ImpressorasTest, APrinterGoneMidJobIsAWriteFailureAndTheStationLives) {
    struct sigaction antes {};
    sigaction(SIGPIPE, nullptr, &antes);
    SimuladorImpressora sim;
    const int p = sim.iniciarTcp(com([](Config& c) { c.falharApos = 20; }));
    ASSERT_GT(p, 0);
    const QString porta = QStringLiteral("tcp:127.0.0.1:%1").arg(p);
    // Small and large labels: the first fits the socket buffers, the second does not.
    // The cause depends on where the connection was cut: the destination is always named.
    for (const QString& texto : {rotulo, rotulo + QString(4 << 20, 'X')}) {
        const QString m = mensagemDe([&] { EnviarParaImpressora(texto, porta); });
        EXPECT_TRUE(
            m.startsWith(QStringLiteral("Problemas ao enviar dados para a impressora ! impressora de rede "
                                        "127.0.0.1:%1: ")
                             .arg(p)))
            << m.toStdString();
    }
    EXPECT_GE(sim.conexoesDerrubadas(), 2);
    // The host's own signal handling is as it was, and the next label goes out.
    struct sigaction depois {};
    sigaction(SIGPIPE, nullptr, &depois);
    EXPECT_EQ(antes.sa_handler, depois.sa_handler);
    sim.configurar({});
    EnviarParaImpressora(rotulo, porta);
    ASSERT_TRUE(sim.aguardarTrabalhos(1, 5000));
}

TEST_F(ImpressorasTest, AFifoReaderClosingMidLabelIsAWriteFailureAndNoSignal) {
    const QString fifo = tmp.filePath("etiqueta.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody reading: the open fails at once instead of hanging the station.
    EXPECT_EQ(mensagemDe([&] { EnviarParaImpressora(rotulo, fifo); }),
              "Problemas ao abrir a porta " + fifo + " da impressora ! arquivo " + fifo +
                  ": Ninguém lê a fila " + fifo);

    std::atomic<bool> aberto{false};
    std::atomic<qint64> lidos{0};
    std::thread leitor([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        aberto = true;
        // Reads a little of the label, then goes away (bounded: 5 s at most).
        for (int i = 0; i < 500 && lidos < 100; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char b[100];
                const ssize_t n = ::read(fd, b, sizeof b);
                if (n > 0) lidos += n;
            }
        }
        ::close(fd);
    });
    for (int i = 0; i < 500 && !aberto; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QString grande = rotulo + QString(1 << 20, 'X'); // more than the pipe holds
    EXPECT_EQ(mensagemDe([&] { EnviarParaImpressora(grande, fifo); }),
              "Problemas ao enviar dados para a impressora ! arquivo " + fifo + ": Broken pipe");
    leitor.join();
    EXPECT_GT(lidos, 0);
    // No SIGPIPE left waiting for this thread or the process.
    sigset_t pendentes;
    sigpending(&pendentes);
    EXPECT_EQ(sigismember(&pendentes, SIGPIPE), 0);
}

TEST_F(ImpressorasTest, AUsbLikeDeviceFileGetsTheBytesUnchanged) {
    // A plain file standing for /dev/usb/lp0: written as the device would be, no status query.
    const QString dev = tmp.filePath("lp0");
    QFile(dev).open(QIODevice::WriteOnly);
    configurar("LPT1=usb:" + dev + "\n");
    for (const QString& porta : QStringList{"LPT1", "usb:" + dev}) {
        EnviarParaImpressora(rotulo, porta);
        QFile f(dev);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), (rotulo + "\r\n").toUtf8()) << porta.toStdString();
    }
}

TEST_F(ImpressorasTest, TextLabelsKeepTheirCodePageOnEveryDevice) {
    SimuladorImpressora sim;
    const int p = sim.iniciarTcp({});
    PortaImpressao::Saida s(QStringLiteral("tcp:127.0.0.1:%1").arg(p), PortaImpressao::Codificacao::Ansi);
    s.abrir();
    s.escrever(QStringLiteral("BRINCO: Ação\r\n"));
    s.escrever(QStringLiteral("CLASSIF: EX\r\n"));
    s.concluir();
    s.fechar();
    ASSERT_TRUE(sim.aguardarTrabalhos(1, 5000));
    EXPECT_EQ(sim.trabalhos().value(0), QByteArray("BRINCO: A\xE7\xE3o\r\nCLASSIF: EX\r\n"));
}

} // namespace
