// Parts of the station that arrive with the operator dialogue; until then they
// say so on the technical message line instead of pretending to work.
#include "station/U_PontoControleRastreabilidade1.h"

#include "module/Database.h"
#include "module/U_Global_Library.h"

#include <QLineEdit>

void TF_PontoControleRastreabilidade1::AcionarAtalho() {
    indisponivel(QStringLiteral("Diálogo do operador"));
}

void TF_PontoControleRastreabilidade1::ConfigurarQuadroSequencias() {
    int base = width();
    if (pnlSequenciaGerada->isVisibleTo(this)) base -= pnlSequenciaGerada->width();
    if (Parametros.exibi_quadro_sequencia_gerada && *Parametros.exibi_quadro_sequencia_gerada == 1) {
        pnlSequenciaGerada->show();
        setFixedWidth(base + pnlSequenciaGerada->width());
        AtualizarSequenciasGeradas();
    } else {
        pnlSequenciaGerada->hide();
        setFixedWidth(base);
    }
}

void TF_PontoControleRastreabilidade1::AtualizarSequenciasGeradas() {
    if (!pnlSequenciaGerada->isVisibleTo(this)) return;
    indisponivel(QStringLiteral("Sequências geradas"));
}

void TF_PontoControleRastreabilidade1::CarregarGeneros() {
    if (!Parametros.informa_genero_primeiro_ponto || *Parametros.informa_genero_primeiro_ponto != 1) return;
    pnlGeneroContainer->show();
}

void TF_PontoControleRastreabilidade1::carregarPeriferico() {
    // Device row of the workstation: only what the station reads.
    parametroPeriferico = {};
    Query q(DBXConnection(),
            QStringLiteral("SELECT TIPO_LEITOR, TIPO_LEITOR_2, ATIVA_LEITOR_2, TERMINAL_SEM_PORTA_SERIAL\n"
                           "  FROM VORTA_PCP.PARAMETRO_BALANCA\n"
                           " WHERE ESTACAO = :nomeEstacao AND CODIGO_EMPRESA = :codigoEmpresa"));
    q.bind("nomeEstacao", Parametros.estacao.value_or(QString()));
    q.bind("codigoEmpresa", int(empresa()));
    q.exec();
    if (q.isEmpty()) return;
    parametroPeriferico.Parametrizado = true;
    parametroPeriferico.TipoLeitor = q.text("TIPO_LEITOR");
    parametroPeriferico.TipoLeitor2 = q.text("TIPO_LEITOR_2");
    parametroPeriferico.AtivaLeitor2 = int(q.asInt("ATIVA_LEITOR_2").value_or(0));
    parametroPeriferico.TerminalSemPortaSerial = int(q.asInt("TERMINAL_SEM_PORTA_SERIAL").value_or(0));
}

void TF_PontoControleRastreabilidade1::AbrirLeitorCodigoBarras() {
    indisponivel(QStringLiteral("Leitor CodBar"));
}
void TF_PontoControleRastreabilidade1::AbrirLeitorRFID() {
    indisponivel(QStringLiteral("Leitor RFID"));
}
void TF_PontoControleRastreabilidade1::FecharLeitorCodigoBarras() {}
void TF_PontoControleRastreabilidade1::FecharLeitorRFID() {}
void TF_PontoControleRastreabilidade1::abrirGraficosImpressora() {}
