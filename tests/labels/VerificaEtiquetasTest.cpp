// What the label check calls wrong on a previewed label, field by field.
#include "labels/VerificaEtiquetas.h"
#include "labels/PreviaZpl.h"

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

} // namespace
