#include "variable_data/job/data_reader.h"

#include "support/file_changes.h"
#include "support/pipes.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using namespace vdjob;
using encodings::Encoding;

namespace {

QStringList fields(const QString& record) { return record.split(QLatin1Char('\t')); }

QStringList all_lines(LineSource s) {
    QStringList out;
    while (!s.at_end()) out << s.read_line();
    return out;
}

}  // namespace

TEST(CsvToTsv, Cases) {
    const QString dq = QStringLiteral("\"");
    const struct {
        QString line;
        QString text_sep;
        QStringList expected;
    } cases[] = {
        {"\"Smith, John\",42,\"x\"", dq, {"Smith, John", "42", "x"}},
        {"'a,b',c", "", {"a,b", "c"}},
        {"\"a,b\",c", "", {"\"a", "b\"", "c"}},
        {"a,,b", dq, {"a", "", "b"}},
        {",a", dq, {"", "a"}},
        {"a,b,", dq, {"a", "b"}},
        {"\"say \"\"hi\"\"\",2", dq, {"say \"\"hi\"\"", "2"}},
        {"a\"b,c", dq, {"a\"b", "c"}},
        {" \"a,b\"", dq, {" \"a", "b\""}},
        {"a\tb,c", dq, {"a", "b", "c"}},
        {"\"unterminated,x", dq, {"unterminated,x"}},
        {"\"closed\"", dq, {"closed"}},
        {"'x'", "''", {"x"}},  // anything but exactly one double quote means "'"
    };
    for (const auto& c : cases)
        EXPECT_EQ(fields(csv_to_tsv(c.line, c.text_sep)), c.expected) << c.line.toStdString();
    EXPECT_EQ(csv_to_tsv(QString(), dq), QString());
}

TEST(ConvertSeparator, Forms) {
    EXPECT_EQ(convert_separator("a\tb", "", ""), QStringLiteral("a\tb"));
    EXPECT_EQ(convert_separator("a;\"b\";c", ";", ""), QStringLiteral("a\t\"b\"\tc"));
    EXPECT_EQ(convert_separator("aXXbxxc", "xx", ""), QStringLiteral("a\tb\tc"));
    EXPECT_EQ(convert_separator("\"a,b\",c", ",", "\""), QStringLiteral("a,b\tc"));
}

TEST(Markers, Replacement) {
    EXPECT_EQ(replace_markers("Dear [Title]"), QStringLiteral("Dear ((Title))"));
    EXPECT_EQ(replace_markers("]["), QStringLiteral("))(("));
    EXPECT_EQ(replace_markers("Dear Sir"), QStringLiteral("Dear Sir"));
    EXPECT_EQ(replace_markers("a]b"), QStringLiteral("a))b"));
}

TEST(LineSource, LineEnds) {
    EXPECT_EQ(all_lines(LineSource("a\nb\r\nc\rd")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(all_lines(LineSource("a\n")), QStringList({"a"}));
    EXPECT_EQ(all_lines(LineSource("a\n\nb\n")), QStringList({"a", "", "b"}));
    EXPECT_TRUE(all_lines(LineSource("")).isEmpty());
    LineSource s("x");
    EXPECT_EQ(s.read_line(), QStringLiteral("x"));
    EXPECT_TRUE(s.at_end());
    EXPECT_EQ(s.read_line(), QString());  // past the end: empty lines
}

namespace {

// The lines of a file through the source that reads it a block at a time.
QStringList file_lines(const QString& path, Encoding encoding) {
    std::optional<LineSource> s = LineSource::open(path, encoding);
    if (!s) return {QStringLiteral("<not opened>")};
    QStringList out;
    while (!s->at_end()) out << s->read_line();
    EXPECT_FALSE(s->fault());
    return out;
}

}  // namespace

// Where a block of the file ends inside a character, between CR and LF, or
// inside a UTF-16 surrogate pair, the lines come out as from the whole file
// decoded at once, its mark no part of it; so do files without a final line
// end, with a lone CR, or ending inside a character.
TEST(LineSource, FileReadInBlocks) {
    QTemporaryDir dir;
    const qsizetype block = LineSource::block_size;
    const QString euro = QString::fromUtf8("€");
    const QString emoji = QString::fromUtf8("😀");
    const auto pad = [](qsizetype n, char c) { return QString(n, QLatin1Char(c)); };
    struct Case {
        const char* name;
        Encoding encoding;
        QByteArray bytes;
        QStringList lines;
    };
    std::vector<Case> cases = {
        {"euro, one byte in the block", Encoding::Utf8, (pad(block - 1, 'a') + euro + "x\nlast").toUtf8(),
         {pad(block - 1, 'a') + euro + "x", "last"}},
        {"euro, two bytes in the block", Encoding::Utf8, (pad(block - 2, 'a') + euro + "\n").toUtf8(),
         {pad(block - 2, 'a') + euro}},
        {"four-byte character", Encoding::Utf8, (pad(block - 3, 'b') + emoji + "\r\nz").toUtf8(),
         {pad(block - 3, 'b') + emoji, "z"}},
        {"CR last in the block, LF first in the next", Encoding::Utf8,
         (pad(block - 1, 'c') + "\r\n\r\nd").toUtf8(), {pad(block - 1, 'c'), "", "d"}},
        {"lone CR last in the block", Encoding::Utf8, (pad(block - 1, 'c') + "\rd\r").toUtf8(),
         {pad(block - 1, 'c'), "d"}},
        {"UTF-16 LE, surrogate pair split", Encoding::Utf16,
         testsupport::utf16(pad(block / 2 - 2, 'e') + emoji + "\nf", false, true),
         {pad(block / 2 - 2, 'e') + emoji, "f"}},
        {"UTF-16 BE, CR LF split", Encoding::Utf16,
         testsupport::utf16(pad(block / 2 - 2, 'g') + "\r\nh\n", true, true),
         {pad(block / 2 - 2, 'g'), "h"}},
        {"UTF-16 without a mark", Encoding::Utf16,
         testsupport::utf16(pad(block / 2 - 1, 'k') + "\r\n" + euro, false, false),
         {pad(block / 2 - 1, 'k'), euro}},
        {"Windows Latin 1", Encoding::WindowsLatin1, QByteArray(block - 1, 'm') + "\xE9\n\x80",
         {pad(block - 1, 'm') + QChar(0xE9), euro}},
        {"a line of several blocks", Encoding::Utf8, (pad(3 * block + 7, 'n') + "\n" + euro).toUtf8(),
         {pad(3 * block + 7, 'n'), euro}},
        {"ending inside a character", Encoding::Utf8, QByteArray("ok\n\xE2\x82"), {"ok"}},
        {"one empty line", Encoding::Utf8, QByteArray("\n"), {""}},
        {"empty", Encoding::Utf8, QByteArray(), {}},
        {"a UTF-8 mark alone", Encoding::Utf8, QByteArray("\xEF\xBB\xBF"), {}},
        {"a UTF-16 LE mark alone", Encoding::Utf16, QByteArray("\xFF\xFE"), {}},
        {"a UTF-16 BE mark alone", Encoding::Utf16, QByteArray("\xFE\xFF"), {}},
        {"a mark and one empty line", Encoding::Utf8, QByteArray("\xEF\xBB\xBF\n"), {""}},
    };
    const QString path = dir.filePath("lines.txt");
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::write_file(path, c.bytes)) << c.name;
        const QStringList lines = file_lines(path, c.encoding);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(lines, all_lines(LineSource(drop_bom(encodings::decode(c.bytes, c.encoding))))) << c.name;
    }
}

// UTF-16 bytes that are no UTF-16 text, and a file that another program
// changes while it is read, stop the read with their cause: at the open
// when the first block shows it, else where the lines stop.
TEST(LineSource, BrokenUtf16AndFilesChangedWhileReadStopWithTheirCause) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    const auto units = [](std::initializer_list<char16_t> u) {
        QString text;
        for (char16_t c : u) text.append(QChar(c));
        return text;
    };
    const QString big(LineSource::block_size, QLatin1Char('x'));  // two blocks and more in UTF-16
    struct Case {
        std::string what;
        QByteArray bytes;
        bool refused_at_open;
        std::optional<testsupport::FileChange> change = std::nullopt;
    };
    std::vector<Case> cases = {
        {"a lone first half", testsupport::utf16(units({'a', 0xD800, 'b', '\n', 'c'}), false), true},
        {"a lone second half", testsupport::utf16(units({'a', 0xDC00, '\n', 'c'}), true), true},
        {"a pair the wrong way round", testsupport::utf16(units({'a', 0xDC00, 0xD800, '\n'}), false), true},
        {"a lone half without a mark", testsupport::utf16(units({'a', 0xDC00, '\n'}), false, false), true},
        {"a lone half in the second block", testsupport::utf16(big + QChar(0xDC00) + "\nz", false), false},
        {"an odd last byte", testsupport::utf16("a\nb", false) + "c", false},
        {"a first half last", testsupport::utf16(units({'a', '\n', 0xD83D}), true), false},
    };
    for (testsupport::FileChange change : testsupport::every_file_change())
        cases.push_back({std::string(testsupport::name_of(change)) + " after its first block",
                         testsupport::utf16(big + "\nz\n", false), false, change});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::write_file(path, c.bytes));
        bool valid = true;
        encodings::decode(c.bytes, Encoding::Utf16, &valid);
        EXPECT_EQ(valid, c.change.has_value());
        encodings::ReadFault fault;
        std::optional<LineSource> s = LineSource::open(path, Encoding::Utf16, &fault);
        // Changed once the first block is read, and checked after each.
        std::optional<testsupport::ChangeWhileRead> changing;
        if (c.change) changing.emplace(path, *c.change);
        const auto cause = c.change ? encodings::ReadFault::Kind::Changed : encodings::ReadFault::Kind::NotUtf16;
        if (c.refused_at_open) {
            EXPECT_FALSE(s);
            EXPECT_EQ(fault.kind, cause);
            EXPECT_TRUE(fault.opened);
            continue;
        }
        ASSERT_TRUE(s);
        while (!s->at_end()) s->read_line();
        EXPECT_EQ(s->fault().kind, cause);
        EXPECT_TRUE(s->fault().opened);
        if (changing) EXPECT_TRUE(changing->made());
    }
}

TEST(LineSource, FilesThatCannotBeRead) {
    encodings::ReadFault fault;
    EXPECT_FALSE(LineSource::open("/nonexistent/data.txt", Encoding::Utf8, &fault));
    EXPECT_EQ(fault.kind, encodings::ReadFault::Kind::System);
    EXPECT_EQ(fault.error, ENOENT);
    EXPECT_FALSE(fault.opened);
    EXPECT_FALSE(LineSource::open("/tmp", Encoding::Utf8, &fault));
    EXPECT_EQ(fault.error, EISDIR);
    EXPECT_FALSE(fault.opened);
    // Opened, but its first block cannot be read (EIO at offset 0).
    fault = {};
    EXPECT_FALSE(LineSource::open("/proc/self/mem", Encoding::Utf8, &fault));
    EXPECT_EQ(fault.kind, encodings::ReadFault::Kind::System);
    EXPECT_EQ(fault.error, EIO);
    EXPECT_TRUE(fault.opened);
}

// A UTF-8 byte-order mark is no part of the text in whichever encoding the
// file is read but UTF-16, whose own mark says its byte order; a file of a
// mark alone holds no line; a second mark, or one further on, is text.
TEST(LineSource, AByteOrderMarkIsNoPartOfTheText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    const QByteArray bom = "\xEF\xBB\xBF";
    const QString e_acute = QString(QChar(0xE9));
    const struct {
        const char* what;
        Encoding encoding;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"UTF-8", Encoding::Utf8, bom + "Name\tCity\r\nAnn\tRome", {"Name\tCity", "Ann\tRome"}},
        {"no encoding chosen", Encoding::Default, bom + "a\nb", {"a", "b"}},
        {"Windows Latin 1", Encoding::WindowsLatin1, bom + "caf\xE9\n", {"caf" + e_acute}},
        {"Mac OS Roman", Encoding::MacRoman, bom + "caf\x8E", {"caf" + e_acute}},
        {"ASCII", Encoding::Ascii, bom + "abc", {"abc"}},
        {"UTF-8 mark alone", Encoding::Utf8, bom, {}},
        {"UTF-8 mark alone, Windows Latin 1", Encoding::WindowsLatin1, bom, {}},
        {"UTF-8 mark and a line end", Encoding::MacRoman, bom + "\r\n", {""}},
        {"a second mark", Encoding::Utf8, bom + bom + "a", {QChar(0xFEFF) + QStringLiteral("a")}},
        {"a mark further on", Encoding::Utf8, "a\n" + bom + "b", {"a", QChar(0xFEFF) + QStringLiteral("b")}},
        {"UTF-16 LE", Encoding::Utf16, testsupport::utf16("Name\nAnn", false), {"Name", "Ann"}},
        {"UTF-16 BE", Encoding::Utf16, testsupport::utf16("Name\nAnn", true), {"Name", "Ann"}},
        {"UTF-16 LE mark alone", Encoding::Utf16, "\xFF\xFE", {}},
        {"UTF-16 BE mark alone", Encoding::Utf16, "\xFE\xFF", {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::write_file(path, c.bytes)) << c.what;
        EXPECT_EQ(file_lines(path, c.encoding), c.lines) << c.what;
    }
}

// A pipe (a FIFO another program feeds, /dev/stdin from a pipe) is read as
// it comes, its mark too; its first line can be read again while no other
// has been, as the heading question needs, and the check for a file changed
// while it is read leaves it alone. A file read past its first block is
// read again from its start.
TEST(LineSource, APipeIsReadAsItComes) {
    QTemporaryDir dir;
    using testsupport::FedPipe;
    const QByteArray utf16 = testsupport::utf16("Name\tCity\r\nAnn\tRome\r\n", true);
    QByteArray big = "\xEF\xBB\xBF";
    for (int i = 0; big.size() < 4 * LineSource::block_size; ++i) big += "record " + QByteArray::number(i) + "\tx\n";
    const qsizetype big_lines = big.count('\n');
    const struct {
        const char* what;
        Encoding encoding;
        QList<QByteArray> pieces;
        QStringList lines;
    } cases[] = {
        {"UTF-8 mark a byte at a time", Encoding::Utf8, {"\xEF", "\xBB", "\xBF" "Name\tCity\r", "\nAnn\tRome"},
         {"Name\tCity", "Ann\tRome"}},
        {"UTF-8 mark alone", Encoding::Utf8, {"\xEF\xBB\xBF"}, {}},
        {"UTF-16 BE mark apart from its text", Encoding::Utf16, {utf16.left(1), utf16.mid(1)},
         {"Name\tCity", "Ann\tRome"}},
        {"megabytes", Encoding::Utf8, {big}, {}},
    };
    for (FedPipe::Kind kind : {FedPipe::Kind::Named, FedPipe::Kind::Anonymous}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(testsupport::name_of(kind)) + ", " + c.what);
            FedPipe pipe(kind, dir.path(), c.pieces);
            encodings::ReadFault fault;
            std::optional<LineSource> s = LineSource::open(pipe.path(), c.encoding, &fault);
            ASSERT_TRUE(s) << fault.words().toStdString();
            const QString first = s->read_line();
            ASSERT_TRUE(s->rewind());
            EXPECT_EQ(s->read_line(), first);
            QStringList lines = {first};
            while (!s->at_end()) lines << s->read_line();
            EXPECT_FALSE(s->fault());
            if (c.pieces.first() == big) {
                EXPECT_EQ(lines.size(), big_lines);
                EXPECT_EQ(lines.last(), "record " + QString::number(big_lines - 1) + "\tx");
            } else {
                EXPECT_EQ(lines, c.lines.isEmpty() ? QStringList{""} : c.lines);
            }
            // Past its first block a pipe cannot be read again.
            if (c.pieces.first() == big) {
                EXPECT_FALSE(s->rewind());
                EXPECT_EQ(s->fault().kind, encodings::ReadFault::Kind::System);
            }
        }
    }
    // A file past its first block is read again from its start.
    const QString path = dir.filePath("big.txt");
    ASSERT_TRUE(testsupport::write_file(path, big));
    std::optional<LineSource> s = LineSource::open(path, Encoding::Utf8);
    ASSERT_TRUE(s);
    for (qsizetype i = 0; i < big_lines / 2; ++i) s->read_line();
    ASSERT_TRUE(s->rewind());
    EXPECT_EQ(s->read_line(), "record 0\tx");
    qsizetype n = 1;
    while (!s->at_end()) n += (s->read_line(), 1);
    EXPECT_EQ(n, big_lines);
}

// Reading a file of 32 MB line by line holds a block and a line, never a
// copy of the file; reading its records holds the records and little more.
TEST(LineSource, ReadingHoldsNoCopyOfTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    const qint64 lines = 600000;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray chunk;
        for (qint64 i = 0; i < lines; ++i) {
            chunk += "Anna" + QByteArray::number(i) + "\tMiller\t12 High Street\tSpringfield\t[M" +
                     QByteArray::number(i) + "]\n";
            if (chunk.size() > (1 << 20) || i + 1 == lines) {
                ASSERT_EQ(f.write(chunk), chunk.size());
                chunk.clear();
            }
        }
    }
    const qint64 file_bytes = QFileInfo(path).size();
    ASSERT_GT(file_bytes, 30000000);
    constexpr qint64 mb = 1024 * 1024;

    testsupport::reset_peak_memory();
    qint64 before = testsupport::peak_memory();
    ASSERT_GT(before, 0);
    {
        std::optional<LineSource> s = LineSource::open(path, Encoding::Utf8);
        ASSERT_TRUE(s);
        qint64 n = 0;
        while (!s->at_end()) n += s->read_line().isEmpty() ? 0 : 1;
        EXPECT_EQ(n, lines);
    }
    EXPECT_LT(testsupport::peak_memory() - before, 8 * mb);

    testsupport::reset_peak_memory();
    before = testsupport::peak_memory();
    const qint64 allocated_before = testsupport::allocated_memory();
    std::optional<LineSource> s = LineSource::open(path, Encoding::Utf8);
    ASSERT_TRUE(s);
    const PlainRecords r = read_plain_records(*s, 1, "", "");
    s.reset();
    ASSERT_EQ(r.records.size(), lines);
    EXPECT_EQ(r.records.last(), QStringLiteral("Anna599999\tMiller\t12 High Street\tSpringfield\t((M599999))"));
    const qint64 held = testsupport::allocated_memory() - allocated_before;
    const qint64 peak = testsupport::peak_memory() - before;
    std::fprintf(stderr, "records of a %.1f MB file: held %.1f MB, peak %.1f MB\n", file_bytes / double(mb),
                 held / double(mb), peak / double(mb));
    EXPECT_LT(peak, held + 8 * mb);
}

TEST(PlainRecords, OneLineEach) {
    LineSource s("Ann\tParis\n\nDear [X]\tRome\n");
    const PlainRecords r = read_plain_records(s, 1, "", "");
    EXPECT_EQ(r.records, QStringList({"Ann\tParis", "", "Dear ((X))\tRome"}));
    EXPECT_EQ(r.widest, 2);
}

TEST(PlainRecords, SeveralLinesPerRecord) {
    LineSource s("a1\na2\nb1\n\nc1\nc2\nd1");
    const PlainRecords r = read_plain_records(s, 2, "", "");
    // A record ends early at an empty line; the last one may be short.
    EXPECT_EQ(r.records, QStringList({"a1\ta2", "b1\t", "c1\tc2", "d1"}));
}

TEST(PlainRecords, BomDroppedAfterConversion) {
    LineSource s(QString(QChar(0xFEFF)) + "\"a,b\",c\nd,e");
    const PlainRecords r = read_plain_records(s, 1, ",", "\"");
    ASSERT_EQ(r.records.size(), 2);
    // The mark stood before the quote, so the field is unquoted and keeps it.
    EXPECT_EQ(r.records[0], QStringLiteral("\"a\tb\"\tc"));
}

TEST(GroupSetting, Parse) {
    GroupSetting s = parse_group_setting("0*City");
    EXPECT_EQ(s.limit, 0);
    EXPECT_TRUE(s.key_is_name);
    EXPECT_EQ(s.key_name, QStringLiteral("City"));
    s = parse_group_setting("2*2*junk");
    EXPECT_EQ(s.limit, 2);
    EXPECT_FALSE(s.key_is_name);
    EXPECT_EQ(s.key_number, 2);
    s = parse_group_setting("3");
    EXPECT_EQ(s.limit, 3);
    EXPECT_EQ(s.key_number, 0);
    EXPECT_FALSE(s.key_is_name);
    s = parse_group_setting("2*0.5");
    EXPECT_EQ(s.key_number, 0);
    EXPECT_FALSE(s.key_is_name);
    EXPECT_EQ(key_number_of("city", {"Name", "City"}), 2);
    EXPECT_EQ(key_number_of("Town", {"Name", "City"}), 0);
    EXPECT_EQ(key_number_of("City", {"Name", " City"}), 0);  // nothing is trimmed
}

namespace {

GroupedRecords group(const QString& text, int limit, int key) {
    LineSource s(text);
    return group_records(s, limit, key, "", "");
}

}  // namespace

TEST(GroupRecords, ByKeyField) {
    const QString data = "Ann\tParis\nBob\tparis\nCid\tRome\n";
    for (int limit : {0, 2, 5}) {
        const GroupedRecords r = group(data, limit, 2);
        EXPECT_EQ(r.records, QStringList({"Ann\tParis\tBob\tparis", "Cid\tRome"})) << limit;
        EXPECT_EQ(r.longest, 2);
        EXPECT_EQ(r.first_d, QStringList({"Cid", "Rome"}));
    }
    const GroupedRecords one = group(data, 1, 2);
    EXPECT_EQ(one.records, QStringList({"Ann\tParis", "Bob\tparis", "Cid\tRome"}));
    EXPECT_EQ(one.longest, 1);
}

TEST(GroupRecords, LineLimitWithSameKey) {
    const GroupedRecords r = group("k\t1\nk\t2\nk\t3\nk\t4\nk\t5\n", 2, 1);
    EXPECT_EQ(r.records, QStringList({"k\t1\tk\t2", "k\t3\tk\t4", "k\t5"}));
}

TEST(GroupRecords, LineLimitOnly) {
    QString seven, eight;
    for (int i = 1; i <= 7; ++i) seven += QStringLiteral("a%1\tb%1\n").arg(i);
    eight = seven + "a8\tb8\n";
    const GroupedRecords r7 = group(seven, 3, 0);
    ASSERT_EQ(r7.records.size(), 3);
    EXPECT_EQ(r7.records[2], QStringLiteral("a7\tb7"));
    EXPECT_EQ(r7.longest, 3);
    const GroupedRecords r8 = group(eight, 3, 0);
    ASSERT_EQ(r8.records.size(), 3);
    // The file ends inside the run: empty lines fill it up to the limit.
    EXPECT_EQ(r8.records[2], QStringLiteral("a7\tb7\ta8\tb8\t"));
}

TEST(GroupRecords, NoLimitAndNoKeyEndsAtEndOfFile) {
    const GroupedRecords r = group("a\nb\nc\n", 0, 0);
    EXPECT_EQ(r.records, QStringList({"a\tb\tc"}));
    EXPECT_EQ(r.longest, 3);
    // A run of lines without the key field and no limit ends with the file too.
    const GroupedRecords k = group("x\ny\n", 0, 3);
    EXPECT_EQ(k.records, QStringList({"x\ty"}));
}

TEST(GroupRecords, EmptyFileAndMarkers) {
    EXPECT_TRUE(group("", 3, 0).records.isEmpty());
    const GroupedRecords r = group("[a]\t1\n[a]\t2\n", 0, 1);
    EXPECT_EQ(r.records, QStringList({"((a))\t1\t((a))\t2"}));
}

TEST(GroupedNames, WithAndWithoutHeading) {
    EXPECT_EQ(grouped_names({"Name", " City "}, 0, 2, 100),
              QStringList({"Name(1)", "City(1)", "Name(2)", "City(2)"}));
    EXPECT_EQ(grouped_names({}, 2, 2, 100), QStringList({"Fld1(1)", "Fld2(1)", "Fld1(2)", "Fld2(2)"}));
}

// A heading field of 1.5 MB under 10,000 line positions would make 30 GB of
// names: they keep its first characters instead, and stop at their memory.
TEST(GroupedNames, LongHeadingFieldsAreCutWhenWholeNamesWouldNotFit) {
    const QString huge(1500000, QLatin1Char('H'));
    const QString cut(max_name_length, QLatin1Char('H'));
    NamesKept kept;
    QStringList names = grouped_names({"Name", " " + huge}, 0, 10000, 20000, &kept);
    EXPECT_TRUE(kept.cut);
    EXPECT_FALSE(kept.full);
    ASSERT_EQ(names.size(), 20000);
    EXPECT_EQ(names.at(0), QStringLiteral("Name(1)"));
    EXPECT_EQ(names.at(1), cut + "(1)");
    EXPECT_EQ(names.last(), cut + "(10000)");

    // Whole names that fit stay whole, however long their fields.
    names = grouped_names({huge}, 0, 2, 100, &kept);
    EXPECT_FALSE(kept.cut);
    EXPECT_FALSE(kept.full);
    EXPECT_EQ(names, QStringList({huge + "(1)", huge + "(2)"}));

    // Cut names that still pass the memory stop there, in order.
    QStringList wide;
    for (int f = 1; f <= 4000; ++f) wide.append(QString(1000, QLatin1Char('a' + f % 26)));
    names = grouped_names(wide, 0, 10000, 40000000, &kept);
    EXPECT_TRUE(kept.cut);
    EXPECT_TRUE(kept.full);
    EXPECT_GT(names.size(), 100000);
    EXPECT_LT(names.size(), 300000);
    EXPECT_EQ(names.at(4000), QString(max_name_length, QLatin1Char('b')) + "(2)");

    // So do short names past the memory: a line of a hundred million fields.
    names = grouped_names({}, 100000000, 1, 100000000, &kept);
    EXPECT_FALSE(kept.cut);
    EXPECT_TRUE(kept.full);
    EXPECT_GT(names.size(), 1000000);
    EXPECT_LT(names.size(), 2000000);
    EXPECT_EQ(names.last(), QStringLiteral("Fld%1(1)").arg(names.size()));
}

// The names stop at their bound, in order, however many are asked for.
TEST(GroupedNames, StopAtTheirBound) {
    EXPECT_EQ(grouped_names({"A", "B"}, 0, 3, 3), QStringList({"A(1)", "B(1)", "A(2)"}));
    EXPECT_EQ(grouped_names({}, 1000000, 1000000, 2), QStringList({"Fld1(1)", "Fld2(1)"}));
    EXPECT_EQ(grouped_name_count({"A", "B"}, 0, 10000), 20000);
    EXPECT_EQ(grouped_name_count({}, 7, 3), 21);
    EXPECT_EQ(grouped_name_count({}, 0, 3), 0);
    EXPECT_GT(grouped_name_count({}, qsizetype(1) << 40, qsizetype(1) << 40), 0);  // saturates
    // The bound follows the widest record, with a floor.
    const GroupedRecords r = group("a\tb\tc\n", 2, 0);
    EXPECT_EQ(r.widest, 4);  // three fields and one empty line
    EXPECT_EQ(grouped_name_bound(r), min_name_bound);
}

TEST(GroupRecords, FirstRunEndedByTheFileCountsItsOwnLine) {
    // No line ends the first run when the file does: the fields of one line
    // are then those of the run's own first line, so the names built from
    // them still name the right fields.
    const struct {
        const char* data;
        int limit;
        int key;
        QStringList records;
    } cases[] = {
        {"A\t1\nA\t2\n", 0, 1, {"A\t1\tA\t2"}},
        {"A\t1\nA\t2\n", 5, 1, {"A\t1\tA\t2"}},
        {"a\tb\nc\td\n", 0, 0, {"a\tb\tc\td"}},
        {"a\tb\nc\td\n", 3, 0, {"a\tb\tc\td\t"}},
    };
    for (const auto& c : cases) {
        const GroupedRecords r = group(QString::fromLatin1(c.data), c.limit, c.key);
        EXPECT_EQ(r.records, c.records) << c.data << c.limit;
        EXPECT_EQ(r.first_d.size(), 2) << c.data << c.limit;
    }
    // A line that does end the first run still gives the count.
    EXPECT_EQ(group("A\t1\nB\t2\t3\n", 0, 1).first_d, QStringList({"B", "2", "3"}));
}

TEST(HeadingFields, TrimmedAndCounted) {
    HeadingFields h = heading_fields(u"  Name \t City\t");
    EXPECT_EQ(h.fields, QStringList({"Name", "City", ""}));
    EXPECT_EQ(h.count, 3);
    EXPECT_FALSE(h.kept.cut);
    EXPECT_FALSE(h.kept.full);
    h = heading_fields(u"");
    EXPECT_TRUE(h.fields.isEmpty());
    EXPECT_EQ(h.count, 0);
    // The key field is found in the line as in its fields: nothing trimmed.
    EXPECT_EQ(key_number_in_line("city", u"Name\tCity"), 2);
    EXPECT_EQ(key_number_in_line("City", u"Name\t City"), 0);
    EXPECT_EQ(key_number_in_line("", u"a\t\tb"), 2);
    EXPECT_EQ(key_number_in_line("b", u"a\t\tb"), 3);
    EXPECT_EQ(key_number_in_line("a", u""), 0);
}

// A heading line of millions of fields keeps its first fields within the
// names' memory; a field longer than that memory is cut, not dropped.
TEST(HeadingFields, HeldWithinTheNamesMemory) {
    HeadingFields h = heading_fields(QString(3000000, QLatin1Char('\t')) + "Last");
    EXPECT_EQ(h.count, 3000001);
    EXPECT_TRUE(h.kept.full);
    EXPECT_FALSE(h.kept.cut);
    EXPECT_GT(h.fields.size(), 1000000);
    EXPECT_LT(h.fields.size(), 3000000);
    EXPECT_EQ(h.fields.first(), QString());

    // "Key", TAB, a blank and 67 million H: one field of 134 MB.
    QString line(5 + 67 * 1024 * 1024, QLatin1Char('H'));
    line.replace(0, 5, QStringLiteral("Key\t "));
    h = heading_fields(line);
    EXPECT_EQ(h.count, 2);
    EXPECT_TRUE(h.kept.cut);
    EXPECT_FALSE(h.kept.full);
    EXPECT_EQ(h.fields, QStringList({"Key", QString(max_name_length, QLatin1Char('H'))}));
}

TEST(NumberedNames, NumbersWithinTheNamesMemory) {
    EXPECT_EQ(numbered_names(3), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(numbered_names(0).isEmpty());
    NamesKept kept;
    const QStringList names = numbered_names(100000000, &kept);
    EXPECT_TRUE(kept.full);
    EXPECT_FALSE(kept.cut);
    EXPECT_GT(names.size(), 1000000);
    EXPECT_LT(names.size(), 2000000);
    EXPECT_EQ(names.last(), QString::number(names.size()));
}

TEST(RecordFields, AllOrTheFirstOfThem) {
    EXPECT_EQ(record_fields(u"a\t\tb"), QStringList({"a", "", "b"}));
    EXPECT_EQ(record_fields(u"a\t"), QStringList({"a", ""}));
    EXPECT_EQ(record_fields(u""), QStringList({""}));
    const QStringList first = record_fields(QStringLiteral("v\t").repeated(3000000));
    EXPECT_EQ(first.size(), max_record_fields);
    EXPECT_EQ(first.last(), QStringLiteral("v"));
    // The line that ended the first run: its first fields, and its count whole.
    const GroupedRecords r = group("A\t1\nB" + QString(3000000, QLatin1Char('\t')) + "\n", 0, 1);
    EXPECT_EQ(r.first_d.size(), max_record_fields);
    EXPECT_EQ(r.first_width, 3000001);
}

// Where a heading's fields stopped at their memory, the names stop there in
// the first line position: past it they would name the wrong fields.
TEST(GroupedNames, AHeadingThatStoppedStopsTheNames) {
    HeadingFields h;
    h.fields = {"A", "B"};
    h.count = 5;
    h.kept.full = true;
    NamesKept kept;
    EXPECT_EQ(grouped_names(h, 0, 3, 100, &kept), QStringList({"A(1)", "B(1)"}));
    EXPECT_TRUE(kept.full);
    EXPECT_EQ(grouped_name_count(h, 0, 3), 15);
    // Names that stop at their bound first are not said to stop at the memory.
    EXPECT_EQ(grouped_names(h, 0, 3, 1, &kept), QStringList({"A(1)"}));
    EXPECT_FALSE(kept.full);
    // A heading read from a line names its fields as the list of them does.
    EXPECT_EQ(grouped_names(heading_fields(u"Name\t City "), 0, 2, 100),
              QStringList({"Name(1)", "City(1)", "Name(2)", "City(2)"}));
}
