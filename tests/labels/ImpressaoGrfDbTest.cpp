// Printer-graphics upload: the send loop, its log rows, and the screens.
#include "FakeDevice.h"
#include "LabelsDb.h"
#include "ModalHelper.h"

#include "labels/ImpressaoGrf.h"
#include "labels/U_EtiquetaZPLD7.h"
#include "labels/U_ImpressaoGRF7.h"
#include "labels/U_ImpressaoGRF7_Enviar.h"
#include "labels/U_PortaImpressao7.h"
#include "module/Settings.h"
#include "shared/RotinasGerais.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Base for the send-loop tests and, through TelaGrfTest, for the screen tests. Its helpers read
// the database through the admin connection, so a check sees what was really stored and not what
// the code under test reports.
class ImpressaoGrfTest : public LabelsDbTest {
protected:
    // The three demo files (packages 1 and 2), all ticked.
    std::vector<ImpressaoGrf::Arquivo> arquivos() {
        // Q_GrfItem takes no argument: the chosen packages reach it as rows under key 1, so the
        // key is emptied first and then gets one row per package. Without the clearing, rows from
        // an earlier call would be added to the selection.
        LimpaClausulaIn(1);
        InsereClausulaIn(1, 1.0);
        InsereClausulaIn(1, 2.0);
        return ImpressaoGrf::Q_GrfItem();
    }
    // Counts the whole log table, with no filter. The expected totals therefore rely on the table
    // being empty when a test begins.
    int registros() const {
        return fresh->adminValue("SELECT COUNT(*) FROM VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO").toInt();
    }
    QString grf(int id) const {
        return fresh
            ->adminValue(
                QStringLiteral("SELECT ARQUIVO FROM VORTA_PCP.ARQUIVOS_GRF WHERE ID_ARQUIVOS_GRF = %1")
                    .arg(id))
            .toString();
    }
    // Folds tick and status into one string per file, for example "1:Falhou" for a file still
    // ticked after a failure. The trim is needed because STATUS is loaded as a run of blanks, not
    // as an empty string.
    static QStringList status(const std::vector<ImpressaoGrf::Arquivo>& v) {
        QStringList r;
        for (const auto& a : v)
            r << QString::number(a.SELECIONADO) + ":" + a.STATUS.trimmed();
        return r;
    }
};

TEST_F(ImpressaoGrfTest, FilesOfTheChosenPackagesInPackageOrder) {
    const auto v = arquivos();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].NOME_ARQUIVO, "LOGOVP.GRF");
    EXPECT_EQ(v[0].DESCRICAO_PACOTE, "LOGOTIPO VALE DO PANTANAL");
    EXPECT_EQ(v[1].NOME_ARQUIVO, "SIF1234.GRF");
    EXPECT_EQ(v[2].NOME_ARQUIVO, "ALERTA.GRF");
    EXPECT_EQ(v[0].SELECIONADO, 1);
    EXPECT_EQ(v[0].STATUS, QString(254, ' '));
}

TEST_F(ImpressaoGrfTest, OneFailingFileAmongThree) {
    auto v = arquivos();
    FabricaTeste fab;
    // The device counts open attempts per port, refused ones included, and the factory keeps that
    // count between devices. With one open per file, attempt 2 is SIF1234.GRF.
    fab.porta("ZEBRA", {.falhaNaTentativa = 2});
    // The old line must be gone afterwards: Enviar starts the memo afresh on each call.
    QStringList memo{"antigo"};
    EXPECT_EQ(ImpressaoGrf::Enviar(v, "ZEBRA", memo), 1);
    EXPECT_EQ(memo,
              (QStringList{"SUCESSO: Arquivo LOGOVP.GRF OK!", "FALHA: Acesso Negado. Arquivo SIF1234.GRF",
                           "SUCESSO: Arquivo ALERTA.GRF OK!"}));
    // A file that went out loses its tick and a refused one keeps it, which is what lets a second
    // call resend just the failures.
    EXPECT_EQ(status(v), (QStringList{"0:Enviado com sucesso!", "1:Falhou", "0:Enviado com sucesso!"}));
    // Each file as stored, no line end added, one open and close per file.
    EXPECT_EQ(fab.saidas("ZEBRA"), (QList<QByteArray>{grf(1).toUtf8(), grf(3).toUtf8()}));
    EXPECT_EQ(Dialogs::shown(),
              QStringList{"Aviso|Procedimento de Envio concluído com falhas, verifique e tente novamente!"});
    // The refused file leaves no log row, so the rows are those of files 1 and 3.
    EXPECT_EQ(registros(), 2);
    // The ORDER BY inside the aggregate fixes the order of the rows in the joined string. The
    // print date varies, so only its presence is compared, which PostgreSQL renders as "true".
    EXPECT_EQ(fresh
                  ->adminValue(
                      "SELECT STRING_AGG(ID_ARQUIVOS_GRF || '|' || NOME_ARQUIVO || '|' || DESCRICAO_PACOTE "
                      "|| '|' || ESTACAO_TRABALHO || '|' || PORTA_IMPRESSAO || '|' || USUARIO_IMPRESSAO "
                      "|| '|' || (DATA_IMPRESSAO IS NOT NULL), ';' ORDER BY ID_ARQUIVOS_GRF) FROM "
                      "VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO")
                  .toString(),
              "1|LOGOVP.GRF|LOGOTIPO VALE DO PANTANAL|DEMO-ESTACAO|ZEBRA|" + TestCluster::get().appUser +
                  "|true;3|ALERTA.GRF|SELOS SIF E ALERTAS|DEMO-ESTACAO|ZEBRA|" + TestCluster::get().appUser +
                  "|true");

    // Sending again sends only what is still ticked.
    Dialogs::clearShown();
    // The first call used attempts 1 to 3, so this resend is attempt 4 and the refusal set for
    // attempt 2 no longer applies.
    EXPECT_EQ(ImpressaoGrf::Enviar(v, "ZEBRA", memo), 0);
    EXPECT_EQ(memo, QStringList{"SUCESSO: Arquivo SIF1234.GRF OK!"});
    EXPECT_EQ(status(v),
              (QStringList{"0:Enviado com sucesso!", "0:Enviado com sucesso!", "0:Enviado com sucesso!"}));
    EXPECT_EQ(Dialogs::shown(), QStringList{"Informação|Procedimento de Envio concluído!"});
    // The two rows of the first call plus one for the resent file; files already sent are not
    // logged again.
    EXPECT_EQ(registros(), 3);
}

TEST_F(ImpressaoGrfTest, OtherFailuresCarryTheirMessage) {
    auto v = arquivos();
    FabricaTeste fab;
    fab.porta("ZEBRA", {.limite = 100}); // the two longer files do not fit
    // The log insert fails too, for the file that did go out.
    fresh->admin(
        "ALTER TABLE VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO ADD CONSTRAINT CK_TESTE CHECK (NOME_ARQUIVO <> "
        "'ALERTA.GRF')");
    QStringList memo;
    // Enviar returns the number of files that failed. Here that is two refused by the device and
    // one whose log insert failed, although its data had reached the printer.
    EXPECT_EQ(ImpressaoGrf::Enviar(v, "ZEBRA", memo), 3);
    // Three files give four lines, because ALERTA.GRF gets a SUCESSO line for the send and then a
    // FALHA line for the log.
    ASSERT_EQ(memo.size(), 4) << memo.join(" / ").toStdString();
    // The device takes the first 100 bytes and refuses the next write, so the message carries the
    // port and the device's own text. A refused open reads "Acesso Negado" instead.
    EXPECT_EQ(memo[0], "FALHA: ZEBRA: Dispositivo recusou os dados. Arquivo LOGOVP.GRF");
    EXPECT_EQ(memo[1], "FALHA: ZEBRA: Dispositivo recusou os dados. Arquivo SIF1234.GRF");
    EXPECT_EQ(memo[2], "SUCESSO: Arquivo ALERTA.GRF OK!");
    // The constraint was created without quotes, so PostgreSQL folds its name to lower case in the
    // error text.
    EXPECT_TRUE(memo[3].startsWith("FALHA: ") && memo[3].contains("ck_teste") &&
                memo[3].endsWith(". Arquivo ALERTA.GRF"))
        << memo[3].toStdString();
    // The last file shows "0:Falhou": its tick was cleared once it was sent, and the later log
    // failure changed the status only. A further call would not print it twice.
    EXPECT_EQ(status(v), (QStringList{"1:Falhou", "1:Falhou", "0:Falhou"}));
    EXPECT_EQ(registros(), 0);
}

TEST_F(ImpressaoGrfTest, GenericPortRefusedForEachFile) {
    auto v = arquivos();
    // With the middle file unticked, the result of 2 also shows that unticked files are passed
    // over and not counted as failures.
    v[1].SELECIONADO = 0;
    QStringList memo;
    EXPECT_EQ(ImpressaoGrf::Enviar(v, "GENERIC", memo), 2);
    // The port is rejected anew for each file, so the error dialog appears twice before the
    // closing notice. The loop goes on after a rejection.
    EXPECT_EQ(
        Dialogs::shown(),
        (QStringList{"Erro|Porta inválida! (GENERIC)", "Erro|Porta inválida! (GENERIC)",
                     "Aviso|Procedimento de Envio concluído com falhas, verifique e tente novamente!"}));
    EXPECT_EQ(memo, (QStringList{"FALHA: Porta inválida! (GENERIC). Arquivo LOGOVP.GRF",
                                 "FALHA: Porta inválida! (GENERIC). Arquivo ALERTA.GRF"}));
    EXPECT_EQ(registros(), 0);
}

TEST_F(ImpressaoGrfTest, NothingTicked) {
    auto v = arquivos();
    for (auto& a : v)
        a.SELECIONADO = 0;
    QStringList memo{"antigo"};
    // With nothing ticked the call ends by exception after its notice, so callers get no failure
    // count. The memo is already empty by then.
    EXPECT_THROW(ImpressaoGrf::Enviar(v, "ZEBRA", memo), SilentAbort);
    EXPECT_TRUE(memo.isEmpty());
    EXPECT_EQ(Dialogs::shown(), QStringList{"Aviso|É Necessário selecionar ao menos um arquivo!"});
}

TEST_F(ImpressaoGrfTest, FilePortKeepsOnlyTheLastFile) {
    auto v = arquivos();
    v[0].SELECIONADO = 0;
    QStringList memo;
    const QString porta = arquivo("grf.prn");
    // Files 2 and 3 both go to this path. Each send opens the file anew and replaces its content,
    // so only file 3 is left.
    EXPECT_EQ(ImpressaoGrf::Enviar(v, porta, memo), 0);
    EXPECT_EQ(ler(porta), grf(3).toUtf8());
    // A missing folder is an open refused.
    v[0].SELECIONADO = 1;
    // The previous call cleared the ticks of files 2 and 3, so LOGOVP.GRF is the only one tried
    // here and the count is 1.
    EXPECT_EQ(ImpressaoGrf::Enviar(v, "/nao/existe/grf.prn", memo), 1);
    EXPECT_EQ(memo, QStringList{"FALHA: Acesso Negado. Arquivo LOGOVP.GRF"});
}

TEST_F(ImpressaoGrfTest, PrnIsTheSystemPrinterHere) {
    const QString pdf = arquivo("grf.pdf");
    // Must come before Enviar: the setting sends the system printer's output to a PDF that the
    // test can inspect.
    Settings::useFile(writeTestSettings(tmp.path(), "[printer]\nsystem_printer_pdf=" + pdf + "\n"));
    auto v = arquivos();
    v[1].SELECIONADO = v[2].SELECIONADO = 0;
    QStringList memo;
    EXPECT_EQ(ImpressaoGrf::Enviar(v, "PRN", memo), 0);
    // PRN has to be recognised as a printer name; treated as a path, it would leave a file of that
    // name.
    EXPECT_FALSE(QFile::exists(arquivo("PRN")));
    ASSERT_TRUE(QFile::exists(pdf));
    // Only the check of the PDF's text needs the external tool; the checks above have already run
    // when the test is skipped here.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext missing";
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The long line is drawn as one text line (it may run past the page edge).
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).startsWith("~DGR:LOGOVP.GRF"));
}

TEST_F(ImpressaoGrfTest, PortFileReadingRules) {
    struct Caso {
        QByteArray conteudo;
        QString porta;
    };
    // Only the first line counts, the space after the tag is optional, and blanks around the name
    // are dropped. In "curta\nLPT1" the first line has no port, and the LPT1 on the second is not
    // picked up.
    const std::vector<Caso> casos = {{"[PORTA] LPT1", "LPT1"},
                                     {"[PORTA]\\\\srv\\zebra  \r\nresto", "\\\\srv\\zebra"},
                                     {"[PORTA]", ""},
                                     {"curta\nLPT1", ""},
                                     {"[PORTA]    COM2   ", "COM2"}};
    for (const auto& c : casos) {
        QFile f(ImpressaoGrf::caminhoArquivoPorta());
        // Truncate matters because the cases share one file: the remains of a longer case would
        // otherwise follow a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        EXPECT_EQ(ImpressaoGrf::lerPortaArquivo(), c.porta) << c.conteudo.toStdString();
    }
    ImpressaoGrf::gravarPortaArquivo("\\\\srv\\zebra");
    // Writing puts one space after the tag and no line end, a form that the reading cases above
    // accept.
    EXPECT_EQ(ler(arquivo("PORT.INI")), QByteArray("[PORTA] \\\\srv\\zebra"));
}

TEST_F(ImpressaoGrfTest, StationQueryAndItsButton) {
    EXPECT_TRUE(GrfDisponivel(1));
    EXPECT_TRUE(GrfDisponivel(99)); // no packages: still available
    EXPECT_EQ(ImpressaoGrf::Q_GrfEstacao(1), 1);
    // Without the right to read the link table the query fails, and GrfDisponivel answers false
    // instead of letting the error out. An empty result, as for 99, still counts as available.
    fresh->admin("REVOKE SELECT ON VORTA_VEN.LAYOUT_EXP_GRF FROM VORTA_USER");
    EXPECT_FALSE(GrfDisponivel(1));
}

// --- screens -----------------------------------------------------------------

class TelaGrfTest : public ImpressaoGrfTest {
protected:
    // The screen learns its layout from key 99 and not from a parameter, so this has to run before
    // show().
    void chave99(double layout) {
        LimpaClausulaIn(99);
        InsereClausulaIn(99, layout);
    }
    // Reads the form's records and not its grid, giving "package=tick" in list order; "1=1" is
    // package 1 ticked.
    static QStringList ticks(const TF_ImpressaoGRF7& f) {
        QStringList r;
        for (const auto& p : f.Q_Grf)
            r << EtiquetaZPL::textoValor(p.ID_PACOTE_GRF) + "=" + QString::number(p.SELECIONADO);
        return r;
    }
};

TEST_F(TelaGrfTest, ShowTicksTheLayoutsPackages) {
    chave99(1);
    TF_ImpressaoGRF7 f;
    f.show();
    EXPECT_EQ(ticks(f), (QStringList{"1=1", "2=0"}));
    EXPECT_TRUE(f.btnConfirmar->isEnabled());
    // The buttons stand in a row from x = 1, each starting where the previous one ends, so a
    // changed width moves those after it.
    EXPECT_EQ(f.btnConfirmar->x(), 1);
    EXPECT_EQ(f.btnPorta->x(), 1 + f.btnConfirmar->width());
    EXPECT_EQ(f.B_Sair->x(), f.btnPorta->x() + f.btnPorta->width());
    EXPECT_EQ(f.PageControl1->currentWidget(), f.tsPacotes);
    ASSERT_EQ(f.Q_Layout.size(), 1u);
    EXPECT_EQ(f.Q_Layout[0].DESCRICAO, QStringLiteral("ETIQUETA IDENTIFICAÇÃO DA CARCAÇA - PONTO 1"));
    EXPECT_EQ(f.gridGrf->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    f.btnInverterSelecaoClick();
    EXPECT_EQ(ticks(f), (QStringList{"1=0", "2=1"}));
    f.btnSelecionarTodosClick();
    EXPECT_EQ(ticks(f), (QStringList{"1=1", "2=1"}));
    f.btnDesmarcarTodosClick();
    EXPECT_EQ(ticks(f), (QStringList{"1=0", "2=0"}));
    // A tick in the grid is posted at once.
    auto* m = f.gridGrf->model();
    // Row 1 is package 2. Setting the check state through the model reaches the same record that
    // Q_Grf exposes, with no separate save step.
    m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(ticks(f), (QStringList{"1=0", "2=1"}));

    f.B_Sair->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(TelaGrfTest, SairClearsKey99) {
    chave99(1);
    // The same query runs before and after the click, so the drop from 1 to 0 is due to Sair
    // alone.
    Query q(db(), "SELECT COUNT(*) N FROM VORTA.CLAUSULA_IN WHERE CHAVE = 99");
    TF_ImpressaoGRF7 f;
    f.show();
    q.exec();
    EXPECT_EQ(q.number("N"), 1);
    f.B_Sair->click();
    q.exec();
    EXPECT_EQ(q.number("N"), 0);
}

TEST_F(TelaGrfTest, StationButtonProposesItsLayoutsPackages) {
    chave99(2); // left over from an earlier opening
    QStringList vistos;
    // The handler has to be set up before the button's routine runs, since that call returns only
    // after the modal screen has closed.
    whenModal<TF_ImpressaoGRF7>([&](TF_ImpressaoGRF7* f) {
        vistos = ticks(*f);
        EXPECT_EQ(f->windowTitle(), "Impressão Etiquetas GRF");
        // A single layout, number 1, proves that the leftover 2 was removed from key 99 and not
        // just joined by the new value.
        ASSERT_EQ(f->Q_Layout.size(), 1u);
        EXPECT_EQ(EtiquetaZPL::textoValor(f->Q_Layout[0].ID_LAYOUT_EXP), "1");
        f->close(); // not through Sair: key 99 stays
    });
    B_CarregarGRFClick(nullptr, 1);
    EXPECT_EQ(vistos, (QStringList{"1=1", "2=0"}));
    Query q(db(), "SELECT COUNT(*) N FROM VORTA.CLAUSULA_IN WHERE CHAVE = 99 AND NUMERO = 1");
    q.exec();
    EXPECT_EQ(q.number("N"), 1);
}

TEST_F(TelaGrfTest, MissingLinkedPackageStopsThePreTicking) {
    // Layout 2 is linked to package 0, which is not in the list, and to package 2. Ticking ends at
    // the missing one, so package 2 stays clear although it is linked.
    fresh->admin("INSERT INTO VORTA_VEN.LAYOUT_EXP_GRF (ID_LAYOUT_EXP, ID_PACOTE_GRF) VALUES (2, 0), (2, 2)");
    chave99(2);
    TF_ImpressaoGRF7 f;
    f.show();
    EXPECT_EQ(ticks(f), (QStringList{"1=0", "2=0"}));
    // A layout without linked packages ticks nothing.
    chave99(3);
    // A second form is needed because the layout and its ticks are worked out when the form is
    // shown.
    TF_ImpressaoGRF7 g;
    g.show();
    EXPECT_EQ(ticks(g), (QStringList{"1=0", "2=0"}));
}

TEST_F(TelaGrfTest, NoPackagesDisablesArquivos) {
    fresh->admin("DELETE FROM VORTA_PCP.PACOTE_GRF");
    chave99(1);
    TF_ImpressaoGRF7 f;
    f.show();
    // With no package to choose, the button is disabled, so the send step cannot be reached from
    // an empty list.
    EXPECT_FALSE(f.btnConfirmar->isEnabled());
    EXPECT_TRUE(f.Q_Grf.empty());
}

TEST_F(TelaGrfTest, ArquivosNeedsAPortAndFiles) {
    chave99(1);
    TF_ImpressaoGRF7 f;
    f.show();
    // Package 1 is ticked by its layout, so the missing port is the only obstacle here.
    f.btnConfirmar->click();
    EXPECT_EQ(Dialogs::shown(), QStringList{"Erro|A porta de impressão não foi selecionada!"});

    // A package without files, alone.
    Dialogs::clearShown();
    fresh->admin("INSERT INTO VORTA_PCP.PACOTE_GRF (ID_PACOTE_GRF, DESCRICAO) VALUES (3, 'VAZIO')");
    // With the port now stored, the port check passes and the click gets as far as looking for
    // files.
    ImpressaoGrf::gravarPortaArquivo(arquivo("zebra.prn"));
    TF_ImpressaoGRF7 g;
    g.show();
    g.btnDesmarcarTodosClick();
    // Index 2 is the new package 3. It is the only one ticked, so the selection is not empty but
    // yields no file, and the message speaks of a package with files.
    g.Q_Grf[2].SELECIONADO = 1;
    g.btnConfirmar->click();
    EXPECT_EQ(Dialogs::shown(), QStringList{"Aviso|É Necessário selecionar ao menos um pacote com arquivo!"});
}

TEST_F(TelaGrfTest, ArquivosOpensTheSendScreenWhichSends) {
    chave99(1);
    ImpressaoGrf::gravarPortaArquivo(arquivo("zebra.prn"));
    TF_ImpressaoGRF7 f;
    f.show();
    f.btnInverterSelecaoClick(); // package 2 only
    QStringList nomes, memo;
    QString porta;
    // Values are copied out inside the handler because the dialog is finished once the outer click
    // returns; the checks on them follow after that.
    whenModal<TF_ImpressaoGRF7_Enviar>([&](TF_ImpressaoGRF7_Enviar* d) {
        EXPECT_EQ(d->windowTitle(), "Selecionar Arquivos");
        porta = d->sPorta;
        for (const auto& a : d->Q_GrfItem)
            nomes << a.NOME_ARQUIVO;
        auto* m = d->gridArquivos->model();
        // Row 0 is the first file of package 2. Unticking it leaves one file, which explains the
        // single memo line, the port file's content and the single log row below.
        m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole); // untick SIF1234.GRF
        d->btnConfirmar->click();
        memo = d->Memo1->toPlainText().split('\n');
        EXPECT_EQ(m->index(1, 4).data().toString(), "Enviado com sucesso!");
        // Closing the dialog here is what lets the outer click on btnConfirmar return.
        d->B_Sair->click();
    });
    f.btnConfirmar->click();
    EXPECT_EQ(porta, arquivo("zebra.prn"));
    EXPECT_EQ(nomes, (QStringList{"SIF1234.GRF", "ALERTA.GRF"}));
    EXPECT_EQ(memo, QStringList{"SUCESSO: Arquivo ALERTA.GRF OK!"});
    EXPECT_EQ(ler(arquivo("zebra.prn")), grf(3).toUtf8());
    EXPECT_EQ(registros(), 1);
}

TEST_F(TelaGrfTest, PortDialogKeepsThePortInItsFile) {
    TF_PortaImpressao7 f;
    f.show();
    EXPECT_EQ(f.windowTitle(), "Porta Impressão");
    EXPECT_EQ(f.ComboBox1->currentText(), "");
    // OK with an empty port shows the error, keeps the dialog open and creates no port file.
    f.B_OK->click();
    EXPECT_EQ(Dialogs::shown(), QStringList{"Erro|A porta de impressão não foi selecionada!"});
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(ImpressaoGrf::existeArquivoPorta());

    f.ComboBox1->setFocus();
    // The port is typed and not picked, so the combo box has to accept names outside its list,
    // such as a network share.
    QTest::keyClicks(f.ComboBox1, "\\\\srv\\zebra");
    f.B_OK->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(ler(arquivo("PORT.INI")), QByteArray("[PORTA] \\\\srv\\zebra"));

    TF_PortaImpressao7 g;
    g.show();
    EXPECT_EQ(g.ComboBox1->currentText(), "\\\\srv\\zebra");
    // findText gives -1 for an absent entry, which would clear the selection; the final check on
    // the file therefore also proves that LPT4 is offered.
    g.ComboBox1->setCurrentIndex(g.ComboBox1->findText("LPT4"));
    g.B_OK->click();
    EXPECT_EQ(ler(arquivo("PORT.INI")), QByteArray("[PORTA] LPT4"));
}

} // namespace
