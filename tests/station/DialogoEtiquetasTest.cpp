// The dialogue's own labels, end to end without a screen: a registration's identification and hide
// labels reach their printers (files here, as the operator's printer choice names them), and the
// reprints ask the operator through the dialogue's dialogs.
#include "DialogoSuporte.h"
#include "station/DialogoEstacaoEtiquetas.h"

#include <QDir>
#include <QFile>

namespace {

class DialogoEtiquetasTest : public DialogoTest {
protected:
    DialogoEstacao& abrirComEtiquetas() {
        etiquetasDoDialogo = true;
        DialogoEstacao& d = abrir();
        d.Parametros.portaImpressora = ident;
        d.Parametros.portaImpressoraCouro = couro;
        return d;
    }
    static QByteArray ler(const QString& caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return f.readAll();
    }
    // The demo's hide layout (a text layout) for an animal of lot 101 registered today.
    QByteArray couroEsperado(int seq, const QString& brinco, const QString& classif, int idade) const {
        return QStringLiteral("COURO SEQ: %1\r\n%2 LOTE: 101\r\nBRINCO: %3\r\nCLASSIF: %4 IDADE: %5\r\n")
            .arg(seq, 6, 10, QChar('0'))
            .arg(today().toString("dd/MM/yyyy"), brinco, classif)
            .arg(idade)
            .toLatin1();
    }
    // The reprint rows as "sequence:kind:identification:hide", oldest first.
    QString reimpressoes() const {
        return valor("SELECT COALESCE(string_agg(R.SEQUENCIA_ABATE || ':' || E.TIPO_REIMPRESSAO || ':' || "
                     "E.IDENTIFICACAO || ':' || E.COURO, ';' ORDER BY E.ID_REIMPRESSAO_ETIQUETA), '') "
                     "FROM VORTA_MAT.REIMPRESSAO_ETIQUETA E JOIN VORTA_PEC.REGISTRO_ABATE R "
                     "ON R.ID_REGISTRO_ABATE = E.ID_REGISTRO_ABATE")
            .toString();
    }
    const QString ident = tmp.filePath("ident.zpl");
    const QString couro = tmp.filePath("couro.txt");
};

TEST_F(DialogoEtiquetasTest, ARegistrationPrintsItsLabelsWithoutAScreen) {
    DialogoEstacao& d = abrirComEtiquetas();
    escolherLote(0); // lot 101, sequence 3 next
    completarAnimal("0105500123400041");
    op->f(12);
    EXPECT_EQ(msg(), "CONFIRMADO!");
    // The identification label: the demo's ZPL layout with the sequence as the badge, as sent.
    const QByteArray zpl = ler(ident);
    EXPECT_TRUE(zpl.startsWith("^XA")) << zpl.toStdString();
    EXPECT_TRUE(zpl.contains("^FO30,144^A0N,100,80^FD0003^FS")) << zpl.toStdString();
    EXPECT_TRUE(zpl.endsWith("^XZ\r\n")) << zpl.toStdString();
    // The hide label: the demo's text layout with what the registration holds, byte for byte.
    const QStringList registro = valor("SELECT RESULTADO_CLASSIFICACAO || '|' || IDADE_MESES FROM "
                                       "VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 3 AND "
                                       "DATA_ABATE = CURRENT_DATE")
                                     .toString()
                                     .split('|');
    ASSERT_EQ(registro.size(), 2);
    const QByteArray couroDoRegistro = couroEsperado(3, "105500123400041", registro[0], registro[1].toInt());
    EXPECT_EQ(ler(couro), couroDoRegistro);
    EXPECT_EQ(tecnica(), "Etiqueta de identificação enviada para " + ident + " (arquivo " + ident +
                             "). Etiqueta do couro enviada para " + couro + " (arquivo " + couro + ").");
    EXPECT_TRUE(dialogos.avisos.isEmpty()) << dialogos.avisos.join('|').toStdString();
    EXPECT_TRUE(dialogos.animaisEscolhidos.isEmpty()); // a registration asks nothing
    EXPECT_EQ(reimpressoes(), "");
    ASSERT_NE(d.estadoEtiquetas(), nullptr);
    EXPECT_FALSE(d.estadoEtiquetas()->etiquetaPendente.has_value());

    // "Ultima Etiqueta": the operator is asked which labels, for the animal just registered; only
    // the hide label is chosen and printed again.
    QFile::remove(ident);
    QFile::remove(couro);
    dialogos.escolhasEtiquetas.emplace_back(false, true);
    d.B_UltimaEtiquetaClick();
    EXPECT_EQ(dialogos.animaisEscolhidos, QStringList{"Seq. 3 - brinco 105500123400041"});
    EXPECT_FALSE(QFile::exists(ident));
    EXPECT_EQ(ler(couro), couroDoRegistro);
    EXPECT_EQ(msg(), "Última etiqueta reimpressa: couro.");
    EXPECT_EQ(reimpressoes(), "3:U:0:1");
    const TEtiquetasEstacao& e = *d.estadoEtiquetas();
    EXPECT_FALSE(e.ultimaEtiqueta || e.segundaVia || e.vReimprimirEtiquetaCouro ||
                 e.vReimprimirEtiquetaIdentificacao);
}

// The second copy of a sequence the date does not hold: the information box comes through the
// dialogue's dialogs and nothing prints.
TEST_F(DialogoEtiquetasTest, ASecondCopyOfAMissingSequenceTellsThroughTheDialogue) {
    DialogoEstacao& d = abrirComEtiquetas();
    d.B_SegundaViaClick(); // as proposed: the identification label
    ASSERT_TRUE(d.tela.sequenciaSegundaVia);
    EXPECT_TRUE(d.estadoEtiquetas()->vReimprimirEtiquetaIdentificacao);
    d.sequenciaSegundaViaEditada(99);
    d.ConfirmarSegundaVia();
    EXPECT_EQ(dialogos.informacoes, QStringList{"Etiqueta não encontrada"});
    EXPECT_FALSE(d.tela.sequenciaSegundaVia);
    EXPECT_FALSE(QFile::exists(ident));
    EXPECT_EQ(reimpressoes(), "");
}

} // namespace
