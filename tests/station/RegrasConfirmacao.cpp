/*
 * Exercises the rules that decide whether a slaughter record may be confirmed, which motive rows
 * go into its history and when confirming is enabled. The confirmation tests start from a passing
 * Cenario, spoil part of it and look at the refusal that comes back. Its lookups log their calls,
 * so a test can also prove which questions were skipped. The history tests build a record with
 * registro, feed motive answers through respostas and compare the planned rows in order.
 */
#include "station/RegrasConfirmacao.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Regras;

namespace {

// An animal that passes every check of a station reading badges at point 1 with gender and stamp.
struct Cenario {
    TRegistroAbate reg;
    TParametros par;
    TOperacao op;
    // The typed age and the resolved band are separate state: with idFaixa already 3 this text
    // needs no lookup, and clearing idFaixa is what makes it matter.
    QString textoIdade = "2";
    bool idadeExiste = true, pesagem = true, sexoGenero = true;
    // Lookups in the order they were asked, which tells a skipped check from one that passed.
    QStringList perguntas;

    Cenario() {
        par.pontoLeituraCracha = 1;
        par.metodoIdentificaAnimalAbate = "C";
        par.obriga_raca_primeiro_ponto = 1;
        par.informa_genero_primeiro_ponto = 1;
        par.informar_veiculo_ponto1 = 1;
        op.selecionouLoteAbate = true;
        op.leuBrinco = true;
        op.leuCracha = true;
        reg.numeroBrinco = "105001234567890";
        reg.numeroCracha = "B12";
        reg.sexo.value = "M";
        reg.idade.idFaixa = 3;
        reg.raca.idRaca = 4;
        reg.especie.idEspecieGado = 6;
        reg.id_recebimento_gado = 8;
    }
    // Empty means nothing was refused. The callbacks are built anew on each call and capture this,
    // so a copied Cenario answers from its own fields and logs into its own list.
    Nullable<RecusaConfirmacao> verificar() {
        VerificacoesConfirmacao v;
        v.idadeCadastrada = [this](const QString& t) {
            perguntas << "idade:" + t;
            return idadeExiste;
        };
        v.existeClassificacaoPesagem = [this] {
            perguntas << "pesagem";
            return pesagem;
        };
        v.sexoConfereComGenero = [this] {
            perguntas << "sexo";
            return sexoGenero;
        };
        return VerificarConfirmacao(reg, par, op, textoIdade, v);
    }
};

TEST(VerificarConfirmacao, TudoCertoPassa) {
    Cenario c;
    EXPECT_FALSE(c.verificar());
    EXPECT_EQ(c.perguntas, (QStringList{"pesagem", "sexo"}));
}

// Rows that spoil two things at once pin the precedence between two checks, since a single refusal
// comes back.
TEST(VerificarConfirmacao, PrimeiraFaltaNaOrdem) {
    struct Caso {
        std::function<void(Cenario&)> estragar;
        QString mensagem;
        int atalho;
        bool vermelho;
    };
    const Caso casos[] = {
        {[](Cenario& c) {
             // Lot and tag are both missing, and the lot wins with 114 over 113.
             c.op.selecionouLoteAbate = false;
             c.op.leuBrinco = false;
         },
         "Selecione o LOTE para poder CONFIRMAR!", 114, false},
        {[](Cenario& c) { c.op.leuBrinco = false; }, "Informe o BRINCO para poder CONFIRMAR!", 113, false},
        {[](Cenario& c) { c.reg.numeroBrinco = " 1 "; }, "Informe o BRINCO para poder CONFIRMAR!", 113,
         false},
        {[](Cenario& c) { c.reg.numeroBrinco.reset(); }, "Informe o BRINCO para poder CONFIRMAR!", 113,
         false},
        {[](Cenario& c) { c.op.leuCracha = false; }, "Informe o CRACHÁ para poder CONFIRMAR!", 115, false},
        {[](Cenario& c) { c.reg.numeroCracha = "?"; }, "Informe o CRACHÁ para poder CONFIRMAR!", 115, false},
        {[](Cenario& c) { c.reg.numeroCracha.reset(); }, "Informe o CRACHÁ para poder CONFIRMAR!", 115,
         false},
        {[](Cenario& c) {
             // Without the band the age check would refuse with 117; getting 116 shows that sex is
             // checked first.
             c.reg.sexo.value.reset();
             c.reg.idade.idFaixa.reset();
         },
         "Informe o SEXO para poder CONFIRMAR!", 116, false},
        {[](Cenario& c) { c.reg.sexo.value = ""; }, "Informe o SEXO para poder CONFIRMAR!", 116, false},
        {[](Cenario& c) {
             // Blank text counts as no age at all, hence the request to enter one instead of the
             // not-registered message.
             c.reg.idade.idFaixa.reset();
             c.textoIdade = " ";
         },
         "Informe a IDADE para poder CONFIRMAR!", 117, false},
        {[](Cenario& c) {
             c.reg.idade.idFaixa.reset();
             c.textoIdade = "9";
             c.idadeExiste = false;
         },
         "IDADE informada não cadastrada!!", 117, false},
        // A code that exists but was not looked up: the field only.
        {[](Cenario& c) { c.reg.idade.idFaixa.reset(); }, "", 117, false},
        {[](Cenario& c) {
             c.reg.raca.idRaca.reset();
             c.reg.especie.idEspecieGado.reset();
         },
         "Informe a RAÇA para poder CONFIRMAR!", 118, false},
        {[](Cenario& c) { c.reg.especie.idEspecieGado.reset(); }, "Informe o GÊNERO para poder CONFIRMAR!",
         120, false},
        {[](Cenario& c) {
             // Both lookups object and the weighing class is reported first. It shares 120 with a
             // missing gender, but sets the red flag.
             c.pesagem = false;
             c.sexoGenero = false;
         },
         "Não existe Classificação Pesagem para o Gênero Selecionado!", 120, true},
        {[](Cenario& c) { c.sexoGenero = false; }, "Sexo informado difere do Sexo do Gênero Selecionado!",
         116, true},
        {[](Cenario& c) { c.reg.id_recebimento_gado.reset(); }, "Informe o CARIMBO para poder CONFIRMAR!",
         121, true},
    };
    for (const Caso& caso : casos) {
        Cenario c;
        caso.estragar(c);
        const auto r = c.verificar();
        // ASSERT rather than EXPECT, because the lines below dereference r.
        ASSERT_TRUE(r) << caso.mensagem.toStdString();
        EXPECT_EQ(r->mensagem, caso.mensagem);
        EXPECT_EQ(r->atalho, caso.atalho) << caso.mensagem.toStdString();
        EXPECT_EQ(r->vermelho, caso.vermelho) << caso.mensagem.toStdString();
    }
}

TEST(VerificarConfirmacao, ParametrosDesligamVerificacoes) {
    // Point 2: no badge, sex or age demanded; breed, gender and stamp off too.
    Cenario c;
    c.par.pontoLeituraCracha = 2;
    c.par.obriga_raca_primeiro_ponto = 0;
    c.par.informa_genero_primeiro_ponto = 0;
    // A parameter without a value switches the stamp check off, just as 0 does for breed and
    // gender above.
    c.par.informar_veiculo_ponto1.reset();
    c.op.leuCracha = false;
    c.reg.numeroCracha.reset();
    c.reg.sexo.value.reset();
    c.reg.idade.idFaixa.reset();
    c.textoIdade.clear();
    c.reg.raca.idRaca.reset();
    c.reg.especie.idEspecieGado.reset();
    c.reg.id_recebimento_gado.reset();
    EXPECT_FALSE(c.verificar());
    // The lookups would have answered true anyway, so it takes the empty log to prove that they
    // were not run.
    EXPECT_TRUE(c.perguntas.isEmpty());

    // Label method at point 1: no badge needed, sex still is.
    Cenario e;
    e.par.metodoIdentificaAnimalAbate = "E";
    e.op.leuCracha = false;
    e.reg.numeroCracha.reset();
    EXPECT_FALSE(e.verificar());
}

TEST(VerificarConfirmacao, IdadeDigitadaSemBrincoRecusaNoBrinco) {
    Cenario c;
    c.op.leuBrinco = false;
    c.reg.idade.idFaixa.reset();
    // Text without a resolved band would refuse with 117 on its own. The missing tag comes first
    // with 113, before the age lookup is reached.
    c.textoIdade = "2";
    EXPECT_EQ(c.verificar()->atalho, 113);
    EXPECT_TRUE(c.perguntas.isEmpty());
}

// ---- history rows ------------------------------------------------------------------

TRegistroAbate registro(const QString& brinco, const QString& resultado) {
    TRegistroAbate r;
    r.numeroBrinco = brinco;
    r.resultadoClassificacao = resultado;
    r.destino.siglaDestinoAbate = "UE";
    TAnomalia& a = r.anomalias;
    // The items get their motives here but not their flags; a row appears once a test sets both
    // validar and desclassificado.
    a.DIA.siglaMotivo = "B#D.I.A.";
    a.sexo.siglaMotivo = "S#D.I.A.";
    a.idade.siglaMotivo = "I#D.I.A.";
    a.raca.siglaMotivo = "R#D.I.A.";
    a.sexoRecebimento.siglaMotivo = "S#RECEB";
    a.validarPreAbate = true;
    return r;
}

ConsultaMotivo respostas(const QMap<QString, RespostaMotivo>& m) {
    // A motive absent from the map yields a default RespostaMotivo, which stands for an unknown
    // motive. The map is captured by copy, so the callback may outlive the argument.
    return [m](const QString& s) { return m.value(s); };
}

TEST(PlanejarHistorico, IdadeDiferenteDoDocumento) {
    TRegistroAbate r = registro("105001234567890", "NE");
    r.anomalias.idade.validar = r.anomalias.idade.desclassificado = true;
    r.anomalias.sexo.desclassificado = true; // not enforced: no row
    const auto linhas = PlanejarHistoricoAnomalias(r, {}, {}, respostas({}));
    EXPECT_EQ(linhas, (QList<LinhaHistorico>{{"NE", "I#D.I.A.", "CAL"}}));
}

TEST(PlanejarHistorico, OrdemCompleta) {
    TRegistroAbate r = registro("105001234567890", "NE");
    TAnomalia& a = r.anomalias;
    for (TAnomaliaItem* i : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.sexoRecebimento})
        i->validar = i->desclassificado = true;
    a.cronologia = {"CRONO", true, true, ""};
    a.desclassificadoCanaleta = true;
    a.desclassificadoPreAbate = true;
    // Pre-slaughter entries bring their own marking in the last field, and the lookup decides
    // whether they are written: DIA2 answers 1 and keeps its EX, FORA answers 0 and is left out.
    a.preAbate = {{"GTA1", false, false, "NE"}, {"DIA2", false, false, "EX"}, {"FORA", false, false, "NE"}};
    // For manual motives the answer picks the marking instead: M1 with 1 becomes NE, M2 with 0
    // becomes EX, and M3, unknown to the lookup, gets no row.
    const auto linhas = PlanejarHistoricoAnomalias(r, {}, {"M1", "M2", "M3"},
                                                   respostas({{"M1", {true, 1}},
                                                              {"M2", {true, 0}},
                                                              {"GTA1", {true, 1}},
                                                              {"DIA2", {true, 1}},
                                                              {"FORA", {true, 0}}}));
    // List equality covers the order too: document, sex, receipt sex, age, chronology, breed, then
    // the manual motives as listed, and last the pre-slaughter rows, which carry CUR instead of
    // CAL.
    const QList<LinhaHistorico> esperado{{"NE", "B#D.I.A.", "CAL"}, {"NE", "S#D.I.A.", "CAL"},
                                         {"NE", "S#RECEB", "CAL"},  {"NE", "I#D.I.A.", "CAL"},
                                         {"NE", "CRONO", "CAL"},    {"NE", "R#D.I.A.", "CAL"},
                                         {"NE", "M1", "CAL"},       {"EX", "M2", "CAL"},
                                         {"NE", "GTA1", "CUR"},     {"EX", "DIA2", "CUR"}};
    EXPECT_EQ(linhas, esperado);
}

TEST(PlanejarHistorico, MarcadorSbComDocumentosNasGtas) {
    TRegistroAbate r = registro("SB", "NR");
    TAnomalia& a = r.anomalias;
    for (TAnomaliaItem* i : {&a.DIA, &a.sexo, &a.idade, &a.raca})
        i->validar = i->desclassificado = true;
    a.desclassificadoPreAbate = true;
    a.preAbate = {{"GTA1", false, false, "NE"}};
    r.Gta.qtdDIAGTA = 3;
    const auto motivos = respostas({{"SB", {true, 1}}, {"GTA1", {true, 1}}});
    // Four flagged items, a pre-slaughter entry and 3 documents still give a single row for the
    // marker, and it is NE although the record's result is NR.
    EXPECT_EQ(PlanejarHistoricoAnomalias(r, {}, {}, motivos), (QList<LinhaHistorico>{{"NE", "SB", "CAL"}}));

    // SB-EX writes the SB marker's motive too.
    r.numeroBrinco = "SB-EX";
    EXPECT_EQ(PlanejarHistoricoAnomalias(r, {}, {}, motivos), (QList<LinhaHistorico>{{"NE", "SB", "CAL"}}));

    // Without documents on the permits, or when SB does not disqualify: nothing.
    r.Gta.qtdDIAGTA = 0;
    EXPECT_TRUE(PlanejarHistoricoAnomalias(r, {}, {}, motivos).isEmpty());
    r.Gta.qtdDIAGTA = 3;
    EXPECT_TRUE(PlanejarHistoricoAnomalias(r, {}, {}, respostas({{"SB", {true, 0}}})).isEmpty());

    // NR writes nothing for the document.
    r.numeroBrinco = "NR";
    // qtdDIAGTA is still 3 and SB still answers 1, so the tag text alone empties the plan.
    EXPECT_TRUE(PlanejarHistoricoAnomalias(r, {}, {}, motivos).isEmpty());
}

TEST(PlanejarHistorico, ReceboECronologiaValemParaMarcador) {
    TRegistroAbate r = registro("NR", "NR");
    r.anomalias.sexoRecebimento.validar = r.anomalias.sexoRecebimento.desclassificado = true;
    r.anomalias.cronologia = {"CRONO", true, true, ""};
    EXPECT_EQ(PlanejarHistoricoAnomalias(r, {}, {}, respostas({})),
              (QList<LinhaHistorico>{{"NR", "S#RECEB", "CAL"}, {"NR", "CRONO", "CAL"}}));
}

TEST(PlanejarHistorico, ManualSoComAnimalMarcadoEMotivoConhecido) {
    TRegistroAbate r = registro("105001234567890", "EX");
    const auto motivos = respostas({{"M1", {true, 1}}, {"M2", {true, std::nullopt}}});
    // M1 is known and would disqualify, but desclassificadoCanaleta is not set yet, so the manual
    // list is ignored.
    EXPECT_TRUE(PlanejarHistoricoAnomalias(r, {}, {"M1"}, motivos).isEmpty());
    // With the flag set, M1 gives NE despite the record's EX. M2 is found without a value and is
    // treated like 0, giving EX; the unknown motive is dropped.
    r.anomalias.desclassificadoCanaleta = true;
    EXPECT_EQ(PlanejarHistoricoAnomalias(r, {}, {"M1", "DESCONHECIDO", "M2"}, motivos),
              (QList<LinhaHistorico>{{"NE", "M1", "CAL"}, {"EX", "M2", "CAL"}}));
}

TEST(MensagemRepeticao, Texto) {
    EXPECT_EQ(MensagemBrincoJaRegistrado("007"), "Atenção! Brinco já registrado na sequência 007");
}

} // namespace

namespace {
TEST(ConfirmaHabilitado, TodasAsCondicoes) {
    Cenario base;
    base.reg.quantidadeCbLote = 10;
    // One animal is left, 9 of 10; the failing case that sets 10 reaches the limit.
    base.reg.quantidadeCbAbatidaLote = 9;
    EXPECT_TRUE(ConfirmaHabilitado(base.reg, base.par, base.op));
    const std::function<void(Cenario&)> falhas[] = {
        [](Cenario& c) { c.op.erroLeituraRFID = true; },
        [](Cenario& c) { c.op.selecionouLoteAbate = false; },
        [](Cenario& c) { c.op.leuBrinco = false; },
        [](Cenario& c) { c.reg.quantidadeCbAbatidaLote = 10; },
        [](Cenario& c) { c.op.leuCracha = false; },
    };
    for (const auto& f : falhas) {
        Cenario c = base;
        f(c);
        EXPECT_FALSE(ConfirmaHabilitado(c.reg, c.par, c.op));
    }
    // The badge counts only where it is read here with method "C".
    Cenario e = base;
    e.op.leuCracha = false;
    e.par.metodoIdentificaAnimalAbate = "E";
    EXPECT_TRUE(ConfirmaHabilitado(e.reg, e.par, e.op));
    // Back to C, so that reading the badge at point 2 is the sole reason left for not demanding
    // it.
    e.par.metodoIdentificaAnimalAbate = "C";
    e.par.pontoLeituraCracha = 2;
    EXPECT_TRUE(ConfirmaHabilitado(e.reg, e.par, e.op));
}
} // namespace
