// "Ultima Etiqueta" finds the registration it reprints without FETCH FIRST (Oracle 12c): the same
// row as the old statement on the demo plant and on rows that tie or lack a sequence.
#include "TestDb.h"
#include "labels/EtiquetasEstacao.h"

#include <gtest/gtest.h>

namespace {

class UltimaEtiqueta : public DbTest {
protected:
    // The registration the old statement gave (its id, or null).
    QVariant antigo(const QDate& data, int empresa) {
        return fresh->adminValue(
            QStringLiteral("SELECT R.ID_REGISTRO_ABATE FROM VORTA_PEC.REGISTRO_ABATE R\n"
                           " INNER JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
                           " INNER JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = "
                           "L.ID_ORDEM_COMPRA_GADO\n"
                           " WHERE R.DATA_ABATE = TIMESTAMP '%1 00:00:00' AND R.CODIGO_EMPRESA = %2\n"
                           " ORDER BY R.SEQUENCIA_ABATE DESC NULLS LAST, R.ID_REGISTRO_ABATE DESC\n"
                           " FETCH FIRST 1 ROWS ONLY")
                .arg(data.toString(Qt::ISODate))
                .arg(empresa));
    }
    void registro(int id, const QDate& data, const char* sequencia) {
        fresh->admin(QStringLiteral("INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, "
                                    "CODIGO_EMPRESA, ID_LOTE_ABATE, SEQUENCIA_ABATE, CRACHA, SEXO, "
                                    "RESULTADO_CLASSIFICACAO, MANUAL, ID_ESPECIE) VALUES (%1, TIMESTAMP '%2 "
                                    "00:00:00', 1, 1, %3, '%1', 'M', 'EX', 0, 1)")
                         .arg(id)
                         .arg(data.toString(Qt::ISODate), QLatin1String(sequencia)));
    }
};

TEST_F(UltimaEtiqueta, OMesmoRegistroQueAntes) {
    const QDate maio(2024, 5, 5), junho(2024, 6, 6), julho(2024, 7, 7);
    // The highest sequence, whatever the ids; a zero and nulls below it.
    registro(901, maio, "NULL");
    registro(902, maio, "3");
    registro(903, maio, "0");
    registro(904, maio, "2");
    // Only zeros and nulls: the zeros first (nulls last), the highest id among them.
    registro(911, junho, "0");
    registro(912, junho, "NULL");
    registro(913, junho, "0");
    // Only nulls: the highest id.
    registro(921, julho, "NULL");
    registro(922, julho, "NULL");
    const struct {
        QDate data;
        int empresa;
        double esperado; // 0: none
    } casos[] = {
        {today(), 1, -1}, {today().addDays(-1), 1, -1},
        {today(), 2, -1}, {today().addDays(-30), 1, 0},
        {maio, 1, 902},   {junho, 1, 913},
        {julho, 1, 922},  {maio, 2, 0},
    };
    for (const auto& c : casos) {
        const QVariant velho = antigo(c.data, c.empresa);
        const EtiquetasEstacao::Registro novo = EtiquetasEstacao::Q_UltimaEtiqueta(c.data, c.empresa);
        const std::string caso =
            c.data.toString(Qt::ISODate).toStdString() + " empresa " + std::to_string(c.empresa);
        EXPECT_EQ(novo.encontrado, !velho.isNull()) << caso;
        EXPECT_EQ(novo.id_registro_abate.toDouble(), velho.toDouble()) << caso;
        if (c.esperado >= 0) {
            EXPECT_EQ(velho.toDouble(), c.esperado) << caso;
        }
        if (novo.encontrado) {
            EXPECT_TRUE(novo.imprimir_etiqueta_couro.isValid()) << caso;
        }
    }
    // The demo plant has registrations today (lot 101) and yesterday (lot 98).
    EXPECT_FALSE(antigo(today(), 1).isNull());
    EXPECT_FALSE(antigo(today().addDays(-1), 1).isNull());
}

} // namespace
