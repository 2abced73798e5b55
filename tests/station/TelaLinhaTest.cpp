// A whole animal on the real screen: the operator's keys and the keyboard reader routed to the
// dialogue, what the screen renders and what the database holds afterwards.
#include "TelaSuporte.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using T = TF_PontoControleRastreabilidade1;

TEST_F(TelaTest, AnAnimalFromLotToRegistrationWithTheKeysAndTheKeyboardReader) {
    abrir();
    auto* confirma = controle<QPushButton>("btnConfirma");
    auto* aguardando = controle<QLabel>("pnlAguardandoBrinco");
    // Waiting for a lot: F3 highlighted, Confirm off.
    EXPECT_EQ(dialogo().operacaoTela.atalhoAcionado, 114);
    EXPECT_EQ(destacados(), QList<int>{114});
    EXPECT_EQ(texto("lblDescricaoLote"), "?");
    EXPECT_FALSE(confirma->isEnabled());

    escolherLote(0); // lot 101: 10 heads, 2 registered today
    EXPECT_TRUE(dialogo().operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(texto("lblDescricaoLote"), "1");
    EXPECT_EQ(texto("lblDescricaoQtd"), "2 - 10");
    EXPECT_EQ(texto("lblDescricaoDestino"), "UE");
    EXPECT_EQ(texto("lblDescricaoSeqAbate"), "3");
    EXPECT_TRUE(aguardando->isVisible());
    EXPECT_TRUE(controle("pnlEtiquetaCouro")->isVisible());
    EXPECT_EQ(destacados(), QList<int>{113});
    EXPECT_EQ(controle<QComboBox>("dblkCarimbo")->count(), 2);

    // A 16-character number starting with 0 is identified by its last 15.
    leitorTeclado("0105500123400041");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(corMsg(), Branco);
    EXPECT_EQ(texto("edtBrinco"), "105500123400041");
    EXPECT_EQ(texto("edtSexo"), "M");
    EXPECT_EQ(texto("edtIdade"), "3");
    EXPECT_EQ(texto("lblDescricaoIdadeMeses"), "27");
    EXPECT_EQ(controle<QComboBox>("dblkRaca")->currentText(), "NELORE");
    EXPECT_FALSE(aguardando->isVisible());
    EXPECT_TRUE(confirma->isEnabled());
    EXPECT_FALSE(controle("edtSexo")->isEnabled()); // a reader-driven station keeps the fields closed

    // F12 with the gender missing: refused, F9 asked for.
    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Informe o GÊNERO para poder CONFIRMAR!"));
    EXPECT_EQ(atalho(120), T::corDestaque);
    EXPECT_EQ(contar("SEQUENCIA_ABATE = 3 AND DATA_ABATE = CURRENT_DATE"), 0);

    leitorTeclado("G1"); // gender BOI GORDO by its code
    EXPECT_EQ(controle<QComboBox>("DBLkGenero")->currentText(), "BOI GORDO");

    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), QStringLiteral("Informe o CARIMBO para poder CONFIRMAR!"));
    EXPECT_EQ(corMsg(), Vermelho);

    // F10 opens the stamp list; typing finds the stamp; Enter keeps it.
    auto* carimbo = controle<QComboBox>("dblkCarimbo");
    tecla(Qt::Key_F10);
    EXPECT_TRUE(carimbo->hasFocus());
    EXPECT_FALSE(dialogo().KeyPreview);
    digitar("CR-0415");
    EXPECT_EQ(carimbo->currentText(), "CR-0415");
    tecla(Qt::Key_Return);
    EXPECT_TRUE(dialogo().KeyPreview);
    EXPECT_FALSE(carimbo->isEnabled());
    EXPECT_EQ(dialogo().RegistroAbate.id_recebimento_gado.value_or(0), 2);

    tecla(Qt::Key_F12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    // Where the label went: the demo's default printer, a PDF file.
    EXPECT_TRUE(texto("lblMensagemTecnica")
                    .startsWith(QStringLiteral("Etiqueta de identificação enviada para TSPRN")))
        << texto("lblMensagemTecnica").toStdString();
    EXPECT_EQ(contar("SEQUENCIA_ABATE = 3 AND DATA_ABATE = CURRENT_DATE"), 1);
    const QString linha =
        valor("SELECT NUMERO_BRINCO || '|' || ID_DIA || '|' || CRACHA || '|' || SEXO || '|' || "
              "ID_IDADE || '|' || IDADE_MESES || '|' || ID_RACA || '|' || RESULTADO_CLASSIFICACAO "
              "|| '|' || MANUAL || '|' || ID_ESPECIE || '|' || ID_RECEBIMENTO_GADO || '|' || "
              "ID_LOTE_ABATE || '|' || ID_LINHA_ABATE || '|' || COALESCE(ID_TIPIFICACAO, 0) FROM "
              "VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 3 AND DATA_ABATE = CURRENT_DATE")
            .toString();
    EXPECT_EQ(linha, "105500123400041|104|0003|M|3|27|1|EX|0|1|2|1|1|0");
    // The identification and hide labels went to the printer.
    EXPECT_GE(QDir(pastaEtiquetas).entryList(QDir::Files).size(), 1);

    // Next animal: lot figures and sequence refreshed, the ear tag awaited.
    auto* grade = controle<QTableWidget>("gridSequenciasGeradas");
    EXPECT_EQ(texto("lblDescricaoQtd"), "3 - 10");
    EXPECT_EQ(texto("lblDescricaoSeqAbate"), "4");
    EXPECT_EQ(texto("edtBrinco"), "?");
    EXPECT_TRUE(aguardando->isVisible());
    EXPECT_FALSE(confirma->isEnabled());
    EXPECT_EQ(destacados(), QList<int>{113});
    // Two values a cell: sequence over lot, tag over age band, permit over sex, the result.
    EXPECT_EQ(grade->item(0, 0)->text(), "3\n1");
    EXPECT_EQ(grade->item(0, 1)->text(), "105500123400041\n25 A 36 MESES");
    EXPECT_EQ(grade->item(0, 2)->text(), "UE\nM");
    EXPECT_EQ(grade->item(0, 3)->text(), "EX");
    EXPECT_EQ(grade->rowCount(), 3);
    // The lists lose the previous animal's choices.
    EXPECT_EQ(controle<QComboBox>("DBLkGenero")->currentIndex(), -1);
    EXPECT_EQ(carimbo->currentIndex(), -1);
    EXPECT_EQ(controle<QComboBox>("dblkRaca")->currentIndex(), -1);
}
