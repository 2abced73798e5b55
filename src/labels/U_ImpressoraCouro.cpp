#include "labels/U_ImpressoraCouro.h"

#include "labels/U_Impressora.h"

#include <QComboBox>
#include <QGridLayout>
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
        c->setCurrentIndex(-1);
        return c;
    };
    Label1 = new QLabel(QStringLiteral(" Etiqueta Identificação"), this);
    cbPortaImpressao = combo("cbPortaImpressao");
    Label2 = new QLabel(QStringLiteral("Etiqueta Couro"), this);
    cbPortaImpressaoEtqCouro = combo("cbPortaImpressaoEtqCouro");
    Label1->setBuddy(cbPortaImpressao);
    Label2->setBuddy(cbPortaImpressaoEtqCouro);
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(cbPortaImpressao, 0, 1);
    grade->addWidget(Label2, 1, 0);
    grade->addWidget(cbPortaImpressaoEtqCouro, 1, 1);
    grade->addWidget(btnOk, 2, 1, Qt::AlignRight);
    clientLayout()->addLayout(grade);
    connect(btnOk, &QPushButton::clicked, this, &TF_ImpressoraCouro::btnOkClick);
}

void TF_ImpressoraCouro::btnOkClick() {
    accept();
}

void TF_ImpressoraCouro::showEvent(QShowEvent* e) {
    setResult(0);
    TCF_Single_Form7::showEvent(e);
    cbPortaImpressao->setFocus();
}
