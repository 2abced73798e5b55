/*
 * Turns a port name into a print destination. interpretar reads destination syntax alone, without
 * settings; resolver decides what a port name means on this machine, using interpretar for mapped
 * values and for names that are destinations themselves. On Windows names pass almost unchanged to
 * a device; elsewhere a printer/ setting comes first, then the system printer names, then the
 * name's own syntax, and SemDestino is thrown when nothing fits. listarMaquina and explicar use
 * the same resolution to describe the ports, so their text follows what resolver would choose.
 */
#include "labels/DestinoImpressao.h"

#include "labels/DispositivosPlataforma.h"
#include "module/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString TDestinoImpressao::descricao() const {
    switch (tipo) {
    case Tipo::ImpressoraSistema:
        // A non-empty alvo is the path of a PDF file and an empty one means raw output; explicar
        // shows the path.
        return alvo.isEmpty() ? QStringLiteral("impressora padrão do sistema (raw)")
                              : QStringLiteral("impressora padrão do sistema");
    case Tipo::Cups:
        return alvo.isEmpty() ? QStringLiteral("fila padrão do CUPS (raw)")
                              : QStringLiteral("fila CUPS %1 (raw)").arg(alvo);
    case Tipo::Tcp:
        return QStringLiteral("impressora de rede %1:%2").arg(alvo).arg(portaTcp);
    case Tipo::Serial:
        return QStringLiteral("impressora serial %1").arg(alvo);
    case Tipo::Dispositivo:
        return alvo.startsWith(QLatin1String("/dev/")) ? QStringLiteral("dispositivo %1").arg(alvo)
                                                       : QStringLiteral("arquivo %1").arg(alvo);
    }
    return QString();
}

QString TDestinoImpressao::comoPorta() const {
    switch (tipo) {
    case Tipo::ImpressoraSistema:
        return QStringLiteral("TSPRN");
    case Tipo::Cups:
        return QStringLiteral("cups:") + alvo;
    case Tipo::Tcp:
        // An IPv6 address contains colons, so it needs brackets to stand apart from the port:
        // "::1" becomes "tcp:[::1]:9100", which hostPorta can read back.
        return QStringLiteral("tcp:%1:%2").arg(alvo.contains(':') ? '[' + alvo + ']' : alvo).arg(portaTcp);
    case Tipo::Serial:
        return QStringLiteral("serial:") + alvo;
    case Tipo::Dispositivo:
        return alvo;
    }
    return QString();
}

namespace DestinoImpressao {

namespace {

using Tipo = TDestinoImpressao::Tipo;

TDestinoImpressao destino(Tipo t, const QString& alvo, int porta = 9100) {
    TDestinoImpressao d;
    d.tipo = t;
    d.alvo = alvo;
    d.portaTcp = porta;
    return d;
}

// "HOST:PORT", "[v6]:PORT" or "HOST" (port 9100); nullopt when malformed.
std::optional<TDestinoImpressao> hostPorta(const QString& t, bool portaObrigatoria) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:\[([0-9A-Fa-f:.]+)\]|([A-Za-z0-9._-]+))(?::(\d{1,5}))?$)"));
    const auto m = re.match(t);
    if (!m.hasMatch()) return std::nullopt;
    // Without this a bare name such as "LPT1" would match as a host. Only text with the "tcp:"
    // prefix may leave the port out.
    if (portaObrigatoria && m.captured(3).isEmpty()) return std::nullopt;
    const int porta = m.captured(3).isEmpty() ? 9100 : m.captured(3).toInt();
    // The pattern allows five digits, so 0 and values such as 70000 are refused here.
    if (porta < 1 || porta > 65535) return std::nullopt;
    return destino(Tipo::Tcp, m.captured(1).isEmpty() ? m.captured(2) : m.captured(1), porta);
}

// The printer/ keys that are settings, not port names.
const QStringList& ajustes() {
    static const QStringList a = {QStringLiteral("system_printer_pdf"), QStringLiteral("status_check"),
                                  QStringLiteral("status_timeout_ms"),  QStringLiteral("connect_timeout_ms"),
                                  QStringLiteral("write_timeout_ms"),   QStringLiteral("cups_server")};
    return a;
}

// A Windows-style name that can be a settings key.
bool nomeSimples(const QString& p) {
    static const QRegularExpression re(QStringLiteral(R"(^[A-Za-z0-9_.-]+$)"));
    // Without the exclusion, a port named like one of the module's own settings would have that
    // setting's value read as its destination.
    return re.match(p).hasMatch() && !ajustes().contains(p);
}

} // namespace

// The prefixes are tested before the slash, because "serial:/dev/ttyUSB0" contains one too. A bare
// "serial:", "usb:" or "file:" passes every test and ends as nullopt, while a bare "cups:" is
// valid and means the default queue.
std::optional<TDestinoImpressao> interpretar(const QString& t) {
    auto resto = [&](const char* prefixo) { return t.mid(qsizetype(qstrlen(prefixo))); };
    if (t.startsWith(QLatin1String("cups:"))) {
        const QString fila = resto("cups:");
        if (fila.contains('/') || fila.contains(' ')) return std::nullopt;
        return destino(Tipo::Cups, fila);
    }
    if (t.startsWith(QLatin1String("tcp:"))) return hostPorta(resto("tcp:"), false);
    if (t.startsWith(QLatin1String("serial:")) && t.size() > 7)
        return destino(Tipo::Serial, resto("serial:"));
    if (t.startsWith(QLatin1String("usb:")) && t.size() > 4) {
        auto d = destino(Tipo::Dispositivo, resto("usb:"));
        // The "usb:" prefix sets consultavel for any path; a path without a prefix gets it only
        // under /dev/usb/.
        d.consultavel = true;
        return d;
    }
    if (t.startsWith(QLatin1String("file:")) && t.size() > 5)
        return destino(Tipo::Dispositivo, resto("file:"));
    if (t.contains('/')) {
        if (t.startsWith(QLatin1String("/dev/tty"))) return destino(Tipo::Serial, t);
        auto d = destino(Tipo::Dispositivo, t);
        d.consultavel = t.startsWith(QLatin1String("/dev/usb/"));
        return d;
    }
    return hostPorta(t, true);
}

TDestinoImpressao resolver(const QString& porta, bool prnEhImpressora, const LerConfiguracao& configuracao,
                           bool windows) {
    if (windows) {
        // As the plants' Windows desks always had it.
        if (porta == QLatin1String("TSPRN") || (prnEhImpressora && porta == QLatin1String("PRN")))
            return destino(Tipo::ImpressoraSistema, QString());
        // Only the explicit prefix selects the network here: "HOST:9100" stays a device name on
        // Windows but is a TCP destination elsewhere. A malformed "tcp:" text also goes on as a
        // device name.
        if (auto d = interpretar(porta); d && d->tipo == Tipo::Tcp && porta.startsWith(QLatin1String("tcp:")))
            return *d;
        return destino(Tipo::Dispositivo, porta);
    }
    if (porta.isEmpty()) throw SemDestino(QStringLiteral("Porta de impressão não informada"));
    // The setting is looked up before the built-in names, so even TSPRN and PRN can be redirected
    // with a printer/ key.
    if (nomeSimples(porta)) {
        const QString valor = configuracao ? configuracao(porta).trimmed() : QString();
        if (!valor.isEmpty()) {
            auto d = interpretar(valor);
            // A bad setting stops the resolution instead of falling back to another printer. The
            // value is interpreted once and not resolved again, so mapping one port to the name
            // "LPT2" ends here.
            if (!d)
                throw SemDestino(QStringLiteral("A configuração printer/%1=%2 não é um destino válido "
                                                "(use cups:FILA, tcp:HOST:9100, serial:/dev/ttyUSB0, "
                                                "usb:/dev/usb/lp0 ou um caminho).")
                                     .arg(porta, valor));
            d->mapeamento = valor;
            return *d;
        }
    }
    // Here PRN equals TSPRN whatever prnEhImpressora says; the flag counts only on Windows.
    // Without a PDF path both go to the default CUPS queue.
    if (porta == QLatin1String("TSPRN") || porta == QLatin1String("PRN")) {
        const QString pdf = configuracao ? configuracao(QStringLiteral("system_printer_pdf")) : QString();
        if (!pdf.isEmpty()) return destino(Tipo::ImpressoraSistema, pdf);
        return destino(Tipo::Cups, QString());
    }
    // Reached by full destinations such as "tcp:HOST" or a path, and by simple names without a
    // setting; "LPT1" alone has no port and ends in the exception.
    if (auto d = interpretar(porta)) return *d;
    throw SemDestino(QStringLiteral("A porta %1 não tem destino neste computador: configure printer/%1 no "
                                    "arquivo de configurações (por exemplo cups:FILA ou tcp:HOST:9100).")
                         .arg(porta));
}

TDestinoImpressao resolver(const QString& porta, bool prnEhImpressora) {
    return resolver(
        porta, prnEhImpressora,
        [](const QString& chave) { return Settings::text(QStringLiteral("printer/") + chave); },
        PortaImpressao::nomesDePortaDoWindows());
}

std::vector<TOpcao> listarMaquina() {
    std::vector<TOpcao> out = PortaImpressao::opcoesDaMaquina();
    for (const QString& k : Settings::keys(QStringLiteral("printer"))) {
        // The module's own settings share the printer/ group and would otherwise be listed as
        // ports.
        if (ajustes().contains(k)) continue;
        // explicar returns the text of a SemDestino instead of throwing it, so a key with an
        // invalid destination is still listed, with the reason as its description.
        out.push_back({k, explicar(k)});
    }
    return out;
}

QString explicar(const QString& porta) {
    try {
        const TDestinoImpressao d = resolver(porta);
        if (d.tipo == Tipo::ImpressoraSistema && !d.alvo.isEmpty())
            return QStringLiteral("PDF em %1").arg(d.alvo);
        return d.descricao();
    } catch (const SemDestino& e) {
        return e.mensagem();
    }
}

} // namespace DestinoImpressao
