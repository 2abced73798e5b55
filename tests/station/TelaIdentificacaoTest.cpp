// Short numbers read at the line: the whole number when one document has it,
// the operator asked for the whole number when two documents share it.
#include "TelaSuporte.h"

#include <QLineEdit>

TEST_F(TelaTest, AnAmbiguousShortNumberAbandonsTheReadingAndAUniqueOneFindsTheDocument) {
    fresh->admin("INSERT INTO VORTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, IDADE_MESES, ID_RACA) VALUES "
                 "(9001, '0105500199912345', 1, 'M', 30, 1), (9002, '0105500299912345', 1, 'M', 31, 1)");
    auto* t = abrir();
    escolherLote(0);
    Dialogs::clearShown();
    Dialogs::setAutoAnswer(true);
    leitorTeclado("991234");
    ASSERT_EQ(Dialogs::shown().size(), 1);
    EXPECT_TRUE(Dialogs::shown().first().contains(QStringLiteral("Operação não permitida!")));
    EXPECT_TRUE(Dialogs::shown().first().contains(QStringLiteral("Informe o brinco inteiro.")));
    EXPECT_EQ(t->edtBrinco->text(), "?");
    EXPECT_FALSE(t->operacaoTela.leuBrinco);
    EXPECT_EQ(msg(), "");
    EXPECT_EQ(t->operacaoTela.atalhoAcionado, 113);

    fresh->admin("DELETE FROM VORTA_PEC.DIA WHERE ID_DIA = 9002");
    leitorTeclado("991234");
    EXPECT_EQ(msg(), "Brinco OK");
    EXPECT_EQ(t->edtBrinco->text(), "105500199912345");
    EXPECT_EQ(t->RegistroAbate.DIA.idDIA.value_or(0), 9001);
    EXPECT_EQ(t->edtIdade->text(), "3");
}

// The pen crew saw another age band than the document states: the pen's band is
// put on the screen and checked (mode 2: a band other than the document's is red).
TEST_F(TelaTest, ThePenRegistrationCorrectsTheDocumentsAgeBand) {
    auto* t = abrir();
    escolherLote(0);
    leitorTeclado("10550012340003"); // document 103: 34 months (band 3), seen as band 4
    EXPECT_EQ(t->edtIdade->text(), "4");
    EXPECT_EQ(t->RegistroAbate.idade.idFaixa.value_or(0), 4);
    EXPECT_TRUE(vermelho(t->edtIdade));
    EXPECT_EQ(t->dblkRaca->currentText(), "CRUZAMENTO INDUSTRIAL");
}
