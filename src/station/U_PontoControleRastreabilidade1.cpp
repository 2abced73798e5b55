#include "station/U_PontoControleRastreabilidade1.h"

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
}
