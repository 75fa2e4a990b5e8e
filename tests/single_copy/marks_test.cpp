// Marks and slug of single-copy sheets measured on the render: cut, fold
// and spine marks at the trim, the outer edges only (or every edge with
// "Inner"), the side lay on the sheet and the plate, OPA discs and L marks,
// the sheet's bar, outline, division lines, targets and colour strip, the
// job description at both of its places with its tokens, and the plate
// description with its colour patches.

#include <QRegularExpression>

#include "sc_fixture.h"

using namespace sctest;

namespace {

bool cyan(QRgb c) { return qRed(c) < 100 && qGreen(c) > 130 && qBlue(c) > 180; }
bool white(QRgb c) { return qGray(c) > 240; }

const Word* find_word(const std::vector<Word>& ws, const QString& text)
{
    for (const Word& w : ws)
        if (w.text == text) return &w;
    return nullptr;
}

class ScMarksTest : public ScTest {
protected:
    void SetUp() override
    {
        ScTest::SetUp();
        imptest::two_cell_sheet(job);
        job.auto_rotate_caption = QStringLiteral("Rotate");
    }
    QString run_cells(const QString& name = QStringLiteral("marks.pdf"), int pages = 2)
    {
        EXPECT_TRUE(run_writer(name, std::vector<PageSpec>(static_cast<size_t>(pages), PageSpec{100, 100, 0})));
        return st.pdf_out;
    }
};

TEST_F(ScMarksTest, CutFoldAndSpineMarksStandAtTheTrim)
{
    job.fold_v = QStringLiteral("1");
    job.fold_h = QStringLiteral("2.7");
    job.spine = QStringLiteral("10");
    const Render r(run_cells(), 1, 144);
    ASSERT_DOUBLE_EQ(st.plm, 85);
    ASSERT_DOUBLE_EQ(st.pbm, 100);
    // Left edge of the first cell: marks 3 to 13 pt outside, at the trim (5
    // pt in) and at the one fold halfway.
    EXPECT_TRUE(r.dark_in(74, 104, 80, 106));
    EXPECT_TRUE(r.dark_in(74, 194, 80, 196));
    EXPECT_TRUE(r.dark_in(74, 149, 80, 151));
    EXPECT_FALSE(r.dark_in(74, 120, 80, 130));
    EXPECT_FALSE(r.dark_in(83.5, 104, 84.5, 106));  // the offset leaves a gap
    // Bottom edge: trim at x 90 and 180, two folds at 120 and 150, and the
    // spine marks 5 and 27.68 pt either side of the middle (135).
    for (double x : {90.0, 120.0, 150.0, 180.0, 130.0, 140.0, 107.32, 162.68})
        EXPECT_TRUE(r.dark_in(x - 0.6, 90, x + 0.6, 94)) << x;
    EXPECT_FALSE(r.dark_in(95, 90, 105, 94));
    // The left and right edges get no spine marks with upright pages.
    EXPECT_FALSE(r.dark_in(74, 129, 80, 131));
    // No marks in the gutter between the cells without "Inner".
    EXPECT_FALSE(r.dark_in(188, 100, 212, 200));

    job.inner = true;
    const Render inner(run_cells(QStringLiteral("inner.pdf")), 1, 144);
    EXPECT_TRUE(inner.dark_in(188, 104, 198, 106));
    EXPECT_TRUE(inner.dark_in(202, 104, 212, 106));
}

TEST_F(ScMarksTest, OnlyTheGridsOuterRowsAreMarked)
{
    // Two rows of one column, filled from the top or from the bottom.
    job.columns = QStringLiteral("1");
    job.rows = QStringLiteral("2");
    job.xg.clear();
    job.yg = QStringLiteral("20");
    for (bool top_down : {true, false}) {
        job.top_down = top_down;
        const Render r(run_cells(QStringLiteral("rows.pdf")), 1, 144);
        ASSERT_DOUBLE_EQ(st.plm, 150);
        ASSERT_DOUBLE_EQ(st.pbm, 40);  // rows at y 40..140 and 160..260
        EXPECT_TRUE(r.dark_in(154, 27, 156, 37)) << top_down;   // below the grid
        EXPECT_TRUE(r.dark_in(154, 263, 156, 273)) << top_down;  // above it
        EXPECT_FALSE(r.dark_in(140, 141, 260, 159)) << top_down;  // none between the rows
    }
}

TEST_F(ScMarksTest, WithTheBleedOutsideThePagesTheMarksStandAtTheCorners)
{
    job.ext_bleed = true;
    const Render r(run_cells(QStringLiteral("ext.pdf")), 1, 144);
    EXPECT_DOUBLE_EQ(st.cw, 90);  // the pages lose their bleed
    EXPECT_DOUBLE_EQ(st.bl, 5);   // and keep it for the placing
    const double left = st.plm;
    EXPECT_TRUE(r.dark_in(left - 13, st.pbm - 0.5, left - 3, st.pbm + 0.5));
    EXPECT_TRUE(r.dark_in(left - 13, st.pbm + 89.5, left - 3, st.pbm + 90.5));
    EXPECT_FALSE(r.dark_in(left - 13, st.pbm + 4, left - 3, st.pbm + 6));
}

TEST_F(ScMarksTest, SheetBarOutlineDivisionLinesTargetsAndStrip)
{
    imptest::sheet_furniture(job, QStringLiteral("Cyan"));
    job.job_color = QStringLiteral("1 0 0 0");
    job.top_strip = true;
    const Render r(run_cells(), 1, 144);
    auto at = [&](double x, double y) { return r.at(100 + x, 100 + y); };
    auto dark = [&](double x, double y) { return r.dark_in(100 + x - 0.5, 100 + y - 0.5, 100 + x + 0.5, 100 + y + 0.5); };
    EXPECT_TRUE(cyan(at(400 - 7, 250)));  // the 5 mm job colour bar
    EXPECT_TRUE(white(at(400 - 16, 250)));
    EXPECT_TRUE(dark(0, 50));    // outline
    EXPECT_TRUE(dark(200, 20));  // the line dividing the sheet into two columns
    // Targets 10 pt outside the grid at half the sheet's height.
    EXPECT_TRUE(dark(75, 150 + 4.25));
    EXPECT_TRUE(dark(75 - 6, 150));
    EXPECT_TRUE(dark(325 + 6, 150));
    EXPECT_FALSE(dark(75 - 9, 150));
    // The colour strip 5 mm above the grid, centred on the sheet.
    EXPECT_TRUE(cyan(at(220, 214))) << std::hex << at(220, 214);
}

TEST_F(ScMarksTest, SideLayGaugesLieAcrossBothEdgesOfTheSheet)
{
    job.cut_marks = false;
    job.side_lay = true;
    job.plate_index = 1;
    job.pl_x = 600;
    job.pl_y = 500;
    job.pl_o = 100;
    const QString out = run_cells();
    const Render r(out, 1, 144);
    // The base lines 30 mm above the grid's bottom edge, the sheet's edges at
    // the fifth tick: across x = 0 and x = 400 of the sheet.
    const double base = 100 + st.pbm + 85.04;
    EXPECT_TRUE(r.dark_in(100 + 4, base - 0.5, 100 + 6, base + 0.5));
    EXPECT_TRUE(r.dark_in(100 - 6, base - 0.5, 100 - 4, base + 0.5));
    EXPECT_TRUE(r.dark_in(500 - 6, base - 0.5, 500 - 4, base + 0.5));
    EXPECT_TRUE(r.dark_in(500 + 4, base - 0.5, 500 + 6, base + 0.5));
    // Figures grow outward on both gauges: "0.0" inside, "8.0" outside.
    std::vector<double> zeros, eights;
    for (const Word& w : words(out, 1)) {
        if (w.text == "0.0") zeros.push_back(w.centre().x() - 100);
        if (w.text == "8.0") eights.push_back(w.centre().x() - 100);
    }
    ASSERT_EQ(zeros.size(), 2u);
    ASSERT_EQ(eights.size(), 2u);
    std::sort(zeros.begin(), zeros.end());
    std::sort(eights.begin(), eights.end());
    EXPECT_NEAR(zeros[0], 11.34, 1.0);
    EXPECT_NEAR(eights[0], -11.34, 1.0);
    EXPECT_NEAR(zeros[1], 400 - 11.34, 1.0);
    EXPECT_NEAR(eights[1], 400 + 11.34, 1.0);
}

TEST_F(ScMarksTest, OpaDiscsAndLMarksAtTheSheetCorners)
{
    job.cut_marks = false;
    job.opa = true;
    job.s_margin = QStringLiteral("10");
    job.t_margin = QStringLiteral("20");
    job.opa_dia = QStringLiteral("12");
    job.w_margin = QStringLiteral("4");
    job.job_color_picker = QStringLiteral("Black");  // a bar under the right-hand discs
    job.job_color = QStringLiteral("0 0 0 1");
    {
        const Render r(run_cells(), 1, 144);
        for (double x : {16.0, 384.0})
            for (double y : {26.0, 274.0}) EXPECT_TRUE(r.dark_in(x - 1, y - 1, x + 1, y + 1)) << x << " " << y;
        EXPECT_TRUE(white(r.at(384 + 8, 26)));   // the white margin around the disc
        EXPECT_FALSE(white(r.at(384 + 12, 26)));  // the bar beyond it
    }
    job.opa = false;
    job.lmark = true;
    job.job_color_picker = QStringLiteral("None");
    const Render r(run_cells(QStringLiteral("l.pdf")), 1, 144);
    EXPECT_TRUE(r.dark_in(15, 19.5, 20, 20.5));  // arm along x from (10, 20)
    EXPECT_TRUE(r.dark_in(9.5, 25, 10.5, 30));   // and along y
    EXPECT_TRUE(r.dark_in(380, 279.5, 385, 280.5));
    EXPECT_FALSE(r.dark_in(23, 19.5, 25, 20.5));  // 12 pt arms
}

TEST_F(ScMarksTest, TheJobDescriptionAtItsTwoPlaces)
{
    job.duplex = true;
    job.cut_stack = false;
    job.job_desc = QStringLiteral("Job-[pagefb]-[stack]");
    job.job_desc_size = QStringLiteral("8");
    const QString out = run_cells(QStringLiteral("slug.pdf"), 4);
    const double right = 315, allowance = 13;
    // "Right Bottom": reading upward just right of the grid and its marks.
    for (int side = 1; side <= 2; ++side) {
        const auto ws = words(out, side);
        const Word* w = nullptr;
        for (const Word& x : ws)
            if (x.text.startsWith(QStringLiteral("Job-1"))) w = &x;
        ASSERT_TRUE(w) << side;
        EXPECT_GT(w->box.left(), right + allowance - 3) << side;
        EXPECT_LT(w->box.right(), right + allowance + 10) << side;
        EXPECT_GT(w->box.height(), w->box.width()) << side;  // turned upward
        EXPECT_GT(w->box.top(), st.pbm + allowance) << side;
    }
    EXPECT_TRUE(testsupport::page_text(out, 1).contains(QStringLiteral("Job-1 Front-1")));
    EXPECT_TRUE(testsupport::page_text(out, 2).contains(QStringLiteral("Job-1 Back-1")));

    // "Bottom Right": level under the grid, ending at its right edge.
    job.job_location = 1;
    const QString level = run_cells(QStringLiteral("level.pdf"), 4);
    const auto ws = words(level, 1);
    const Word* last = nullptr;
    for (const Word& x : ws)
        if (x.text.contains(QStringLiteral("Front"))) last = &x;
    ASSERT_TRUE(last);
    EXPECT_NEAR(last->box.right(), right - allowance, 1.5);
    EXPECT_LT(last->centre().y(), st.pbm - allowance);
    EXPECT_GT(last->box.width(), last->box.height());
}

TEST_F(ScMarksTest, ThePlateDescriptionUnderItsColourPatches)
{
    job.cut_marks = false;
    job.plate_index = 1;
    job.pl_x = 600;
    job.pl_y = 500;
    job.pl_o = 100;
    job.plate_desc = QStringLiteral("Plate [filename] [pageof] [pagefb]");
    job.plate_desc_size = QStringLiteral("12");
    const QString out = run_cells(QStringLiteral("plate.pdf"));
    const Render r(out, 1, 144);
    // The patches: 10 mm squares from the sheet's middle less 20 mm, 5 mm
    // below its lower edge to 5 mm above it; cyan first.
    const double x0 = 100 + 200 - 56.69, y0 = 100 - 14.17;
    EXPECT_TRUE(cyan(r.at(x0 + 3, y0 + 3)));
    EXPECT_FALSE(cyan(r.at(x0 + 31, y0 + 3)));
    EXPECT_TRUE(r.dark_in(x0 + 3 * 28.35 + 3, y0 + 3, x0 + 4 * 28.35 - 3, y0 + 25));  // black last
    const QString text = testsupport::page_text(out, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Plate plate.pdf 1 of 1 [pagefb]"))) << text.toStdString();
    // Centred on the sheet, below the patches.
    const Word* plate = find_word(words(out, 1), QStringLiteral("Plate"));
    ASSERT_TRUE(plate);
    EXPECT_LT(plate->box.top(), y0);
    // The patches' letters, in unprinted paper (Poppler runs them together).
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("C\\s*M\\s*Y\\s*K"))));
}

}  // namespace
