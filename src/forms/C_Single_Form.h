#pragma once
#include "forms/C_Global_Form7.h"

class QAction;
class QMenu;
class QToolButton;

// Single-record screen: the close button and the form's context menu with
// Localizar, Limpar Filtro and Sair.
//
// The menu's shortcuts are matched by the form's key preview (FormKeyDown), so
// they work whatever control has the focus; a screen may change or clear them.
//
// Filter bar: a child widget with the dynamic property "FilterBar" set to true
// whose first two buttons are a find button and a clear-filter button. When the
// screen has one, Localizar and Limpar Filtro show and click those buttons; a
// screen may also override LocalizaFiltro to wire its own commands.
class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    explicit TCF_Single_Form7(QWidget* parent = nullptr);

    QToolButton* B_Sair = nullptr;
    QMenu* Main_PopupMenu = nullptr;
    QAction* Localizar = nullptr;
    QAction* LimparFiltro = nullptr;
    QAction* N2 = nullptr;
    QAction* Sair1 = nullptr;

public slots:
    // Closes the screen; screens extend it with their own exit steps.
    virtual void B_SairClick();
    void Sair1Click();

protected:
    // Runs once, before the first show (descendants' controls exist by then).
    virtual void FormCreate();
    virtual bool LocalizaFiltro();
    bool FormKeyDown(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool created = false;
};
