// The records of the data tab without widgets: the records a rows text
// lists, an updated record, the saved form, and the key rules of the sort.

#include "variable_data/editor/data_records.h"

#include "shared/page_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/qstring_print.h"

using namespace vd::editor;

namespace {

QList<qint64> listed(const QString& rows, qint64 count)
{
    return listed_records(Module1::framed_page_list(rows, count), count);
}

TEST(ListedRecords, RowsTextsOfTenRecords)
{
    const struct {
        const char* rows;
        QList<qint64> records;
    } cases[] = {
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"All", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"1-10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"Odd", {1, 3, 5, 7, 9}},
        {"8-6", {8, 7, 6}},
        {"2,99", {2}},
        {"3,3", {3, 3}},
        // Items that name no record: 0, the 0 of an open range, words.
        {"0,4", {4}},
        {"1-", {1}},
        {"x,5.9", {5}},
        {"-2", {1, 2}},  // the range from 0 to 2
        {"12-9", {10, 9}},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.rows, 10), c.records) << c.rows;
    EXPECT_TRUE(listed("", 0).isEmpty());
}

TEST(RecordField, FieldsByColumn)
{
    EXPECT_EQ(record_field(u"a\tb\t\td", 0), "a");
    EXPECT_EQ(record_field(u"a\tb\t\td", 2), "");
    EXPECT_EQ(record_field(u"a\tb\t\td", 3), "d");
    EXPECT_EQ(record_field(u"a\tb\t\td", 4), "");
    EXPECT_EQ(record_field(u"", 0), "");
}

TEST(UpdatedRecord, CellsThenTheFieldsTheListDoesNotShow)
{
    // A record of two fields in a list of four columns gains two empty ones.
    EXPECT_EQ(updated_record({"a", "b", "", ""}, "a\tb"), "a\tb\t\t");
    // Fields beyond the list's columns are kept (the sort key, field 257).
    EXPECT_EQ(updated_record({"x", "y"}, "a\tb\tc\tkey"), "x\ty\tc\tkey");
    EXPECT_EQ(updated_record({"x", "y"}, "a\tb\t"), "x\ty\t");
    EXPECT_EQ(updated_record({"x", "y"}, "a"), "x\ty");
    // Brackets typed into a cell are stored as the reader stores them.
    EXPECT_EQ(updated_record({"[a]", "((b))"}, "p\tq"), "((a))\t((b))");
}

TEST(SavedRecord, ReaderBracketsWrittenBack)
{
    EXPECT_EQ(saved_record("((name)) and ((((x))))"), "[name] and [[x]]");
    EXPECT_EQ(saved_record("plain\ttext"), "plain\ttext");
}

QStringList sorted(QStringList records, const QString& keys)
{
    sort_records(records, keys);
    return records;
}

QStringList first_fields(const QStringList& records)
{
    QStringList out;
    for (const QString& r : records) out << r.section('\t', 0, 0);
    return out;
}

TEST(SortRecords, KeyRules)
{
    const struct {
        const char* keys;
        QStringList records;
        QStringList order;  // first fields in the sorted order
    } cases[] = {
        // Text order with blanks after, numeric order with "0" in front.
        {"2", {"a\t9", "b\t10", "c\t100"}, {"b", "c", "a"}},
        {"2,0", {"a\t9", "b\t10", "c\t100"}, {"a", "b", "c"}},
        // Two keys: the first decides, then the second.
        {"1;2", {"b\t1", "a\t2", "a\t1"}, {"a", "a", "b"}},
        // Letter case is ignored; equal keys keep their order.
        {"1", {"cherry", "Banana", "apple"}, {"apple", "Banana", "cherry"}},
        {"1", {"B\t1", "a\t2", "b\t3", "A\t4"}, {"a", "A", "B", "b"}},
        // No such field, an empty key text, field 0: all keys equal.
        {"9", {"c", "a", "b"}, {"c", "a", "b"}},
        {"", {"c", "a", "b"}, {"c", "a", "b"}},
        {"0", {"c", "a", "b"}, {"c", "a", "b"}},
        // A longer value of a shorter record: the blanks still pad.
        {"1", {"ab", "a", "a!"}, {"a", "a!", "ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(first_fields(sorted(c.records, c.keys)), c.order);
    }
    // Records that differ only in key order keep their other fields.
    EXPECT_EQ(sorted({"b\t1", "a\t2", "a\t1"}, "1;2"), (QStringList{"a\t1\ta1", "a\t2\ta2", "b\t1\tb1"}));
}

TEST(SortRecords, TheKeyBecomesTheLastField)
{
    // Field 2 at most three characters long: blanks after the shorter values.
    EXPECT_EQ(sorted({"x\t10", "y\t9", "z\t100"}, "2"), (QStringList{"x\t10\t10 ", "z\t100\t100", "y\t9\t9  "}));
    // A pad text of several characters is repeated all the same.
    EXPECT_EQ(sorted({"q\t7\t", "r\t123"}, "2,ab"), (QStringList{"r\t123\t123", "q\t7\t\tabab7"}));
    // The pad text is what stands between the first and second ",".
    EXPECT_EQ(sorted({"40", "5"}, "1, ,junk"), (QStringList{"5\t 5", "40\t40"}));
    QStringList none;
    sort_records(none, "1");
    EXPECT_TRUE(none.isEmpty());
}

TEST(SortRecords, ALargeSortIsTheStableSortOfTheKeys)
{
    // Enough records to be sorted in parts and merged; few distinct keys, so
    // equal keys are common and their order shows.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> letter(0, 5), number(0, 120);
    QStringList records;
    for (int r = 0; r < 80000; ++r) {
        QString name;
        for (int i = 0, n = 1 + letter(rng) % 3; i < n; ++i) name += QChar((letter(rng) % 2 ? 'a' : 'A') + letter(rng));
        records << name + '\t' + QString::number(number(rng)) + '\t' + QString::number(r);
    }
    struct Ref {
        QString name;
        int number;
        qsizetype index;
    };
    std::vector<Ref> refs;
    for (qsizetype i = 0; i < records.size(); ++i)
        refs.push_back({records[i].section('\t', 0, 0).toLower(), records[i].section('\t', 1, 1).toInt(), i});
    std::stable_sort(refs.begin(), refs.end(), [](const Ref& a, const Ref& b) {
        const int c = a.name.compare(b.name);
        return c != 0 ? c < 0 : a.number < b.number;
    });
    QStringList expected;
    for (const Ref& r : refs) expected << records[r.index];
    sort_records(records, "1;2,0");
    ASSERT_EQ(records.size(), expected.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i].section('\t', 0, 2), expected[i]) << i;
    }
}

}  // namespace
