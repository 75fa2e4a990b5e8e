/*
 * Checks the dialog in which a colour is entered as four ink percentages. Module1::cmyk carries
 * the colour in and out: the dialog reads it when built, OK writes it back as fractions of 1, and
 * any other ending empties it. Inside, either the fields lead and the sliders and preview follow,
 * or, with enter_values unticked, the sliders lead. A test therefore sets the globals first, then
 * builds the dialog, then works its controls.
 */
#include "controls/cmyk_values.h"
#include "controls/color_box.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {

class CmykDialog : public ::testing::Test {
protected:
    // The colour globals outlive a test, so they are put back both before and after it; a colour
    // left over would change what the next dialog opens with.
    void SetUp() override
    {
        Module1::cmyk.clear();
        Module1::color_in_memory = QColor(0, 0, 0);
    }
    void TearDown() override
    {
        Module1::cmyk.clear();
        Module1::color_in_memory = QColor(0, 0, 0);
    }
    static QStringList fields(const cmyk_values& d)
    {
        return {d.cyan()->text(), d.magenta()->text(), d.yellow()->text(), d.black()->text()};
    }
    static QList<int> sliders(const cmyk_values& d)
    {
        return {d.cyan_slider()->value(), d.magenta_slider()->value(), d.yellow_slider()->value(),
                d.black_slider()->value()};
    }
    // setText works on disabled fields too and signals each change, so the sliders and preview
    // follow as if the text had been typed.
    static void type(cmyk_values& d, const QString& c, const QString& m, const QString& y,
                     const QString& k)
    {
        d.cyan()->setText(c);
        d.magenta()->setText(m);
        d.yellow()->setText(y);
        d.black()->setText(k);
    }
    // Takes the place of real boxes during a test: questions and modal windows get scripted
    // answers and are recorded, so nothing waits for a user.
    dialogs::ScriptedDialogs dialogs;
};

// An empty colour text opens as full black, not as no ink. Accepting it unchanged stores "0 0 0 1"
// without the question about 100% black, since the other inks are 0.
TEST_F(CmykDialog, OpensOnBlackWhenNothingIsGiven)
{
    cmyk_values d;
    EXPECT_EQ(d.windowTitle(), "CMYK Color Values");
    EXPECT_TRUE(d.enter_values()->isChecked());
    EXPECT_TRUE(d.cyan()->isEnabled());
    EXPECT_FALSE(d.cyan_slider()->isEnabled());
    EXPECT_EQ(fields(d), (QStringList{"0", "0", "0", "100"}));
    EXPECT_EQ(sliders(d), (QList<int>{0, 0, 0, 100}));
    EXPECT_EQ(d.color_box()->fill_color(), QColor(0, 0, 0));
    d.PushButton2()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Module1::cmyk, "0 0 0 1");
    EXPECT_TRUE(dialogs.shown().empty());
}

// In ".07  1" the two blanks enclose an empty part, which counts as 0 for magenta; the missing
// fourth part is 0 as well. Fields keep a decimal, so .333 shows "33.3" while its slider stands at
// 33.
TEST_F(CmykDialog, OpensOnTheGivenColour)
{
    const struct {
        const char* cmyk;
        QStringList fields;
        QList<int> sliders;
    } cases[] = {
        {".5 0 1 .25", {"50", "0", "100", "25"}, {50, 0, 100, 25}},
        // The sliders take x × 100 cut toward zero: 28.999... is 28.
        {".29 .57 .58 0", {"29", "57", "58", "0"}, {28, 56, 57, 0}},
        {".07  1", {"7", "0", "100", "0"}, {7, 0, 100, 0}},
        {".333 0 0 0", {"33.3", "0", "0", "0"}, {33, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Module1::cmyk = QString::fromLatin1(c.cmyk);
        cmyk_values d;
        EXPECT_EQ(fields(d), c.fields) << c.cmyk;
        EXPECT_EQ(sliders(d), c.sliders) << c.cmyk;
    }
}

// Percentages become fractions with two decimals and no leading zero; whole results are written
// "1" or "0". So 99.6 gives .996, rounded to "1", 0.4 gives "0" and 12.5 gives ".13". Text that is
// no number counts as 0, and values are held within 0 to 100 first.
TEST_F(CmykDialog, OkWritesTheColourValueText)
{
    const struct {
        QStringList typed;
        const char* stored;
    } cases[] = {
        {{"99.6", "0.4", "5", "50"}, "1 0 .05 .50"},
        {{"abc", "", "12.5", "7"}, "0 0 .13 .07"},
        {{"150", "-20", "0", "0"}, "1 0 0 0"},
    };
    for (const auto& c : cases) {
        cmyk_values d;
        type(d, c.typed[0], c.typed[1], c.typed[2], c.typed[3]);
        d.PushButton2()->click();
        EXPECT_EQ(Module1::cmyk, QString::fromLatin1(c.stored)) << c.typed.join(' ').toStdString();
    }
}

TEST_F(CmykDialog, FullBlackWithOtherInksAsksFirst)
{
    Module1::cmyk = "0 0 0 1";
    {
        cmyk_values d;
        type(d, "20", "0", "0", "100");
        dialogs.answer_yes_no(false);
        d.PushButton2()->click();
        EXPECT_EQ(dialogs.questions(), QStringList{"Black is 100%. Ok to proceed ?"});
        // Rejected is also 0, so the result alone does not tell an open dialog from a cancelled
        // one. The unchanged colour on the next line does, because cancelling would have emptied
        // it.
        EXPECT_EQ(d.result(), 0);  // still open
        EXPECT_EQ(Module1::cmyk, "0 0 0 1");
        dialogs.answer_yes_no(true);
        d.PushButton2()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(Module1::cmyk, ".20 0 0 1");
    }
    // Forgets the questions recorded so far, so that the last check counts just those of the
    // second dialog.
    dialogs.clear();
    cmyk_values plain;
    type(plain, "0", "0", "0", "100");
    plain.PushButton2()->click();
    EXPECT_TRUE(dialogs.questions().isEmpty());
}

TEST_F(CmykDialog, CancelEmptiesTheColour)
{
    Module1::cmyk = ".1 .2 .3 .4";
    cmyk_values d;
    type(d, "5", "6", "7", "8");
    d.PushButton1()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Module1::cmyk, QString());

    // Set again because the first cancel emptied it; without this the second check would pass by
    // itself.
    Module1::cmyk = ".1 .2 .3 .4";
    cmyk_values e;
    e.reject();  // Escape
    EXPECT_EQ(Module1::cmyk, QString());
}

// The preview is computed from the whole percentage: 255 × (1 - .12) = 224.4 gives 224, whereas
// 12.9 would give 222. Black must go to 0 first, as at 100 it hides the other inks.
TEST_F(CmykDialog, FieldsMoveSlidersAndPreview)
{
    cmyk_values d;
    d.cyan()->setText("12.9");
    EXPECT_EQ(d.cyan_slider()->value(), 12);
    d.black()->setText("0");
    EXPECT_EQ(d.color_box()->fill_color(), QColor(224, 255, 255));
    d.magenta()->setText("250");
    EXPECT_EQ(d.magenta_slider()->value(), 100);
    EXPECT_EQ(d.magenta()->text(), "250");  // the field keeps its text
    d.yellow()->setText("abc");
    EXPECT_EQ(d.yellow_slider()->value(), 0);
}

// Switching modes moves no value; it just changes which controls are enabled. Half black gives 255
// × .5 = 127.5, shown as 128.
TEST_F(CmykDialog, SliderModeWritesTheFields)
{
    cmyk_values d;
    d.enter_values()->setChecked(false);
    EXPECT_FALSE(d.cyan()->isEnabled());
    EXPECT_TRUE(d.cyan_slider()->isEnabled());
    EXPECT_EQ(fields(d), (QStringList{"0", "0", "0", "100"}));  // no value changes
    d.black_slider()->setValue(50);
    EXPECT_EQ(d.black()->text(), "50");
    EXPECT_EQ(d.color_box()->fill_color(), QColor(128, 128, 128));
    d.cyan_slider()->setValue(37);
    EXPECT_EQ(d.cyan()->text(), "37");
    d.PushButton2()->click();
    EXPECT_EQ(Module1::cmyk, ".37 0 0 .50");
}

// Black is what the brightest channel lacks, and the other inks are relative to that channel. For
// (51, 102, 153) the channels are .2, .4 and .6, so black is 40, cyan (.6 - .2) / .6 = 66 and
// magenta 33, cut and not rounded. The cut also makes (204, 204, 204) 19, as 1 - .8 falls just
// short of .2 in floating point.
TEST_F(CmykDialog, CopyTakesThePickedColour)
{
    const struct {
        QColor picked;
        QStringList fields;
    } cases[] = {
        {QColor(255, 255, 255), {"0", "0", "0", "0"}},
        {QColor(255, 0, 0), {"0", "100", "100", "0"}},
        {QColor(0, 128, 255), {"100", "49", "0", "0"}},
        {QColor(51, 102, 153), {"66", "33", "0", "40"}},
        {QColor(204, 204, 204), {"0", "0", "0", "19"}},
        // Pure black, also the colour before any pick: no ink but black.
        {QColor(0, 0, 0), {"0", "0", "0", "100"}},
    };
    for (const auto& c : cases) {
        Module1::color_in_memory = c.picked;
        Module1::cmyk = ".5 .5 .5 .5";
        cmyk_values d;
        d.PushButton3()->click();
        EXPECT_EQ(fields(d), c.fields) << c.picked.name().toStdString();
    }
}

// In slider mode the copied colour reaches the fields alone. OK reads the fields, so red is stored
// although the sliders and the preview still show black.
TEST_F(CmykDialog, CopyInSliderModeLeavesSlidersAndPreview)
{
    Module1::color_in_memory = QColor(255, 0, 0);
    cmyk_values d;  // black
    d.enter_values()->setChecked(false);
    d.PushButton3()->click();
    EXPECT_EQ(fields(d), (QStringList{"0", "100", "100", "0"}));
    EXPECT_EQ(sliders(d), (QList<int>{0, 0, 0, 100}));
    EXPECT_EQ(d.color_box()->fill_color(), QColor(0, 0, 0));
    d.PushButton2()->click();
    EXPECT_EQ(Module1::cmyk, "0 1 1 0");
}

TEST_F(CmykDialog, ShownThroughTheSeam)
{
    Module1::cmyk = ".5 0 1 .25";
    // The function runs when the dialog is shown and its return value becomes the dialog's result.
    // It serves one showing; the second show_modal() below finds no answer and ends unaccepted.
    dialogs.answer_window([](QDialog& d) {
        auto& dlg = dynamic_cast<cmyk_values&>(d);
        dlg.cyan()->setText("10");
        dlg.PushButton2()->click();
        return dlg.result();
    });
    cmyk_values::show_modal();
    EXPECT_EQ(Module1::cmyk, ".10 0 1 .25");
    // An exchange that is not accepted leaves no colour.
    cmyk_values::show_modal();
    EXPECT_EQ(Module1::cmyk, QString());
}

}  // namespace
