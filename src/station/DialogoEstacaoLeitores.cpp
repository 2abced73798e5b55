// Serial readers of the station's dialogue and the message timer.
#include "station/DialogoEstacao.h"

#include "module/Clock.h"
#include "shared/ComDataPacket.h"
#include "shared/ComPort.h"
#include "shared/U_ParametrizacaoPeriferico.h"

namespace {
// The callers log this after the port call has returned, so the line records the state the port
// ended in, not the one requested. A null port, or one with an empty name, reads as "(sem porta)",
// and a null one also as "fechada".
QString estadoPorta(const QString& leitor, const ComPort* p) {
    const QString porta = p && !p->port().isEmpty() ? p->port() : QStringLiteral("(sem porta)");
    return QStringLiteral("%1: porta %2 %3")
        .arg(leitor, porta, p && p->connected() ? QStringLiteral("aberta") : QStringLiteral("fechada"));
}
} // namespace

void DialogoEstacao::AbrirLeitorCodigoBarras() {
    AbrePortaLeitor(porta1.get(), pacote1.get(), parametroPeriferico);
    registrarLog(estadoPorta(QStringLiteral("leitor de código de barras"), porta1.get()));
}

void DialogoEstacao::AbrirLeitorRFID() {
    AbrePortaLeitor2(porta2.get(), pacote2.get(), parametroPeriferico);
    registrarLog(estadoPorta(QStringLiteral("leitor RFID"), porta2.get()));
}

void DialogoEstacao::FecharLeitorCodigoBarras() {
    FechaPorta(porta1.get());
    registrarLog(estadoPorta(QStringLiteral("leitor de código de barras"), porta1.get()));
}

void DialogoEstacao::FecharLeitorRFID() {
    FechaPorta(porta2.get());
    registrarLog(estadoPorta(QStringLiteral("leitor RFID"), porta2.get()));
}

void DialogoEstacao::ComDataPacketPacket(const QString& codigo) {
    // Handling a code changes the animal and the active field, so while a dialog is open the
    // packet only joins the queue. Both readers share that queue, with the flag telling RFID
    // (true) from bar code (false), which keeps the order of arrival.
    if (dialogosAbertos > 0) {
        registrarLog(QStringLiteral("leitura de código de barras adiada (diálogo aberto): ") + codigo);
        leiturasAdiadas.append({false, codigo});
        return;
    }
    registrarLog(QStringLiteral("leitura de código de barras: ") + codigo);
    // Typing in the ear tag field sets brincoManual to 1; a code from the reader takes that mark
    // back before it is handled.
    if (operacaoTela.atalhoAcionado == Regras::Atalho::Brinco) operacaoTela.brincoManual = 0;
    ProcessarCodigoLido(codigo);
    // Handling the code may itself have opened a dialog, and packets that came in meanwhile are
    // waiting.
    ProcessarLeiturasAdiadas();
}

void DialogoEstacao::ComDataPacketRFIDPacket(const QString& pacote) {
    if (dialogosAbertos > 0) {
        registrarLog(QStringLiteral("leitura RFID adiada (diálogo aberto): ") + pacote);
        leiturasAdiadas.append({true, pacote});
        return;
    }
    registrarLog(QStringLiteral("leitura RFID: ") + pacote);
    ProcessarLeituraRFID(pacote);
    ProcessarLeiturasAdiadas();
}

void DialogoEstacao::comJanelaAberta(const std::function<void()>& f) {
    {
        // The inner block ends the dialog's count before the queue is drained; still counted, it
        // would make ProcessarLeiturasAdiadas return at once. If f throws, the readings stay
        // queued for the next call that drains them.
        DialogoAberto aberto(*this);
        f();
    }
    ProcessarLeiturasAdiadas();
}

void DialogoEstacao::ProcessarLeiturasAdiadas() {
    // A handler run from the loop below can get back here. The nested call returns and the outer
    // loop takes the rest, so readings are not handled inside one another.
    if (dialogosAbertos > 0 || processandoAdiadas) return;
    processandoAdiadas = true;
    // Resets the flag even when a handler throws; left at true, it would block the queue from then
    // on.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{processandoAdiadas};
    // Each may open a dialog of its own, during which new packets wait behind the rest.
    while (!leiturasAdiadas.isEmpty() && dialogosAbertos == 0) {
        // Removed before it is handled, so a reading whose handler throws is not tried again.
        const LeituraAdiada l = leiturasAdiadas.takeFirst();
        if (l.rfid) {
            registrarLog(QStringLiteral("leitura RFID: ") + l.codigo);
            ProcessarLeituraRFID(l.codigo);
        } else {
            registrarLog(QStringLiteral("leitura de código de barras: ") + l.codigo);
            if (operacaoTela.atalhoAcionado == Regras::Atalho::Brinco) operacaoTela.brincoManual = 0;
            ProcessarCodigoLido(l.codigo);
        }
    }
}

void DialogoEstacao::iniciarTimerLimpaMensagem() {
    TimerLimpaMensagem.ativo = true;
    // Starting again before expiry moves the deadline: with an interval of 5000 ms, starts at 0 s
    // and 3 s expire at 8 s.
    TimerLimpaMensagem.vence = Clock::now().addMSecs(TimerLimpaMensagem.intervalo);
}

void DialogoEstacao::verificarTemporizadores() {
    if (TimerLimpaMensagem.ativo && Clock::now() >= TimerLimpaMensagem.vence) TimerLimpaMensagemTimer();
}

void DialogoEstacao::TimerLimpaMensagemTimer() {
    // Only the message goes: a refused RFID keeps the animal from being confirmed (and shows in
    // red) until a valid one is read or the animal's RFID is cleared, else F12 would write the
    // animal without its RFID.
    limparMensagens();
    TimerLimpaMensagem.ativo = false;
    HabilitarConfirma();
}
