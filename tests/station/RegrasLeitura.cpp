#include "station/RegrasLeitura.h"
#include "NomeDoCaso.h"
#include "station/Registros.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

using namespace Regras;

namespace {

struct CasoComando {
    const char* codigo;
    ComandoLido::Tipo tipo;
    int atalho;
    Nullable<qint64> numero;
    const char* texto;
};

class ComandoTest : public ::testing::TestWithParam<CasoComando> {};

TEST_P(ComandoTest, InterpretaCodigo) {
    const CasoComando& c = GetParam();
    const ComandoLido r = InterpretarCodigoLido(QString::fromUtf8(c.codigo));
    EXPECT_EQ(r.tipo, c.tipo) << c.codigo;
    EXPECT_EQ(r.atalho, c.atalho) << c.codigo;
    EXPECT_EQ(r.numero, c.numero) << c.codigo;
    EXPECT_EQ(r.texto, QString::fromUtf8(c.texto)) << c.codigo;
}

const std::optional<qint64> semNumero;

INSTANTIATE_TEST_SUITE_P(
    Codigos, ComandoTest,
    ::testing::Values(CasoComando{"900000", ComandoLido::Confirmar, 123, semNumero, "900000"},
                      CasoComando{"  900000 ", ComandoLido::Confirmar, 123, semNumero, "900000"},
                      CasoComando{"F1", ComandoLido::TeclaFuncao, 112, semNumero, "F1"},
                      CasoComando{"F9", ComandoLido::TeclaFuncao, 120, semNumero, "F9"},
                      CasoComando{"F11", ComandoLido::TeclaFuncao, 122, semNumero, "F11"},
                      // No F10 / F12 commands: they are plain codes.
                      CasoComando{"F10", ComandoLido::Codigo, 0, semNumero, "F10"},
                      CasoComando{"F12", ComandoLido::Codigo, 0, semNumero, "F12"},
                      CasoComando{"S1", ComandoLido::Sexo, 116, 1, "S1"},
                      CasoComando{"S 2", ComandoLido::Sexo, 116, 2, "S 2"},
                      CasoComando{"S3", ComandoLido::Sexo, 116, 3, "S3"},
                      CasoComando{"S", ComandoLido::Sexo, 116, semNumero, "S"},
                      CasoComando{"SX", ComandoLido::Sexo, 116, semNumero, "SX"},
                      // "SB " is a marker, and so is anything whose second character is "B".
                      CasoComando{"SB 123456", ComandoLido::Codigo, 0, semNumero, "SB 123456"},
                      CasoComando{"SB-EX", ComandoLido::Codigo, 0, semNumero, "SB-EX"},
                      CasoComando{"I007", ComandoLido::Idade, 117, 7, "I007"},
                      CasoComando{"Iabc", ComandoLido::Idade, 117, semNumero, "Iabc"},
                      CasoComando{"I99999999999999999999999", ComandoLido::Idade, 117, semNumero,
                                  "I99999999999999999999999"},
                      CasoComando{"R12", ComandoLido::Raca, 118, 12, "R12"},
                      CasoComando{"T3", ComandoLido::Tipificacao, 112, 3, "T3"},
                      CasoComando{"Q4", ComandoLido::Qualidade, 122, 4, "Q4"},
                      CasoComando{"G5", ComandoLido::Genero, 120, 5, "G5"},
                      CasoComando{"DM ABC ", ComandoLido::DesclassificacaoManual, 119, semNumero, "ABC"},
                      CasoComando{"DM", ComandoLido::DesclassificacaoManual, 119, semNumero, ""},
                      CasoComando{"BC105001234567890", ComandoLido::BrincoPorComando, 113, semNumero,
                                  "105001234567890"},
                      CasoComando{"BC'; DROP TABLE X;--", ComandoLido::BrincoPorComando, 113, semNumero,
                                  "'; DROP TABLE X;--"},
                      CasoComando{"105001234567890", ComandoLido::Codigo, 0, semNumero, "105001234567890"},
                      CasoComando{"NR", ComandoLido::Codigo, 0, semNumero, "NR"},
                      CasoComando{"", ComandoLido::Codigo, 0, semNumero, ""},
                      CasoComando{"ÿÇ\x01", ComandoLido::Codigo, 0, semNumero, "ÿÇ\x01"}),
    NomeDoCaso(&CasoComando::codigo));

TEST(SexoDoComando, UmMachoDoisFemeaOutroNada) {
    EXPECT_EQ(SexoDoComando(1), QStringLiteral("M"));
    EXPECT_EQ(SexoDoComando(2), QStringLiteral("F"));
    EXPECT_EQ(SexoDoComando(3), std::nullopt);
    EXPECT_EQ(SexoDoComando(std::nullopt), std::nullopt);
}

TEST(ComandoLongo, CentenasDeCaracteresNaoQuebram) {
    const QString longo = QStringLiteral("I") + QString(500, '9');
    EXPECT_EQ(InterpretarCodigoLido(longo).numero, std::nullopt);
    EXPECT_EQ(InterpretarCodigoLido(QString(800, 'Z')).tipo, ComandoLido::Codigo);
}

// ---- NormalizarCodigoLido ----------------------------------------------------

struct Consultas {
    Nullable<Linha14Digitos> q14;
    Nullable<LinhaSisbov> sisbov;
    Nullable<QString> sisbovLote;
    QStringList chamadas;
    BuscasNumeroCurto buscas() {
        return {[this](const QString& s) {
                    chamadas << "14:" + s;
                    return q14;
                },
                [this](const QString& s) {
                    chamadas << "SISBOV:" + s;
                    return sisbov;
                },
                [this](const QString& s) {
                    chamadas << "LOTE:" + s;
                    return sisbovLote;
                }};
    }
};

TSiglaRastreabilidade siglasPadrao() {
    return {};
}

TSiglaRastreabilidade siglasDestino() {
    TSiglaRastreabilidade s;
    s.NR = "NAO";
    s.SB = "SEMB";
    s.SB_EX = "SBX01";
    return s;
}

struct CasoNormalizacao {
    const char* codigo;
    int atalho;
    bool destino; // lot destination renames the markers
    const char* esperado;
};

class NormalizacaoSemConsultaTest : public ::testing::TestWithParam<CasoNormalizacao> {};

TEST_P(NormalizacaoSemConsultaTest, Resultado) {
    const CasoNormalizacao& c = GetParam();
    Consultas q;
    const auto r = NormalizarCodigoLido(QString::fromUtf8(c.codigo), c.atalho,
                                        c.destino ? siglasDestino() : siglasPadrao(), q.buscas());
    EXPECT_FALSE(r.abandonar);
    EXPECT_EQ(r.codigo, QString::fromUtf8(c.esperado)) << c.codigo;
    EXPECT_TRUE(q.chamadas.isEmpty()) << c.codigo;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NormalizacaoSemConsultaTest,
    ::testing::Values(
        // Outside the ear-tag field only the blanks go.
        CasoNormalizacao{"  0105001234567890 ", 115, false, "0105001234567890"},
        CasoNormalizacao{"SB 123456", 116, false, "SB 123456"},
        // Markers.
        CasoNormalizacao{"SB 123456", 113, false, "SB"}, CasoNormalizacao{"SB 123456", 113, true, "SEMB"},
        CasoNormalizacao{"SB-EX", 113, false, "SB-EX"}, CasoNormalizacao{"SB-EX 99", 113, false, "SB-EX"},
        CasoNormalizacao{"SBX01ABC", 113, true, "SBX01"}, CasoNormalizacao{"NR", 113, false, "NR"},
        CasoNormalizacao{"NR123", 113, false, "NR"}, CasoNormalizacao{"NAO", 113, true, "NAO"},
        // "SB" without the blank is not the SB rule; with default markers it is just "SB".
        CasoNormalizacao{"SB", 113, false, "SB"},
        // 16 characters starting with "0" lose it; others are kept whole.
        CasoNormalizacao{"0105001234567890", 113, false, "105001234567890"},
        CasoNormalizacao{" 0105001234567890 ", 113, false, "105001234567890"},
        CasoNormalizacao{"1105001234567890", 113, false, "1105001234567890"},
        CasoNormalizacao{"10500123456789", 113, false, "10500123456789"},
        CasoNormalizacao{"105001234567890", 113, false, "105001234567890"},
        CasoNormalizacao{"00105001234567890", 113, false, "00105001234567890"},
        CasoNormalizacao{"12345", 113, false, "12345"}, CasoNormalizacao{"", 113, false, ""}),
    NomeDoCaso(&CasoNormalizacao::codigo));

TEST(NormalizacaoNumeroCurto, QuatorzeDigitosUnico) {
    Consultas q;
    q.q14 = Linha14Digitos{"105001234567890", 1};
    const auto r = NormalizarCodigoLido("456789", 113, {}, q.buscas());
    EXPECT_FALSE(r.abandonar);
    EXPECT_EQ(r.codigo, "105001234567890");
    EXPECT_EQ(q.chamadas, QStringList{"14:456789"});
}

TEST(NormalizacaoNumeroCurto, QuatorzeDigitosAmbiguoAbandona) {
    Consultas q;
    q.q14 = Linha14Digitos{"105001234567890", 2};
    q.sisbov = LinhaSisbov{"X", 1};
    const auto r = NormalizarCodigoLido("456789", 113, {}, q.buscas());
    EXPECT_TRUE(r.abandonar);
    EXPECT_EQ(q.chamadas, QStringList{"14:456789"});
    EXPECT_TRUE(MensagemNumeroCurtoAmbiguo.contains('\r'));
}

TEST(NormalizacaoNumeroCurto, SisbovDoDiaEDoLote) {
    struct Caso {
        Nullable<LinhaSisbov> sisbov;
        Nullable<QString> lote;
        QString esperado;
        QStringList chamadas;
    };
    const Caso casos[] = {
        // Unique in the day: no lot lookup.
        {LinhaSisbov{"0105001234567890", 1},
         QString("OUTRO"),
         "105001234567890",
         {"14:456789", "SISBOV:456789"}},
        // Several that day: the lot decides, when it finds one.
        {LinhaSisbov{"111111111456789", 2},
         QString("222222222456789"),
         "222222222456789",
         {"14:456789", "SISBOV:456789", "LOTE:456789"}},
        {LinhaSisbov{"111111111456789", 3},
         std::nullopt,
         "111111111456789",
         {"14:456789", "SISBOV:456789", "LOTE:456789"}},
        // Found nowhere: the six characters as they stand.
        {std::nullopt, QString("NAO_CHAMADO"), "456789", {"14:456789", "SISBOV:456789"}},
    };
    for (const Caso& c : casos) {
        Consultas q;
        q.sisbov = c.sisbov;
        q.sisbovLote = c.lote;
        const auto r = NormalizarCodigoLido(" 456789 ", 113, {}, q.buscas());
        EXPECT_FALSE(r.abandonar);
        EXPECT_EQ(r.codigo, c.esperado);
        EXPECT_EQ(q.chamadas, c.chamadas);
    }
}

TEST(NormalizacaoNumeroCurto, MarcadorAntesDoNumeroCurto) {
    // "NR" prefix wins over the 6-character rule; the lookups are not run.
    Consultas q;
    q.q14 = Linha14Digitos{"X", 1};
    EXPECT_EQ(NormalizarCodigoLido("NR1234", 113, {}, q.buscas()).codigo, "NR");
    EXPECT_TRUE(q.chamadas.isEmpty());
}

// ---- RFID ---------------------------------------------------------------------

TEST(NormalizarIdentificadorRFID, PorTamanho) {
    const QString q40 = "ABCDEFG" + QString("123456789012345") + QString(18, 'Z');
    ASSERT_EQ(q40.size(), 40);
    EXPECT_EQ(NormalizarIdentificadorRFID(q40), "123456789012345");
    const QString q34 = "ABCDEFG" + QString("123456789012345") + QString(12, 'Z');
    EXPECT_EQ(NormalizarIdentificadorRFID(q34), "123456789012345");
    const QString q33 = QString("982000123456789") + QString(18, 'Z');
    EXPECT_EQ(NormalizarIdentificadorRFID(q33), "982000123456789");
    EXPECT_EQ(NormalizarIdentificadorRFID("98200012345678901234"), "982000123456789");
    EXPECT_EQ(NormalizarIdentificadorRFID("9820001234567890"), "982000123456789");
    EXPECT_EQ(NormalizarIdentificadorRFID("  982000123456789  "), "982000123456789");
    EXPECT_EQ(NormalizarIdentificadorRFID("12345"), "12345");
    EXPECT_EQ(NormalizarIdentificadorRFID(""), "");
    EXPECT_EQ(NormalizarIdentificadorRFID(QString(600, 'A')).size(), 15);
}

// ---- keyed tag / badge ----------------------------------------------------------

TEST(ValidarDigitacao, BrincoECracha) {
    struct Caso {
        int atalho;
        QString brinco, cracha;
        ResultadoDigitacao::Tipo tipo;
        QString mensagem;
        int atalhoEsperado;
    };
    const Caso casos[] = {
        {113, "", "", ResultadoDigitacao::Invalido, MensagemBrincoInvalido, 113},
        {113, " ? ", "", ResultadoDigitacao::Invalido, MensagemBrincoInvalido, 113},
        {113, "10500A234567890", "", ResultadoDigitacao::Invalido, MensagemBrincoInvalido, 113},
        {113, "' OR 1=1 --", "", ResultadoDigitacao::Invalido, MensagemBrincoInvalido, 113},
        {113, "-1", "", ResultadoDigitacao::Invalido, MensagemBrincoInvalido, 113},
        {113, "105001234567890", "", ResultadoDigitacao::Processar, "", 0},
        {113, "SB-EX", "", ResultadoDigitacao::Processar, "", 0},
        {113, " NR ", "", ResultadoDigitacao::Processar, "", 0},
        {113, "SB", "", ResultadoDigitacao::Processar, "", 0},
        {113, "SB 1", "", ResultadoDigitacao::Invalido, MensagemBrincoInvalido, 113},
        {115, "", "", ResultadoDigitacao::Invalido, MensagemCrachaInvalido, 115},
        {115, "", "?", ResultadoDigitacao::Invalido, MensagemCrachaInvalido, 115},
        {115, "", "AB'12", ResultadoDigitacao::Processar, "", 0},
        {116, "", "", ResultadoDigitacao::Nada, "", 0},
    };
    for (const Caso& c : casos) {
        const auto r = ValidarDigitacao(c.atalho, c.brinco, c.cracha, {});
        EXPECT_EQ(r.tipo, c.tipo) << c.brinco.toStdString() << "|" << c.cracha.toStdString();
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(r.atalho, c.atalhoEsperado);
        if (r.tipo == ResultadoDigitacao::Processar) {
            EXPECT_EQ(r.texto, c.atalho == 113 ? c.brinco : c.cracha);
        }
    }
}

TEST(Cracha, DecisaoPorMetodo) {
    TParametros c, e, nulo;
    c.metodoIdentificaAnimalAbate = "C";
    e.metodoIdentificaAnimalAbate = "E";
    EXPECT_EQ(DecidirCracha(false, c), PassoCracha::PedirBrinco);
    EXPECT_EQ(DecidirCracha(false, e), PassoCracha::PedirBrinco);
    EXPECT_EQ(DecidirCracha(true, e), PassoCracha::IrParaSexo);
    EXPECT_EQ(DecidirCracha(true, c), PassoCracha::VerificarCracha);
    EXPECT_EQ(DecidirCracha(true, nulo), PassoCracha::VerificarCracha);
    EXPECT_EQ(MensagemCrachaJaLido(QDate(2024, 3, 5)), "Crachá já lido nesta data de abate (05/03/2024) !");
}

TEST(Cracha, FormatoDaSequencia) {
    const std::pair<double, const char*> casos[] = {{7, "0007"},
                                                    {12, "0012"},
                                                    {999, "0999"},
                                                    {1234, "1234"},
                                                    {12345, "12345"},
                                                    {0, "0000"},
                                                    {7.4, "0007"},
                                                    {7.5, "0008"},
                                                    {-7, "-0007"},
                                                    // beyond any 64-bit integer, and no number at all
                                                    {9223372036854775808.0, "9223372036854775808"},
                                                    {1e19, "10000000000000000000"},
                                                    {-1e19, "-10000000000000000000"},
                                                    {std::nan(""), ""},
                                                    {HUGE_VAL, ""}};
    for (const auto& [seq, txt] : casos)
        EXPECT_EQ(FormatarCrachaSequencia(seq), txt) << seq;
}

TEST(Cracha, ColunaDoRegistro) {
    TRegistroAbate reg;
    reg.sequenciaAbate = 7;
    reg.numeroCracha = "B-55";
    TParametros p;
    p.metodoIdentificaAnimalAbate = "E";
    p.pontoLeituraCracha = 1;
    EXPECT_EQ(CrachaDoRegistro(p, reg), QStringLiteral("0007"));
    p.pontoLeituraCracha = 2;
    EXPECT_EQ(CrachaDoRegistro(p, reg), QStringLiteral("B-55"));
    p.pontoLeituraCracha = 1;
    p.metodoIdentificaAnimalAbate = "C";
    EXPECT_EQ(CrachaDoRegistro(p, reg), QStringLiteral("B-55"));
}

TEST(AtalhoAposBrinco, PorPontoMetodoECracha) {
    TParametros p;
    EXPECT_EQ(AtalhoAposBrinco(p, false), std::nullopt);
    p.pontoLeituraCracha = 2;
    EXPECT_EQ(AtalhoAposBrinco(p, false), std::nullopt);
    p.pontoLeituraCracha = 1;
    EXPECT_EQ(AtalhoAposBrinco(p, false), 116); // method null is "not C"
    p.metodoIdentificaAnimalAbate = "E";
    EXPECT_EQ(AtalhoAposBrinco(p, false), 116);
    p.metodoIdentificaAnimalAbate = "C";
    EXPECT_EQ(AtalhoAposBrinco(p, false), 115);
    EXPECT_EQ(AtalhoAposBrinco(p, true), 116);
}

TEST(Marcador, ComparacaoExata) {
    const TSiglaRastreabilidade s = siglasDestino();
    EXPECT_TRUE(EhMarcador(QString("NAO"), s));
    EXPECT_TRUE(EhMarcador(QString("SEMB"), s));
    EXPECT_TRUE(EhMarcador(QString("SBX01"), s));
    EXPECT_FALSE(EhMarcador(QString("NR"), s));
    EXPECT_FALSE(EhMarcador(QString("SEMB "), s));
    EXPECT_FALSE(EhMarcador(Nullable<QString>{}, s));
}

// ---- keyboard-type reader ---------------------------------------------------------

// Feeds a key sequence; returns the codes read and, per key, whether the screen still got it.
struct Leitura {
    QStringList codigos;
    QString paraTela;
};
Leitura alimentar(LeitorTecladoUSB& l, const QString& teclas) {
    Leitura r;
    for (QChar c : teclas) {
        switch (l.alimentar(c)) {
        case LeitorTecladoUSB::Resultado::CodigoLido:
            r.codigos << l.codigo();
            break;
        case LeitorTecladoUSB::Resultado::NaoConsumida:
            r.paraTela += c;
            break;
        case LeitorTecladoUSB::Resultado::Consumida:
            break;
        }
    }
    return r;
}

TEST(LeitorTecladoUSB, Sequencias) {
    struct Caso {
        QString teclas;
        QStringList codigos;
        QString paraTela;
        QString sobra;
    };
    const Caso casos[] = {
        {"X123\r", {"123"}, "", ""},
        {"x123\r", {"123"}, "", ""},
        {"Xs1\r", {"S1"}, "", ""},
        {"123\r", {}, "123\r", ""},
        {"X900000\rXF5\r", {"900000", "F5"}, "", ""},
        // An "X" inside a code does not restart it, whatever the reader's case.
        {"XSB-EX\r", {"SB-EX"}, "", ""},
        {"xsb-ex\r", {"SB-EX"}, "", ""},
        {"XDMX1\r", {"DMX1"}, "", ""},
        // A null key ends the code like Enter.
        {QString("X77") + QChar(0), {"77"}, "", ""},
        // An unfinished code waits for Enter.
        {"X12", {}, "", "X12"},
        // Just "X" and Enter gives an empty code.
        {"X\r", {""}, "", ""},
        {"\r", {}, "\r", ""},
    };
    for (const Caso& c : casos) {
        LeitorTecladoUSB l;
        const Leitura r = alimentar(l, c.teclas);
        EXPECT_EQ(r.codigos, c.codigos) << c.teclas.toStdString();
        EXPECT_EQ(r.paraTela, c.paraTela) << c.teclas.toStdString();
        EXPECT_EQ(l.buffer(), c.sobra) << c.teclas.toStdString();
    }
}

// Keys with the milliseconds since the one before: a reader's burst, a person, a stale "X".
TEST(LeitorTecladoUSB, RajadaEAbandono) {
    struct Caso {
        QString teclas;
        QList<qint64> intervalos; // before each key after the first
        QString codigo;
        bool rajada;
    };
    const Caso casos[] = {
        {"X12\r", {5, 5, 8}, "12", true},
        {"X12\r", {5, 50, 8}, "12", true},
        {"XAV\r", {180, 140, 300}, "AV", false},
        // One slow key anywhere, the Enter included, makes it a person's.
        {"X12\r", {5, 51, 8}, "12", false},
        {"X12\r", {5, 5, 400}, "12", false},
        // A clock stepped back is no burst either.
        {"X12\r", {5, -3, 5}, "12", false},
        // An "X" a second after an unfinished code starts a new one; sooner it is part of it.
        {"XAX12\r", {150, 1001, 5, 5, 5}, "12", true},
        {"XAX12\r", {150, 900, 5, 5, 5}, "AX12", false},
    };
    for (const Caso& c : casos) {
        LeitorTecladoUSB l;
        qint64 t = 1000000;
        QStringList codigos;
        for (int i = 0; i < c.teclas.size(); ++i) {
            if (i > 0) t += c.intervalos.value(i - 1);
            if (l.alimentar(c.teclas[i], t) == LeitorTecladoUSB::Resultado::CodigoLido) codigos << l.codigo();
        }
        const std::string caso = c.teclas.toStdString() + " " + std::to_string(c.intervalos.value(1));
        EXPECT_EQ(codigos, QStringList{c.codigo}) << caso;
        EXPECT_EQ(l.rajada(), c.rajada) << caso;
    }
}

TEST(LeitorTecladoUSB, CodigoMuitoLongoENaoAscii) {
    LeitorTecladoUSB l;
    const QString corpo = QString(400, '7') + QStringLiteral("çÿ'\"");
    const Leitura r = alimentar(l, "X" + corpo + "\r");
    ASSERT_EQ(r.codigos.size(), 1);
    EXPECT_EQ(r.codigos[0], corpo.toUpper());
}

} // namespace

namespace {
TEST(MensagemSemDocumento, PorMarcador) {
    TSiglaRastreabilidade s;
    s.NR = "NAO";
    const struct {
        const char* brinco;
        const char* texto;
        bool branco;
    } casos[] = {{"SB-EX", "Animal sem Brinco - Exportável!", true},
                 {"SB", "Animal Sem Brinco!", true},
                 {"NAO", "Animal Não Rastreado!", true},
                 {"NR", "D.I.A. Não Localizado!", false},
                 {"105500999999999", "D.I.A. Não Localizado!", false}};
    for (const auto& c : casos) {
        const MensagemBrinco m = MensagemSemDocumento(QString::fromUtf8(c.brinco), s);
        EXPECT_EQ(m.texto, QString::fromUtf8(c.texto)) << c.brinco;
        EXPECT_EQ(m.branco, c.branco) << c.brinco;
    }
}
} // namespace

namespace {
// What a code in the ear-tag field can be, before any lookup.
TEST(FormaDoBrinco, MarcadoresNumerosEOQueNaoEBrinco) {
    TSiglaRastreabilidade s;
    s.NR = "NAO";
    const struct {
        const char* brinco;
        FormaBrinco forma;
    } casos[] = {{"SB", FormaBrinco::Marcador},
                 {"SB-EX", FormaBrinco::Marcador},
                 {"NAO", FormaBrinco::Marcador},
                 {"NR", FormaBrinco::NaoEBrinco}, // not this lot's marker
                 {"400058", FormaBrinco::Numero}, // a short number nobody resolved
                 {"10550012340003", FormaBrinco::Numero},
                 {"105500123400058", FormaBrinco::Numero},
                 {" 105500123400058 ", FormaBrinco::Numero},
                 {"0105500123400041", FormaBrinco::Numero},
                 {"12345", FormaBrinco::NaoEBrinco},
                 {"1234567", FormaBrinco::NaoEBrinco},
                 {"10550012340005812", FormaBrinco::NaoEBrinco},
                 {"ABC", FormaBrinco::NaoEBrinco},
                 {"10550012340O058", FormaBrinco::NaoEBrinco}, // a letter O among the digits
                 {"", FormaBrinco::NaoEBrinco}};
    for (const auto& c : casos)
        EXPECT_EQ(FormaDoBrinco(QString::fromUtf8(c.brinco), s), c.forma) << c.brinco;
}

TEST(MensagemNaoEBrinco, DizOCodigoEPorQue) {
    EXPECT_EQ(MensagemNaoEBrinco("ABC"),
              QStringLiteral("\"ABC\" não é brinco (tem letras ou sinais)! Leia o brinco de novo."));
    EXPECT_EQ(MensagemNaoEBrinco("12345"),
              QStringLiteral("\"12345\" não é brinco (tem 5 dígitos)! Leia o brinco de novo."));
    // Reader noise is cut to something the line can show.
    EXPECT_EQ(MensagemNaoEBrinco(QString(600, '9')),
              QStringLiteral("\"%1…\" não é brinco (tem 600 dígitos)! Leia o brinco de novo.")
                  .arg(QString(20, '9')));
}

// A tag without document in the lot: markers, a number known nowhere, of another lot of the
// day, registered on another day.
TEST(AvisarSemDocumento, CadaCasoComSeuTextoEDecisao) {
    TSiglaRastreabilidade s;
    const Regras::BrincoOutroLote lote102{102, 2, false}, abatido102{102, 2, true};
    const Regras::BrincoOutroDia ontem{QDate(2026, 12, 17), 98, 3}, semLote{QDate(2026, 12, 1), {}, {}};
    const struct {
        const char* brinco;
        Nullable<BrincoOutroLote> outroLote;
        Nullable<BrincoOutroDia> outroDia;
        CasoSemDocumento caso;
        const char* texto;
        bool aceitar, ambar;
    } casos[] = {
        {"SB", {}, {}, CasoSemDocumento::Marcador, "Animal Sem Brinco!", true, false},
        {"SB-EX", lote102, {}, CasoSemDocumento::Marcador, "Animal sem Brinco - Exportável!", true, false},
        {"NR", {}, ontem, CasoSemDocumento::Marcador, "Animal Não Rastreado!", true, false},
        {"105500199999999", {}, {}, CasoSemDocumento::NaoLocalizado, "D.I.A. Não Localizado!", true, true},
        {"105500125600013",
         lote102,
         {},
         CasoSemDocumento::OutroLote,
         "Brinco do lote 102 (seq. lote 2), não deste lote!",
         false,
         true},
        {"105500125600013", abatido102, ontem, CasoSemDocumento::OutroLote,
         "Brinco já abatido hoje no lote 102 (seq. lote 2)!", false, true},
        {"105500119900034",
         {},
         ontem,
         CasoSemDocumento::OutroDia,
         "Brinco abatido em 17/12/2026, lote 98, seq. 3!",
         false,
         true},
        {"105500119900034",
         {},
         semLote,
         CasoSemDocumento::OutroDia,
         "Brinco abatido em 01/12/2026!",
         false,
         true},
    };
    for (const auto& c : casos) {
        const AvisoSemDocumento a =
            AvisarSemDocumento(QString::fromUtf8(c.brinco), s, c.outroLote, c.outroDia);
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(a.caso, c.caso);
        EXPECT_EQ(a.texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(a.aceitar, c.aceitar);
        EXPECT_EQ(a.ambar, c.ambar);
        // Every amber case says what to do next; the markers need nothing more.
        EXPECT_EQ(a.orientacao.isEmpty(), c.caso == CasoSemDocumento::Marcador);
    }
}
} // namespace

namespace {
// The help lists what the reader really takes: each code's example is that command, and every
// command is listed.
TEST(AjudaEstacao, CadaCodigoDaAjudaEOComandoQueDiz) {
    TSiglaRastreabilidade s;
    s.NR = "NAO";
    const Ajuda a = AjudaEstacao(s);
    const struct {
        const char* exemplo;
        ComandoLido::Tipo tipo;
    } esperados[] = {{"900000", ComandoLido::Confirmar},
                     {"F5", ComandoLido::TeclaFuncao},
                     {"S1", ComandoLido::Sexo},
                     {"I3", ComandoLido::Idade},
                     {"R1", ComandoLido::Raca},
                     {"T3", ComandoLido::Tipificacao},
                     {"Q2", ComandoLido::Qualidade},
                     {"G1", ComandoLido::Genero},
                     {"DMCARENCIA", ComandoLido::DesclassificacaoManual},
                     {"BC105500123400058", ComandoLido::BrincoPorComando}};
    ASSERT_EQ(a.codigos.size(), qsizetype(std::size(esperados)));
    for (qsizetype i = 0; i < a.codigos.size(); ++i) {
        EXPECT_EQ(a.codigos[i].exemplo, QString::fromUtf8(esperados[i].exemplo));
        EXPECT_EQ(InterpretarCodigoLido(a.codigos[i].exemplo).tipo, esperados[i].tipo)
            << esperados[i].exemplo;
    }
    // Every function key once, and the lot's own markers.
    for (int f = 1; f <= 12; ++f)
        EXPECT_EQ(std::count_if(a.teclas.begin(), a.teclas.end(),
                                [&](const ItemAjuda& i) { return i.codigo == QStringLiteral("F%1").arg(f); }),
                  1)
            << f;
    EXPECT_TRUE(std::any_of(a.brincos.begin(), a.brincos.end(),
                            [](const ItemAjuda& i) { return i.codigo == "NAO"; }));
}
} // namespace

namespace {
TEST(TextoIdentificacao, VersaoEstacaoUsuarioEmpresa) {
    EXPECT_EQ(TextoIdentificacao("1.0.0", "PC01", "vorta_app", 1),
              QStringLiteral("v1.0.0 · Estação PC01 · Usuário vorta_app · Empresa 1"));
    // What is not known is said to be unknown, not left out.
    EXPECT_EQ(TextoIdentificacao("1.0.0", " ", QString(), 2),
              QStringLiteral("v1.0.0 · Estação ? · Usuário ? · Empresa 2"));
}
} // namespace

// Each question the station asks of its parameters answers yes for its own value only; a
// parameter not informed answers no.
TEST(ParametrosEstacao, CadaPerguntaRespondeSoAoSeuValor) {
    struct Caso {
        const char* pergunta;
        std::function<void(TParametros&)> sim, nao;
        bool (TParametros::*resposta)() const;
    };
    const std::vector<Caso> casos = {
        {"crachaNestePonto", [](TParametros& p) { p.pontoLeituraCracha = 1; },
         [](TParametros& p) { p.pontoLeituraCracha = 2; }, &TParametros::crachaNestePonto},
        {"identificaPorCracha", [](TParametros& p) { p.metodoIdentificaAnimalAbate = QStringLiteral("C"); },
         [](TParametros& p) { p.metodoIdentificaAnimalAbate = QStringLiteral("E"); },
         &TParametros::identificaPorCracha},
        {"identificaPorEtiqueta", [](TParametros& p) { p.metodoIdentificaAnimalAbate = QStringLiteral("E"); },
         [](TParametros& p) { p.metodoIdentificaAnimalAbate = QStringLiteral("c"); },
         &TParametros::identificaPorEtiqueta},
        {"loteDaEscala", [](TParametros& p) { p.utilizaSeqLoteAutomatica = 1; },
         [](TParametros& p) { p.utilizaSeqLoteAutomatica = 0; }, &TParametros::loteDaEscala},
        {"brincoLogoAposLote", [](TParametros& p) { p.tipo_leitor = QStringLiteral("L"); },
         [](TParametros& p) { p.tipo_leitor = QStringLiteral("S"); }, &TParametros::brincoLogoAposLote},
        {"sequenciaPorEmpresa", [](TParametros& p) { p.tipo_sequencia_abate = QStringLiteral("E"); },
         [](TParametros& p) { p.tipo_sequencia_abate = QString(); }, &TParametros::sequenciaPorEmpresa},
        {"informaGenero", [](TParametros& p) { p.informa_genero_primeiro_ponto = 1; },
         [](TParametros& p) { p.informa_genero_primeiro_ponto = 0; }, &TParametros::informaGenero},
        {"informaCarimbo", [](TParametros& p) { p.informar_veiculo_ponto1 = 1; },
         [](TParametros& p) { p.informar_veiculo_ponto1 = 2; }, &TParametros::informaCarimbo},
        {"informaClassificacao", [](TParametros& p) { p.NaoAlteraClassifPontoAnt = 1; },
         [](TParametros& p) { p.NaoAlteraClassifPontoAnt = 0; }, &TParametros::informaClassificacao},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pergunta);
        TParametros nulo, sim, nao;
        c.sim(sim);
        c.nao(nao);
        EXPECT_FALSE((nulo.*c.resposta)());
        EXPECT_TRUE((sim.*c.resposta)());
        EXPECT_FALSE((nao.*c.resposta)());
    }
}
