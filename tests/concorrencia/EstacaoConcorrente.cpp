// One station of the line as its own process, with its own connection: it identifies each tag of
// its list in the lot and confirms it as the screen does, the correlation going to whatever
// service the plant's ECOTRACE row names. One line per tag on standard output:
//   GRAVADO <tag> <sequence> <registration id>
//   REPETIDO <tag> <sequence of the earlier registration>
//   FALHA <tag> <technical message>
//
//   station_worker <lot id> <lote|global> <tag>...
//   station_worker envio
// The second form is a station's sender of pending correlations alone: it prints "ENVIANDO" once
// started and runs until it is killed (at most 60 s), so a test can kill a station mid-drain.
// Environment: PCR_SETTINGS (module settings), PCR_CONEXAO (the host's connection text).
#include "entry/Module.h"
#include "module/U_Global_Library.h"
#include "shared/RotinasGerais.h"
#include "station/ConsultasAtributos.h"
#include "station/ConsultasConfirmacao.h"
#include "station/ConsultasIdentificacao.h"
#include "station/ConsultasLote.h"
#include "station/RegrasLeitura.h"
#include "traceability/UContingenciaEcotrace.h"
#include "traceability/UCorrelacionamentoEcotrace.h"

#include <QThread>

#include <cstdio>

namespace {

TParametros parametros(bool porLote) {
    TParametros p;
    p.defaultCompany = 1;
    p.pontoLeituraCracha = 1;
    p.metodoIdentificaAnimalAbate = QStringLiteral("E");
    p.modoDesclassificacaoRastreab = 2;
    p.utilizaSeqLoteAutomatica = 0;
    p.buscaSequenciaRastreabilidade = porLote ? 1 : 0;
    p.tipo_sequencia_abate = QStringLiteral("E");
    return p;
}

// The identification steps of ValidarBrinco that the registration needs.
void identificar(TRegistroAbate& reg, TOperacao& op, const TSiglaRastreabilidade& siglas,
                 const QString& tag) {
    Consultas::AplicarDocumento(reg, Consultas::Q_VerificaDia(*reg.idLoteAbate, tag));
    reg.numeroBrinco = tag;
    reg.sexo.value = reg.DIA.sexo.value.value_or(QStringLiteral("M"));
    reg.raca = reg.DIA.Raca;
    // Gender 1, as the demo stations pick it: the correlation's query joins the registration's
    // gender, and without one it sends an empty lot and sequence.
    reg.especie.idEspecieGado = 1;
    if (!reg.DIA.idDIA && !Regras::EhMarcador(tag, siglas))
        for (TAnomaliaItem* i :
             {&reg.anomalias.DIA, &reg.anomalias.sexo, &reg.anomalias.idade, &reg.anomalias.raca})
            i->desclassificado = true;
    op.leuBrinco = true;
}

void linha(const QString& t) {
    std::printf("%s\n", t.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int envio() {
    Module::load();
    Module::DBSyncXE(qgetenv("PCR_CONEXAO"));
    TEnvioPendentesEcotrace envio(TEnvioPendentesEcotrace::ConfiguracaoDaSessao());
    envio.Inicia();
    linha(QStringLiteral("ENVIANDO"));
    for (int i = 0; i < 600; ++i)
        QThread::msleep(100);
    envio.Para();
    Module::LibExit();
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && QByteArray(argv[1]) == "envio") {
        try {
            return envio();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: station_worker <lot id> <lote|global> <tag>...\n");
        return 2;
    }
    try {
        Module::load();
        Module::DBSyncXE(qgetenv("PCR_CONEXAO"));
        const double lote = QString::fromLocal8Bit(argv[1]).toDouble();
        const TParametros par = parametros(QString::fromLocal8Bit(argv[2]) == QLatin1String("lote"));
        const QDate hoje = DataHoraServidor().date();
        for (int i = 3; i < argc; ++i) {
            const QString tag = QString::fromLocal8Bit(argv[i]);
            TRegistroAbate reg;
            TOperacao op;
            TSiglaRastreabilidade siglas;
            Consultas::CopiarLote(reg, *Consultas::Q_RecarregarLote(lote));
            Consultas::CarregarSiglasRastreabilidade(siglas, lote);
            Consultas::CarregarValidacaoMotivos(reg);
            op.selecionouLoteAbate = true;
            identificar(reg, op, siglas, tag);
            int loteCorrelacionamento = 0;
            const Consultas::Correlacionar correlacionar = [&]() -> Nullable<QString> {
                const TResultadoCorrelacionamento c =
                    CorrelacionaRegistroEcotrace(DBXConnection(), 1, lote, reg.idRegistroAbate.value_or(0),
                                                 int(reg.sequenciaLote.value_or(0)), loteCorrelacionamento);
                if (c.sucesso) return std::nullopt;
                return c.mensagem;
            };
            const Consultas::ResultadoConfirmacao r =
                Consultas::GravarConfirmacao(reg, par, op, siglas, hoje, {}, correlacionar);
            switch (r.situacao) {
            case Consultas::ResultadoConfirmacao::Gravado:
                linha(QStringLiteral("GRAVADO %1 %2 %3")
                          .arg(tag, Regras::TextoSequencia(reg.sequenciaAbate.value_or(0)),
                               Regras::TextoSequencia(reg.idRegistroAbate.value_or(0))));
                break;
            case Consultas::ResultadoConfirmacao::Repetido:
                linha(QStringLiteral("REPETIDO %1 %2").arg(tag, r.sequenciaRepetida));
                break;
            case Consultas::ResultadoConfirmacao::Falha:
                linha(QStringLiteral("FALHA %1 %2").arg(tag, r.mensagemTecnica.simplified()));
                break;
            }
        }
        Module::LibExit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
