/*
 * Exercises the texts and decisions for the contingency queue, and the totals, names and HTML page
 * of a slaughter summary. The queue tests run small tables of inputs through free functions. The
 * summary tests share turno, a shift with two lots whose figures are the source of the expected
 * sums and limits. They then switch the same object to a single lot by changing its type and
 * number, which changes the title, the file name and the sections of the page.
 */
#include "station/RegrasFilaEcotrace.h"
#include "station/RegrasResumoAbate.h"

#include <gtest/gtest.h>

using namespace Regras;

namespace {

// Of these codes just R and V may be treated by hand. The unknown code X is shown as it came and
// cannot be treated.
TEST(FilaEcotrace, SituacoesEQuemAsTrata) {
    const struct {
        const char* situacao;
        const char* texto;
        bool trata;
    } casos[] = {
        {"P", "Pendente", false}, {"R", "Recusado", true},    {"V", "Sem resposta", true},
        {"E", "Enviado", false},  {"D", "Descartado", false}, {"X", "X", false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TextoSituacaoFila(c.situacao), QString::fromUtf8(c.texto)) << c.situacao;
        EXPECT_EQ(PodeTratarNaFila(c.situacao), c.trata) << c.situacao;
    }
}

// What counts is letters and digits, at least ten of them, so spaces and punctuation do not help;
// the length limit accepts 500 characters and refuses 501.
TEST(FilaEcotrace, ODescartePedeUmMotivoDeVerdade) {
    const struct {
        QString motivo;
        bool aceito;
    } casos[] = {
        {"", false},
        {"          ", false},
        {"erro", false},
        {"!!!!!!!!!!!!!!!!!!!!", false}, // no letter or digit
        {"a b c d e f g h i", false},    // nine letters
        {"a b c d e f g h i j", true},   // ten
        {"Conferido no serviço: já consta", true},
        {QString(500, QLatin1Char('x')), true},
        {QString(501, QLatin1Char('x')), false},
    };
    // An empty result means the reason is accepted; otherwise it is the text of the objection.
    for (const auto& c : casos)
        EXPECT_EQ(ValidarMotivoDescarte(c.motivo).isEmpty(), c.aceito) << c.motivo.toStdString();
    EXPECT_TRUE(ValidarMotivoDescarte("erro").contains("ao menos 10"));
}

TEST(FilaEcotrace, NotaDoReenvioEContagem) {
    const QDateTime quando(QDate(2026, 12, 18), QTime(8, 30, 15));
    // The name is trimmed, a missing one becomes a question mark, and the seconds of 08:30:15 are
    // dropped.
    EXPECT_EQ(NotaReenvio(" maria ", quando), "[reenvio pedido por maria em 18/12/2026 08:30] ");
    EXPECT_EQ(NotaReenvio("", quando), "[reenvio pedido por ? em 18/12/2026 08:30] ");
    EXPECT_EQ(TextoContagemFila({1, 1, 1, 1}), "1 pendente, 1 recusado, 1 sem resposta, 1 descartado");
    // Zero takes the plural, while "sem resposta" reads the same for any count.
    EXPECT_EQ(TextoContagemFila({0, 2, 3, 5}), "0 pendentes, 2 recusados, 3 sem resposta, 5 descartados");
}

ResumoAbate turno() {
    ResumoAbate r;
    r.dataAbate = QDate(2026, 12, 18);
    LinhaResumoLote a;
    a.numeroLote = 101;
    a.animais = 2;
    a.exportaveis = 2;
    a.etiquetasCouro = 2;
    a.sequenciaInicial = 1;
    a.sequenciaFinal = 2;
    a.primeiroRegistro = QDateTime(r.dataAbate, QTime(6, 1));
    a.ultimoRegistro = QDateTime(r.dataAbate, QTime(6, 3));
    a.reimpressoesIdentificacao = 2;
    a.reimpressoesCouro = 1;
    // Lot 102 has the higher sequences but both the earliest and the latest time, so a total that
    // simply took the first lot's start and the last lot's end would fail.
    LinhaResumoLote b;
    b.numeroLote = 102;
    b.animais = 3;
    b.exportaveis = 1;
    b.naoExportaveis = 1;
    b.naoRastreados = 1;
    b.sequenciaInicial = 11;
    b.sequenciaFinal = 13;
    b.primeiroRegistro = QDateTime(r.dataAbate, QTime(5, 50));
    b.ultimoRegistro = QDateTime(r.dataAbate, QTime(8, 0));
    b.reimpressoesIdentificacao = 1;
    r.lotes = {a, b};
    // The angle brackets test the escaping on the page, and the empty description tests a motive
    // shown by its code alone.
    r.motivos = {{"CRONOL", "IDADE <ACIMA>", 2}, {"S#D.I.A.", "", 1}};
    r.filaDisponivel = true;
    r.reimpressoesDisponivel = true;
    r.servico = {1, 1, 0, 2};
    r.geradoEm = QDateTime(r.dataAbate, QTime(9, 0));
    r.estacao = "EST01";
    return r;
}

TEST(ResumoAbate, TotalTituloEArquivo) {
    ResumoAbate r = turno();
    // Counts are added, such as 2 + 3 animals, while sequences and times take the lowest start and
    // the highest end: 1 to 13, and 05:50 to 08:00, both times from lot 102.
    const LinhaResumoLote t = r.total();
    EXPECT_EQ(t.animais, 5);
    EXPECT_EQ(t.exportaveis, 3);
    EXPECT_EQ(t.naoExportaveis, 1);
    EXPECT_EQ(t.naoRastreados, 1);
    EXPECT_EQ(t.etiquetasCouro, 2);
    EXPECT_EQ(t.reimpressoesIdentificacao, 3);
    EXPECT_EQ(t.reimpressoesCouro, 1);
    EXPECT_EQ(t.sequenciaInicial, 1);
    EXPECT_EQ(t.sequenciaFinal, 13);
    EXPECT_EQ(t.primeiroRegistro.time(), QTime(5, 50));
    EXPECT_EQ(t.ultimoRegistro.time(), QTime(8, 0));
    EXPECT_EQ(r.titulo(), "Turno de 18/12/2026");
    EXPECT_EQ(NomeArquivoResumo(r), "resumo-turno-2026-12-18.pdf");
    r.tipo = ResumoAbate::Tipo::Lote;
    r.numeroLote = 102;
    EXPECT_EQ(r.titulo(), "Lote 102 - 18/12/2026");
    EXPECT_EQ(NomeArquivoResumo(r), "resumo-lote-102-2026-12-18.pdf");
    EXPECT_EQ(ResumoAbate{}.total().animais, 0);
    // With no lots the count is 0 but the sequence stays empty, so it cannot be mistaken for a
    // real number.
    EXPECT_FALSE(ResumoAbate{}.total().sequenciaInicial.has_value());
}

TEST(ResumoAbate, APaginaDizOQueOBancoTemEOQueNaoTem) {
    ResumoAbate r = turno();
    const QString h = HtmlResumoAbate(r, 18);
    EXPECT_TRUE(h.contains("font-size:18px"));
    EXPECT_TRUE(h.contains("Resumo do Turno de 18/12/2026"));
    // Matching the label together with its cell ties the figure to the right row; a bare 5 could
    // come from elsewhere on the page.
    EXPECT_TRUE(h.contains("Animais registrados</td><td align='right'><b>5</b>"));
    EXPECT_TRUE(h.contains("Desclassificados (NE)</td><td align='right'><b>1</b>"));
    EXPECT_TRUE(h.contains("Sequências</td><td align='right'><b>1 a 13</b>"));
    // The 3 reprints are not part of this 5; they have their own row further down.
    EXPECT_TRUE(h.contains("Etiquetas de identificação impressas</td><td align='right'><b>5</b>"));
    EXPECT_TRUE(h.contains("<h3>Por lote</h3>"));
    EXPECT_TRUE(h.contains("CRONOL - IDADE &lt;ACIMA&gt;</td><td align='right'><b>2</b>"));
    EXPECT_TRUE(h.contains("S#D.I.A.</td>"));
    EXPECT_TRUE(h.contains("1 pendente, 1 recusado, 0 sem resposta, 2 descartados"));
    EXPECT_TRUE(h.contains("Reimpressões da etiqueta de identificação</td><td align='right'><b>3</b>"));
    EXPECT_TRUE(h.contains("Reimpressões da etiqueta de couro</td><td align='right'><b>1</b>"));
    // Lot 101's own reprints, identification before hide; the totals above are 3 and 1.
    EXPECT_TRUE(h.contains("<td align='right'>2 / 1</td>"));
    EXPECT_FALSE(h.contains("REIMPRESSAO_ETIQUETA"));
    EXPECT_TRUE(h.contains("na estação EST01"));

    r.tipo = ResumoAbate::Tipo::Lote;
    r.numeroLote = 102;
    // With motives, queue and reprints gone, the page has to say what is absent instead of showing
    // zeros.
    r.motivos.clear();
    r.filaDisponivel = false;
    r.reimpressoesDisponivel = false;        // the plant has not run the script
    const QString l = HtmlResumoAbate(r, 0); // on paper: the document's font
    EXPECT_FALSE(l.contains("font-size"));
    EXPECT_FALSE(l.contains("Por lote"));
    EXPECT_TRUE(l.contains("Nenhum motivo registrado."));
    EXPECT_TRUE(l.contains("Sem fila de contingência neste banco."));
    EXPECT_FALSE(l.contains("Reimpressões da etiqueta"));
    EXPECT_TRUE(l.contains("falta neste banco a tabela VORTA_MAT.REIMPRESSAO_ETIQUETA"));
    EXPECT_TRUE(l.contains("db/oracle/15_vorta_mat_reimpressao.sql"));
}

} // namespace
