// The interlocks of the "IMPOSE" window: rows, columns and the rotation
// box, "Auto Sheet Size", "Switch", the centring options, scaling and
// fitting, duplex and cut and stack, the manual layout and the mark
// options; the unit change and the colours.

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

#include "sc_window_fixture.h"

namespace sctest {
namespace {

using Options = ScWindowTest;

TEST_F(Options, RowsAndColumnsDecideTheRotationAndTheAutomaticSheet)
{
    single_copy& w = open();
    // Typing a count turns the automatic rotation off, and the caption changes with it from "Auto
    // Rotate" to "Rotate". "Auto Sheet Size" waits for both counts and stays disabled with only
    // one.
    w.rows()->setText("2");
    EXPECT_FALSE(w.auto_rotate()->isChecked());
    EXPECT_EQ(w.auto_rotate()->text(), "Rotate");
    EXPECT_FALSE(w.auto_()->isChecked());
    EXPECT_FALSE(w.auto_()->isEnabled());
    w.columns()->setText("3");
    EXPECT_TRUE(w.auto_()->isEnabled());
    EXPECT_FALSE(w.auto_()->isChecked());
    // A "Rotate" box ticked by hand is unticked by the next keystroke.
    w.auto_rotate()->setChecked(true);
    w.columns()->setText("34");
    EXPECT_FALSE(w.auto_rotate()->isChecked());

    w.auto_()->setChecked(true);
    // An automatic sheet has no size to type, so all four size fields show the word Auto and are
    // locked.
    for (QLineEdit* f : {w.sh_wd(), w.sh_ht(), w.prt_wd(), w.prt_ht()}) {
        EXPECT_EQ(f->text(), "Auto");
        EXPECT_FALSE(f->isEnabled());
    }
    // Emptying a count unticks and disables it, which enables the sizes.
    w.rows()->setText("");
    EXPECT_FALSE(w.auto_()->isChecked());
    EXPECT_FALSE(w.auto_()->isEnabled());
    EXPECT_TRUE(w.sh_wd()->isEnabled());
    // Only the lock is lifted: the sizes from before the tick do not come back by themselves.
    EXPECT_EQ(w.sh_wd()->text(), "Auto");
    w.columns()->setText("");
    EXPECT_TRUE(w.auto_rotate()->isChecked());
    EXPECT_EQ(w.auto_rotate()->text(), "Auto Rotate");
}

TEST_F(Options, AnAutomaticSheetNeedsCountsAboveZero)
{
    single_copy& w = open();
    // Zero, text that is no number and a negative count are each turned down at the tick: the
    // window shows the message and unticks the box within the same call, and the sizes keep their
    // numbers.
    for (const char* rows : {"0", "abc", "-2"}) {
        dialogs.clear();
        w.rows()->setText(rows);
        w.columns()->setText("4");
        w.auto_()->setChecked(true);
        EXPECT_EQ(dialogs.messages(), QStringList{"Rows and Columns should be more than 0"}) << rows;
        EXPECT_FALSE(w.auto_()->isChecked()) << rows;
        EXPECT_TRUE(w.sh_wd()->isEnabled()) << rows;
        EXPECT_EQ(w.sh_wd()->text(), "320.00") << rows;
    }
    // "Fit to" unticks an automatic sheet, "Fit to Page" too.
    w.rows()->setText("2");
    // The columns still hold 4 from the loop, so with 2 rows this tick is accepted.
    w.auto_()->setChecked(true);
    w.fit_page()->setChecked(true);
    EXPECT_FALSE(w.auto_()->isChecked());
    EXPECT_EQ(w.no_pg()->text(), "");  // counts typed: the sheet count left alone
    w.auto_()->setChecked(true);
    EXPECT_FALSE(w.fit_page()->isChecked());
    w.fit_to_page()->setChecked(true);
    EXPECT_FALSE(w.auto_()->isChecked());
    w.auto_()->setChecked(true);
    EXPECT_TRUE(w.fit_to_page()->isChecked());  // ticking it leaves "Fit to Page"
}

TEST_F(Options, SwitchExchangesWidthAndHeight)
{
    single_copy& w = open();
    // The button turns the sheet and the print area together: 320 x 475 becomes 475 x 320 and 315
    // x 450 becomes 450 x 315. A second click undoes it.
    w.BevelButton1()->click();
    EXPECT_EQ(w.sh_wd()->text(), "475.00");
    EXPECT_EQ(w.sh_ht()->text(), "320.00");
    EXPECT_EQ(w.prt_wd()->text(), "450.00");
    EXPECT_EQ(w.prt_ht()->text(), "315.00");
    // The selection has to be made after the exchange, because setting a QLineEdit's text clears
    // it.
    EXPECT_EQ(w.sh_wd()->selectedText(), "475.00");
    w.BevelButton1()->click();
    EXPECT_EQ(w.sh_wd()->text(), "320.00");
    EXPECT_EQ(w.prt_ht()->text(), "450.00");
}

TEST_F(Options, CentringOptionsShareTheFreeSpace)
{
    single_copy& w = open();
    w.xg()->setText("3");
    w.left_margin()->setText("5");
    w.centre_page()->setChecked(true);
    for (QLineEdit* f : {w.xg(), w.yg(), static_cast<QLineEdit*>(w.left_margin()),
                         static_cast<QLineEdit*>(w.bottom_margin())}) {
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
        EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
    }
    EXPECT_TRUE(w.inner()->isChecked());
    EXPECT_TRUE(w.sheet_centre()->isChecked());
    EXPECT_FALSE(w.sheet_centre()->isHidden());
    // A direct switch ends as a fresh tick of the other box.
    w.equal_margins()->setChecked(true);
    EXPECT_FALSE(w.centre_page()->isChecked());
    EXPECT_FALSE(w.xg()->isEnabled());
    EXPECT_FALSE(w.left_margin()->isEnabled());
    EXPECT_TRUE(w.inner()->isChecked());
    EXPECT_FALSE(w.sheet_centre()->isChecked());
    w.centre_page()->setChecked(true);
    EXPECT_FALSE(w.equal_margins()->isChecked());
    EXPECT_FALSE(w.xg()->isEnabled());
    EXPECT_TRUE(w.inner()->isChecked());
    EXPECT_TRUE(w.sheet_centre()->isChecked());
    w.centre_page()->setChecked(false);
    EXPECT_TRUE(w.xg()->isEnabled());
    EXPECT_TRUE(w.bottom_margin()->isEnabled());
    EXPECT_FALSE(w.inner()->isChecked());
    EXPECT_FALSE(w.sheet_centre()->isChecked());
}

TEST_F(Options, DuplexAndCutAndStack)
{
    single_copy& w = open();
    w.flip_back()->setChecked(true);
    // Turning duplex off clears and locks flip_back but leaves cut_stack alone. Turning it on
    // again unlocks flip_back without bringing its tick back, and ticks cut_stack, which in turn
    // unlocks pages_per_stack.
    w.duplex()->setChecked(false);
    EXPECT_FALSE(w.flip_back()->isChecked());
    EXPECT_FALSE(w.flip_back()->isEnabled());
    EXPECT_TRUE(w.cut_stack()->isChecked());
    EXPECT_TRUE(w.cut_stack()->isEnabled());
    w.pages_per_stack()->setText("50");
    w.cut_stack()->setChecked(false);
    EXPECT_TRUE(w.pages_per_stack()->text().isEmpty());
    EXPECT_FALSE(w.pages_per_stack()->isEnabled());
    w.duplex()->setChecked(true);
    EXPECT_TRUE(w.flip_back()->isEnabled());
    EXPECT_FALSE(w.flip_back()->isChecked());
    EXPECT_TRUE(w.cut_stack()->isChecked());
    EXPECT_TRUE(w.pages_per_stack()->isEnabled());
}

TEST_F(Options, TheSheetCountOfFitTo)
{
    struct Case {
        const char* count;
        bool unticks;
        const char* word;
    };
    // A count above zero that 2 does not divide, such as 1, 3 or 1.5, unticks duplex and
    // cut_stack. The even, zero, negative and empty counts leave them ticked, and only 1 gives the
    // singular word.
    const Case cases[] = {{"1", true, "sheet"},  {"3", true, "sheets"},  {"2", false, "sheets"},
                          {"0", false, "sheets"}, {"-1", false, "sheets"}, {"", false, "sheets"},
                          {"1.5", true, "sheets"}};
    for (const Case& c : cases) {
        single_copy& w = open();
        // Setting a text that is already there sends no change, so the empty count would go
        // unnoticed without this step. The x itself must leave both boxes ticked, or the rows that
        // expect no untick would fail.
        w.no_pg()->setText("x");  // a change from every count below
        w.no_pg()->setText(c.count);
        EXPECT_EQ(!w.duplex()->isChecked(), c.unticks) << c.count;
        EXPECT_EQ(!w.cut_stack()->isChecked(), c.unticks) << c.count;
        EXPECT_EQ(w.Label45()->text(), c.word) << c.count;
    }
    single_copy& w = open();
    // With rows and columns empty the tick fills in one sheet, and that count follows the rule of
    // the table: 1 is odd, so duplex goes off.
    w.fit_page()->setChecked(true);
    EXPECT_EQ(w.no_pg()->text(), "1");
    EXPECT_EQ(w.Label45()->text(), "sheet");
    EXPECT_FALSE(w.duplex()->isChecked());
    w.fit_page()->setChecked(false);
    EXPECT_TRUE(w.no_pg()->text().isEmpty());
}

TEST_F(Options, PercentLabelsTheScaleFields)
{
    // The unit has to be set before the window opens, which takes its labels from it.
    Module1::pref_unit = "in";
    single_copy& w = open();
    w.percent()->setChecked(true);
    EXPECT_EQ(w.unit_label(10)->text(), "%");
    EXPECT_EQ(w.unit_label(9)->text(), "in");  // the OPA diameter keeps its unit
    w.percent()->setChecked(false);
    EXPECT_EQ(w.unit_label(10)->text(), "in");
}

TEST_F(Options, TheManualLayoutAndCutMarksDecideInner)
{
    single_copy& w = open();
    w.inner()->setChecked(true);
    // A manual layout claims inner: the box is ticked and locked while the field has text.
    // Clearing the text also unticks it, even though it had been ticked by hand before.
    w.layout()->setText("1");
    EXPECT_TRUE(w.inner()->isChecked());
    EXPECT_FALSE(w.inner()->isEnabled());
    w.layout()->setText("");
    EXPECT_FALSE(w.inner()->isChecked());
    EXPECT_TRUE(w.inner()->isEnabled());
    w.inner()->setChecked(true);
    w.cut_marks()->setChecked(false);
    EXPECT_FALSE(w.inner()->isChecked());
    EXPECT_FALSE(w.inner()->isEnabled());
    // Missing cut marks outrank the layout: inner stays unticked and locked although the field has
    // text, and its tick comes only once cut marks are back on.
    w.layout()->setText("2");
    EXPECT_FALSE(w.inner()->isChecked());
    EXPECT_FALSE(w.inner()->isEnabled());
    w.cut_marks()->setChecked(true);
    EXPECT_TRUE(w.inner()->isChecked());
    EXPECT_FALSE(w.inner()->isEnabled());
    w.layout()->setText("");
    w.inner()->setChecked(true);
    w.cut_marks()->setChecked(false);
    w.cut_marks()->setChecked(true);
    EXPECT_TRUE(w.inner()->isEnabled());
    EXPECT_FALSE(w.inner()->isChecked());  // cut marks off unticked it
}

TEST_F(Options, OpaAndLMarksExcludeEachOther)
{
    single_copy& w = open();
    w.w_margin()->setText("5.00");
    // Ticking opa writes 2.00 over whatever margin was typed. Unticking it later keeps the margin
    // that is then in the field, 3.00 at the end of this test.
    w.opa()->setChecked(true);
    EXPECT_EQ(w.w_margin()->text(), "2.00");
    EXPECT_TRUE(w.w_margin()->isEnabled());
    // lmark unticks opa, relabels its size field, and empties and locks the margin. Unticking
    // lmark brings the label back and sets the margin to 2.00, not to the 5.00 typed at the start.
    w.lmark()->setChecked(true);
    EXPECT_FALSE(w.opa()->isChecked());
    EXPECT_EQ(w.opalabel4()->text(), "Mark Length");
    EXPECT_TRUE(w.w_margin()->text().isEmpty());
    EXPECT_FALSE(w.w_margin()->isEnabled());
    w.lmark()->setChecked(false);
    EXPECT_EQ(w.opalabel4()->text(), "OPA Dia");
    EXPECT_EQ(w.w_margin()->text(), "2.00");
    EXPECT_TRUE(w.w_margin()->isEnabled());
    w.opa()->setChecked(true);
    w.w_margin()->setText("3.00");
    w.opa()->setChecked(false);
    EXPECT_EQ(w.w_margin()->text(), "3.00");
    EXPECT_EQ(w.opalabel4()->text(), "OPA Dia");
}

TEST_F(Options, AUnitChangeReExpressesEveryLength)
{
    add_plate_set("GTO", {{"pref_unit", "mm"}, {"pl_wd", "520"}, {"pl_ht", "400"}, {"pl_o", "10"}, {"pl_g", "12"}});
    single_copy& w = open();
    w.plate_names()->setCurrentIndex(1);
    // Each entry of the list converts by itself: 3 / 25.4 = 0.12 and 5.08 / 25.4 = 0.20.
    w.xg()->setText("3,5.08");
    w.spine()->setText("25.4");
    w.scale_x()->setText("254");
    // An empty length must stay empty and not turn into 0.00.
    w.left_margin()->setText("");
    w.unit()->setCurrentIndex(2);  // "in"
    EXPECT_EQ(Module1::pref_unit, "in");
    EXPECT_EQ(w.unit()->currentIndex(), 0);  // back on its prompt
    for (int i : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(w.unit_label(i)->text(), "in") << i;
    EXPECT_EQ(w.sh_wd()->text(), "12.60");
    EXPECT_EQ(w.prt_wd()->text(), "12.40");
    EXPECT_EQ(w.xg()->text(), "0.12,0.20");  // a list stays a list
    EXPECT_EQ(w.spine()->text(), "1.00");
    EXPECT_EQ(w.scale_x()->text(), "10.00");
    EXPECT_EQ(w.r_offset()->text(), "0.12");
    EXPECT_EQ(w.opa_dia()->text(), "0.16");
    EXPECT_TRUE(w.left_margin()->text().isEmpty());
    // The plate's values are rounded to two decimals like the fields: 520 / 25.4 = 20.4724 is kept
    // as 20.47, and the narrow tolerance would tell the two apart.
    EXPECT_NEAR(w.pl_x, 20.47, 1e-9);
    EXPECT_NEAR(w.pl_g, 0.47, 1e-9);
    // A percentage stays a percentage.
    w.percent()->setChecked(true);
    w.scale_x()->setText("80");
    w.unit()->setCurrentIndex(3);  // "cm"
    EXPECT_EQ(w.scale_x()->text(), "80");
    EXPECT_EQ(w.unit_label(10)->text(), "%");
    EXPECT_EQ(w.sh_wd()->text(), "32.00");
    // The prompt row changes nothing.
    w.unit()->setCurrentIndex(0);
    EXPECT_EQ(w.sh_wd()->text(), "32.00");
}

TEST_F(Options, ColoursReachTheirValueFields)
{
    single_copy& w = open();
    w.cut_color_picker()->set_color("Cyan");
    EXPECT_EQ(w.cut_mark_color()->text(), "1 0 0 0");
    // The value fields hold the cyan, magenta, yellow and black parts, so red is full magenta and
    // yellow, 0 1 1 0. "None" stays a word instead of numbers.
    w.job_color_picker()->set_color("Red");
    EXPECT_EQ(w.job_color()->text(), "0 1 1 0");
    w.job_color_picker()->set_color("None");
    EXPECT_EQ(w.job_color()->text(), "None");
    // A cancelled custom colour keeps the colour that was there.
    w.cut_color_picker()->set_color("Custom");
    EXPECT_EQ(w.cut_mark_color()->text(), "1 0 0 0");
}

TEST_F(Options, TheDescriptionLabelsEditTheirFields)
{
    single_copy& w = open();
    // The typed text travels through Module1::get_input_text, so the scripted answer writes it
    // there and accepts; the window then puts it into job_desc. The script has to be in place
    // before the press that opens the dialog.
    dialogs.answer_window([](QDialog&) {
        Module1::get_input_text = "[filename] [pagefb]";
        return QDialog::Accepted;
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.Label40(), &press);
    EXPECT_EQ(w.job_desc()->text(), "[filename] [pagefb]");
    // "Plate" while no plate is chosen opens nothing.
    const size_t shown = dialogs.shown().size();
    QApplication::sendEvent(w.Label39(), &press);
    EXPECT_EQ(dialogs.shown().size(), shown);
}

}  // namespace
}  // namespace sctest
