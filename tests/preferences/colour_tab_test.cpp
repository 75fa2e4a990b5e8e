/*
 * Drives the colour tab of the preferences window through its own controls and checks the grid,
 * the preview and the colour list on disk. A test opens the window, enters a name, inks and type
 * or clicks a row, then presses PushButton1 to add or update, PushButton3 to remove or PushButton2
 * to save. A grid row pairs a name with a record such as "1-0 .50 1 .05": the type, then the four
 * inks as fractions; the file joins the two with a bar. Changes stay in memory until PushButton2
 * runs, and a test that needs a starting list must write it before open().
 */
#include "prefs_fixture.h"

#include "controls/color_box.h"
#include "settings/colour_list.h"
#include "support/qstring_print.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFocusEvent>
#include <QSlider>
#include <QTableWidget>

namespace {

class ColourTab : public Prefs {
protected:
    static QStringList row(const defaults& w, int r)
    {
        // QTableWidget::item returns null for a cell without an item, so r must name a filled row.
        return {w.spot_box()->item(r, 0)->text(), w.spot_box()->item(r, 1)->text()};
    }
    static QStringList names(const defaults& w)
    {
        QStringList out;
        for (int r = 0; r < w.spot_box()->rowCount(); ++r)
            out << w.spot_box()->item(r, 0)->text();
        return out;
    }
    static QStringList fields(const defaults& w)
    {
        return {w.cyan()->text(), w.magenta()->text(), w.yellow()->text(), w.black()->text()};
    }
    static QList<int> sliders(const defaults& w)
    {
        return {w.cyan_slider()->value(), w.magenta_slider()->value(), w.yellow_slider()->value(),
                w.black_slider()->value()};
    }
    // Enters a colour name first (which resets the fields), then the inks.
    static void enter(defaults& w, const QString& name, const QStringList& inks, int type = 0)
    {
        // inks needs four strings in cyan, magenta, yellow, black order, given as percentages. The
        // name has to go in first: set last, it would zero the inks again.
        w.sname()->setText(name);
        w.cyan()->setText(inks[0]);
        w.magenta()->setText(inks[1]);
        w.yellow()->setText(inks[2]);
        w.black()->setText(inks[3]);
        w.color_type()->setCurrentIndex(type);
    }
    void spot(const QByteArray& text)
    {
        // spot_folder holds the path of the list file itself, so the folder to create is its
        // parent. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Module1::spot_folder).absolutePath()));
        ASSERT_TRUE(testsupport::write_file(Module1::spot_folder, text));
    }
};

TEST_F(ColourTab, AddAndSaveASpotColour)
{
    defaults& w = open();
    enter(w, "Gold", {"0", "50", "100", "5"}, 1);
    w.PushButton1()->click();
    ASSERT_EQ(w.spot_box()->rowCount(), 1);
    // Percentages are stored as fractions without a leading zero: 50 becomes .50 and 5 becomes
    // .05, while 0 and 100 become a bare 0 and 1. The leading 1 is the type index passed to
    // enter().
    EXPECT_EQ(row(w, 0), (QStringList{"Gold", "1-0 .50 1 .05"}));
    EXPECT_FALSE(QFile::exists(Module1::spot_folder));  // only SAVE writes
    EXPECT_EQ(fields(w), (QStringList{"0", "50", "100", "5"}));  // the editing controls keep theirs

    w.PushButton2()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Colors saved."});
    EXPECT_EQ(testsupport::read_file(Module1::spot_folder), QByteArray("Gold|1-0 .50 1 .05"));
    // A picker opened after the save offers it.
    color_picker picker;
    // The picker is built after the save and shows the colour, stored with type 1, under the
    // prefix S-.
    EXPECT_TRUE(picker.cname().contains("S-Gold"));
    EXPECT_FALSE(w.save_button()->isEnabled());  // the colour tab never arms the close question
}

TEST_F(ColourTab, FullBlackAsksOnlyWithOtherInks)
{
    defaults& w = open();
    enter(w, "K", {"0", "0", "0", "100"});
    w.PushButton1()->click();
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(row(w, 0), (QStringList{"K", "0-0 0 0 1"}));

    // One percent of a single other ink is enough to bring up the question.
    enter(w, "Rich", {"1", "0", "0", "100"});
    // The answer must be set before the click, because the question is asked and answered while
    // click() runs.
    dialogs.answer_yes_no(false);
    w.PushButton1()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Black is 100%. Ok to proceed ?"});
    EXPECT_EQ(w.spot_box()->rowCount(), 1);
    dialogs.answer_yes_no(true);
    // The refusal left the fields as they were, so the same entry can be submitted again without
    // retyping.
    w.PushButton1()->click();
    EXPECT_EQ(row(w, 1), (QStringList{"Rich", "0-.01 0 0 1"}));
}

TEST_F(ColourTab, KnownNameAsksBeforeUpdating)
{
    defaults& w = open();
    enter(w, "Gold", {"0", "50", "100", "5"}, 1);
    w.PushButton1()->click();
    enter(w, "", {"10", "0", "0", "0"});  // an empty name is a name like any other
    w.PushButton1()->click();
    ASSERT_EQ(w.spot_box()->rowCount(), 2);

    // "gold" finds the row "Gold" because names match without regard to letter case. An accepted
    // update keeps the row's place and its stored spelling, and replaces type and inks: 1-0 .50 1
    // .05 becomes 0-.20 0 0 0.
    enter(w, "gold", {"20", "0", "0", "0"}, 0);
    dialogs.answer_yes_no(false);
    w.PushButton1()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Update existing values ?"});
    EXPECT_EQ(row(w, 0), (QStringList{"Gold", "1-0 .50 1 .05"}));
    dialogs.answer_yes_no(true);
    w.PushButton1()->click();
    EXPECT_EQ(row(w, 0), (QStringList{"Gold", "0-.20 0 0 0"}));
    EXPECT_EQ(w.spot_box()->rowCount(), 2);
}

TEST_F(ColourTab, NameWithTheSeparatorIsRefused)
{
    defaults& w = open();
    // The bar separates name and record in the file, so a name that contains one could not be told
    // apart from its record on reading.
    enter(w, "A|B", {"10", "0", "0", "0"});
    w.PushButton1()->click();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(w.spot_box()->rowCount(), 0);
}

TEST_F(ColourTab, SavingAnEmptyListLeavesNoFile)
{
    spot("Gold|1-0 .50 1 .05");
    defaults& w = open();
    ASSERT_EQ(w.spot_box()->rowCount(), 1);
    // No row was clicked, so this removes row 0, the only one.
    w.PushButton3()->click();
    w.PushButton2()->click();
    // Saving zero rows has its own message and removes the file that was there, instead of writing
    // an empty one.
    EXPECT_EQ(dialogs.messages(), QStringList{"Colors cleared."});
    EXPECT_FALSE(QFile::exists(Module1::spot_folder));
    // Dropping the window makes open() build a new one that reads the disk again. w must not be
    // used from here on.
    window.reset();
    EXPECT_EQ(open().spot_box()->rowCount(), 0);
}

TEST_F(ColourTab, UnreadableColourListIsReported)
{
    // This differs from a missing file, which opens as an empty list without any message: here
    // something exists at the path but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(Module1::spot_folder));  // a folder where the file should be
    defaults& w = open();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("Unable to read spot.txt."));
    EXPECT_EQ(w.spot_box()->rowCount(), 0);
}

TEST_F(ColourTab, ListLoadsAndSavesInFileOrder)
{
    // The input mixes CRLF and LF, has no line end after the last record and holds a name outside
    // ASCII.
    spot(QByteArray("Gold|1-0 .20 .80 0\r\nPlain|0-.07 1 0 0\n") + QString::fromUtf8("Grün ä|1-1 0 1 0").toUtf8());
    defaults& w = open();
    ASSERT_EQ(w.spot_box()->rowCount(), 3);
    EXPECT_EQ(row(w, 0), (QStringList{"Gold", "1-0 .20 .80 0"}));
    EXPECT_EQ(row(w, 1), (QStringList{"Plain", "0-.07 1 0 0"}));
    EXPECT_EQ(row(w, 2), (QStringList{QString::fromUtf8("Grün ä"), "1-1 0 1 0"}));
    // Loading fills the grid only; the first row's inks are not copied into the fields, although
    // crow is already 0.
    EXPECT_EQ(fields(w), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(w.color_type()->currentIndex(), 0);
    EXPECT_EQ(w.crow, 0);

    w.PushButton2()->click();
    const QByteArray saved = testsupport::read_file(Module1::spot_folder);
    // Three records need two separators. Counting both characters shows that the CRLF of the input
    // came back as a single LF and that no line end follows the last record.
    EXPECT_EQ(saved.count('\n') + saved.count('\r'), 2);
    EXPECT_EQ(saved, QByteArray("Gold|1-0 .20 .80 0\nPlain|0-.07 1 0 0\n") + QString::fromUtf8("Grün ä|1-1 0 1 0").toUtf8());
}

TEST_F(ColourTab, ClickingARowLoadsIt)
{
    spot("Gold|1-0 .20 .80 0\nPlain|0-.07 1 0 0\nOdd|7-.333");
    defaults& w = open();
    // Type 1 is set first so that the change to 0 by the click on Plain, a type 0 colour, can be
    // seen.
    w.color_type()->setCurrentIndex(1);
    // The first argument is the row. The others vary between the calls here without changing what
    // is expected.
    EXPECT_FALSE(w.spot_box_CellClick(1, 1, 3, 4));
    EXPECT_EQ(w.crow, 1);
    EXPECT_EQ(w.sname()->text(), "Plain");
    // Fractions come back as percentages: .07 gives 7 and 1 gives 100.
    EXPECT_EQ(fields(w), (QStringList{"7", "100", "0", "0"}));
    EXPECT_EQ(sliders(w), (QList<int>{7, 100, 0, 0}));
    EXPECT_EQ(w.color_type()->currentIndex(), 0);
    EXPECT_EQ(w.color_box()->fill_color(), settings::preview_color(7, 100, 0, 0));

    w.spot_box_CellClick(0, 0, 0, 0);
    EXPECT_EQ(fields(w), (QStringList{"0", "20", "80", "0"}));
    EXPECT_EQ(w.color_type()->currentIndex(), 1);

    // A type that is neither 0 nor 1 is a spot colour; missing inks are 0.
    w.spot_box_CellClick(2, 0, 0, 0);
    EXPECT_EQ(w.color_type()->currentIndex(), 1);
    EXPECT_EQ(w.black()->text(), "0");
}

TEST_F(ColourTab, MinusRemovesTheRowLastClicked)
{
    spot("A|0-0 0 0 1\nB|0-0 0 0 1\nC|0-0 0 0 1\nD|0-0 0 0 1");
    defaults& w = open();
    w.PushButton3()->click();  // before any click: the first row
    EXPECT_EQ(names(w), (QStringList{"B", "C", "D"}));
    // Row 1 of B, C, D is C. Removing it leaves crow at 1, now D, so the second press takes D;
    // with only B left, row 1 no longer exists and the third press does nothing.
    w.spot_box_CellClick(1, 0, 0, 0);
    w.PushButton3()->click();
    w.PushButton3()->click();  // then the row that moved into its place
    EXPECT_EQ(names(w), (QStringList{"B"}));
    w.PushButton3()->click();  // that row number is gone: nothing happens
    EXPECT_EQ(names(w), (QStringList{"B"}));
    EXPECT_EQ(w.crow, 1);
    // crow has to be brought back to a row that exists before B can be removed.
    w.spot_box_CellClick(0, 0, 0, 0);
    w.PushButton3()->click();
    w.PushButton3()->click();  // an empty list
    EXPECT_EQ(w.spot_box()->rowCount(), 0);
}

TEST_F(ColourTab, FieldsAndSlidersFollowEachOther)
{
    defaults& w = open();
    // A value above 100 is cut to 100, in the field itself as well as on the slider.
    w.cyan()->setText("150");
    EXPECT_EQ(w.cyan()->text(), "100");
    EXPECT_EQ(w.cyan_slider()->value(), 100);
    w.magenta()->setText("12");
    // The field is rewritten when its slider moves. "12" already put the slider at 12, and 12.5
    // truncates to 12, so there is no move to overwrite the typed fraction.
    w.magenta()->setText("12.5");  // the slider stays at 12: the fraction stays
    EXPECT_EQ(w.magenta()->text(), "12.5");
    w.yellow_slider()->setValue(37);
    EXPECT_EQ(w.yellow()->text(), "37");
    // Text without a number counts as 0.
    w.black()->setText("abc");
    EXPECT_EQ(w.black_slider()->value(), 0);
    w.cyan()->setText("50");
    w.magenta()->setText("0");
    w.yellow()->setText("0");
    // Half cyan leaves 255 * 0.5 = 127.5 of red, rounded to 128; with the other inks at 0, green
    // and blue stay at 255.
    EXPECT_EQ(w.color_box()->fill_color(), QColor(128, 255, 255));
    // The slider takes the whole part, so 12.9 gives 12 and not 13.
    w.black()->setText("12.9");
    EXPECT_EQ(w.black_slider()->value(), 12);

    // Typing a name starts a new colour from nothing.
    w.sname()->setText("N");
    EXPECT_EQ(fields(w), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(sliders(w), (QList<int>{0, 0, 0, 0}));
    EXPECT_EQ(w.color_box()->fill_color(), QColor(255, 255, 255));
}

TEST_F(ColourTab, PercentFieldSelectsAllOnFocus)
{
    defaults& w = open();
    w.cyan()->setText("42");
    // Placing the cursor clears any selection, so a full selection afterwards can only come from
    // the focus event.
    w.cyan()->setCursorPosition(1);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // sendEvent delivers the event at once and needs no visible or active window.
    QApplication::sendEvent(w.cyan(), &in);
    EXPECT_EQ(w.cyan()->selectedText(), "42");
}

TEST_F(ColourTab, FailedSaveIsReportedAndKeepsTheOldFile)
{
    spot("Keep|0-0 0 0 1");
    defaults& w = open();
    enter(w, "New", {"10", "0", "0", "0"});
    w.PushButton1()->click();
    // A file where the colour list's folder should be.
    const QString blocker = home.file("blocker");
    ASSERT_TRUE(testsupport::write_file(blocker, "x"));
    const QString old = Module1::spot_folder;
    // A regular file stands where a parent folder is needed, so neither the folder nor the file
    // can be created. The earlier path is kept in old, since the global no longer leads to the
    // first file.
    Module1::spot_folder = blocker + "/spot.txt";
    w.PushButton2()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("Unable to write spot.txt."));
    EXPECT_EQ(testsupport::read_file(old), QByteArray("Keep|0-0 0 0 1"));
}

}  // namespace
