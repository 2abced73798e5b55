#include "labels/U_Impressora.h"

#include "labels/U_ImpressoraCouro.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <memory>

const QStringList TF_Impressora::Portas = {"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"};

void TF_Impressora::preselecionar(QComboBox* combo, const QString& porta) {
    combo->setCurrentIndex(combo->findText(porta, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

TF_Impressora::TF_Impressora(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_Impressora"));
    setWindowTitle(QStringLiteral("Configurações de Impressão"));
    auto* grade = new QGridLayout();
    grade->setContentsMargins(16, 12, 16, 12);
    Label1 = new QLabel(QStringLiteral("Porta"), this);
    cbPortaImpressao = new QComboBox(this);
    cbPortaImpressao->setObjectName(QStringLiteral("cbPortaImpressao"));
    cbPortaImpressao->setEditable(false);
    cbPortaImpressao->addItems(Portas);
    TesteImpressora::adicionarMaquina(cbPortaImpressao);
    cbPortaImpressao->setCurrentIndex(-1);
    Label1->setBuddy(cbPortaImpressao);
    lblDestino = new QLabel(this);
    lblDestino->setObjectName(QStringLiteral("lblDestino"));
    lblDestino->setWordWrap(true);
    TesteImpressora::mostrarDestino(cbPortaImpressao, lblDestino);
    const TesteImpressora::Botoes botoes = TesteImpressora::criarBotoes(this);
    btnPrevisualizar = botoes.previsualizar;
    btnTeste = botoes.teste;
    btnVerificarLayouts = botoes.verificar;
    btnOk = botoes.ok;
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(cbPortaImpressao, 0, 1);
    grade->addWidget(lblDestino, 1, 1);
    grade->addLayout(botoes.linha, 2, 0, 1, 2);
    clientLayout()->addLayout(grade);
    setMinimumWidth(520); // room for where the port goes
    connect(btnOk, &QPushButton::clicked, this, &TF_Impressora::btnOkClick);
    connect(btnPrevisualizar, &QPushButton::clicked, this,
            [this] { TesteImpressora::previsualizar(this, cbPortaImpressao->currentText(), fontePrevia); });
    connect(btnTeste, &QPushButton::clicked, this,
            [this] { TesteImpressora::imprimirTeste(cbPortaImpressao->currentText()); });
}

void TF_Impressora::btnOkClick() {
    accept();
}

void TF_Impressora::showEvent(QShowEvent* e) {
    setResult(0);
    TCF_Single_Form7::showEvent(e);
    cbPortaImpressao->setFocus();
}

void SelecionarPortasImpressora(QWidget* parent, double imprimir_etiqueta_couro_p1, QString& portaImpressora,
                                QString& portaImpressoraCouro,
                                const TesteImpressora::FontePrevia& fontePrevia) {
    if (imprimir_etiqueta_couro_p1 != 1) {
        auto dlg = std::make_unique<TF_Impressora>(parent);
        dlg->fontePrevia = fontePrevia;
        TF_Impressora::preselecionar(dlg->cbPortaImpressao, portaImpressora);
        if (dlg->exec() == QDialog::Accepted) portaImpressora = dlg->cbPortaImpressao->currentText();
        return;
    }
    auto dlg = std::make_unique<TF_ImpressoraCouro>(parent);
    dlg->fontePrevia = fontePrevia;
    TF_Impressora::preselecionar(dlg->cbPortaImpressao, portaImpressora);
    TF_Impressora::preselecionar(dlg->cbPortaImpressaoEtqCouro, portaImpressoraCouro);
    if (dlg->exec() == QDialog::Accepted) {
        portaImpressora = dlg->cbPortaImpressao->currentText();
        portaImpressoraCouro = dlg->cbPortaImpressaoEtqCouro->currentText();
    }
}
