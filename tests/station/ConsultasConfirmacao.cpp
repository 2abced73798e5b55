#include "station/ConsultasConfirmacao.h"
#include "ConsultasSuporte.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasIdentificacao.h"
#include "station/ConsultasLote.h"
#include "station/RegrasAtributos.h"
#include "station/RegrasConfirmacao.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Consultas;

namespace {

// The station's state for one animal, prepared with the rules and statements as the screen does.
struct Animal {
    TRegistroAbate reg;
    TParametros par;
    TOperacao op;
    TSiglaRastreabilidade siglas;
    QStringList motivosManuais;
};

class ConfirmacaoTest : public ConsultasTest {
protected:
    Animal lote(double idLote) {
        Animal a;
        a.par = parametrosDemo();
        TAnomalia& an = a.reg.anomalias;
        an.DIA.siglaMotivo = "B#D.I.A.";
        an.sexo.siglaMotivo = "S#D.I.A.";
        an.idade.siglaMotivo = "I#D.I.A.";
        an.raca.siglaMotivo = "R#D.I.A.";
        an.sexoRecebimento.siglaMotivo = "S#RECEB";
        CopiarLote(a.reg, *Q_RecarregarLote(idLote));
        CarregarSiglasRastreabilidade(a.siglas, idLote);
        CarregarGta(a.reg);
        CarregarValidacaoMotivos(a.reg);
        a.op.selecionouLoteAbate = true;
        return a;
    }
    // The identification of ValidarBrinco, steps 5 to 10.
    void lerBrinco(Animal& a, const QString& tag) {
        TRegistroAbate& r = a.reg;
        AplicarDocumento(r, Q_VerificaDia(*r.idLoteAbate, tag));
        if (r.DIA.idade.meses)
            if (const auto f = IdadePorMeses(*r.DIA.idade.meses)) {
                r.DIA.idade.idFaixa = f->idIdade;
                r.DIA.idade.codigoFaixa = f->codigoIdade;
            }
        r.numeroBrinco = tag;
        if (!Regras::EhMarcador(tag, a.siglas)) {
            r.sexo = r.DIA.sexo;
            r.idade.idFaixa = r.DIA.idade.idFaixa;
            r.idade.codigoFaixa = r.DIA.idade.codigoFaixa;
            r.idade.meses = r.DIA.idade.meses;
            r.raca = r.DIA.Raca;
        }
        if (r.DIA.idDIA) {
            const auto pre = Q_Desclassificacao(*r.idLoteAbate, *r.DIA.idDIA, *r.destino.siglaDestinoAbate);
            r.anomalias.desclassificadoPreAbate = !pre.isEmpty();
            for (const auto& p : pre)
                r.anomalias.preAbate.append({p.motivo, false, false, p.resultadoClassificacao});
        } else {
            for (TAnomaliaItem* i :
                 {&r.anomalias.DIA, &r.anomalias.sexo, &r.anomalias.idade, &r.anomalias.raca})
                i->desclassificado = true;
        }
        a.op.leuBrinco = true;
        r.especie.idEspecieGado = 1;
        r.id_recebimento_gado = 1;
    }
    // The age typed and checked as F6 does.
    void idade(Animal& a, const QString& codigo) {
        BuscarFaixaIdade(a.reg, codigo);
        Regras::DecidirIdade(a.reg, a.par);
        Regras::DecidirCronologia(a.reg, a.par);
    }
    ResultadoConfirmacao confirmar(Animal& a, const Correlacionar& gancho = {}) {
        return GravarConfirmacao(a.reg, a.par, a.op, a.siglas, hoje, a.motivosManuais, gancho);
    }
    int registros() { return contar("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE"); }
    int historicos() { return contar("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA"); }
    QString historicoDe(double id) {
        return valor(QStringLiteral("SELECT string_agg(COALESCE(RESULTADO_CLASSIFICACAO, '-') || '/' || "
                                    "MOTIVO_DESCLASSIFICACAO || '/' || PONTO_CONTROLE, ' ' ORDER BY "
                                    "ID_HISTORICO_ANOMALIA) FROM VORTA_PEC.HISTORICO_ANOMALIA WHERE "
                                    "ID_REGISTRO_ABATE = %1")
                         .arg(qint64(id)))
            .toString();
    }
    // Another station's session writes `sql` and commits it only a while later, so that ours meets
    // the uncommitted row half-way (its repeat check and sequence do not see it yet). Only this
    // plant's sessions count: the tests of other plants on the cluster sleep too.
    // A QThread: a std::thread that used Qt's SQL crashes at its end on Windows (MinGW).
    std::unique_ptr<QThread> outraEstacao(const QString& sql) {
        std::unique_ptr<QThread> t(QThread::create(
            [this, sql] { admin(QStringLiteral("BEGIN; %1; SELECT pg_sleep(1.5); COMMIT;").arg(sql)); }));
        t->start();
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 10000 &&
               contar("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND datname = "
                      "current_database()") == 0)
            QThread::msleep(20);
        return t;
    }
    QVariant coluna(double id, const QString& c) {
        return valor(QStringLiteral("SELECT %1 FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = %2")
                         .arg(c)
                         .arg(qint64(id)));
    }
};

TEST_F(ConfirmacaoTest, TextoDoTestaMetodo) {
    EXPECT_EQ(SqlTestaMetodo,
              "select id_integracao_api from vorta_mat.integracao_api where nome = 'ECOTRACE'");
    EXPECT_TRUE(Q_TestaMetodo());
    admin("DELETE FROM VORTA_MAT.INTEGRACAO_RECURSO");
    admin("DELETE FROM VORTA_MAT.INTEGRACAO_API");
    EXPECT_FALSE(Q_TestaMetodo());
}

TEST_F(ConfirmacaoTest, HistoricoGravadoUmaVezPorRegistroMotivoEPonto) {
    GravarHistoricoAnomalia(4, "NE", "CONTUSAO");
    GravarHistoricoAnomalia(4, "NE", "CONTUSAO", "CAL");
    GravarHistoricoAnomalia(4, "EX", "CONTUSAO");
    EXPECT_EQ(historicoDe(4), "NE/CONTUSAO/CAL");
    GravarHistoricoAnomalia(4, "", "CONTUSAO", "CUR");
    EXPECT_EQ(historicoDe(4), "NE/CONTUSAO/CAL -/CONTUSAO/CUR");
    EXPECT_THROW(GravarHistoricoAnomalia(4, "NE", "NAO-EXISTE"), DbError);
}

TEST_F(ConfirmacaoTest, IdadeDiferenteDoDocumentoGravaNE) {
    Animal a = lote(1);
    lerBrinco(a, "105500123400058"); // 40 months, band 4
    idade(a, "3");                   // operator keys band 3: 25–36 (+2) does not hold 40
    ASSERT_TRUE(a.reg.anomalias.idade.desclassificado);
    ASSERT_FALSE(a.reg.anomalias.cronologia.desclassificado); // band 3 starts below 30
    a.op.brincoManual = 1;
    a.reg.tagRFID = "982000123456789";

    const ResultadoConfirmacao r = confirmar(a);
    ASSERT_EQ(r.situacao, ResultadoConfirmacao::Gravado) << r.mensagemTecnica.toStdString();
    ASSERT_TRUE(a.reg.idRegistroAbate);
    const double id = *a.reg.idRegistroAbate;
    EXPECT_FALSE(DBXConnection().inTransaction());
    EXPECT_EQ(a.reg.sequenciaAbate, 3);
    EXPECT_EQ(a.reg.resultadoClassificacao, QStringLiteral("NE"));
    EXPECT_EQ(coluna(id, "RESULTADO_CLASSIFICACAO").toString(), "NE");
    EXPECT_EQ(coluna(id, "SEQUENCIA_ABATE").toInt(), 3);
    EXPECT_EQ(coluna(id, "CRACHA").toString(), "0003"); // label method at point 1
    EXPECT_EQ(coluna(id, "NUMERO_BRINCO").toString(), "105500123400058");
    EXPECT_EQ(coluna(id, "ID_DIA").toInt(), 105);
    EXPECT_EQ(coluna(id, "ID_IDADE").toInt(), 3);
    EXPECT_EQ(coluna(id, "IDADE_MESES").toInt(), 40);
    EXPECT_EQ(coluna(id, "SEXO").toString(), "M");
    EXPECT_EQ(coluna(id, "ID_RACA").toInt(), 1);
    EXPECT_EQ(coluna(id, "MANUAL").toInt(), 1);
    EXPECT_EQ(coluna(id, "CODIGO_EMPRESA").toInt(), 1);
    EXPECT_EQ(coluna(id, "ID_LOTE_ABATE").toInt(), 1);
    EXPECT_EQ(coluna(id, "ID_ESPECIE").toInt(), 1);
    EXPECT_EQ(coluna(id, "ID_RECEBIMENTO_GADO").toInt(), 1);
    EXPECT_EQ(coluna(id, "TAG_RFID").toString(), "982000123456789");
    EXPECT_TRUE(coluna(id, "ID_TIPIFICACAO").isNull());
    EXPECT_EQ(coluna(id, "DATA_ABATE").toDate(), hoje);
    EXPECT_EQ(historicoDe(id), "NE/I#D.I.A./CAL");
}

TEST_F(ConfirmacaoTest, CronologiaEPreAbate) {
    Animal a = lote(1);
    lerBrinco(a, "105500123400058");
    idade(a, "4"); // matches the document, but band 4 starts at 37: over the destination's 30 months
    ASSERT_TRUE(a.reg.anomalias.cronologia.desclassificado);
    ASSERT_EQ(confirmar(a).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_EQ(historicoDe(*a.reg.idRegistroAbate), "NE/CRONOL/CAL");

    Animal b = lote(1);
    lerBrinco(b, "105500123400066"); // withdrawal period recorded against the document
    idade(b, "3");
    ASSERT_EQ(confirmar(b).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_EQ(b.reg.resultadoClassificacao, QStringLiteral("NE"));
    EXPECT_EQ(historicoDe(*b.reg.idRegistroAbate), "NE/CARENCIA/CUR");
    EXPECT_EQ(b.reg.sequenciaAbate, 4);
}

TEST_F(ConfirmacaoTest, MarcadorSbEmLoteComDocumentos) {
    Animal a = lote(2); // CHN: its permits carry documents and it disqualifies SB
    ASSERT_GT(a.reg.Gta.qtdDIAGTA, 0);
    lerBrinco(a, "SB");
    a.reg.sexo.value = "M";
    ASSERT_EQ(confirmar(a).situacao, ResultadoConfirmacao::Gravado);
    const double id = *a.reg.idRegistroAbate;
    EXPECT_EQ(coluna(id, "RESULTADO_CLASSIFICACAO").toString(), "NR");
    EXPECT_TRUE(coluna(id, "ID_DIA").isNull());
    EXPECT_EQ(coluna(id, "NUMERO_BRINCO").toString(), "SB");
    EXPECT_EQ(historicoDe(id), "NE/SB/CAL");
}

TEST_F(ConfirmacaoTest, DesclassificacaoManualNaoMudaOResultado) {
    Animal a = lote(1);
    lerBrinco(a, "0105500123400041"); // 27 months, band 3: nothing wrong
    idade(a, "3");
    a.reg.anomalias.desclassificadoCanaleta = true;
    a.motivosManuais = {"CONTUSAO", "HEMATOMA"};
    ASSERT_EQ(confirmar(a).situacao, ResultadoConfirmacao::Gravado);
    const double id = *a.reg.idRegistroAbate;
    EXPECT_EQ(coluna(id, "RESULTADO_CLASSIFICACAO").toString(), "EX");
    EXPECT_EQ(historicoDe(id), "NE/CONTUSAO/CAL EX/HEMATOMA/CAL");
}

TEST_F(ConfirmacaoTest, DocumentoJaRegistradoNoDiaRecusaSemGravar) {
    Animal a = lote(1);
    lerBrinco(a, "105500123400017"); // registered at sequence 1 a moment ago
    const int antes = registros();
    const ResultadoConfirmacao r = confirmar(a);
    EXPECT_EQ(r.situacao, ResultadoConfirmacao::Repetido);
    EXPECT_EQ(r.sequenciaRepetida, "001");
    EXPECT_EQ(r.mensagemTecnica, " ");
    EXPECT_EQ(Regras::MensagemBrincoJaRegistrado(r.sequenciaRepetida),
              "Atenção! Brinco já registrado na sequência 001");
    EXPECT_EQ(registros(), antes);
    EXPECT_FALSE(DBXConnection().inTransaction());
}

// A station whose row the unique keys refuse because another one got there first: the document
// gives the repeat message (never the database's text); a sequence taken meanwhile is drawn again.
TEST_F(ConfirmacaoTest, OutraEstacaoGravouPrimeiroODocumento) {
    Animal a = lote(1);
    lerBrinco(a, "105500123400058");
    idade(a, "3");
    const auto outra = outraEstacao(
        "INSERT INTO VORTA_PEC.REGISTRO_ABATE (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, SEQUENCIA_ABATE, "
        "NUMERO_BRINCO, ID_DIA) VALUES (CURRENT_DATE, 1, 1, 7, '105500123400058', 105)");
    const ResultadoConfirmacao r = confirmar(a);
    outra->wait();
    EXPECT_EQ(r.situacao, ResultadoConfirmacao::Repetido) << r.mensagemTecnica.toStdString();
    EXPECT_EQ(r.sequenciaRepetida, "007");
    EXPECT_EQ(r.mensagemTecnica, " ");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_DIA = 105"), 1);
    EXPECT_FALSE(DBXConnection().inTransaction());
}

TEST_F(ConfirmacaoTest, OutraEstacaoGravouPrimeiroASequencia) {
    Animal a = lote(3);
    lerBrinco(a, "NR");
    a.reg.sexo.value = "M";
    const auto outra = outraEstacao(
        "INSERT INTO VORTA_PEC.REGISTRO_ABATE (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, SEQUENCIA_ABATE, "
        "NUMERO_BRINCO) VALUES (CURRENT_DATE, 1, 1, 3, 'OUTRA')");
    const ResultadoConfirmacao r = confirmar(a);
    outra->wait();
    ASSERT_EQ(r.situacao, ResultadoConfirmacao::Gravado) << r.mensagemTecnica.toStdString();
    EXPECT_EQ(a.reg.sequenciaAbate, 4);
    EXPECT_EQ(coluna(*a.reg.idRegistroAbate, "SEQUENCIA_ABATE").toInt(), 4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE"), 4);
}

TEST_F(ConfirmacaoTest, LoteCheioNaoRecebeMaisUmAnimal) {
    // Lot 3 holds 12 heads; another station registered the last one a moment ago.
    for (int i = 0; i < 12; ++i)
        registrar(3, 100 + i, QStringLiteral("NR"));
    Animal a = lote(3);
    lerBrinco(a, "NR");
    a.reg.sexo.value = "F";
    const int antes = registros();
    const ResultadoConfirmacao r = confirmar(a);
    EXPECT_EQ(r.situacao, ResultadoConfirmacao::Falha);
    EXPECT_EQ(r.mensagemTecnica, "Lote Esgotado !");
    EXPECT_EQ(registros(), antes);
}

TEST_F(ConfirmacaoTest, FalhaNaCorrelacaoDesfazTudoEPermiteRepetir) {
    Animal a = lote(1);
    lerBrinco(a, "105500123400058");
    idade(a, "3");
    const int regsAntes = registros(), histAntes = historicos();
    int visto = -1;
    const ResultadoConfirmacao r = confirmar(a, [&] {
        // The correlation runs inside the transaction, after the row and its history.
        Query q(DBXConnection(),
                "SELECT COUNT(*) N FROM VORTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = :ID");
        q.bind("ID", *a.reg.idRegistroAbate);
        q.exec();
        visto = int(q.number("N"));
        return Nullable<QString>(QStringLiteral("Serviço indisponível"));
    });
    EXPECT_EQ(visto, 1);
    EXPECT_EQ(r.situacao, ResultadoConfirmacao::Falha);
    EXPECT_TRUE(r.falhaCorrelacionamento);
    EXPECT_EQ(r.mensagemTecnica, "Serviço indisponível");
    EXPECT_EQ(registros(), regsAntes);
    EXPECT_EQ(historicos(), histAntes);
    EXPECT_FALSE(DBXConnection().inTransaction());
    const double primeiro = *a.reg.idRegistroAbate;

    // The same animal again, the service answering: new ids, written once.
    const ResultadoConfirmacao ok = confirmar(a, [] { return Nullable<QString>(); });
    ASSERT_EQ(ok.situacao, ResultadoConfirmacao::Gravado);
    EXPECT_NE(*a.reg.idRegistroAbate, primeiro);
    EXPECT_EQ(registros(), regsAntes + 1);
    EXPECT_EQ(historicos(), histAntes + 1);
}

TEST_F(ConfirmacaoTest, ErroDoBancoDesfazEMostraAMensagem) {
    Animal a = lote(3);
    lerBrinco(a, QString(200, '7')); // no document; too long for the column
    a.reg.sexo.value = "M";
    const int antes = registros();
    const ResultadoConfirmacao r = confirmar(a);
    EXPECT_EQ(r.situacao, ResultadoConfirmacao::Falha);
    EXPECT_FALSE(r.falhaCorrelacionamento);
    EXPECT_FALSE(r.mensagemTecnica.trimmed().isEmpty());
    EXPECT_EQ(registros(), antes);
    EXPECT_FALSE(DBXConnection().inTransaction());

    // A transaction left open by someone else is rolled back first, not committed with ours.
    DBXConnection().beginTransaction();
    GravarHistoricoAnomalia(4, "NE", "TUBERC");
    Animal b = lote(3);
    lerBrinco(b, "NR");
    b.reg.sexo.value = "F";
    ASSERT_EQ(confirmar(b).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_EQ(historicoDe(4), "");
}

TEST_F(ConfirmacaoTest, SequenciaZeroCalculadaDeNovo) {
    // Per-lot mode for a lot not among today's orders gives 0 both times: written as 0, and the
    // confirmation does not fail for it.
    admin("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET DATA_ABATE = CURRENT_DATE + 1 WHERE ID_ORDEM_COMPRA_GADO = "
          "1003");
    Animal a = lote(3);
    a.par.buscaSequenciaRastreabilidade = 1;
    lerBrinco(a, "NR");
    a.reg.sexo.value = "M";
    ASSERT_EQ(confirmar(a).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_EQ(coluna(*a.reg.idRegistroAbate, "SEQUENCIA_ABATE").toInt(), 0);
    EXPECT_EQ(coluna(*a.reg.idRegistroAbate, "CRACHA").toString(), "0000");
}

} // namespace
