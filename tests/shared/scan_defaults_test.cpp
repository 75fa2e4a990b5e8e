/*
 * Checks how saved defaults are read back, at two levels. The TEST_F cases write a file into a
 * temporary home, call scan_defaults and compare the Module1 globals it fills, together with the
 * messages caught by the scripted dialogs and, for the password, the credential store. The plain
 * TEST cases hand strings to parse_defaults_text or bytes to defaults_text_from_bytes and look
 * only at what is returned. Because the reader works on globals, the fixture sets them before each
 * of its tests and empties them afterwards.
 */
#include "platform/credentials/credentials.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/scan_defaults.h"
#include "shared/secret_keys.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// One complete sheet set in the form the reader returns it: lines joined by "\r" with none at the
// end. The same string can therefore be written to a file and compared with default_group_val; a
// test that needs a final line end adds it.
const char* const a4_record =
    "A4:type:sheet\rA4:pref_unit:mm\rA4:pl_wd:\rA4:pl_ht:\rA4:pl_o:\rA4:pl_g:\rA4:sh_wd:320.00\r"
    "A4:sh_ht:475.00\rA4:prt_wd:315.00\rA4:prt_ht:450.00\rA4:bleed:0.00\rA4:bleed_length:1.00\r"
    "A4:bleed_offset:1.00\rA4:cut_mark_color:Black";

// Builds a four-line set whose lines all carry the name, again without a final "\r". For example,
// record("A3", "sheet") is "A3:type:sheet\rA3:pref_unit:mm\rA3:pl_wd:\rA3:cut_mark_color:Cyan",
// while kind "plate" puts 500 after pl_wd.
QString record(const QString& name, const QString& kind)
{
    QStringList lines{name + ":type:" + kind, name + ":pref_unit:mm"};
    lines << name + ":pl_wd:" + (kind == "plate" ? "500" : "") << name + ":cut_mark_color:Cyan";
    return lines.join('\r');
}

// A private application-data folder, the globals that the reading fills set
// to stale values beforehand (so that what is kept or replaced shows), and
// put back to empty afterwards.
class ScanDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(home_.app_data());
        // Holds the path of the file itself, not of its folder. The folder above it has to exist
        // first, or the tests could not create the file.
        Module1::defaults_folder = QDir(home_.app_data()).filePath("defaults.txt");
        Module1::default_group_name = QStringList{"stale"};
        Module1::default_group_val = QStringList{"stale:type:sheet"};
        Module1::default_plate_name = QStringList{"stale"};
        Module1::default_plate_val = QStringList{"stale:type:plate"};
        // The SQL values and the font start empty, unlike the set lists; a test that must see one
        // of them replaced or kept sets its own value first.
        for (QString* s : sql())
            s->clear();
        Module1::default_font.clear();
        // A password left in the store would be picked up whenever the file gives none, and the
        // tests expecting an empty one would fail.
        credentials::clear_secret(Module1::mysql_password_key);
    }
    // Runs after a failed or skipped test body too, so neither the stored password nor a path into
    // the temporary home reaches the next test.
    void TearDown() override
    {
        credentials::clear_secret(Module1::mysql_password_key);
        Module1::defaults_folder.clear();
        Module1::default_group_name.clear();
        Module1::default_group_val.clear();
        Module1::default_plate_name.clear();
        Module1::default_plate_val.clear();
        for (QString* s : sql())
            s->clear();
        Module1::default_font.clear();
    }
    // Returns pointers, so one list serves both clearing and reading. The order is that of the
    // items on a default_sql line, which lets sql_values() be compared with a line item by item.
    static std::vector<QString*> sql()
    {
        return {&Module1::default_sql_host, &Module1::default_sql_port, &Module1::default_sql_db,
                &Module1::default_sql_user, &Module1::default_sql_pass};
    }
    static QStringList sql_values()
    {
        QStringList v;
        for (QString* s : sql())
            v << *s;
        return v;
    }
    // A failed ASSERT leaves only this helper: the test is marked as failed but continues after
    // the call.
    void write(const QByteArray& bytes)
    {
        ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder, bytes));
    }
    // Passes only if the reading emptied the lists, since SetUp put a "stale" entry into each.
    void expect_no_sets()
    {
        EXPECT_TRUE(Module1::default_group_name.isEmpty());
        EXPECT_TRUE(Module1::default_group_val.isEmpty());
        EXPECT_TRUE(Module1::default_plate_name.isEmpty());
        EXPECT_TRUE(Module1::default_plate_val.isEmpty());
    }

    testsupport::TempHome home_;
    dialogs::ScriptedDialogs dialogs_;
};

TEST_F(ScanDefaults, NoFileGivesEmptyDefaultsAndNoMessage) {
    Module1::scan_defaults();
    expect_no_sets();
    EXPECT_EQ(Module1::default_font, "");
    // Five empty strings, one for each SQL global. Without a font line the built-in host and port
    // are not filled in either; compare FontLineFollowedBySetLine.
    EXPECT_EQ(sql_values(), QStringList(5, QString()));
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(ScanDefaults, EmptyFile) {
    write("");
    Module1::scan_defaults();
    expect_no_sets();
    EXPECT_EQ(Module1::default_font, "");
    EXPECT_EQ(sql_values(), QStringList(5, QString()));
    EXPECT_TRUE(dialogs_.shown().empty());
}

// Sets are expected in file order within their kind, so A4 comes before A3 and the plate set goes
// to its own lists. The SQL line ends in a comma, which makes its fifth item, the password, empty.
TEST_F(ScanDefaults, SavedFileReadsBackWhole) {
    const QString plate = record("Big", "plate");
    write(("default_font~Helvetica,Bold,12\rdefault_sql~db.example,3307,jobs,ann,\r" +
           QString(a4_record) + "\r" + record("A3", "sheet") + "\r" + plate + "\r")
              .toUtf8());
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_font, "Helvetica");
    EXPECT_EQ(sql_values(), (QStringList{"db.example", "3307", "jobs", "ann", ""}));
    EXPECT_EQ(Module1::default_group_name, (QStringList{"A4", "A3"}));
    EXPECT_EQ(Module1::default_group_val, (QStringList{a4_record, record("A3", "sheet")}));
    EXPECT_EQ(Module1::default_plate_name, QStringList{"Big"});
    EXPECT_EQ(Module1::default_plate_val, QStringList{plate});
    EXPECT_TRUE(dialogs_.shown().empty());
}

TEST_F(ScanDefaults, AnyLineEndsReadTheSame) {
    for (const char* eol : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(eol);
        QString text = "default_font~Arial,Normal,10" + QString(eol) + "default_sql~h,1,d,u," + eol +
                       QString(a4_record) + eol;
        // The record has "\r" between its own lines, and these must change as well. The expected
        // value below keeps "\r", because the reader joins the lines of a set with it whatever the
        // file used.
        text.replace("\r", eol);
        write(text.toUtf8());
        Module1::scan_defaults();
        EXPECT_EQ(Module1::default_font, "Arial");
        EXPECT_EQ(Module1::default_group_name, QStringList{"A4"});
        EXPECT_EQ(Module1::default_group_val, QStringList{a4_record});
    }
}

// Neither leading line is required: a set line in first place must not be taken for the font line
// and lost.
TEST_F(ScanDefaults, FirstLineASetLine) {
    write((QString(a4_record) + "\r").toUtf8());
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_font, "");
    EXPECT_EQ(sql_values(), QStringList(5, QString()));
    EXPECT_EQ(Module1::default_group_name, QStringList{"A4"});
    EXPECT_EQ(Module1::default_group_val, QStringList{a4_record});
}

TEST_F(ScanDefaults, FontLineFollowedBySetLine) {
    write(("default_font~Courier,Bold,14\r" + QString(a4_record)).toUtf8());
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_font, "Courier");  // style and size unused here
    // With a font line but no SQL line, host and port get their built-in values and the other
    // three stay empty.
    EXPECT_EQ(sql_values(), (QStringList{Module1::default_mysql_host, "3306", "", "", ""}));
    EXPECT_EQ(Module1::default_group_name, QStringList{"A4"});
    EXPECT_EQ(Module1::default_group_val, QStringList{a4_record});  // the set loads complete
}

struct FontLineCase {
    const char* line;
    const char* family;
};

TEST_F(ScanDefaults, FontLineItems) {
    const FontLineCase cases[] = {
        {"default_font~Courier,Bold,14", "Courier"},
        {"default_font~,Bold,14", ""},
        {"default_font~", ""},
        {"default_font~Arial", "Arial"},
        {"DEFAULT_FONT~Times~junk", "Times"},  // letter case; up to the next "~"
        {"default_font~Noto Sans CJK JP,Bold,10.5pt", "Noto Sans CJK JP"},
        {"default_font~Ünïcödé,Normal,9", "Ünïcödé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Set again for each case, so that an expected empty family proves the global was
        // overwritten and not merely left alone.
        Module1::default_font = "stale";
        write(QByteArray(c.line) + "\rdefault_sql~h,3306,d,u,\r");
        Module1::scan_defaults();
        EXPECT_EQ(Module1::default_font, QString::fromUtf8(c.family));
    }
}

TEST_F(ScanDefaults, ShortSqlLine) {
    write("default_font~Arial\rdefault_sql~myhost,3310\r");
    Module1::scan_defaults();
    // Items missing at the end of the line read as empty; the port that is given, 3310, is not
    // replaced by 3306.
    EXPECT_EQ(sql_values(), (QStringList{"myhost", "3310", "", "", ""}));
    expect_no_sets();
}

TEST_F(ScanDefaults, PasswordInAnOldFileIsStillRead) {
    write("default_font~Arial\rdefault_sql~h,3306,d,u,s3cret\r");
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_sql_pass, "s3cret");
}

// The comma after "u" leaves the password item empty, and that is what sends the reading to the
// store.
TEST_F(ScanDefaults, PasswordComesFromTheCredentialStore) {
    if (!credentials::store_secret(Module1::mysql_password_key, "from-store"))
        GTEST_SKIP() << "no credential store in this session";
    write("default_font~Arial\rdefault_sql~h,3306,d,u,\r");
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_sql_pass, "from-store");
    // A password still in the file wins over the store.
    write("default_font~Arial\rdefault_sql~h,3306,d,u,old\r");
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_sql_pass, "old");
}

TEST_F(ScanDefaults, NoPasswordAnywhereIsEmpty) {
    write("default_font~Arial\rdefault_sql~h,3306,d,u,\r");
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_sql_pass, "");
    // Shows that the SQL line was really read, so the empty password is not just the result of a
    // failed reading.
    EXPECT_EQ(Module1::default_sql_host, "h");
}

TEST_F(ScanDefaults, UnreadableFileIsReportedAndReadsNothing) {
    // A folder where the file should be: it exists but cannot be read.
    QDir().mkpath(Module1::defaults_folder);
    // A failed reading still empties the set lists but leaves the font as it was.
    Module1::default_font = "kept";
    Module1::scan_defaults();
    EXPECT_EQ(dialogs_.messages(), QStringList{"Unable to open defaults folder"});
    expect_no_sets();
    EXPECT_EQ(Module1::default_font, "kept");
}

TEST_F(ScanDefaults, OversizedFileIsReportedAndReadsNothing) {
    QFile f(Module1::defaults_folder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte more than 16 MiB, that is 16777217 bytes. Resizing gives the file its length
    // without any content being written.
    ASSERT_TRUE(f.resize((qint64(16) << 20) + 1));
    f.close();
    Module1::scan_defaults();
    EXPECT_EQ(dialogs_.messages(), QStringList{"Unable to open defaults folder"});
    expect_no_sets();
}

TEST_F(ScanDefaults, BrokenFilesNeverCrash) {
    // The explicit length in the first entry is needed because its zero bytes would otherwise end
    // the string at once.
    const QByteArray broken[] = {
        QByteArray("\0\0\0\xff\xfe", 5),
        "default_font",
        "default_font~\r",
        "default_sql~a,b,c,d,e,f,g\r",
        ":::\r::\r:\r\r\r",
        "\xc3\x28 invalid utf-8:type:sheet\r",
        "x\ry\rz",
        QByteArray(100000, ':'),
    };
    for (const QByteArray& bytes : broken) {
        write(bytes);
        Module1::scan_defaults();
        // Names and values are parallel lists matched by index, so damaged text may yield odd sets
        // but never a name without its value.
        EXPECT_EQ(Module1::default_group_name.size(), Module1::default_group_val.size());
        EXPECT_EQ(Module1::default_plate_name.size(), Module1::default_plate_val.size());
    }
    // Malformed content is not a reading error: no message is shown for it.
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST(DefaultsText, GroupingOfSetLines) {
    struct Case {
        const char* name;
        QString text;
        QStringList group_name, group_val, plate_name, plate_val;
    };
    const QString a3 = record("A3", "sheet");
    const QString same_plate = record("Same", "plate");
    const QString same_sheet = record("Same", "sheet");
    // A set takes its name from its first line, while its value keeps each line as written:
    // "a4:type:sheet\rA4:pref_unit:mm" is one set named "a4" whose second line still begins with
    // "A4".
    const Case cases[] = {
        {"sheet and plate sets",
         a3 + "\r" + record("P1", "plate"), {"A3"}, {a3}, {"P1"}, {record("P1", "plate")}},
        // A sheet set and a plate set of one name stay apart.
        {"one name, two kinds", same_sheet + "\r" + same_plate, {"Same"}, {same_sheet}, {"Same"},
         {same_plate}},
        {"names compared ignoring letter case",
         "a4:type:sheet\rA4:pref_unit:mm", {"a4"}, {"a4:type:sheet\rA4:pref_unit:mm"}, {}, {}},
        // Empty lines and lines without a name add nothing.
        {"empty lines skipped", "\r\r" + a3 + "\r\r\r", {"A3"}, {a3}, {}, {}},
        {"nameless lines skipped", ":type:sheet\r:x:y\r" + a3, {"A3"}, {a3}, {}, {}},
        // A group that does not say sheet is a plate set.
        {"no type line", "Odd:pref_unit:mm", {}, {}, {"Odd"}, {"Odd:pref_unit:mm"}},
        {"line without a colon", "lonely", {}, {}, {"lonely"}, {"lonely"}},
        {"non-ASCII names", QString::fromUtf8("Größe:type:SHEET\rGRÖßE:pl_wd:"),
         {QString::fromUtf8("Größe")}, {QString::fromUtf8("Größe:type:SHEET\rGRÖßE:pl_wd:")}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Module1::DefaultsContent d = Module1::parse_defaults_text(c.text);
        EXPECT_FALSE(d.has_font_line);
        EXPECT_EQ(d.group_name, c.group_name);
        EXPECT_EQ(d.group_val, c.group_val);
        EXPECT_EQ(d.plate_name, c.plate_name);
        EXPECT_EQ(d.plate_val, c.plate_val);
    }
}

TEST(DefaultsText, FontAndSqlItems) {
    // The "\r\n" ends must leave nothing behind in the last item of a line, here "12" and "pw".
    const auto d = Module1::parse_defaults_text("default_font~Helvetica,Bold,12\r\ndefault_sql~h,p,d,u,pw\r\n");
    EXPECT_TRUE(d.has_font_line);
    EXPECT_TRUE(d.has_sql_line);
    EXPECT_EQ(d.font_family, "Helvetica");
    EXPECT_EQ(d.font_style, "Bold");
    EXPECT_EQ(d.font_size, "12");
    EXPECT_EQ((QStringList{d.sql_host, d.sql_port, d.sql_db, d.sql_user, d.sql_pass}),
              (QStringList{"h", "p", "d", "u", "pw"}));
    const auto only_font = Module1::parse_defaults_text("default_font~Arial");
    EXPECT_TRUE(only_font.has_font_line);
    EXPECT_FALSE(only_font.has_sql_line);
    // The parser itself supplies the built-in host and port; has_sql_line is what tells them from
    // values found in the text.
    EXPECT_EQ(only_font.sql_host, Module1::default_mysql_host);
    EXPECT_EQ(only_font.sql_port, "3306");
}

TEST(DefaultsText, BytesDecoding) {
    EXPECT_EQ(Module1::defaults_text_from_bytes("caf\xc3\xa9"), QString::fromUtf8("café"));
    EXPECT_EQ(Module1::defaults_text_from_bytes("\xef\xbb\xbfx"), "x");  // byte-order mark dropped
    // A lone E9 byte is not valid UTF-8, so the bytes are read as Latin-1 instead and give the
    // same "é" as the two-byte form above.
    EXPECT_EQ(Module1::defaults_text_from_bytes("caf\xe9"), QString::fromLatin1("caf\xe9"));
}

}  // namespace
