#include "shared/page_list.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct PageCase {
    const char* text;
    qint64 count;
    const char* result;
};

TEST(PageList, WorkedExamples) {
    const PageCase cases[] = {
        {"1-3, 7", 10, "1,2,3,7"},
        {"odd", 7, "1,3,5,7"},
        {"Even", 7, "2,4,6"},
        {"Even", 1, ""},
        {"Right, Left", 3, "1,2,3"},
        {"All", 0, ""},
        {"", 5, ""},
        {"5-3,3", 10, "5,4,3,3"},
        {"0,12", 10, "0,12"},
        {"03,2.5-4.9", 10, "03,2,3,4"},
        {"x,-2", 10, "x,0,1,2"},
        {"4-", 10, "4,3,2,1,0"},
        {"1-2-9", 10, "1,2"},
        {"a-c", 10, "0"},
        {"1,,2", 5, "1,,2"},
        {"Odd,2", 5, "Odd,2"},
        {"Left,Right", 5, "Left,Right"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] " + std::to_string(c.count));
        EXPECT_EQ(Module1::get_page_list(c.text, c.count), c.result);
    }
}

TEST(PageList, EdgeCases) {
    const PageCase cases[] = {
        // Blanks carry no meaning, also inside keywords and numbers.
        {"Bottom, Top", 3, "1,2,3"},
        {" b o t t o m , t o p ", 2, "1,2"},
        {"1 0", 20, "10"},
        {"1 - 3", 9, "1,2,3"},
        // Keywords in any letter case, only as the whole text.
        {"odd", 5, "1,3,5"},
        {"ODD", 5, "1,3,5"},
        {"Odd", 6, "1,3,5"},
        {"EVEN", 6, "2,4,6"},
        {"all", 4, "1,2,3,4"},
        {"ALL", 1, "1"},
        {"RIGHT,LEFT", 2, "1,2"},
        {"Top,Bottom", 5, "Top,Bottom"},
        {"All,3", 5, "All,3"},
        // Empty or blank text is no page at all, not every page.
        {"   ", 5, ""},
        // Keywords with no pages.
        {"All", -3, ""},
        {"Odd", 0, ""},
        {"Even", 0, ""},
        {"Odd", 1, "1"},
        {"Even", 2, "2"},
        // Descending ranges, repeats and order as written.
        {"9-7", 10, "9,8,7"},
        {"3,1,3", 10, "3,1,3"},
        {"2-2", 10, "2"},
        // Single items keep their form, range ends become plain integers.
        {"03", 10, "03"},
        {"03-05", 10, "3,4,5"},
        {"2.9-4.1", 10, "2,3,4"},
        // Missing ends read as 0; text after a second "-" is ignored.
        {"-", 10, "0"},
        {"-1", 10, "0,1"},
        {"2-", 10, "2,1,0"},
        {"3-5-1-9", 10, "3,4,5"},
        // Empty items become empty entries.
        {",1", 10, ",1"},
        {"1,", 10, "1,"},
        {",", 10, ","},
        {",,", 10, ",,"},
        // Ranges and single items are never compared with the page count.
        {"8-12", 10, "8,9,10,11,12"},
        {"99", 1, "99"},
        // A tab is not a blank: it stays in a single item.
        {"1\t", 5, "1\t"},
        {".5-2", 5, "0,1,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] " + std::to_string(c.count));
        EXPECT_EQ(Module1::get_page_list(c.text, c.count), c.result);
    }
}

TEST(PageList, LongRangesAreExpandedInFullUpToTheBound) {
    const QString list = Module1::get_page_list("1-100000", 10);
    const QStringList entries = list.split(',');
    ASSERT_EQ(entries.size(), 100000);
    EXPECT_EQ(entries.front(), "1");
    EXPECT_EQ(entries.back(), "100000");
    EXPECT_EQ(Module1::get_page_list("All", 100000).split(',').size(), 100000);
}

TEST(PageList, AHugeRangeStopsAtTheBound) {
    // A range that would exhaust memory is cut: its first entries, in its
    // own direction, and single items after it are still copied.
    const QStringList entries =
        Module1::get_page_list("1-99999999999999999999999,x", 10).split(',');
    ASSERT_EQ(entries.size(), Module1::max_range_entries + 1);
    EXPECT_EQ(entries[0], "1");
    EXPECT_EQ(entries[Module1::max_range_entries - 1], QString::number(Module1::max_range_entries));
    EXPECT_EQ(entries.back(), "x");
    const QStringList down = Module1::get_page_list("9223372036854775807-1", 10).split(',');
    ASSERT_EQ(down.size(), Module1::max_range_entries);
    EXPECT_EQ(down[0], "9223372036854775807");
    EXPECT_EQ(Module1::get_page_list("Odd", qint64(1) << 62).count(',') + 1,
              Module1::max_range_entries);
}

}  // namespace

namespace {

TEST(FramedPageList, EmptyTextNamesEveryPageAndTheListIsFramed) {
    const PageCase cases[] = {
        {"", 3, ",1,2,3,"},
        {"  ", 2, ",1,2,"},
        {"2,4", 5, ",2,4,"},
        {"Even", 1, ","},
        {"", 0, ","},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.text + "] " + std::to_string(c.count));
        EXPECT_EQ(Module1::framed_page_list(c.text, c.count), c.result);
    }
}

TEST(PageMarks, OnlyNumbersWrittenPlainlyWithinTheCountArePages) {
    // The framed list of "03,2,7,x,5-4,+1,0" for 5 pages.
    const std::vector<bool> marks = Module1::page_marks(Module1::framed_page_list("03,2,7,x,5-4,+1,0", 5), 5);
    ASSERT_EQ(marks.size(), 6u);
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true, false, true, true}));
    EXPECT_TRUE(Module1::page_marks(",", 0).empty());
    EXPECT_EQ(Module1::page_marks(",1,", 1), (std::vector<bool>{false, true}));
    // A huge number is no page and does not overflow.
    EXPECT_EQ(Module1::page_marks(",99999999999999999999999,", 2), (std::vector<bool>{false, false, false}));
}

}  // namespace
