#include "shared/U_ParametrizacaoPeriferico.h"

#include "module/Database.h"
#include "module/Falhas.h"
#include "module/U_Global_Library.h"
#include "platform/Plataforma.h"
#include "shared/ComDataPacket.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

namespace {
const QString kTituloAviso = QStringLiteral(".:: Advertência ::.");
const QString kArquivoPorta = QStringLiteral("PORT.INI");

QString avisoPortaIndisponivel(const QString& porta) {
    return QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
           QStringLiteral("\" não existe ou está indisponível.");
}

AvisoPeriferico& avisoInstalado() {
    static AvisoPeriferico a;
    return a;
}

void avisar(const QString& texto, const QString& titulo) {
    if (avisoInstalado())
        avisoInstalado()(texto, titulo);
    else
        qWarning("%s", qPrintable(texto));
}

void avisoDispositivoDesconhecido() {
    avisar(QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!"),
           kTituloAviso);
}

// One row, looked up by upper-cased column name.
class Linha {
public:
    explicit Linha(const QVariantMap& m) {
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            cols.insert(it.key().toUpper(), it.value());
    }
    QVariant valor(const char* coluna) const { return cols.value(QString::fromLatin1(coluna).toUpper()); }
    QString texto(const char* c) const {
        const QVariant v = valor(c);
        return v.isNull() ? QString() : v.toString();
    }
    QString maiusculo(const char* c) const { return texto(c).toUpper(); }
    QString primeiroCaracter(const char* c) const { return texto(c).left(1); }
    double real(const char* c) const {
        const QVariant v = valor(c);
        if (v.isNull()) return 0;
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0;
    }
    // A 32-bit whole number; values beyond its range are held at its limits.
    qint32 inteiro(const char* c) const {
        const double d = std::round(real(c));
        if (d >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
        if (d <= double(std::numeric_limits<qint32>::min())) return std::numeric_limits<qint32>::min();
        return qint32(d);
    }
    bool um(const char* c) const { return real(c) == 1.0; }
    TParidadePeriferico paridade(const char* c) const { return ParidadeDeTexto(texto(c)); }
    TControleFluxo fluxo(const char* c) const { return ControleFluxoDeTexto(texto(c)); }

private:
    QVariantMap cols;
};

QString arquivoNaPasta(const QString& pasta, const QString& arquivo) {
    return pasta.endsWith('/') ? pasta + arquivo : pasta + '/' + arquivo;
}
} // namespace

QString RotinasBalancaSql::parametroBalanca() {
    return QStringLiteral("/*RotinasBalanca*/\n"
                          "SELECT *\n"
                          "  FROM VORTA_PCP.PARAMETRO_BALANCA\n"
                          " WHERE ESTACAO = :nomeEstacao\n"
                          "   AND CODIGO_EMPRESA = :codigoEmpresa");
}

TParidadePeriferico ParidadeDeTexto(const QString& texto) {
    const QString t = texto.toUpper();
    if (t == QLatin1String("NENHUM")) return ppNenhum;
    if (t == QLatin1String("PAR")) return ppPar;
    if (t == QStringLiteral("ÍMPAR")) return ppImpar;
    if (t == QLatin1String("MARCA")) return ppMarca;
    return ppEspaco;
}

TControleFluxo ControleFluxoDeTexto(const QString& texto) {
    const QString t = texto.toUpper();
    if (t == QLatin1String("HARDWARE")) return cfHardware;
    if (t == QLatin1String("SOFTWARE")) return cfSoftware;
    return cfNenhum;
}

TParametrizacaoPeriferico ParametrizacaoPerifericoDaLinha(const QVariantMap& m) {
    const Linha l(m);
    TParametrizacaoPeriferico r;
    r.Parametrizado = true;
    r.ArmazenaBuffer = l.um("ARMAZENA_BUFFER");
    r.Balanca = l.maiusculo("BALANCA");
    r.PortaComunicacao = l.maiusculo("PORTA");
    r.TempoEspera = l.inteiro("SLEEP");
    r.CaracterEstab = l.primeiroCaracter("CARACTER_ESTAB");
    r.CaracterOsc = l.primeiroCaracter("CARACTER_ZERADA");
    r.MascaraStringPeso = l.texto("MASCARA_STRING_PESO");
    r.UtilizaEstabilizacaoBalanca = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = l.inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    r.TamanhoString = l.inteiro("TAMANHO_STRING");
    r.NumeroDecimais = l.inteiro("NUMERO_DECIMAIS");
    r.CaracterInicio = l.inteiro("INICIO_STRING");
    r.CaracterFim = l.inteiro("FIM_STRING");
    r.PosicoesInicioPeso = l.inteiro("POSICOES_PESO");
    r.PosicoesInicioEstab = l.inteiro("POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = l.inteiro("QUANTIDADE_VERIFICACAO_PESO");
    r.VariacaoVerificacaoPeso = l.inteiro("VARIACAO_VERIFICACAO_PESO");
    r.BitsSegundos = l.inteiro("BITS_SEGUNDOS");
    r.BitsDados = l.inteiro("BITS_DADOS");
    r.BitsParada = l.real("BITS_PARADA");
    r.Paridade = l.paridade("PARIDADE");
    r.ControleFluxo = l.fluxo("CONTROLE_FLUXO");
    r.PortaComunicacaoLeitor = l.maiusculo("PORTA_LEITOR");
    r.TipoLeitor = l.texto("TIPO_LEITOR");
    r.StringInicioLeitor = l.texto("STRING_INICIO_LEITOR");
    r.StringFimLeitor = l.texto("STRING_FIM_LEITOR");
    r.BitsSegundosLeitor = l.inteiro("BITS_SEGUNDOS_LEITOR");
    r.BitsDadosLeitor = l.inteiro("BITS_DADOS_LEITOR");
    r.BitsParadaLeitor = l.real("BITS_PARADA_LEITOR");
    r.ParidadeLeitor = l.paridade("PARIDADE_LEITOR");
    r.ControleFluxoLeitor = l.fluxo("CONTROLE_FLUXO_LEITOR");
    r.EnviarFeedBackLeitorSerial = l.inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    r.AtivaLeitor2 = l.inteiro("ATIVA_LEITOR_2");
    r.PortaComunicacaoLeitor2 = l.maiusculo("PORTA_LEITOR_2");
    r.TipoLeitor2 = l.texto("TIPO_LEITOR_2");
    r.StringInicioLeitor2 = l.texto("STRING_INICIO_LEITOR_2");
    r.StringFimLeitor2 = l.texto("STRING_FIM_LEITOR_2");
    r.BitsSegundosLeitor2 = l.inteiro("BITS_SEGUNDOS_LEITOR_2");
    r.BitsDadosLeitor2 = l.inteiro("BITS_DADOS_LEITOR_2");
    r.BitsParadaLeitor2 = l.real("BITS_PARADA_LEITOR_2");
    r.ParidadeLeitor2 = l.paridade("PARIDADE_LEITOR_2");
    r.ControleFluxoLeitor2 = l.fluxo("CONTROLE_FLUXO_LEITOR_2");
    r.EnviarFeedBackLeitorSerial2 = l.inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");
    r.PortaComunicacaoLeitorPH = l.maiusculo("PORTA_LEITOR_PH");
    r.TipoLeitorPH = l.texto("TIPO_LEITOR_PH");
    r.BitsSegundosLeitorPH = l.inteiro("BITS_SEGUNDOS_LEITOR_PH");
    r.BitsDadosLeitorPH = l.inteiro("BITS_DADOS_LEITOR_PH");
    r.BitsParadaLeitorPH = l.real("BITS_PARADA_LEITOR_PH");
    r.ParidadeLeitorPH = l.paridade("PARIDADE_LEITOR_PH");
    r.ControleFluxoLeitorPH = l.fluxo("CONTROLE_FLUXO_LEITOR_PH");
    r.TerminalPossuiLeitorPH = l.inteiro("UTILIZA_LEITOR_PH");
    r.StringInicioLeitorPH = l.texto("STRING_INICIO_LEITOR_PH");
    r.StringFimLeitorPH = l.texto("STRING_FIM_LEITOR_PH");
    r.TamanhoMedicaoPH = l.inteiro("TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = l.inteiro("POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = l.inteiro("NUMERO_DECIMAIS_MEDICAO_PH");
    r.UsaSpoolImpressaoEtiqueta = l.um("USA_SPOOL_IMPRESSAO_ETIQUETA");
    r.TerminalSemPortaSerial = l.inteiro("TERMINAL_SEM_PORTA_SERIAL");
    r.terminalDIF = l.inteiro("TERMINAL_DIF");
    return r;
}

TParametrizacaoPeriferico CarregaParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao) {
    Query q(DBXConnection(), RotinasBalancaSql::parametroBalanca());
    q.bind(QStringLiteral("nomeEstacao"), nomeEstacao);
    q.bind(QStringLiteral("codigoEmpresa"), codigoEmpresa);
    q.exec();
    if (q.isEmpty()) return TParametrizacaoPeriferico();
    QVariantMap linha;
    for (int i = 0; i < q.fieldCount(); ++i)
        linha.insert(q.fieldNames().at(i), q.value(i));
    return ParametrizacaoPerifericoDaLinha(linha);
}

bool VelocidadeLeitorValida(int v) {
    return v == 2400 || v == 4800 || v == 9600 || v == 14400 || v == 19200 || v == 38400;
}

bool BitsDadosLeitorValidos(int b) {
    return b >= 5 && b <= 8;
}

ComPort::StopBits BitsParadaDaPorta(double b) {
    if (b == 1.0) return ComPort::StopBits::One;
    if (b == 1.5) return ComPort::StopBits::OneAndHalf;
    return ComPort::StopBits::Two;
}

ComPort::Parity ParidadeDaPorta(TParidadePeriferico p) {
    switch (p) {
    case ppNenhum:
        return ComPort::Parity::None;
    case ppPar:
        return ComPort::Parity::Even;
    case ppImpar:
        return ComPort::Parity::Odd;
    case ppMarca:
        return ComPort::Parity::Mark;
    case ppEspaco:
        return ComPort::Parity::Space;
    }
    return ComPort::Parity::None;
}

ComPort::FlowControl ControleFluxoDaPorta(TControleFluxo c) {
    switch (c) {
    case cfNenhum:
        return ComPort::FlowControl::None;
    case cfHardware:
        return ComPort::FlowControl::Hardware;
    case cfSoftware:
        return ComPort::FlowControl::Software;
    }
    return ComPort::FlowControl::None;
}

void AplicaConfiguracaoLeitor(ComPort& porta, const QString& nomePorta, int bitsSegundos, int bitsDados,
                              double bitsParada, TParidadePeriferico paridade, TControleFluxo controleFluxo) {
    porta.setPort(nomePorta);
    if (VelocidadeLeitorValida(bitsSegundos)) porta.setBaudRate(bitsSegundos);
    if (BitsDadosLeitorValidos(bitsDados)) porta.setDataBits(bitsDados);
    porta.setStopBits(BitsParadaDaPorta(bitsParada));
    porta.setParity(ParidadeDaPorta(paridade));
    porta.setFlowControl(ControleFluxoDaPorta(controleFluxo));
}

bool AbrePortaLeitor(ComPort* porta, ComDataPacket* pacote, const TParametrizacaoPeriferico& s) {
    const QString pasta = PastaConfiguracaoPorta();
    FechaPorta(porta);
    if (!porta) {
        avisoDispositivoDesconhecido();
        return false;
    }
    QString nome;
    if (s.Parametrizado) {
        nome = s.PortaComunicacaoLeitor;
    } else {
        porta->loadSettings(pasta + kArquivoPorta);
        nome = porta->port();
    }
    if (!PortaDisponivel(nome)) {
        avisar(avisoPortaIndisponivel(nome), kTituloAviso);
        return false;
    }
    try {
        if (s.Parametrizado)
            AplicaConfiguracaoLeitor(*porta, s.PortaComunicacaoLeitor, s.BitsSegundosLeitor,
                                     s.BitsDadosLeitor, s.BitsParadaLeitor, s.ParidadeLeitor,
                                     s.ControleFluxoLeitor);
        if (!pacote) throw EComPort(QStringLiteral("Pacote de dados não informado."));
        pacote->setComPort(porta);
        pacote->setStartString(s.StringInicioLeitor);
        pacote->setStopString(s.StringFimLeitor);
        porta->open();
        porta->clearBuffer(true, true);
        return true;
    } catch (const std::exception& e) {
        // Reader 1 stays closed without a warning of its own (its LED shows it).
        ErroIgnorado("AbrePortaLeitor", e);
        porta->close();
        return false;
    }
}

bool AbrePortaLeitor2(ComPort* porta, ComDataPacket* pacote, const TParametrizacaoPeriferico& s) {
    const QString pasta = PastaConfiguracaoPorta();
    FechaPorta(porta);
    if (!porta) {
        avisoDispositivoDesconhecido();
        return false;
    }
    if (!s.Parametrizado) porta->loadSettings(pasta + kArquivoPorta);
    try {
        if (s.Parametrizado)
            AplicaConfiguracaoLeitor(*porta, s.PortaComunicacaoLeitor2, s.BitsSegundosLeitor2,
                                     s.BitsDadosLeitor2, s.BitsParadaLeitor2, s.ParidadeLeitor2,
                                     s.ControleFluxoLeitor2);
        if (!pacote) throw EComPort(QStringLiteral("Pacote de dados não informado."));
        pacote->setComPort(porta);
        // Empty texts keep the packet's own.
        if (!s.StringInicioLeitor2.isEmpty()) pacote->setStartString(s.StringInicioLeitor2);
        if (!s.StringFimLeitor2.isEmpty()) pacote->setStopString(s.StringFimLeitor2);
        porta->open();
        porta->clearBuffer(true, true);
        return true;
    } catch (const std::exception& e) {
        ErroIgnorado("AbrePortaLeitor2", e);
        porta->close();
        avisar(avisoPortaIndisponivel(s.PortaComunicacaoLeitor2), kTituloAviso);
        return false;
    }
}

void DefinirAvisoPeriferico(AvisoPeriferico aviso) {
    avisoInstalado() = std::move(aviso);
}

void FechaPorta(ComPort* porta) {
    if (!porta || !porta->connected()) return;
    GravaConfiguracaoPorta(porta, QString(), kArquivoPorta);
    // Closing goes on when the buffers cannot be emptied.
    try {
        porta->clearBuffer(true, true);
    } catch (const std::exception& e) {
        ErroIgnorado("FechaPorta", e);
    }
    porta->close();
}

void GravaConfiguracaoPorta(ComPort* porta, const QString& pasta, const QString& arquivo) {
    if (!porta) return;
    try {
        const QString p = pasta.trimmed().isEmpty() ? PastaConfiguracaoPorta() : pasta;
        porta->storeSettings(arquivoNaPasta(p, arquivo));
    } catch (const std::exception& e) {
        // The port keeps working; only its settings are not kept for next time.
        ErroIgnorado("GravaConfiguracaoPorta", e);
    }
}

bool PortaDisponivel(const QString& porta) {
    return Plataforma::portaSerialLivre(ComPort::resolveDevice(porta));
}

QString PastaConfiguracaoPorta() {
    // The temporary folder as a 260-character path buffer would hold it.
    const QString tmp = QDir::tempPath();
    QString pasta;
    if (tmp.isEmpty() || tmp.size() + 1 > 260)
        pasta = Plataforma::pastaTemporariaReserva();
    else
        pasta = (tmp.endsWith('/') ? tmp : tmp + '/') + QStringLiteral("KERVALDO/");
    QDir().mkpath(pasta);
    return pasta;
}
