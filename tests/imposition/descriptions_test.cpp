// The token rule of description templates, the output names and the reading
// of typed numbers and counts.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "support/qstring_print.h"

using namespace imposition;

namespace {

// One row of the token table: the first four fields go to fill_description in this order. The date
// is not a field, because the test body passes the same fixed one for each row.
struct TokenCase {
    const char* text;
    const char* file;
    qint64 page, total;
    const char* expected;
};

class Tokens : public ::testing::TestWithParam<TokenCase> {};

// Tokens match in any letter case. For page 3 of 12, [page] gives "3" and [pageof] gives "3 of
// 12".
TEST_P(Tokens, FillInOrder)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(fill_description(QString::fromUtf8(c.text), QString::fromUtf8(c.file), c.page, c.total,
                               QStringLiteral("05-03-2024")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tokens,
    ::testing::Values(
        TokenCase{"No tokens here", "cards.pdf", 1, 12, "No tokens here"},
        TokenCase{"[filename] [page] [pageof]", "cards.pdf", 3, 12, "cards.pdf 3 3 of 12"},
        TokenCase{"[page]/[pageof]", "cards.pdf", 1, 12, "1/1 of 12"},
        TokenCase{"[FileName] on [DATE], sheet [Page] ([PAGEOF])", "a.pdf", 2, 5,
                  "a.pdf on 05-03-2024, sheet 2 (2 of 5)"},
        // A token inside the file name is filled by the later steps.
        TokenCase{"Job [filename]", "run [date] [page].pdf", 4, 9, "Job run 05-03-2024 4.pdf"},
        // Texts that only look like tokens stay as typed.
        TokenCase{"[pages] [page ] [ page]", "x.pdf", 7, 8, "[pages] [page ] [ page]"}));

// With the date argument left out the function supplies the date itself, so only its shape can be
// checked: two digits, two digits, four digits.
TEST(Tokens, TodayByDefault)
{
    const QString filled = fill_description(QStringLiteral("[date]"), QString(), 1, 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}$")).match(filled).hasMatch()) << filled.toStdString();
}

TEST(OutputNames, CutAtTheFirstPdf)
{
    EXPECT_EQ(output_beside(QStringLiteral("/jobs/cards.pdf"), QStringLiteral("_ups.pdf")),
              QStringLiteral("/jobs/cards_ups.pdf"));
    EXPECT_EQ(output_beside(QStringLiteral("/jobs/a.pdf.pdf"), QStringLiteral("_ups.pdf")),
              QStringLiteral("/jobs/a_ups.pdf"));
    EXPECT_EQ(output_beside(QStringLiteral("/jobs/Cards.PDF"), QStringLiteral("_ups.pdf")),
              QStringLiteral("/jobs/Cards_ups.pdf"));
    // A name without ".pdf" is kept whole and the suffix added; the dot in the folder name v1.2 is
    // no place to cut.
    EXPECT_EQ(output_beside(QStringLiteral("/jobs/v1.2/notes"), QStringLiteral("_ups.pdf")),
              QStringLiteral("/jobs/v1.2/notes_ups.pdf"));
}

TEST(Fields, NumbersCountsAndLengths)
{
    EXPECT_EQ(field_number(u"12.5mm"), 12.5);
    EXPECT_EQ(field_number(u"Auto"), 0);
    EXPECT_EQ(field_number(u""), 0);
    // Fractions are dropped towards zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(typed_count(u"2.7"), 2);
    EXPECT_EQ(typed_count(u"-2.7"), -2);
    // The lowest qint64 stands for "no usable count": a number too large for the type, infinity
    // and NaN all end there.
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    EXPECT_EQ(typed_count(u"99999999999999999999"), kNone);
    EXPECT_EQ(fit_count(1.0 / 0.0), kNone);
    EXPECT_EQ(fit_count(std::nan("")), kNone);
    EXPECT_EQ(fit_count(2.96), 2);
    // 320 mm is 320 * 72 / 25.4 = 907.087 points, rounded to two decimals. length_points drops a
    // minus sign, signed_points keeps it.
    EXPECT_EQ(length_points(u"320", u"mm"), 907.09);
    EXPECT_EQ(length_points(u"-3", u"mm"), 8.5);
    EXPECT_EQ(signed_points(u"-3", u"mm"), -8.5);
    EXPECT_EQ(length_points(u"1", u"in"), 72);
    EXPECT_EQ(mm_points(5), 14.17);
    EXPECT_EQ(colour_array(u"1 1 1 1"), (std::array<double, 4>{1, 1, 1, 1}));
    // Two blanks in a row shift the later components.
    EXPECT_EQ(colour_array(u"0  1 1"), (std::array<double, 4>{0, 0, 1, 1}));
    // Components that are not given become 0, and ".5" needs no leading digit.
    EXPECT_EQ(colour_array(u"0 .5"), (std::array<double, 4>{0, 0.5, 0, 0}));
}

}  // namespace
