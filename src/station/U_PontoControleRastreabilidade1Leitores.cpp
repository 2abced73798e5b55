// Serial readers of the station screen, their set-up buttons and the message timer.
#include "station/U_PontoControleRastreabilidade1.h"

#include "labels/U_ImpressaoGRF7.h"
#include "labels/U_Impressora.h"
#include "shared/ComDataPacket.h"
#include "shared/ComPort.h"
#include "shared/U_ParametrizacaoPeriferico.h"

#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

// Opens and closes the two serial readers, passes what they read to the screen's processing, and
// answers the printer buttons and the message timer. Each reader has its own port and packet
// object, but both are opened with the same parametroPeriferico. A packet goes straight from its
// handler to ProcessarCodigoLido or ProcessarLeituraRFID, and the timer later takes the messages
// and the RFID box back to idle.
void TF_PontoControleRastreabilidade1::AbrirLeitorCodigoBarras() {
    AbrePortaLeitor(portaLeitor, pacoteLeitor, parametroPeriferico);
}

void TF_PontoControleRastreabilidade1::AbrirLeitorRFID() {
    AbrePortaLeitor2(ComPortRFID, ComDataPacketRFID, parametroPeriferico);
}

void TF_PontoControleRastreabilidade1::FecharLeitorCodigoBarras() {
    FechaPorta(portaLeitor);
}
void TF_PontoControleRastreabilidade1::FecharLeitorRFID() {
    FechaPorta(ComPortRFID);
}

void TF_PontoControleRastreabilidade1::ComDataPacketPacket(const QString& codigo) {
    // Cleared before the code is processed, and only while the ear tag shortcut is active; under
    // another shortcut brincoManual keeps its value.
    if (operacaoTela.atalhoAcionado == Regras::Atalho::Brinco) operacaoTela.brincoManual = 0;
    ProcessarCodigoLido(codigo);
}

void TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket(const QString& pacote) {
    ProcessarLeituraRFID(pacote);
}

void TF_PontoControleRastreabilidade1::B_PortaClick() {
    ReconfiguraPortaLeitor(portaLeitor, this);
}
void TF_PontoControleRastreabilidade1::btnLeitorRFIDClick() {
    ReconfiguraPortaLeitor(ComPortRFID, this);
}

void TF_PontoControleRastreabilidade1::TimerLimpaMensagemTimer() {
    lblMensagem->clear();
    lblMensagemTecnica->clear();
    // The error flag and the RFID box are reset before HabilitarConfirma runs, so the button is
    // decided on the idle state.
    operacaoTela.erroLeituraRFID = false;
    TimerLimpaMensagem->stop();
    edtIdentificadorRFID->clear();
    pintar(pnlEdtRFID, corFace, corAzul);
    pintar(edtIdentificadorRFID, corFace, corAzul);
    HabilitarConfirma();
}

void TF_PontoControleRastreabilidade1::abrirGraficosImpressora() {
    // Without the printer-graphics configuration there is nothing to load.
    if (!GrfDisponivel(FLayout_EXP_GRF)) B_CarregarGRF->hide();
}

// The leading :: picks the free function; without it the name would resolve to this method, which
// takes no arguments.
void TF_PontoControleRastreabilidade1::B_CarregarGRFClick() {
    ::B_CarregarGRFClick(this, FLayout_EXP_GRF);
}

void TF_PontoControleRastreabilidade1::B_ImpressoraClick() {
    SelecionarPortasImpressora(this, Parametros.imprimir_etiqueta_couro_p1.value_or(0),
                               Parametros.portaImpressora, Parametros.portaImpressoraCouro);
}
