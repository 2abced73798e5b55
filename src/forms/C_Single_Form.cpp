#include "forms/C_Single_Form.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

TCF_Single_Form7::TCF_Single_Form7(QWidget* parent) : TCF_Global_Form7(parent) {
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), 0,
                           QStringLiteral("Fechar a janela"));
    connect(B_Sair, &QToolButton::clicked, this, &TCF_Single_Form7::B_SairClick);

    Main_PopupMenu = new QMenu(this);
    Main_PopupMenu->setObjectName(QStringLiteral("Main_PopupMenu"));
    Localizar = Main_PopupMenu->addAction(QStringLiteral("Localizar"));
    Localizar->setObjectName(QStringLiteral("Localizar"));
    Localizar->setShortcut(QKeySequence(Qt::Key_F9));
    LimparFiltro = Main_PopupMenu->addAction(QStringLiteral("Limpar Filtro"));
    LimparFiltro->setObjectName(QStringLiteral("LimparFiltro"));
    LimparFiltro->setShortcut(QKeySequence(Qt::Key_F10));
    N2 = Main_PopupMenu->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Sair1 = Main_PopupMenu->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(Sair1, &QAction::triggered, this, &TCF_Single_Form7::Sair1Click);
    // Nothing to find until a filter bar turns up.
    Localizar->setVisible(false);
    LimparFiltro->setVisible(false);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Main_PopupMenu->popup(mapToGlobal(pos)); });
}

void TCF_Single_Form7::B_SairClick() {
    close();
}

void TCF_Single_Form7::Sair1Click() {
    B_Sair->click();
}

void TCF_Single_Form7::FormCreate() {
    const bool found = LocalizaFiltro();
    Localizar->setVisible(found);
    LimparFiltro->setVisible(found);
}

bool TCF_Single_Form7::LocalizaFiltro() {
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* bar : all) {
        if (!bar->property("FilterBar").toBool()) continue;
        QList<QAbstractButton*> buttons;
        for (QObject* o : bar->children())
            if (auto* b = qobject_cast<QAbstractButton*>(o)) buttons << b;
        if (buttons.size() < 2) continue;
        QAbstractButton* find = buttons[0];
        QAbstractButton* clear = buttons[1];
        connect(Localizar, &QAction::triggered, find, &QAbstractButton::click);
        connect(LimparFiltro, &QAction::triggered, clear, &QAbstractButton::click);
        return true;
    }
    return false;
}

bool TCF_Single_Form7::FormKeyDown(QKeyEvent* e) {
    if (TCF_Global_Form7::FormKeyDown(e)) return true;
    const QKeySequence pressed(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
    for (QAction* a : Main_PopupMenu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->shortcut().isEmpty()) continue;
        if (a->shortcut() == pressed) {
            a->trigger();
            return true;
        }
    }
    return false;
}

void TCF_Single_Form7::showEvent(QShowEvent* e) {
    if (!created) {
        created = true;
        FormCreate();
    }
    TCF_Global_Form7::showEvent(e);
}
