#include "labels/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_PontoControleRastreabilidade1SelecionarEtiqueta::TF_PontoControleRastreabilidade1SelecionarEtiqueta(
    QWidget* parent)
    : TCF_Single_Form7(parent) {
    setObjectName(QStringLiteral("F_PontoControleRastreabilidade1SelecionarEtiqueta"));
    setWindowTitle(QStringLiteral("Selecionar a Etiqueta para Reimpressão"));

    auto* corpo = new QVBoxLayout();
    corpo->setContentsMargins(16, 12, 16, 12);
    chkEtiquetaIdentificacao = new QCheckBox(QStringLiteral("Etiqueta Identificação"), this);
    chkEtiquetaIdentificacao->setObjectName(QStringLiteral("chkEtiquetaIdentificacao"));
    chkEtiquetaCouro = new QCheckBox(QStringLiteral("Etiqueta Couro"), this);
    chkEtiquetaCouro->setObjectName(QStringLiteral("chkEtiquetaCouro"));
    lblAnimal = new QLabel(this);
    lblAnimal->setObjectName(QStringLiteral("lblAnimal"));
    lblAnimal->setWordWrap(true);
    QFont f = lblAnimal->font();
    f.setBold(true);
    lblAnimal->setFont(f);
    lblAnimal->hide();
    corpo->addWidget(lblAnimal);
    corpo->addWidget(chkEtiquetaIdentificacao);
    corpo->addWidget(chkEtiquetaCouro);

    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    botoes->addWidget(btnOk);
    corpo->addLayout(botoes);
    clientLayout()->addLayout(corpo);
    connect(btnOk, &QPushButton::clicked, this,
            &TF_PontoControleRastreabilidade1SelecionarEtiqueta::btnOkClick);

    chkEtiquetaIdentificacao->setChecked(true);
    chkEtiquetaCouro->setChecked(false);
}

void TF_PontoControleRastreabilidade1SelecionarEtiqueta::nomearAnimal(const QString& animal) {
    lblAnimal->setText(animal);
    lblAnimal->setVisible(!animal.isEmpty());
    const QString de = animal.isEmpty() ? QString() : QStringLiteral(" (") + animal + QStringLiteral(")");
    chkEtiquetaIdentificacao->setText(QStringLiteral("Etiqueta Identificação") + de);
    chkEtiquetaCouro->setText(QStringLiteral("Etiqueta Couro") + de);
}

void TF_PontoControleRastreabilidade1SelecionarEtiqueta::btnOkClick() {
    accept();
}

void TF_PontoControleRastreabilidade1SelecionarEtiqueta::showEvent(QShowEvent* e) {
    setResult(0);
    TCF_Single_Form7::showEvent(e);
}
