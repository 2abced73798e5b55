// The station's labels: a new registration, failures, reprints of the last
// label and of a given sequence, on the demo plant.
#include "MensagemDe.h"
#include "SimuladorImpressora.h"
#include "TestDb.h"

#include "module/Errors.h"
#include "module/U_Global_Library.h"
#include "station/DialogoEstacaoEtiquetas.h"

#include <QDir>
#include <QFile>
#include <deque>
#include <gtest/gtest.h>

namespace {

// The dialogue's dialogs as the label routines use them: notices and information boxes recorded
// as "Aviso|text" and "Informação|text", the reprint's choices answered in advance.
class DialogosTeste : public DialogosEstacao {
public:
    // One entry per notice or information box, in the order shown. The tests compare the whole
    // list, so a missing, repeated or extra message fails them as surely as a wrong text does.
    QStringList mostrados;
    std::deque<std::pair<bool, bool>> escolhas; // identification, hide
    QStringList animais;                        // whom each choice named
    int aviso(const QString& texto, int, bool) override {
        mostrados << QStringLiteral("Aviso|") + texto.trimmed(); // as the notice dialog shows it
        return 1;
    }
    void informacao(const QString& texto) override { mostrados << QStringLiteral("Informação|") + texto; }
    // False stands for a cancelled input box, and the text argument is left as it came. Like the
    // empty result of the lot search below, it lets the double satisfy the interface without
    // taking any choice for the operator.
    bool entrada(const QString&, const QString&, QString&) override { return false; }
    Nullable<Consultas::LinhaLote> pesquisarLote(double, const QDate&) override { return std::nullopt; }
    void pintarAgora() override {}
    // Both flags carry values in and out: they arrive holding the proposal (identification ticked,
    // hide not) and leave holding the oldest queued answer. The answers are used first in, first
    // out, so a test that triggers two choices must queue them in that order.
    void escolherEtiquetas(const QString& animal, bool& identificacao, bool& couro) override {
        animais << animal;
        // What the choice proposes.
        EXPECT_TRUE(identificacao);
        EXPECT_FALSE(couro);
        // Calling front() on an empty deque is undefined, so an unexpected question is recorded as
        // a test failure and the proposal goes back unchanged. The routine under test then carries
        // on instead of waiting for an answer.
        if (escolhas.empty()) {
            ADD_FAILURE() << "a choice of labels nobody answered";
            return;
        }
        std::tie(identificacao, couro) = escolhas.front();
        escolhas.pop_front();
    }
};

// The station screen as the label routines see it.
class TelaTeste : public TTelaEtiquetas {
public:
    QDate data;
    double sequencia = 0;
    bool painelVisivel = false;
    QString mensagem, tecnica;
    QDate dataAbate() const override { return data; }
    QString textoDataAbate() const override { return data.toString("dd/MM/yyyy"); }
    double valorSequencia() const override { return sequencia; }
    // The default conversion of a double drops a zero fraction, so 3.0 reads "3" in the failure
    // message and in the texts compared. It keeps six significant digits, enough for the sequences
    // used here, up to 1000.
    QString textoSequencia() const override { return QString::number(sequencia); }
    // Hiding the panel also clears the typed number, so a later second copy starts from 0 and not
    // from the previous animal. The tests check both halves after ConfirmarSegundaVia.
    void ocultarSequencia() override {
        sequencia = 0;
        painelVisivel = false;
    }
    void mostrarSequencia() override { painelVisivel = true; }
    // Only the latest failure is kept. An empty mensagem therefore means that no failure has been
    // reported since this screen object was created or replaced.
    void mostrarFalha(const QString& m, const QString& t) override {
        mensagem = m;
        tecnica = t;
    }
    // Kept in sending order, which shows the order of printing: the identification label comes
    // first and the hide label second.
    std::vector<TEtiquetaEnviada> enviadas;
    void etiquetaEnviada(const TEtiquetaEnviada& e) override { enviadas.push_back(e); }
};

// The expected texts below are compared character for character with what the dialog receives and
// with the technical line, so a change of wording in the label routines has to be repeated here.
const QString avisoSemLayoutIdent =
    QStringLiteral("É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" "
                   "- Aba \"Abate\" - "
                   "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!");
// The number in the text is the layout id from the parameters: SetUp sets
// idLayoutEtqIdentificaAbate to 1, hence "Layout 1". Changing that id means changing this text and
// the next one.
const QString avisoSemSqlIdent =
    QStringLiteral("É necessário informar o SQL para o Layout 1, informado em: \"Parâmetros Compra de Gado\" "
                   "- Aba \"Abate\" - "
                   "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!");
const QString avisoInativo = QStringLiteral(
    "O Layout (1) parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o Layout no "
    "cadastro de Parâmetros de Compra Gado!");
const QString avisoSemLayoutCouro = QStringLiteral("É necessário informar o layout a ser impresso no "
                                                   "programa \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
                                                   "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo "
                                                   "\"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro");
const QString avisoSemSqlCouro = QStringLiteral("É necessário informar o SQL para o Layout 2, informado em: "
                                                "\"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
                                                "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo "
                                                "\"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro!");

// Fixture that runs the label routines against a real database with files in place of printers. A
// test adjusts p (the point's parameters) or r (the registration in hand), queues the answers to
// the choice of labels, calls TEtiquetasEstacao, and then looks at three places: the port files,
// what tela and dialogos recorded, and the rows read back through fresh. The current folder and
// ClientName belong to the whole process, so SetUp saves them and TearDown puts them back.
class EtiquetasEstacaoTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The demo workstation's name, and a temporary current folder.
        clientNameAntes = qgetenv("ClientName");
        // The reprint rows record the workstation: LastLabelReprintsTheHighestSequenceOfTheDate
        // expects exactly this name in ESTACAO_TRABALHO.
        qputenv("ClientName", "DEMO-ESTACAO");
        pastaAntes = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        // The demo's company 1 parameters, with files for ports.
        p.defaultCompany = 1;
        // With "E" the identification label is printed. The tests that switch to "C" show the
        // other path, where only the hide label can come out.
        p.metodoIdentificaAnimalAbate = QStringLiteral("E");
        p.idLayoutEtqIdentificaAbate = 1;
        p.layout_etiqueta_ativo = 1;
        p.novo_layout = 1;
        // A port may be a plain file path, which lets a test read back the exact bytes sent. The
        // out-of-paper test uses the "tcp:host:port" form instead.
        p.portaImpressora = arquivo("ident.zpl");
        p.imprimir_etiqueta_couro_p1 = 1;
        p.layout_etiqueta_couro = 2;
        p.layout_etiqueta_couro_ativo = 1;
        p.novo_layout_etiqueta_couro = 0;
        p.portaImpressoraCouro = arquivo("couro.txt");
        // The last label and the second copy look animals up by the screen's date, while the row
        // below is stored with CURRENT_DATE. The two must name the same day, or sequence 3 would
        // not be found.
        tela.data = today();
        // A registration just committed, sequence 3 of lot 1, with a history row.
        fresh->admin(
            "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
            "ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA, NUMERO_BRINCO, SEXO, IDADE_MESES, "
            "RESULTADO_CLASSIFICACAO) VALUES (100, CURRENT_DATE, 1, 1, 3, '0003', '105500123400033', "
            "'M', 26, 'NE')");
        // One history row goes with the registration, so a failed label that removed or duplicated
        // history would show as a count other than 1.
        fresh->admin("INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, "
                     "MOTIVO_DESCLASSIFICACAO) VALUES (100, 'NE', 'I#D.I.A.')");
        // These values repeat the row inserted above and must stay in step with it. Tag, result
        // and age are not set here, yet the hide label prints them, because they come from the
        // database through the layout's statement.
        r.idRegistroAbate = 100;
        r.numeroCracha = QStringLiteral("0003");
        r.sequenciaAbate = 3;
        // The hide label needs two consents: this one, which comes from the lot, and
        // imprimir_etiqueta_couro_p1, which belongs to the control point. With either at 0 no hide
        // label is printed.
        r.ImprimirEtiquetaCouro = 1;
    }
    bool registroExiste(int id) const {
        return fresh
                   ->adminValue(
                       QStringLiteral(
                           "SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %1")
                           .arg(id))
                   .toInt() == 1;
    }
    int historicos(int id) const {
        return fresh
            ->adminValue(QStringLiteral(
                             "SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = %1")
                             .arg(id))
            .toInt();
    }
    // The reprint rows as "sequence:kind:identification:hide", oldest first.
    QString reimpressoes() const {
        // string_agg over no rows gives null, which COALESCE turns into the empty string the tests
        // expect when nothing was reprinted. "3:U:1:0" reads as sequence 3, reprinted by the
        // last-label button, identification sent, hide label not sent; the second copy writes S in
        // place of U. The inner join leaves out a reprint whose registration no longer exists.
        return fresh
            ->adminValue(
                "SELECT COALESCE(string_agg(R.SEQUENCIA_ABATE || ':' || E.TIPO_REIMPRESSAO || ':' || "
                "E.IDENTIFICACAO || ':' || E.COURO, ';' ORDER BY E.ID_REIMPRESSAO_ETIQUETA), '') "
                "FROM VORTA_MAT.REIMPRESSAO_ETIQUETA E JOIN VORTA_PEC.REGISTRO_ABATE R "
                "ON R.ID_REGISTRO_ABATE = E.ID_REGISTRO_ABATE")
            .toString();
    }
    // The slaughter date as the labels print it: the demo plant's day.
    QString dia() const { return tela.data.toString("dd/MM/yyyy"); }
    // Builds the whole expected file, line ends included. The sequence is padded to six digits, so
    // 3 becomes "000003". The lot is fixed at 101, so this fits only animals whose label carries
    // that lot.
    static QByteArray couro(int seq, const QString& data, const QString& brinco, const QString& classif,
                            int idade) {
        return QStringLiteral("COURO SEQ: %1\r\n%2 LOTE: 101\r\nBRINCO: %3\r\nCLASSIF: %4 IDADE: %5\r\n")
            .arg(seq, 6, 10, QChar('0'))
            .arg(data, brinco, classif)
            .arg(idade)
            .toLatin1();
    }
    // A leftover answer means the routine did not ask where the test said it would. The check is
    // an EXPECT, so the folder and the variable are restored even when it fails, and that happens
    // before the base class clears up.
    void TearDown() override {
        EXPECT_TRUE(dialogos.escolhas.empty()) << "a choice of labels was never asked";
        QDir::setCurrent(pastaAntes);
        qputenv("ClientName", clientNameAntes);
        DbTest::TearDown();
    }
    QString arquivo(const QString& nome) const { return tmp.filePath(nome); }
    // The marker keeps a file that was not written apart from one written empty, and it shows up
    // in the failure text of the comparison.
    static QByteArray ler(const QString& caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return f.readAll();
    }
    // True once the layout's last-use date is filled. It tells that a layout was run even when its
    // statement found no row and nothing was printed.
    bool carimbado(int idLayout) const {
        return !fresh
                    ->adminValue(
                        QStringLiteral(
                            "SELECT DATA_UTILIZACAO FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = %1")
                            .arg(idLayout))
                    .isNull();
    }
    // Answers the reprint's choice of labels with the given ticks.
    void escolher(bool identificacao, bool couro) { dialogos.escolhas.emplace_back(identificacao, couro); }
    QByteArray clientNameAntes;
    QString pastaAntes;
    DialogosTeste dialogos;

    TParametrosEtiquetaEstacao p;
    TRegistroEtiqueta r;
    TelaTeste tela;
};

TEST_F(EtiquetasEstacaoTest, NewRegistrationPrintsBothLabels) {
    TEtiquetasEstacao e(tela, dialogos);
    e.EmitirEtiquetasRegistro(p, r);
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FO30,144^A0N,100,80^FD0003^FS"));
    EXPECT_EQ(ler(p.portaImpressoraCouro), couro(3, dia(), "105500123400033", "NE", 26));
    EXPECT_TRUE(tela.mensagem.isEmpty());
    EXPECT_TRUE(dialogos.mostrados.isEmpty());
    EXPECT_TRUE(registroExiste(100));
    // The screen hears of both, and can show them as they printed.
    ASSERT_EQ(tela.enviadas.size(), 2u);
    // For a file port the text names the path twice: first as the configured port, then as the
    // file the label went to.
    EXPECT_EQ(tela.enviadas[0].mensagem(), "Etiqueta de identificação enviada para " + p.portaImpressora +
                                               " (arquivo " + p.portaImpressora + ").");
    EXPECT_EQ(tela.enviadas[1].mensagem(), "Etiqueta do couro enviada para " + p.portaImpressoraCouro +
                                               " (arquivo " + p.portaImpressoraCouro + ").");
    EXPECT_FALSE(tela.enviadas[0].reimpressao);
}

// A printer out of paper refuses the label before printing: the operator is
// told why, and the new registration stays with its label pending, as for any failed label.
TEST_F(EtiquetasEstacaoTest, APrinterOutOfPaperStopsTheLabelWithAClearMessage) {
    SimuladorImpressora sim;
    SimuladorImpressora::Config c;
    c.semPapel = true;
    // The simulator returns the port number it listens on, and the address below is built from it.
    // The ASSERT stops the test if the simulator did not start, since an unusable address would
    // fail for a reason other than lack of paper.
    const int porta = sim.iniciarTcp(c);
    ASSERT_GT(porta, 0);
    p.portaImpressora = QStringLiteral("tcp:127.0.0.1:%1").arg(porta);
    TEtiquetasEstacao e(tela, dialogos);
    EXPECT_THROW(e.EmitirEtiquetasRegistro(p, r), AppError);
    EXPECT_EQ(tela.mensagem, "Atenção! Falha na Impressão da Etiqueta! Sequência: 3");
    EXPECT_EQ(tela.tecnica, QStringLiteral("Mensagem Técnica: Problemas ao abrir a porta %1 da impressora ! "
                                           "Impressora %1 não está pronta: sem papel.")
                                .arg(p.portaImpressora));
    EXPECT_TRUE(registroExiste(100));
    EXPECT_TRUE(tela.enviadas.empty());
    // Stopped before its jobs are read, so the list is final when the test checks that no label
    // data arrived.
    sim.parar();
    EXPECT_TRUE(sim.trabalhos().isEmpty());
}

// One way to spoil the identification label. preparo changes either the copied parameters or the
// layout's row in the database. An empty aviso means that no notice may appear, only the lines on
// the screen.
struct CasoFalhaIdentificacao {
    const char* nome;
    std::function<void(TParametrosEtiquetaEstacao&, FreshDatabase&)> preparo;
    QString aviso;   // notice expected, or empty
    QString tecnica; // after "Mensagem Técnica: "
};

// The registration's correlation may be at the service already: it stays, with its history rows,
// and its label waits for the reprint.
TEST_F(EtiquetasEstacaoTest, FailedIdentificationLabelKeepsTheRegistrationWithItsLabelPending) {
    const QString faltando = QStringLiteral("/nao/existe/ident.zpl");
    // The first four cases are configuration faults, told in a notice and repeated in the
    // technical line. The last two arise while printing and reach only the technical line. An
    // inactive layout gives two different texts: the flag in the parameters names the layout as
    // inactive, while ATIVO = 0 in the table reads like a layout without a statement.
    const std::vector<CasoFalhaIdentificacao> casos = {
        {"no layout", [](auto& p, auto&) { p.idLayoutEtqIdentificaAbate.reset(); }, avisoSemLayoutIdent,
         avisoSemLayoutIdent},
        {"inactive flag", [](auto& p, auto&) { p.layout_etiqueta_ativo = 0; }, avisoInativo, avisoInativo},
        {"no statement",
         [](auto&, auto& db) {
             db.admin("UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = ' ' WHERE ID_LAYOUT_EXP = 1");
         },
         avisoSemSqlIdent, avisoSemSqlIdent},
        {"layout inactive in its table",
         [](auto&, auto& db) {
             db.admin("UPDATE VORTA_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 1");
         },
         avisoSemSqlIdent, avisoSemSqlIdent},
        {"port", [=](auto& p, auto&) { p.portaImpressora = faltando; }, QString(),
         "Problemas ao abrir a porta " + faltando + " da impressora ! arquivo " + faltando +
             ": No such file or directory"},
        {"engine message",
         [](auto&, auto& db) {
             // The statement is valid SQL, but it asks for a parameter the printing routine does
             // not supply. The error must name both the parameter (LOTE) and the layout (1).
             db.admin("UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT 1 A FROM DUAL WHERE :LOTE > 0' "
                      "WHERE ID_LAYOUT_EXP = 1");
         },
         QString(),
         "Parâmetro (LOTE) informado no SQL do Layout de Etiqueta (1) não previsto na Rotina de Impressão"},
    };
    const QString sqlOriginal =
        fresh->adminValue("SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1").toString();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts the registration back only if an earlier case lost it, so one failing case does not
        // bring down those after it. While the registration is kept as expected, this inserts
        // nothing.
        fresh->admin(
            "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
            "ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA) SELECT 100, CURRENT_DATE, 1, 1, 3, '0003' "
            "WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 100)");
        // Undoes what the previous case did to the layout. The dollar quotes let the saved
        // statement go back as it is, without doubling the apostrophes inside it.
        fresh->admin("UPDATE VORTA_VEN.LAYOUT_EXP SET ATIVO = 1, SQL = $q$" + sqlOriginal +
                     "$q$ WHERE ID_LAYOUT_EXP = 1");
        dialogos.mostrados.clear();
        // A copy, so that a port or layout spoiled by one case does not reach the next. For the
        // same reason a new TEtiquetasEstacao is made each time: it holds the pending label, which
        // must start empty.
        TParametrosEtiquetaEstacao pc = p;
        c.preparo(pc, *fresh);
        tela = TelaTeste();
        TEtiquetasEstacao e(tela, dialogos);
        EXPECT_EQ(mensagemDe([&] { e.EmitirEtiquetasRegistro(pc, r); }), c.tecnica);
        EXPECT_EQ(dialogos.mostrados, c.aviso.isEmpty() ? QStringList() : QStringList{"Aviso|" + c.aviso});
        EXPECT_EQ(tela.mensagem, QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: 3"));
        EXPECT_EQ(tela.tecnica, "Mensagem Técnica: " + c.tecnica);
        EXPECT_TRUE(registroExiste(100));
        EXPECT_EQ(historicos(100), 1); // with their registration
        ASSERT_TRUE(e.etiquetaPendente.has_value());
        EXPECT_EQ(e.etiquetaPendente->idRegistroAbate, 100);
        EXPECT_FALSE(QFile::exists(pc.portaImpressoraCouro)); // the hide label was not reached
    }
}

TEST_F(EtiquetasEstacaoTest, ConfigurationNoticeStopsSilently) {
    p.idLayoutEtqIdentificaAbate.reset();
    // Called directly, the identification step ends in SilentAbort, because its notice has already
    // told the operator. The test above takes the same missing layout through
    // EmitirEtiquetasRegistro, where the failure is also put on the screen's lines.
    TEtiquetasEstacao e(tela, dialogos);
    EXPECT_THROW(e.EmitirEtiquetaIdentificacao(p, r), SilentAbort);
}

TEST_F(EtiquetasEstacaoTest, FailedHideLabelLeavesTheRegistration) {
    struct Caso {
        const char* nome;
        std::function<void(TParametrosEtiquetaEstacao&)> preparo;
        QString aviso, tecnica;
    };
    // The hide label is printed second, so each of these failures comes after the identification
    // label has gone out. Its port error carries the file error alone, without the "Problemas ao
    // abrir a porta" opening that the identification label's has.
    const std::vector<Caso> casos = {
        {"port",
         [](auto& p) { p.portaImpressoraCouro = "/nao/existe/c.txt"; },
         {},
         "arquivo /nao/existe/c.txt: No such file or directory"},
        {"no layout", [](auto& p) { p.layout_etiqueta_couro.reset(); }, avisoSemLayoutCouro,
         avisoSemLayoutCouro.trimmed()},
        {"empty port",
         [](auto& p) { p.portaImpressoraCouro.clear(); },
         {},
         "Porta de impressão não informada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.mostrados.clear();
        TParametrosEtiquetaEstacao pc = p;
        c.preparo(pc);
        TEtiquetasEstacao e(tela, dialogos);
        EXPECT_EQ(mensagemDe([&] { e.EmitirEtiquetasRegistro(pc, r); }), c.tecnica);
        EXPECT_EQ(dialogos.mostrados,
                  c.aviso.isEmpty() ? QStringList() : QStringList{"Aviso|" + c.aviso.trimmed()});
        EXPECT_EQ(tela.tecnica, "Mensagem Técnica: " + c.tecnica);
        EXPECT_TRUE(registroExiste(100));
        EXPECT_TRUE(ler(pc.portaImpressora).contains("^FD0003^FS")); // identification printed first
    }
}

TEST_F(EtiquetasEstacaoTest, HideLabelOnlyWhereThePointAndTheLotAskForIt) {
    TEtiquetasEstacao e(tela, dialogos);
    r.ImprimirEtiquetaCouro = 0;
    e.EmitirEtiquetasRegistro(p, r);
    EXPECT_FALSE(QFile::exists(p.portaImpressoraCouro));
    r.ImprimirEtiquetaCouro = 1;
    p.imprimir_etiqueta_couro_p1 = 0;
    e.EmitirEtiquetasRegistro(p, r);
    EXPECT_FALSE(QFile::exists(p.portaImpressoraCouro));
    // Another identification method prints no identification label, still the hide label.
    QFile::remove(p.portaImpressora);
    // The identification file left by the two calls above was removed first; otherwise the check
    // that method "C" prints none would find the old one.
    p.imprimir_etiqueta_couro_p1 = 1;
    p.metodoIdentificaAnimalAbate = QStringLiteral("C");
    e.EmitirEtiquetasRegistro(p, r);
    EXPECT_FALSE(QFile::exists(p.portaImpressora));
    EXPECT_EQ(ler(p.portaImpressoraCouro), couro(3, dia(), "105500123400033", "NE", 26));
}

TEST_F(EtiquetasEstacaoTest, LastLabelReprintsTheHighestSequenceOfTheDate) {
    TEtiquetasEstacao e(tela, dialogos);
    escolher(true, true);
    e.B_UltimaEtiquetaClick(p, r);
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FD0003^FS"));
    EXPECT_EQ(ler(p.portaImpressoraCouro), couro(3, dia(), "105500123400033", "NE", 26));
    // These flags steer a single reprint. They must be false again afterwards, because the same
    // object serves the next registration or click.
    EXPECT_FALSE(e.ultimaEtiqueta || e.segundaVia || e.vReimprimirEtiquetaCouro ||
                 e.vReimprimirEtiquetaIdentificacao);
    // One row for the reprint of both labels, with who, where and when from the server.
    EXPECT_EQ(reimpressoes(), "3:U:1:1");
    // The age of the row is measured inside the server, so the clock of the test machine plays no
    // part. Ten minutes either way (600 seconds) is accepted, and PostgreSQL joins the comparison
    // to the text as "true".
    EXPECT_EQ(fresh
                  ->adminValue("SELECT ESTACAO_TRABALHO || '|' || "
                               "(ABS(EXTRACT(EPOCH FROM DATA_REIMPRESSAO - LOCALTIMESTAMP(0))) < 600) "
                               "FROM VORTA_MAT.REIMPRESSAO_ETIQUETA")
                  .toString(),
              "DEMO-ESTACAO|true");
    EXPECT_FALSE(
        fresh->adminValue("SELECT USUARIO FROM VORTA_MAT.REIMPRESSAO_ETIQUETA").toString().isEmpty());

    // Only the hide label chosen.
    QFile::remove(p.portaImpressora);
    // Without registration 100 the highest sequence of the day falls from 3 to 2, one of the demo
    // plant's own animals, and the label must follow it: tag ending in 025, result EX, 30 months.
    fresh->admin("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 100");
    escolher(false, true);
    e.B_UltimaEtiquetaClick(p, r);
    EXPECT_FALSE(QFile::exists(p.portaImpressora));
    EXPECT_EQ(ler(p.portaImpressoraCouro), couro(2, dia(), "105500123400025", "EX", 30));
    EXPECT_TRUE(registroExiste(5));       // a reprint never removes anything
    EXPECT_EQ(reimpressoes(), "2:U:0:1"); // the first went with its registration
}

TEST_F(EtiquetasEstacaoTest, LastLabelOnADateWithoutRegistrations) {
    tela.data = today().addDays(1); // the demo plant registers nothing after its day
    TEtiquetasEstacao e(tela, dialogos);
    escolher(true, true);
    e.B_UltimaEtiquetaClick(p, r);
    // The identification label runs its statement with 0: no row, nothing printed, no notice.
    EXPECT_FALSE(QFile::exists(p.portaImpressora));
    // The choice of labels is still asked, since the last animal is looked up only afterwards. The
    // single notice comes from the hide label, as the identification label finds no row and says
    // nothing.
    EXPECT_EQ(dialogos.mostrados,
              QStringList{"Aviso|Atenção! Nenhum Animal localizado para esta Data de Abate " + dia() + "!"});
    EXPECT_TRUE(tela.mensagem.isEmpty());
    EXPECT_TRUE(carimbado(1));
    EXPECT_EQ(reimpressoes(), ""); // nothing went out
}

TEST_F(EtiquetasEstacaoTest, WithoutHideLabelsTheLastLabelAsksNothing) {
    // With hide labels off at this point there is only one label to print, so there is nothing to
    // choose. A question asked anyway would find no queued answer and fail the test.
    p.imprimir_etiqueta_couro_p1 = 0;
    TEtiquetasEstacao e(tela, dialogos);
    e.B_UltimaEtiquetaClick(p, r); // no dialog: a modal one would hang here
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FD0003^FS"));
    EXPECT_FALSE(QFile::exists(p.portaImpressoraCouro));
}

TEST_F(EtiquetasEstacaoTest, SecondCopyOfAGivenSequence) {
    TEtiquetasEstacao e(tela, dialogos);
    e.B_SegundaViaClick(p); // the sequence first: no choice yet
    EXPECT_TRUE(tela.painelVisivel);
    EXPECT_FALSE(QFile::exists(p.portaImpressora)); // nothing until Enter
    // Stands for the operator typing the number in the panel. r still describes sequence 3, so the
    // labels of animal 0001 below prove that the typed sequence decides, not the registration in
    // hand.
    tela.sequencia = 1;
    // Then the labels, of the animal of that sequence.
    escolher(true, true);
    e.ConfirmarSegundaVia(p, r);
    EXPECT_EQ(dialogos.animais, QStringList{"Seq. 1 - brinco 105500123400017"});
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FO30,144^A0N,100,80^FD0001^FS"));
    EXPECT_EQ(ler(p.portaImpressoraCouro), couro(1, dia(), "105500123400017", "EX", 28));
    EXPECT_FALSE(tela.painelVisivel);
    EXPECT_EQ(tela.sequencia, 0);
    EXPECT_TRUE(registroExiste(100));
    EXPECT_EQ(reimpressoes(), "1:S:1:1");
}

// Neither asks which labels: there is no animal to name.
TEST_F(EtiquetasEstacaoTest, SecondCopyOfAMissingSequenceOrOfZero) {
    TEtiquetasEstacao e(tela, dialogos);
    e.B_SegundaViaClick(p);
    // No animal has this sequence, so the operator gets an information box and the panel closes.
    // Sequence 0, further down, counts as giving up: the panel closes without a word.
    tela.sequencia = 99;
    e.ConfirmarSegundaVia(p, r);
    EXPECT_EQ(dialogos.mostrados, QStringList{"Informação|Etiqueta não encontrada"});
    EXPECT_FALSE(tela.painelVisivel);
    EXPECT_EQ(tela.sequencia, 0);
    EXPECT_FALSE(QFile::exists(p.portaImpressora));

    dialogos.mostrados.clear();
    e.B_SegundaViaClick(p);
    ASSERT_TRUE(tela.painelVisivel);
    tela.sequencia = 0;
    e.ConfirmarSegundaVia(p, r);
    EXPECT_FALSE(tela.painelVisivel);
    EXPECT_TRUE(dialogos.mostrados.isEmpty());
    EXPECT_FALSE(QFile::exists(p.portaImpressora));
    EXPECT_EQ(reimpressoes(), "");
}

TEST_F(EtiquetasEstacaoTest, HideReprintChecksTheLotsOfBothAnimals) {
    // A registration of lot 2, whose order prints no hide labels.
    fresh->admin(
        "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
        "SEQUENCIA_ABATE, CRACHA) VALUES (101, CURRENT_DATE, 1, 2, 4, '0004')");
    TEtiquetasEstacao e(tela, dialogos);
    // Only the hide label is chosen, so nothing but the lot checks decides the outcome. The answer
    // is queued before the click but is used later, in ConfirmarSegundaVia, once the animal is
    // known.
    escolher(false, true);
    e.B_SegundaViaClick(p);
    tela.sequencia = 4;
    e.ConfirmarSegundaVia(p, r);
    EXPECT_EQ(
        dialogos.mostrados,
        QStringList{"Aviso|Atenção! Animal sequência 4 não pertence a um Lote com Impressão de Etiqueta do "
                    "Couro Ativa!"});
    EXPECT_FALSE(QFile::exists(p.portaImpressoraCouro));
    EXPECT_FALSE(tela.painelVisivel);

    // The selected lot prints no hide labels: nothing, whatever the animal's lot says.
    dialogos.mostrados.clear();
    // The selected lot is checked before the animal's. Sequence 1 printed its hide label in the
    // second-copy test, yet here it prints nothing and no notice is shown.
    r.ImprimirEtiquetaCouro = 0;
    escolher(false, true);
    e.B_SegundaViaClick(p);
    tela.sequencia = 1;
    e.ConfirmarSegundaVia(p, r);
    EXPECT_TRUE(dialogos.mostrados.isEmpty());
    EXPECT_FALSE(QFile::exists(p.portaImpressoraCouro));

    // The last animal of the date belongs to lot 2.
    r.ImprimirEtiquetaCouro = 1;
    // Sequence 4 is now above the 3 from SetUp, so the last-label button picks the animal of lot 2
    // and meets the same refusal as the second copy did.
    escolher(false, true);
    e.B_UltimaEtiquetaClick(p, r);
    EXPECT_EQ(
        dialogos.mostrados,
        QStringList{"Aviso|Atenção! Animal sequência 4 não pertence a um Lote com Impressão de Etiqueta do "
                    "Couro Ativa!"});
    EXPECT_EQ(reimpressoes(), "");
}

TEST_F(EtiquetasEstacaoTest, OtherMethodsReprintOnlyAChosenHideLabel) {
    p.metodoIdentificaAnimalAbate = QStringLiteral("C");
    TEtiquetasEstacao e(tela, dialogos);
    e.B_SegundaViaClick(p); // no sequence to ask, no labels to choose
    EXPECT_FALSE(tela.painelVisivel);
    // Both labels are ticked, but under method "C" the identification tick has no effect: only the
    // hide label is written.
    escolher(true, true);
    e.B_UltimaEtiquetaClick(p, r);
    EXPECT_FALSE(QFile::exists(p.portaImpressora));
    EXPECT_EQ(ler(p.portaImpressoraCouro), couro(3, dia(), "105500123400033", "NE", 26));
}

TEST_F(EtiquetasEstacaoTest, FailedReprintSetsTheLinesAndRemovesNothing) {
    p.portaImpressora = "/nao/existe/x.zpl";
    TEtiquetasEstacao e(tela, dialogos);
    escolher(true, false);
    EXPECT_THROW(e.B_UltimaEtiquetaClick(p, r), AppError);
    EXPECT_EQ(tela.mensagem, QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: 3"));
    EXPECT_TRUE(registroExiste(100));
    // The flags are cleared even though the click ended in an exception. Left set, they would make
    // the next print on this object count as a reprint.
    EXPECT_FALSE(e.ultimaEtiqueta || e.vReimprimirEtiquetaIdentificacao);
    EXPECT_EQ(reimpressoes(), ""); // a failed reprint writes nothing

    // The identification went out, the hide label failed: the row holds what went out.
    p.portaImpressora = arquivo("ident.zpl");
    p.portaImpressoraCouro = "/nao/existe/couro.txt";
    // Both labels are chosen and only the second fails. The click throws, but its row is still
    // written as "3:U:1:0", because the record follows what was sent and not what was asked for.
    escolher(true, true);
    EXPECT_THROW(e.B_UltimaEtiquetaClick(p, r), AppError);
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FD0003^FS"));
    EXPECT_EQ(reimpressoes(), "3:U:1:0");
}

// The plant has not run the reprints' script (or not granted it): the label still goes out.
TEST_F(EtiquetasEstacaoTest, AReprintPrintsWhereItsRowCannotBeWritten) {
    // Renaming the table makes the insert fail in the server, much as it would in a plant that
    // does not have the table.
    fresh->admin("ALTER TABLE VORTA_MAT.REIMPRESSAO_ETIQUETA RENAME TO REIMPRESSAO_ETIQUETA_X");
    // The message handler is a plain function pointer, so its lambda cannot capture anything and
    // the list has to be static. It is cleared because a static list would keep its entries if the
    // test ran again in the same process.
    static QStringList avisos;
    avisos.clear();
    const QtMessageHandler antes =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { avisos << m; });
    TEtiquetasEstacao e(tela, dialogos);
    escolher(true, false);
    e.B_UltimaEtiquetaClick(p, r);
    qInstallMessageHandler(antes);
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FD0003^FS"));
    EXPECT_TRUE(tela.mensagem.isEmpty());
    // PostgreSQL refuses further statements in a transaction after an error, so the failed insert
    // must not leave one open on the station's shared connection.
    EXPECT_FALSE(DBXConnection().inTransaction());
    // Noted as an ignored error (local log and warning channel), not dropped.
    EXPECT_EQ(avisos.filter("reimpressão: registro em VORTA_MAT.REIMPRESSAO_ETIQUETA").size(), 1)
        << avisos.join('\n').toStdString();
}

// The carcass in front of the operator is the one whose label failed: "Ultima Etiqueta" prints
// it, even when another station registered a later sequence meanwhile; then the date's last again.
TEST_F(EtiquetasEstacaoTest, ThePendingLabelIsWhatTheLastLabelPrints) {
    p.imprimir_etiqueta_couro_p1 = 0; // no selection dialog
    const QString porta = p.portaImpressora;
    p.portaImpressora = QStringLiteral("/nao/existe/ident.zpl");
    TEtiquetasEstacao e(tela, dialogos);
    EXPECT_THROW(e.EmitirEtiquetasRegistro(p, r), AppError);
    EXPECT_EQ(tela.mensagem, QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: 3"));
    // Plays the other station: sequence 999 becomes the highest of the day, so a plain search for
    // the last animal would print 0999 and not the pending 0003.
    fresh->admin("INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                 "ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA, NUMERO_BRINCO, SEXO, IDADE_MESES, "
                 "RESULTADO_CLASSIFICACAO) VALUES (101, CURRENT_DATE, 1, 1, 999, '0999', '105500123400090', "
                 "'M', 26, 'EX')");
    TRegistroEtiqueta proximo; // the screen has moved on to the next animal
    proximo.sequenciaAbate = 1000;

    // Still failing: the message names the pending animal's sequence, not the next one.
    tela = TelaTeste();
    // The new screen object starts with no date, and the last-label button needs one to search by.
    // e goes on using this same tela, because the line above replaces its contents and not the
    // object.
    tela.data = today();
    EXPECT_THROW(e.B_UltimaEtiquetaClick(p, proximo), AppError);
    EXPECT_EQ(tela.mensagem, QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: 3"));
    // A second failure must not use up the pending label, or the next click would print sequence
    // 999 and the animal of sequence 3 would stay without its label.
    EXPECT_TRUE(e.etiquetaPendente.has_value());

    p.portaImpressora = porta;
    e.B_UltimaEtiquetaClick(p, proximo);
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FD0003^FS"));
    EXPECT_FALSE(e.etiquetaPendente.has_value());
    EXPECT_EQ(reimpressoes(), "");       // its first print is no reprint
    // With nothing pending the button returns to the highest sequence of the date. This animal
    // counts as a reprint and gets its row, with the hide part at 0 because the point prints no
    // hide labels.
    e.B_UltimaEtiquetaClick(p, proximo); // the date's last again
    EXPECT_TRUE(ler(p.portaImpressora).contains("^FD0999^FS"));
    EXPECT_EQ(reimpressoes(), "999:U:1:0");
}

} // namespace
