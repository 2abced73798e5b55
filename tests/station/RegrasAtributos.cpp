#include "station/RegrasAtributos.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Regras;

namespace {

TParametros modo(Nullable<double> m) {
    TParametros p;
    p.modoDesclassificacaoRastreab = m;
    return p;
}

// ---- sex ------------------------------------------------------------------------

TEST(DecidirSexo, Modo2ComparaComDocumento) {
    struct Caso {
        Nullable<QString> sexoDia, sexo;
        bool esperado;
    };
    const Caso casos[] = {
        {QString("M"), QString("F"), true},
        {QString("M"), QString("M"), false},
        {std::nullopt, QString("F"), false},
        {QString("F"), std::nullopt, true},
    };
    for (const Caso& c : casos) {
        TRegistroAbate r;
        r.anomalias.formaClassificacao = "DIA";
        r.DIA.idDIA = 1;
        r.DIA.sexo.value = c.sexoDia;
        r.sexo.value = c.sexo;
        r.anomalias.sexo.desclassificado = !c.esperado; // recomputed, not toggled
        int consultas = 0;
        DecidirSexo(r, modo(2), [&] {
            ++consultas;
            return AbatidosPorSexo{};
        });
        EXPECT_EQ(r.anomalias.sexo.desclassificado, c.esperado);
        EXPECT_EQ(consultas, 0); // with a document and DIA form nothing is counted
    }
}

TEST(DecidirSexo, OutrosModosAlternam) {
    for (Nullable<double> m : {Nullable<double>(1), Nullable<double>(0), Nullable<double>()}) {
        TRegistroAbate r;
        r.anomalias.formaClassificacao = "DIA";
        r.DIA.idDIA = 1;
        r.DIA.sexo.value = "M";
        r.sexo.value = "M";
        DecidirSexo(r, modo(m), {});
        EXPECT_TRUE(r.anomalias.sexo.desclassificado);
        DecidirSexo(r, modo(m), {});
        EXPECT_FALSE(r.anomalias.sexo.desclassificado);
    }
}

// Outside mode 2 the identification's own run keeps the mark the reading set; a sex the pen
// registration saw otherwise is marked. Mode 2 compares whoever runs it.
TEST(DecidirSexo, ARunOfTheIdentificationNeverTogglesTheMark) {
    struct Caso {
        double modo;
        OrigemSexo origem;
        bool antes, esperado;
    };
    const Caso casos[] = {
        {1, OrigemSexo::Identificacao, false, false},
        {1, OrigemSexo::Identificacao, true, true},
        {0, OrigemSexo::Identificacao, true, true},
        {1, OrigemSexo::IdentificacaoSexoDoCurral, false, true},
        {1, OrigemSexo::IdentificacaoSexoDoCurral, true, true},
        {1, OrigemSexo::Operador, true, false},
        {2, OrigemSexo::Identificacao, true, false},
        {2, OrigemSexo::IdentificacaoSexoDoCurral, false, false},
    };
    for (const Caso& c : casos) {
        TRegistroAbate r;
        r.anomalias.formaClassificacao = "DIA";
        r.DIA.idDIA = 1;
        r.DIA.sexo.value = "M";
        r.sexo.value = "M";
        r.anomalias.sexo.desclassificado = c.antes;
        DecidirSexo(r, modo(c.modo), {}, c.origem);
        EXPECT_EQ(r.anomalias.sexo.desclassificado, c.esperado) << c.modo << " " << int(c.origem) << c.antes;
    }
}

TEST(DecidirSexo, FormaGtaUsaCotaDasGtas) {
    struct Caso {
        QString sexo;
        double abatidosMacho, abatidosFemea;
        bool esperado;
    };
    // Permits list 10 males and 4 females.
    const Caso casos[] = {
        {"M", 9, 0, false}, {"M", 10, 0, true}, {"F", 0, 3, false}, {"F", 99, 4, true}, {"X", 99, 99, false}};
    for (const Caso& c : casos) {
        for (double m : {1.0, 2.0}) {
            TRegistroAbate r;
            r.anomalias.formaClassificacao = "GTA";
            r.DIA.idDIA = 1;
            r.Gta.qtdMacho = 10;
            r.Gta.qtdFemea = 4;
            r.sexo.value = c.sexo;
            DecidirSexo(r, modo(m), [&] { return AbatidosPorSexo{c.abatidosMacho, c.abatidosFemea}; });
            EXPECT_EQ(r.anomalias.sexo.desclassificado, c.esperado) << c.sexo.toStdString() << m;
        }
    }
    EXPECT_FALSE(CotaSexoGtaExcedida("IDADE", QString("M"), TGta{}, {5, 5}));
}

TEST(DecidirSexo, CotaDoRecebimentoSemDocumento) {
    struct Caso {
        Nullable<QString> sexo;
        double abatidosMacho;
        bool antes, esperado;
    };
    // The lot received 10 males and 3 females.
    const Caso casos[] = {{QString("M"), 10, false, true},
                          {QString("M"), 9, true, false},
                          {QString("F"), 10, false, false},
                          {QString("X"), 99, true, true}, // other sexes leave it unchanged
                          {std::nullopt, 99, false, false}};
    for (const Caso& c : casos) {
        TRegistroAbate r;
        r.anomalias.formaClassificacao = "DIA";
        r.qtdeMachoRecebimento = 10;
        r.qtdeFemeaRecebimento = 3;
        r.sexo.value = c.sexo;
        r.anomalias.sexoRecebimento.desclassificado = c.antes;
        int consultas = 0;
        DecidirSexo(r, modo(2), [&] {
            ++consultas;
            return AbatidosPorSexo{c.abatidosMacho, 0};
        });
        EXPECT_EQ(r.anomalias.sexoRecebimento.desclassificado, c.esperado);
        EXPECT_LE(consultas, 1);
    }
}

// ---- age ---------------------------------------------------------------------------

TEST(DecidirIdade, ToleranciaDeDoisMeses) {
    struct Caso {
        Nullable<double> meses;
        Nullable<double> faixaDia;
        bool esperado;
    };
    // Band 13–24, tolerance 2: 11 … 26 months pass.
    const Caso casos[] = {{26, 3, false},
                          {27, 3, true},
                          {11, 3, false},
                          {10, 3, true},
                          {24, 3, false},
                          {13, 3, false},
                          {std::nullopt, std::nullopt, false},
                          // Out of the window but the document has no band: no anomaly.
                          {40, std::nullopt, false}};
    for (const Caso& c : casos) {
        TRegistroAbate r;
        r.idade = {3, 2, c.meses, 13, 24};
        r.DIA.idade.idFaixa = c.faixaDia;
        r.anomalias.idade.desclassificado = !c.esperado;
        TParametros p = modo(2);
        p.utiliza_tolerancia_descl_idade = 1;
        p.tolerancia_mes = 2;
        DecidirIdade(r, p);
        EXPECT_EQ(r.anomalias.idade.desclassificado, c.esperado) << c.meses.value_or(-1);
    }
}

TEST(DecidirIdade, SemToleranciaComparaFaixas) {
    struct Caso {
        Nullable<double> faixaDia, faixa;
        bool esperado;
    };
    const Caso casos[] = {{3, 3, false}, {3, 4, true}, {std::nullopt, 4, false}, {3, std::nullopt, true}};
    for (const Caso& c : casos) {
        TRegistroAbate r;
        r.idade.idFaixa = c.faixa;
        r.idade.meses = 100; // far outside any window: tolerance is off
        r.DIA.idade.idFaixa = c.faixaDia;
        TParametros p = modo(2);
        p.utiliza_tolerancia_descl_idade = 0;
        p.tolerancia_mes = 2;
        DecidirIdade(r, p);
        EXPECT_EQ(r.anomalias.idade.desclassificado, c.esperado);
    }
}

TEST(DecidirIdade, ToleranciaNulaContaComoLigadaComZeroMeses) {
    TRegistroAbate r;
    r.idade = {3, 2, 25, 13, 24};
    r.DIA.idade.idFaixa = 3;
    TParametros p = modo(2); // both tolerance parameters null
    DecidirIdade(r, p);
    EXPECT_TRUE(r.anomalias.idade.desclassificado);
}

TEST(DecidirIdade, OutrosModosAlternam) {
    TRegistroAbate r;
    DecidirIdade(r, modo(1));
    EXPECT_TRUE(r.anomalias.idade.desclassificado);
    DecidirIdade(r, modo(1));
    EXPECT_FALSE(r.anomalias.idade.desclassificado);
}

TEST(DecidirCronologia, MesMaximoDoDestino) {
    struct Caso {
        Nullable<double> inicioFaixa;
        bool esperado;
        const char* motivo;
    };
    const Caso casos[] = {{25, false, ""},
                          {29, false, ""},
                          {30, true, "CRONO30"},
                          {37, true, "CRONO30"},
                          {std::nullopt, true, "CRONO30"}};
    for (const Caso& c : casos) {
        for (double m : {1.0, 2.0}) {
            TRegistroAbate r;
            r.idade.faixaInicial = c.inicioFaixa;
            r.destino.exigenciaCronologia = 1;
            r.destino.mesMinimoCronologia = 40; // not used
            r.destino.mesMaximoCronologia = 30;
            r.destino.motivoDesclassCronologia = "CRONO30";
            r.anomalias.cronologia.siglaMotivo = "OLD";
            TParametros p = modo(m);
            p.ponto_desclass_cronologia = "CAL";
            DecidirCronologia(r, p);
            EXPECT_EQ(r.anomalias.cronologia.desclassificado, c.esperado);
            EXPECT_EQ(r.anomalias.cronologia.siglaMotivo, c.motivo);
        }
    }
}

TEST(DecidirCronologia, SoQuandoOPontoEODestinoPedem) {
    struct Caso {
        Nullable<QString> ponto;
        Nullable<double> exigencia;
        Nullable<QString> motivo;
    };
    const Caso casos[] = {{QString("CUR"), 1, QString("C")},
                          {std::nullopt, 1, QString("C")},
                          {QString("CAL"), 0, QString("C")},
                          {QString("CAL"), std::nullopt, QString("C")},
                          {QString("CAL"), 1, std::nullopt}};
    for (const Caso& c : casos) {
        TRegistroAbate r;
        r.idade.faixaInicial = 99;
        r.destino.exigenciaCronologia = c.exigencia;
        r.destino.mesMaximoCronologia = 30;
        r.destino.motivoDesclassCronologia = c.motivo;
        TParametros p = modo(2);
        p.ponto_desclass_cronologia = c.ponto;
        DecidirCronologia(r, p);
        EXPECT_FALSE(r.anomalias.cronologia.desclassificado);
        EXPECT_TRUE(r.anomalias.cronologia.siglaMotivo.isEmpty());
    }
}

// ---- breed ---------------------------------------------------------------------------

TEST(DecidirRaca, Modo2EAlternancia) {
    TRegistroAbate r;
    r.DIA.Raca.idRaca = 4;
    r.raca.idRaca = 5;
    DecidirRaca(r, modo(2));
    EXPECT_TRUE(r.anomalias.raca.desclassificado);
    DecidirRaca(r, modo(2));
    EXPECT_TRUE(r.anomalias.raca.desclassificado);
    r.raca.idRaca = 4;
    DecidirRaca(r, modo(2));
    EXPECT_FALSE(r.anomalias.raca.desclassificado);
    r.DIA.Raca.idRaca.reset();
    r.raca.idRaca = 9;
    DecidirRaca(r, modo(2));
    EXPECT_FALSE(r.anomalias.raca.desclassificado);

    // Other modes: F7 once inverts, twice leaves it as it was.
    TRegistroAbate t;
    DecidirRaca(t, modo(1));
    EXPECT_TRUE(t.anomalias.raca.desclassificado);
    DecidirRaca(t, modo(1));
    EXPECT_FALSE(t.anomalias.raca.desclassificado);
}

// ---- motives enforced by the destination ----------------------------------------

TRegistroAbate loteComDestino() {
    TRegistroAbate r;
    r.idLoteAbate = 10;
    r.destino.siglaDestinoAbate = "UE";
    r.anomalias.DIA.siglaMotivo = "B#D.I.A.";
    r.anomalias.sexo.siglaMotivo = "S#D.I.A.";
    r.anomalias.idade.siglaMotivo = "I#D.I.A.";
    r.anomalias.raca.siglaMotivo = "R#D.I.A.";
    r.anomalias.sexoRecebimento.siglaMotivo = "S#RECEB";
    return r;
}

TEST(CarregarValidacaoMotivos, PorRespostaDoDestino) {
    const QMap<QString, RespostaMotivo> respostas{{"B#D.I.A.", {true, 1}},
                                                  {"S#D.I.A.", {true, 0}},
                                                  {"I#D.I.A.", {true, std::nullopt}},
                                                  {"S#RECEB", {true, 1}},
                                                  {"CRONO", {true, 1}}};
    QStringList perguntas;
    ConsultaMotivo motivo = [&](const QString& s) {
        perguntas << s;
        return respostas.value(s);
    };
    TRegistroAbate r = loteComDestino();
    r.destino.motivoDesclassCronologia = "CRONO";
    CarregarValidacaoMotivos(r, motivo);
    const TAnomalia& a = r.anomalias;
    EXPECT_TRUE(a.validarPreAbate);
    EXPECT_TRUE(a.DIA.validar);
    EXPECT_FALSE(a.sexo.validar);
    EXPECT_FALSE(a.idade.validar);
    EXPECT_FALSE(a.raca.validar); // no row
    EXPECT_TRUE(a.sexoRecebimento.validar);
    EXPECT_TRUE(a.cronologia.validar);
    EXPECT_EQ(a.formaClassificacao, "DIA");
    EXPECT_EQ(perguntas, (QStringList{"B#D.I.A.", "S#D.I.A.", "S#RECEB", "I#D.I.A.", "R#D.I.A.", "CRONO"}));

    // No chronology motive: not asked, stays off; no DIA check: GTA form.
    perguntas.clear();
    TRegistroAbate g = loteComDestino();
    CarregarValidacaoMotivos(g, [&](const QString& s) {
        perguntas << s;
        return s == "B#D.I.A." ? RespostaMotivo{} : RespostaMotivo{true, 1};
    });
    EXPECT_FALSE(g.anomalias.cronologia.validar);
    EXPECT_EQ(g.anomalias.formaClassificacao, "GTA");
    EXPECT_EQ(perguntas.size(), 5);
}

TEST(CarregarValidacaoMotivos, SemLoteOuSemDestinoNadaValida) {
    for (int caso = 0; caso < 2; ++caso) {
        TRegistroAbate r = loteComDestino();
        if (caso == 0)
            r.idLoteAbate.reset();
        else
            r.destino.siglaDestinoAbate = "";
        r.anomalias.formaClassificacao = "DIA";
        r.anomalias.sexo.validar = true;
        int perguntas = 0;
        CarregarValidacaoMotivos(r, [&](const QString&) {
            ++perguntas;
            return RespostaMotivo{true, 1};
        });
        EXPECT_EQ(perguntas, 0);
        EXPECT_FALSE(r.anomalias.sexo.validar);
        EXPECT_TRUE(r.anomalias.validarPreAbate);
        EXPECT_EQ(r.anomalias.formaClassificacao, "DIA"); // keeps its value
    }
}

// ---- classification -------------------------------------------------------------------

TEST(ClassificarResultado, TabelaDeCasos) {
    enum Item { Nenhum, PreAbate, Dia, Sexo, Idade, Raca, Crono, SexoReceb, Canaleta };
    struct Caso {
        const char* brinco;
        Item item;
        bool validar;
        const char* esperado;
    };
    const Caso casos[] = {
        {"105001234567890", Nenhum, true, "EX"},
        {"105001234567890", PreAbate, true, "NE"},
        {"105001234567890", PreAbate, false, "EX"},
        {"105001234567890", Dia, true, "NE"},
        {"105001234567890", Dia, false, "EX"},
        {"105001234567890", Sexo, true, "NE"},
        {"105001234567890", Idade, true, "NE"},
        {"105001234567890", Raca, true, "NE"},
        {"105001234567890", Crono, true, "NE"},
        {"105001234567890", Crono, false, "EX"},
        // Reception quota and manual disqualification never change the result.
        {"105001234567890", SexoReceb, true, "EX"},
        {"105001234567890", Canaleta, true, "EX"},
        // Markers decide alone.
        {"SB", Dia, true, "NR"},
        {"NR", Nenhum, true, "NR"},
        {"SB-EX", Dia, true, "EX"},
        {"SB-EX", PreAbate, true, "EX"},
    };
    for (const Caso& c : casos) {
        TRegistroAbate r;
        r.numeroBrinco = QString(c.brinco);
        TAnomalia& a = r.anomalias;
        auto marca = [&](TAnomaliaItem& i) {
            i.validar = c.validar;
            i.desclassificado = true;
        };
        switch (c.item) {
        case Nenhum:
            break;
        case PreAbate:
            a.validarPreAbate = c.validar;
            a.desclassificadoPreAbate = true;
            break;
        case Dia:
            marca(a.DIA);
            break;
        case Sexo:
            marca(a.sexo);
            break;
        case Idade:
            marca(a.idade);
            break;
        case Raca:
            marca(a.raca);
            break;
        case Crono:
            marca(a.cronologia);
            break;
        case SexoReceb:
            marca(a.sexoRecebimento);
            break;
        case Canaleta:
            a.desclassificadoCanaleta = true;
            break;
        }
        EXPECT_EQ(ClassificarResultado(r, {}), c.esperado) << c.brinco << " " << c.item;
        EXPECT_EQ(r.resultadoClassificacao, QString(c.esperado));
    }
}

TEST(ClassificarResultado, TodasAsAnomaliasEmMarcador) {
    TRegistroAbate r;
    TAnomalia& a = r.anomalias;
    for (TAnomaliaItem* i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        *i = {"X", true, true, ""};
    a.validarPreAbate = a.desclassificadoPreAbate = true;
    TSiglaRastreabilidade s;
    s.SB = "SEMB";
    r.numeroBrinco = "SEMB";
    EXPECT_EQ(ClassificarResultado(r, s), "NR");
    r.numeroBrinco = "SB"; // the default text is no marker once the lot renamed it
    EXPECT_EQ(ClassificarResultado(r, s), "NE");
}

TEST(CoresDesclassificacao, CampoVermelhoSoComValidarEDesclassificado) {
    TAnomalia a;
    EXPECT_FALSE(CoresDesclassificacao(a).brinco);
    a.DIA.desclassificado = true;
    EXPECT_FALSE(CoresDesclassificacao(a).brinco);
    a.DIA.validar = true;
    EXPECT_TRUE(CoresDesclassificacao(a).brinco);
    a.sexoRecebimento = {"S#RECEB", true, true, ""};
    EXPECT_TRUE(CoresDesclassificacao(a).sexo);
    a.cronologia = {"C", true, true, ""};
    EXPECT_TRUE(CoresDesclassificacao(a).idade);
    EXPECT_FALSE(CoresDesclassificacao(a).raca);
    a.raca = {"R", true, true, ""};
    EXPECT_TRUE(CoresDesclassificacao(a).raca);
    EXPECT_FALSE(CoresDesclassificacao(a).desclassificacao);
    a.desclassificadoCanaleta = true;
    EXPECT_TRUE(CoresDesclassificacao(a).desclassificacao);
}

TEST(PesquisarLista, DigitacaoSetasETeclasDeFuncao) {
    const QStringList racas{"ANGUS", "Nelore", "NELORE PO", "Tabapuã"};
    QString p;
    EXPECT_EQ(PesquisarLista(p, Qt::Key_N, racas), 1);
    EXPECT_EQ(PesquisarLista(p, Qt::Key_E, racas), 1);
    EXPECT_EQ(p, "NE");
    EXPECT_EQ(PesquisarLista(p, Qt::Key_X, racas), -1); // no match: no move, text kept
    EXPECT_EQ(p, "NEX");
    EXPECT_EQ(PesquisarLista(p, Qt::Key_Down, racas), -1);
    EXPECT_TRUE(p.isEmpty());
    EXPECT_EQ(PesquisarLista(p, Qt::Key_F5, racas), -1);
    EXPECT_EQ(PesquisarLista(p, Qt::Key_Return, racas), -1);
    EXPECT_TRUE(p.isEmpty());
    EXPECT_EQ(PesquisarLista(p, Qt::Key_T, racas), 3);
}

} // namespace
