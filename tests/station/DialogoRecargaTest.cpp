// What the lot reload after a registration reads again: the heads and the lot's destination
// always, the permits and the destination's checks only when the lot's destination changed.
#include "DialogoSuporte.h"

namespace {

class DialogoRecargaTest : public DialogoTest {
protected:
    // One animal of lot 101 read, completed and confirmed.
    void registrarAnimal(const QString& brinco) {
        op->leitorTeclado(brinco);
        op->leitorTeclado("G1");
        op->f(10);
        op->digitar("CR-0415");
        op->enter();
        op->f(12);
        // Registered, disqualified or not.
        ASSERT_TRUE(msg().startsWith(QStringLiteral("CONFIRMADO")))
            << msg().toStdString() << " / " << tecnica().toStdString();
    }
};

TEST_F(DialogoRecargaTest, RegrasDoDestinoSoSaoLidasDeNovoQuandoODestinoMuda) {
    DialogoEstacao& d = abrir();
    escolherLote(0); // lot 101, UE: enforces the sex check
    EXPECT_EQ(d.tela.destino, "UE");
    EXPECT_TRUE(d.RegistroAbate.anomalias.sexo.validar);

    // A rule changed while the lot is slaughtered is not read back after each animal...
    fresh->admin("UPDATE VORTA_PEC.DESTINO_ABATE_MOTIVO SET DESCLASSIFICA = 0 WHERE ID_DESTINO_ABATE = 1 AND "
                 "MOTIVO_DESCLASSIFICACAO = 'S#D.I.A.'");
    registrarAnimal("0105500123400041");
    EXPECT_EQ(d.tela.quantidade, "3 - 10");
    EXPECT_TRUE(d.RegistroAbate.anomalias.sexo.validar);

    // ...but a downgrade of the lot is: its permit now carries an anomaly UE enforces, the lot
    // falls to CHN at the next animal and CHN's checks apply.
    fresh->admin("UPDATE VORTA_PEC.DESTINO_ABATE_MOTIVO SET DESCLASSIFICA = 1 WHERE ID_DESTINO_ABATE = 1 AND "
                 "MOTIVO_DESCLASSIFICACAO = 'S#D.I.A.'");
    fresh->admin("INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA_GTA (ID_GTA, MOTIVO_DESCLASSIFICACAO, "
                 "RESULTADO_CLASSIFICACAO, DESCLASSIFICADO) VALUES (1, 'ERAS-VENC', 'NE', 1)");
    registrarAnimal("105500123400058");
    EXPECT_EQ(d.tela.destino, "CHN");
    EXPECT_EQ(d.tela.quantidade, "4 - 10");
    EXPECT_FALSE(d.RegistroAbate.anomalias.sexo.validar); // CHN records the sex, does not enforce it
    EXPECT_TRUE(d.RegistroAbate.anomalias.idade.validar);

    // Choosing the lot again reads everything again.
    fresh->admin("UPDATE VORTA_PEC.DESTINO_ABATE_MOTIVO SET DESCLASSIFICA = 0 WHERE ID_DESTINO_ABATE = 2 AND "
                 "MOTIVO_DESCLASSIFICACAO = 'I#D.I.A.'");
    escolherLote(0);
    EXPECT_FALSE(d.RegistroAbate.anomalias.idade.validar);
}

} // namespace
