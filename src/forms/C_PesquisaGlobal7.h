#pragma once
#include "forms/C_PesquisaBase.h"

#include <QVariant>

// Picks one row of any SELECT: browse, search a column, sort by a clicked
// title; returns one column of the chosen row.
class TF_PesquisaGlobal7 : public TF_PesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* parent = nullptr);

    // ResultField, DefaultField and DefaultOperator are 1-based. Returns the
    // value of column ResultField of the chosen row, or a null QVariant when
    // the dialog is not closed with OK. Errors of the caller's SQL are raised.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

public slots:
    void B_LocalizaClick() override;
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();

protected:
    void FormShow() override;
    void cdsMainAfterOpen() override;
    // The search itself; raises on failure.
    void Localiza();
};
