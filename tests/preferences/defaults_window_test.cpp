/*
 * Exercises the preferences window as a whole: its sets, font and SQL settings, and how they
 * travel between the controls, the Module1 globals and the defaults file. Sheet sets and plate
 * sets each live in two parallel lists, one of names and one of records, which must stay equal in
 * length and order. Adding a set changes the globals and the list box at once, while the file
 * waits for the save button. To prove that something was really read back, a test drops the
 * window, resets or overwrites the globals and opens again.
 */
#include "prefs_fixture.h"

#include "support/qstring_print.h"
#include "settings/defaults_file.h"
#include "settings/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

namespace {

TEST_F(Prefs, OpensWithoutAnyFile)
{
    // Leftovers from an earlier window are planted here: opening without a file must empty the
    // lists, not keep them.
    Module1::default_group_name = {"stale"};
    Module1::default_group_val = {"stale:type:sheet"};
    defaults& w = open();
    EXPECT_TRUE(Module1::default_group_name.isEmpty());
    EXPECT_TRUE(Module1::default_group_val.isEmpty());
    EXPECT_EQ(w.paper_names()->count(), 0);
    EXPECT_EQ(w.plate_names()->count(), 0);
    // Filling the controls while opening must not count as an edit.
    EXPECT_FALSE(w.save_button()->isEnabled());
    EXPECT_EQ(w.font_menu()->count(), 4);
    EXPECT_EQ(w.font_menu()->currentText(), "Helvetica");
    EXPECT_EQ(w.style_menu()->currentText(), "Normal");
    EXPECT_EQ(w.default_style, "Normal");
    EXPECT_EQ(w.font_size()->text(), "10");
    EXPECT_EQ(w.default_size, 10);
    EXPECT_EQ(w.start_unit, "mm");
    EXPECT_EQ(w.spot_box()->rowCount(), 0);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Prefs, WindowAndTabTitles)
{
    defaults& w = open();
    EXPECT_EQ(w.windowTitle(), "DEFAULTS");
    const QTabWidget* tabs = w.findChild<QTabWidget*>();
    // findChild returns null when no such child exists, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "DEFAULTS");
    EXPECT_EQ(tabs->tabText(1), "CUSTOM COLORS");
    EXPECT_EQ(tabs->tabText(2), "SQL SERVER");
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(Prefs, SavedSetsReadBackOnReopening)
{
    defaults& w = open();
    // These names hold the characters that split the font, SQL and colour lines, outer blanks and
    // letters beyond ASCII. A record's fields are split by colons instead, so all of them have to
    // survive unchanged.
    const QString names[] = {
        "A4", QString::fromUtf8("Größe ünï 纸"), "  padded  ", "comma, tilde~ bar|", "SRA3",
    };
    for (const QString& n : names)
        add(n);
    add("Shared");           // the last sheet set ...
    // The second argument is the plate width, and a non-empty one makes a plate set. In the file
    // this set directly follows a sheet set whose name differs only in letter case, so the reader
    // must not merge the two.
    add("shared", "745");    // ... and the first plate set share a name
    add("B1 plate", " ");    // a blank plate width makes a plate set
    add("Cyan marks", "", "1in", "Cyan");
    ASSERT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(w.save_button()->isEnabled());
    // The arrows are off while changes are unsaved; the save below turns them on again.
    EXPECT_FALSE(w.UpDownArrows1()->isEnabled());

    w.style_menu()->setCurrentText("BoldItalic");
    w.font_size()->setText("10.5");
    w.sql_host()->setText("db.local");
    w.sql_port()->setText("3307");
    w.sql_db()->setText("prepress");
    w.sql_user()->setText("op");
    w.save_button()->click();
    EXPECT_FALSE(w.save_button()->isEnabled());
    EXPECT_TRUE(w.UpDownArrows1()->isEnabled());

    // These are copies, needed because the globals are reset before the file is read back.
    const QStringList sheets = Module1::default_group_name, sheet_records = Module1::default_group_val;
    const QStringList plates = Module1::default_plate_name, plate_records = Module1::default_plate_val;
    // Five names from the array, "Shared" and "Cyan marks" make seven sheet sets, so the last one
    // has index 6.
    EXPECT_EQ(sheets.size(), 7);
    EXPECT_EQ(plates, (QStringList{"shared", "B1 plate"}));
    // The width entered as 1in is stored in the window's unit, mm, as 25.40. A carriage return
    // ends each field of a record except the last, hence endsWith below.
    EXPECT_TRUE(sheet_records[6].contains("Cyan marks:sh_wd:25.40\r"));
    EXPECT_TRUE(sheet_records[6].endsWith("Cyan marks:cut_mark_color:Cyan"));

    // Globals and window both go, so the values checked below can only come from the file.
    reset_globals();
    Module1::default_font.clear();
    window.reset();
    defaults& again = open();
    EXPECT_EQ(Module1::default_group_name, sheets);
    EXPECT_EQ(Module1::default_group_val, sheet_records);
    EXPECT_EQ(Module1::default_plate_name, plates);
    EXPECT_EQ(Module1::default_plate_val, plate_records);
    EXPECT_EQ(list_rows(again.paper_names()), sheets);
    EXPECT_EQ(list_rows(again.plate_names()), plates);
    EXPECT_EQ(Module1::default_font, "Helvetica");
    EXPECT_EQ(again.default_style, "BoldItalic");
    EXPECT_EQ(again.default_size, 10.5);
    EXPECT_EQ(again.font_size()->text(), "10.5");
    EXPECT_EQ(again.sql_host()->text(), "db.local");
    EXPECT_EQ(again.sql_port()->text(), "3307");
    EXPECT_EQ(again.sql_db()->text(), "prepress");
    EXPECT_EQ(again.sql_user()->text(), "op");
    EXPECT_FALSE(again.save_button()->isEnabled());
}

TEST_F(Prefs, SavedFileLayout)
{
    defaults& w = open();
    w.sql_host()->setText("h");
    w.sql_port()->setText("3306");
    w.save_button()->click();
    // The SQL line has five comma-separated fields: host, port, database, user and password. The
    // last three are empty here, which leaves the trailing commas.
    EXPECT_EQ(defaults_bytes(), QByteArray("default_font~Helvetica,Normal,10\ndefault_sql~h,3306,,,\n"));
}

TEST_F(Prefs, ReadingRules)
{
    // An empty file changes nothing, and a file that starts with a set leaves font and SQL values
    // alone. Once a font line is present, its missing parts become empty or 0, and a missing SQL
    // line gives localhost and 3306. An SQL line with only a host gives an empty port, not 3306.
    // Keys match in any letter case, and "10.5pt" reads as 10.5.
    const struct {
        QByteArray file;
        const char* font;  // nullptr: unchanged
        const char* style;
        double size;
        const char* host;
        const char* port;
        // The last case counts one set: blank lines and the line with no name before its colon are
        // skipped, and "A:pl_wd:" still joins set A across the blank line.
        int sheets;
    } cases[] = {
        {"", nullptr, "keep", 7, "keep", "keep", 0},
        {"A4:type:sheet\rA4:pref_unit:mm\n", nullptr, "keep", 7, "keep", "keep", 1},
        {"default_font~Arial\n", "Arial", "", 0, "localhost", "3306", 0},
        {"default_font~Times,Bold,10.5pt\nA4:type:sheet\nA4:pref_unit:mm\n", "Times", "Bold", 10.5,
         "localhost", "3306", 1},
        {"DEFAULT_FONT~Courier,Italic,9\r\ndefault_sql~host2\r\nA:type:sheet\r\nB:type:sheet\r\n", "Courier",
         "Italic", 9, "host2", "", 2},
        {"default_font~Times,Bold,12\ndefault_sql~h,1,d,u\n\n:no name\nA:type:sheet\n\nA:pl_wd:\n", "Times",
         "Bold", 12, "h", "1", 1},
    };
    for (const auto& c : cases) {
        // From the second round on, opening reads the file left by the round before. The "keep"
        // values are therefore planted after open() and before the explicit read_defaults(), so
        // that an untouched value shows as such.
        defaults& w = open();
        ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder, c.file));
        Module1::default_font = "Keep";
        w.default_style = "keep";
        w.default_size = 7;
        Module1::default_sql_host = "keep";
        Module1::default_sql_port = "keep";
        w.read_defaults();
        EXPECT_EQ(Module1::default_font, c.font ? QString::fromUtf8(c.font) : QStringLiteral("Keep")) << c.file.toStdString();
        EXPECT_EQ(w.default_style, QString::fromUtf8(c.style)) << c.file.toStdString();
        EXPECT_EQ(w.default_size, c.size) << c.file.toStdString();
        EXPECT_EQ(Module1::default_sql_host, QString::fromUtf8(c.host)) << c.file.toStdString();
        EXPECT_EQ(Module1::default_sql_port, QString::fromUtf8(c.port)) << c.file.toStdString();
        EXPECT_EQ(Module1::default_group_name.size(), c.sheets) << c.file.toStdString();
        // Each name must have its record at the same index.
        EXPECT_EQ(Module1::default_group_val.size(), c.sheets);
        EXPECT_EQ(w.paper_names()->count(), c.sheets);
        window.reset();
        reset_globals();
    }
    // The set split over lines of any line end comes back whole.
    ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder,
                                        "default_font~Times,Bold,12\ndefault_sql~h,1,d,u,\n"
                                        "A4:type:sheet\r\nA4:pref_unit:mm\rA4:pl_wd:\n"));
    open();
    ASSERT_EQ(Module1::default_group_val.size(), 1);
    // Whatever ended the lines in the file, the fields in memory are joined by a single carriage
    // return.
    EXPECT_EQ(Module1::default_group_val[0], "A4:type:sheet\rA4:pref_unit:mm\rA4:pl_wd:");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A value of the defaults file longer than a line field holds by default
// reaches its field whole.
TEST_F(Prefs, ALongValueOfTheFileReachesItsFieldWhole)
{
    // QLineEdit accepts 32767 characters by default and would cut this text of 40008. The distinct
    // ending shows whether the tail arrived.
    const QString host = QString(40000, QLatin1Char('h')) + QStringLiteral(".example");
    ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder,
                                        ("default_font~Times,Bold,12\ndefault_sql~" + host + ",1,d,u\n").toUtf8()));
    defaults& w = open();
    EXPECT_EQ(Module1::default_sql_host.size(), host.size());
    EXPECT_EQ(w.sql_host()->text().size(), host.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
    EXPECT_TRUE(w.sql_host()->text() == host);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Prefs, UnreadableDefaultsFileIsReportedAndKeepsTheSets)
{
    QDir().mkpath(Module1::defaults_folder);  // a folder where the file should be
    Module1::default_group_name = {"A4"};
    Module1::default_group_val = {"A4:type:sheet"};
    defaults& w = open();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("Unable to read defaults.txt."));
    // Unlike a missing file, which empties the lists, an unreadable one leaves the sets in memory
    // untouched, and the list box shows them.
    EXPECT_EQ(Module1::default_group_name, QStringList{"A4"});
    EXPECT_EQ(list_rows(w.paper_names()), QStringList{"A4"});
}

TEST_F(Prefs, GarbageFileGivesNoCrash)
{
    QByteArray junk;
    for (int i = 0; i < 5000; ++i)
        junk.append(char((i * 7919) % 256));
    ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder, junk));
    defaults& w = open();
    // What the bytes parse to is left open; only the agreement between names, records and list
    // rows is required.
    EXPECT_EQ(Module1::default_group_name.size(), Module1::default_group_val.size());
    EXPECT_EQ(Module1::default_plate_name.size(), Module1::default_plate_val.size());
    EXPECT_EQ(w.paper_names()->count(), Module1::default_group_name.size());
}

TEST_F(Prefs, KnownNameAsksBeforeReplacing)
{
    defaults& w = open();
    add("A4");
    add("SRA3");
    const QString before = Module1::default_group_val[0];
    dialogs.answer_yes_no(false);
    // "a4" meets the existing "A4" because letter case is ignored, and the question shows the name
    // as typed. The third argument is the sheet width.
    add("a4", "", "100.00");
    EXPECT_EQ(dialogs.questions(), QStringList{"Replace existing a4 ?"});
    EXPECT_EQ(Module1::default_group_val[0], before);

    dialogs.answer_yes_no(true);
    add("a4", "", "100.00");
    // Replacing keeps the old spelling and position in the name list, while the new record carries
    // the typed name: list entry "A4", fields beginning "a4:".
    EXPECT_EQ(Module1::default_group_name, (QStringList{"A4", "SRA3"}));
    EXPECT_EQ(list_rows(w.paper_names()), (QStringList{"A4", "SRA3"}));
    EXPECT_TRUE(Module1::default_group_val[0].contains("a4:sh_wd:100.00"));
    // A plate set of the same name is a set of its own kind: no question.
    dialogs.clear();
    add("A4", "745");
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(Module1::default_plate_name, QStringList{"A4"});
}

TEST_F(Prefs, NamesTheFileCannotHoldAreRefused)
{
    defaults& w = open();
    // A record line starts with the name and a colon. An empty name would give a line the reader
    // skips, and a colon inside the name would end it early.
    for (const char* bad : {"", "A:4"}) {
        dialogs.clear();
        add(QString::fromLatin1(bad));
        EXPECT_EQ(dialogs.messages().size(), 1) << bad;
    }
    EXPECT_TRUE(Module1::default_group_name.isEmpty());
    EXPECT_FALSE(w.save_button()->isEnabled());
}

TEST_F(Prefs, ClosingAsksOnlyWithUnsavedChanges)
{
    defaults& w = open();
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs.questions().isEmpty());

    // The accepted close hid the window, so it is shown again before the next attempt.
    w.show();
    add("A4");
    dialogs.answer_yes_no(false);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(dialogs.questions(), QStringList{"Quit without saving changes ?"});
    EXPECT_TRUE(w.isVisible());
    dialogs.answer_yes_no(true);
    EXPECT_TRUE(w.close());
}

TEST_F(Prefs, ClearEmptiesTheSetsAndKeepsTheFontAndMysqlLines)
{
    defaults& w = open();
    add("A4");
    add("P", "745");
    w.sql_host()->setText("db.local");
    w.save_button()->click();
    // A refused clear must leave both the globals and the file as they were.
    dialogs.answer_yes_no(false);
    w.clear_button()->click();
    EXPECT_EQ(Module1::default_group_name.size(), 1);
    EXPECT_TRUE(defaults_bytes().contains("A4:type:sheet"));

    // Unsaved edits of the font and of the MySQL fields do not reach the file.
    w.font_menu()->setCurrentText("Times");
    w.sql_host()->setText("other");
    dialogs.answer_yes_no(true);
    w.clear_button()->click();
    EXPECT_EQ(dialogs.questions().last(), "Clear all Defaults sizes ?");
    // The two lines come from the last save, not from the controls: Helvetica and db.local stay,
    // though Times and "other" were entered since.
    EXPECT_EQ(defaults_bytes(), QByteArray("default_font~Helvetica,Normal,10\ndefault_sql~db.local,,,,\n"));
    EXPECT_TRUE(Module1::default_group_name.isEmpty());
    EXPECT_TRUE(Module1::default_group_val.isEmpty());
    EXPECT_TRUE(Module1::default_plate_name.isEmpty());
    EXPECT_TRUE(Module1::default_plate_val.isEmpty());
    EXPECT_EQ(w.paper_names()->count() + w.plate_names()->count(), 0);
    EXPECT_EQ(w.set_name()->text(), QString());
    EXPECT_EQ(w.sh_wd()->text(), QString());
    EXPECT_EQ(w.bleed_length()->text(), QString());
    EXPECT_EQ(w.pl_wd()->text(), QString());
    EXPECT_EQ(w.cut_color_picker()->currentText(), "None");
    EXPECT_TRUE(w.save_button()->isEnabled());

    // Closing without saving leaves the file without sets; the next opening
    // still finds the font and the MySQL defaults.
    w.show();
    dialogs.answer_yes_no(true);
    EXPECT_TRUE(w.close());
    // A font that is neither in the file nor in the menu is planted, so Helvetica below must have
    // been read from disk.
    Module1::default_font = "Arial";
    window.reset();
    defaults& again = open();
    EXPECT_EQ(Module1::default_font, "Helvetica");
    EXPECT_EQ(again.sql_host()->text(), "db.local");
    EXPECT_EQ(again.paper_names()->count(), 0);
}

TEST_F(Prefs, ClearWithoutAFileLeavesAnEmptyOne)
{
    defaults& w = open();
    dialogs.answer_yes_no(true);
    w.clear_button()->click();
    EXPECT_EQ(dialogs.questions(), QStringList{"Clear all Defaults sizes ?"});
    EXPECT_TRUE(QFileInfo::exists(Module1::defaults_folder));
    // With no earlier file there are no font or SQL lines to carry over, so the new file is zero
    // bytes long.
    EXPECT_EQ(QFileInfo(Module1::defaults_folder).size(), 0);
}

TEST_F(Prefs, FailedSaveIsReportedAndStaysUnsaved)
{
    // A file where the application-data folder should be.
    const QString blocker = home.file("blocker");
    ASSERT_TRUE(testsupport::write_file(blocker, "x"));
    // The path runs through a regular file, so its folder cannot be made. Opening with it reports
    // nothing; the single message counted below comes from the save.
    Module1::defaults_folder = blocker + "/defaults.txt";
    defaults& w = open();
    add("A4");
    w.save_button()->click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith("Unable to write defaults.txt."));
    // The button stays on, so the changes still count as unsaved and the save can be repeated.
    EXPECT_TRUE(w.save_button()->isEnabled());
}

TEST_F(Prefs, FailedSaveKeepsTheOldFile)
{
    defaults& w = open();
    add("A4");
    w.save_button()->click();
    const QByteArray saved = defaults_bytes();
    // Commas separate the fields of the SQL line, so this host would be read back as several
    // values. The save is refused, and the file keeps its bytes.
    w.sql_host()->setText("host,with,commas");
    w.save_button()->click();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(w.save_button()->isEnabled());
    EXPECT_EQ(defaults_bytes(), saved);
}

TEST_F(Prefs, FontControlsChangeTheDefaults)
{
    defaults& w = open();
    w.font_menu()->setCurrentText("Courier");
    EXPECT_EQ(Module1::default_font, "Courier");  // at once, before any save
    EXPECT_TRUE(w.save_button()->isEnabled());
    // Saving turns the button off, so the check after the style change shows that this edit alone
    // turns it on.
    w.save_button()->click();
    w.style_menu()->setCurrentText("Italic");
    EXPECT_EQ(w.default_style, "Italic");
    EXPECT_TRUE(w.save_button()->isEnabled());
    // The leading number is used and the rest ignored; text without a number gives 0.
    w.font_size()->setText("10.5pt");
    EXPECT_EQ(w.default_size, 10.5);
    w.font_size()->setText("big");
    EXPECT_EQ(w.default_size, 0);
    w.save_button()->click();
    w.sql_db()->setText("x");
    EXPECT_TRUE(w.save_button()->isEnabled());
    EXPECT_EQ(Module1::default_sql_db, QString());  // only a save copies it
}

TEST_F(Prefs, FontMatchIgnoresLetterCase)
{
    // No file exists, so this value survives the opening and is matched to the menu entry "Times".
    // Selecting that entry must not count as an edit.
    Module1::default_font = "times";
    defaults& w = open();
    EXPECT_EQ(w.font_menu()->currentText(), "Times");
    EXPECT_FALSE(w.save_button()->isEnabled());
}

}  // namespace
