// What the label check calls wrong on a previewed label, field by field.
#include "labels/VerificaEtiquetas.h"
#include "labels/PreviaZpl.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct CasoProblema {
    const char* nome;
    QString campos;        // between ^XA^PW812^LL400 and ^XZ
    QStringList esperados; // a piece of each error, in order
};

TEST(VerificaEtiquetas, EachFaultIsCalledOnce) {
    const std::vector<CasoProblema> casos = {
        {"a clean label", "^CI28^FO30,30^A0N,30,30^FDAÇÃO^FS^BY2^FO100,100^BCN,80,Y,N,N^FD0012^FS", {}},
        {"15-digit tag at ^BY3 from x 250",
         "^BY3^FO250,100^BCN,80,Y,N,N^FD105500123400017^FS",
         {"passa da borda", "zona de silêncio de 250 e 0 pontos", "não é lido"}},
        {"barcode too near the edge", "^BY3^FO10,100^BCN,80,Y,N,N^FD0012^FS", {"zona de silêncio de 10 e"}},
        {"text inside a barcode's quiet zone",
         "^FO30,100^A0N,30,30^FDLOTE^FS^BY2^FO110,100^BCN,80,N,N,N^FD0012^FS",
         {"zona de silêncio de"}},
        {"QR code against the top edge",
         "^FO300,2^BQN,2,4^FDQA,105500123400017^FS",
         {"zona de silêncio de 2 e"}},
        {"QR code with room", "^FO300,40^BQN,2,4^FDQA,105500123400017^FS", {}},
        {"text over text", "^FO30,30^A0N,30,30^FDLOTE 101^FS^FO60,40^A0N,30,30^FDSEQ^FS", {"se sobrepõem"}},
        {"text inside a box is fine", "^FO20,20^GB300,60,3^FS^FO30,30^A0N,30,30^FDLOTE 101^FS", {}},
        {"text over a graphic",
         "^FO20,20^GFA,32,32,4,FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF^FS"
         "^FO40,22^A0N,30,30^FDLOTE 101^FS",
         {"se sobrepõem"}},
        {"text beside a graphic",
         "^FO20,20^GFA,32,32,4,FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF^FS"
         "^FO60,22^A0N,30,30^FDLOTE 101^FS",
         {}},
        {"block with lines to spare",
         "^FO30,30^FB100,1,0,L,0^A0N,30,30^FDCRUZAMENTO INDUSTRIAL^FS",
         {"não cabe no bloco ^FB: 1 linha(s) a mais"}},
        {"accents without ^CI28", "^FO30,30^A0N,30,30^FDAÇÃO^FS", {"não usa ^CI28"}},
        {"text past the bottom", "^FO30,380^A0N,30,30^FDFIM^FS", {"passa da borda"}},
    };
    const auto leitor = VerificaEtiquetas::leitorPadrao();
    ASSERT_TRUE(leitor);
    for (const auto& c : casos) {
        const TPreviaEtiqueta p = PreviaZpl::renderizar("^XA^PW812^LL400" + c.campos + "^XZ", 203);
        QStringList erros;
        for (const auto& pr : VerificaEtiquetas::problemas(p, leitor))
            if (pr.erro) erros << pr.texto;
        ASSERT_EQ(erros.size(), c.esperados.size()) << c.nome << ":\n" << erros.join('\n').toStdString();
        for (int i = 0; i < erros.size(); ++i)
            EXPECT_TRUE(erros[i].contains(c.esperados[i])) << c.nome << ": " << erros[i].toStdString();
    }
}

TEST(VerificaEtiquetas, SamplesFillEveryFieldOfTheTemplate) {
    EXPECT_EQ(VerificaEtiquetas::preencherAmostra("^FD<<BRINCO>>^FS^FD<<UNICODE RACA>>^FS^FD<<OUTRA>>^FS<<"),
              QStringLiteral("^FD105500123400017^FS^FDCRUZAMENTO INDUSTRIAL^FS^FDAÇÃO OUTRA^FS<<"));
}

// Each column filled to what it holds: its declared size, digits where it carries numbers,
// accented capitals for text; the station's own forms where it writes less than the column
// holds; by name where the statement declares no size.
TEST(VerificaEtiquetas, SamplesAreTheLongestValuesTheColumnsHold) {
    using VerificaEtiquetas::TColunaAmostra;
    const QMetaType texto = QMetaType::fromType<QString>(), decimal = QMetaType::fromType<double>(),
                    inteiro = QMetaType::fromType<int>();
    const QString ponto = QLocale().decimalPoint();
    const struct {
        TColunaAmostra coluna;
        QString esperado;
    } casos[] = {
        {{"EMPRESA", texto, 12}, "AÇÃO ÉPICA Ú"},
        {{"RACA", texto, 5}, "AÇÃOÃ"}, // no blank at the end
        {{"SEXO", texto, 1}, "A"},
        {{"SIF", texto, 10}, "9999999999"},
        {{"NUMERO_GTA", texto, 8}, "99999999"},
        {{"DATA_ABATE", texto, 10}, "28/12/2026"},
        {{"LOTE", decimal, 10, 0}, "9999999999"},
        {{"SEQ_LOTE", inteiro, 5, 0}, "99999"},
        {{"PESO", decimal, 7, 2}, "99999" + ponto + "99"},
        // The tag is 15 digits and the badge the six-digit slaughter sequence, whatever the
        // column would take; a badge column narrower than that holds less.
        {{"BRINCO", texto, 30}, "105500123400017"},
        {{"CRACHA", texto, 30}, "999999"},
        {{"CRACHA", inteiro, 6, 0}, "999999"},
        {{"CRACHA", decimal, 4, 0}, "9999"},
        // No declared size (an expression): by name, by type.
        {{"BRINCO", texto}, "105500123400017"},
        {{"SEQUENCIA", texto}, "9999"},
        {{"OUTRA", texto}, "AÇÃO OUTRA"},
        {{"TOTAL", inteiro}, "9999999999"},
        {{"DIA", QMetaType::fromType<QDate>()}, "28/12/2026"},
        {{"QUANDO", QMetaType::fromType<QDateTime>()}, "28/12/2026 23:59:59"},
        {{"DATA_ABATE", QMetaType::fromType<QDateTime>()}, "28/12/2026"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(VerificaEtiquetas::valorAmostra(c.coluna), c.esperado)
            << c.coluna.nome.toStdString() << " " << c.coluna.tamanho;
}

TEST(VerificaEtiquetas, SamplesFillTheTemplateAsTheEngineDoes) {
    const QMetaType texto = QMetaType::fromType<QString>();
    const QList<VerificaEtiquetas::TColunaAmostra> colunas = {
        {"SIF", texto, 4}, {"RACA", texto, 24}, {"NOME", texto, 3}};
    QStringList semColuna;
    // <<UNICODE RACA>>: 24 hexadecimal digits are six characters; <<nome>> is not NOME to the
    // engine, nor is <<FALTA>> a column: both print as written.
    EXPECT_EQ(VerificaEtiquetas::preencherAmostra(
                  "^FD<<SIF>> <<sif>>^FS^FD<<UNICODE RACA>>^FS^FD<<nome>>^FS^FD<<FALTA>><<FALTA>>^FS",
                  colunas, &semColuna),
              QStringLiteral("^FD9999 9999^FS^FDAÇÃO É^FS^FDAÇÃO NOME^FS^FDAÇÃO FALTAAÇÃO FALTA^FS"));
    EXPECT_EQ(semColuna, (QStringList{"<<nome>>", "<<FALTA>>"}));
}

} // namespace
