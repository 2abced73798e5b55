// Secrets out of texts in any escaping, and the local rotating log.
#include "Printers.h"
#include "TestDb.h"
#include "module/Database.h"
#include "module/Falhas.h"
#include "module/LogLocal.h"
#include "module/Mascara.h"
#include "module/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row of the masking table. nome also becomes the suffix of the generated test's name, so it
// must be unique and hold only letters and digits.
struct CasoMascara {
    const char* nome;
    QString segredo;
    QString texto;
    QString esperado;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const CasoMascara& c, std::ostream* os) {
    *os << c.nome;
}

class MascaraTest : public ::testing::TestWithParam<CasoMascara> {};

TEST_P(MascaraTest, EveryWritingOfTheSecretIsMasked) {
    const CasoMascara& c = GetParam();
    EXPECT_EQ(MascaraSegredos(c.texto, {c.segredo}), c.esperado);
}

// A backslash and the letter u, joined to hex digits at run time: "s" + u + "00E3" is the JSON
// spelling of "sã".
const QString u = QStringLiteral("\\u");
// The secret's own letters are matched by case, but the hex digits of an escape are not: 00E3 and
// 00e3 are both masked, while p%40SS%20w stays because the password has a lower-case "ss". A match
// is replaced whole, so each occurrence gives one "****" whatever its length. An empty secret
// leaves the text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Casos, MascaraTest,
    ::testing::Values(
        CasoMascara{"plain", "s3cr3t-pw", "a s3cr3t-pw b s3cr3t-pw", "a **** b ****"},
        CasoMascara{"shortPassword", "ab1", R"({"error":"senha ab1 incorreta"})",
                    R"({"error":"senha **** incorreta"})"},
        CasoMascara{"twoCharacters", "pw", "x pw y", "x **** y"},
        CasoMascara{"jsonUnicodeUpper", QString::fromUtf8("sã o"), "s" + u + "00E3" + u + "0020o!", "****!"},
        CasoMascara{"jsonUnicodeLower", QString::fromUtf8("sã o"), "s" + u + "00e3" + u + "0020o", "****"},
        CasoMascara{"everyCharacterEscaped", "ab1", u + "0061" + u + "0062" + u + "0031", "****"},
        CasoMascara{"mixedEscapes", "ab1", "a" + u + "0062" + "1", "****"},
        CasoMascara{"quoteEscaped", "p\"w", R"({"m":"p\"w"})", R"({"m":"****"})"},
        CasoMascara{"nestedJson", "p\"w", R"({"m":"{\"e\":\"p\\\"w\"}"})", R"({"m":"{\"e\":\"****\"}"})"},
        CasoMascara{"backslash", "a\\b", R"("a\\b")", R"("****")"},
        CasoMascara{"slash", "a/b", R"(a\/b)", "****"}, CasoMascara{"lineBreak", "a\nb", R"(a\nb)", "****"},
        CasoMascara{"percentEncoded", "p@ss w", "u=p%40ss+w&v=p%40ss%20w&x=p%40SS%20w",
                    "u=****&v=****&x=p%40SS%20w"},
        CasoMascara{"percentUtf8", QString::fromUtf8("ã1"), "x=%C3%A31", "x=****"},
        CasoMascara{"htmlReferences", "a&b<c", "<p>a&amp;b&lt;c</p> &#97;&#x26;b&#60;c", "<p>****</p> ****"},
        CasoMascara{"outsideTheBasicPlane", QString::fromUtf8("\xF0\x9F\x90\x82x"),
                    "[" + u + "D83D" + u + "DC02x]", "[****]"},
        CasoMascara{"backslashRunEscaped", "a\\\\b", R"({"m":"a\\\\b","n":"a\u005c\u005Cb"})",
                    R"({"m":"****","n":"****"})"},
        // Long runs of backslashes around the secret once made the engine give up and mask nothing.
        CasoMascara{"longBackslashRuns", QString(9, '\\') + "`" + QString(2, '\\'),
                    QString(40, '\\') + " " + QString(12, '\\') + "`" + QString(4, '\\') + " " +
                        QString(40, '\\'),
                    QString(40, '\\') + " **** " + QString(40, '\\')},
        CasoMascara{"absent", "s3cr3t", "nada a esconder \\u0041 %41", "nada a esconder \\u0041 %41"},
        CasoMascara{"emptySecret", "", "texto", "texto"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Mascara, SeveralSecretsAndTextAroundThemKept) {
    EXPECT_EQ(MascaraSegredos("token tok-1 senha pw fim", {"tok-1", "pw"}), "token **** senha **** fim");
}

// --- local log ----------------------------------------------------------------

class LogLocalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the folder is replaced, so that TearDown can put it back.
        antes = LogLocal::pasta();
        LogLocal::definePasta(dir.filePath("log"));
        // Small limits, so that a few dozen entries are enough to force rotation.
        Settings::useFile(writeTestSettings(dir.path(), "[log]\nmax_kb=16\nfiles=3\n"));
    }
    void TearDown() override {
        Settings::useFile(QString());
        // The temporary folder is deleted along with the fixture, so the log must stop pointing at
        // it first.
        LogLocal::definePasta(antes);
    }
    // A missing file reads as an empty string. A check that a text is absent would then pass too,
    // so pair it with one that finds something.
    QString le(const QString& nome) {
        QFile f(QDir(dir.filePath("log")).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
    QString antes;
};

TEST_F(LogLocalTest, RotatesBySizeKeepingTheConfiguredNumberOfFiles) {
    // Each entry takes a little over 1500 bytes, so a 16 KB file holds about ten. Sixty entries
    // need six files, more than the four that are kept, and the oldest must be dropped.
    const QString bloco(1500, 'x');
    for (int i = 0; i < 60; ++i)
        LogLocal::escreve("ecotrace", QStringLiteral("entrada %1 ").arg(i) + bloco);
    const QDir d(dir.filePath("log"));
    EXPECT_TRUE(d.exists("ecotrace.log"));
    // files=3 counts the rotated files; the current one comes on top of them.
    for (const char* f : {"ecotrace.1.log", "ecotrace.2.log", "ecotrace.3.log"})
        EXPECT_TRUE(d.exists(f)) << f;
    EXPECT_FALSE(d.exists("ecotrace.4.log"));
    for (const QString& f : d.entryList(QDir::Files))
        EXPECT_LE(QFileInfo(d.filePath(f)).size(), 16 * 1024) << f.toStdString();
    EXPECT_TRUE(le("ecotrace.log").contains("entrada 59 "));
    EXPECT_FALSE(le("ecotrace.log").contains("entrada 0 "));
    // Channels keep their own files.
    LogLocal::escreve("estacao", "outro canal");
    EXPECT_TRUE(le("estacao.log").contains("outro canal"));
    EXPECT_FALSE(le("ecotrace.log").contains("outro canal"));
}

TEST_F(LogLocalTest, EntriesAreStampedIndentedAndHoldNoSecret) {
    // Secrets come from two places: those registered for the whole process and those passed with a
    // single call. The second line also holds tok-77 with its first letter written as a JSON
    // escape.
    Secrets::add("senha-do-banco");
    LogLocal::escreve("ecotrace", "linha 1 senha-do-banco\nlinha 2 tok-77 \\u0074ok-77", {"tok-77"});
    const QString t = le("ecotrace.log");
    // Only the first line of an entry carries the time stamp; further lines are indented by four
    // spaces, so a stamp at the start of a line marks a new entry.
    EXPECT_TRUE(t.contains(QRegularExpression(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \| linha 1 \*\*\*\*\n    linha 2 \*\*\*\* \*\*\*\*\n$)")))
        << t.toStdString();
}

TEST_F(LogLocalTest, FolderComesFromTheSettingWhenNotSetByTheHost) {
    // SetUp has set a folder, and a folder set by the host wins over the setting, so it is cleared
    // first.
    LogLocal::definePasta(QString());
    Settings::useFile(writeTestSettings(dir.path(), "[log]\nfolder=" + dir.filePath("outra") + "\n"));
    EXPECT_EQ(LogLocal::pasta(), dir.filePath("outra"));
    LogLocal::escreve("ecotrace", "aqui");
    EXPECT_TRUE(QFile::exists(dir.filePath("outra/ecotrace.log")));
    // With no folder in the settings the default applies. Only its end is compared, since the
    // beginning depends on the machine, and nothing is written there.
    Settings::useFile(writeTestSettings(dir.path()));
    EXPECT_TRUE(LogLocal::pasta().endsWith("PontoControleRastreabilidade/log"))
        << LogLocal::pasta().toStdString();
}

// What the module goes on without, and Qt's own warnings, reach the station's log once each,
// and only while the module is loaded.
TEST_F(LogLocalTest, IgnoredErrorsAndQtWarningsReachTheStationLogOnce) {
    // Qt's warnings reach the log only between this call and the removal below.
    LogLocal::instalaMensagensQt();
    qWarning("porta %s sem leitor", "COM3");
    ErroIgnorado("GravaConfiguracaoPorta", std::runtime_error("disco cheio"));
    LogLocal::removeMensagensQt();
    qWarning("depois de descarregar");
    // Ignored errors do not pass through the Qt handler, so this one is still logged after the
    // removal, while the qWarning just before it is not.
    ErroIgnorado("Transacao", std::runtime_error("rollback falhou"));
    const QString t = le("estacao.log");
    EXPECT_EQ(t.count("Qt aviso: porta COM3 sem leitor"), 1) << t.toStdString();
    EXPECT_EQ(t.count("erro ignorado em GravaConfiguracaoPorta: disco cheio"), 1) << t.toStdString();
    EXPECT_EQ(t.count("rollback falhou"), 1) << t.toStdString();
    EXPECT_FALSE(t.contains("depois de descarregar")) << t.toStdString();
}

} // namespace
