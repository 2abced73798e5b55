// Serial readers of the station's dialogue and the message timer.
#include "station/DialogoEstacao.h"

#include "module/Clock.h"
#include "shared/ComDataPacket.h"
#include "shared/ComPort.h"
#include "shared/U_ParametrizacaoPeriferico.h"

void DialogoEstacao::AbrirLeitorCodigoBarras() {
    AbrePortaLeitor(porta1.get(), pacote1.get(), parametroPeriferico);
}

void DialogoEstacao::AbrirLeitorRFID() {
    AbrePortaLeitor2(porta2.get(), pacote2.get(), parametroPeriferico);
}

void DialogoEstacao::FecharLeitorCodigoBarras() {
    FechaPorta(porta1.get());
}

void DialogoEstacao::FecharLeitorRFID() {
    FechaPorta(porta2.get());
}

void DialogoEstacao::ComDataPacketPacket(const QString& codigo) {
    if (operacaoTela.atalhoAcionado == Regras::Atalho::Brinco) operacaoTela.brincoManual = 0;
    ProcessarCodigoLido(codigo);
}

void DialogoEstacao::ComDataPacketRFIDPacket(const QString& pacote) {
    ProcessarLeituraRFID(pacote);
}

void DialogoEstacao::iniciarTimerLimpaMensagem() {
    TimerLimpaMensagem.ativo = true;
    TimerLimpaMensagem.vence = Clock::now().addMSecs(TimerLimpaMensagem.intervalo);
}

void DialogoEstacao::verificarTemporizadores() {
    if (TimerLimpaMensagem.ativo && Clock::now() >= TimerLimpaMensagem.vence) TimerLimpaMensagemTimer();
}

void DialogoEstacao::TimerLimpaMensagemTimer() {
    limparMensagens();
    operacaoTela.erroLeituraRFID = false;
    TimerLimpaMensagem.ativo = false;
    tela.rfid.clear();
    tela.rfidVermelho = false;
    HabilitarConfirma();
}
