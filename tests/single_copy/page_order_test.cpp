// The page order of a single-copy job: the side list of every repeat mode,
// duplex and cut and stack, the questions and refusals, and the description
// tokens of a side.

#include <gtest/gtest.h>

#include <QMap>

#include <numeric>

#include "single_copy/page_order.h"
#include "support/qstring_print.h"

using singlecopy::OrderResult;
using singlecopy::OrderSpec;
using singlecopy::Repeat;

namespace {

// One row of the table below: spec_of copies the settings into an OrderSpec, order lays the job
// out, and the joined text must equal sides. A 0 in that text is a blank cell.
struct OrderCase {
    const char* name;
    Repeat repeat;
    bool duplex, cut_stack;
    qint64 stack_sides, columns, rows, pages;
    const char* sides;  // the side list joined by " | "
};

// The page sequence 1 to n with entry 0.
std::vector<qint64> pages_of(qint64 n)
{
    // With n + 1 entries, p[n] is page n: for 3 pages the vector is 0 1 2 3.
    std::vector<qint64> p(static_cast<size_t>(n + 1));
    std::iota(p.begin(), p.end(), 0);
    return p;
}

// Answers the question about blank pages with yes and gives the side list as one text, empty after
// a refusal or a declined question. asked is written only when the question comes, so a caller
// sets it to 0 first to see that none came.
QString order(const OrderSpec& spec, qint64* asked = nullptr, OrderResult* result = nullptr, bool yes = true)
{
    std::vector<qint64> p = pages_of(spec.pages);
    QStringList sides;
    const OrderResult r = singlecopy::page_order(spec, p, sides, [&](qint64 add) {
        if (asked) *asked = add;
        return yes;
    });
    if (result) *result = r;
    return sides.join(QStringLiteral(" | "));
}

OrderSpec spec_of(const OrderCase& c)
{
    OrderSpec s;
    s.repeat = c.repeat;
    s.duplex = c.duplex;
    s.cut_stack = c.cut_stack;
    s.stack_sides = c.stack_sides;
    s.columns = c.columns;
    s.rows = c.rows;
    s.pages = c.pages;
    return s;
}

class ScOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ScOrder, GivesTheSideList)
{
    const OrderCase& c = GetParam();
    EXPECT_EQ(order(spec_of(c)), QString::fromLatin1(c.sides)) << c.name;
}

// In the first row 10 pages on duplex sheets of 2 x 2 need 16 cells: four stacks of 4 sides that
// begin at pages 1, 5, 9 and 13. There is no page 13, so the first side is 1 5 9 0. Its back swaps
// the two cells of each row, 6 2 0 10, which puts page 2 behind page 1. Page wise with 4 pages on
// 6 cells gives each page 6 / 4 = 1 cell and the last page the 2 left over.
INSTANTIATE_TEST_SUITE_P(
    Parts, ScOrder,
    ::testing::Values(
        OrderCase{"duplex cut and stack", Repeat::Off, true, true, 0, 2, 2, 10,
                  "1 5 9 0 | 6 2 0 10 | 3 7 0 0 | 8 4 0 0"},
        OrderCase{"plain duplex", Repeat::Off, true, false, 0, 2, 2, 10, "1 3 5 7 | 4 2 8 6 | 9 0 0 0 | 0 10 0 0"},
        OrderCase{"repeat on", Repeat::On, false, false, 0, 2, 2, 10, "1 2 3 4 | 5 6 7 8 | 9 10 1 2"},
        OrderCase{"repeat on restarts", Repeat::On, false, false, 0, 4, 2, 3, "1 2 3 1 2 3 1 2"},
        OrderCase{"stacks of 2", Repeat::Off, false, true, 2, 2, 2, 20,
                  "1 3 5 7 | 2 4 6 8 | 9 11 13 15 | 10 12 14 16 | 17 18 19 20"},
        OrderCase{"stack larger than the job", Repeat::Off, false, true, 9, 2, 1, 4, "1 3 | 2 4"},
        OrderCase{"page wise 3 on 3 x 2", Repeat::PageWise, false, true, 0, 3, 2, 3, "1 1 2 2 3 3"},
        OrderCase{"page wise 4 on 3 x 2", Repeat::PageWise, false, false, 0, 3, 2, 4, "1 2 3 4 4 4"},
        OrderCase{"page wise duplex", Repeat::PageWise, true, false, 0, 2, 2, 4, "1 1 3 3 | 2 2 4 4"},
        OrderCase{"page wise whole sheets", Repeat::PageWise, false, false, 0, 2, 1, 4, "1 2 | 3 4"},
        OrderCase{"column wise", Repeat::ColumnWise, false, true, 0, 3, 2, 4,
                  "1 2 3 1 2 3 | 4 1 2 4 1 2 | 3 4 1 3 4 1 | 2 3 4 2 3 4"},
        OrderCase{"row wise", Repeat::RowWise, false, true, 0, 3, 2, 4, "1 1 1 2 2 2 | 3 3 3 4 4 4"},
        OrderCase{"column wise duplex", Repeat::ColumnWise, true, false, 0, 2, 2, 4, "1 3 1 3 | 4 2 4 2"},
        OrderCase{"whole sheets fill nothing", Repeat::Off, false, false, 0, 2, 2, 8, "1 2 3 4 | 5 6 7 8"},
        // A duplex input of an odd count gets a blank back before it is
        // repeated; a back past the last page stays blank.
        OrderCase{"column wise odd duplex", Repeat::ColumnWise, true, false, 0, 2, 1, 3, "1 3 | 0 2"},
        OrderCase{"one page column wise duplex", Repeat::ColumnWise, true, false, 0, 3, 1, 1, "1 1 1 | 0 0 0"},
        OrderCase{"repeat on odd duplex", Repeat::On, true, false, 0, 2, 2, 3, "1 3 1 3 | 0 2 0 2"},
        OrderCase{"page wise odd duplex", Repeat::PageWise, true, false, 0, 2, 2, 3, "1 1 3 3 | 2 2 0 0"},
        // Duplex stacks of an even number of sides keep each back behind its
        // front.
        OrderCase{"duplex stacks of 2", Repeat::Off, true, true, 2, 2, 1, 8, "1 3 | 4 2 | 5 7 | 8 6"}));

TEST(ScOrderRules, RepeatOffAsksForTheBlankPages)
{
    OrderSpec s;
    s.repeat = Repeat::Off;
    s.columns = s.rows = 2;
    s.pages = 10;
    qint64 asked = 0;
    OrderResult r = OrderResult::Done;
    // 10 pages on duplex sheets of 2 x 4 = 8 cells take 16 cells, so 6 blanks are asked for.
    // One-sided sheets would need only 2, so the count also shows that an OrderSpec starts out
    // duplex.
    EXPECT_EQ(order(s, &asked, &r, false), QString());
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(r, OrderResult::Declined);
    // Whole sheets: no question in any fill mode, and the same list.
    s.pages = 8;
    for (Repeat mode : {Repeat::Off, Repeat::On, Repeat::PageWise}) {
        s.repeat = mode;
        // order leaves asked alone when no question comes, so the value of an earlier pass has to
        // be cleared here. The answer is still no, so a question would end in Declined.
        asked = 0;
        EXPECT_EQ(order(s, &asked, &r, false), QStringLiteral("1 3 5 7 | 4 2 8 6"));
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(r, OrderResult::Done);
    }
}

TEST(ScOrderRules, PageWiseRefusesMorePagesThanASheetHolds)
{
    OrderSpec s;
    s.repeat = Repeat::PageWise;
    s.columns = s.rows = 2;
    s.pages = 10;
    OrderResult r = OrderResult::Done;
    // 10 pages are neither a whole number of 8-cell sheets nor few enough for one sheet, so page
    // wise refuses them. The reason comes through the result, and the side list stays empty.
    EXPECT_EQ(order(s, nullptr, &r), QString());
    EXPECT_EQ(r, OrderResult::InvalidRepeat);
}

TEST(ScOrderRules, LineModesIgnoreStacksAndAddNoBlanks)
{
    OrderSpec s;
    s.repeat = Repeat::ColumnWise;
    s.duplex = false;
    s.cut_stack = true;
    s.stack_sides = 1;
    s.columns = 3;
    s.rows = 1;
    s.pages = 7;
    qint64 asked = 0;
    // An empty side list would split into one empty text, so the size check below also catches a
    // job that was refused.
    const QStringList sides = order(s, &asked).split(QStringLiteral(" | "));
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(sides.size(), 7);  // lcm(3, 7) = 21 columns
    QMap<QString, int> columns;
    for (const QString& side : sides)
        for (const QString& p : side.split(u' ')) ++columns[p];
    // 7 sides of 3 columns make 21 cells, and 3 for each of the 7 pages uses them all, so no blank
    // can be among them.
    for (const char* p : {"1", "2", "3", "4", "5", "6", "7"}) EXPECT_EQ(columns.value(p), 3) << p;
}

TEST(ScOrderRules, LineModesOfHugeCountsAreRefused)
{
    OrderSpec s;
    s.repeat = Repeat::ColumnWise;
    s.duplex = false;
    s.columns = 97;
    s.rows = 100;
    s.pages = 9973;  // prime: lcm(97, 9973) columns, 9973 sheets of 9700 cells
    OrderResult r = OrderResult::Done;
    order(s, nullptr, &r);
    EXPECT_EQ(r, OrderResult::TooLarge);
}

TEST(ScOrderRules, RepeatModeByItsText)
{
    EXPECT_EQ(singlecopy::repeat_mode("Repeat Off"), Repeat::Off);
    EXPECT_EQ(singlecopy::repeat_mode("page wise"), Repeat::PageWise);
    EXPECT_EQ(singlecopy::repeat_mode("Column Wise"), Repeat::ColumnWise);
    EXPECT_EQ(singlecopy::repeat_mode("Row Wise"), Repeat::RowWise);
    EXPECT_EQ(singlecopy::repeat_mode("Repeat On"), Repeat::On);
    // An empty text gives Repeat::On, not Repeat::Off, so a spec built from it repeats pages
    // instead of adding blanks.
    EXPECT_EQ(singlecopy::repeat_mode(""), Repeat::On);
}

TEST(ScOrderRules, SidesPerStack)
{
    // An empty field and a typed 0 both come out as 0, the value with which each stack runs
    // through the whole job.
    EXPECT_EQ(singlecopy::sides_per_stack("", true), 0);
    EXPECT_EQ(singlecopy::sides_per_stack("4", true), 4);
    EXPECT_EQ(singlecopy::sides_per_stack("5", true), 6);  // a stack ends with a back
    EXPECT_EQ(singlecopy::sides_per_stack("5", false), 5);
    EXPECT_EQ(singlecopy::sides_per_stack("2.7", false), 2);
    EXPECT_EQ(singlecopy::sides_per_stack("0", false), 0);
}

// ---- Description tokens -------------------------------------------------------------------

singlecopy::SlugValues side(qint64 n, qint64 of, const QString& per_stack = {}, qint64 stack_sides = 0)
{
    singlecopy::SlugValues v;
    v.file_name = QStringLiteral("book.pdf");
    v.side = n;
    v.sides = of;
    v.stack = 2;
    // per_stack is the count as typed and stack_sides the depth in use; the two can differ, as
    // when a typed 3 is laid out as 4.
    v.pages_per_stack = per_stack;
    v.stack_sides = stack_sides;
    v.date = QStringLiteral("05-03-2026");
    return v;
}

TEST(ScSlug, JobTokens)
{
    const QString t = QStringLiteral("[FILENAME] [date] [page] [pageof] [pagefb] [stack]");
    // Odd sides are fronts and even ones backs, so side 5 is the front of sheet (5 + 1) / 2 = 3
    // and side 2 the back of sheet 1. "[FILENAME]" here and "[filename]" below are the same token.
    EXPECT_EQ(singlecopy::job_text(t, side(5, 6)), "book.pdf 05-03-2026 5 5 of 6 3 Front 2");
    EXPECT_EQ(singlecopy::job_text("[pagefb]", side(2, 6)), "1 Back");
    EXPECT_EQ(singlecopy::job_text("[pagefb]", side(3, 6)), "2 Front");
    // The plate description has no "[pagefb]".
    EXPECT_EQ(singlecopy::plate_text("[pagefb] [pageof]", side(2, 6)), "[pagefb] 2 of 6");
    // A token the file name brings in is filled too.
    singlecopy::SlugValues v = side(1, 1);
    v.file_name = QStringLiteral("[date].pdf");
    // The file name has to go in before the date is filled, or its "[date]" would stay in the
    // text.
    EXPECT_EQ(singlecopy::plate_text("[filename]", v), "05-03-2026.pdf");
}

TEST(ScSlug, StackPageCountsWithinTheStack)
{
    QStringList four;
    // Stacks of 4 sides start again at side 5, so side 6 shows 2.
    for (qint64 n = 1; n <= 6; ++n) four << singlecopy::job_text("[stackpage]", side(n, 6, "4", 4));
    EXPECT_EQ(four, (QStringList{"1", "2", "3", "4", "1", "2"}));
    EXPECT_EQ(singlecopy::job_text("[stackpage]", side(4, 6, "4.0", 4)), "4.0");  // as typed
    EXPECT_EQ(singlecopy::plate_text("[stackpage]", side(13, 20, "10", 10)), "3");
    // Side 20 closes the second stack: 20 divides evenly by 10, and the token must show 10, not 0.
    EXPECT_EQ(singlecopy::plate_text("[stackpage]", side(20, 20, "10", 10)), "10");
    EXPECT_EQ(singlecopy::job_text("a[stackpage]b", side(3, 6)), "ab");
    // A duplex stack of 3 sides is laid out with 4: its last side shows 4.
    EXPECT_EQ(singlecopy::job_text("[stackpage]", side(4, 8, "3", 4)), "4");
}

}  // namespace
