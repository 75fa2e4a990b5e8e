/*
 * Checks the length fields measure and measure_n and the page field page_list by setting their
 * text or sending them events directly, with no window shown. The length tests depend on the
 * shared Module1::pref_unit, which their fixture sets to "mm" before each test and clears
 * afterwards. The page tests read the expanded list through pages(), whose argument is the number
 * of pages available.
 */
#include "controls/measure.h"
#include "controls/page_list.h"
#include "shared/module1.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {

class LengthField : public ::testing::Test {
protected:
    void SetUp() override { Module1::pref_unit = "mm"; }
    void TearDown() override { Module1::pref_unit.clear(); }
    // sendEvent delivers before it returns, so the text can be checked on the next line without an
    // event loop. The reason matters: a popup reason is treated differently from Tab.
    static void lose_focus(QLineEdit& f)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&f, &out);
    }
};

TEST_F(LengthField, TypedUnitsConvertToThePreferredUnit)
{
    // A finished unit converts at once and is dropped: 72pt is one inch, so 25.40 in mm, and 3mm
    // is 3 / 25.4 = 0.118 inches, so 0.12. A unit without a number empties the field. "MIN" ends
    // in the letters of a unit but is a keyword and stays, as does a number without a unit.
    const struct {
        const char* unit;
        const char* text;
        const char* shown;
    } cases[] = {
        {"mm", "12mm", "12.00"}, {"mm", "1in", "25.40"},   {"mm", "12 MM", "12.00"},
        {"mm", "2cm", "20.00"},  {"mm", "72pt", "25.40"},  {"in", "25.4mm", "1.00"},
        {"in", "3mm", "0.12"},   {"mm", "mm", ""},         {"mm", "MIN", "MIN"},
        {"mm", "Max", "Max"},    {"mm", "min", "min"},     {"mm", "12", "12"},
        {"mm", "12.5", "12.5"},  {"mm", "m", "m"},         {"pt", "1in", "72.00"},
        {"mm", "-3mm", "-3.00"},
    };
    for (const auto& c : cases) {
        Module1::pref_unit = QString::fromLatin1(c.unit);
        measure m;
        measure_n n;
        m.setText(QString::fromLatin1(c.text));
        n.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(m.text(), QString::fromLatin1(c.shown)) << c.unit << " " << c.text;
        EXPECT_EQ(n.text(), QString::fromLatin1(c.shown)) << c.unit << " " << c.text;
    }
}

TEST_F(LengthField, TypingConvertsWhenTheUnitIsComplete)
{
    // One field is used throughout, so each text replaces the one before. "12m" must wait, because
    // the next letter completes the unit.
    measure m;
    for (const char* typed : {"1", "12", "12m"}) {
        m.setText(QString::fromLatin1(typed));
        EXPECT_EQ(m.text(), QString::fromLatin1(typed));
    }
    m.setText("12mm");
    EXPECT_EQ(m.text(), "12.00");
}

TEST_F(LengthField, LosingTheFocusWritesTwoDecimals)
{
    // The two classes differ where no nonzero number can be read: measure leaves "0", "-" or "abc"
    // alone, while measure_n writes a zero and keeps a leading minus, so "-" becomes "-0.00". In
    // both, text after a leading number is dropped.
    const struct {
        const char* text;
        const char* measure_leaves;
        const char* measure_n_leaves;
    } cases[] = {
        {"", "", ""},
        {"max", "max", "max"},
        {"MIN", "MIN", "MIN"},
        {"12", "12.00", "12.00"},
        {"-3.456", "-3.46", "-3.46"},
        {"12abc", "12.00", "12.00"},
        {"0", "0", "0.00"},
        {"-0", "-0", "-0.00"},
        {"-", "-", "-0.00"},
        {"abc", "abc", "0.00"},
        {"[", "[", "0.00"},
    };
    for (const auto& c : cases) {
        measure m;
        measure_n n;
        m.setText(QString::fromLatin1(c.text));
        n.setText(QString::fromLatin1(c.text));
        lose_focus(m);
        lose_focus(n);
        EXPECT_EQ(m.text(), QString::fromLatin1(c.measure_leaves)) << c.text;
        EXPECT_EQ(n.text(), QString::fromLatin1(c.measure_n_leaves)) << c.text;
    }
}

TEST_F(LengthField, ContextMenuDoesNotCountAsLeaving)
{
    measure m;
    m.setText("12");
    // Qt gives this reason when a popup such as the context menu takes the focus.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&m, &popup);
    EXPECT_EQ(m.text(), "12");
    lose_focus(m);
    EXPECT_EQ(m.text(), "12.00");
}

TEST_F(LengthField, GettingTheFocusSelectsTheWholeText)
{
    measure_n n;
    n.setText("123.45");
    // Moving the cursor clears a selection, so the one found later comes from the focus event
    // alone.
    n.setCursorPosition(2);
    ASSERT_FALSE(n.hasSelectedText());
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&n, &in);
    EXPECT_EQ(n.selectedText(), "123.45");
}

class PageListField : public ::testing::Test {
protected:
    static void release(page_list& f, Qt::Key key, const QString& text,
                        Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(&f, &up);
    }
};

TEST_F(PageListField, ExpandsIntoACommaFramedList)
{
    // Ranges may run downwards, blank text means every page, and an empty result is a single
    // comma. Order and repeats are kept, so "2,2,1" stays as typed.
    const struct {
        const char* text;
        qint64 count;
        const char* result;
    } cases[] = {
        {"1-3, 7", 10, ",1,2,3,7,"}, {"", 3, ",1,2,3,"},        {"   ", 2, ",1,2,"},
        {"Odd", 5, ",1,3,5,"},       {"even", 5, ",2,4,"},      {"All", 0, ","},
        {"Even", 1, ","},            {"5-3", 10, ",5,4,3,"},    {"8-12", 10, ",8,9,10,11,12,"},
        {"abc", 10, ",abc,"},        {"03", 10, ",03,"},        {"Right,Left", 3, ",1,2,3,"},
        {"bottom, top", 2, ",1,2,"}, {"", 0, ","},              {"2,2,1", 3, ",2,2,1,"},
    };
    for (const auto& c : cases) {
        page_list f;
        f.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(f.pages(c.count), QString::fromLatin1(c.result)) << c.text << " " << c.count;
    }
}

TEST_F(PageListField, NumbersMatchOnlyInPlainForm)
{
    page_list f;
    f.setText("03");
    // The framing commas make ",3," match a whole number, never part of 13 or 30. "03" keeps its
    // zero and so does not match.
    EXPECT_FALSE(f.pages(10).contains(",3,"));
    f.setText("3");
    EXPECT_TRUE(f.pages(10).contains(",3,"));
    f.setText("2-4");
    EXPECT_TRUE(f.pages(10).contains(",3,"));
    EXPECT_FALSE(f.pages(10).contains(",5,"));
}

TEST_F(PageListField, LetterKeysEnterKeywords)
{
    const struct {
        Qt::Key key;
        const char* text;
        const char* becomes;
    } cases[] = {
        {Qt::Key_O, "o", "Odd"},          {Qt::Key_O, "O", "Odd"},
        {Qt::Key_E, "E", "Even"},         {Qt::Key_E, "e", "Even"},
        {Qt::Key_R, "r", "Right,Left"},   {Qt::Key_B, "B", "Bottom,Top"},
        {Qt::Key_A, "a", "1-5,E"},        {Qt::Key_3, "3", "1-5,E"},
    };
    for (const auto& c : cases) {
        page_list f;
        // The keyword replaces the whole earlier text; keys without a keyword leave it untouched.
        f.setText("1-5,E");
        release(f, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(f.text(), QString::fromLatin1(c.becomes)) << c.text;
    }
    // Text set or pasted is left as it is.
    page_list f;
    f.setText("every other page");
    EXPECT_EQ(f.text(), "every other page");
    EXPECT_EQ(f.pages(4), ",everyotherpage,");  // blanks are removed first
}

}  // namespace
