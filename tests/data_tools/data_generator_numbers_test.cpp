/*
 * Checks the numbering engine from typed options to the bytes in the output file: plain, skip,
 * random and calendar numbering, and the ways of merging them into an old file. Most tests walk a
 * table of options through one helper, which picks the generator just as the options demand, and
 * then compare file, message and folder contents. The random source and the number state belong to
 * the fixture, so they carry over from run to run within a test. Refused runs must leave the old
 * file byte for byte and no temporary file beside it. The last tests call the value and text
 * helpers directly, without a file.
 */
#include "data_tools/data_generator_engine.h"

#include "data_tools_fixture.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace {

using namespace data_tools;

// GoogleTest builds a new fixture for each test, so every test starts with the same seed and a
// fresh state, whatever ran before it.
class Numbering : public dgtest::Folder {
protected:
    // Runs GENERATE DATA (plain or skip numbering, as "after" says) into
    // data.txt, which holds old bytes first when given.
    Result run(const NumberingOptions& o, std::optional<QByteArray> old = std::nullopt) {
        // Without old bytes the file on disk stays as the previous run or put() left it. An empty
        // QByteArray still counts as given and makes an empty file, which is not the same as no
        // file.
        if (old) put("data.txt", *old);
        // Skip numbering is decided first and gets no random source, so random options have no
        // values to draw on this path.
        if (is_skip_numbering(o)) return generate_skip_data(o, path("data.txt"), &state);
        return generate_data(o, path("data.txt"), rng, &state);
    }
    Rng rng{20240601};
    NumberState state;
};

// An old value of {} means that nothing is put before the run, not that the old file is empty.
struct Case {
    const char* name;
    NumberingOptions options;
    std::optional<QByteArray> old;
    QByteArray expected;
};

// The options come in by value, so an edit changes a copy and each table row stays independent of
// the others.
NumberingOptions with(NumberingOptions o, const std::function<void(NumberingOptions&)>& f) {
    f(o);
    return o;
}

// Start, digits and count stay text, as the engine reads them itself; this lets the tables pass
// empty fields, fractions and numbers beyond 64 bits.
NumberingOptions seq(const QString& start, const QString& digits, const QString& count) {
    NumberingOptions o;
    o.start_num = start;
    o.no_digits = digits;
    o.num_count = count;
    return o;
}

TEST_F(Numbering, SequentialNumbers) {
    // Digits is a least width: 99 with 2 digits runs on to 100, and the sign of -005 is not
    // counted. Repeat each gives the extra copies, so "2" writes every number three times, while
    // "-1" and "0.5" hold the first number for the whole run. Repeat after 3 starts again at 5
    // after 5, 6, 7, but 1.5 has no effect. A heading ends with a line end even if no record
    // follows.
    const Case cases[] = {
        {"prefix and suffix", with(seq("1", "3", "5"), [](auto& o) { o.num_prefix = "A-"; o.num_suffix = "/X"; }),
         {}, "A-001/X\nA-002/X\nA-003/X\nA-004/X\nA-005/X"},
        {"longer values in full", seq("99", "2", "3"), {}, "99\n100\n101"},
        {"repeat each", with(seq("1", "1", "7"), [](auto& o) { o.repeat_each = "2"; }), {}, "1\n1\n1\n2\n2\n2\n3"},
        {"repeat after", with(seq("5", "1", "7"), [](auto& o) { o.repeat_after = "3"; }), {}, "5\n6\n7\n5\n6\n7\n5"},
        {"repeat each below 0", with(seq("4", "1", "3"), [](auto& o) { o.repeat_each = "-1"; }), {}, "4\n4\n4"},
        {"repeat each with a fraction", with(seq("4", "1", "3"), [](auto& o) { o.repeat_each = "0.5"; }), {}, "4\n4\n4"},
        {"repeat after not whole", with(seq("1", "1", "4"), [](auto& o) { o.repeat_after = "1.5"; }), {}, "1\n2\n3\n4"},
        {"no digits: prefix alone", with(seq("1", "", "3"), [](auto& o) { o.num_prefix = "X"; }), {}, "X\nX\nX"},
        {"digits as columns", with(seq("7", "3", "1"), [](auto& o) { o.num_prefix = "A"; o.digit_column = true; }),
         {}, "A\t0\t0\t7"},
        {"digits as columns, heading one field",
         with(seq("7", "3", "1"), [](auto& o) { o.num_prefix = "\xE2\x84\x96"; o.digit_column = true; o.field_name = "Serial No"; }),
         {}, "Serial No\n\xE2\x84\x96\t0\t0\t7"},
        {"field name", with(seq("1", "1", "3"), [](auto& o) { o.field_name = "Serial"; }), {}, "Serial\n1\n2\n3"},
        {"empty count: nothing", seq("1", "1", ""), {}, ""},
        {"empty count with a heading", with(seq("1", "1", ""), [](auto& o) { o.field_name = "N"; }), {}, "N\n"},
        {"count with a fraction", seq("1", "1", "2.5"), {}, "1\n2"},
        {"negative start", seq("-5", "3", "2"), {}, "-005\n-004"},
        {"replaces an old file", seq("1", "1", "2"), QByteArray("old\nlines\n"), "1\n2"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.options, c.old);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(get("data.txt"), c.expected) << c.name;
        EXPECT_EQ(r.message, "Data file data.txt created.") << c.name;
    }
    EXPECT_EQ(items(), QStringList{"data.txt"});  // no temporary file stays
    // The state describes the last run, which had one digit, hence a single zero. Sequential runs
    // set no bounds; random runs do.
    EXPECT_TRUE(state.set_fs);
    EXPECT_EQ(state.fs, "0");
    EXPECT_FALSE(state.set_bounds);
}

TEST_F(Numbering, AddModesMergeWithTheOldFile) {
    // Column and ToData leave the count empty, since the lines of the old file decide how many
    // numbers are needed. Rows has to ask for its 2.
    auto mode = [](AddMode m, const QString& field = {}) {
        NumberingOptions o = seq("1", "1", m == AddMode::Column || m == AddMode::ToData ? "" : "2");
        o.add = m;
        o.field_name = field;
        return o;
    };
    // Rows copies the old bytes and puts a line end before the new ones, so an old final line end
    // becomes an empty line. Column and ToData split the old text at CR LF, CR or LF and write LF;
    // there a final line end opens no further line, though an empty file counts as one empty line.
    // With a heading, Column treats the first old line as the headings, while ToData puts its
    // heading on a new line above.
    const Case cases[] = {
        {"rows", mode(AddMode::Rows), QByteArray("a\nb"), "a\nb\n1\n2"},
        {"rows after a final line end", mode(AddMode::Rows), QByteArray("a\nb\n"), "a\nb\n\n1\n2"},
        {"rows with a heading", mode(AddMode::Rows, "F"), QByteArray("a\nb"), "a\nb\nF\n1\n2"},
        {"rows keep old bytes as they are", mode(AddMode::Rows), QByteArray("a\r\nb\rc"), "a\r\nb\rc\n1\n2"},
        {"column", mode(AddMode::Column), QByteArray("x\ny\nz"), "x\t1\ny\t2\nz\t3"},
        {"column, old file in CR LF", mode(AddMode::Column), QByteArray("x\r\ny\r\n"), "x\t1\ny\t2"},
        {"column with a heading", mode(AddMode::Column, "No"), QByteArray("Name\nAnn\nBob"), "Name\tNo\nAnn\t1\nBob\t2"},
        {"column on an empty file", mode(AddMode::Column), QByteArray(""), "\t1"},
        {"to data", mode(AddMode::ToData), QByteArray("x\ny"), "x1\ny2"},
        {"to data with a heading", mode(AddMode::ToData, "H"), QByteArray("x\ny"), "H\nx1\ny2"},
        {"column keeps single-byte text, a mark no part of it", mode(AddMode::Column, "No"),
         QByteArray("\xEF\xBB\xBFName\r\nJos\xE9\r\n"), "Name\tNo\nJos\xE9\t1"},
        {"rows keep single-byte text, a mark no part of it", mode(AddMode::Rows),
         QByteArray("\xEF\xBB\xBFJos\xE9\r\n\xA3"), "Jos\xE9\r\n\xA3\n1\n2"},
        {"to data keeps single-byte text", mode(AddMode::ToData), QByteArray("K\xF6ln\rx"), "K\xF6ln1\nx2"},
        {"column ignores digits as columns",
         with(mode(AddMode::Column), [](auto& o) { o.digit_column = true; o.no_digits = "2"; }),
         QByteArray("p\nq"), "p\t01\nq\t02"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.options, c.old);
        EXPECT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(get("data.txt"), c.expected) << c.name;
        EXPECT_EQ(items(), QStringList{"data.txt"}) << c.name;
    }
    // Add Rows to a file not there yet starts it with the line end.
    QFile::remove(path("data.txt"));
    EXPECT_TRUE(run(mode(AddMode::Rows)).ok);
    EXPECT_EQ(get("data.txt"), "\n1\n2");
}

TEST_F(Numbering, SkipNumbering) {
    // The arguments are start, gap, run length, count and digits. In skip numbering the count is
    // the span of numbers passed over or written, not the number of records.
    auto skip = [](const QString& s, const QString& g, const QString& m, const QString& l, const QString& d = "1") {
        NumberingOptions o = seq(s, d, l);
        o.skip = g;
        o.skip_after = m;
        return o;
    };
    // Start 1, gap 2, run 3 and span 13 write 1 to 3, pass over 4 and 5, write 6 to 8, pass over 9
    // and 10, and write 11 to 13: 9 records. With span 6 the last number, 6, just opens the second
    // run. Digits as columns splits the prefix as well, so "A-" fills two fields.
    const Case cases[] = {
        {"runs and gaps", skip("1", "2", "3", "13"), {}, "1\n2\n3\n6\n7\n8\n11\n12\n13"},
        {"last number opens a run", skip("1", "2", "3", "6"), {}, "1\n2\n3\n6"},
        {"two digits in full", skip("8", "1", "2", "5"), {}, "8\n9\n11\n12"},
        {"no gap", skip("1", "0", "1", "4"), {}, "1\n2\n3\n4"},
        {"digits empty", with(skip("1", "1", "1", "4", ""), [](auto& o) { o.num_prefix = "P"; }), {}, "P\nP"},
        {"digits as columns", with(skip("1", "1", "1", "1", "4"), [](auto& o) { o.num_prefix = "A-"; o.digit_column = true; }),
         {}, "A\t-\t0\t0\t0\t1"},
        {"add column with a heading", with(skip("1", "1", "2", ""), [](auto& o) { o.add = AddMode::Column; o.field_name = "N"; }),
         QByteArray("h\na\nb"), "h\tN\na\t1\nb\t2"},
        {"add to data on an empty file", with(skip("1", "1", "2", ""), [](auto& o) { o.add = AddMode::ToData; }),
         QByteArray(""), "1"},
        {"random writes no record", with(skip("1", "1", "2", "9"), [](auto& o) { o.random_numbers = true; o.field_name = "R"; }),
         {}, "R\n"},
        {"empty span", skip("1", "1", "2", ""), {}, ""},
    };
    for (const Case& c : cases) {
        // If the options did not select skip numbering, run() would quietly use the plain
        // generator and the case would test the wrong code.
        ASSERT_TRUE(is_skip_numbering(c.options)) << c.name;
        const Result r = run(c.options, c.old);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(get("data.txt"), c.expected) << c.name;
        EXPECT_EQ(r.message, "Data file data.txt created.") << c.name;
    }
    // A run length above zero is what selects skip numbering, even a fraction and even with a gap
    // of 0. Empty, zero, negative or unreadable lengths fall back to plain numbering.
    EXPECT_TRUE(is_skip_numbering(skip("1", "0", "0.5", "1")));
    for (const char* after : {"", "0", "-1", "word"}) EXPECT_FALSE(is_skip_numbering(skip("1", "2", after, "1")));
}

// Serials of 16 to 19 digits: every record is its own number, exactly, up
// to the largest, 9223372036854775807; a run that would pass it is refused
// before anything is written.
TEST_F(Numbering, SerialsAbove2To53AreExact) {
    // Digits is set to the length of the start text, so these numbers are written without leading
    // zeros.
    auto skip = [](const QString& s, const QString& g, const QString& m, const QString& l) {
        NumberingOptions o = seq(s, QString::number(s.size()), l);
        o.skip = g;
        o.skip_after = m;
        return o;
    };
    const QByteArray top = "922337203685477";  // the first 15 digits of 2^63 - 1
    // An empty expected value marks a refusal, and message is then a key into the table of full
    // texts below; in the other rows it stays null and must not be read.
    const struct {
        const char* name;
        NumberingOptions options;
        QByteArray expected;  // empty: refused with the message
        const char* message;
    } cases[] = {
        {"gift cards", seq("9100000000000001", "16", "4"), "9100000000000001\n9100000000000002\n9100000000000003\n9100000000000004"},
        {"2^53 + 1", seq("9007199254740993", "16", "4"), "9007199254740993\n9007199254740994\n9007199254740995\n9007199254740996"},
        {"nineteen digits", seq("1234567890123456789", "19", "4"),
         "1234567890123456789\n1234567890123456790\n1234567890123456791\n1234567890123456792"},
        {"up to the largest", seq(top + "5805", "19", "3"), top + "5805\n" + top + "5806\n" + top + "5807"},
        {"the largest alone", seq(top + "5807", "19", "1"), top + "5807"},
        {"past the largest", seq(top + "5805", "19", "4"), {}, "largest"},
        {"the largest, twice", seq(top + "5807", "19", "2"), {}, "largest"},
        {"a start beyond any", seq("99999999999999999999", "20", "1"), {}, "largest"},
        {"the smallest", seq("-9223372036854775808", "19", "2"), "-9223372036854775808\n-9223372036854775807"},
        {"below the smallest", seq("-9223372036854775809", "19", "1"), {}, "smallest"},
        {"repeat each at the top", with(seq(top + "5806", "19", "4"), [](auto& o) { o.repeat_each = "1"; }),
         top + "5806\n" + top + "5806\n" + top + "5807\n" + top + "5807"},
        {"repeat each past the top", with(seq(top + "5806", "19", "5"), [](auto& o) { o.repeat_each = "1"; }), {}, "largest"},
        {"repeat after at the top", with(seq(top + "5806", "19", "5"), [](auto& o) { o.repeat_after = "2"; }),
         top + "5806\n" + top + "5807\n" + top + "5806\n" + top + "5807\n" + top + "5806"},
        {"no number: no limit", with(seq(top + "5807", "", "2"), [](auto& o) { o.num_prefix = "P"; }), "P\nP"},
        {"skip runs", skip("9100000000000001", "2", "3", "13"),
         "9100000000000001\n9100000000000002\n9100000000000003\n9100000000000006\n9100000000000007\n"
         "9100000000000008\n9100000000000011\n9100000000000012\n9100000000000013"},
        {"skip ends in a gap below the top", skip(top + "5802", "100", "3", "10"),
         top + "5802\n" + top + "5803\n" + top + "5804"},
        {"skip up to the largest", skip(top + "5800", "5", "3", "8"), top + "5800\n" + top + "5801\n" + top + "5802"},
        {"skip past the largest", skip(top + "5800", "5", "3", "10"), {}, "largest"},
        {"skip after a fraction of one", skip(top + "5804", "1", "0.5", "4"), top + "5805\n" + top + "5807"},
        {"skip after a fraction of one, past", skip(top + "5804", "1", "0.5", "6"), {}, "largest"},
        // A start with a fraction: each number rounded half away from zero.
        {"a start with a fraction", seq("1.5", "1", "3"), "2\n3\n4"},
        {"a negative start with a fraction", seq("-2.5", "1", "4"), "-3\n-2\n-1\n1"},
        {"a fraction near 2^53", seq("9007199254740990.5", "16", "2"), "9007199254740991\n9007199254740992"},
        {"a fraction above 2^53", seq("9100000000000001.4", "16", "2"), "9100000000000001\n9100000000000002"},
        {"a fraction to the largest", seq(top + "5806.5", "19", "1"), top + "5807"},
        {"a fraction past the largest", seq(top + "5806.5", "19", "2"), {}, "largest"},
        {"a fraction below the smallest", seq("-9223372036854775808.5", "19", "1"), {}, "smallest"},
        // A skip with a fraction is counted in real numbers as it always
        // was, below 2^53.
        {"a skip with a fraction", skip("1", "0.5", "1", "5"), "1\n3\n4"},
        {"a skip with a fraction near 2^53", skip("9007199254740990", "0.5", "1", "2"), {}, "fraction"},
    };
    // Keyed by short words so that several cases can share a text; at() throws on an unknown key
    // instead of comparing with an empty message.
    const std::map<std::string, QString> messages = {
        {"largest", "The numbers would pass 9223372036854775807, the largest number the data generator writes. "
                    "Please lower the Start Number or the Count."},
        {"smallest", "The Start Number is below -9223372036854775808, the smallest number the data generator writes."},
        {"fraction", "A Skip with a fraction is counted only below 9007199254740992. Please type a whole Skip."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Accepted runs must replace these bytes and refused ones must keep them, so one old file
        // serves both branches.
        const Result r = run(c.options, QByteArray("precious"));
        if (c.expected.isEmpty()) {
            const QString message = messages.at(c.message);
            // The check on its own and the full run have to give the same text, and the check
            // needs the same choice of generator that run() makes.
            EXPECT_EQ(check_numbering(c.options, is_skip_numbering(c.options)), message);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, message);
            EXPECT_EQ(get("data.txt"), "precious");
        } else {
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(get("data.txt"), c.expected);
        }
        EXPECT_EQ(items(), QStringList{"data.txt"});
    }
    // An added column takes as many numbers as the old file has lines: the
    // number that would pass the largest stops the run there, the file as it
    // was.
    for (bool skip_numbering : {false, true}) {
        SCOPED_TRACE(skip_numbering);
        NumberingOptions o = skip_numbering ? skip(top + "5806", "0", "1", "") : seq(top + "5806", "19", "");
        o.add = AddMode::Column;
        // The check passes because an empty count tells it nothing about the old file's length.
        // Two lines take ...5806 and ...5807; the third would need ...5808, which shows only
        // during the run, after records have been made.
        EXPECT_TRUE(check_numbering(o, skip_numbering).isEmpty());
        EXPECT_TRUE(run(o, QByteArray("x\ny")).ok);
        EXPECT_EQ(get("data.txt"), "x\t" + top + "5806\ny\t" + top + "5807");
        const Result r = run(o, QByteArray("x\ny\nz"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, messages.at("largest"));
        EXPECT_EQ(get("data.txt"), "x\ny\nz");
        EXPECT_EQ(items(), QStringList{"data.txt"});
    }
}

TEST_F(Numbering, Calendar) {
    NumberingOptions o;
    o.calendar = true;
    // In calendar mode the prefix and the suffix carry the first and last date, as day-month-year.
    o.num_prefix = "30-12-2023";
    o.num_suffix = "2-1-2024";
    // Weekdays count from Sunday as 1, so Saturday is 7. Days and months are written without
    // leading zeros.
    const QByteArray heading = "date\tday\tday_num\tmonth\tmon_num\tyear";
    Result r = run(o);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.message.isEmpty());  // a calendar ends without a message
    EXPECT_EQ(get("data.txt"), heading +
                                   "\n30\tSaturday\t7\tDecember\t12\t2023"
                                   "\n31\tSunday\t1\tDecember\t12\t2023"
                                   "\n1\tMonday\t2\tJanuary\t1\t2024"
                                   "\n2\tTuesday\t3\tJanuary\t1\t2024");
    // An end before the start is no error: the file holds the heading line alone.
    o.num_suffix = "29-12-2023";
    EXPECT_TRUE(run(o).ok);
    EXPECT_EQ(get("data.txt"), heading);
    // Both dates are included, so equal dates give one day. The field name takes a line of its own
    // between the old rows and the calendar's heading.
    o.num_suffix = o.num_prefix;
    o.field_name = "Cal";
    o.add = AddMode::Rows;
    EXPECT_TRUE(run(o, QByteArray("old")).ok);
    EXPECT_EQ(get("data.txt"), "old\nCal\n" + heading + "\n30\tSaturday\t7\tDecember\t12\t2023");
}

TEST_F(Numbering, RefusalsLeaveTheFileAlone) {
    auto random = [](const QString& start, const QString& digits, const QString& count) {
        NumberingOptions o = seq(start, digits, count);
        o.random_numbers = true;
        return o;
    };
    // The last three rows before the negative skip separate two limits: one digit has just 10
    // values for 11 records, whereas 12 places have plenty and fail on the 10,000,000 records a
    // run may keep.
    struct Refusal {
        const char* name;
        NumberingOptions options;
        const char* message;
    } refusals[] = {
        {"calendar into a column", with(NumberingOptions{}, [](auto& o) { o.calendar = true; o.add = AddMode::Column;
             o.num_prefix = o.num_suffix = "1-1-2024"; }),
         "A calendar cannot be merged into existing data. Please untick Add Column and Add to Data."},
        {"calendar to data", with(NumberingOptions{}, [](auto& o) { o.calendar = true; o.add = AddMode::ToData;
             o.num_prefix = o.num_suffix = "1-1-2024"; }),
         "A calendar cannot be merged into existing data. Please untick Add Column and Add to Data."},
        {"no such date", with(NumberingOptions{}, [](auto& o) { o.calendar = true; o.num_prefix = "31-2-2024"; o.num_suffix = "1-3-2024"; }),
         "Please type the Start Dt. and the End Dt. as day-month-year (30-12-2023)."},
        {"unique digits above 10", with(random("", "11", "1"), [](auto& o) { o.unique_digits = true; }),
         "Digits should be at most 10 for random numbers without repeated digits."},
        {"unique characters above 36",
         with(random("", "37", "1"), [](auto& o) { o.random_numbers = false; o.random_alpha = true; o.unique_digits = true; }),
         "Digits should be at most 36 for random values without repeated characters."},
        {"low above high", random("500", "2", "1"), "The Start Number is above 99, the largest random number of the Digits given."},
        {"more unique values than exist", with(random("", "1", "11"), [](auto& o) { o.unique = true; }),
         "Unique values: only 10 different values can be drawn with these options, fewer than the records asked for."},
        {"more unique records than a run keeps", with(random("", "12", "10000001"), [](auto& o) { o.unique = true; }),
         "Unique values: at most 10,000,000 records can be drawn without repeats in one run."},
        {"two thousand million unique codes",
         with(random("", "12", "2000000000"), [](auto& o) { o.random_numbers = false; o.random_alpha = true; o.unique = true; }),
         "Unique values: at most 10,000,000 records can be drawn without repeats in one run."},
        {"negative skip", with(seq("1", "1", "5"), [](auto& o) { o.skip = "-2"; o.skip_after = "1"; }),
         "Skip should not be negative."},
    };
    for (const Refusal& c : refusals) {
        // run() gets no old bytes here, so the file is put back for each case and a case that
        // damaged it cannot affect the next.
        put("data.txt", "precious\n");
        EXPECT_EQ(check_numbering(c.options, is_skip_numbering(c.options)), c.message) << c.name;
        const Result r = run(c.options);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(get("data.txt"), "precious\n") << c.name;
        EXPECT_EQ(items(), QStringList{"data.txt"}) << c.name;
    }
    // At the limits the runs go.
    EXPECT_TRUE(check_numbering(with(random("", "10", "1"), [](auto& o) { o.unique_digits = true; }), false).isEmpty());
    EXPECT_TRUE(check_numbering(with(random("", "1", "10"), [](auto& o) { o.unique = true; }), false).isEmpty());
    EXPECT_TRUE(check_numbering(with(random("", "12", "10000000"), [](auto& o) { o.unique = true; }), false).isEmpty());
    // The same Skip of -2 that was refused above passes here, because without a run length the
    // numbering is plain and the gap goes unused.
    EXPECT_TRUE(check_numbering(with(seq("1", "1", "5"), [](auto& o) { o.skip = "-2"; }), false).isEmpty());
}

TEST_F(Numbering, FilesThatCannotBeUsedAreReported) {
    NumberingOptions o = seq("1", "1", "");
    o.add = AddMode::Column;
    // The reason given by the system follows the message after a CR. The refused run must not
    // leave a new file behind either.
    Result r = run(o);  // no old file to add a column to
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to read data.txt\rNo such file or directory");
    EXPECT_FALSE(exists("data.txt"));

    // The state argument is left out here, so callers that don't need it can omit it.
    r = generate_data(seq("1", "1", "3"), path("no folder/data.txt"), rng);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to create data.txt");

    put("data.txt", "old");
    // 500,000 records of 9 digits and a line end come to about 5,000,000 bytes, far above the
    // limit of 1,048,576. The write therefore fails part of the way through, and the old file must
    // still be whole.
    dgtest::FileSizeLimit limit(1 << 20);
    r = run(seq("1", "9", "500000"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write data.txt");
    EXPECT_EQ(get("data.txt"), "old");
}

TEST_F(Numbering, RandomNumbers) {
    // Unique digits of one place: each digit once.
    NumberingOptions o = seq("", "1", "10");
    o.random_numbers = true;
    o.unique = true;
    ASSERT_TRUE(run(o).ok);
    QList<QByteArray> lines = get("data.txt").split('\n');
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, QByteArray("0 1 2 3 4 5 6 7 8 9").split(' '));
    // A random run also records its bounds: the low one as typed, here empty, and the high one
    // worked out from Digits, 9 for one place.
    EXPECT_TRUE(state.set_bounds);
    EXPECT_EQ(state.min_num, "");
    EXPECT_EQ(state.max_num, "9");
    EXPECT_EQ(state.fs, "0");

    // The same seed gives the same file.
    o = seq("", "6", "50");
    o.random_numbers = true;
    o.num_prefix = "R";
    // Each draw moves the shared random source on, so it has to be seeded again right before the
    // second run for the files to match.
    rng.seed(7);
    ASSERT_TRUE(run(o).ok);
    const QByteArray first = get("data.txt");
    rng.seed(7);
    ASSERT_TRUE(run(o).ok);
    EXPECT_EQ(get("data.txt"), first);
    for (const QByteArray& l : first.split('\n')) {
        // The prefix and 6 digits make 7 characters in every line, so small values must be padded
        // with zeros.
        EXPECT_EQ(l.size(), 7);
        EXPECT_TRUE(l.startsWith('R'));
    }

    // Add to Data joins a value to every old line, Add Column after a TAB.
    o = seq("", "2", "");
    o.random_alpha = true;
    o.add = AddMode::ToData;
    ASSERT_TRUE(run(o, QByteArray("x\ny\nz")).ok);
    lines = get("data.txt").split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("x") && lines[0].size() == 3);
    EXPECT_TRUE(lines[2].startsWith("z") && lines[2].size() == 3);
    o.add = AddMode::Column;
    ASSERT_TRUE(run(o, QByteArray("x\ny")).ok);
    lines = get("data.txt").split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("y\t") && lines[1].size() == 4);

    // Unique values running out in an old file's lines: refused, file whole.
    o = seq("", "1", "");
    o.random_numbers = true;
    o.unique = true;
    o.add = AddMode::Column;
    // Eleven lines need eleven values where one digit has ten. With no count typed, this shortage
    // depends on the old file's lines.
    const QByteArray eleven = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11";
    const Result r = run(o, eleven);
    EXPECT_FALSE(r.ok);
    // Just the opening of the message is compared, up to the first digit of the number of values.
    EXPECT_EQ(r.message.left(21), "Unique values: only 1");
    EXPECT_EQ(get("data.txt"), eleven);
}

// Unique runs of every kind of value, each drawing every value there is
// (or many of a large set): none twice.
TEST_F(Numbering, UniqueRunsDrawNoValueTwice) {
    // The start is the low bound, so -5 with one digit spans -5 to 9, 15 values. Two distinct
    // digits give 10 * 9 = 90. Twelve characters have 36^12 values, about 4.7 * 10^18, which still
    // fits in 64 bits; thirteen go beyond that, so both sides of the edge are drawn.
    const struct {
        const char* name;
        NumberingOptions options;
        QStringList every;  // all the values there are, when the run draws them all
        qsizetype records;
    } cases[] = {
        {"numbers down from below zero", with(seq("-5", "1", "15"), [](auto& o) { o.random_numbers = true; o.unique = true; }),
         QString("-1 -2 -3 -4 -5 0 1 2 3 4 5 6 7 8 9").split(' '), 15},
        {"one character", with(seq("", "1", "36"), [](auto& o) { o.random_alpha = true; o.unique = true; }),
         QString("0 1 2 3 4 5 6 7 8 9 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z").split(' '), 36},
        {"two distinct digits",
         with(seq("", "2", "90"), [](auto& o) { o.random_numbers = true; o.unique_digits = true; o.unique = true; }), {}, 90},
        {"twelve characters", with(seq("", "12", "3000"), [](auto& o) { o.random_alpha = true; o.unique = true; }), {}, 3000},
        {"codes longer than twelve", with(seq("", "13", "3000"), [](auto& o) { o.random_alpha = true; o.unique = true; }),
         {}, 3000},
    };
    for (const auto& c : cases) {
        const Result r = run(c.options);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        QStringList lines = QString::fromUtf8(get("data.txt")).split('\n');
        EXPECT_EQ(lines.size(), c.records) << c.name;
        // Both lists are sorted as text, which puts "-1" before "-5"; the order itself means
        // nothing as long as it is the same on both sides.
        lines.sort();
        // removeDuplicates() returns how many items it removed, so 0 means that no value was drawn
        // twice.
        EXPECT_EQ(lines.removeDuplicates(), 0) << c.name;
        if (!c.every.isEmpty()) {
            QStringList every = c.every;
            every.sort();
            EXPECT_EQ(lines, every) << c.name;
        }
    }
}

TEST_F(Numbering, GetNumberKinds) {
    RandomSpec ranged;
    ranged.random_numbers = true;
    ranged.min_num = "500";
    ranged.max_num = "999";
    ranged.fs = "000";
    QSet<QString> seen;
    // 2000 draws over 500 values should meet about 490 of them; asking for more than 400 leaves
    // wide room for chance while still catching a narrow range.
    for (int i = 0; i < 2000; ++i) {
        const QString v = get_number(ranged, rng);
        EXPECT_GE(v.toInt(), 500);
        EXPECT_LE(v.toInt(), 999);
        seen.insert(v);
    }
    EXPECT_GT(seen.size(), 400);
    // An empty low bound lets small values through, and "000" pads them to 3 places. About one
    // draw in ten is below 100, so 2000 draws will show a leading zero.
    ranged.min_num = "";
    ranged.max_num = "999";
    bool padded = false;
    for (int i = 0; i < 2000; ++i) {
        const QString v = get_number(ranged, rng);
        ASSERT_EQ(v.size(), 3);
        padded = padded || v.startsWith(u'0');
    }
    EXPECT_TRUE(padded);
    // Bounds at the 64-bit edge stay exact.
    ranged.min_num = ranged.max_num = "9223372036854775807";
    ranged.fs = "";
    EXPECT_EQ(get_number(ranged, rng), "9223372036854775807");

    RandomSpec digits;
    digits.random_numbers = true;
    digits.unique_digits = true;
    // Ten digits without repeats must use each digit once, so sorting gives a fixed text.
    // Fractions are cut, 3.9 to 3, and anything without a positive whole part gives an empty
    // value.
    digits.no_digits = "10";
    QString v = get_number(digits, rng);
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, "0123456789");
    digits.no_digits = "3.9";
    EXPECT_EQ(get_number(digits, rng).size(), 3);
    for (const char* none : {"", "0", "-2"}) {
        digits.no_digits = none;
        EXPECT_EQ(get_number(digits, rng), "");
    }

    // With random_numbers left unset, the value is drawn from digits and capital letters, 36 in
    // all, which is also the longest value without repeats.
    RandomSpec alpha;
    alpha.no_digits = "36";
    alpha.unique_digits = true;
    v = get_number(alpha, rng);
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // A digit is as likely as a letter.
    alpha.unique_digits = false;
    alpha.no_digits = "20000";
    const QString many = get_number(alpha, rng);
    ASSERT_EQ(many.size(), 20000);
    int digit_count = 0;
    for (QChar c : many) {
        ASSERT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) << int(c.unicode());
        digit_count += c.isDigit();
    }
    // Digits as a group take half of the places. An even draw over the 36 characters would give 10
    // / 36, about 0.28, well outside the tolerance.
    EXPECT_NEAR(digit_count / 20000.0, 0.5, 0.03);
}

TEST(NumberHelpers, WholeNumbersAndBaseNames) {
    // Leading white space is skipped, reading stops at the first character that doesn't fit, and
    // fractions are cut toward zero, so -7.9 gives -7. Text without a number gives 0, and a value
    // too large stops at the 64-bit limit instead of wrapping round.
    struct {
        const char* text;
        qint64 value;
    } numbers[] = {{"", 0}, {"abc", 0}, {"  42x", 42}, {"\t-7.9", -7}, {"+3", 3}, {".5", 0}, {"3 blank", 3},
                   {"99999999999999999999", std::numeric_limits<qint64>::max()},
                   {"-9223372036854775808", std::numeric_limits<qint64>::min()}};
    for (const auto& n : numbers) EXPECT_EQ(whole_number(QString::fromLatin1(n.text)), n.value) << n.text;
    // The name is cut at its first dot, not its last, and dots in the folder part don't count:
    // "/a.b/cards" stays "cards".
    EXPECT_EQ(base_name("/a/list.old.txt"), "list");
    EXPECT_EQ(base_name("/a.b/cards"), "cards");
    EXPECT_EQ(base_name("serials.txt"), "serials");
    EXPECT_TRUE(is_blank(" \t\r\n"));
    // Blankness is judged by characters, not bytes: the two bytes of a no-break space are blank,
    // while the two of an accented letter are not.
    EXPECT_TRUE(is_blank("\xC2\xA0 "));  // a no-break space
    EXPECT_FALSE(is_blank(" x "));
    EXPECT_FALSE(is_blank("\xC3\xA9"));
}

}  // namespace
