// What a port name means on Linux and on Windows.
#include "TestPrint.h"

#include "labels/DestinoImpressao.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using Tipo = TDestinoImpressao::Tipo;

struct Caso {
    QString porta;
    Tipo tipo;
    QString alvo;
    int portaTcp = 9100;
};

// Flattens the result into one string, type|target|port, so that a single comparison covers the
// three fields and a mismatch prints readably. SemDestino becomes "erro: " plus its message, which
// lets failures sit beside successes. A key absent from cfg reads as an empty string, which is how
// the resolver learns that there is no setting.
QString resolver(const QString& porta, const QMap<QString, QString>& cfg, bool windows = false,
                 bool prn = false) {
    try {
        const auto d = DestinoImpressao::resolver(
            porta, prn, [&](const QString& k) { return cfg.value(k); }, windows);
        return QStringLiteral("%1|%2|%3").arg(int(d.tipo)).arg(d.alvo).arg(d.portaTcp);
    } catch (const DestinoImpressao::SemDestino& e) {
        return QStringLiteral("erro: ") + e.mensagem();
    }
}

// Builds the same form as resolver() above. The port is compared for every type: a queue or a
// device is expected to carry 9100 as well, though it has no use for it.
QString esperado(Tipo t, const QString& alvo, int porta = 9100) {
    return QStringLiteral("%1|%2|%3").arg(int(t)).arg(alvo).arg(porta);
}

// Near misses mark the limits: "./etiqueta.prn" is a path but "etiqueta.prn" is only a name,
// "tsprn" is not TSPRN because case counts, and "host:99999" is no network printer because ports
// end at 65535.
TEST(DestinoImpressao, LinuxNamesMapThroughTheSettings) {
    // One setting for each written form, and COM3 with text that is none of them.
    const QMap<QString, QString> cfg = {{"LPT1", "cups:ZT230"},       {"COM1", "tcp:printer-line1:9100"},
                                        {"LPT2", "usb:/dev/usb/lp0"}, {"COM2", "serial:/dev/ttyUSB0"},
                                        {"LINHA2", "[::1]:6101"},     {"COM3", "not a destination"}};
    const std::vector<std::pair<QString, QString>> casos = {
        {"LPT1", esperado(Tipo::Cups, "ZT230")},
        {"COM1", esperado(Tipo::Tcp, "printer-line1")},
        {"LPT2", esperado(Tipo::Dispositivo, "/dev/usb/lp0")},
        {"COM2", esperado(Tipo::Serial, "/dev/ttyUSB0")},
        {"LINHA2", esperado(Tipo::Tcp, "::1", 6101)},
        // Written destinations need no setting.
        {"cups:", esperado(Tipo::Cups, "")},
        {"tcp:10.1.2.3", esperado(Tipo::Tcp, "10.1.2.3")},
        {"zebra-line1:9100", esperado(Tipo::Tcp, "zebra-line1")},
        {"/dev/usb/lp1", esperado(Tipo::Dispositivo, "/dev/usb/lp1")},
        {"/dev/ttyS0", esperado(Tipo::Serial, "/dev/ttyS0")},
        {"/tmp/etiqueta.prn", esperado(Tipo::Dispositivo, "/tmp/etiqueta.prn")},
        {"./etiqueta.prn", esperado(Tipo::Dispositivo, "./etiqueta.prn")},
        // The default printer: the default CUPS queue in raw mode.
        {"TSPRN", esperado(Tipo::Cups, "")},
        {"PRN", esperado(Tipo::Cups, "")},
    };
    for (const auto& [porta, saida] : casos)
        EXPECT_EQ(resolver(porta, cfg), saida) << porta.toStdString();

    // A name that maps to nothing is an error that says what to do, never a file here.
    for (const QString porta : {"LPT3", "COM4", "tsprn", "etiqueta.prn", "host:99999"})
        EXPECT_TRUE(
            resolver(porta, cfg)
                .startsWith(
                    QStringLiteral("erro: A porta %1 não tem destino neste computador: configure printer/%1")
                        .arg(porta)))
            << resolver(porta, cfg).toStdString();
    // Here a setting exists but cannot be understood, so the message quotes its key and value
    // instead of asking for one to be configured.
    EXPECT_TRUE(resolver("COM3", cfg).startsWith("erro: A configuração printer/COM3=not a destination"));
    EXPECT_EQ(resolver("", cfg), "erro: Porta de impressão não informada");
}

TEST(DestinoImpressao, TheDefaultPrinterGoesToThePdfStandInOrItsOwnSetting) {
    // With no setting under its own name, TSPRN follows system_printer_pdf, and the path becomes
    // the target.
    EXPECT_EQ(resolver("TSPRN", {{"system_printer_pdf", "/tmp/x/"}}),
              esperado(Tipo::ImpressoraSistema, "/tmp/x/"));
    // A setting under the port's own name wins over the PDF one.
    EXPECT_EQ(resolver("TSPRN", {{"system_printer_pdf", "/tmp/x/"}, {"TSPRN", "cups:ZT410"}}),
              esperado(Tipo::Cups, "ZT410"));
    // A settings key is no port name.
    EXPECT_TRUE(resolver("system_printer_pdf", {{"system_printer_pdf", "/tmp/x/"}}).startsWith("erro: "));
}

// The third argument selects Windows rules and the fourth is the prn flag, which turns PRN from a
// device into the system printer.
TEST(DestinoImpressao, WindowsNamesKeepTheirMeaningOnWindows) {
    EXPECT_EQ(resolver("TSPRN", {}, true), esperado(Tipo::ImpressoraSistema, ""));
    EXPECT_EQ(resolver("PRN", {}, true), esperado(Tipo::Dispositivo, "PRN"));
    EXPECT_EQ(resolver("PRN", {}, true, true), esperado(Tipo::ImpressoraSistema, ""));
    // The LPT1 setting is ignored here: the name itself is the device.
    EXPECT_EQ(resolver("LPT1", {{"LPT1", "cups:X"}}, true), esperado(Tipo::Dispositivo, "LPT1"));
    EXPECT_EQ(resolver("tsprn", {}, true), esperado(Tipo::Dispositivo, "tsprn"));
    // The tcp: form is the one written destination in this test that keeps its meaning on Windows.
    EXPECT_EQ(resolver("tcp:zebra:9100", {}, true), esperado(Tipo::Tcp, "zebra"));
    // Linux's destinations and the PDF stand-in mean nothing there.
    EXPECT_EQ(resolver("cups:ZT230", {}, true), esperado(Tipo::Dispositivo, "cups:ZT230"));
    EXPECT_EQ(resolver("usb:/dev/usb/lp0", {}, true), esperado(Tipo::Dispositivo, "usb:/dev/usb/lp0"));
    // The target stays empty, which shows that the PDF path was not picked up.
    EXPECT_EQ(resolver("TSPRN", {{"system_printer_pdf", "C:/x.pdf"}}, true),
              esperado(Tipo::ImpressoraSistema, ""));
}

TEST(DestinoImpressao, DescriptionsForTheOperator) {
    // The result is dereferenced without a check, so this helper suits only texts that are valid
    // destinations.
    auto d = [](const QString& t) { return DestinoImpressao::interpretar(t)->descricao(); };
    EXPECT_EQ(d("cups:ZT230"), "fila CUPS ZT230 (raw)");
    // An empty queue name stands for the server's default queue, and the description says so.
    EXPECT_EQ(d("cups:"), "fila padrão do CUPS (raw)");
    EXPECT_EQ(d("tcp:zebra:9100"), "impressora de rede zebra:9100");
    EXPECT_EQ(d("/dev/usb/lp0"), "dispositivo /dev/usb/lp0");
    EXPECT_EQ(d("serial:/dev/ttyUSB0"), "impressora serial /dev/ttyUSB0");
    // comoPorta puts the brackets back; without them the colons of the address could not be told
    // from the one before the port.
    EXPECT_EQ(DestinoImpressao::interpretar("tcp:[::1]:6101")->comoPorta(), "tcp:[::1]:6101");
}

} // namespace
