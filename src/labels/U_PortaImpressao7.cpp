#include "labels/U_PortaImpressao7.h"

#include "forms/Dialogs.h"
#include "labels/ImpressaoGrf.h"
#include "labels/U_PreviaEtiqueta.h"
#include "module/Errors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TF_PortaImpressao7::TF_PortaImpressao7(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_PortaImpressao7"));
    setWindowTitle(QStringLiteral("Porta Impressão"));
    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), 1);
    connect(B_OK, &QToolButton::clicked, this, &TF_PortaImpressao7::B_OKClick);

    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), this);
    auto* v = new QVBoxLayout(GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true); // a printer share may be typed
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"});
    TesteImpressora::adicionarMaquina(ComboBox1);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    v->addWidget(ComboBox1);
    lblDestino = new QLabel(GroupBox1);
    lblDestino->setObjectName(QStringLiteral("lblDestino"));
    lblDestino->setWordWrap(true);
    TesteImpressora::mostrarDestino(ComboBox1, lblDestino);
    v->addWidget(lblDestino);
    auto* botoes = new QHBoxLayout();
    btnPrevisualizar = new QPushButton(QStringLiteral("Pré-visualizar"), GroupBox1);
    btnPrevisualizar->setObjectName(QStringLiteral("btnPrevisualizar"));
    btnTeste = new QPushButton(QStringLiteral("Imprimir Teste"), GroupBox1);
    btnTeste->setObjectName(QStringLiteral("btnTeste"));
    botoes->addWidget(btnPrevisualizar);
    botoes->addWidget(btnTeste);
    botoes->addStretch();
    v->addLayout(botoes);
    connect(btnPrevisualizar, &QPushButton::clicked, this,
            [this] { TesteImpressora::previsualizar(this, ComboBox1->currentText(), nullptr); });
    connect(btnTeste, &QPushButton::clicked, this,
            [this] { TesteImpressora::imprimirTeste(ComboBox1->currentText()); });
    auto* corpo = new QVBoxLayout();
    corpo->setContentsMargins(12, 8, 12, 12);
    corpo->addWidget(GroupBox1);
    clientLayout()->addLayout(corpo);
}

void TF_PortaImpressao7::FormShow() {
    try {
        if (ImpressaoGrf::existeArquivoPorta()) ComboBox1->setEditText(ImpressaoGrf::lerPortaArquivo());
    } catch (const AppError& e) {
        Dialogs::error(e.message());
    }
}

void TF_PortaImpressao7::showEvent(QShowEvent* e) {
    TCF_Single_Form7::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TF_PortaImpressao7::B_OKClick() {
    const QString porta = ComboBox1->currentText();
    if (porta.isEmpty()) {
        Dialogs::error(QStringLiteral("A porta de impressão não foi selecionada!"));
        return; // stays open
    }
    try {
        ImpressaoGrf::gravarPortaArquivo(porta);
    } catch (const AppError& e) {
        Dialogs::error(e.message());
        return;
    }
    accept();
}
