// Marks and slug measured on the rendered output: cut and fold marks at the
// trim, the sheet's bar, outline and centre lines, registration targets,
// colour strip, side lay, OPA and L marks, the job description beside the
// grid and the plate slug below the sheet.

#include "impose_fixture.h"

using namespace imptest;

namespace {

bool cyan(QRgb c) { return qRed(c) < 100 && qGreen(c) > 130 && qBlue(c) > 180; }
bool magenta(QRgb c) { return qGreen(c) < 100 && qRed(c) > 180; }
bool white(QRgb c) { return qGray(c) > 240; }

class MarksTest : public ImposeTest {
protected:
    // Points; a 400 x 300 sheet with two 100 pt cells 30 pt apart:
    // cells at x 85..185 and 215..315, y 100..200.
    void SetUp() override
    {
        ImposeTest::SetUp();
        two_cell_sheet(job);
    }
    QString run_cells(const QString& name = QStringLiteral("marks.pdf"))
    {
        EXPECT_TRUE(run_writer(name, {{100, 100, 0}}));
        EXPECT_DOUBLE_EQ(st.plm, 85);
        EXPECT_DOUBLE_EQ(st.pbm, 100);
        return st.pdf_out;
    }
};

TEST_F(MarksTest, CutAndFoldMarksStandAtTheTrim)
{
    job.fold_v = QStringLiteral("1");
    job.fold_h = QStringLiteral("2");
    const Render r(run_cells(), 1, 144);
    // Left edge of the first cell: marks from 3 to 13 pt outside, at the
    // trim (5 pt in) and at the fold halfway between.
    EXPECT_TRUE(r.dark_in(76, 104, 78, 106));
    EXPECT_TRUE(r.dark_in(76, 194, 78, 196));
    EXPECT_TRUE(r.dark_in(76, 149, 78, 151));
    EXPECT_FALSE(r.dark_in(76, 120, 78, 130));
    EXPECT_FALSE(r.dark_in(84, 104, 84.5, 106));  // the offset leaves a gap
    // Bottom edge: trim at x 90 and 180, two folds at 120 and 150.
    for (double x : {90.0, 120.0, 150.0, 180.0}) EXPECT_TRUE(r.dark_in(x - 1, 91, x + 1, 93)) << x;
    EXPECT_FALSE(r.dark_in(100, 91, 110, 93));
    // No marks in the gutter between the cells without "Inner".
    EXPECT_FALSE(r.dark_in(188, 100, 212, 200));

    job.inner = true;
    const Render inner(run_cells(QStringLiteral("inner.pdf")), 1, 144);
    EXPECT_TRUE(inner.dark_in(192, 104, 194, 106));
    EXPECT_TRUE(inner.dark_in(206, 104, 208, 106));
}

TEST_F(MarksTest, BackSidesMarkTheirMirroredOuterEdges)
{
    job.duplex = true;
    job.left_margin = QStringLiteral("40");  // fronts at 40..140 and 170..270
    ASSERT_TRUE(run_writer(QStringLiteral("backs.pdf"), {{100, 100, 0}, {100, 100, 0}}));
    const Render front(st.pdf_out, 1, 144), back(st.pdf_out, 2, 144);
    EXPECT_TRUE(front.dark_in(31, 104, 33, 106));   // left of the front's column 1
    EXPECT_FALSE(front.dark_in(364, 104, 372, 106));
    // The back's column 1 is the rightmost cell (260..360), column 2 at
    // 130..230: right-edge marks on column 1, left-edge marks on column 2.
    EXPECT_TRUE(back.dark_in(367, 104, 369, 106));
    EXPECT_TRUE(back.dark_in(121, 104, 123, 106));
    EXPECT_FALSE(back.dark_in(31, 104, 33, 106));
    EXPECT_FALSE(back.dark_in(236, 104, 254, 106));
}

TEST_F(MarksTest, AddedColumnCellsMarkTheBlocksOuterEdges)
{
    job.duplex = true;
    job.mixed = true;
    job.columns.clear();
    job.rows.clear();
    job.xg.clear();
    job.bleed = QStringLiteral("0");
    job.bleed_length = QStringLiteral("5");
    job.bleed_offset = QStringLiteral("2");
    job.sh_wd = QStringLiteral("1100");
    job.prt_wd = QStringLiteral("1020");
    job.sh_ht = job.prt_ht = QStringLiteral("1000");
    ASSERT_TRUE(run_writer(QStringLiteral("block.pdf"), {{300, 100, 0}, {300, 100, 0}}));
    ASSERT_TRUE(st.add_col);
    ASSERT_EQ(st.aocol, 1);
    ASSERT_EQ(st.aorow, 3);
    ASSERT_DOUBLE_EQ(st.plm, 50);
    // Front: the block at 950..1050, its cells 100 wide and 300 high from
    // y 50: right-edge marks at the trim, bottom marks under cell 1.
    const Render front(st.pdf_out, 1, 144), back(st.pdf_out, 2, 144);
    EXPECT_TRUE(front.dark_in(1053, 49.5, 1056, 50.5));
    EXPECT_TRUE(front.dark_in(1053, 349.5, 1056, 350.5));
    EXPECT_TRUE(front.dark_in(1049.5, 44, 1050.5, 47));
    EXPECT_TRUE(front.dark_in(1049.5, 953, 1050.5, 956));  // top of cell 3
    // Back: the block at the left margin, 50..150, marked on its left.
    EXPECT_TRUE(back.dark_in(44, 49.5, 47, 50.5));
    EXPECT_FALSE(back.dark_in(153, 149.5, 156, 150.5));
}

TEST_F(MarksTest, SheetBarOutlineCentreLinesAndTargets)
{
    sheet_furniture(job, QStringLiteral("Black"));
    const Render r(run_cells(), 1, 144);
    auto at = [&](double x, double y) { return r.dark_in(100 + x - 0.5, 100 + y - 0.5, 100 + x + 0.5, 100 + y + 0.5); };
    EXPECT_TRUE(at(400 - 7, 150));  // the 5 mm bar along the right edge
    EXPECT_FALSE(at(400 - 16, 150));
    EXPECT_TRUE(at(0, 50));          // outline
    EXPECT_TRUE(at(200, 20));        // one centre line between two columns
    EXPECT_FALSE(at(100, 150) && at(300, 150) && at(50, 150));
    // Targets 10 pt outside the grid, at half the sheet's height: circle and
    // cross arms 1 mm beyond it.
    EXPECT_TRUE(at(75, 150 + 4.25));
    EXPECT_TRUE(at(75 - 6, 150));
    EXPECT_TRUE(at(325 + 6, 150));
    EXPECT_TRUE(at(325, 150 - 6));
    EXPECT_FALSE(at(75 - 9, 150));
}

TEST_F(MarksTest, ColourStripAndSideLay)
{
    job.cut_marks = false;
    job.top_strip = true;
    job.side_lay = true;
    const QString out = run_cells();
    const Render r(out, 1, 144);
    // The strip's first patch right of the target: cyan, 5 to 9 mm right of
    // the centre, 3 to 7 mm above the grid.
    EXPECT_TRUE(cyan(r.at(220, 214))) << std::hex << r.at(220, 214);
    // Side lay: the base line 30 mm above the grid's bottom edge at both
    // edges, the long tick at 4 mm up to 25 mm above it.
    EXPECT_TRUE(r.dark_in(4, 184.5, 6, 185.5));
    EXPECT_TRUE(r.dark_in(394, 184.5, 396, 185.5));
    EXPECT_TRUE(r.dark_in(10.8, 240, 11.8, 241));
    const auto ws = words(out, 1);
    const Word* zero = find_word(ws, QStringLiteral("0.0"));
    ASSERT_TRUE(zero);
    EXPECT_NEAR(zero->centre().x(), 11.34, 1.0);
    // (A box's top() is its lower edge here: y runs up.)
    EXPECT_NEAR(zero->box.top(), 100 + 85.04 + 72.28 - 1, 1.0);
}

TEST_F(MarksTest, OpaDiscsAndLMarksAtTheSheetCorners)
{
    // The worked sheet: 320 x 475 mm, margins 3 and 12.5 mm, discs of 4 mm
    // with a 2 mm white margin.
    job = imposition::UpsJob();
    job.default_font = QStringLiteral("DejaVu Sans");
    job.cut_marks = false;
    job.opa = true;
    job.job_color_picker = QStringLiteral("Black");  // a bar under the right-hand discs
    ASSERT_TRUE(run_writer(QStringLiteral("opa.pdf"), a6_pages(1)));
    {
        const Render r(st.pdf_out, 1, 144);
        for (double x : {14.17, 892.92})
            for (double y : {41.10, 1305.36}) EXPECT_TRUE(r.dark_in(x - 1, y - 1, x + 1, y + 1)) << x << " " << y;
        EXPECT_TRUE(white(r.at(892.92 + 8.5, 41.10)));
        EXPECT_FALSE(white(r.at(892.92 + 12.5, 41.10)));
    }

    // With an automatic sheet the discs follow the sheet as laid out.
    job.auto_size = true;
    job.columns = job.rows = QStringLiteral("2");
    job.auto_rotate = false;
    job.job_color_picker = QStringLiteral("None");
    ASSERT_TRUE(run_on(path(QStringLiteral("opa.pdf"))));
    {
        ASSERT_NEAR(st.osx, 2 * kA6W, 1e-9);
        const Render r(st.pdf_out, 1, 144);
        EXPECT_TRUE(r.dark_in(st.osx - 14.17 - 1, 40, st.osx - 14.17 + 1, 42));
        EXPECT_TRUE(r.dark_in(st.osx - 14.17 - 1, st.osy - 42, st.osx - 14.17 + 1, st.osy - 40));
    }

    job.opa = false;
    job.lmark = true;
    ASSERT_TRUE(run_on(path(QStringLiteral("opa.pdf"))));
    {
        const Render r(st.pdf_out, 1, 144);
        EXPECT_TRUE(r.dark_in(13, 35, 15, 36));                       // arm along x
        EXPECT_TRUE(r.dark_in(8, 40, 9, 42));                         // arm along y
        EXPECT_TRUE(r.dark_in(st.osx - 15, st.osy - 36, st.osx - 13, st.osy - 35));
        EXPECT_FALSE(r.dark_in(14, 41, 15, 42));                      // no disc
    }
}

TEST_F(MarksTest, JobDescriptionBesideTheGridAndPlateSlugBelowTheSheet)
{
    job.cut_marks = false;
    job.job_desc = QStringLiteral("JOB-[page]");
    job.plate_desc = QStringLiteral("PLATE [pageof]");
    job.plate_desc_size = QStringLiteral("20");
    job.plate_index = 1;
    job.pl_x = 600;
    job.pl_y = 500;
    job.pl_o = 100;
    const QString out = run_cells();
    const auto ws = words(out, 1);
    // The job description reads upward on a baseline 5 mm right of the grid
    // (x 315), starting 5 mm above its bottom edge; the sheet sits at
    // (100, 100) on the plate.
    const Word* desc = find_word(ws, QStringLiteral("JOB-1"));
    ASSERT_TRUE(desc);
    const double baseline = 100 + 315 + 14.17;
    EXPECT_LT(desc->box.left(), baseline);
    EXPECT_GT(desc->box.right(), baseline);
    EXPECT_NEAR(desc->box.top(), 100 + 100 + 14.17, 1.5);
    EXPECT_GT(desc->box.height(), desc->box.width());

    // C M Y K centred on their 10 mm patches across the sheet's lower edge.
    // Poppler joins neighbouring letters into words: "CMY" and "K".
    QString letters;
    double left = 1e9, right = -1e9;
    for (const Word& w : ws) {
        if (w.box.top() < 60 || w.box.top() > 100) continue;
        letters += w.text;
        left = std::min(left, w.box.left());
        right = std::max(right, w.box.right());
        if (w.text == QStringLiteral("K")) EXPECT_NEAR(w.centre().x(), 100 + 200 - 56.69 + 14.17 + 3 * 28.35, 1.5);
        EXPECT_LT(w.box.top(), 100 - 14.17 + 0.5);  // the baseline at the patches' lower edge
    }
    EXPECT_EQ(letters, QStringLiteral("CMYK"));
    EXPECT_NEAR((left + right) / 2, 300, 1.5);
    const Render r(out, 1, 144);
    EXPECT_TRUE(cyan(r.at(100 + 143.31 + 14, 100 + 13.5)));  // above the letter
    EXPECT_TRUE(magenta(r.at(100 + 143.31 + 28.35 + 14, 100 + 13.5)));
    // The plate line, centred on the sheet 20 mm below it.
    left = 1e9, right = -1e9;
    for (const Word& w : ws) {
        if (w.box.top() > 100 - 56.69 + 5) continue;  // the words of the plate line only
        EXPECT_LT(w.box.top(), 100 - 56.69) << w.text.toStdString();
        EXPECT_GT(w.box.bottom(), 100 - 56.69) << w.text.toStdString();
        left = std::min(left, w.box.left());
        right = std::max(right, w.box.right());
    }
    EXPECT_NEAR((left + right) / 2, 300, 1.5);
    EXPECT_TRUE(testsupport::page_text(out, 1).contains(QStringLiteral("PLATE 1 of 1")));
}

}  // namespace
