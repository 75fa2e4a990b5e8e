/*
 * Checks the conversions between ink percentages and the text of a colour value, the rough screen
 * colour, and the spot colour file. A percentage becomes a short fraction, and four fractions
 * joined by blanks make one value. A spot row is a name, a bar and the rest, where the rest holds
 * a type and a value. The file tests write rows to a fresh temporary home and read them back as
 * plain lines, which split_spot_line then takes apart, so writer and splitter must agree on the
 * bar.
 */
#include "settings/colour_list.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourValueText, FractionsAreWrittenShort)
{
    // The percentage is rounded to a whole number before it is written: 33.3 gives ".33", 0.4
    // falls to "0" and 99.6 rises to "1". One digit is padded, so 5 is ".05" and cannot be
    // confused with 50, which is ".50".
    const struct {
        double percentage;
        const char* written;
    } cases[] = {
        {50, ".50"}, {5, ".05"}, {75, ".75"}, {100, "1"}, {0, "0"}, {0.4, "0"}, {99.6, "1"},
        {33.3, ".33"}, {1, ".01"},
        // Outside 0 to 100 the ink is taken as none or full, never a wrong
        // fraction (150 would otherwise give ".50").
        {150, "1"}, {-50, "0"}, {1e300, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::fraction_text(c.percentage), QString::fromLatin1(c.written))
            << c.percentage;
}

TEST(ColourValueText, FourInksJoinedByBlanks)
{
    // The order is cyan, magenta, yellow, black, and each ink is rounded by itself.
    EXPECT_EQ(settings::color_value_text(0, 50, 100, 5), QStringLiteral("0 .50 1 .05"));
    EXPECT_EQ(settings::color_value_text(0, 0, 0, 100), QStringLiteral("0 0 0 1"));
    EXPECT_EQ(settings::color_value_text(99.6, 0.4, 5, 50), QStringLiteral("1 0 .05 .50"));
}

TEST(ColourValueText, PercentagesOfAValue)
{
    // Reading is the way back, times 100, and it accepts ".5" although the writer gives ".50".
    EXPECT_EQ(settings::color_value_percentages(QStringLiteral(".5 0 1 .25")),
              (QList<double>{50, 0, 100, 25}));
    // Two blanks in a row make an empty part; missing parts are 0.
    EXPECT_EQ(settings::color_value_percentages(QStringLiteral(".5  1")),
              (QList<double>{50, 0, 100, 0}));
    // Even an empty text gives four entries here, so a caller can index all four inks.
    EXPECT_EQ(settings::color_value_percentages(QString()), (QList<double>{0, 0, 0, 0}));
}

TEST(PreviewColour, RoughScreenColour)
{
    // Half cyan takes half of red: 255 x 0.5 = 127.5, rounded to 128. The row with 12.9 counts as
    // 12 percent, since 255 x 0.88 = 224.4 gives 224, while the unrounded 12.9 would give 222.
    // Black darkens red, green and blue alike.
    const struct {
        double c, m, y, k;
        int r, g, b;
    } cases[] = {
        {0, 0, 0, 0, 255, 255, 255},   {0, 0, 0, 100, 0, 0, 0},
        {100, 0, 0, 0, 0, 255, 255},   {50, 0, 0, 0, 128, 255, 255},
        {0, 0, 0, 50, 128, 128, 128},  {12.9, 0, 0, 0, 224, 255, 255},
        // Beyond full ink the channel stays at 0; below none, at 255.
        {100, 100, 0, 100, 0, 0, 0},   {-40, 0, 0, 0, 255, 255, 255},
    };
    for (const auto& c : cases) {
        const QColor got = settings::preview_color(c.c, c.m, c.y, c.k);
        EXPECT_EQ(got, QColor(c.r, c.g, c.b)) << c.c << " " << c.m << " " << c.y << " " << c.k;
    }
}

TEST(PreviewColour, BlackQuestionOnlyWithOtherInks)
{
    // The answer is true at full black with at least some other ink. Half a percent of yellow is
    // enough, but 99.9 black is not full.
    EXPECT_FALSE(settings::black_with_other_inks(0, 0, 0, 100));
    EXPECT_TRUE(settings::black_with_other_inks(1, 0, 0, 100));
    EXPECT_TRUE(settings::black_with_other_inks(0, 0, 0.5, 100));
    EXPECT_FALSE(settings::black_with_other_inks(20, 0, 0, 99.9));
}

TEST(SpotLine, SplitsAsEveryReaderDoes)
{
    // The name ends at the first bar and the rest at the second. Within the rest, the type ends at
    // the first hyphen and the value at the second. So "A|1-0 0 0 1-tail|more" gives type "1" and
    // value "0 0 0 1", and drops "more", while "-tail" stays in the rest alone.
    const struct {
        const char* line;
        const char* name;
        const char* rest;
        const char* type;
        const char* value;
    } cases[] = {
        {"Gold|1-0 .20 .80 0", "Gold", "1-0 .20 .80 0", "1", "0 .20 .80 0"},
        {"Plain|0-0 0 0 1", "Plain", "0-0 0 0 1", "0", "0 0 0 1"},
        {"no bar at all", "no bar at all", "", "", ""},
        {"", "", "", "", ""},
        {"Proc|0", "Proc", "0", "0", ""},
        {"A|1-0 0 0 1-tail|more", "A", "1-0 0 0 1-tail", "1", "0 0 0 1"},
        {"|-", "", "-", "", ""},
    };
    for (const auto& c : cases) {
        const settings::SpotLine s = settings::split_spot_line(QString::fromUtf8(c.line));
        EXPECT_EQ(s.name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(s.rest, QString::fromUtf8(c.rest)) << c.line;
        EXPECT_EQ(s.type, QString::fromUtf8(c.type)) << c.line;
        EXPECT_EQ(s.value, QString::fromUtf8(c.value)) << c.line;
    }
}

// The home is declared before the path because members are initialised in that order and the path
// is made from it. Each test gets its own home, so no file exists at the path until the test
// writes one.
class SpotFile : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QString path = home.file(QStringLiteral("spot.txt"));
};

TEST_F(SpotFile, RowsReadBackEqual)
{
    // Outer blanks, an empty name, commas, tildes and letters outside Latin-1 must all survive. No
    // name here holds a bar, as that would end it early.
    const QList<settings::SpotRow> rows = {
        {QStringLiteral("Gold"), QStringLiteral("1-0 .50 1 .05")},
        {QString::fromUtf8("Rötlich Größe €"), QStringLiteral("0-0 1 1 0")},
        {QStringLiteral("  spaced name  "), QStringLiteral("1-.07 1 0 0")},
        {QString(), QStringLiteral("0-0 0 0 0")},
        {QStringLiteral("PANTONE 871 C, metallic~"), QStringLiteral("1-.20 .30 .60 .10")},
    };
    ASSERT_TRUE(settings::write_spot_file(path, rows));
    QStringList lines;
    ASSERT_TRUE(settings::read_spot_lines(path, &lines));
    // Must stop the test on a mismatch, since the loop indexes the lines by row number.
    ASSERT_EQ(lines.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const settings::SpotLine s = settings::split_spot_line(lines[i]);
        EXPECT_EQ(s.name, rows[i].name);
        EXPECT_EQ(s.rest, rows[i].rest);
    }
}

TEST_F(SpotFile, LastLineHasNoLineEnd)
{
    ASSERT_TRUE(settings::write_spot_file(
        path, {{"A", "0-0 0 0 1"}, {"B", "1-1 0 0 0"}, {"C", "0-0 1 0 0"}}));
    const QByteArray bytes = testsupport::read_file(path);
    // Three rows need two line ends, because they separate rows and do not close them. Counting
    // both characters would show 4 if the ends were written as "\r\n".
    EXPECT_EQ(bytes.count('\n') + bytes.count('\r'), 2);
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes, QByteArray("A|0-0 0 0 1\nB|1-1 0 0 0\nC|0-0 1 0 0"));
}

TEST_F(SpotFile, EmptyListLeavesNoFile)
{
    // Puts a file there first, so that the empty write has something to remove.
    ASSERT_TRUE(settings::write_spot_file(path, {{"A", "0-0 0 0 1"}}));
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(settings::write_spot_file(path, {}));
    EXPECT_FALSE(QFile::exists(path));
    // And with no file to begin with.
    EXPECT_TRUE(settings::write_spot_file(path, {}));
    // The old entry shows that reading clears the list. A missing file is a success with no lines,
    // not an error.
    QStringList lines{QStringLiteral("stale")};
    EXPECT_TRUE(settings::read_spot_lines(path, &lines));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(SpotFile, LinesEndedAnyWayReadAlike)
{
    // The pair "\r\n" must count as one end, or an empty line would appear between A and B. The
    // final "\n" adds no fourth line.
    ASSERT_TRUE(testsupport::write_file(path, "A|0-0 0 0 1\r\nB|1-1 0 0 0\rC|0-0 1 0 0\n"));
    QStringList lines;
    ASSERT_TRUE(settings::read_spot_lines(path, &lines));
    EXPECT_EQ(lines, (QStringList{"A|0-0 0 0 1", "B|1-1 0 0 0", "C|0-0 1 0 0"}));
}

TEST_F(SpotFile, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(settings::write_spot_file(path, {{"Keep", "0-0 0 0 1"}}));
    // A file in place of the folder: nothing can be written below it.
    const QString blocked = home.file(QStringLiteral("plain-file"));
    ASSERT_TRUE(testsupport::write_file(blocked, "x"));
    QString error;
    // The folder part of this path is a plain file, so the write must return false and fill the
    // optional error text.
    EXPECT_FALSE(settings::write_spot_file(blocked + "/spot.txt", {{"A", "0-0 0 0 1"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::read_file(path), QByteArray("Keep|0-0 0 0 1"));
}

TEST_F(SpotFile, UnreadableFileIsReported)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(path));
    // Something exists at the path but cannot be read, so this is a failure, unlike the missing
    // file, which reads as an empty list.
    QStringList lines;
    QString error;
    EXPECT_FALSE(settings::read_spot_lines(path, &lines, &error));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
