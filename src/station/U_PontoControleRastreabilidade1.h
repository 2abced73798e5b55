#pragma once
#include <QDialog>

// The station screen (being built up; this is its shell).
class TF_PontoControleRastreabilidade1 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PontoControleRastreabilidade1(QWidget* parent = nullptr);
};
