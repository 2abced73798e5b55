#pragma once
// What the dialogue-model and the screen tests share: a fresh demo plant seen from the demo
// workstation, the traceability service off unless a test turns it on (ligarServico), and the plant's rows
// the tests set and read.
#include "Simulador.h"
#include "TestDb.h"
#include "traceability/UCamposEcotrace.h"

#include <QVariant>
#include <memory>

class PlantaDemoTest : public DbTest {
protected:
    void SetUp() override {
        qputenv("ClientName", "DEMO-ESTACAO");
        DbTest::SetUp();
        fresh->admin(
            "UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE-DESLIGADO' WHERE NOME = 'ECOTRACE'");
    }
    void TearDown() override {
        DbTest::TearDown();
        if (!sim) return;
        sim.reset();
        LiberarTabelasJSON();
    }

    // The service on, answered by the simulator (with the demo plant's account).
    void ligarServico() {
        CriarTabelasJSON(); // as the module does at load
        sim = std::make_unique<Simulador>(Simulador::credenciaisDemo());
        fresh->admin(QStringLiteral("UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'ECOTRACE', URL = '%1' "
                                    "WHERE NOME = 'ECOTRACE-DESLIGADO'")
                         .arg(sim->url()));
    }
    std::unique_ptr<Simulador> sim;

    // Station parameters of the demo company and devices of the demo workstation.
    void parametro(const QString& coluna, const QString& valorSql) {
        fresh->admin(QStringLiteral("UPDATE VORTA_PEC.PARAMETROS SET %1 = %2 WHERE CODIGO_EMPRESA = 1")
                         .arg(coluna, valorSql));
    }
    void dispositivo(const QString& coluna, const QString& valorSql) {
        fresh->admin(
            QStringLiteral("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET %1 = %2 WHERE ESTACAO = 'DEMO-ESTACAO'")
                .arg(coluna, valorSql));
    }

    // --- what the database holds ---
    QVariant valor(const QString& sql) const { return fresh->adminValue(sql); }
    int contar(const QString& condicao) const {
        return valor(QStringLiteral("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE ") + condicao)
            .toInt();
    }
    // Registrations made elsewhere (another station, earlier in the day).
    void registrado(int lote, int sequencia, const QString& brinco,
                    const QString& idDia = QStringLiteral("NULL")) {
        fresh->admin(
            QStringLiteral("INSERT INTO VORTA_PEC.REGISTRO_ABATE (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
                           "SEQUENCIA_ABATE, NUMERO_BRINCO, ID_DIA, SEXO) VALUES (CURRENT_DATE, 1, %1, %2, "
                           "'%3', %4, 'M')")
                .arg(lote)
                .arg(sequencia)
                .arg(brinco, idDia));
    }
    // History rows of today's registration with that sequence, in motive order.
    QString historico(int sequencia) const {
        return valor(QStringLiteral("SELECT STRING_AGG(COALESCE(H.RESULTADO_CLASSIFICACAO, '-') || '/' || "
                                    "H.MOTIVO_DESCLASSIFICACAO || '/' || H.PONTO_CONTROLE, ',' ORDER BY "
                                    "H.MOTIVO_DESCLASSIFICACAO) FROM VORTA_PEC.HISTORICO_ANOMALIA H JOIN "
                                    "VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE "
                                    "WHERE R.DATA_ABATE = CURRENT_DATE AND R.SEQUENCIA_ABATE = %1")
                         .arg(sequencia))
            .toString();
    }
};
