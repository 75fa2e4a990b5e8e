/*
 * Checks how sets of sheet and plate sizes become text records, how the defaults file and the
 * export file carry them, and how plain text files are read and written. A set's fields go through
 * add_set into the parallel name and record lists of Module1, which the file builders then receive
 * as arguments. The text is written, read and parsed again, and the result is compared with those
 * same lists. Because the lists are static and shared by the tests, they have to be emptied around
 * each use.
 */
#include "settings/defaults_file.h"
#include "settings/set_records.h"
#include "settings/text_files.h"
#include "shared/module1.h"
#include "shared/scan_defaults.h"

#include "support/test_support.h"

#include <QDir>
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {

// Leaves the four plate fields empty, and that alone makes this a sheet set. The sizes are text,
// so "320.00" must keep its zeros.
settings::SetFields sheet_fields()
{
    settings::SetFields f;
    f.sh_wd = QStringLiteral("320.00");
    f.sh_ht = QStringLiteral("475.00");
    f.prt_wd = QStringLiteral("315.00");
    f.prt_ht = QStringLiteral("450.00");
    f.bleed = QStringLiteral("0.00");
    f.bleed_length = QStringLiteral("1.00");
    f.bleed_offset = QStringLiteral("1.00");
    f.cut_mark_color = QStringLiteral("Black");
    return f;
}

// Starts from the sheet fields and fills in the plate ones. The plate width is what turns the set
// into a plate set.
settings::SetFields plate_fields()
{
    settings::SetFields f = sheet_fields();
    f.pl_wd = QStringLiteral("745");
    f.pl_ht = QStringLiteral("605");
    f.pl_o = QStringLiteral("10");
    f.pl_g = QStringLiteral("42");
    f.cut_mark_color = QStringLiteral("S-Gold");
    return f;
}

// Names and records pair up by index, so each pair of lists has to be cleared together.
void clear_sets()
{
    Module1::default_group_name.clear();
    Module1::default_group_val.clear();
    Module1::default_plate_name.clear();
    Module1::default_plate_val.clear();
}

TEST(SetRecord, WorkedExample)
{
    // A record is 14 items of the form name:field:value in a fixed order. Empty fields keep their
    // item, as in "A4:pl_wd:", so every record has the same shape.
    const QString record = settings::build_set_record(QStringLiteral("A4"), sheet_fields(),
                                                      QStringLiteral("mm"));
    const QStringList expected = {
        "A4:type:sheet",     "A4:pref_unit:mm",     "A4:pl_wd:",          "A4:pl_ht:",
        "A4:pl_o:",          "A4:pl_g:",            "A4:sh_wd:320.00",    "A4:sh_ht:475.00",
        "A4:prt_wd:315.00",  "A4:prt_ht:450.00",    "A4:bleed:0.00",      "A4:bleed_length:1.00",
        "A4:bleed_offset:1.00", "A4:cut_mark_color:Black",
    };
    EXPECT_EQ(record, expected.join(u'\r'));
    // The "\r" stands between items only; the file builder ends the record with "\n".
    EXPECT_FALSE(record.endsWith(u'\r'));
}

TEST(SetRecord, AnyPlateWidthTextMakesAPlateSet)
{
    settings::SetFields f = sheet_fields();
    // The width is tested for being empty, not for being a number and without trimming, so one
    // blank is enough. The blank also reaches the record unchanged.
    f.pl_wd = QStringLiteral(" ");
    EXPECT_TRUE(settings::is_plate_set(f));
    EXPECT_TRUE(settings::build_set_record("P", f, "in").startsWith("P:type:plate\rP:pref_unit:in\rP:pl_wd: \r"));
    f.pl_wd.clear();
    EXPECT_FALSE(settings::is_plate_set(f));
}

TEST(SetRecord, AddingASetOfAKnownNameReplacesItInPlace)
{
    clear_sets();
    settings::add_set("A4", sheet_fields(), "mm");
    settings::add_set("SRA3", sheet_fields(), "mm");
    settings::add_set("A4", plate_fields(), "mm");  // a plate set may share the name
    settings::SetFields changed = sheet_fields();
    changed.sh_wd = "999.00";
    // The name is matched without regard to case, and only among sets of the same kind. The fields
    // have no plate width, so "a4" finds sheet set 0 and leaves the plate set "A4" alone.
    const settings::AddedSet r = settings::add_set("a4", changed, "cm");
    EXPECT_FALSE(r.added);
    EXPECT_FALSE(r.plate);
    // The index counts within the list of the set's own kind.
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(Module1::default_group_name, (QStringList{"A4", "SRA3"}));
    ASSERT_EQ(Module1::default_group_val.size(), 2);
    // The old spelling stays in the list; the record carries the new one.
    EXPECT_TRUE(Module1::default_group_val[0].startsWith("a4:type:sheet\ra4:pref_unit:cm"));
    EXPECT_TRUE(Module1::default_group_val[0].contains("a4:sh_wd:999.00"));
    EXPECT_EQ(Module1::default_plate_name, (QStringList{"A4"}));
    EXPECT_EQ(Module1::default_plate_val.size(), 1);
    // These tests have no fixture, so the lists are emptied by hand for whichever test runs next.
    clear_sets();
}

TEST(SetRecord, NamesTheFileCannotHoldAreNamed)
{
    // An empty answer means the name is usable; otherwise it is the text of the problem. A colon
    // would end the name inside an item and a line end would cut the record. Tilde, comma and bar
    // are allowed, although the font and database lines use two of them.
    EXPECT_FALSE(settings::set_name_problem(QString()).isEmpty());
    EXPECT_FALSE(settings::set_name_problem("A:4").isEmpty());
    EXPECT_FALSE(settings::set_name_problem("A\n4").isEmpty());
    EXPECT_TRUE(settings::set_name_problem(QString::fromUtf8("Größe A4 ~,|")).isEmpty());
}

// The sets a table of awkward names and values gives, written and read back.
struct SetCase {
    QString name;
    // Only picks the starting fields in awkward_sets. The flag is not passed to add_set, which
    // works out the kind from the plate width.
    bool plate;
    settings::SetFields fields;
};

std::vector<SetCase> awkward_sets()
{
    std::vector<SetCase> sets;
    // Each set starts from complete fields and the callback changes just what the case is about,
    // so a failure points to that change.
    auto add = [&](const QString& name, bool plate, auto change) {
        settings::SetFields f = plate ? plate_fields() : sheet_fields();
        change(f);
        sets.push_back({name, plate, f});
    };
    add(QStringLiteral("A4"), false, [](settings::SetFields&) {});
    // The last character of this name lies outside Latin-1, so a file written in a one-byte
    // encoding would lose it.
    add(QString::fromUtf8("Größe – ünïcödé 纸"), false, [](settings::SetFields& f) { f.cut_mark_color = QString::fromUtf8("S-Grün"); });
    add(QStringLiteral("  blanks around  "), false, [](settings::SetFields& f) { f.sh_wd = " 12 "; });
    add(QStringLiteral("with,comma~tilde|bar"), false, [](settings::SetFields& f) { f.bleed = "max"; f.bleed_length.clear(); });
    // The record starts just like the font line of the file, and must still come back as a sheet
    // set.
    add(QStringLiteral("default_font~not a font line"), false, [](settings::SetFields&) {});
    // The last sheet set and the first plate set share a name.
    add(QStringLiteral("Shared"), false, [](settings::SetFields&) {});
    add(QStringLiteral("shared"), true, [](settings::SetFields&) {});
    add(QStringLiteral("Plate B"), true, [](settings::SetFields& f) { f.pl_o = "-3.5"; f.cut_mark_color = "Custom"; });
    // A value may hold the item separator, though a name may not: "a:b:c" has to return whole.
    add(QStringLiteral("value with colons"), true, [](settings::SetFields& f) { f.pl_g = "a:b:c"; });
    return sets;
}

// Clears before a test as well as after it, so sets left behind by a test without the fixture
// cannot slip in.
class DefaultsFile : public ::testing::Test {
protected:
    void SetUp() override { clear_sets(); }
    void TearDown() override { clear_sets(); }
    testsupport::TempHome home;
    QString path = home.file(QStringLiteral("defaults.txt"));
};

TEST_F(DefaultsFile, WrittenSetsReadBackEqual)
{
    // Fills the Module1 lists, which serve both as input for the writer and as the expected result
    // below.
    for (const SetCase& s : awkward_sets())
        settings::add_set(s.name, s.fields, "mm");
    const QString text = settings::defaults_file_text(
        QString::fromUtf8("Noto Sans CJK 日本"), "BoldItalic", 10.5, "db.example.local", "3307",
        QString::fromUtf8("prepress_ü"), "operator", Module1::default_group_val,
        Module1::default_plate_val);
    ASSERT_TRUE(settings::write_text_file(path, text));

    QString back;
    ASSERT_TRUE(settings::read_text_file(path, &back));
    // The file stores records only. The names and the kind of each set have to be recovered from
    // the items, and "Shared" followed by "shared" shows that a change of kind starts a new set
    // even when the names match but for case.
    const Module1::DefaultsContent c = Module1::parse_defaults_text(back);
    EXPECT_TRUE(c.has_font_line);
    EXPECT_EQ(c.font_family, QString::fromUtf8("Noto Sans CJK 日本"));
    EXPECT_EQ(c.font_style, "BoldItalic");
    // The size stays text here, while the import further down returns it as a number.
    EXPECT_EQ(c.font_size, "10.5");
    EXPECT_TRUE(c.has_sql_line);
    EXPECT_EQ(c.sql_host, "db.example.local");
    EXPECT_EQ(c.sql_port, "3307");
    EXPECT_EQ(c.sql_db, QString::fromUtf8("prepress_ü"));
    EXPECT_EQ(c.sql_user, "operator");
    // The builder takes no password, so the parser must find an empty one.
    EXPECT_EQ(c.sql_pass, QString());
    EXPECT_EQ(c.group_name, Module1::default_group_name);
    EXPECT_EQ(c.group_val, Module1::default_group_val);
    EXPECT_EQ(c.plate_name, Module1::default_plate_name);
    EXPECT_EQ(c.plate_val, Module1::default_plate_val);
}

TEST_F(DefaultsFile, FileLayout)
{
    settings::add_set("A4", sheet_fields(), "mm");
    const QString text = settings::defaults_file_text("Helvetica", "Bold", 12, "h", "3306", "d",
                                                      "u", Module1::default_group_val, {});
    // Splits on "\n" alone, so the "\r" inside a record does not break it up. The fourth piece is
    // the empty text after the final line end.
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 4);  // two lines, one record, and nothing after the last line end
    EXPECT_EQ(lines[0], "default_font~Helvetica,Bold,12");
    EXPECT_EQ(lines[1], "default_sql~h,3306,d,u,");  // the password item is always empty
    // 14 items need 13 separators.
    EXPECT_EQ(lines[2].count(u'\r'), 13);
    EXPECT_EQ(lines[3], QString());

    const QString none = settings::defaults_file_text("F", "S", 0, "", "", "", "", {}, {});
    // Without sets only the font and database lines remain, and text_lines does not count the
    // final line end as another line.
    EXPECT_EQ(settings::text_lines(none).size(), 2);
}

TEST_F(DefaultsFile, ItemsTheLinesCannotHoldAreNamed)
{
    // An empty answer means every item fits. Comma and tilde separate the parts of the font and
    // database lines, and a line end would close the line early, so an item holding one of them is
    // refused.
    EXPECT_TRUE(settings::items_problem({"Helvetica", "Bold", "host", "3306", "db", "user"}).isEmpty());
    EXPECT_FALSE(settings::items_problem({"host,2"}).isEmpty());
    EXPECT_FALSE(settings::items_problem({"a~b"}).isEmpty());
    EXPECT_FALSE(settings::items_problem({"a\rb"}).isEmpty());
}

TEST_F(DefaultsFile, ExportedFileReadsBackEqual)
{
    for (const SetCase& s : awkward_sets())
        settings::add_set(s.name, s.fields, "pt");
    const QString text = settings::export_file_text(QString::fromUtf8("Fönt"), "Italic", 9.25,
                                                    Module1::default_group_val,
                                                    Module1::default_plate_val);
    // The export has a title line in place of the database line, so host and user name do not
    // travel with it.
    EXPECT_TRUE(text.startsWith("Kelvory IMPOSE Defaults\ndefault_font~"));
    EXPECT_FALSE(text.contains("default_sql"));
    EXPECT_TRUE(text.endsWith(u'\n'));
    ASSERT_TRUE(settings::write_text_file(path, text));
    QString back;
    ASSERT_TRUE(settings::read_text_file(path, &back));
    // The result is optional: no value means the text is not an export at all, which differs from
    // an export that holds no sets.
    const auto imported = settings::parse_export_text(back);
    ASSERT_TRUE(imported.has_value());
    EXPECT_TRUE(imported->has_font_line);
    EXPECT_EQ(imported->font_family, QString::fromUtf8("Fönt"));
    EXPECT_EQ(imported->font_style, "Italic");
    EXPECT_EQ(imported->font_size, 9.25);
    EXPECT_EQ(imported->group_name, Module1::default_group_name);
    EXPECT_EQ(imported->group_val, Module1::default_group_val);
    EXPECT_EQ(imported->plate_name, Module1::default_plate_name);
    EXPECT_EQ(imported->plate_val, Module1::default_plate_val);
}

TEST_F(DefaultsFile, ExportWithoutSetsIsTwoLines)
{
    EXPECT_EQ(settings::export_file_text("Arial", "Normal", 10, {}, {}),
              "Kelvory IMPOSE Defaults\ndefault_font~Arial,Normal,10\n");
}

TEST_F(DefaultsFile, ImportHeaderRule)
{
    // The title is compared without regard to case but exactly otherwise, so one blank after it is
    // refused. A defaults file lacks the title and is refused too, even with a valid set inside.
    // The title alone is a valid, empty export. In the last row "\r" ends the first lines and also
    // joins the items of the record, which must still count as one set.
    const QString sets = settings::build_set_record("A4", sheet_fields(), "mm") + "\n";
    const struct {
        QString text;
        bool accepted;
        bool font;
        int sheets;
    } cases[] = {
        {"KELVORY IMPOSE DEFAULTS\ndefault_font~Arial,Bold,11\n" + sets, true, true, 1},
        {"Kelvory IMPOSE Defaults \ndefault_font~Arial,Bold,11\n", false, false, 0},
        {"default_font~Arial,Bold,11\ndefault_sql~h,3306,d,u,\n" + sets, false, false, 0},
        {QString(), false, false, 0},
        {"Kelvory IMPOSE Defaults", true, false, 0},
        {"Kelvory IMPOSE Defaults\r\n" + sets, true, false, 1},
        {"Kelvory IMPOSE Defaults\rdefault_font~Arial\r" + sets, true, true, 1},
    };
    for (const auto& c : cases) {
        const auto r = settings::parse_export_text(c.text);
        // Must stop the test on a mismatch, because a refused text leaves nothing to look into.
        ASSERT_EQ(r.has_value(), c.accepted) << c.text.toStdString();
        if (!r)
            continue;
        EXPECT_EQ(r->has_font_line, c.font) << c.text.toStdString();
        EXPECT_EQ(r->group_name.size(), c.sheets) << c.text.toStdString();
        EXPECT_EQ(r->group_val.size(), c.sheets);
    }
    // A font line of one item: family only, empty style, size 0.
    const auto one = settings::parse_export_text("Kelvory IMPOSE Defaults\ndefault_font~Arial\n");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->font_family, "Arial");
    EXPECT_EQ(one->font_style, QString());
    EXPECT_EQ(one->font_size, 0);
}

TEST(TextFiles, ReadingRules)
{
    testsupport::TempHome home;
    const QString p = home.file("t.txt");
    QString text, error;
    // A missing file is an error here, whereas read_spot_lines takes it as an empty list.
    EXPECT_FALSE(settings::read_text_file(p, &text, &error));  // missing
    EXPECT_FALSE(error.isEmpty());
    // The literal is split after the mark because "c", "a" and "f" are hex digits, which the
    // escape before them would swallow.
    ASSERT_TRUE(testsupport::write_file(p, "\xEF\xBB\xBF" "caf\xC3\xA9"));
    ASSERT_TRUE(settings::read_text_file(p, &text));
    EXPECT_EQ(text, QString::fromUtf8("café"));  // BOM dropped
    // The byte E9 opens a sequence of three bytes in UTF-8 and nothing follows it, so the text
    // cannot be UTF-8.
    ASSERT_TRUE(testsupport::write_file(p, "caf\xE9"));
    ASSERT_TRUE(settings::read_text_file(p, &text));
    EXPECT_EQ(text, QString::fromUtf8("café"));  // not UTF-8: Latin-1
    EXPECT_FALSE(settings::read_text_file(home.path(), &text));  // a folder
}

TEST(TextFiles, WriteCreatesTheFolderAndReplacesWhole)
{
    testsupport::TempHome home;
    const QString p = home.file("new/folder/defaults.txt");
    // Neither "new" nor "folder" exists yet. The second text is shorter than the first, so any
    // bytes left from the old content would show.
    ASSERT_TRUE(settings::write_text_file(p, "long old content\n"));
    ASSERT_TRUE(settings::write_text_file(p, "new"));
    EXPECT_EQ(testsupport::read_file(p), QByteArray("new"));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(QDir(home.file("new/folder")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"defaults.txt"});
}

TEST(TextFiles, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    testsupport::FullDisk disk;
    const QString p = disk.file("defaults.txt");
    // The old content has to be written while there is still room.
    ASSERT_TRUE(settings::write_text_file(p, "old content\n"));
    disk.fill(10);
    QString error;
    // The text is far longer than the old one, so it must fail on the full disk without having
    // touched the file in place.
    EXPECT_FALSE(settings::write_text_file(p, QString(100000, QLatin1Char('x')), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::read_file(p), QByteArray("old content\n"));
}

TEST(TextFiles, LineSplitting)
{
    // "\r", "\r\n" and "\n" each end one line. Empty lines in the middle are kept, but the final
    // line end adds none.
    EXPECT_EQ(settings::text_lines("a\rb\r\nc\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(settings::text_lines("a\n\nb\n"), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(settings::text_lines(QString()).isEmpty());
}

TEST(TextFiles, MessagesNameTheFileAndTheReason)
{
    // Just the file name is shown, not its folder. The "\r" before the reason is left out when
    // there is no reason.
    EXPECT_EQ(settings::unable_to_write("/a/b/spot.txt", "Disk full"), "Unable to write spot.txt.\rDisk full");
    EXPECT_EQ(settings::unable_to_read("/a/b/defaults.txt", "No access"),
              "Unable to read defaults.txt.\rNo access");
    EXPECT_EQ(settings::unable_to_write("spot.txt", QString()), "Unable to write spot.txt.");
}

}  // namespace
