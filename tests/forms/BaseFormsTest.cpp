#include "forms/C_Single_Form.h"
#include "module/Errors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// A screen that extends the exit button, as the GRF upload screen does.
class ExitCountingForm : public TCF_Single_Form7 {
public:
    int exits = 0;
    void B_SairClick() override {
        ++exits;
        TCF_Single_Form7::B_SairClick();
    }
};

void showAndActivate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}
} // namespace

TEST(BaseForms, EnterMovesToNextFieldWithoutTypingIntoIt) {
    TCF_Global_Form7 f;
    auto* a = new QLineEdit(&f);
    auto* b = new QLineEdit(&f);
    f.clientLayout()->addWidget(a);
    f.clientLayout()->addWidget(b);
    showAndActivate(f);
    a->setFocus();
    a->setText("12");
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), b);
    EXPECT_EQ(a->text(), "12");
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f.focusWidget(), a); // tab order wraps
    // Other keys reach the field.
    a->end(false);
    QTest::keyClick(a, Qt::Key_3);
    EXPECT_EQ(a->text(), "123");
}

TEST(BaseForms, EnterInGridWalksColumnsAndWraps) {
    TCF_Global_Form7 f;
    QStandardItemModel m(2, 3);
    auto* grid = new QTableView(&f);
    grid->setModel(&m);
    f.clientLayout()->addWidget(grid);
    showAndActivate(f);
    grid->setFocus();
    grid->setCurrentIndex(m.index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), m.index(1, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), m.index(1, 0));
    EXPECT_EQ(f.focusWidget(), grid);
    grid->setColumnHidden(1, true);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), m.index(1, 2));
}

TEST(BaseForms, MenuWithoutFilterBarKeepsOnlySairAndCtrlF4RunsExtendedExit) {
    ExitCountingForm f;
    auto* e = new QLineEdit(&f);
    f.clientLayout()->addWidget(e);
    showAndActivate(f);
    EXPECT_FALSE(f.Localizar->isVisible());
    EXPECT_FALSE(f.LimparFiltro->isVisible());
    EXPECT_TRUE(f.Sair1->isVisible());
    EXPECT_EQ(f.B_Sair->text(), "&Sair");
    EXPECT_EQ(f.B_Sair->toolTip(), "Fechar a janela");
    EXPECT_EQ(f.B_Sair->property("Tag").toInt(), 0);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_F9); // hidden item: nothing happens
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(e, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(f.exits, 1);
    EXPECT_FALSE(f.isVisible());
}

TEST(BaseForms, FilterBarWiresLocalizarAndLimparFiltro) {
    TCF_Single_Form7 f;
    auto* bar = new QWidget(&f);
    bar->setProperty("FilterBar", true);
    auto* find = new QToolButton(bar);
    auto* clear = new QToolButton(bar);
    new QHBoxLayout(bar);
    f.clientLayout()->addWidget(bar);
    int finds = 0, clears = 0;
    QObject::connect(find, &QToolButton::clicked, [&] { ++finds; });
    QObject::connect(clear, &QToolButton::clicked, [&] { ++clears; });
    showAndActivate(f);
    EXPECT_TRUE(f.Localizar->isVisible());
    EXPECT_TRUE(f.LimparFiltro->isVisible());
    QWidget* target = f.focusWidget() ? f.focusWidget() : &f;
    QTest::keyClick(target, Qt::Key_F9);
    QTest::keyClick(target, Qt::Key_F10);
    QTest::keyClick(target, Qt::Key_F10);
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(clears, 2);
}

TEST(BaseForms, ToolbarFrameGeometry) {
    TCF_Single_Form7 f;
    f.resize(400, 200);
    showAndActivate(f);
    EXPECT_EQ(f.Panel_ToolBar->height(), 37);
    EXPECT_EQ(f.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(f.Bevel_Panel->height(), 3);
    EXPECT_EQ(f.B_Sair->size(), QSize(70, 26));
    EXPECT_EQ(f.Panel_ToolBar->width(), f.width());
}

TEST(BaseForms, SetFlagKeyAndSetFlagField) {
    struct Case {
        QStringList keys;
    };
    for (const Case& c : {Case{{"A", "C"}}, Case{{"C", "A"}}}) {
        TDataSetFields ds{"cds",
                          {{"A", pfInUpdate | pfInWhere, true},
                           {"B", pfInUpdate | pfInWhere | pfHidden, true},
                           {"C", pfInUpdate, false}}};
        TCF_Global_Form7::SetFlagKey(ds, c.keys);
        EXPECT_EQ(ds.Fields[0].ProviderFlags, pfInUpdate | pfInWhere | pfInKey);
        EXPECT_EQ(ds.Fields[1].ProviderFlags, pfInUpdate | pfHidden);
        EXPECT_EQ(ds.Fields[2].ProviderFlags, pfInUpdate | pfInWhere | pfInKey);
    }
    TDataSetFields ds{"cds", {{"A", pfInUpdate | pfInWhere, true}, {"B", pfInUpdate, true}}};
    TCF_Global_Form7::SetFlagField(ds, {"b"}, pfHidden);
    EXPECT_EQ(ds.Fields[1].ProviderFlags, pfHidden);
    EXPECT_FALSE(ds.Fields[1].Required);
    EXPECT_TRUE(ds.Fields[0].Required);
    try {
        TCF_Global_Form7::SetFlagField(ds, {"X"}, pfHidden);
        FAIL() << "no error for a missing field";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "cds: Field 'X' not found");
    }
}
