/*
 * Exercises the decision taken when an ear tag is read: which case it is, what message and colour
 * it gets, and which lookups were needed to find out. A Planta holds the prepared answers,
 * respostas wraps them in callbacks that log each question, and decidir runs the decision with
 * them. The tests go from refusals that need no lookup, through the outcomes of the lookups, to
 * the comparison of the pen's data with the document. The log is compared in order, so adding,
 * dropping or moving a lookup breaks a test.
 */
#include "station/RegrasIdentificacao.h"

#include <gtest/gtest.h>

using namespace Regras;
using Caso = DecisaoIdentificacao::Caso;

namespace {

// One plant, as the identification sees it: what each lookup answers, and which were asked.
struct Planta {
    // An empty value or list in these fields means that the lookup found nothing.
    Nullable<LinhaDia> documento;
    bool documentoRegistrado = false;
    QList<LinhaDesclassificacao> preAbate;
    bool brincoRegistrado = false;
    Nullable<BrincoOutroLote> outroLote;
    Nullable<BrincoOutroDia> outroDia;
    Nullable<LinhaDiaCurral> curral;
    // Mutable because respostas is const, and the callbacks it creates still have to write here.
    mutable QStringList perguntas;

    // The callbacks keep a pointer to this Planta, so it must live until the decision has been
    // made.
    RespostasIdentificacao respostas() const {
        RespostasIdentificacao r;
        // The comma operator logs the question first and then returns the field, by value.
        r.documento = [this] { return perguntas << "documento", documento; };
        r.faixaPorMeses = [this](double meses) -> Nullable<FaixaIdade> {
            perguntas << "faixa";
            // Two bands split at 24 months: 12 months give 1 and 10, 30 months give 2 and 20. The
            // pen rows further down use the second pair.
            return FaixaIdade{meses < 24 ? 1.0 : 2.0, meses < 24 ? 10.0 : 20.0};
        };
        r.documentoRegistrado = [this](double) { return perguntas << "registrado", documentoRegistrado; };
        r.desclassificacoes = [this](double) { return perguntas << "preAbate", preAbate; };
        r.brincoRegistrado = [this] { return perguntas << "brincoRegistrado", brincoRegistrado; };
        r.outroLote = [this] { return perguntas << "outroLote", outroLote; };
        r.outroDia = [this] { return perguntas << "outroDia", outroDia; };
        r.curral = [this] { return perguntas << "curral", curral; };
        return r;
    }
};

TSiglaRastreabilidade siglas() {
    // These markers are accepted in place of a tag number: SB goes on to the lookups, while ABC is
    // refused as not being a tag.
    TSiglaRastreabilidade s;
    s.NR = QStringLiteral("NR");
    s.SB = QStringLiteral("SB");
    s.SB_EX = QStringLiteral("SB-EX");
    return s;
}

DecisaoIdentificacao decidir(const Planta& p, const QString& brinco, bool lote = true,
                             bool esgotado = false) {
    // By default a lot is selected and not exhausted, so the lookups decide the outcome.
    return DecidirIdentificacao({brinco, lote, esgotado, siglas()}, p.respostas());
}

// The default of 30 months falls into the second band, which agrees with a pen row of 2 and 20.
LinhaDia documento(double meses = 30) {
    return {7.0, QStringLiteral("M"), meses, 3.0, QStringLiteral("NELORE")};
}

const QString Tag = QStringLiteral("105350012345678");

// Before any lookup: nothing is asked of the database.
TEST(DecidirIdentificacao, RefusalsBeforeAnyLookupAskNothing) {
    struct {
        const char* brinco;
        bool lote, esgotado;
        Caso caso;
        CorMensagem cor;
        bool pedeBrinco;
    } casos[] = {
        {"105350012345678", false, false, Caso::SemLote, CorMensagem::Vermelho, false},
        {"105350012345678", true, true, Caso::LoteEsgotado, CorMensagem::Vermelho, false},
        {"  ", true, false, Caso::SemBrinco, CorMensagem::Branco, true},
        {"?", true, false, Caso::SemBrinco, CorMensagem::Branco, true},
        {"ABC", true, false, Caso::NaoEBrinco, CorMensagem::Ambar, true},
        {"12345", true, false, Caso::NaoEBrinco, CorMensagem::Ambar, true},
    };
    for (const auto& c : casos) {
        Planta p;
        // A document is there to be found, so an empty log shows that the refusal came before the
        // lookup and not that the plant was empty.
        p.documento = documento();
        const DecisaoIdentificacao d = decidir(p, QString::fromUtf8(c.brinco), c.lote, c.esgotado);
        EXPECT_EQ(d.caso, c.caso) << c.brinco;
        EXPECT_EQ(d.cor, c.cor) << c.brinco;
        EXPECT_FALSE(d.consultou) << c.brinco;
        EXPECT_FALSE(d.leuBrinco) << c.brinco;
        // The tag field is asked for again when the text was unusable; a missing or exhausted lot
        // is not cured by another reading. Both branches are spelled as Nullable<int> to give the
        // conditional one type.
        EXPECT_EQ(d.atalho, c.pedeBrinco ? Nullable<int>(Atalho::Brinco) : Nullable<int>{}) << c.brinco;
        EXPECT_TRUE(p.perguntas.isEmpty()) << c.brinco;
    }
    const DecisaoIdentificacao ruido = decidir(Planta{}, QStringLiteral("ABC"));
    // The rejected text is kept in the record message, so noise from the reader can be traced.
    EXPECT_TRUE(ruido.registro.contains(QLatin1String("ABC")));
    EXPECT_FALSE(ruido.orientacao.isEmpty());
}

TEST(DecidirIdentificacao, EveryOutcomeOfTheLookups) {
    struct Cenario {
        const char* nome;
        std::function<void(Planta&)> planta;
        QString brinco;
        Caso caso;
        bool leuBrinco, semDocumento, atributosDoDocumento;
        const char* mensagem;
        CorMensagem cor;
        QStringList perguntas;
    };
    // The two usual paths. A document leads to its band, its registration and its
    // disqualifications; without one the tag itself is searched for today, in other lots and on
    // other days. Both end at the pen.
    const QStringList docLimpo{"documento", "faixa", "registrado", "preAbate", "curral"};
    const QStringList semDoc{"documento", "brincoRegistrado", "outroLote", "outroDia", "curral"};
    const Cenario cenarios[] = {
        {"document, clean", [](Planta& p) { p.documento = documento(); }, Tag, Caso::Documento, true, false,
         true, "Brinco OK", CorMensagem::Branco, docLimpo},
        {"document registered today (any lot)",
         [](Planta& p) {
             // A repeat stops before the disqualifications are asked, yet the pen is still
             // consulted.
             p.documento = documento();
             p.documentoRegistrado = true;
         },
         Tag,
         Caso::Repetido,
         false,
         false,
         true,
         "Brinco já foi lido",
         CorMensagem::Vermelho,
         {"documento", "faixa", "registrado", "curral"}},
        {"document disqualified before slaughter",
         [](Planta& p) {
             p.documento = documento();
             // The first entry supplies the message, and both are kept in the decision. The tag
             // still counts as read.
             p.preAbate = {{"VAC", "NE", 1, "Vacina vencida", "VAC"}, {"TB", "NR", 1, "Tuberculose", "TB"}};
         },
         Tag, Caso::PreAbate, true, false, true, "Vacina vencida", CorMensagem::Vermelho, docLimpo},
        {"document without months: no band asked",
         [](Planta& p) {
             // No months means there is nothing to turn into a band, so that question drops out of
             // the log.
             p.documento = LinhaDia{7.0, QStringLiteral("F"), {}, {}, {}};
         },
         Tag,
         Caso::Documento,
         true,
         false,
         true,
         "Brinco OK",
         CorMensagem::Branco,
         {"documento", "registrado", "preAbate", "curral"}},
        {"no document anywhere", [](Planta&) {}, Tag, Caso::SemDocumento, true, true, true,
         "D.I.A. Não Localizado!", CorMensagem::Ambar, semDoc},
        {"no document, tag registered today in this lot",
         [](Planta& p) { p.brincoRegistrado = true; },
         Tag,
         Caso::Repetido,
         false,
         true,
         true,
         "Brinco já foi lido",
         CorMensagem::Vermelho,
         {"documento", "brincoRegistrado", "curral"}},
        {"another lot of the day",
         [](Planta& p) {
             // Lot 12 and position 3 go into the message, and finding the animal here ends the
             // search before other days are asked.
             p.outroLote = BrincoOutroLote{12, 3, false};
         },
         Tag,
         Caso::OutroLote,
         false,
         false,
         true,
         "Brinco do lote 12 (seq. lote 3), não deste lote!",
         CorMensagem::Ambar,
         {"documento", "brincoRegistrado", "outroLote", "curral"}},
        {"another day",
         [](Planta& p) {
             // Lot and sequence are held as floating point but must print as 4 and 77, without
             // decimals.
             p.outroDia = BrincoOutroDia{QDate(2026, 12, 1), 4.0, 77.0};
         },
         Tag, Caso::OutroDia, false, false, true, "Brinco abatido em 01/12/2026, lote 4, seq. 77!",
         CorMensagem::Ambar, semDoc},
        {"a marker: no other lot or day looked for, attributes kept",
         [](Planta& p) {
             // Another lot is prepared on purpose: the log proves that it is not looked up for a
             // marker.
             p.outroLote = BrincoOutroLote{12, 3, false};
         },
         QStringLiteral("SB"),
         Caso::SemDocumento,
         true,
         true,
         false,
         nullptr,
         CorMensagem::Branco,
         {"documento", "brincoRegistrado", "curral"}},
    };
    for (const Cenario& c : cenarios) {
        Planta p;
        c.planta(p);
        const DecisaoIdentificacao d = decidir(p, c.brinco);
        EXPECT_EQ(d.caso, c.caso) << c.nome;
        EXPECT_TRUE(d.consultou) << c.nome;
        EXPECT_EQ(d.leuBrinco, c.leuBrinco) << c.nome;
        EXPECT_EQ(d.semDocumento, c.semDocumento) << c.nome;
        EXPECT_EQ(d.atributosDoDocumento, c.atributosDoDocumento) << c.nome;
        // A null message means that the row leaves the text unchecked, not that it must be empty.
        if (c.mensagem) {
            EXPECT_EQ(d.mensagem, QString::fromUtf8(c.mensagem)) << c.nome;
        }
        EXPECT_EQ(d.cor, c.cor) << c.nome;
        EXPECT_EQ(p.perguntas, c.perguntas) << c.nome;
        // Only an animal that is not this lot's has its tag asked for again.
        const bool outro = c.caso == Caso::OutroLote || c.caso == Caso::OutroDia;
        // A repeat also leaves leuBrinco false, but it does not ask for the tag again.
        EXPECT_EQ(d.atalho.has_value(), outro) << c.nome;
        // The list is filled for that one case, with both of its entries.
        EXPECT_EQ(d.preAbate.size(), c.caso == Caso::PreAbate ? 2 : 0) << c.nome;
    }
}

// The pen corrects what differs from the document, a null counting as a value.
TEST(DecidirIdentificacao, PenCorrectsWhatDiffersFromTheDocument) {
    // For the age, the document's months are first turned into a band: 12 months give band 1, the
    // pen says 2, and just the age flag is raised.
    struct {
        const char* nome;
        Nullable<LinhaDia> documento;
        LinhaDiaCurral curral;
        bool sexo, idade, raca;
    } casos[] = {
        {"pen agrees", documento(30), {QStringLiteral("M"), 2.0, 20.0, 30.0, 3.0, {}}, false, false, false},
        {"pen's sex", documento(30), {QStringLiteral("F"), 2.0, 20.0, 30.0, 3.0, {}}, true, false, false},
        {"pen's age band",
         documento(12),
         {QStringLiteral("M"), 2.0, 20.0, 30.0, 3.0, {}},
         false,
         true,
         false},
        {"pen's breed", documento(30), {QStringLiteral("M"), 2.0, 20.0, 30.0, 5.0, {}}, false, false, true},
        {"no document: every value of the pen differs",
         {},
         {QStringLiteral("M"), 2.0, 20.0, 30.0, 3.0, {}},
         true,
         true,
         true},
        {"no document, empty pen row: nothing differs", {}, {}, false, false, false},
    };
    for (const auto& c : casos) {
        Planta p;
        p.documento = c.documento;
        // Assigning even an empty row makes the pen present, so the last case compares null with
        // null, which counts as equal.
        p.curral = c.curral;
        const DecisaoIdentificacao d = decidir(p, Tag);
        // The pen row must be handed on even when it agrees with the document and no flag is
        // raised.
        ASSERT_TRUE(d.curral.has_value()) << c.nome;
        EXPECT_EQ(d.curralSexo, c.sexo) << c.nome;
        EXPECT_EQ(d.curralIdade, c.idade) << c.nome;
        EXPECT_EQ(d.curralRaca, c.raca) << c.nome;
    }
}

} // namespace
