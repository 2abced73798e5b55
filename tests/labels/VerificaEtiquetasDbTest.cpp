// The label check: every active layout of the plant, with sample values, at the
// resolutions its printers use; what would print wrong is an error.
#include "LabelsDb.h"

#include "ModalHelper.h"

#include "labels/U_Impressora.h"
#include "labels/U_PreviaEtiqueta.h"
#include "labels/VerificaEtiquetas.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class VerificaEtiquetasTest : public LabelsDbTest {
protected:
    QStringList linhas;
    VerificaEtiquetas::TResultado verificar() {
        linhas.clear();
        return VerificaEtiquetas::verificar(arquivo("relatorio"), [this](const QString& l) { linhas << l; });
    }
    QStringList linhasCom(const QString& trecho) const { return linhas.filter(trecho); }
    void resolucao(const QString& valor) {
        fresh->admin("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = '" + valor + "'");
    }
};

TEST_F(VerificaEtiquetasTest, DemoPlantLayoutsPassAtEveryResolution) {
    ASSERT_TRUE(VerificaEtiquetas::leitorPadrao()) << "built without a barcode reader";
    for (const auto& [res, dpi] : std::vector<std::pair<QString, int>>{{"1", 203}, {"2", 300}, {"3", 600}}) {
        resolucao(res);
        const auto r = verificar();
        EXPECT_EQ(r.erros, 0) << dpi << "\n" << linhas.join('\n').toStdString();
        EXPECT_EQ(r.layouts, 2)
            << "the identification template and the hide text layout; the old one is inactive";
        // The picture of the label is beside the report, at the printer's size.
        const QImage png(arquivo(QStringLiteral("relatorio/layout-1-%1dpi.png").arg(dpi)));
        ASSERT_FALSE(png.isNull()) << dpi;
        EXPECT_EQ(png.width(), dpi == 203 ? 812 : dpi == 300 ? 1218 : 2436);
        EXPECT_TRUE(QFile::exists(arquivo("relatorio/relatorio.txt")));
    }
}

TEST_F(VerificaEtiquetasTest, WhatWouldPrintWrongIsAnError) {
    // A 15-digit tag at ^BY3 is 200 modules, 600 dots: from x 250 it runs off an 812-dot label.
    fresh->admin(
        R"(INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, CODIGO_EMPRESA, SQL, LAYOUT_ETIQUETA,
        NOVO_LAYOUT, ATIVO) VALUES (60, 'BRINCO GRANDE', 1, 'SELECT 1 FROM DUAL', $z$^XA^PW812^LL609
^FO30,20^A0N,30,30^FD<<EMPRESA>>^FS
^FO30,60^A0N,30,30^FDLOTE <<LOTE>>^FS^FO60,70^A0N,30,30^FDSEXO <<SEXO>>^FS
^FO30,110^FB300,1,0,L,0^A0N,30,30^FDRACA <<RACA>>^FS
^FO250,200^BY3^BCN,100,Y,N,N^FD<<BRINCO>>^FS
^FO30,400^MUd^FDX^FS
^XZ$z$, 1, 1))");
    const auto r = verificar();
    const QStringList nossas = linhasCom("Layout 60 (BRINCO GRANDE), 203 dpi");
    const QString todas = nossas.join('\n');
    EXPECT_GE(r.erros, 5) << todas.toStdString();
    EXPECT_EQ(nossas.filter("[erro]").filter("^BC \"105500123400017\" passa da borda").size(), 1)
        << todas.toStdString();
    EXPECT_EQ(nossas.filter("^BC \"105500123400017\": zona de silêncio").size(), 1) << todas.toStdString();
    EXPECT_EQ(nossas.filter("não usa ^CI28").size(), 1) << todas.toStdString(); // FRIGORÍFICO
    EXPECT_EQ(nossas.filter("se sobrepõem").size(), 1) << todas.toStdString();  // LOTE and SEXO
    EXPECT_EQ(nossas.filter("não cabe no bloco ^FB").size(), 1) << todas.toStdString();
    EXPECT_EQ(nossas.filter("[aviso]").filter("^MU não suportado").size(), 1) << todas.toStdString();
    // The demo's own layout still passes next to it.
    EXPECT_EQ(linhasCom("Layout 1 (").filter("[erro]"), QStringList());
    EXPECT_EQ(linhas.last(),
              QStringLiteral("Resultado: 3 layout(s), %1 erro(s), %2 aviso(s).").arg(r.erros).arg(r.avisos));
}

// The samples are what the statement's columns hold, learnt from the statement itself run as
// the station runs it; what it cannot tell is said.
TEST_F(VerificaEtiquetasTest, SamplesAreWhatTheStatementsColumnsHold) {
    const QString empresa = QStringLiteral(
        "SELECT EM.NOME_FANTASIA AS \"EMPRESA\", EM.NUMERO_SIF AS \"SIF\" FROM VORTA_FIS.EMPRESA EM "
        "WHERE EM.CODIGO_EMPRESA = :EMPRESA");
    const struct {
        const char* nome;
        QString sql, campos;       // campos: between ^XA^CI28^PW812^LL200 and ^XZ
        QStringList erros, avisos; // a piece of each, in order
    } casos[] = {
        {"a 60-character name at font 34 runs off the label",
         empresa,
         "^FO30,20^A0N,34,34^FD<<EMPRESA>>^FS",
         {"^A0 \"AÇÃO ÉPICA ÚNICA MÃE AÇÃO ÉPICA ÚNICA...\" passa da borda"},
         {}},
        {"the same name in a two-line block fits",
         empresa,
         "^FO30,20^A0N,24,24^FB752,2,0,L,0^FD<<EMPRESA>>^FS",
         {},
         {}},
        {"a parameter the station does not set",
         empresa + " AND COALESCE(:LOTE, 'X') = 'X'",
         "^FO30,20^A0N,30,30^FDSIF <<SIF>>^FS",
         {},
         {"a estação não informa o parâmetro :LOTE"}},
        {"a statement that fails",
         "SELECT NAO_EXISTE AS \"SIF\" FROM DUAL",
         "^FO30,20^A0N,30,30^FDSIF <<SIF>>^FS",
         {"o comando SQL do layout falha"},
         {}},
        {"a field that is no column",
         empresa,
         "^FO30,20^A0N,30,30^FDSIF <<sif>>^FS",
         {"<<sif>> não é coluna do comando SQL"},
         {}},
        // Last: its picture is read below.
        {"a badge where the slaughter sequence goes is six digits",
         "SELECT R.SEQUENCIA_ABATE AS \"CRACHA\" FROM VORTA_PEC.REGISTRO_ABATE R "
         "WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE",
         "^BY3^FO120,40^BCN,100,Y,N,N^FD<<CRACHA>>^FS",
         {},
         {}},
    };
    fresh->admin("INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, CODIGO_EMPRESA, SQL, "
                 "LAYOUT_ETIQUETA, NOVO_LAYOUT, ATIVO) VALUES (61, 'AMOSTRA', 1, 'X', 'X', 1, 1)");
    for (const auto& c : casos) {
        QString sql = c.sql, zpl = "^XA^CI28^PW812^LL200" + c.campos + "^XZ";
        fresh->admin("UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = '" + sql.replace('\'', "''") +
                     "', LAYOUT_ETIQUETA = '" + zpl + "' WHERE ID_LAYOUT_EXP = 61");
        verificar();
        const QStringList nossas = linhasCom("Layout 61 (AMOSTRA)");
        const QStringList erros = nossas.filter("[erro]"), avisos = nossas.filter("[aviso]");
        const std::string todas = c.nome + std::string(":\n") + nossas.join('\n').toStdString();
        ASSERT_EQ(erros.size(), c.erros.size()) << todas;
        ASSERT_EQ(avisos.size(), c.avisos.size()) << todas;
        for (int i = 0; i < erros.size(); ++i)
            EXPECT_TRUE(erros[i].contains(c.erros[i])) << todas;
        for (int i = 0; i < avisos.size(); ++i)
            EXPECT_TRUE(avisos[i].contains(c.avisos[i])) << todas;
    }
    // The badge as printed: the six digits the sequence column holds, read back from the picture.
    const QImage png(arquivo("relatorio/layout-61-203dpi.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_TRUE(VerificaEtiquetas::leitorPadrao()(png).contains("999999"));
}

// At the printer dialog, Alt+V checks every layout of the company and shows the report; Esc
// closes it and the dialog is back.
TEST_F(VerificaEtiquetasTest, PrinterDialogChecksEveryLayoutWithAltV) {
    QString resumo, relatorio;
    bool focoNoRelatorio = false, fechou = false;
    whenModal<TF_VerificacaoLayouts>(
        [&](TF_VerificacaoLayouts* v) {
            resumo = v->lblResumo->text();
            relatorio = v->memRelatorio->toPlainText();
            focoNoRelatorio = v->focusWidget() == v->memRelatorio;
            QTest::keyClick(v->memRelatorio, Qt::Key_Escape);
            fechou = !v->isVisible();
        },
        120000);
    whenModal<TF_Impressora>(
        [&](TF_Impressora* d) {
            EXPECT_EQ(d->btnVerificarLayouts->text(), "&Verificar Layouts");
            // A mnemonic answers in the active window.
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            QTest::keyClick(d->cbPortaImpressao, Qt::Key_V, Qt::AltModifier);
            // The mnemonic presses the button as a click the eye can follow: a moment later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return fechou; }, 60000));
            EXPECT_TRUE(d->isVisible());
            d->B_Sair->click();
        },
        120000);
    QString ident = "TSPRN", couro;
    SelecionarPortasImpressora(nullptr, 0, ident, couro);
    EXPECT_TRUE(focoNoRelatorio);
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(resumo.startsWith("Todos os layouts imprimem como mostrados.")) << resumo.toStdString();
    EXPECT_TRUE(relatorio.contains("[ok]    Layout 1 (ETIQUETA IDENTIFICAÇÃO DA CARCAÇA - PONTO 1), 203 dpi"))
        << relatorio.toStdString();
    EXPECT_TRUE(relatorio.endsWith("Resultado: 2 layout(s), 0 erro(s), 0 aviso(s)."))
        << relatorio.toStdString();
    EXPECT_EQ(ident, "TSPRN");
}

TEST_F(VerificaEtiquetasTest, MissingTemplateForAPrinterResolutionIsAnError) {
    resolucao("2");
    fresh->admin("UPDATE VORTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA_300DPI = NULL WHERE ID_LAYOUT_EXP = 1");
    const auto r = verificar();
    EXPECT_EQ(r.erros, 1);
    EXPECT_EQ(
        linhasCom("[erro]  Layout 1 (ETIQUETA IDENTIFICAÇÃO DA CARCAÇA - PONTO 1), 300 dpi: sem código ZPL "
                  "para 300 dpi")
            .size(),
        1)
        << linhas.join('\n').toStdString();
}

} // namespace
