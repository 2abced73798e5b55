// Whole runs of a lot on the real screen: the operator's keys, the readers'
// codes, what the screen shows and what the database holds afterwards.
#include "TelaSuporte.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using T = TF_PontoControleRastreabilidade1;

TEST_F(TelaTest, AnAnimalFromLotToRegistrationWithTheKeysAndTheKeyboardReader) {
    auto* t = abrir();
    // Waiting for a lot: F3 highlighted, Confirm off.
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 114);
    EXPECT_EQ(destacados(), QList<int>{114});
    EXPECT_EQ(t->lblDescricaoLote->text(), "?");
    EXPECT_FALSE(t->btnConfirma->isEnabled());

    escolherLote(0); // lot 101: 10 heads, 2 registered today
    EXPECT_TRUE(t->operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(t->lblDescricaoLote->text(), "1");
    EXPECT_EQ(t->lblDescricaoQtd->text(), "2 - 10");
    EXPECT_EQ(t->lblDescricaoDestino->text(), "UE");
    EXPECT_EQ(t->lblDescricaoSeqAbate->text(), "3");
    EXPECT_TRUE(t->pnlAguardandoBrinco->isVisible());
    EXPECT_TRUE(t->pnlEtiquetaCouro->isVisible());
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 113);
    EXPECT_EQ(destacados(), QList<int>{113});
    EXPECT_EQ(t->dblkCarimbo->count(), 2);

    // A 16-character number starting with 0 is identified by its last 15.
    leitorTeclado("0105500123400041");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(corMsg(), Branco);
    EXPECT_TRUE(t->operacaoTela.leuBrinco);
    EXPECT_EQ(t->edtBrinco->text(), "105500123400041");
    EXPECT_EQ(t->edtSexo->text(), "M");
    EXPECT_EQ(t->edtIdade->text(), "3");
    EXPECT_EQ(t->lblDescricaoIdadeMeses->text(), "27");
    EXPECT_EQ(t->dblkRaca->currentText(), "NELORE");
    EXPECT_FALSE(t->pnlAguardandoBrinco->isVisible());
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 116); // label station: on to the sex
    EXPECT_TRUE(t->btnConfirma->isEnabled());
    EXPECT_FALSE(t->edtSexo->isEnabled()); // a reader-driven station keeps the fields closed

    // F12 with the gender missing: refused, F9 asked for.
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Informe o GÊNERO para poder CONFIRMAR!"));
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 120);
    EXPECT_EQ(atalho(120), T::corDestaque);
    EXPECT_EQ(contar("SEQUENCIA_ABATE = 3 AND DATA_ABATE = CURRENT_DATE"), 0);

    leitorTeclado("G1"); // gender BOI GORDO by its code
    EXPECT_EQ(t->DBLkGenero->currentText(), "BOI GORDO");
    EXPECT_EQ(t->RegistroAbate.especie.idEspecieGado.value_or(0), 1);

    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Informe o CARIMBO para poder CONFIRMAR!"));
    EXPECT_EQ(corMsg(), Vermelho);
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 121);

    // F10 opens the stamp list; typing finds the stamp; Enter keeps it.
    tecla(Qt::Key_F10);
    EXPECT_TRUE(t->dblkCarimbo->hasFocus());
    EXPECT_FALSE(t->KeyPreview);
    digitar("CR-0415");
    EXPECT_EQ(t->dblkCarimbo->currentText(), "CR-0415");
    tecla(Qt::Key_Return);
    EXPECT_TRUE(t->KeyPreview);
    EXPECT_FALSE(t->dblkCarimbo->isEnabled());
    EXPECT_EQ(t->RegistroAbate.id_recebimento_gado.value_or(0), 2);

    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(t->lblMensagemTecnica->text(), "");
    EXPECT_EQ(contar("SEQUENCIA_ABATE = 3 AND DATA_ABATE = CURRENT_DATE"), 1);
    const QString linha =
        valor("SELECT NUMERO_BRINCO || '|' || ID_DIA || '|' || CRACHA || '|' || SEXO || '|' || "
              "ID_IDADE || '|' || IDADE_MESES || '|' || ID_RACA || '|' || RESULTADO_CLASSIFICACAO "
              "|| '|' || MANUAL || '|' || ID_ESPECIE || '|' || ID_RECEBIMENTO_GADO || '|' || "
              "ID_LOTE_ABATE || '|' || ID_LINHA_ABATE || '|' || COALESCE(ID_TIPIFICACAO, 0) FROM "
              "VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 3 AND DATA_ABATE = CURRENT_DATE")
            .toString();
    EXPECT_EQ(linha, "105500123400041|104|0003|M|3|27|1|EX|0|1|2|1|1|0");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA H JOIN VORTA_PEC.REGISTRO_ABATE R ON "
                    "R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE WHERE R.SEQUENCIA_ABATE = 3")
                  .toInt(),
              0);
    // The identification and hide labels went to the printer.
    EXPECT_GE(QDir(pastaEtiquetas).entryList(QDir::Files).size(), 1);

    // Next animal: lot figures and sequence refreshed, the ear tag awaited.
    EXPECT_EQ(t->lblDescricaoQtd->text(), "3 - 10");
    EXPECT_EQ(t->lblDescricaoSeqAbate->text(), "4");
    EXPECT_EQ(t->edtBrinco->text(), "?");
    EXPECT_TRUE(t->pnlAguardandoBrinco->isVisible());
    EXPECT_FALSE(t->operacaoTela.leuBrinco);
    EXPECT_FALSE(t->btnConfirma->isEnabled());
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 113);
    EXPECT_EQ(destacados(), QList<int>{113});
    EXPECT_EQ(t->gridSequenciasGeradas->item(0, 0)->text(), "3");
    EXPECT_EQ(t->gridSequenciasGeradas->item(0, 2)->text(), "105500123400041");
    EXPECT_EQ(t->gridSequenciasGeradas->rowCount(), 3);
    // The lists lose the previous animal's choices.
    EXPECT_EQ(t->DBLkGenero->currentIndex(), -1);
    EXPECT_EQ(t->dblkCarimbo->currentIndex(), -1);
    EXPECT_EQ(t->dblkRaca->currentIndex(), -1);
}

// An animal without ear tag gets its attributes by codes; the next animal keeps
// them until its own tag brings the document's.
TEST_F(TelaTest, MarkerAnimalThenATaggedOneKeepsAndThenReplacesTheAttributes) {
    auto* t = abrir();
    escolherLote(0);
    manual("SB 123456"); // "SB " + digits: the lot's no-tag marker, not a sex command
    EXPECT_EQ(t->edtBrinco->text(), "SB");
    EXPECT_EQ(msg(), QStringLiteral("Animal Sem Brinco!"));
    EXPECT_EQ(corMsg(), Branco);
    EXPECT_TRUE(t->operacaoTela.leuBrinco);
    EXPECT_EQ(t->edtSexo->text(), "");
    EXPECT_TRUE(vermelho(t->edtBrinco)); // UE enforces the document

    leitorTeclado("S1");
    EXPECT_EQ(t->edtSexo->text(), "M");
    leitorTeclado("I3");
    EXPECT_EQ(t->edtIdade->text(), "3");
    EXPECT_EQ(t->RegistroAbate.idade.idFaixa.value_or(0), 3);
    leitorTeclado("R1");
    EXPECT_EQ(t->dblkRaca->currentText(), "NELORE");
    leitorTeclado("G1");
    tecla(Qt::Key_F10);
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    leitorTeclado("900000"); // the reader's confirm code
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(
        valor(
            "SELECT NUMERO_BRINCO || '|' || COALESCE(ID_DIA, 0) || '|' || RESULTADO_CLASSIFICACAO || '|' || "
            "SEXO || '|' || ID_IDADE || '|' || ID_RACA FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
            "CURRENT_DATE AND SEQUENCIA_ABATE = 3")
            .toString(),
        "SB|0|NR|M|3|1");
    // The lot's permits carry documents and UE disqualifies the marker: one history row.
    EXPECT_EQ(
        valor("SELECT STRING_AGG(H.RESULTADO_CLASSIFICACAO || '/' || H.MOTIVO_DESCLASSIFICACAO || '/' || "
              "H.PONTO_CONTROLE, ',') FROM VORTA_PEC.HISTORICO_ANOMALIA H JOIN VORTA_PEC.REGISTRO_ABATE R ON "
              "R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE WHERE R.DATA_ABATE = CURRENT_DATE AND "
              "R.SEQUENCIA_ABATE = 3")
            .toString(),
        "NE/SB/CAL");

    // Next animal: the attributes of the marker animal stay, only the tag is asked for.
    EXPECT_EQ(t->edtBrinco->text(), "?");
    EXPECT_EQ(t->edtSexo->text(), "M");
    EXPECT_EQ(t->edtIdade->text(), "3");
    EXPECT_EQ(t->dblkRaca->currentText(), "NELORE");

    // A tagged animal brings its document's values: 40 months, band 4, beyond UE's chronology.
    leitorTeclado("105500123400058");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(t->edtIdade->text(), "4");
    EXPECT_EQ(t->lblDescricaoIdadeMeses->text(), "40");
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(
        valor(
            "SELECT NUMERO_BRINCO || '|' || ID_DIA || '|' || RESULTADO_CLASSIFICACAO || '|' || ID_IDADE FROM "
            "VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND SEQUENCIA_ABATE = 4")
            .toString(),
        "105500123400058|105|NE|4");
    EXPECT_EQ(
        valor("SELECT STRING_AGG(H.RESULTADO_CLASSIFICACAO || '/' || H.MOTIVO_DESCLASSIFICACAO, ',') FROM "
              "VORTA_PEC.HISTORICO_ANOMALIA H JOIN VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = "
              "H.ID_REGISTRO_ABATE WHERE R.DATA_ABATE = CURRENT_DATE AND R.SEQUENCIA_ABATE = 4")
            .toString(),
        "NE/CRONOL");
    // After a tagged animal the next one starts clean.
    EXPECT_EQ(t->edtSexo->text(), "");
    EXPECT_EQ(t->edtIdade->text(), "");
}

TEST_F(TelaTest, TheLastHeadClosesTheLotAndAFurtherTagIsRefused) {
    // Lot 104: 6 heads, 5 already registered today by another station.
    for (int s = 31; s <= 35; ++s)
        registrado(4, s, QStringLiteral("OUTRO%1").arg(s));
    auto* t = abrir();
    escolherLote(3);
    EXPECT_EQ(t->lblDescricaoLote->text(), "4");
    EXPECT_EQ(t->lblDescricaoQtd->text(), "5 - 6");
    EXPECT_EQ(t->lblDescricaoDestino->text(), "CHN"); // UE fallen to CHN by the permit's anomaly
    EXPECT_EQ(t->dblkCarimbo->count(), 1);

    leitorTeclado("105500127800011");
    EXPECT_EQ(msg(), "Brinco OK");
    leitorTeclado("G1");
    tecla(Qt::Key_F10); // the only stamp is taken at once
    EXPECT_EQ(t->dblkCarimbo->currentIndex(), 0);
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    EXPECT_EQ(corMsg(), Vermelho); // "LOTE ENCERRADO!" left its colour
    EXPECT_EQ(t->lblDescricaoQtd->text(), "6 - 6");
    EXPECT_EQ(contar("ID_LOTE_ABATE = 4 AND DATA_ABATE = CURRENT_DATE"), 6);

    leitorTeclado("105500127800029");
    EXPECT_EQ(msg(), "Lote Esgotado !");
    EXPECT_EQ(corMsg(), Vermelho);
    EXPECT_FALSE(t->btnConfirma->isEnabled());
    tecla(Qt::Key_F12);
    EXPECT_EQ(contar("ID_LOTE_ABATE = 4 AND DATA_ABATE = CURRENT_DATE"), 6);
}

// Keys in any order before and after the lot: messages and fields, never a write.
TEST_F(TelaTest, KeysInAnyOrderOnlyGuideTheOperator) {
    auto* t = abrir();
    const int antes = contar("1 = 1");
    const Qt::Key teclas[] = {Qt::Key_F1,  Qt::Key_F2,  Qt::Key_F4,     Qt::Key_F5,
                              Qt::Key_F6,  Qt::Key_F7,  Qt::Key_F8,     Qt::Key_F9,
                              Qt::Key_F10, Qt::Key_F11, Qt::Key_F12,    Qt::Key_Return,
                              Qt::Key_A,   Qt::Key_9,   Qt::Key_Escape, Qt::Key_Space};
    for (Qt::Key k : teclas)
        tecla(k);
    EXPECT_TRUE(t->isVisible());
    EXPECT_FALSE(t->operacaoTela.selecionouLoteAbate);
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Selecione o LOTE para poder CONFIRMAR!"));
    EXPECT_EQ(atalho(114), T::corDestaque);
    tecla(Qt::Key_F2);
    EXPECT_EQ(msg(), QStringLiteral("Selecione o Lote para informar o Brinco!"));

    escolherLote(0);
    struct Caso {
        Qt::Key tecla;
        QString mensagem;
        int atalho;
    } casos[] = {
        {Qt::Key_F6, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {Qt::Key_F7, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {Qt::Key_F8, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {Qt::Key_F1, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {Qt::Key_F11, QStringLiteral("É necessário LER O BRINCO antes !"), 113},
        {Qt::Key_F5, QStringLiteral("É necessário LER O BRINCO antes !"), 116},
        {Qt::Key_F4, QStringLiteral("A Etiqueta será impressa ao CONFIRMAR com F12!"), 115},
        {Qt::Key_F12, QStringLiteral("Informe o BRINCO para poder CONFIRMAR!"), 113},
    };
    for (const Caso& c : casos) {
        tecla(c.tecla);
        EXPECT_EQ(msg(), c.mensagem) << c.tecla;
        EXPECT_EQ(t->operacaoTela.atalhoAcionado, c.atalho) << c.tecla;
    }
    // F9 asks for the age first, on the technical line.
    tecla(Qt::Key_F9);
    EXPECT_EQ(t->lblMensagemTecnica->text(), QStringLiteral("É necessário informar a Idade antes !"));
    EXPECT_EQ(t->lblMensagemTecnica->font().pointSize(), 15);
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 117);
    EXPECT_EQ(contar("1 = 1"), antes);
}
