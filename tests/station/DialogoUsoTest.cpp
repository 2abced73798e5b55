// What the operator is told on the message line: scans in any focus state, a disqualified
// animal's result, and the station's local log of confirmations, alerts, prints and readings.
#include "DialogoSuporte.h"
#include "RelogioDeTeste.h"

#include "module/LogLocal.h"

#include <QFile>

using Tela::Campo;
using Tela::Cor;

class DialogoUsoTest : public DialogoTest {
protected:
    void SetUp() override {
        DialogoTest::SetUp();
        LogLocal::definePasta(tmp.path() + QStringLiteral("/log"));
    }
    void TearDown() override {
        LogLocal::definePasta(QString());
        DialogoTest::TearDown();
    }
    QString log() const {
        QFile f(LogLocal::arquivo(DialogoEstacao::CanalLog));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(DialogoUsoTest, AScanIsTakenInAnyFocusStateAndNeverDroppedWithoutSayingWhy) {
    DialogoEstacao& d = abrir();
    op->leitorTeclado("105500123400041");
    EXPECT_EQ(msg(), QStringLiteral("Selecione o Lote para informar o Brinco!"));
    EXPECT_EQ(d.tela.mensagem.cor, Cor::Vermelho);

    escolherLote(0);
    op->f(2); // the tag field has the focus: the scan's "X" must not reach it
    ASSERT_EQ(d.tela.foco, Campo::Brinco);
    ASSERT_FALSE(d.KeyPreview);
    op->leitorTeclado("105500123400041");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(d.tela.brinco, "105500123400041");
    EXPECT_EQ(d.operacaoTela.brincoManual, 0);

    // A further tag, with the focus on the age or on no field, says why it is not used.
    for (const bool noCampo : {true, false}) {
        SCOPED_TRACE(noCampo ? "age field" : "no field");
        if (noCampo) {
            op->f(6);
            ASSERT_EQ(d.tela.foco, Campo::Idade);
        }
        op->leitorTeclado("105500123400058");
        EXPECT_TRUE(msg() == MensagemLeituraIgnorada) << msg().toStdString();
        EXPECT_EQ(d.tela.mensagem.cor, Cor::Vermelho);
        EXPECT_EQ(d.tela.brinco, "105500123400041");
        EXPECT_EQ(d.tela.idade, "3");
    }
    const QString l = log();
    EXPECT_TRUE(l.contains(QStringLiteral("leitura do leitor de teclado: 105500123400058")))
        << l.toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("alerta: Selecione o Lote para informar o Brinco!")))
        << l.toStdString();
}

// A tag scanned while a list is active with nothing chosen in it says what is missing, not
// "Confirme com F12", which would only lead to a refusal.
TEST_F(DialogoUsoTest, AScanIntoAListWithoutAChoiceSaysWhatIsMissing) {
    struct Caso {
        int tecla; // F-key of the list
        Campo campo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {9, Campo::Genero, "Leitura ignorada! Falta escolher o GÊNERO: escolha na lista e tecle Enter."},
        {10, Campo::Carimbo, "Leitura ignorada! Falta escolher o CARIMBO: escolha na lista e tecle Enter."},
        {1, Campo::Tipificacao,
         "Leitura ignorada! Falta escolher a TIPIFICAÇÃO: escolha na lista e tecle Enter."},
        {11, Campo::Qualidade,
         "Leitura ignorada! Falta escolher a QUALIDADE: escolha na lista e tecle Enter."},
    };
    DialogoEstacao& d = abrir();
    escolherLote(0);
    op->leitorTeclado("105500123400041");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecla);
        op->f(c.tecla);
        ASSERT_EQ(d.tela.foco, c.campo);
        const Tela::Lista* lista = d.listaDoAtalho(d.operacaoTela.atalhoAcionado);
        ASSERT_NE(lista, nullptr);
        ASSERT_LT(lista->atual, 0);
        op->leitorTeclado("105500123400058");
        EXPECT_EQ(msg(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(d.tela.mensagem.cor, Cor::Vermelho);
        EXPECT_EQ(d.tela.brinco, "105500123400041");
    }
    // With a choice shown, the scan is only not this animal's.
    op->f(9);
    op->baixo();
    ASSERT_GE(d.tela.genero.atual, 0);
    op->leitorTeclado("105500123400058");
    EXPECT_EQ(msg(), MensagemLeituraIgnorada);
}

// In a list an "X" may start the operator's search: a person's keys search and Enter picks the row,
// the same keys at a reader's speed are a scan that leaves the list's row and search as they were.
TEST_F(DialogoUsoTest, AScanInAListIsAScanWhileAPersonsXStillSearches) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    op->leitorTeclado("105500123400041");
    QDateTime agora = QDateTime::currentDateTime();
    const RelogioDeTeste relogio(agora);

    op->f(7);
    ASSERT_EQ(d.tela.foco, Campo::Raca);
    op->baixo();
    const int linha = d.tela.raca.atual;
    ASSERT_GE(linha, 0);
    op->leitorTeclado("G1"); // every key at the same moment
    const QString genero = d.tela.genero.texto().value_or("");
    EXPECT_FALSE(genero.isEmpty()) << msg().toStdString();
    EXPECT_EQ(d.tela.raca.atual, linha);
    EXPECT_TRUE(d.pesquisaRaca.isEmpty()) << d.pesquisaRaca.toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("leitura do leitor de teclado: G1")));

    op->f(7);
    ASSERT_EQ(d.tela.foco, Campo::Raca);
    for (QChar c : QStringLiteral("XG2")) {
        agora = agora.addMSecs(180);
        op->digitar(QString(c));
    }
    EXPECT_EQ(d.pesquisaRaca, "XG2");
    agora = agora.addMSecs(250);
    op->enter();
    EXPECT_TRUE(d.KeyPreview);
    EXPECT_EQ(d.tela.genero.texto().value_or(""), genero);
    EXPECT_FALSE(log().contains(QStringLiteral("leitura do leitor de teclado: G2")));
}

TEST_F(DialogoUsoTest, ADisqualifiedAnimalIsConfirmedInRedWithItsReasonAndMarkedInTheGrid) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    op->leitorTeclado("105500123400066"); // document 106: withdrawal period, disqualifying for UE
    op->leitorTeclado("G1");
    op->f(10);
    op->baixo();
    op->enter();
    op->f(12);
    ASSERT_EQ(valor("SELECT RESULTADO_CLASSIFICACAO FROM VORTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = "
                    "'105500123400066' AND DATA_ABATE = CURRENT_DATE")
                  .toString(),
              "NE");
    EXPECT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO: DESCLASSIFICADO (NE) - ")))
        << msg().toStdString();
    EXPECT_EQ(d.tela.mensagem.cor, Cor::Vermelho);
    ASSERT_FALSE(d.tela.sequenciasGeradas.isEmpty());
    EXPECT_EQ(d.tela.sequenciasGeradas.first().numeroBrinco.value_or(""), "105500123400066");
    EXPECT_EQ(d.tela.sequenciasGeradas.first().resultado.value_or(""), "NE");

    // A clean animal next: plainly confirmed, its row without the mark.
    completarAnimal("105500123400041");
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(d.tela.mensagem.cor, Cor::Branco);
    EXPECT_EQ(d.tela.sequenciasGeradas.first().resultado.value_or(""), "EX");

    const QString l = log();
    EXPECT_TRUE(
        l.contains(QStringLiteral("confirmado: lote 1, sequência 3, brinco 105500123400066, resultado NE")))
        << l.toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("etiquetas emitidas: lote 1, sequência 4, brinco 105500123400041")))
        << l.toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("alerta: ANIMAL EM PER"))) << l.toStdString();
}

// After a registration the grid takes only the new row; when it missed one (another station's
// registration committed after a newer one was shown) it reads the day again. Either way it
// shows what the whole day's statement gives.
TEST_F(DialogoUsoTest, TheGridOfSequencesTakesTheNewRowOrTheWholeDayWhenItMissedOne) {
    DialogoEstacao& d = abrir();
    escolherLote(0);
    ASSERT_TRUE(d.tela.quadroSequencias);
    auto chaves = [](const QList<Consultas::LinhaSequenciaGerada>& g) {
        QStringList l;
        for (const Consultas::LinhaSequenciaGerada& s : g)
            l << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(s.idRegistroAbate.value_or(-1))
                     .arg(s.sequenciaAbate.value_or(-1))
                     .arg(s.numeroBrinco.value_or("-"), s.sigla, s.resultado.value_or("-"));
        return l;
    };
    const int antes = int(d.tela.sequenciasGeradas.size());

    completarAnimal("105500123400041");
    op->f(12);
    ASSERT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(d.tela.sequenciasNovas, 1);
    EXPECT_EQ(d.tela.sequenciasGeradas.size(), antes + 1);
    EXPECT_EQ(chaves(d.tela.sequenciasGeradas), chaves(Consultas::Q_SequenciasGeradas(d.dataAbate(), 1)));

    // A registration below the newest id shown, as a late commit of another station leaves it.
    fresh->admin(QStringLiteral("INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, "
                                "CODIGO_EMPRESA, ID_LOTE_ABATE, SEQUENCIA_ABATE, NUMERO_BRINCO) "
                                "SELECT MIN(ID_REGISTRO_ABATE) - 1, CURRENT_DATE, 1, 1, 90, 'NR' "
                                "FROM VORTA_PEC.REGISTRO_ABATE"));
    const quint64 versao = d.tela.versaoSequencias;
    completarAnimal("105500123400058");
    op->f(12);
    ASSERT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO"))) << msg().toStdString();
    EXPECT_GT(d.tela.versaoSequencias, versao);
    EXPECT_EQ(d.tela.sequenciasNovas, -1);
    EXPECT_EQ(d.tela.sequenciasGeradas.size(), antes + 3);
    EXPECT_EQ(chaves(d.tela.sequenciasGeradas), chaves(Consultas::Q_SequenciasGeradas(d.dataAbate(), 1)));

    // Nothing new (a lot chosen again): the grid stays as it is.
    const quint64 semNovas = d.tela.versaoSequencias;
    escolherLote(0);
    EXPECT_EQ(d.tela.versaoSequencias, semNovas);
}
