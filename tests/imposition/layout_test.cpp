// The geometry of grid and duplex sheets, on the worked layouts.

#include <gtest/gtest.h>

#include "imposition/layout.h"
#include "support/qstring_print.h"

using namespace imposition;

namespace {

constexpr double kA6W = 297.64, kA6H = 419.53;

// The grid writer's steps for one page of w by h: lengths, sheet, layout.
std::optional<QString> grid(const UpsJob& job, UpsLayout& st, double& w, double& h)
{
    read_lengths(job, st);
    sheet_step(job, st, w, h);
    return grid_page(job, st, w, h);
}

// A job in points on a square sheet with no cut marks and no gutters.
UpsJob points_job(const char* sheet)
{
    UpsJob job;
    job.pref_unit = QStringLiteral("pt");
    job.cut_marks = false;
    job.auto_rotate = false;
    job.sh_wd = job.sh_ht = job.prt_wd = job.prt_ht = QString::fromLatin1(sheet);
    return job;
}

TEST(GridLayout, A6OnTheDefaultSheetTurnsToEightCells)
{
    UpsJob job;  // the window's opening values, in mm
    UpsLayout st;
    double w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(st.osx, 907.09);
    EXPECT_DOUBLE_EQ(st.osy, 1346.46);
    EXPECT_NEAR(st.opx, 881.59, 1e-9);
    EXPECT_NEAR(st.opy, 1264.27, 1e-9);
    EXPECT_EQ(st.pmode, QStringLiteral("l"));
    EXPECT_EQ(st.ocol, 2);
    EXPECT_EQ(st.orow, 4);
    EXPECT_DOUBLE_EQ(st.cw, kA6H);
    EXPECT_DOUBLE_EQ(st.ch, kA6W);
    EXPECT_NEAR(st.plm, 34.015, 1e-9);
    EXPECT_NEAR(st.pbm, 77.95, 1e-9);
    EXPECT_EQ(st.total, 8);

    job.auto_rotate = false;
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.pmode, QStringLiteral("p"));
    EXPECT_EQ(st.ocol, 2);
    EXPECT_EQ(st.orow, 3);
    EXPECT_EQ(st.total, 6);

    // A turned grid that holds more replaces typed counts too.
    job.auto_rotate = true;
    job.columns = QStringLiteral("2");
    job.rows = QStringLiteral("3");
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.pmode, QStringLiteral("l"));
    EXPECT_EQ(st.total, 8);
}

TEST(GridLayout, ATieKeepsTheUprightGrid)
{
    UpsJob job = points_job("400");
    job.auto_rotate = true;
    UpsLayout st;
    double w = 100, h = 200;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.pmode, QStringLiteral("p"));
    EXPECT_EQ(st.ocol * st.orow, 8);
    EXPECT_EQ(st.rocol * st.rorow, 8);
}

TEST(GridLayout, MixedLayoutAddsATurnedColumn)
{
    UpsJob job = points_job("1000");
    job.mixed = true;
    UpsLayout st;
    double w = 300, h = 100;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.ocol, 3);
    EXPECT_EQ(st.orow, 10);
    EXPECT_TRUE(st.add_col);
    EXPECT_FALSE(st.add_row);
    EXPECT_EQ(st.aocol, 1);
    EXPECT_EQ(st.aorow, 3);
    EXPECT_DOUBLE_EQ(st.plm, 0);
    EXPECT_EQ(st.total, 33);

    // Typed counts beyond the print area leave no room: nothing is added.
    job.columns = QStringLiteral("5");
    w = 300, h = 100;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_LT(st.aocol, 0);
    EXPECT_FALSE(st.add_col || st.add_row);
    EXPECT_EQ(st.total, 50);
}

TEST(GridLayout, AnAddedBlockWithoutACellIsNoBlock)
{
    // A page almost without a height: 400 million turned columns would fit
    // beside the typed cell, but not one row of them.
    UpsJob job = points_job("0");
    job.sh_wd = job.prt_wd = QStringLiteral("500");
    job.sh_ht = job.prt_ht = QStringLiteral("50");
    job.mixed = true;
    job.columns = job.rows = QStringLiteral("1");
    UpsLayout st;
    double w = 100, h = 1e-6;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_GT(st.aocol, 1000000);
    EXPECT_EQ(st.aorow, 0);
    EXPECT_FALSE(st.add_col || st.add_row);  // the writer walks no column
    EXPECT_EQ(st.total, 1);

    // A page with no height at all: no count of added rows.
    w = 100, h = 0;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_FALSE(st.add_col || st.add_row);
    EXPECT_EQ(st.total, 1);
}

TEST(GridLayout, MixedLayoutAddsTurnedRows)
{
    UpsJob job = points_job("1000");
    job.mixed = true;
    UpsLayout st;
    double w = 100, h = 300;  // 10 x 3 upright, 100 pt left above the grid
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_TRUE(st.add_row);
    EXPECT_EQ(st.aorow, 1);
    EXPECT_EQ(st.aocol, 3);
    EXPECT_DOUBLE_EQ(st.pbm, 0);
    EXPECT_EQ(st.total, 33);
}

TEST(GridLayout, FittingAndScaling)
{
    UpsJob job;
    job.auto_rotate = false;
    job.fit_page = true;
    job.columns = QStringLiteral("3");
    UpsLayout st;
    double w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_NEAR(3 * w + 2 * st.ogx, st.opx, 1e-9);
    EXPECT_NEAR(w / h, kA6W / kA6H, 1e-12);
    EXPECT_EQ(st.ocol, 3);

    job.columns.clear();
    w = kA6W, h = kA6H;
    EXPECT_EQ(grid(job, st, w, h), QStringLiteral("Please enter the number of rows and/or columns"));

    job.fit_page = false;
    job.percent = true;
    job.scale_x = QStringLiteral("50");
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(w, kA6W / 2);
    EXPECT_DOUBLE_EQ(h, kA6H / 2);

    job.scale_y = QStringLiteral("100");
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(w, kA6W / 2);
    EXPECT_DOUBLE_EQ(h, kA6H);

    job.percent = false;
    job.scale_y.clear();
    job.scale_x = QStringLiteral("100");
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(w, 283.46);
    EXPECT_NEAR(h, 283.46 / kA6W * kA6H, 1e-9);
}

TEST(GridLayout, TypedCountsAndTheAutomaticSheet)
{
    UpsJob job;
    job.auto_rotate = false;
    job.columns = QStringLiteral("2.7");
    job.rows = QStringLiteral("2");
    UpsLayout st;
    double w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.ocol, 2);

    job.auto_size = true;
    job.xg = QStringLiteral("2");
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    const double reserve = 2 * (2.83 + 2.83);
    EXPECT_NEAR(st.osx, 2.7 * kA6W + 1.7 * 5.67 + reserve, 1e-9);
    EXPECT_NEAR(st.opx, st.osx - reserve, 1e-9);
    EXPECT_NEAR(st.osy, 2 * kA6H + reserve, 1e-9);
}

TEST(GridLayout, GuttersTurnWithTheGrid)
{
    UpsJob job;
    job.xg = QStringLiteral("3");
    job.yg = QStringLiteral("5");
    UpsLayout st;
    double w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    ASSERT_EQ(st.pmode, QStringLiteral("l"));
    EXPECT_DOUBLE_EQ(st.ogx, 14.17);
    EXPECT_DOUBLE_EQ(st.ogy, 8.5);
    EXPECT_NEAR(st.plm, (st.osx - st.ocol * st.cw - (st.ocol - 1) * st.ogx) / 2, 1e-9);
}

TEST(GridLayout, MarginsInTheirOrder)
{
    UpsJob job;
    job.auto_rotate = false;
    UpsLayout st;
    double w = kA6W, h = kA6H;
    job.plate_index = 1;
    job.pl_g = 10;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_GE(st.pbm, 34.01);
    job.bottom_margin = QStringLiteral("5");  // below the gripper: raised
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(st.pbm, 28.35 + 2.83 + 2.83);
    job.bottom_margin = QStringLiteral("40");
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_DOUBLE_EQ(st.pbm, 113.39);

    job.centre_page = true;
    job.equal_margins = true;
    w = kA6W, h = kA6H;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_NEAR(st.plm, (907.09 - 2 * kA6W) / 3, 1e-9);
    EXPECT_NEAR(st.ogx, st.plm, 1e-9);
    EXPECT_NEAR(st.pbm, (1346.46 - 3 * kA6H) / 4, 1e-9);
}

TEST(GridLayout, RefusalsAndBounds)
{
    UpsJob job = points_job("100");
    UpsLayout st;
    double w = 300, h = 100;
    EXPECT_EQ(grid(job, st, w, h), QStringLiteral("Sheet size is small."));
    w = 0, h = 0;  // a zero divisor gives no count
    EXPECT_EQ(grid(job, st, w, h), QStringLiteral("Sheet size is small."));

    job = points_job("1000");
    job.columns = QStringLiteral("200");
    job.rows = QStringLiteral("100");
    w = 10, h = 10;
    EXPECT_EQ(grid(job, st, w, h), too_many_cells_message());
    job.columns.clear();
    job.rows.clear();
    w = 0.9, h = 0.9;  // 1111 x 1111 fitted cells: beyond any sheet's use
    EXPECT_EQ(grid(job, st, w, h), too_many_fitted_cells_message());
    w = 1, h = 1;  // a million fitted cells: the most a sheet may hold
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.total, kMaxFittedCells);
}

// An 8 x 8 mm label on a 1020 x 720 mm press sheet without cut marks.
UpsJob label_job()
{
    UpsJob job;
    job.cut_marks = false;
    job.auto_rotate = false;
    job.sh_wd = job.prt_wd = QStringLiteral("1020");
    job.sh_ht = job.prt_ht = QStringLiteral("720");
    return job;
}

TEST(GridLayout, GridsThatFitThePrintAreaAreNeverRefused)
{
    constexpr double kLabel = 22.68;  // 8 mm
    UpsJob job = label_job();
    UpsLayout st;
    // As many as fit: 127 x 89, more than typed counts may give.
    double w = kLabel, h = kLabel;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.ocol, 127);
    EXPECT_EQ(st.orow, 89);
    EXPECT_EQ(st.total, 11303);
    // Turned cells that fit, and typed counts no larger than what fits.
    job.auto_rotate = true;
    w = 17.01, h = kLabel;  // 6 x 8 mm: 169 x 89 upright, 127 x 119 turned
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.pmode, QStringLiteral("l"));
    EXPECT_EQ(st.ocol, 127);
    EXPECT_EQ(st.orow, 119);
    EXPECT_EQ(st.total, 15113);
    job.auto_rotate = false;
    w = kLabel, h = kLabel;
    job.columns = QStringLiteral("127");
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.total, 11303);
    job.rows = QStringLiteral("89");
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_EQ(st.total, 11303);
    // One column more than fits is a typed grid beyond the sheet: bounded.
    job.columns = QStringLiteral("128");
    EXPECT_EQ(grid(job, st, w, h), too_many_cells_message());
    // A mixed block beside a fitted grid fits too: 196 x 51 cells and two
    // added rows of 73.
    job.columns = job.rows = QString();
    job.auto_rotate = false;
    job.mixed = true;
    w = 14.7, h = 39.3;
    ASSERT_FALSE(grid(job, st, w, h));
    EXPECT_TRUE(st.add_row);
    EXPECT_EQ(st.aocol * st.aorow, 146);
    EXPECT_EQ(st.total, 196 * 51 + 146);
}

// The duplex grid after a survey of n pages of w by h.
std::optional<QString> duplex(const UpsJob& job, UpsLayout& st, bool turn, double& w, double& h, int n)
{
    st.p_p.assign(1, 0);
    st.p_w.assign(1, 0);
    st.p_h.assign(1, 0);
    st.p_r.assign(1, 0);
    for (int i = 1; i <= n; ++i) {
        st.p_p.push_back(i);
        st.p_w.push_back(w);
        st.p_h.push_back(h);
        st.p_r.push_back(0);
    }
    read_lengths(job, st);
    sheet_step(job, st, w, h);
    return duplex_grid(job, st, turn, w, h, 0);
}

TEST(DuplexGrid, EvenHalvesAndTheTurnedCandidate)
{
    UpsJob job = points_job("0");
    job.sh_wd = job.prt_wd = QStringLiteral("300");
    job.sh_ht = job.prt_ht = QStringLiteral("420");
    job.auto_rotate = true;
    UpsLayout st;
    double w = 100, h = 140;
    ASSERT_FALSE(duplex(job, st, true, w, h, 2));
    EXPECT_EQ(st.pmode, QStringLiteral("L"));
    EXPECT_EQ(st.ocol, 2);
    EXPECT_EQ(st.orow, 4);
    EXPECT_DOUBLE_EQ(st.cw, 140);
    EXPECT_DOUBLE_EQ(st.ch, 100);

    job.sh_wd = job.prt_wd = job.sh_ht = job.prt_ht = QStringLiteral("400");
    w = 100, h = 200;
    ASSERT_FALSE(duplex(job, st, true, w, h, 2));
    EXPECT_EQ(st.pmode, QStringLiteral("P"));  // 4 x 2 and 2 x 4 tie
}

TEST(DuplexGrid, AutomaticSheetFromTheSurvey)
{
    UpsJob job = points_job("0");
    job.auto_size = true;
    job.columns = QStringLiteral("2");
    job.rows = QStringLiteral("3");
    job.xg = QStringLiteral("10");
    job.yg = QStringLiteral("6");
    job.percent = true;
    job.scale_x = QStringLiteral("50");  // the sheet is still sized for the full pages
    UpsLayout st;
    double w = 100, h = 50;
    ASSERT_FALSE(duplex(job, st, true, w, h, 2));
    EXPECT_DOUBLE_EQ(st.osx, 210);
    EXPECT_DOUBLE_EQ(st.osy, 162);
    EXPECT_DOUBLE_EQ(st.opx, 210);
}

TEST(DuplexGrid, SheetSideListsMirrorEachFront)
{
    UpsJob job = points_job("0");
    job.sh_wd = job.prt_wd = QStringLiteral("400");
    job.sh_ht = job.prt_ht = QStringLiteral("200");
    UpsLayout st;
    double w = 100, h = 100;
    ASSERT_FALSE(duplex(job, st, true, w, h, 8));  // 4 x 2
    EXPECT_EQ(st.ipage, QStringList{QStringLiteral("1 3 4 2 5 7 8 6")});

    job.sh_wd = job.prt_wd = QStringLiteral("200");
    job.sh_ht = job.prt_ht = QStringLiteral("400");
    w = 100, h = 100;
    ASSERT_FALSE(duplex(job, st, false, w, h, 8));  // 2 x 4
    EXPECT_EQ(st.ipage, QStringList{QStringLiteral("1 3 4 2 5 7 8 6")});
}

TEST(DuplexGrid, BlankEntriesFillTheLastSide)
{
    UpsJob job = points_job("200");
    UpsLayout st;
    double w = 100, h = 100;
    ASSERT_FALSE(duplex(job, st, true, w, h, 10));  // 2 x 2
    ASSERT_EQ(st.p_p.size(), 13u);
    EXPECT_EQ(st.p_p[11], 0);
    EXPECT_EQ(st.p_p[12], 0);
    EXPECT_EQ(st.ipage.size(), 3);
    EXPECT_EQ(st.ipage[2], QStringLiteral("9 10 11 12"));

    job.fill_blanks = true;
    w = 100, h = 100;
    ASSERT_FALSE(duplex(job, st, true, w, h, 10));
    EXPECT_EQ(st.p_p[11], 1);
    EXPECT_EQ(st.p_p[12], 2);
}

TEST(DuplexGrid, MarginsAndCentreGap)
{
    UpsJob job = points_job("0");
    job.sh_wd = job.prt_wd = QStringLiteral("500");
    job.sh_ht = job.prt_ht = QStringLiteral("300");
    job.xg = QStringLiteral("10");
    job.yg = QStringLiteral("6");
    UpsLayout st;
    double w = 100, h = 100;
    ASSERT_FALSE(duplex(job, st, true, w, h, 4));
    EXPECT_EQ(st.ocol, 4);
    EXPECT_DOUBLE_EQ(st.cgap, 10);  // the gutter when margin and gap are empty
    ASSERT_FALSE(duplex(job, st, false, w, h, 4));
    EXPECT_DOUBLE_EQ(st.cgap, 6);

    job.left_margin = QStringLiteral("20");
    ASSERT_FALSE(duplex(job, st, true, w, h, 4));
    EXPECT_DOUBLE_EQ(st.plm, 20);
    EXPECT_DOUBLE_EQ(duplex_right_edge(st, true), 480);  // centred: the gap takes the rest
    EXPECT_DOUBLE_EQ(st.cgap, 500 - 400 - 20 - 40);

    job.cg = QStringLiteral("30");  // a typed gap overrules the margin
    ASSERT_FALSE(duplex(job, st, true, w, h, 4));
    EXPECT_DOUBLE_EQ(st.cgap, 30);
    EXPECT_DOUBLE_EQ(st.plm, (500 - 400 - 20 - 30) / 2.0);

    // The gripper raises the bottom margin of work and turn only.
    job.plate_index = 1;
    job.pl_g = 120;
    ASSERT_FALSE(duplex(job, st, true, w, h, 4));
    EXPECT_DOUBLE_EQ(st.pbm, 120);
    ASSERT_FALSE(duplex(job, st, false, w, h, 4));
    EXPECT_LT(st.pbm, 120);
}

TEST(DuplexGrid, Refusals)
{
    UpsJob job = points_job("150");
    UpsLayout st;
    double w = 100, h = 100;
    EXPECT_EQ(duplex(job, st, true, w, h, 2), QStringLiteral("Cannot impose for Work and Turn on this sheet size."));
    EXPECT_EQ(duplex(job, st, false, w, h, 2),
              QStringLiteral("Cannot impose for Work and Tumble on this sheet size."));
    job.fit_page = true;
    EXPECT_EQ(duplex(job, st, true, w, h, 2), QStringLiteral("Please enter the number of rows and/or columns"));
    job.fit_page = false;
    job.columns = QStringLiteral("1000");
    job.rows = QStringLiteral("1000");
    EXPECT_EQ(duplex(job, st, true, w, h, 2), too_many_cells_message());
}

TEST(DuplexGrid, GridsThatFitThePrintAreaAreNeverRefused)
{
    UpsJob job = label_job();
    UpsLayout st;
    double w = 22.68, h = 22.68;
    ASSERT_FALSE(duplex(job, st, true, w, h, 2));
    EXPECT_EQ(st.ocol, 126);  // made even for work and turn
    EXPECT_EQ(st.orow, 89);
    job.auto_rotate = true;
    job.rows = QStringLiteral("89");
    w = 22.68, h = 22.68;
    ASSERT_FALSE(duplex(job, st, false, w, h, 2));
    EXPECT_EQ(st.ocol, 127);
    EXPECT_EQ(st.orow, 88);
}

}  // namespace
