#pragma once
// Fixture of the station statement tests: the demo plant (company 1, today's schedule of lots
// 101–104, two animals of lot 101 registered) and helpers to add rows as the superuser.
#include "TestDb.h"
#include "shared/RotinasGerais.h"
#include "station/Registros.h"

#include <QDate>
#include <QString>

class ConsultasTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        hoje = DataHoraServidor().date();
    }
    void admin(const QString& sql) { fresh->admin(sql); }
    QVariant valor(const QString& sql) { return fresh->adminValue(sql); }
    int contar(const QString& sql) { return valor(sql).toInt(); }

    // A registration made earlier on the line (diasAtras days before today).
    void registrar(int lote, int sequencia, const QString& brinco = QString(), int empresa = 1,
                   int diasAtras = 0, const QString& extra = QString(),
                   const QString& valorExtra = QString()) {
        admin(
            QStringLiteral("INSERT INTO VORTA_PEC.REGISTRO_ABATE (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
                           "SEQUENCIA_ABATE, NUMERO_BRINCO%1) VALUES (CURRENT_DATE - %2, %3, %4, %5, %6%7)")
                .arg(extra.isEmpty() ? QString() : ", " + extra)
                .arg(diasAtras)
                .arg(empresa)
                .arg(lote)
                .arg(sequencia)
                .arg(brinco.isNull() ? QStringLiteral("NULL") : "'" + brinco + "'")
                .arg(valorExtra.isEmpty() ? QString() : ", " + valorExtra));
    }

    // Station parameters of the demo's company 1 (label method, point 1, automatic mode).
    static TParametros parametrosDemo() {
        TParametros p;
        p.defaultCompany = 1;
        p.pontoLeituraCracha = 1;
        p.metodoIdentificaAnimalAbate = QStringLiteral("E");
        p.modoDesclassificacaoRastreab = 2;
        p.utilizaSeqLoteAutomatica = 0;
        p.buscaSequenciaRastreabilidade = 0;
        p.tipo_sequencia_abate = QStringLiteral("E");
        p.tolerancia_mes = 2;
        p.utiliza_tolerancia_descl_idade = 1;
        p.ponto_desclass_cronologia = QStringLiteral("CAL");
        p.informa_genero_primeiro_ponto = 1;
        p.informar_veiculo_ponto1 = 1;
        p.NaoAlteraClassifPontoAnt = 1;
        return p;
    }

    QDate hoje;
};
