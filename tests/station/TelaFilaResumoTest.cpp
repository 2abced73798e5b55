// The service's queue (Alt+E) and the lot and shift summary (Alt+L) opened from the station and
// worked with the keys alone. PCR_TELA_PNG=<prefix> saves each dialog as the operator sees it.
#include "ModalHelper.h"
#include "TelaSuporte.h"
#include "module/LogLocal.h"
#include "station/U_FilaEcotrace.h"
#include "station/U_ResumoAbate.h"
#include "traceability/UCamposEcotrace.h"

#include <QFile>
#include <QFontInfo>
#include <QScreen>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolButton>

namespace {

using T = TF_PontoControleRastreabilidade1;

class TelaFilaResumoTest : public TelaTest {
protected:
    QString pastaResumos;
    void SetUp() override {
        TelaTest::SetUp();
        CriarTabelasJSON(); // as the module does at load: a resend builds the request again
        pastaResumos = tmp.path() + QStringLiteral("/resumos");
        Settings::useFile(writeTestSettings(
            tmp.path(), QStringLiteral("[printer]\nsystem_printer_pdf=%1\n[resumo]\npasta_pdf=%2\n")
                            .arg(pastaEtiquetas, pastaResumos)));
    }
    // Sequences 1 and 2 of lot 101 are registered today (registrations 4 and 5).
    void pendencia(int id, int registro, const char* situacao, const char* mensagem) {
        fresh->admin(
            QStringLiteral("INSERT INTO VORTA_MAT.INTEGRACAO_PENDENTE (ID_INTEGRACAO_PENDENTE, "
                           "ID_REGISTRO_ABATE, CODIGO_EMPRESA, NOME_RECURSO, IDENTIFICADOR, JSON_ENVIO, "
                           "SITUACAO, TENTATIVAS, MENSAGEM, SEM_RESPOSTA) VALUES (%1, %2, 1, "
                           "'EnviaCorrelacionamentoAbate', 'Lote 101', '{}', '%3', 3, '%4', 0)")
                .arg(id)
                .arg(registro)
                .arg(QString::fromLatin1(situacao), QString::fromUtf8(mensagem)));
    }
    QString situacao(int id) {
        return valor(QStringLiteral("SELECT SITUACAO FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE "
                                    "ID_INTEGRACAO_PENDENTE = %1")
                         .arg(id))
            .toString();
    }
    static void teclaEm(QWidget* d, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, k, m);
    }
    static void foto(QWidget* d, const char* nome) {
        if (qEnvironmentVariableIsEmpty("PCR_TELA_PNG")) return;
        QApplication::processEvents();
        const QString prefixo = qEnvironmentVariable("PCR_TELA_PNG");
        d->grab().save(prefixo + "." + nome + ".png");
        if (QScreen* s = d->screen()) s->grabWindow(0).save(prefixo + "." + nome + ".tela.png");
    }
};

TEST_F(TelaFilaResumoTest, AFilaDoServicoSeTrabalhaPeloTeclado) {
    pendencia(1, 4, "R", "Animal não cadastrado no serviço (422)");
    pendencia(2, 5, "V", "Sem resposta do serviço em 3 envios; confira no serviço se o recebeu");
    pendencia(3, 1, "P", "Falha de conexão");
    abrir();
    escolherLote(0);
    bool viu = false;
    whenModal<TF_FilaEcotrace>([&](TF_FilaEcotrace* d) {
        viu = true;
        foto(d, "fila");
        EXPECT_EQ(d->gridFila->rowCount(), 3);
        EXPECT_EQ(d->lblContagem->text(), "Fila: 1 pendente, 1 recusado, 1 sem resposta, 0 descartados");
        EXPECT_GE(QFontInfo(d->gridFila->font()).pixelSize(), T::TamanhoMinimoLeituraPx);
        EXPECT_GE(QFontInfo(d->lblDetalhe->font()).pixelSize(), T::TamanhoMinimoLeituraPx);
        EXPECT_EQ(d->gridFila->item(0, 0)->text(), "Recusado");
        EXPECT_EQ(d->gridFila->item(0, 1)->text(), "1");
        EXPECT_EQ(d->gridFila->item(0, 2)->text(), "105500123400017");
        EXPECT_EQ(d->gridFila->item(0, 3)->text(), "101");
        EXPECT_EQ(d->gridFila->item(0, 5)->text(), "3");
        EXPECT_TRUE(d->lblDetalhe->text().contains("Animal não cadastrado no serviço (422)"));

        // The pending row is the sender's: R and D do nothing there.
        teclaEm(d, Qt::Key_Down);
        teclaEm(d, Qt::Key_Down);
        EXPECT_EQ(d->linhaAtual()->situacao, "P");
        EXPECT_FALSE(d->B_Reenviar->isEnabled());
        Dialogs::clearShown();
        teclaEm(d, Qt::Key_R);
        teclaEm(d, Qt::Key_D);
        EXPECT_TRUE(Dialogs::shown().isEmpty());

        // The refused one, put right at the service, goes again.
        teclaEm(d, Qt::Key_Up);
        teclaEm(d, Qt::Key_Up);
        EXPECT_EQ(d->linhaAtual()->idIntegracaoPendente, 1);
        Dialogs::setNextAnswer(Dialogs::Yes);
        teclaEm(d, Qt::Key_R);
        EXPECT_EQ(d->ultimoAviso(), "Seq. 1 volta a ser enviada, com os dados atuais do registro.")
            << d->ultimoAviso().toStdString();
        EXPECT_EQ(d->gridFila->item(0, 0)->text(), "Sem resposta");

        // The unanswered one: a drop needs a reason; a real one is kept with the row.
        EXPECT_EQ(d->linhaAtual()->idIntegracaoPendente, 2);
        Dialogs::setNextAnswer(Dialogs::Ok, QStringLiteral("já"));
        teclaEm(d, Qt::Key_D);
        EXPECT_TRUE(d->ultimoAviso().startsWith("Informe o motivo do descarte"));
        Dialogs::setNextAnswer(Dialogs::Ok, QStringLiteral("Conferido no serviço: já consta"));
        teclaEm(d, Qt::Key_D);
        EXPECT_EQ(d->ultimoAviso(), "Seq. 2 descartada; o motivo ficou gravado.");
        EXPECT_EQ(d->lblContagem->text(), "Fila: 2 pendentes, 0 recusados, 0 sem resposta, 1 descartado");
        teclaEm(d, Qt::Key_Escape);
    });
    controle<QToolButton>("B_FilaEcotrace")->click(); // Alt+E at the line (the toolbar's shortcut test)
    ASSERT_TRUE(viu);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(situacao(1), "P");
    EXPECT_EQ(situacao(2), "D");
    EXPECT_EQ(valor("SELECT MOTIVO_DESCARTE || '|' || USUARIO_DESCARTE FROM VORTA_MAT.INTEGRACAO_PENDENTE "
                    "WHERE ID_INTEGRACAO_PENDENTE = 2")
                  .toString(),
              QStringLiteral("Conferido no serviço: já consta|%1").arg(TestCluster::get().appUser));
    QFile log(LogLocal::arquivo(QStringLiteral("ecotrace")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString registro = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(registro.contains("Pendência 2 [Lote 101] DESCARTADA por")) << registro.toStdString();
    EXPECT_TRUE(registro.contains("Conferido no serviço: já consta"));
    EXPECT_TRUE(
        registro.contains(QStringLiteral("Pendência 1 [Lote %1 - Sequêncial 1] posta para reenvio")
                              .arg(valor("SELECT L.ID_ORDEM_COMPRA_GADO || '-' || L.SEQUENCIA FROM "
                                         "VORTA_PEC.LOTE_ABATE L JOIN VORTA_PEC.REGISTRO_ABATE R ON "
                                         "R.ID_LOTE_ABATE = L.ID_LOTE_ABATE WHERE R.ID_REGISTRO_ABATE = 4")
                                       .toString())))
        << registro.toStdString();
    EXPECT_TRUE(registro.contains("requisição refeita dos dados atuais, diferente da anterior"));
    // What goes out now is the request built from the registration's rows, not the one stored.
    EXPECT_TRUE(valor("SELECT JSON_ENVIO FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE ID_INTEGRACAO_PENDENTE = 1")
                    .toString()
                    .contains("\"v_nr_sequencial\":1"));
}

TEST_F(TelaFilaResumoTest, ReenviarUmaPendenciaSemRegistroAvisaENadaMuda) {
    // A plant whose outbox lacks the cascade: a row left behind by a registration removed since.
    fresh->admin("ALTER TABLE VORTA_MAT.INTEGRACAO_PENDENTE DROP CONSTRAINT FK_INTEGRACAO_PENDENTE_REG");
    pendencia(7, 99999, "R", "Animal não cadastrado no serviço (422)");
    abrir();
    escolherLote(0);
    bool viu = false;
    whenModal<TF_FilaEcotrace>([&](TF_FilaEcotrace* d) {
        viu = true;
        ASSERT_EQ(d->gridFila->rowCount(), 1);
        EXPECT_TRUE(d->B_Reenviar->isEnabled());
        Dialogs::setNextAnswer(Dialogs::Yes);
        Dialogs::clearShown();
        teclaEm(d, Qt::Key_R);
        EXPECT_TRUE(
            d->ultimoAviso().startsWith("O registro de abate da pendência 7 [Lote 101] não existe mais"))
            << d->ultimoAviso().toStdString();
        EXPECT_TRUE(Dialogs::shown().last().contains("Nada foi alterado"));
        EXPECT_EQ(d->gridFila->item(0, 0)->text(), "Recusado");
        teclaEm(d, Qt::Key_Escape);
    });
    controle<QToolButton>("B_FilaEcotrace")->click();
    ASSERT_TRUE(viu);
    EXPECT_EQ(situacao(7), "R");
    EXPECT_EQ(valor("SELECT JSON_ENVIO || '|' || MENSAGEM FROM VORTA_MAT.INTEGRACAO_PENDENTE WHERE "
                    "ID_INTEGRACAO_PENDENTE = 7")
                  .toString(),
              "{}|Animal não cadastrado no serviço (422)");
}

TEST_F(TelaFilaResumoTest, OResumoDoLoteEDoTurnoSeLeImprimeEGravaPeloTeclado) {
    fresh->admin(
        "UPDATE VORTA_PEC.REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = 'NE' WHERE ID_REGISTRO_ABATE = 5");
    fresh->admin("INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, "
                 "MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) VALUES (5, 'NE', 'CRONOL', 'CAL')");
    pendencia(1, 4, "P", "Falha de conexão");
    // A second copy of animal 5's identification label made at another station.
    fresh->admin("INSERT INTO VORTA_MAT.REIMPRESSAO_ETIQUETA (ID_REIMPRESSAO_ETIQUETA, ID_REGISTRO_ABATE, "
                 "TIPO_REIMPRESSAO, IDENTIFICACAO, COURO, ESTACAO_TRABALHO, USUARIO) "
                 "VALUES (1, 5, 'S', 1, 0, 'EST02', 'op2')");
    abrir();
    escolherLote(0);
    const QString hoje = dialogo().dataAbate().toString("dd/MM/yyyy");
    bool viu = false;
    whenModal<TF_ResumoAbate>([&](TF_ResumoAbate* d) {
        viu = true;
        EXPECT_EQ(d->windowTitle(), "Resumo do Lote 101 - " + hoje);
        EXPECT_GE(QFontInfo(d->txtResumo->font()).pixelSize(), T::TamanhoMinimoLeituraPx);
        const QString lote = d->txtResumo->toPlainText();
        EXPECT_TRUE(lote.contains("Animais registrados\t2") || lote.contains("Animais registrados\n2"))
            << lote.toStdString();
        EXPECT_TRUE(lote.contains("CRONOL - IDADE ACIMA DA CRONOLOGIA DA HABILITAÇÃO"));
        EXPECT_TRUE(lote.contains("1 pendente, 0 recusados"));
        EXPECT_TRUE(lote.contains("Reimpressões da etiqueta de identificação\t1") ||
                    lote.contains("Reimpressões da etiqueta de identificação\n1"));
        EXPECT_FALSE(lote.contains("log local"));
        foto(d, "resumo-lote");

        teclaEm(d, Qt::Key_T);
        EXPECT_EQ(d->windowTitle(), "Resumo do Turno de " + hoje);
        EXPECT_EQ(d->resumo().tipo, Regras::ResumoAbate::Tipo::Turno);
        EXPECT_TRUE(d->txtResumo->toPlainText().contains("Por lote"));
        foto(d, "resumo-turno");

        teclaEm(d, Qt::Key_P);
        EXPECT_TRUE(d->ultimoAviso().startsWith("PDF gravado em")) << d->ultimoAviso().toStdString();
        teclaEm(d, Qt::Key_I);
        EXPECT_TRUE(d->ultimoAviso().startsWith("Página enviada para")) << d->ultimoAviso().toStdString();
        teclaEm(d, Qt::Key_L);
        EXPECT_EQ(d->resumo().tipo, Regras::ResumoAbate::Tipo::Lote);
        // A scan while it is open waits for the station.
        for (const QChar c : QStringLiteral("X105500123400058"))
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, c.toLatin1());
        teclaEm(d, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        teclaEm(d, Qt::Key_Escape);
    });
    controle<QToolButton>("B_ResumoAbate")->click(); // Alt+L at the line
    ASSERT_TRUE(viu);
    const QString data = dialogo().dataAbate().toString("yyyy-MM-dd");
    for (const QString& pdf : {pastaResumos + "/resumo-turno-" + data + ".pdf",
                               pastaEtiquetas + "resumo-turno-" + data + ".pdf"}) {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << pdf.toStdString();
        EXPECT_TRUE(f.read(5) == "%PDF-") << pdf.toStdString();
    }
    if (!qEnvironmentVariableIsEmpty("PCR_TELA_PNG"))
        QFile::copy(pastaResumos + "/resumo-turno-" + data + ".pdf",
                    qEnvironmentVariable("PCR_TELA_PNG") + ".resumo-turno.pdf");
    EXPECT_EQ(msg(), QStringLiteral("Brinco OK"));
}

} // namespace
