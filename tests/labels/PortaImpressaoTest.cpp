#include "FakeDevice.h"
#include "MensagemDe.h"
#include "TestDb.h"
#include "TestPrint.h"

#include "labels/PortaImpressao.h"
#include "module/Settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray lerArquivo(const QString& p) {
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// Runs in a temporary current folder, so relative port names land there.
class PortaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        antes = QDir::currentPath();
        QDir::setCurrent(tmp.path());
    }
    void TearDown() override { QDir::setCurrent(antes); }
    QTemporaryDir tmp;
    QString antes;
};

TEST_F(PortaTest, SecondLabelReplacesTheFirstInAFile) {
    const QString porta = tmp.filePath("etiqueta.prn");
    EnviarParaImpressora(QStringLiteral("^XA^FDum^FS^XZ"), porta);
    EnviarParaImpressora(QStringLiteral("^XA^FDdois^FS^XZ"), porta);
    EXPECT_EQ(lerArquivo(porta), QByteArray("^XA^FDdois^FS^XZ\r\n"));
}

TEST_F(PortaTest, BlankLabelOpensNothing) {
    FabricaTeste fab;
    fab.porta("DEV");
    for (const QString& t : {QString(), QStringLiteral("  \r\n\t "), QStringLiteral("\x01\x02 ")}) {
        EnviarParaImpressora(t, QStringLiteral("DEV"));
        EnviarParaImpressora(t, QStringLiteral("TSPRN"));
    }
    EXPECT_TRUE(fab.preparos.isEmpty());
    EXPECT_EQ(fab.aberturas("DEV"), 0);
}

TEST_F(PortaTest, LowerCaseTsprnIsNeitherThePrinterNorAFileHere) {
    EXPECT_TRUE(
        mensagemDe([] { EnviarParaImpressora(QStringLiteral("X"), QStringLiteral("tsprn")); })
            .startsWith("Problemas ao abrir conexão com a porta tsprn da impressora ! A porta tsprn não "
                        "tem destino neste computador"));
    EXPECT_FALSE(QFile::exists(tmp.filePath("tsprn")));
}

TEST_F(PortaTest, LabelGoesOutAsUtf8WithItsBlanksKept) {
    const QString porta = tmp.filePath("u.prn");
    EnviarParaImpressora(QStringLiteral("  ^FDAção 中€^FS  "), porta);
    EXPECT_EQ(lerArquivo(porta), QStringLiteral("  ^FDAção 中€^FS  \r\n").toUtf8());
}

struct CasoFalha {
    const char* nome;
    FabricaTeste::Config config;
    QString porta;
    QString mensagem;
};

TEST_F(PortaTest, EachStageReportsItsOwnMessage) {
    const QString faltando = QStringLiteral("/nao/existe/pasta/etq.prn");
    const std::vector<CasoFalha> casos = {
        {"prepare",
         {.falhaPreparar = true},
         "DEV",
         "Problemas ao abrir conexão com a porta DEV da impressora ! dispositivo inexistente"},
        {"empty port",
         {},
         "",
         "Problemas ao abrir conexão com a porta  da impressora ! Porta de impressão não informada"},
        {"open",
         {.falhaAbrir = true},
         "DEV",
         "Problemas ao abrir a porta DEV da impressora ! DEV: Acesso negado"},
        {"missing folder",
         {},
         faltando,
         "Problemas ao abrir a porta " + faltando + " da impressora ! arquivo " + faltando +
             ": No such file or directory"},
        {"write midway",
         {.limite = 5},
         "DEV",
         "Problemas ao enviar dados para a impressora ! DEV: Dispositivo recusou os dados"},
        {"close",
         {.falhaFechar = true},
         "DEV",
         "Problemas ao fechar a conexão com a impressora ! DEV: Falha ao fechar o dispositivo"},
        {"write and close",
         {.limite = 5, .falhaFechar = true},
         "DEV",
         "Problemas ao fechar a conexão com a impressora ! DEV: Falha ao fechar o dispositivo"},
    };
    for (const auto& c : casos) {
        FabricaTeste fab;
        if (c.porta == "DEV") fab.porta("DEV", c.config);
        EXPECT_EQ(mensagemDe([&] { EnviarParaImpressora(QStringLiteral("^XA^FDetiqueta^FS^XZ"), c.porta); }),
                  c.mensagem)
            << c.nome;
        // Whatever failed after the open, the device was closed.
        EXPECT_EQ(fab.aberturas("DEV"), fab.fechamentos("DEV")) << c.nome;
    }
}

TEST_F(PortaTest, DeviceFullFailsInTheWrite) {
    if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(
        mensagemDe([] { EnviarParaImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("/dev/full")); }),
        QStringLiteral("Problemas ao enviar dados para a impressora ! dispositivo /dev/full: No space left "
                       "on device"));
}

TEST(PortaAnsi, Windows1252Table) {
    EXPECT_EQ(PortaImpressao::paraAnsi(QStringLiteral("Ação")), QByteArray("A\xE7\xE3o"));
    EXPECT_EQ(
        PortaImpressao::paraAnsi(QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")),
        QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
                   "\x9A\x9B\x9C\x9E\x9F"));
    // Outside the code page: one "?" per character, a surrogate pair included.
    EXPECT_EQ(PortaImpressao::paraAnsi(QStringLiteral("a中\U0001F600b\u0081")), QByteArray("a??b?"));
    EXPECT_EQ(PortaImpressao::paraAnsi(QStringLiteral("\u00A0\u00FF\t")), QByteArray("\xA0\xFF\t"));
}

// The system printer path, sent to a PDF by the module's setting.
class ImpressoraSistemaTest : public PortaTest {
protected:
    void SetUp() override {
        PortaTest::SetUp();
        pdf = tmp.filePath("saida.pdf");
        Settings::useFile(writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + pdf + "\n"));
    }
    void TearDown() override {
        Settings::useFile(writeTestSettings(tmp.path()));
        PortaTest::TearDown();
    }
    QString textoPdf() const {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            return QStringLiteral("<pdftotext missing>");
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString pdf;
};

TEST_F(ImpressoraSistemaTest, AZplLabelIsDrawnWithItsBytesAndPreviewBeside) {
    Settings::useFile(writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + pdf +
                                                        "\nsystem_printer_raw=true\n"));
    const QString zpl = QStringLiteral("^XA\r\n^FO50,50^A0N,40,40^FDAção 123^FS\r\n^XZ");
    EnviarParaImpressora(zpl, QStringLiteral("TSPRN"));
    ASSERT_TRUE(QFile::exists(pdf));
    // The label as it prints, not its code.
    EXPECT_FALSE(textoPdf().contains("^FO"));
    EXPECT_EQ(lerArquivo(tmp.filePath("saida.zpl")), (zpl + "\r\n").toUtf8());
    const QImage png(tmp.filePath("saida.png"));
    EXPECT_EQ(png.width(), 812); // 4 inches at 203 dpi

    // Text that is no ZPL label is printed as its lines.
    EnviarParaImpressora(QStringLiteral("COURO SEQ: 0001\r\nBRINCO: Ação"), QStringLiteral("TSPRN"));
    QStringList linhas;
    for (const QString& l : textoPdf().split('\n'))
        if (!l.trimmed().isEmpty()) linhas << l.trimmed();
    EXPECT_EQ(linhas, (QStringList{"COURO SEQ: 0001", "BRINCO: Ação"}));
    EXPECT_EQ(lerArquivo(tmp.filePath("saida.txt")),
              QStringLiteral("COURO SEQ: 0001\r\nBRINCO: Ação\r\n").toUtf8());
    // The "PRN" device is the system printer only where a caller asks for it.
    EXPECT_FALSE(PortaImpressao::ehImpressoraSistema("PRN"));
    EXPECT_TRUE(PortaImpressao::ehImpressoraSistema("PRN", true));
}

TEST_F(ImpressoraSistemaTest, BlankLabelStartsNoPrintJob) {
    EnviarParaImpressora(QStringLiteral(" \r\n "), QStringLiteral("TSPRN"));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ImpressoraSistemaTest, AFolderSettingGivesEveryJobItsOwnFile) {
    Settings::useFile(
        writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + tmp.path() + "/jobs/\n"));
    ASSERT_TRUE(QDir(tmp.path()).mkdir("jobs"));
    EnviarParaImpressora(QStringLiteral("^XA^FDum^FS^XZ"), QStringLiteral("TSPRN"));
    EnviarParaImpressora(QStringLiteral("^XA^FDdois^FS^XZ"), QStringLiteral("TSPRN"));
    EXPECT_EQ(QDir(tmp.filePath("jobs")).entryList(QDir::Files),
              (QStringList{"impressao-0001.pdf", "impressao-0002.pdf"}));
}

} // namespace
