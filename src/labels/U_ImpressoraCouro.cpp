#include "labels/U_ImpressoraCouro.h"

#include "labels/U_Impressora.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TF_ImpressoraCouro::TF_ImpressoraCouro(QWidget* parent) : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_ImpressoraCouro"));
    setWindowTitle(QStringLiteral("Configurações de Impressão"));
    auto* grade = new QGridLayout();
    grade->setContentsMargins(16, 12, 16, 12);
    auto combo = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        c->setEditable(false);
        c->addItems(TF_Impressora::Portas);
        TesteImpressora::adicionarMaquina(c);
        c->setCurrentIndex(-1);
        return c;
    };
    Label1 = new QLabel(QStringLiteral(" Etiqueta Identificação"), this);
    cbPortaImpressao = combo("cbPortaImpressao");
    Label2 = new QLabel(QStringLiteral("Etiqueta Couro"), this);
    cbPortaImpressaoEtqCouro = combo("cbPortaImpressaoEtqCouro");
    Label1->setBuddy(cbPortaImpressao);
    Label2->setBuddy(cbPortaImpressaoEtqCouro);
    auto destino = [this](QComboBox* c, const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(nome));
        l->setWordWrap(true);
        TesteImpressora::mostrarDestino(c, l);
        return l;
    };
    lblDestino = destino(cbPortaImpressao, "lblDestino");
    lblDestinoCouro = destino(cbPortaImpressaoEtqCouro, "lblDestinoCouro");
    const TesteImpressora::Botoes botoes = TesteImpressora::criarBotoes(this);
    btnPrevisualizar = botoes.previsualizar;
    btnTeste = botoes.teste;
    btnVerificarLayouts = botoes.verificar;
    btnOk = botoes.ok;
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(cbPortaImpressao, 0, 1);
    grade->addWidget(lblDestino, 1, 1);
    grade->addWidget(Label2, 2, 0);
    grade->addWidget(cbPortaImpressaoEtqCouro, 2, 1);
    grade->addWidget(lblDestinoCouro, 3, 1);
    grade->addLayout(botoes.linha, 4, 0, 1, 2);
    clientLayout()->addLayout(grade);
    setMinimumWidth(520); // room for where the port goes
    connect(btnOk, &QPushButton::clicked, this, &TF_ImpressoraCouro::btnOkClick);
    connect(btnPrevisualizar, &QPushButton::clicked, this,
            [this] { TesteImpressora::previsualizar(this, cbPortaImpressao->currentText(), fontePrevia); });
    connect(btnTeste, &QPushButton::clicked, this, [this] {
        // The same printer may serve both labels: one test label for it.
        const QString a = cbPortaImpressao->currentText(), b = cbPortaImpressaoEtqCouro->currentText();
        TesteImpressora::imprimirTeste(a);
        if (b != a) TesteImpressora::imprimirTeste(b);
    });
}

void TF_ImpressoraCouro::btnOkClick() {
    accept();
}

void TF_ImpressoraCouro::showEvent(QShowEvent* e) {
    setResult(0);
    TCF_Single_Form7::showEvent(e);
    cbPortaImpressao->setFocus();
}
