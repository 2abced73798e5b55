// Labels reach a CUPS queue in raw mode, byte for byte: a private cupsd on its
// own socket, with a queue whose backend writes the job to a file.
#include "MensagemDe.h"
#include "TestDb.h"
#include "TestPrint.h"

#include "labels/DestinoImpressao.h"
#include "labels/PortaImpressao.h"
#include "module/Settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The fixture runs one cupsd for the whole suite and gives each test its own settings file. A test
// sends a label through the application's printing code, cupsd passes the job to the test backend,
// and saida() polls for the file that backend leaves in out/. If a setup step fails, motivo keeps
// the reason and pronto stays false, and SetUp turns that into a skip or a failure.
class CupsTest : public ::testing::Test {
protected:
    // The order matters: folders, backends and configuration must exist before cupsd starts, and
    // lpadmin needs a server that answers.
    static void SetUpTestSuite() {
        // With explicit paths findExecutable looks only there and not in PATH, which for ordinary
        // users often leaves out the sbin folders.
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin"});
        const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty()) {
            motivo = "cupsd or lpadmin not installed (Debian packages cups, cups-client)";
            return;
        }
        dir = new QTemporaryDir();
        const QString d = dir->path();
        // cupsd runs the backend as lp, which must reach the folders and write the output.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        // One folder for each place the configuration below names; creating lib/backend also
        // creates lib, where the links go.
        for (const char* s : {"etc", "spool", "cache", "state", "log", "run", "lib/backend", "out"})
            QDir(d).mkpath(s);
        // Each hex digit is one rwx set (owner, current user, group, others), so 7777 lets the lp
        // user create files here.
        QFile::setPermissions(d + "/out", QFileDevice::Permissions(0x7777));
        // ServerBin points at our lib, so cupsd looks there for its own helpers too. Only backend
        // is a real folder, which lets the test backends be found beside the system's programs.
        for (const char* s : {"daemon", "filter"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + s, d + "/lib/" + s);
        // CUPS runs a backend without arguments to list devices, with five to read the job from
        // stdin, and with six when the last names the job file. The job is written to .tmp and
        // then renamed, so once the final name exists the content is complete; saida() relies on
        // that.
        escrever(d + "/lib/backend/arquivo",
                 "#!/bin/sh\n"
                 "# Test backend: the job goes to the file its device URI names (arquivo:/path).\n"
                 "if [ $# -eq 0 ]; then echo 'direct arquivo \"Unknown\" \"Arquivo de teste\"'; exit 0; fi\n"
                 "out=${DEVICE_URI#arquivo:}\n"
                 "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.tmp\"; else cat > \"$out.tmp\"; fi\n"
                 "mv \"$out.tmp\" \"$out\"\n");
        // Readable and executable for everyone but writable by the owner only: cupsd refuses
        // helper programs that others may change.
        QFile::setPermissions(d + "/lib/backend/arquivo", QFileDevice::Permissions(0x7555));
        // A printer that is off: the backend never gets the job through.
        escrever(
            d + "/lib/backend/desligada",
            "#!/bin/sh\n"
            "if [ $# -eq 0 ]; then echo 'direct desligada \"Unknown\" \"Impressora desligada\"'; exit 0; "
            "fi\n"
            "echo 'STATE: +offline-report' >&2\n"
            "sleep 60\n");
        // The 60 s sleep far outlasts the 1500 ms wait set in the cancel test, so the job is still
        // active when that wait ends.
        QFile::setPermissions(d + "/lib/backend/desligada", QFileDevice::Permissions(0x7555));
        // Only a cupsd started as root can switch its helpers to another user, so the User and
        // Group lines are written just for that case.
        const bool root = ::geteuid() == 0;
        escrever(d + "/etc/cups-files.conf",
                 QStringLiteral("FileDevice Yes\nServerRoot %1/etc\nServerBin %1/lib\nRequestRoot %1/spool\n"
                                "CacheDir %1/cache\nStateDir %1/state\nTempDir %1/spool\nErrorLog "
                                "%1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                "Sandboxing Relaxed\n")
                         .arg(d)
                         .toUtf8() +
                     (root ? "User lp\nGroup lp\nSystemGroup root\n" : ""));
        // The server listens on a Unix socket alone, so it takes no TCP port from a cupsd already
        // running on the machine. Without authentication, lpadmin can create the queues with no
        // password.
        escrever(d + "/etc/cupsd.conf",
                 QStringLiteral("Listen %1/run/cups.sock\nLogLevel info\nBrowsing No\n"
                                "WebInterface No\nDefaultAuthType None\n"
                                "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                "<Policy default>\n<Limit All>\nOrder deny,allow\n"
                                "</Limit>\n</Policy>\n")
                     .arg(d)
                     .toUtf8());
        servidor = new QProcess();
        servidor->setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground; otherwise it would detach, and QProcess would hold a
        // finished parent instead of the server that has to be stopped later.
        servidor->start(cupsd, {"-f", "-c", d + "/etc/cupsd.conf", "-s", d + "/etc/cups-files.conf"});
        socket = d + "/run/cups.sock";
        // Bounded wait for the socket (10 s).
        const QDeadlineTimer prazo(10000);
        while (!QFile::exists(socket) && !prazo.hasExpired() && servidor->state() != QProcess::NotRunning)
            QThread::msleep(50);
        if (!QFile::exists(socket)) {
            // No event loop runs here, so this wait is what lets QProcess collect the output that
            // goes into the reason.
            servidor->waitForFinished(2000);
            motivo = "cupsd could not be started: " + servidor->readAll().toStdString();
            return;
        }
        // Raw queues pass the bytes on without filtering. ZT230 and ETQ2 write to different files,
        // which shows which queue took a label. -E after -p enables the queue and makes it accept
        // jobs. The default is set last because ZT230 must exist by then.
        for (const QStringList& args :
             {QStringList{"-p", "ZT230", "-E", "-v", "arquivo:" + d + "/out/ZT230.prn", "-m", "raw"},
              QStringList{"-p", "ETQ2", "-E", "-v", "arquivo:" + d + "/out/ETQ2.prn", "-m", "raw"},
              QStringList{"-p", "DESLIGADA", "-E", "-v", "desligada:/", "-m", "raw"},
              QStringList{"-d", "ZT230"}}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            // -h sends the command to the private socket; without it the queues would be created
            // on the machine's own server.
            p.start(lpadmin, QStringList{"-h", socket} + args);
            if (!p.waitForFinished(20000) || p.exitCode() != 0) {
                motivo = "lpadmin failed: " + p.readAll().toStdString();
                return;
            }
        }
        // Reached only when the server answers and the four lpadmin calls succeeded.
        pronto = true;
    }
    // The server is stopped before its folder is removed. servidor is null when the programs were
    // not found, and deleting null pointers does nothing. Resetting the libcups server keeps later
    // tests in this process from calling a socket that is gone.
    static void TearDownTestSuite() {
        if (servidor) {
            servidor->terminate();
            // After a kill the process still has to be waited for before its QProcess is deleted;
            // the next wait does that.
            if (!servidor->waitForFinished(10000)) servidor->kill();
            servidor->waitForFinished(5000);
        }
        delete servidor;
        servidor = nullptr;
        delete dir;
        dir = nullptr;
        cupsSetServer(nullptr);
    }
    static void escrever(const QString& caminho, const QByteArray& conteudo) {
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(conteudo);
    }

    // pronto is checked first because dir and socket hold usable values only after a complete
    // suite setup. A skip or a fatal failure here keeps the test body from running.
    void SetUp() override {
        // CI installs cups (scripts/install-deps.sh): there a server that does not start is a fault.
        if (!pronto && qEnvironmentVariableIsSet("CI")) FAIL() << motivo;
        if (!pronto) GTEST_SKIP() << motivo;
        ASSERT_TRUE(tmp.isValid());
        Settings::useFile(writeTestSettings(tmp.path(), "[printer]\ncups_server=" + socket + "\n"));
        // The suite shares the output files, so one left by an earlier test would make saida()
        // return the wrong job at once.
        for (const char* f : {"ZT230.prn", "ETQ2.prn"})
            QFile::remove(dir->path() + "/out/" + f);
    }
    // GoogleTest calls this after a skipped SetUp too, so it relies on tmp alone and not on the
    // server.
    void TearDown() override { Settings::useFile(writeTestSettings(tmp.path())); }

    // The job's bytes once the backend has written them (10 s at most).
    static QByteArray saida(const char* fila) {
        const QString f = dir->path() + "/out/" + fila + ".prn";
        const QDeadlineTimer prazo(10000);
        while (!QFile::exists(f) && !prazo.hasExpired())
            QThread::msleep(50);
        QFile arq(f);
        // The marker tells a job that did not arrive from one that arrived empty.
        if (!arq.open(QIODevice::ReadOnly)) return "<no job>";
        return arq.readAll();
    }

    // New for each test, as GoogleTest builds a fixture object per test; the static members below
    // live as long as the suite.
    QTemporaryDir tmp;
    static inline QTemporaryDir* dir = nullptr;
    static inline QProcess* servidor = nullptr;
    static inline QString socket;
    static inline bool pronto = false;
    static inline std::string motivo;
};

// The accented letters make the encoding visible: ç and ã take two bytes each in UTF-8 and one
// each in the ANSI code page.
const QString rotulo = QStringLiteral("^XA^CI28^FO50,50^A0N,40,40^FDAção 0012^FS^XZ");

// ETQ2 is not the default queue, so finding the label there shows that the name in the port was
// followed. The sender ends the label with CR LF.
TEST_F(CupsTest, ALabelReachesARawQueueByteForByte) {
    EnviarParaImpressora(rotulo, "cups:ETQ2");
    EXPECT_EQ(saida("ETQ2"), (rotulo + "\r\n").toUtf8());
}

TEST_F(CupsTest, TheDefaultPrinterIsTheDefaultQueueAndWindowsNamesMapToQueues) {
    EnviarParaImpressora(rotulo, "TSPRN");
    EXPECT_EQ(saida("ZT230"), (rotulo + "\r\n").toUtf8());
    // cups_server is repeated because these settings take the place of those from SetUp.
    Settings::useFile(
        writeTestSettings(tmp.path(), "[printer]\ncups_server=" + socket + "\nLPT1=cups:ETQ2\n"));
    EnviarParaImpressora(rotulo, "LPT1");
    EXPECT_EQ(saida("ETQ2"), (rotulo + "\r\n").toUtf8());
}

TEST_F(CupsTest, ATextLabelKeepsItsCodePage) {
    {
        // Written through the port class directly, so the line ends are the test's own. The two
        // writes form one job.
        PortaImpressao::Saida s("cups:ETQ2", PortaImpressao::Codificacao::Ansi);
        s.abrir();
        s.escrever(QStringLiteral("BRINCO: Ação\r\n"));
        s.escrever(QStringLiteral("CLASSIF: EX\r\n"));
        s.concluir();
        s.fechar();
    }
    // E7 and E3 are ç and ã as single bytes. The second escape ends before the o, which is no hex
    // digit.
    EXPECT_EQ(saida("ETQ2"), QByteArray("BRINCO: A\xE7\xE3o\r\nCLASSIF: EX\r\n"));
}

// A queue takes the job whether its printer is on or not: the label counts as printed only once
// the printer took it. A job still waiting after printer/cups_wait_ms is cancelled (it would
// come out later among other carcasses' labels) and the label fails, saying where and why.
TEST_F(CupsTest, AJobThePrinterDoesNotTakeIsCancelledAndTheLabelFails) {
    Settings::useFile(
        writeTestSettings(tmp.path(), "[printer]\ncups_server=" + socket + "\ncups_wait_ms=1500\n"));
    const QString m = mensagemDe([] { EnviarParaImpressora(rotulo, "cups:DESLIGADA"); });
    // Only the start is compared because a job number, different on each server, follows. The 1500
    // ms wait appears in the text as 2 s.
    EXPECT_TRUE(m.startsWith(QString::fromUtf8("Problemas ao fechar a conexão com a impressora ! fila CUPS "
                                               "DESLIGADA (raw): a impressora não recebeu a etiqueta em 2 s; "
                                               "trabalho ")))
        << m.toStdString();
    EXPECT_TRUE(m.contains("cancelado")) << m.toStdString();
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users. cupsGetJobs2 returns -1 when the request fails, so
    // expecting 0 also proves that the server answered.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "DESLIGADA", 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, jobs);
    EXPECT_EQ(n, 0); // nothing left to come out later
    // A queue whose printer takes the job: printed, as before.
    EnviarParaImpressora(rotulo, "cups:ETQ2");
    EXPECT_EQ(saida("ETQ2"), (rotulo + "\r\n").toUtf8());
}

TEST_F(CupsTest, AMissingQueueFailsTheOpenAndTheDialogsListTheQueues) {
    try {
        EnviarParaImpressora(rotulo, "cups:NAOEXISTE");
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        // The message nests three parts: the port as given, the queue's description and the
        // reason.
        EXPECT_EQ(e.message(),
                  "Problemas ao abrir a porta cups:NAOEXISTE da impressora ! fila CUPS NAOEXISTE "
                  "(raw): Fila de impressão NAOEXISTE não encontrada no CUPS");
    }
    QStringList filas;
    // The list may hold other destinations of the machine running the test, so only the CUPS
    // entries are compared.
    for (const auto& o : DestinoImpressao::listarMaquina())
        if (o.nome.startsWith("cups:")) filas << o.nome + " = " + o.descricao;
    // The default queue comes first although it was not created last; the other two follow by
    // name.
    EXPECT_EQ(filas, (QStringList{"cups:ZT230 = fila CUPS ZT230 (padrão)",
                                  "cups:DESLIGADA = fila CUPS DESLIGADA", "cups:ETQ2 = fila CUPS ETQ2"}));
}

} // namespace
