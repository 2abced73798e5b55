#pragma once
#include "shared/ComPort.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class ComDataPacket;

// Device settings of one workstation: scale, serial barcode reader (reader 1),
// serial RFID reader (reader 2), pH reader, label printer.

enum TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum TControleFluxo { cfNenhum, cfHardware, cfSoftware };

struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    QString Balanca;
    QString PortaComunicacao;
    qint32 TempoEspera = 0;
    QString CaracterEstab;
    QString CaracterOsc;
    QString MascaraStringPeso;
    qint32 UtilizaEstabilizacaoBalanca = 1;
    qint32 UtilizaEstabilizacaoBalancao = 1;
    qint32 TamanhoString = 0;
    qint32 NumeroDecimais = 0;
    qint32 CaracterInicio = 0;
    qint32 CaracterFim = 0;
    qint32 PosicoesInicioPeso = 0;
    qint32 PosicoesInicioEstab = 0;
    qint32 QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    qint32 BitsSegundos = 0;
    qint32 BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = ppNenhum;
    TControleFluxo ControleFluxo = cfNenhum;
    QString PortaComunicacaoLeitor;
    QString TipoLeitor;
    QString StringInicioLeitor;
    QString StringFimLeitor;
    qint32 BitsSegundosLeitor = 0;
    qint32 BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = ppNenhum;
    TControleFluxo ControleFluxoLeitor = cfNenhum;
    qint32 EnviarFeedBackLeitorSerial = 0;
    qint32 AtivaLeitor2 = 0;
    QString PortaComunicacaoLeitor2;
    QString TipoLeitor2;
    QString StringInicioLeitor2;
    QString StringFimLeitor2;
    qint32 BitsSegundosLeitor2 = 0;
    qint32 BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = cfNenhum;
    qint32 EnviarFeedBackLeitorSerial2 = 0;
    QString PortaComunicacaoLeitorPH;
    QString TipoLeitorPH;
    qint32 BitsSegundosLeitorPH = 0;
    qint32 BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = cfNenhum;
    qint32 TerminalPossuiLeitorPH = 0;
    QString StringInicioLeitorPH;
    QString StringFimLeitorPH;
    qint32 TamanhoMedicaoPH = 0;
    qint32 PosicaoInicioMedicaoPH = 0;
    qint32 NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    qint32 TerminalSemPortaSerial = 0;
    qint32 terminalDIF = 0;

    bool operator==(const TParametrizacaoPeriferico&) const = default;

    // The readers the station opens on its serial ports, decided here once.
    bool leitorCodigoBarrasSerial() const { return TipoLeitor == QLatin1String("S"); }
    bool leitorRFIDAtivo() const { return AtivaLeitor2 == 1; }
    bool leitorRFIDSerial() const { return TipoLeitor2 == QLatin1String("S") && leitorRFIDAtivo(); }
};

// The workstation's row of VORTA_PCP.PARAMETRO_BALANCA for the company; without
// a row, the reset record (Parametrizado false). Database errors propagate.
TParametrizacaoPeriferico CarregaParametrizacaoPeriferico(int codigoEmpresa, const QString& nomeEstacao);

// The record filled from one row (column names in any case; a null or missing
// column reads as an empty text or 0).
TParametrizacaoPeriferico ParametrizacaoPerifericoDaLinha(const QVariantMap& linha);
// Column text upper-cased: "NENHUM", "PAR", "ÍMPAR", "MARCA", else space parity.
TParidadePeriferico ParidadeDeTexto(const QString& texto);
// "NENHUM", "HARDWARE", "SOFTWARE", else none.
TControleFluxo ControleFluxoDeTexto(const QString& texto);

// Reader settings onto a port: speeds 2400, 4800, 9600, 14400, 19200, 38400 and
// data bits 5..8 are taken, other values leave the port's own; stop bits exactly
// 1 -> one, exactly 1.5 -> one and a half, anything else -> two.
bool VelocidadeLeitorValida(int bitsSegundos);
bool BitsDadosLeitorValidos(int bitsDados);
ComPort::StopBits BitsParadaDaPorta(double bitsParada);
ComPort::Parity ParidadeDaPorta(TParidadePeriferico p);
ComPort::FlowControl ControleFluxoDaPorta(TControleFluxo c);
void AplicaConfiguracaoLeitor(ComPort& porta, const QString& nomePorta, int bitsSegundos, int bitsDados,
                              double bitsParada, TParidadePeriferico paridade, TControleFluxo controleFluxo);

// Opens reader 1 / reader 2 on the port with the packet bound to it; true when
// the port is open. Failures show their warning (reader 1: only an unavailable
// port does) and leave the port closed.
bool AbrePortaLeitor(ComPort* porta, ComDataPacket* pacote, const TParametrizacaoPeriferico& s);
bool AbrePortaLeitor2(ComPort* porta, ComDataPacket* pacote, const TParametrizacaoPeriferico& s);
// An open port: stores its settings in PORT.INI, empties its buffers, closes it.
void FechaPorta(ComPort* porta);
// Stores the port's settings in pasta (blank: PastaConfiguracaoPorta) + arquivo; a failure is
// reported on the warning channel.
void GravaConfiguracaoPorta(ComPort* porta, const QString& pasta, const QString& arquivo);
// True when the device can be opened for reading and writing and no other
// program holds it (flock, serial lock file, exclusive mode).
bool PortaDisponivel(const QString& porta);
// The temporary folder + "KERVALDO/" ("/tmp/VORTA/" when there is none); created.
QString PastaConfiguracaoPorta();

// Warnings of the reader set-up (unavailable port, unknown device), with their title. The
// screens install the message box; without a handler they go to the warning channel.
using AvisoPeriferico = std::function<void(const QString& texto, const QString& titulo)>;
void DefinirAvisoPeriferico(AvisoPeriferico aviso);

namespace RotinasBalancaSql {
QString parametroBalanca();
}
