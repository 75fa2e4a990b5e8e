/*
 * Checks the two colour pickers, combo boxes whose rows are built-in colours plus those read from
 * the file at Module1::spot_folder. The file is read when a picker is built, so a test writes it
 * first. Names and values are kept in parallel lists, and color_value() turns a row into its
 * colour text. A row named "Custom" instead opens the CMYK dialog, with Module1::cmyk carrying the
 * colour both ways.
 */
#include "controls/cmyk_values.h"
#include "controls/color_picker.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

#include "support/test_support.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {

// In row order, as the tests use the positions. The light picker has the first ten, ending with
// "Custom", and lacks "Gradient" and "Random".
const QStringList built_in = {"None", "Black", "White", "Red",     "Green",    "Blue",
                              "Cyan", "Magenta", "Yellow", "Custom", "Gradient", "Random"};

class ColorPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names a path in the private home folder where no file exists yet; a picker built before
        // spot() is called has the built-in rows alone.
        Module1::spot_folder = home.file("spot.txt");
        Module1::run_mode.clear();
        Module1::cmyk.clear();
    }
    void TearDown() override
    {
        Module1::spot_folder.clear();
        Module1::run_mode.clear();
        Module1::cmyk.clear();
    }
    // A failed ASSERT leaves just this helper, not the test that called it.
    void spot(const QByteArray& text) { ASSERT_TRUE(testsupport::write_file(Module1::spot_folder, text)); }
    // Reads what the box displays, to compare it with the names the picker keeps for itself.
    static QStringList rows(const QComboBox& box)
    {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
};

TEST_F(ColorPicker, BuiltInRowsWithoutAColourList)
{
    color_picker full;
    EXPECT_EQ(full.cname(), built_in);
    EXPECT_EQ(rows(full), built_in);
    EXPECT_EQ(full.cvalue(), (QStringList{"None", "0 0 0 1", "0 0 0 0", "0 1 1 0", "1 0 1 0",
                                          "1 1 0 0", "1 0 0 0", "0 1 0 0", "0 0 1 0", "0 0 0 0",
                                          "Gradient", "Random"}));
    EXPECT_EQ(full.currentIndex(), 0);
    EXPECT_EQ(full.currentText(), "None");

    color_picker_light light;
    EXPECT_EQ(light.cname(), built_in.mid(0, 10));
    EXPECT_EQ(rows(light), built_in.mid(0, 10));
    EXPECT_EQ(light.currentIndex(), 0);
}

// A line is name, "|", kind, "-" and value. Kind 0 is a process colour and keeps its name and
// inks; kind 1 gets the prefix "S-" and has its own name as value. The rows go in before the last
// built-in one, so "Random" moves from 11 to 13, and in the light picker "Custom" moves from 9 to
// 11.
TEST_F(ColorPicker, ColourListRowsStandBeforeTheLastBuiltInRow)
{
    spot("Gold|0-0 .20 1 0\nSilver|1-0 0 0 .30");
    color_picker full;
    QStringList expected = built_in.mid(0, 11);
    expected << "Gold" << "S-Silver" << "Random";
    EXPECT_EQ(full.cname(), expected);
    EXPECT_EQ(rows(full), expected);
    EXPECT_EQ(full.cvalue().size(), expected.size());
    EXPECT_EQ(full.color_value(11), "0 .20 1 0");
    EXPECT_EQ(full.color_value(12), "S-Silver");
    EXPECT_EQ(full.color_value(13), "Random");

    color_picker_light light;
    QStringList expected_light = built_in.mid(0, 9);
    expected_light << "Gold" << "S-Silver" << "Custom";
    EXPECT_EQ(light.cname(), expected_light);
    EXPECT_EQ(light.color_value(9), "0 .20 1 0");
    EXPECT_EQ(light.color_value(10), "S-Silver");
}

// A line without a kind, or with one other than 0, becomes a spot colour, and even an empty line
// gives a row "S-". The carriage return is removed from the value, and the final line break adds
// no row.
TEST_F(ColorPicker, OddColourListLinesStillBecomeRows)
{
    spot("just a name\n\nProc|0\nSpotty|2-0 0 0 1\n|1-0 0 0 0\r\nWin|0-1 0 0 0\r\n");
    color_picker full;
    // Cuts out the list rows: the 11 built-in ones before them and the last one after them make
    // 12.
    const QStringList list = full.cname().mid(11, full.cname().size() - 12);
    EXPECT_EQ(list, (QStringList{"S-just a name", "S-", "Proc", "S-Spotty", "S-", "Win"}));
    EXPECT_EQ(full.cvalue().mid(11, 6),
              (QStringList{"S-just a name", "S-", "", "S-Spotty", "S-", "1 0 0 0"}));
    // A process colour without a value gives an empty text.
    EXPECT_EQ(full.color_value(13), QString());
}

TEST_F(ColorPicker, UnreadableOrJunkColourListNeverBreaksThePicker)
{
    // A folder where the file should be: the built-in rows only, no message.
    ASSERT_TRUE(QDir().mkpath(Module1::spot_folder));
    color_picker full;
    EXPECT_EQ(full.cname(), built_in);
    EXPECT_TRUE(dialogs.shown().empty());
    // The folder has to go, as the junk file is written to the same path.
    ASSERT_TRUE(QDir().rmdir(Module1::spot_folder));

    // 131 is odd, so i × 131 runs through all 256 byte values before repeating; line breaks, bars
    // and zero bytes are among them. How many rows result does not matter, just that names, values
    // and displayed rows stay equal in number.
    QByteArray junk;
    for (int i = 0; i < 3000; ++i)
        junk.append(char((i * 131) % 256));
    spot(junk);
    color_picker again;
    EXPECT_EQ(again.cname().size(), again.cvalue().size());
    EXPECT_EQ(again.count(), again.cname().size());
    EXPECT_EQ(again.cname().first(), "None");
    EXPECT_EQ(again.cname().last(), "Random");
}

// Rows 11 to 13 are the list colours, "Black", "S-Silver" and "Custom". Names match without regard
// to case and the lowest row wins, so the list's "Black" is not reached by name. An unknown or
// empty name clears the selection.
TEST_F(ColorPicker, SetColorSelectsTheFirstRowOfTheName)
{
    spot("Black|0-0 0 0 .90\nSilver|1-0 0 0 .30\nCustom|0-.10 0 0 0");
    color_picker full;
    const struct {
        const char* name;
        int row;
    } cases[] = {
        {"black", 1},        // the built-in row comes first
        {"Silver", -1},      // a spot row is named with its prefix
        {"s-silver", 12},
        {"GRADIENT", 10},
        {"Random", 14},
        {"no such colour", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        // Puts the box on a known row first, so that -1 is a result of this call and not left from
        // the case before.
        full.setCurrentIndex(3);
        full.set_color(QString::fromLatin1(c.name));
        EXPECT_EQ(full.currentIndex(), c.row) << c.name;
    }

    color_picker_light light;
    light.set_color("custom");
    EXPECT_EQ(light.currentIndex(), 11);  // the list colour before the built-in last row
    EXPECT_EQ(light.currentText(), "Custom");
    light.set_color("Gradient");
    EXPECT_EQ(light.currentIndex(), -1);
}

// Connected after construction, so the selection made while building is not counted. Clearing the
// selection is notified as well, with -1.
TEST_F(ColorPicker, SelectionByCodeIsNotified)
{
    color_picker full;
    QList<int> notices;
    QObject::connect(&full, &QComboBox::currentIndexChanged, [&](int i) { notices << i; });
    full.set_color("Cyan");
    full.set_color("Cyan");  // unchanged: no second notice
    full.set_color("nothing");
    EXPECT_EQ(notices, (QList<int>{6, -1}));
}

// 12 is the number of rows and so the first index past the end.
TEST_F(ColorPicker, RowsOutsideThePickerGiveEmptyText)
{
    color_picker full;
    EXPECT_EQ(full.color_value(-1), QString());
    EXPECT_EQ(full.color_value(12), QString());
    EXPECT_EQ(full.color_value(1), "0 0 0 1");
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ColorPicker, CustomAsksThroughTheCmykDialog)
{
    color_picker full;
    Module1::cmyk = ".5 0 1 .25";  // the dialog starts from the last colour
    QString seen_cyan;
    // Runs inside the color_value() call below, while the locals it captures by reference still
    // exist. Leaving cyan alone and changing magenta shows that the dialog began with the stored
    // colour.
    dialogs.answer_window([&](QDialog& d) {
        auto& dlg = dynamic_cast<cmyk_values&>(d);
        seen_cyan = dlg.cyan()->text();
        dlg.magenta()->setText("40");
        dlg.PushButton2()->click();
        return dlg.result();
    });
    EXPECT_EQ(full.color_value(9), ".50 .40 1 .25");
    EXPECT_EQ(seen_cyan, "50");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "CMYK Color Values");
    EXPECT_EQ(Module1::cmyk, ".50 .40 1 .25");
}

// The light picker has "Custom" in the same row 9 when there is no colour list. The first call is
// cancelled by its button; the second has no scripted answer left.
TEST_F(ColorPicker, CancelledCustomGivesEmptyText)
{
    color_picker_light light;
    Module1::cmyk = "0 0 0 1";
    dialogs.answer_window([](QDialog& d) {
        dynamic_cast<cmyk_values&>(d).PushButton1()->click();
        return d.result();
    });
    EXPECT_EQ(light.color_value(9), QString());
    EXPECT_EQ(Module1::cmyk, QString());
    // A dialog closed any other way counts as cancelled too.
    Module1::cmyk = "0 0 0 1";
    EXPECT_EQ(light.color_value(9), QString());
}

// The name decides, not the row or its value: row 11 holds ".10 .20 .30 .40", yet the answer is
// the colour the dialog was opened with and accepted.
TEST_F(ColorPicker, ListColourNamedCustomAlsoAsks)
{
    spot("custom|0-.10 .20 .30 .40");
    color_picker full;
    ASSERT_EQ(full.cname()[11], "custom");
    dialogs.answer_window([](QDialog& d) {
        dynamic_cast<cmyk_values&>(d).PushButton2()->click();
        return d.result();
    });
    Module1::cmyk = "1 0 0 0";
    EXPECT_EQ(full.color_value(11), "1 0 0 0");
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// With run_mode "r", in either case, the row gives an empty text at once. Unlike a cancelled
// dialog this leaves Module1::cmyk as it was.
TEST_F(ColorPicker, ReplayModeNeverShowsTheDialog)
{
    color_picker full;
    Module1::cmyk = ".1 .2 .3 .4";
    for (const char* mode : {"r", "R"}) {
        Module1::run_mode = QString::fromLatin1(mode);
        EXPECT_EQ(full.color_value(9), QString());
    }
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(Module1::cmyk, ".1 .2 .3 .4");
}

}  // namespace
