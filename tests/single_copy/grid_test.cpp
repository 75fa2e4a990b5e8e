// The sheet grid of a single-copy job as pure functions: gutters, the
// automatic sheet, fitting to the grid and to a number of sheets, scaling,
// the columns and rows and the quarter turn, and where the grid stands.

#include <gtest/gtest.h>

#include "single_copy/grid.h"
#include "support/qstring_print.h"

using singlecopy::ScJob;
using singlecopy::ScLayout;

namespace {

// A layout whose page 1 is w by h points.
ScLayout page_of(double w, double h)
{
    ScLayout st;
    st.p_w = {0, w};
    st.p_h = {0, h};
    st.p_r = {0, 0};
    return st;
}

// A job in points, simplex, without cut marks, on a sheet that is its own
// print area.
ScJob points_job(double sheet_w, double sheet_h)
{
    ScJob j;
    j.pref_unit = QStringLiteral("pt");
    j.cut_marks = false;
    j.duplex = false;
    j.sh_wd = j.prt_wd = QString::number(sheet_w);
    j.sh_ht = j.prt_ht = QString::number(sheet_h);
    return j;
}

std::optional<QString> grid(ScJob& job, ScLayout& st, double& w, double& h, qint64 pages = 1, bool* fitted = nullptr)
{
    singlecopy::read_marks(job, st);
    return singlecopy::sheet_grid(job, st, w, h, pages, fitted);
}

TEST(ScGrid, GuttersComeFromTheLeadingNumbers)
{
    ScJob job = points_job(600, 600);
    job.pref_unit = QStringLiteral("mm");
    ScLayout st = page_of(100, 100);
    double w = 100, h = 100;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.gsx, QStringList{"0"});
    EXPECT_DOUBLE_EQ(st.ogx, 0);
    job.xg = QStringLiteral("3,5");
    job.yg = QStringLiteral("-2");
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.gsx, (QStringList{"3", "5"}));
    EXPECT_DOUBLE_EQ(st.ogx, 8.5);
    EXPECT_DOUBLE_EQ(st.ogy, 5.67);  // the sign dropped
}

TEST(ScGrid, AnAutomaticSheetHoldsTheTypedGrid)
{
    ScJob job = points_job(0, 0);
    job.auto_size = true;
    job.columns = QStringLiteral("2");
    job.rows = QStringLiteral("3");
    job.xg = QStringLiteral("10");
    job.yg = QStringLiteral("20");
    job.auto_rotate_caption = QStringLiteral("Rotate");
    job.auto_rotate = false;
    ScLayout st = page_of(100, 150);
    double w = 100, h = 150;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(st.osx, 210);
    EXPECT_DOUBLE_EQ(st.osy, 490);
    EXPECT_DOUBLE_EQ(st.opx, 210);
    EXPECT_DOUBLE_EQ(st.opy, 490);

    // Cut marks take room on the sheet twice, from the print area once.
    job.cut_marks = true;
    job.bleed_length = QStringLiteral("9");
    job.bleed_offset = QStringLiteral("0");
    w = 100, h = 150;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(st.osx, 228);
    EXPECT_DOUBLE_EQ(st.osy, 508);
    EXPECT_DOUBLE_EQ(st.opx, 219);
    EXPECT_DOUBLE_EQ(st.opy, 499);
    EXPECT_EQ(st.ocol, 2);
    EXPECT_EQ(st.orow, 3);
}

TEST(ScGrid, FitToPageScalesToTheTypedGrid)
{
    ScJob job = points_job(400, 300);
    job.fit_to_page = true;
    job.auto_rotate = false;
    job.columns = QStringLiteral("1");
    ScLayout st = page_of(200, 100);
    double w = 200, h = 100;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(w, 400);  // doubled both ways
    EXPECT_DOUBLE_EQ(h, 200);
    // With both counts the smaller factor wins.
    job.rows = QStringLiteral("1");
    w = 200, h = 100;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(w, 400);
    job.columns = QStringLiteral("4");
    w = 200, h = 100;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(w, 100);
    EXPECT_DOUBLE_EQ(h, 50);
    // Neither count: refused.
    job.columns.clear();
    job.rows.clear();
    EXPECT_EQ(grid(job, st, w, h), QStringLiteral("Please enter the number of rows and/or columns"));
}

TEST(ScGrid, FitToSheetsTakesTheLargerOfTheTwoSearches)
{
    ScJob job = points_job(600, 600);
    job.fit_page = true;
    job.no_pg = QStringLiteral("1");
    job.auto_rotate = false;
    ScLayout st = page_of(200, 300);
    double w = 200, h = 300;
    bool fitted = false;
    ASSERT_FALSE(grid(job, st, w, h, 10, &fitted));
    EXPECT_TRUE(fitted);
    EXPECT_EQ(job.scale_x, "66");  // rows first: 2/3, above the columns' 0.60
    EXPECT_TRUE(job.percent);
    EXPECT_DOUBLE_EQ(w, 132);
    EXPECT_DOUBLE_EQ(h, 198);
    EXPECT_GE(st.ocol * st.orow, 10);
    // Landscape pages: the columns-first search wins (2/3 against 0.60).
    EXPECT_EQ(singlecopy::fit_to_sheets(job, st, 300, 200, 10), 66);
    // Two sheets take 3 x 2 pages a side at full size.
    job.no_pg = QStringLiteral("2");
    EXPECT_EQ(singlecopy::fit_to_sheets(job, st, 200, 300, 10), 100);
}

TEST(ScGrid, FitToSheetsThatHoldEveryPageKeepsTheSize)
{
    ScJob job = points_job(600, 600);
    job.fit_page = true;
    job.no_pg = QStringLiteral("3");
    ScLayout st = page_of(200, 300);
    EXPECT_EQ(singlecopy::fit_to_sheets(job, st, 200, 300, 3), 100);
    // Duplex: both sides of a sheet hold pages.
    job.duplex = true;
    job.no_pg = QStringLiteral("1");
    EXPECT_EQ(singlecopy::fit_to_sheets(job, st, 200, 300, 2), 100);
}

TEST(ScGrid, AFitThatCannotEndIsRefused)
{
    ScJob job = points_job(600, 600);
    job.fit_page = true;
    ScLayout st = page_of(200, 300);
    for (const QString& sheets : {QString(), QStringLiteral("0"), QStringLiteral("-2")}) {
        job.no_pg = sheets;
        EXPECT_EQ(singlecopy::fit_to_sheets(job, st, 200, 300, 10), std::nullopt) << sheets.toStdString();
    }
    // Gutters that leave no room for a page.
    job.no_pg = QStringLiteral("1");
    job.xg = job.yg = QStringLiteral("700");
    double w = 200, h = 300;
    EXPECT_EQ(grid(job, st, w, h, 10), singlecopy::fit_refusal_message());
}

TEST(ScGrid, ScaleFieldsScaleThePage)
{
    struct Case {
        const char *x, *y;
        bool percent;
        double w, h;
    };
    const Case cases[] = {
        {"50", "", true, 100, 150},    // both sides halved
        {"50", "100", true, 100, 300},  // only the width
        {"", "200", true, 400, 600},
        {"100", "", false, 100, 150},  // 100 pt wide, in proportion
        {"", "150", false, 100, 150},
        {"300", "100", false, 300, 100},
    };
    for (const Case& c : cases) {
        ScJob job = points_job(2000, 2000);
        job.scale_x = QString::fromLatin1(c.x);
        job.scale_y = QString::fromLatin1(c.y);
        job.percent = c.percent;
        ScLayout st = page_of(200, 300);
        double w = 200, h = 300;
        ASSERT_FALSE(grid(job, st, w, h));
        EXPECT_DOUBLE_EQ(w, c.w) << c.x << " " << c.y;
        EXPECT_DOUBLE_EQ(h, c.h) << c.x << " " << c.y;
    }
    // A target width in millimetres.
    ScJob job = points_job(2000, 2000);
    job.pref_unit = QStringLiteral("mm");
    job.sh_wd = job.sh_ht = job.prt_wd = job.prt_ht = QStringLiteral("500");
    job.scale_x = QStringLiteral("100");
    ScLayout st = page_of(200, 300);
    double w = 200, h = 300;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(w, 283.46);
    EXPECT_NEAR(h, 425.19, 0.01);
}

TEST(ScGrid, TheGridTurnsOnlyForMoreCells)
{
    ScJob job = points_job(600, 500);
    ScLayout st = page_of(400, 250);
    double w = 400, h = 250;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.pmode, "p");  // 1 x 2 upright, 2 x 1 turned: a tie
    EXPECT_EQ(st.ocol, 1);
    EXPECT_EQ(st.orow, 2);
    EXPECT_EQ(st.rocol, 2);
    EXPECT_EQ(st.rorow, 1);

    job = points_job(650, 450);
    job.yg = QStringLiteral("10");
    st = page_of(200, 300);  // upright 3 x 1, turned 2 x 2
    w = 200, h = 300;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.pmode, "l");
    EXPECT_EQ(st.ocol, 2);
    EXPECT_EQ(st.orow, 2);
    EXPECT_DOUBLE_EQ(st.cw, 300);
    EXPECT_DOUBLE_EQ(st.ch, 200);
    EXPECT_DOUBLE_EQ(st.ogx, 10);  // the gutters turn with the pages
    EXPECT_DOUBLE_EQ(st.ogy, 0);
}

TEST(ScGrid, RotateTurnsEveryCellButNotTheGrid)
{
    ScJob job = points_job(600, 600);
    job.columns = QStringLiteral("2");
    job.auto_rotate_caption = QStringLiteral("Rotate");
    ScLayout st = page_of(100, 200);
    double w = 100, h = 200;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.pmode, "p");
    EXPECT_DOUBLE_EQ(st.cw, 200);
    EXPECT_DOUBLE_EQ(st.ch, 100);
    EXPECT_DOUBLE_EQ(w, 100);  // the page itself keeps its size
    EXPECT_DOUBLE_EQ(st.plm, 100);
}

TEST(ScGrid, TypedCountsAreWholeAndAtLeastOne)
{
    ScJob job = points_job(600, 600);
    job.auto_rotate = false;  // as typing a count leaves it
    ScLayout st = page_of(100, 100);
    double w = 100, h = 100;
    job.columns = QStringLiteral("2.9");
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.ocol, 2);
    for (const char* bad : {"0", "-3", "abc"}) {
        job.columns = QString::fromLatin1(bad);
        EXPECT_EQ(grid(job, st, w, h), QStringLiteral("Sheet size is small.")) << bad;
    }
    job.columns.clear();
    st = page_of(700, 100);  // wider than the print area
    w = 700;
    EXPECT_EQ(grid(job, st, w, h), QStringLiteral("Sheet size is small."));
}

// ---- Where the grid stands --------------------------------------------------------------

// A grid of 3 columns of 250 by 1 row of 100 on a 900 x 400 sheet, 15 apart.
ScLayout three_columns()
{
    ScLayout st;
    st.osx = 900;
    st.osy = 400;
    st.ocol = 3;
    st.orow = 1;
    st.cw = 250;
    st.ch = 100;
    st.ogx = 15;
    st.plm = (900 - 750 - 30) / 2.0;
    st.pbm = 150;
    return st;
}

TEST(ScMargins, TypedMarginsAndTheBackSide)
{
    ScJob job = points_job(900, 400);
    ScLayout st = three_columns();
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.plm, 60);
    EXPECT_DOUBLE_EQ(st.plmb, 60);
    job.duplex = true;
    job.left_margin = QStringLiteral("20");
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.plm, 20);
    EXPECT_DOUBLE_EQ(st.plmb, 100);  // as far from the right edge
    job.left_margin = QStringLiteral("-5");
    job.bottom_margin = QStringLiteral(" ");
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.plm, 5);
    EXPECT_DOUBLE_EQ(st.pbm, 0);  // blanks are no blank field: 0
}

TEST(ScMargins, CentredAndEqualMarginsShareTheFreeSpace)
{
    ScJob job = points_job(900, 400);
    job.duplex = true;
    job.left_margin = QStringLiteral("20");
    ScLayout st = three_columns();
    job.centre_page = true;
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.ogx, 50);
    EXPECT_DOUBLE_EQ(st.plm, 25);
    EXPECT_DOUBLE_EQ(st.plmb, 25);
    EXPECT_DOUBLE_EQ(st.pbm, 150);
    st = three_columns();
    job.centre_page = false;
    job.equal_margins = true;
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.ogx, 37.5);
    EXPECT_DOUBLE_EQ(st.plm, 37.5);
    EXPECT_DOUBLE_EQ(st.plmb, 37.5);
    EXPECT_DOUBLE_EQ(st.ogy, 150);
    EXPECT_DOUBLE_EQ(st.pbm, 150);
}

TEST(ScMargins, TheGripperRaisesTheGridOnly)
{
    ScJob job = points_job(900, 400);
    ScLayout st = three_columns();
    st.pbm = 30;
    st.bll = 8;
    job.pl_g = 34;
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.pbm, 30);  // no plate chosen
    job.plate_index = 1;
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.pbm, 42);
    st.pbm = 50;
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.pbm, 50);
}

TEST(ScMargins, AGutterPerGap)
{
    struct Case {
        const char* text;
        qint64 columns;
        std::vector<double> gaps;
    };
    const Case cases[] = {
        {"10,20", 4, {10, 20, 20}},  // the last entry repeats
        {"3,", 4, {3, 0, 0}},
        {"3,,5", 5, {3, 0, 5, 5}},
        {"10,20", 1, {}},  // no gap
    };
    for (const Case& c : cases) {
        ScJob job = points_job(900, 400);
        job.xg = QString::fromLatin1(c.text);
        ScLayout st;
        st.osx = 900;
        st.osy = 400;
        st.ocol = c.columns;
        st.orow = 1;
        st.cw = 180;
        st.ch = 100;
        singlecopy::place_grid(job, st);
        EXPECT_EQ(st.gax, c.gaps) << c.text;
        double sum = 0;
        for (double g : c.gaps) sum += g;
        EXPECT_DOUBLE_EQ(st.gutter_x, sum) << c.text;
        EXPECT_DOUBLE_EQ(st.plm, (900 - c.columns * 180 - sum) / 2) << c.text;
    }
    // The per-gap gutters recentre over equal margins; the back follows
    // them with duplex, also under a typed margin.
    ScJob job = points_job(900, 400);
    job.xg = QStringLiteral("10,20");
    job.yg = QStringLiteral("5,");
    job.equal_margins = true;
    job.duplex = true;
    ScLayout st;
    st.osx = 900;
    st.osy = 400;
    st.ocol = 4;
    st.orow = 3;
    st.cw = 180;
    st.ch = 100;
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.plm, 65);
    EXPECT_DOUBLE_EQ(st.plmb, 65);
    EXPECT_EQ(st.gay, (std::vector<double>{5, 0}));
    EXPECT_DOUBLE_EQ(st.pbm, (400 - 300 - 5) / 2.0);
    job.equal_margins = false;
    job.left_margin = QStringLiteral("30");
    singlecopy::place_grid(job, st);
    EXPECT_DOUBLE_EQ(st.plm, 30);
    EXPECT_DOUBLE_EQ(st.plmb, 900 - 720 - 50 - 30);
}

}  // namespace
