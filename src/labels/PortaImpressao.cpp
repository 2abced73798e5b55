#include "labels/PortaImpressao.h"

#include "labels/DispositivosImpressora.h"
#include "labels/StatusImpressora.h"
#include "module/LogLocal.h"
#include "module/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

namespace PortaImpressao {

namespace {

FabricaDispositivo& fabrica() {
    static FabricaDispositivo f;
    return f;
}

FabricaImpressoraSistema& fabricaSistema() {
    static FabricaImpressoraSistema f;
    return f;
}

thread_local RegistroEnvios* registroAtual = nullptr;

} // namespace

bool ehImpressoraSistema(const QString& porta, bool prnEhImpressora) {
    return porta == ImpressoraSistema || (prnEhImpressora && porta == QLatin1String("PRN"));
}

QByteArray paraAnsi(const QString& texto) {
    // Code points of 0x80..0x9F in Windows-1252; the rest of 0x00..0xFF is Latin-1.
    static const char16_t alto[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(texto.size());
    for (int i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        char b = '?';
        for (int k = 0; k < 32; ++k)
            if (alto[k] != 0 && alto[k] == c) {
                b = char(0x80 + k);
                break;
            }
        // A surrogate pair is one character: one "?" for both halves.
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) ++i;
        out.append(b);
    }
    return out;
}

QString aparaControles(const QString& texto) {
    int ini = 0, fim = int(texto.size());
    while (ini < fim && texto[ini].unicode() <= 0x20)
        ++ini;
    while (fim > ini && texto[fim - 1].unicode() <= 0x20)
        --fim;
    return texto.mid(ini, fim - ini);
}

void setFabricaImpressoraSistema(FabricaImpressoraSistema f) {
    fabricaSistema() = std::move(f);
}

void setFabricaDispositivo(FabricaDispositivo f) {
    fabrica() = std::move(f);
}

RegistroEnvios::RegistroEnvios() : anterior(registroAtual) {
    registroAtual = this;
}

RegistroEnvios::~RegistroEnvios() {
    registroAtual = anterior;
}

void RegistroEnvios::registrar(const TEnvioImpressora& e) {
    if (registroAtual) registroAtual->lista.push_back(e);
}

Saida::Saida(const QString& p, Codificacao c, bool prnEhImpressora, int resolucao)
    : porta(p), cod(c), dpi(resolucao > 0 ? resolucao : 203) {
    if (fabrica()) {
        try {
            dev = fabrica()(porta);
        } catch (const std::exception& e) {
            throw ErroPorta(ErroPorta::Etapa::Preparar, QString::fromUtf8(e.what()));
        }
        if (dev) {
            destino = porta;
            return;
        }
    }
    TDestinoImpressao d;
    try {
        d = DestinoImpressao::resolver(porta, prnEhImpressora);
    } catch (const DestinoImpressao::SemDestino& e) {
        throw ErroPorta(ErroPorta::Etapa::Preparar, e.mensagem(), true);
    }
    destino = d.descricao();
    if (d.tipo == TDestinoImpressao::Tipo::ImpressoraSistema && !d.alvo.isEmpty()) {
        sistema = true;
        if (!fabricaSistema())
            throw ErroPorta(ErroPorta::Etapa::Preparar,
                            QStringLiteral("Impressora do sistema indisponível neste programa"));
        dev = fabricaSistema()(d.alvo, dpi);
        return;
    }
    if (d.tipo == TDestinoImpressao::Tipo::Dispositivo && d.alvo.isEmpty())
        throw ErroPorta(ErroPorta::Etapa::Preparar, QStringLiteral("Porta de impressão não informada"));
    dev = criarDispositivo(d, TTemposImpressora::atuais());
}

Saida::~Saida() {
    if (dev && dev->isOpen()) dev->close();
}

void Saida::abrir() {
    // Unbuffered: a refused write fails in the write, not later in the close.
    if (!dev->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw erro(ErroPorta::Etapa::Abrir);
    enviados.clear();
    textoEnviado.clear();
    respondeu = confirmado = false;
    auto* impressora = dynamic_cast<DispositivoImpressora*>(dev.get());
    const TTemposImpressora tempos = TTemposImpressora::atuais();
    if (!impressora || !impressora->respondeConsultas() || !tempos.consultarStatus) return;
    // A printer that did not answer lately is not asked again for a while: its silence would
    // add the query's wait to every label.
    if (StatusImpressora::silenciosa(porta)) return;
    // A printer that cannot print now refuses the job before any byte of it.
    const auto resposta =
        impressora->consultar(StatusImpressora::Comando, StatusImpressora::respostaCompleta, tempos.statusMs);
    if (!resposta) {
        const ErroPorta e = erro(ErroPorta::Etapa::Abrir); // before the close clears the device's error
        dev->close();
        throw ErroPorta(e);
    }
    const auto status = StatusImpressora::interpretar(*resposta);
    if (!status) {
        // No answer: a printer that does not talk back. Said once in the log, then remembered.
        StatusImpressora::lembrarSilenciosa(porta);
        LogLocal::escreve(
            QStringLiteral("impressora"),
            QStringLiteral("%1 (%2) não respondeu à consulta de status (~HS) em %3 ms: não será "
                           "consultada de novo por um tempo (printer/status_retry_s)")
                .arg(porta, destino)
                .arg(tempos.statusMs));
        return;
    }
    respondeu = true;
    if (!status->pronta()) {
        dev->close();
        throw ErroPorta(ErroPorta::Etapa::Abrir, StatusImpressora::mensagem(porta, *status), true);
    }
}

ErroPorta Saida::erro(ErroPorta::Etapa etapa) const {
    // Where it went and why it failed, whatever the device: "impressora de rede h:9100: Connection refused".
    QString causa = dev ? dev->errorString().trimmed() : QString();
    if (causa.isEmpty() || causa == QLatin1String("Unknown error"))
        causa = QStringLiteral("causa não informada");
    return ErroPorta(etapa, destino.isEmpty() ? causa : destino + QStringLiteral(": ") + causa);
}

void Saida::escrever(const QString& texto) {
    const QByteArray bytes = (sistema || cod == Codificacao::Utf8) ? texto.toUtf8() : paraAnsi(texto);
    // A device may take part of the bytes; what is left is written again until it refuses.
    for (qint64 feito = 0; feito < bytes.size();) {
        const qint64 n = dev->write(bytes.constData() + feito, bytes.size() - feito);
        if (n <= 0) throw erro(ErroPorta::Etapa::Escrever);
        feito += n;
    }
    // Push buffered bytes out now, so a device that refuses them fails here.
    if (auto* f = qobject_cast<QFileDevice*>(dev.get()); f && !f->flush())
        throw erro(ErroPorta::Etapa::Escrever);
    enviados += bytes;
    textoEnviado += texto;
}

void Saida::concluir() {
    if (!respondeu) return;
    auto* impressora = dynamic_cast<DispositivoImpressora*>(dev.get());
    const auto resposta = impressora->consultar(StatusImpressora::Comando, StatusImpressora::respostaCompleta,
                                                TTemposImpressora::atuais().statusMs);
    if (!resposta) throw erro(ErroPorta::Etapa::Escrever);
    confirmado = StatusImpressora::interpretar(*resposta).has_value();
}

void Saida::fechar() {
    if (!dev->isOpen()) return;
    if (auto* f = qobject_cast<QFileDevice*>(dev.get())) {
        f->close();
        if (f->error() != QFileDevice::NoError) throw erro(ErroPorta::Etapa::Fechar);
    } else {
        // Other devices report a failed close through a new error text.
        const QString antes = dev->errorString();
        dev->close();
        if (dev->errorString() != antes) throw erro(ErroPorta::Etapa::Fechar);
    }
    RegistroEnvios::registrar({porta, destino, enviados, textoEnviado, dpi, confirmado});
}

} // namespace PortaImpressao

void EnviarParaImpressora(const QString& Texto, const QString& Porta) {
    EnviarParaImpressora(Texto, Porta, 203);
}

void EnviarParaImpressora(const QString& Texto, const QString& Porta, int dpi) {
    using namespace PortaImpressao;
    if (aparaControles(Texto).isEmpty()) return;
    // The stage's own message, then where the label was going and why it failed.
    auto mensagem = [](const QString& etapa, const std::exception& e) {
        auto* a = dynamic_cast<const AppError*>(&e);
        const QString causa = a ? a->message() : QString::fromUtf8(e.what());
        return causa.isEmpty() ? etapa : etapa + ' ' + causa;
    };
    std::unique_ptr<Saida> saida;
    try {
        saida = std::make_unique<Saida>(Porta, Codificacao::Utf8, false, dpi);
    } catch (const std::exception& e) {
        throw AppError(mensagem(QStringLiteral("Problemas ao abrir conexão com a porta ") + Porta +
                                    QStringLiteral(" da impressora !"),
                                e));
    }
    try {
        saida->abrir();
    } catch (const std::exception& e) {
        throw AppError(mensagem(
            QStringLiteral("Problemas ao abrir a porta ") + Porta + QStringLiteral(" da impressora !"), e));
    }
    QString falhaEscrita;
    bool escreveu = true;
    try {
        saida->escrever(Texto + QStringLiteral("\r\n"));
        saida->concluir();
    } catch (const std::exception& e) {
        escreveu = false;
        falhaEscrita = mensagem(QStringLiteral("Problemas ao enviar dados para a impressora !"), e);
    }
    // Closing is attempted after a failed write too; its failure is the one reported.
    try {
        saida->fechar();
    } catch (const std::exception& e) {
        throw AppError(mensagem(QStringLiteral("Problemas ao fechar a conexão com a impressora !"), e));
    }
    if (!escreveu) throw AppError(falhaEscrita);
}
