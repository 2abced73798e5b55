#include "forms/NumEdit.h"
#include "forms/Sound.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// A shown window with the numeric edit and a second field to move the focus to,
// on a machine whose decimal separator is the comma.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Sound::setBeepHook([this] { ++beeps; });
        auto* l = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        other = new QLineEdit(&window);
        l->addWidget(edit);
        l->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
    }
    void TearDown() override {
        Sound::setBeepHook({});
        QLocale::setDefault(saved);
    }
    QLocale saved;
    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    int beeps = 0;
};
} // namespace

TEST(NumEditParse, ReadsDigitsAndTheFirstSeparator) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"1.234,5", 1234.5}, {"-12", -12}, {"-", 0},    {"", 0},           {"1,2,3", 1.23},
                          {"12a3", 123},       {"1,", 1},    {",5", 0.5}, {"-0,00", 0},      {"- 7", -7},
                          {"abc", 0},          {"3-", 3},    {"007", 7},  {"1.000.000", 1e6}};
    for (const Case& c : cases) {
        const double v = TNumEdit::ParseText(QString::fromUtf8(c.text), ',');
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_FALSE(std::signbit(v) && v == 0) << c.text << " gives -0";
    }
}

TEST_F(NumEditTest, KeyFilter) {
    struct Case {
        const char* start;
        int decimals;
        int caret;        // -1: whole text selected
        const char* keys; // '<' stands for Backspace
        const char* text;
        int beeps;
    };
    const Case cases[] = {
        {"5,25", 2, 4, "1", "5,25", 1},     // decimals complete, caret at the end
        {"5,25", 2, 2, "9", "5,92", 0},     // the last digit makes room
        {"5,25", 2, 4, "<", "5,2", 0},      // Backspace still works at the end
        {"5,25", 2, 3, "<", "5,5", 0},      // ... and among full decimals
        {"15", 2, 2, "-", "-15", 0},        // sign toggles
        {"-15", 2, 3, "-", "15", 0},        //
        {"-15", 2, 0, "-", "15", 0},        // the sign key is allowed in front of the sign
        {"0", 2, 1, "-", "0", 0},           // zero has no sign
        {"12", 2, -1, "-", "-", 0},         // all selected: replaced
        {"15", 0, 2, ",", "15", 1},         // no decimals
        {"15", 0, 2, ".", "15", 1},         //
        {"15", 2, 2, "a", "15", 1},         // not a number key
        {"15", 2, 2, " ", "15", 1},         //
        {"-15", 2, 0, "3", "-15", 1},       // nothing in front of the sign
        {"12,5", 2, 1, ".7", "12,75", 0},   // second separator jumps behind the first
        {"12345", 2, 1, ",", "1,23", 0},    // at most Decimals digits follow a new separator
        {"12", 2, 2, ".5", "12,5", 0},      // full stop typed as the decimal separator
        {"12", 2, 2, "3,456", "123,45", 1}, // typing on: the third decimal beeps
        {"1,5", 2, -1, ",", ",", 0},        // all selected: the separator replaces it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + std::string(" + ") + c.keys);
        edit->setDecimals(c.decimals);
        edit->setText(QString::fromUtf8(c.start));
        if (c.caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(c.caret);
        beeps = 0;
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '<')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClick(edit, *k);
        }
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(NumEditTest, SignToggleKeepsTheCaretWithTheDigits) {
    edit->setText("1234");
    edit->setCursorPosition(2);
    QTest::keyClick(edit, '-');
    EXPECT_EQ(edit->text(), "-1234");
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, '-');
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(NumEditTest, ValueAndDecimals) {
    edit->setDecimals(0);
    edit->setValue(12.6);
    EXPECT_EQ(edit->text(), "13");
    EXPECT_TRUE(edit->hasSelectedText()); // focused: all selected
    edit->setDecimals(2);
    EXPECT_EQ(edit->text(), "13,00");
    edit->setValue(-1234.5);
    EXPECT_EQ(edit->text(), "-1234,50");
    EXPECT_DOUBLE_EQ(edit->Value(), -1234.5);
    EXPECT_EQ(edit->FormattedText(), "-1.234,50");
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->FormattedText(), "-1234,50");
    // The control's own name as its text is the value 0.
    edit->setObjectName("edtPeso");
    edit->setText("edtPeso");
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(NumEditTest, SequenceFieldFormatsWhenUnfocusedAndEditsPlainWhenFocused) {
    edit->setDecimals(0);
    edit->setValue(1234);
    other->setFocus();
    EXPECT_EQ(edit->FormattedText(), "1.234");
    EXPECT_EQ(edit->Alignment(), Qt::AlignRight);
    QPixmap pm(edit->size());
    edit->render(&pm);      // the unfocused painting path
    edit->setText("1.234"); // pasted from elsewhere, say
    edit->setFocus();
    EXPECT_EQ(edit->text(), "1234");
    EXPECT_EQ(edit->selectedText(), "1234");
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocus) {
    edit->setMinValue(1);
    edit->setMaxValue(10);
    struct Case {
        const char* text;
        bool stays;
    };
    for (const Case& c : {Case{"11", true}, Case{"0", true}, Case{"10", false}, Case{"1", false}}) {
        SCOPED_TRACE(c.text);
        edit->setFocus();
        edit->setText(c.text);
        beeps = 0;
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.focusWidget() == edit, c.stays);
        EXPECT_EQ(beeps, c.stays ? 1 : 0);
        if (c.stays) {
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
    // With a handler the handler is called instead of the beep.
    int calls = 0;
    QObject::connect(edit, &TNumEdit::OnOutOfRange, [&] { ++calls; });
    edit->setFocus();
    edit->setText("50");
    beeps = 0;
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(window.focusWidget(), edit);
    // No range: anything leaves.
    edit->setMinValue(0);
    edit->setMaxValue(0);
    other->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), other);
}

TEST_F(NumEditTest, ReadOnlyIgnoresTheSignKey) {
    edit->setText("15");
    edit->setReadOnly(true);
    edit->setCursorPosition(2);
    QTest::keyClick(edit, '-');
    EXPECT_EQ(edit->text(), "15");
}
