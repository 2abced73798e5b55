// What only Windows does for the station, shown on this machine's Wine: the default printer
// through the spooler, a COM port carrying a reader's packets, the workstation's name, the
// temporary folder and the code pages. scripts/windows-tests.sh gives Wine a private CUPS
// server whose default queue writes each job to a file (Wine's printers are CUPS queues) and
// maps COM1 to a pseudo-terminal on which a reader plays; without them those tests are skipped.
#include "labels/DestinoImpressao.h"
#include "labels/PortaImpressao.h"
#include "shared/ComDataPacket.h"
#include "shared/ComPort.h"
#include "shared/RotinasGerais.h"
#include "shared/U_ParametrizacaoPeriferico.h"
#include "traceability/UDeDadosParaJSON.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

QString variavel(const char* nome) {
    return qEnvironmentVariable(nome);
}

// The bytes a file holds once it is there (10 s at most); "<none>" when it never comes.
QByteArray esperarArquivo(const QString& caminho) {
    const QDeadlineTimer prazo(10000);
    while (!QFile::exists(caminho) && !prazo.hasExpired())
        QThread::msleep(50);
    QThread::msleep(100); // the backend renames a whole file into place; let the rename settle
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return "<none>";
    return f.readAll();
}

class SpoolerWine : public ::testing::Test {
protected:
    void SetUp() override {
        saida = variavel("PCR_WINE_FILA");
        if (saida.isEmpty())
            GTEST_SKIP() << "no default printer of a private CUPS server (scripts/windows-tests.sh sets one)";
        QFile::remove(saida);
    }
    // The job that reached the default queue's printer.
    QByteArray trabalho() {
        const QByteArray b = esperarArquivo(saida);
        QFile::remove(saida);
        return b;
    }
    QString saida;
};

// A ZPL label to "TSPRN" is a raw job on the default printer: the printer gets the label's
// language byte for byte (UTF-8, as its ^CI28 says), never a drawing of its source.
TEST_F(SpoolerWine, TsprnIsARawJobOnTheDefaultPrinter) {
    const QString zpl = QString::fromUtf8("^XA^CI28\r\n^FO50,50^A0N,40,40^FDAção 0012^FS\r\n^XZ");
    PortaImpressao::RegistroEnvios registro;
    EnviarParaImpressora(zpl, QStringLiteral("TSPRN"));
    EXPECT_EQ(trabalho(), (zpl + "\r\n").toUtf8());
    ASSERT_EQ(registro.envios().size(), 1u);
    EXPECT_EQ(registro.envios()[0].destino, QString::fromUtf8("impressora padrão do sistema (raw)"));
}

// A text label is one job for all its lines, in the ANSI code page (1252 here).
TEST_F(SpoolerWine, ATextLabelIsOneJobInTheAnsiCodePage) {
    ASSERT_EQ(GetACP(), 1252u);
    {
        PortaImpressao::Saida s(QStringLiteral("TSPRN"), PortaImpressao::Codificacao::Ansi);
        s.abrir();
        s.escrever(QString::fromUtf8("COURO SEQ: 0001\r\n"));
        s.escrever(QString::fromUtf8("BRINCO: Ação €\r\n"));
        s.concluir();
        s.fechar();
    }
    EXPECT_EQ(trabalho(), QByteArray("COURO SEQ: 0001\r\nBRINCO: A\xE7\xE3o \x80\r\n"));
}

// The graphics upload names the default printer "PRN" too.
TEST_F(SpoolerWine, PrnOfTheGraphicsUploadIsTheDefaultPrinter) {
    const QByteArray grf = "~DGR:LOGOVP.GRF,00004,002,FF00FF00";
    {
        PortaImpressao::Saida s(QStringLiteral("PRN"), PortaImpressao::Codificacao::Utf8, true);
        s.abrir();
        s.escrever(QString::fromLatin1(grf));
        s.fechar();
    }
    EXPECT_EQ(trabalho(), grf);
}

// COM1 is the reader's port: checked free, opened for this program alone, read through the
// station's serial reader, and written back (the readers' feedback).
TEST(ComWine, AReadersPacketsArriveThroughCom1) {
    const QString porta = variavel("PCR_WINE_COM");
    const QString recebido = variavel("PCR_WINE_COM_RECEBIDO");
    if (porta.isEmpty() || recebido.isEmpty())
        GTEST_SKIP() << "no COM port mapped to a reader (scripts/windows-tests.sh maps COM1)";
    EXPECT_TRUE(PortaDisponivel(porta));
    ComPort com;
    com.setPort(porta);
    com.setBaudRate(9600);
    ComDataPacket pacotes;
    pacotes.setComPort(&com);
    pacotes.setStartString(QStringLiteral("\x02"));
    pacotes.setStopString(QStringLiteral("\r"));
    QSignalSpy lidos(&pacotes, &ComDataPacket::packet);
    com.open();
    const QDeadlineTimer prazo(15000);
    while (lidos.count() < 2 && !prazo.hasExpired())
        lidos.wait(100);
    QStringList codigos;
    for (const QList<QVariant>& a : lidos)
        codigos << a.at(0).toString();
    EXPECT_EQ(codigos, (QStringList{"105500123400017", "982000123456789"}));
    com.write("\x06OK\r\n");
    const QDeadlineTimer prazoVolta(10000);
    QByteArray volta;
    while (!volta.contains("OK\r\n") && !prazoVolta.hasExpired()) {
        QFile f(recebido);
        if (f.open(QIODevice::ReadOnly)) volta = f.readAll();
        QThread::msleep(50);
    }
    EXPECT_EQ(volta, QByteArray("\x06OK\r\n"));
    com.close();
    // Windows also refuses a second open while the station holds the port; Wine does not.
    EXPECT_TRUE(PortaDisponivel(porta));
}

// A printer port named "COM1" is the device, written as it stands (the line settings are the
// ones Windows holds for the port).
TEST(ComWine, APrinterPortNamedCom1IsTheDevice) {
    const QString porta = variavel("PCR_WINE_COM");
    const QString recebido = variavel("PCR_WINE_COM_RECEBIDO");
    if (porta.isEmpty() || recebido.isEmpty())
        GTEST_SKIP() << "no COM port mapped to a device (scripts/windows-tests.sh maps COM1)";
    const QString zpl = QString::fromUtf8("^XA^FDAção^FS^XZ");
    EnviarParaImpressora(zpl, porta);
    const QByteArray esperado = (zpl + "\r\n").toUtf8();
    const QDeadlineTimer prazo(10000);
    QByteArray chegou;
    while (!chegou.endsWith(esperado) && !prazo.hasExpired()) {
        QFile f(recebido);
        if (f.open(QIODevice::ReadOnly)) chegou = f.readAll();
        QThread::msleep(50);
    }
    EXPECT_TRUE(chegou.endsWith(esperado)) << chegou.toStdString();
}

// The printer dialogs offer what a Windows desk has: its COM ports, no CUPS queue or Linux device.
TEST(EstacaoWindows, TheDialogsOfferTheMachinesPortsAndNoLinuxDestination) {
    QStringList nomes;
    for (const DestinoImpressao::TOpcao& o : DestinoImpressao::listarMaquina()) {
        nomes << o.nome;
        EXPECT_FALSE(o.nome.startsWith(QLatin1String("cups:")) || o.nome.startsWith(QLatin1String("usb:")) ||
                     o.nome.startsWith('/'))
            << o.nome.toStdString();
    }
    if (!variavel("PCR_WINE_COM").isEmpty()) {
        EXPECT_TRUE(nomes.contains(variavel("PCR_WINE_COM"))) << nomes.join(' ').toStdString();
    }
}

QString nomeDoComputador() {
    wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(buf, &n) ? QString::fromWCharArray(buf, int(n)) : QString();
}

// In a remote-desktop session "ClientName" names the desk the operator sits at; a console
// session (or no such variable) names this computer.
TEST(EstacaoWindows, ClientNameNamesTheWorkstation) {
    wchar_t buf[64];
    const DWORD n = GetEnvironmentVariableW(L"ClientName", buf, 64);
    const QString cliente = n < 64 ? QString::fromWCharArray(buf, int(n)) : QString();
    if (cliente.isEmpty() || cliente == QLatin1String("Console"))
        GTEST_SKIP() << "not a remote-desktop session (ClientName \"" << cliente.toStdString()
                     << "\"; scripts/windows-tests.sh sets the session's CLIENTNAME)";
    EXPECT_EQ(NomeEstacao(), cliente.trimmed().toUpper());
    EXPECT_EQ(NomeEstacaoValidado(), cliente.trimmed().toUpper());
    const QString computador = nomeDoComputador().toUpper();
    ASSERT_FALSE(computador.isEmpty());
    for (const wchar_t* v : {L"Console", L"TS1", L""}) {
        SetEnvironmentVariableW(L"ClientName", v);
        qputenv("ClientName", QString::fromWCharArray(v).toLocal8Bit());
        EXPECT_EQ(NomeEstacao(), computador) << QString::fromWCharArray(v).toStdString();
    }
    SetEnvironmentVariableW(L"ClientName", buf);
    qputenv("ClientName", cliente.toLocal8Bit());
    EXPECT_EQ(NomeEstacao(), cliente.trimmed().toUpper());
}

// Port settings go to the user's temporary folder, as Windows tells it.
TEST(EstacaoWindows, PortSettingsGoToTheUsersTemporaryFolder) {
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    ASSERT_GT(n, 0u);
    const QString tmp = QDir::fromNativeSeparators(QString::fromWCharArray(buf, int(n)));
    EXPECT_EQ(PastaConfiguracaoPorta().toLower(),
              QDir::cleanPath(tmp).toLower() + QStringLiteral("/KERVALDO/").toLower());
}

// The accent removal is the system's round trip through the US-ASCII code page (20127), for
// every character of the basic plane (surrogates aside: a pair is one "?").
TEST(CodigosWindows, AccentRemovalIsTheSystemsAsciiRoundTrip) {
    int diferentes = 0;
    QString primeiros;
    for (char16_t c = 1; c != 0; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const wchar_t w = wchar_t(c);
        char b[8] = {};
        const int nb = WideCharToMultiByte(20127, 0, &w, 1, b, sizeof b, nullptr, nullptr);
        wchar_t volta[8] = {};
        const int nv = MultiByteToWideChar(20127, 0, b, nb, volta, 8);
        const QString sistema = QString::fromWCharArray(volta, nv);
        const QString nosso = TFMXUtils::RemoveAcento(QString(QChar(c)));
        if (sistema != nosso && ++diferentes <= 10)
            primeiros += QStringLiteral("U+%1: %2 / %3; ").arg(int(c), 4, 16, QChar('0')).arg(sistema, nosso);
    }
    EXPECT_EQ(diferentes, 0) << primeiros.toStdString();
}

// Text labels use the ANSI code page: the module's table gives the system's 1252 bytes, and "?"
// where 1252 has no such character.
TEST(CodigosWindows, TextLabelsUseTheSystemsAnsiCodePage) {
    ASSERT_EQ(GetACP(), 1252u);
    int diferentes = 0;
    for (char16_t c = 1; c < 0x3000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        // The five bytes 1252 leaves undefined carry their own control codes on Windows.
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) continue;
        const wchar_t w = wchar_t(c);
        char b[4] = {};
        BOOL trocou = FALSE;
        const int nb = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &w, 1, b, sizeof b, "?", &trocou);
        const QByteArray sistema = (nb == 1 && !trocou) ? QByteArray(b, 1) : QByteArray("?");
        if (PortaImpressao::paraAnsi(QString(QChar(c))) != sistema) ++diferentes;
    }
    EXPECT_EQ(diferentes, 0);
}

} // namespace
