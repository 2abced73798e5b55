// The slaughter sequence drawn in a short step of its own (ConsultasReservaSequencia.h): this
// test's station confirms in its own process and, while its service call is held open (inside the
// correlation hook), another station runs as a separate process with its own connection.
#include "ConsultasSuporte.h"
#include "Simulador.h"
#include "module/U_Global_Library.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/ConsultasIdentificacao.h"
#include "station/ConsultasLote.h"
#include "station/ConsultasRegistroPerdido.h"
#include "station/ConsultasReservaSequencia.h"
#include "station/RegrasLeitura.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace Consultas;

namespace {

struct Animal {
    TRegistroAbate reg;
    TParametros par;
    TOperacao op;
    TSiglaRastreabilidade siglas;
};

class ReservaSequencia : public ConsultasTest {
protected:
    void SetUp() override {
        ConsultasTest::SetUp();
        sim = std::make_unique<Simulador>(Simulador::credenciaisDemo());
        admin(QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_API SET URL = '%1' WHERE NOME = 'ECOTRACE'")
                  .arg(sim->url()));
    }

    // An animal of the lot read as the other station (tests/concorrencia) reads it.
    Animal animal(double lote, const QString& tag, bool porLote) {
        Animal a;
        a.par = parametrosDemo();
        a.par.buscaSequenciaRastreabilidade = porLote ? 1 : 0;
        CopiarLote(a.reg, *Q_RecarregarLote(lote));
        CarregarSiglasRastreabilidade(a.siglas, lote);
        CarregarValidacaoMotivos(a.reg);
        a.op.selecionouLoteAbate = true;
        AplicarDocumento(a.reg, Q_VerificaDia(lote, tag));
        a.reg.numeroBrinco = tag;
        a.reg.sexo.value = a.reg.DIA.sexo.value.value_or(QStringLiteral("M"));
        a.reg.raca = a.reg.DIA.Raca;
        a.reg.especie.idEspecieGado = 1;
        a.op.leuBrinco = true;
        return a;
    }
    ResultadoConfirmacao confirmar(Animal& a, const Correlacionar& gancho = {},
                                   const std::function<bool()>& servicoPodeTer = {}) {
        return GravarConfirmacao(a.reg, a.par, a.op, a.siglas, hoje, {}, gancho, servicoPodeTer);
    }

    // The other station: its own process and connection, one animal, the real service call.
    std::unique_ptr<QProcess> outraEstacao(double lote, bool porLote, const QString& tag) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PCR_SETTINGS", settingsFile);
        env.insert("PCR_CONEXAO", fresh->connectionText());
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(PCR_BINARY_DIR "/tests/station_worker"),
                 {QString::number(lote), porLote ? "lote" : "global", tag});
        return p;
    }
    // Its line ("GRAVADO tag sequence id", "REPETIDO tag sequence", "FALHA …"), or "" when it did
    // not finish in time.
    static QString fim(QProcess& p, int ms = 30000) {
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished(5000);
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // Waits (bounded) until one of this plant's sessions waits on a lock.
    bool alguemEsperaLock() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            if (contar("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
                       "current_database()") > 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    int reservas(const QString& onde = QStringLiteral("1 = 1")) {
        return contar("SELECT COUNT(*) FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE WHERE " + onde);
    }
    QString sequenciasDoDia() {
        return valor("SELECT string_agg(CAST(SEQUENCIA_ABATE AS TEXT), ' ' ORDER BY SEQUENCIA_ABATE) FROM "
                     "VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = CURRENT_DATE AND CODIGO_EMPRESA = 1")
            .toString();
    }

    std::unique_ptr<Simulador> sim;
};

struct CasoOutraEstacao {
    const char* nome;
    bool porLote;
    double loteOutra;
    const char* tagOutra;
};

class OutraEstacaoNaoEspera : public ReservaSequencia,
                              public ::testing::WithParamInterface<CasoOutraEstacao> {};

// While this station's service call is open, a station on another lot, or on the same lot with
// another animal, registers without waiting for it, under the next number.
TEST_P(OutraEstacaoNaoEspera, EnquantoOServicoDeOutraEstacaoNaoResponde) {
    const CasoOutraEstacao c = GetParam();
    Animal a = animal(3, "NR", c.porLote);
    QString linha;
    qint64 ms = -1;
    const ResultadoConfirmacao r = confirmar(a, [&]() -> Nullable<QString> {
        QElapsedTimer t;
        t.start();
        auto p = outraEstacao(c.loteOutra, c.porLote, c.tagOutra);
        linha = fim(*p);
        ms = t.elapsed();
        return std::nullopt;
    });
    ASSERT_EQ(r.situacao, ResultadoConfirmacao::Gravado) << r.mensagemTecnica.toStdString();
    ASSERT_TRUE(linha.startsWith("GRAVADO "))
        << "the other station waited or failed: " << linha.toStdString();
    EXPECT_LT(ms, 30000);
    const double seqOutra = linha.section(' ', 2, 2).toDouble();
    EXPECT_NE(seqOutra, *a.reg.sequenciaAbate);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = "
                                    "CURRENT_DATE AND SEQUENCIA_ABATE IN (%1, %2)")
                         .arg(seqOutra)
                         .arg(*a.reg.sequenciaAbate)),
              2);
    EXPECT_EQ(reservas(), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, OutraEstacaoNaoEspera,
                         ::testing::Values(CasoOutraEstacao{"DiaOutroLote", false, 1, "105500123400066"},
                                           CasoOutraEstacao{"DiaMesmoLote", false, 3, "NR"},
                                           CasoOutraEstacao{"LoteOutroLote", true, 1, "105500123400066"},
                                           CasoOutraEstacao{"LoteMesmoLote", true, 3, "NR"}),
                         [](const auto& i) { return std::string(i.param.nome); });

// The same document at two stations at once: the second waits for the first one's key only, and
// then is told the document is registered (first one committed) or writes it (first one rolled
// back). Never two registrations, never a number left held.
TEST_F(ReservaSequencia, MesmoDocumentoEsperaSoPelaChaveDoPrimeiro) {
    const QString doc = QStringLiteral("105500123400058");
    for (const bool primeiroGrava : {true, false}) {
        SCOPED_TRACE(primeiroGrava ? "first commits" : "first rolls back");
        admin("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_DIA = 105");
        Animal a = animal(1, doc, false);
        std::unique_ptr<QProcess> outra;
        bool esperou = false;
        const ResultadoConfirmacao r = confirmar(a, [&]() -> Nullable<QString> {
            outra = outraEstacao(1, false, doc);
            esperou = alguemEsperaLock();
            if (primeiroGrava) return std::nullopt;
            return QStringLiteral("Animal recusado");
        });
        EXPECT_TRUE(esperou);
        const QString linha = fim(*outra);
        if (primeiroGrava) {
            ASSERT_EQ(r.situacao, ResultadoConfirmacao::Gravado) << r.mensagemTecnica.toStdString();
            EXPECT_EQ(linha,
                      QStringLiteral("REPETIDO %1 %2")
                          .arg(doc, Regras::TextoSequencia(*a.reg.sequenciaAbate).rightJustified(3, '0')));
        } else {
            EXPECT_EQ(r.situacao, ResultadoConfirmacao::Falha);
            EXPECT_TRUE(linha.startsWith("GRAVADO " + doc + " ")) << linha.toStdString();
        }
        EXPECT_EQ(contar("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_DIA = 105"), 1);
        EXPECT_EQ(reservas("ID_REGISTRO_ABATE IS NOT NULL"), 0);
    }
}

// A registration that rolls back while another station drew the number after its own: its number
// is the next one drawn, so the day's numbers stay one unbroken run, and no reservation is left.
TEST_F(ReservaSequencia, RegistroDesfeitoDeixaONumeroParaOProximo) {
    const QString antes = sequenciasDoDia(); // the demo's "1 2"
    Animal a = animal(3, "NR", false);
    QString linha;
    const ResultadoConfirmacao r = confirmar(a, [&]() -> Nullable<QString> {
        auto p = outraEstacao(1, false, "105500123400066");
        linha = fim(*p);
        return QStringLiteral("Serviço indisponível");
    });
    EXPECT_EQ(r.situacao, ResultadoConfirmacao::Falha);
    EXPECT_TRUE(r.falhaCorrelacionamento);
    const double desfeita = *a.reg.sequenciaAbate;
    ASSERT_TRUE(linha.startsWith("GRAVADO ")) << linha.toStdString();
    EXPECT_EQ(linha.section(' ', 2, 2).toDouble(), desfeita + 1);
    EXPECT_EQ(reservas("ID_REGISTRO_ABATE IS NOT NULL"), 0);

    // The same animal again: its old number.
    ASSERT_EQ(confirmar(a).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_EQ(*a.reg.sequenciaAbate, desfeita);
    EXPECT_EQ(sequenciasDoDia(), antes + QStringLiteral(" %1 %2").arg(desfeita).arg(desfeita + 1));
    EXPECT_EQ(reservas(), 0);
}

// A station that stops between the two steps (its number drawn and committed, its registration
// never written): the next animal is not held up by it, and once the reservation is abandoned long
// enough a later draw takes the number, so no gap stays.
TEST_F(ReservaSequencia, EstacaoQueCaiEntreOsPassosNaoTravaOProximo) {
    Animal caiu = animal(3, "NR", false);
    caiu.reg.idRegistroAbate = ProximoValorSequence(QStringLiteral("VORTA_PEC.SQ_REGISTRO_ABATE"));
    ASSERT_EQ(ReservarSequenciaAbate(caiu.reg, caiu.par, hoje), SituacaoReserva::Reservada);
    const double perdido = *caiu.reg.sequenciaAbate;

    Animal b = animal(3, "NR", false);
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(confirmar(b).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(*b.reg.sequenciaAbate, perdido + 1);

    admin("UPDATE VORTA_PEC.RESERVA_SEQUENCIA_ABATE SET DATA_RESERVA = LOCALTIMESTAMP(0) - INTERVAL '2 "
          "minutes'");
    Animal c = animal(3, "NR", false);
    ASSERT_EQ(confirmar(c).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_EQ(*c.reg.sequenciaAbate, perdido);
    EXPECT_EQ(reservas(), 0);
    // The station that stopped, back: its number is someone else's now, it draws again.
    caiu.reg.idRegistroAbate = ProximoValorSequence(QStringLiteral("VORTA_PEC.SQ_REGISTRO_ABATE"));
    ASSERT_EQ(confirmar(caiu).situacao, ResultadoConfirmacao::Gravado);
    EXPECT_EQ(*caiu.reg.sequenciaAbate, perdido + 2);
}

// The connection dropped inside the registration's transaction. Before the service took the
// correlation the number is given back at once; after it (the commit lost), it stays held for the
// registration written again under it, and the next animal goes on with the number after it.
TEST_F(ReservaSequencia, ConexaoCaiDentroDaTransacao) {
    for (const bool servicoTem : {false, true}) {
        SCOPED_TRACE(servicoTem ? "service took it" : "service refused");
        admin("DELETE FROM VORTA_PEC.RESERVA_SEQUENCIA_ABATE");
        Animal a = animal(3, "NR", false);
        const ResultadoConfirmacao r = confirmar(
            a,
            [&]() -> Nullable<QString> {
                Query q(DBXConnection(), QStringLiteral("SELECT pg_backend_pid() AS PID FROM DUAL"));
                q.exec();
                admin(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(qint64(q.number("PID"))));
                if (servicoTem) return std::nullopt;
                return QStringLiteral("Animal recusado");
            },
            [] { return false; });
        EXPECT_EQ(r.situacao, ResultadoConfirmacao::Falha);
        const double seq = *a.reg.sequenciaAbate;
        EXPECT_EQ(reservas("ID_REGISTRO_ABATE IS NOT NULL"), servicoTem ? 1 : 0);

        Animal b = animal(3, "NR", false);
        ASSERT_EQ(confirmar(b).situacao, ResultadoConfirmacao::Gravado);
        EXPECT_EQ(*b.reg.sequenciaAbate, servicoTem ? seq + 1 : seq);
        // The lost registration written again takes its own reservation with it.
        if (servicoTem) {
            RegistroPerdido p;
            p.idRegistroAbate = *a.reg.idRegistroAbate;
            p.idLoteAbate = 3;
            p.sequenciaAbate = seq;
            p.dataAbate = hoje;
            p.valores = r.valores;
            EXPECT_EQ(RefazerRegistroPerdido(p, a.par).situacao, SituacaoRefeito::Gravado);
        }
        EXPECT_EQ(reservas(), 0);
    }
}

} // namespace
