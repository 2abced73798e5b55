#include "module/Settings.h"
#include "module/Errors.h"
#include "module/SettingsPath.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const char* const Valid = "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\n";

struct CheckCase {
    const char* name;
    const char* ini;
    // Every finding expected, as "erro: <part of the text>" or "aviso: <part>"; empty: none.
    std::vector<const char*> findings;
};

class SettingsCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    QTemporaryDir tmp;
    void TearDown() override { Settings::useFile(QString()); }
    QList<Settings::Finding> checkFile(const QByteArray& text, QFile::Permissions perms) {
        const QString path = tmp.filePath("PontoControleRastreabilidade.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        f.setPermissions(perms);
        Settings::useFile(path);
        return Settings::check();
    }
};

TEST_P(SettingsCheck, NamesEveryProblemAndNoSecret) {
    const CheckCase& c = GetParam();
    const auto found = checkFile(c.ini, QFile::ReadOwner | QFile::WriteOwner);
    QStringList texts;
    for (const auto& f : found)
        texts << (f.error ? "erro: " : "aviso: ") + f.text;
    ASSERT_EQ(texts.size(), int(c.findings.size())) << texts.join('\n').toStdString();
    for (const char* want : c.findings)
        EXPECT_TRUE(texts.filter(QString::fromUtf8(want)).size() == 1) << want << "\nin:\n"
                                                                       << texts.join('\n').toStdString();
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains("Papel-Secreto-1")) << t.toStdString();
        EXPECT_FALSE(t.contains("Host-Secreto-2")) << t.toStdString();
    }
}

const CheckCase checkCases[] = {
    {"Valid", Valid, {}},
    {"CommentsAndBlankLines",
     "; comment\n# other\n\n[database]\n  driver = QPSQL\nrole_password=Papel-Secreto-1\n",
     {}},
    {"CommentedSample",
     "[database]\n;driver=QOCI\n;role_password=\n",
     {"erro: falta a chave obrigatória \"database/driver\"",
      "erro: falta a chave obrigatória \"database/role_password\""}},
    {"MisspeltKeyIsNamedWithTheKeyMeant",
     "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\n[ecotrace]\ncafile=/x\n",
     {"erro: chave desconhecida \"ecotrace/cafile\" (seria \"ecotrace/ca_file\"?)"}},
    {"KeyInTheWrongCase",
     "[Database]\nDriver=QPSQL\nrole_password=Papel-Secreto-1\n",
     {"erro: chave desconhecida \"Database/Driver\" (seria \"database/driver\"?)",
      "erro: falta a chave obrigatória \"database/driver\"",
      "erro: chave desconhecida \"Database/role_password\"",
      "erro: falta a chave obrigatória \"database/role_password\""}},
    {"UnrelatedKeyWithoutSuggestion",
     "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\n[x]\nzzzzzz=1\n",
     {"erro: chave desconhecida \"x/zzzzzz\""}},
    {"GarbageLinesNamedByNumberOnly",
     "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\nrole_password Host-Secreto-2\njunk\n",
     {"erro: linha(s) 4, 5 não são [seção] nem chave=valor"}},
    {"ControlBytesMakeItNotTextNamedByLineOnly",
     "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\nrole_password Host-Secreto-2\n\x01\x02junk\n"
     "[host]\nserver=\x1b[2Jx\n",
     {"erro: o arquivo não é texto (byte de controle 0x01 na(s) linha(s) 5, 7)"}},
    {"Utf16", "\xff\xfe[\0", {"erro: o arquivo está em UTF-16"}},
    {"UnknownDriver",
     "[database]\ndriver=MYSQL\nrole_password=Papel-Secreto-1\n",
     {"erro: database/driver \"MYSQL\" não é QPSQL nem QOCI"}},
    {"RolePasswordThatCannotBeQuoted",
     "[database]\ndriver=QPSQL\nrole_password=ab\"c\n",
     {"erro: database/role_password contém caracteres não permitidos"}},
    {"PrinterPortNamesAreFreeButNearMissesAreNot",
     "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\n[printer]\nLPT1=cups:ZT230\nsystem_printer_"
     "pfd=/tmp/x.pdf\n",
     {"erro: chave desconhecida \"printer/system_printer_pfd\" (seria \"printer/system_printer_pdf\"?)"}},
    {"HostSectionAndNumbers",
     "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\n[host]\nserver=//h:1/"
     "d\npassword=Host-Secreto-2\n"
     "company=um\n[log]\nmax_kb=0\nfiles=3\n",
     {"erro: host/company \"um\" não é um número",
      "erro: log/max_kb \"0\" não é um número inteiro positivo"}},
    {"MissingFiles",
     "[database]\ndriver=QPSQL\nrole_password=Papel-Secreto-1\n[ecotrace]\nca_file=/nonexistent/"
     "ca.pem\n[notice]\n"
     "error_sound=/nonexistent/erro.wav\n[printer]\nsystem_printer_pdf=/nonexistent/folder/\n",
     {"erro: ecotrace/ca_file: arquivo não encontrado", "aviso: notice/error_sound: arquivo não encontrado",
      "aviso: printer/system_printer_pdf: pasta inexistente"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, SettingsCheck, ::testing::ValuesIn(checkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsCheck, WorldReadableFileWithPasswordsIsAWarning) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows protects the file by its folder's access list";
#endif
    const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto found = checkFile(Valid, perms);
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found[0].error);
    EXPECT_TRUE(found[0].text.contains("chmod 640"));
    EXPECT_TRUE(checkFile(Valid, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup).isEmpty());
}

TEST_F(SettingsCheck, RequireValidListsEveryErrorWithThePath) {
    checkFile("[database]\ndrvier=QPSQL\n", QFile::ReadOwner | QFile::WriteOwner);
    try {
        Settings::requireValid();
        FAIL();
    } catch (const AppError& e) {
        const QString m = e.message();
        EXPECT_TRUE(m.contains(tmp.filePath("PontoControleRastreabilidade.ini"))) << e.what();
        EXPECT_TRUE(m.contains("\"database/drvier\" (seria \"database/driver\"?)")) << e.what();
        EXPECT_TRUE(m.contains("falta a chave obrigatória \"database/driver\"")) << e.what();
        EXPECT_TRUE(m.contains("falta a chave obrigatória \"database/role_password\"")) << e.what();
    }
    checkFile(Valid, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_NO_THROW(Settings::requireValid());
}

// The settings file of an installed module is found relative to the module.
TEST(SettingsPath, InstalledLayoutsAndTheEnvironment) {
    const QByteArray saved = qgetenv("PCR_SETTINGS");
    const QByteArray savedProgramData = qgetenv("ProgramData");
    qunsetenv("PCR_SETTINGS");
    qunsetenv("ProgramData");
    const QString f = SettingsPath::fileName();
    struct {
        const char* moduleFolder;
        QStringList expected;
    } cases[] = {
        {"/usr/lib/pcr", {"/usr/lib/pcr/" + f, "/etc/pcr/" + f}},
        {"/tmp/root/usr/lib/pcr", {"/tmp/root/usr/lib/pcr/" + f, "/tmp/root/etc/pcr/" + f}},
        {"/opt/pcr/lib/pcr/", {"/opt/pcr/lib/pcr/" + f, "/opt/pcr/etc/pcr/" + f}},
        {"/home/x/build", {"/home/x/build/" + f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsPath::candidates(c.moduleFolder), c.expected) << c.moduleFolder;
    // Windows sets ProgramData: its shared folder comes after the module's own.
    const QString programData = QDir::toNativeSeparators(QDir::tempPath() + "/ProgramData");
    qputenv("ProgramData", programData.toLocal8Bit());
    EXPECT_EQ(SettingsPath::candidates("/home/x/build"),
              (QStringList{"/home/x/build/" + f,
                           QDir::tempPath() + "/ProgramData/PontoControleRastreabilidade/" + f}));
    qputenv("PCR_SETTINGS", "/srv/pcr.ini");
    EXPECT_EQ(SettingsPath::candidates("/usr/lib/pcr"), QStringList{"/srv/pcr.ini"});
    if (saved.isNull())
        qunsetenv("PCR_SETTINGS");
    else
        qputenv("PCR_SETTINGS", saved);
    if (savedProgramData.isNull())
        qunsetenv("ProgramData");
    else
        qputenv("ProgramData", savedProgramData);
}
} // namespace
