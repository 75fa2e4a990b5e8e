#include "variable_data/job/data_reader.h"

#include <gtest/gtest.h>

using namespace vdjob;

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
