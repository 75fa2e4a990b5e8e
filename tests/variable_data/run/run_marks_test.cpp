// Registration and cut marks of a run with the card layout, read back from
// the rendered sheet.

#include "run_fixture.h"

using namespace runtest;
using vd::run::JobStatus;

namespace {

struct Spot {
    double x_mm, y_mm;  // on the sheet
    bool dark;
};

struct MarkCase {
    const char* name;
    QString kind;
    QString align;
    std::vector<Spot> spots;
};

inline void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name << " " << c.kind.toStdString() << " " << c.align.toStdString(); }


}  // namespace

class Marks : public RunTest, public ::testing::WithParamInterface<MarkCase> {};

// Two cards of 50 x 30 mm side by side at margins 10 and 20 with a 5 mm
// gutter; bleed 3, mark offset 2 (3 for the row marks), width 5 (4), height 6.
TEST_P(Marks, DrawsTheMarksWhereTheyBelong)
{
    const MarkCase& c = GetParam();
    make_card();
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("200");
    s.m_sheety = QStringLiteral("100");
    s.m_marginl = QStringLiteral("10");
    s.m_marginb = QStringLiteral("20");
    s.m_gutterx = QStringLiteral("5");
    s.m_cardx = QStringLiteral("50");
    s.m_cardy = QStringLiteral("30");
    s.m_cols = QStringLiteral("2");
    s.m_orient = {0, 0};
    s.m_start = QStringLiteral("BL");
    s.m_bleed = QStringLiteral("3");
    const bool row_mark = c.kind != QLatin1String("Cut Marks") && c.kind != QLatin1String("Outer Cut");
    s.m_rm_offset = row_mark ? QStringLiteral("3") : QStringLiteral("2");
    s.m_rm_width = row_mark ? QStringLiteral("4") : QStringLiteral("5");
    s.m_rm_height = QStringLiteral("6");
    s.m_rm_stroke = 1;
    s.m_reg_mark = c.kind;
    s.m_rm_align = c.align;
    s.m_pg_qty = QStringLiteral("2");
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    const QImage img = testsupport::render_page(file, 1, 144);
    ASSERT_FALSE(img.isNull());
    for (const Spot& p : c.spots)
        EXPECT_EQ(dark_at(img, 100 * kMm, p.x_mm * kMm, p.y_mm * kMm), p.dark)
            << c.name << " at " << p.x_mm << ", " << p.y_mm;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Marks,
    ::testing::Values(
        // Crop marks around every card, in line with the die lines.
        MarkCase{"cut", "Cut Marks", "", {{5.5, 23, true}, {5.5, 47, true}, {5.5, 35, false},
                                          {13, 15.5, true}, {57, 15.5, true}, {35, 15.5, false},
                                          {64.5, 23, true}, {13, 54.5, true},
                                          {61.5, 23, true}, {117, 23, true}}},
        // Only around the outside of the grid.
        MarkCase{"cut, any case", "cut marks", "", {{5.5, 23, true}, {61.5, 23, true}}},
        MarkCase{"outer", "Outer Cut", "", {{5.5, 23, true}, {5.5, 47, true}, {13, 15.5, true},
                                             {61.5, 23, false}, {117, 23, true}, {68, 54.5, true}}},
        // Filled rectangles flanking the row, bottoms on the design edge.
        MarkCase{"rect", "Rectangle", "Design Bottom", {{5, 23, true}, {120, 23, true}, {5, 30, false}}},
        MarkCase{"rect", "Rectangle", "Die Top", {{5, 44, true}, {120, 44, true}, {5, 23, false}}},
        MarkCase{"rect", "Rectangle", "Middle", {{5, 23, false}, {5, 44, false}}},
        // Circles touching the top die line from below; crosses centred on it.
        MarkCase{"circle", "Circle", "Die Top", {{5, 44, true}, {120, 44, true}, {5, 49, false}}},
        MarkCase{"cross", "cross hair", "Die Top", {{5, 47, true}, {6.5, 47, true}, {5, 49.5, true},
                                                     {6.5, 49.5, false}, {120, 47, true}}},
        MarkCase{"none", "None", "Die Top", {{5, 47, false}, {5.5, 23, false}, {5, 44, false}}}));
