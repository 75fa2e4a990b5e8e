#include <gtest/gtest.h>

#include "marks_fixture.h"
#include "variable_data/render/marks.h"

using namespace marks_test;
using namespace vd::render;

namespace {

class Marks : public MarksFixture {};

// "OPA": black dots in the four corners, each on a white ring.
TEST_F(Marks, OpaDotsOnRings) {
    cyan_page();
    row({"OPA", "10", "20", "", "", "20", "8"});
    draw_opa(ctx);
    finish();
    const double pw = ctx.pw, ph = ctx.ph;
    for (auto [cx, cy] : {std::pair{20.0, 30.0}, {pw - 20, 30.0}, {20.0, ph - 30}, {pw - 20, ph - 30}}) {
        EXPECT_TRUE(dark(cx, cy)) << cx << "," << cy;
        EXPECT_TRUE(dark(cx + 9, cy));
        EXPECT_TRUE(white(cx + 14, cy));
        EXPECT_TRUE(white(cx, cy - 14));
        EXPECT_TRUE(cyan(cx + 20, cy));
    }
}

// Without a ring only the dots; lengths come in the preferred unit, sign dropped.
TEST_F(Marks, OpaWithoutRingInMillimetres) {
    open_page(595.28, 841.89, "mm");
    cyan_page();
    row({"OPA", "-10", "10", "", "", "4", ""});
    draw_opa(ctx);
    finish();
    // r = 5.67, centre 28.35 + 5.67 in from the left and the bottom.
    EXPECT_TRUE(dark(34.02, 34.02));
    EXPECT_TRUE(dark(34.02 + 5, 34.02));
    EXPECT_TRUE(cyan(34.02 + 7, 34.02));
}

// "L MARK": an L in each corner along the edges, and the dash beside the
// top-left one, 5 mm after its arm and 5 mm long, in every unit.
TEST_F(Marks, LMarkLinesAndDash) {
    row({"L MARK", "20", "30", "", "", "40", "2"});
    draw_lmark(ctx);
    finish();
    const double pw = ctx.pw, ph = ctx.ph;
    for (auto [x, y] : {std::pair{20.0, 50.0}, {40.0, 30.0}, {pw - 40, 30.0}, {pw - 20, 50.0},
                        {20.0, ph - 50}, {40.0, ph - 30}, {pw - 40, ph - 30}, {pw - 20, ph - 50},
                        {81.0, ph - 30}})
        EXPECT_TRUE(dark(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{40.0, 50.0}, {22.5, 50.0}, {20.0, 73.0}, {65.0, 30.0},
                        {70.0, ph - 30}, {92.0, ph - 30}, {pw - 40, 50.0}})
        EXPECT_TRUE(white(x, y)) << x << "," << y;
}

// "TOYO": white L blocks of 5, 7 and 12 mm under the L lines.
TEST_F(Marks, ToyoBlocksUnderLines) {
    cyan_page();
    row({"TOYO", "20", "30", "", "", "10", "1"});
    draw_toyo(ctx);
    finish();
    const double pw = ctx.pw, ph = ctx.ph;
    EXPECT_TRUE(dark(20, 35));
    EXPECT_TRUE(white(30, 55));
    EXPECT_TRUE(white(45, 35));
    EXPECT_TRUE(cyan(45, 50));
    EXPECT_TRUE(cyan(56, 35));
    EXPECT_TRUE(white(pw - 45, 40));
    EXPECT_TRUE(white(pw - 25, 55));
    EXPECT_TRUE(cyan(pw - 45, 55));
    EXPECT_TRUE(white(30, ph - 55));
    EXPECT_TRUE(white(45, ph - 35));
    EXPECT_TRUE(white(pw - 45, ph - 40));
    EXPECT_TRUE(white(pw - 25, ph - 55));
    EXPECT_TRUE(cyan(pw - 45, ph - 55));
    EXPECT_TRUE(dark(pw - 20, ph - 35));
}

// "VERTEX" 4x3 squares on an A4 page in millimetres: the positions worked
// out from the frame.
TEST_F(Marks, VertexSquaresOnA4) {
    open_page(595.28, 841.89, "mm");
    cyan_page();
    row({"VERTEX", "3", "3", "", "", "5", "2", "4x3", "", "R", "0 0 0 1,0 0 0 0"});
    draw_vertex(ctx, VertexLayout{});
    finish();
    // Mark centres (box corner + c / 2, c = 25.52).
    for (double y : {21.26, 420.945, 820.63}) {
        EXPECT_TRUE(dark(21.26, y)) << y;
        EXPECT_TRUE(dark(574.02, y)) << y;
    }
    for (double x : {205.51, 389.77}) {
        EXPECT_TRUE(dark(x, 21.26)) << x;
        EXPECT_TRUE(dark(x, 820.63)) << x;
    }
    // The bottom-left mark: a square of 14.18 at (14.17, 14.17), on its surround.
    EXPECT_TRUE(dark(14.8, 14.8));
    EXPECT_TRUE(white(13.2, 21.26));
    EXPECT_TRUE(white(9.2, 9.2));
    EXPECT_TRUE(cyan(7.5, 21.26));
    EXPECT_TRUE(cyan(100, 21.26));
    EXPECT_TRUE(cyan(21.26, 200));
}

// The same row with circles: same boxes, round marks and surrounds.
TEST_F(Marks, VertexCircles) {
    open_page(595.28, 841.89, "mm");
    cyan_page();
    row({"VERTEX", "3", "3", "", "", "5", "2", "4x3", "", "c", "0 0 0 1,0 0 0 0"});
    draw_vertex(ctx, VertexLayout{});
    finish();
    EXPECT_TRUE(dark(21.26, 21.26));
    EXPECT_TRUE(white(21.26 + 10, 21.26));
    EXPECT_TRUE(cyan(9.5, 9.5));  // the box corner lies outside the round surround
    EXPECT_TRUE(dark(389.77, 820.63));
}

// With the layout the frame follows the print area centred on the sheet;
// grids, types and colours.
TEST_F(Marks, VertexLayoutGridsAndColours) {
    cyan_page();
    row({"VERTEX", "50", "50", "", "", "10", "0", "2x2", "", "R", "0 0 0 1"});
    draw_vertex(ctx, VertexLayout{true, "300", "200", "260", "160"});
    finish();
    for (auto [x, y] : {std::pair{25.0, 25.0}, {275.0, 25.0}, {25.0, 175.0}, {275.0, 175.0}})
        EXPECT_TRUE(dark(x, y)) << x << "," << y;
    EXPECT_TRUE(cyan(55, 55));

    // "3" alone: no vertical edges and no corners, the one inner mark of
    // each horizontal edge; an empty colour spec gives white marks.
    open_page();
    cyan_page();
    row({"VERTEX", "0", "0", "", "", "10", "0", "3", "", "R", ""});
    draw_vertex(ctx, VertexLayout{});
    finish();
    EXPECT_TRUE(white(ctx.pw / 2, 5));
    EXPECT_TRUE(white(ctx.pw / 2, ctx.ph - 5));
    EXPECT_TRUE(cyan(5, 5));

    open_page();
    row({"VERTEX", "0", "0", "", "", "10", "0", "3x3", "", "Q", "0 0 0 1"});
    draw_vertex(ctx, VertexLayout{});
    finish();
    EXPECT_TRUE(blank());
}

class CutMarks : public MarksFixture {
protected:
    void SetUp() override {
        open_page(400, 400);
        pdf.SetStrokeColor(0, 0, 0, 1);
        pdf.SetLineWidth(1);
    }
};

// Column and row 0: two marks on each side, bleed inside and offset out.
TEST_F(CutMarks, AllFourSides) {
    cut_marks(ctx, 100, 100, 200, 150, 10, 5, 20, 0, 0);
    finish();
    for (auto [x, y] : {std::pair{85.0, 110.0}, {85.0, 240.0}, {110.0, 85.0}, {290.0, 85.0},
                        {315.0, 110.0}, {315.0, 240.0}, {110.0, 265.0}, {290.0, 265.0}})
        EXPECT_TRUE(dark(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{98.0, 110.0}, {73.0, 110.0}, {110.0, 98.0}, {110.0, 73.0},
                        {200.0, 175.0}})
        EXPECT_TRUE(white(x, y)) << x << "," << y;
}

// Only the outer sides of the grid get marks.
TEST_F(CutMarks, GridPositions) {
    struct Case {
        const char* cols;
        const char* rows;
        std::int64_t column, row;
        bool left, bottom, right, top;
    } cases[] = {
        {"3", "3", 2, 2, false, false, false, false},
        {"3", "3", 1, 1, true, true, false, false},
        {"3", "3", 3, 3, false, false, true, true},
        {"1", "1", 1, 1, true, true, true, true},
        {"", "abc", 1, 0, true, true, false, true},
    };
    for (const Case& c : cases) {
        open_page(400, 400);
        run.m_cols = c.cols;
        run.m_rows = c.rows;
        cut_marks(ctx, 100, 100, 200, 150, 10, 5, 20, c.column, c.row);
        finish();
        EXPECT_EQ(dark(85, 110), c.left) << c.cols << " " << c.column << "," << c.row;
        EXPECT_EQ(dark(110, 85), c.bottom) << c.cols << " " << c.column << "," << c.row;
        EXPECT_EQ(dark(315, 110), c.right) << c.cols << " " << c.column << "," << c.row;
        EXPECT_EQ(dark(110, 265), c.top) << c.cols << " " << c.column << "," << c.row;
    }
}

// A negative offset starts the marks inside the box.
TEST_F(CutMarks, NegativeOffset) {
    cut_marks(ctx, 100, 100, 200, 150, 0, -5, 20, 0, 0);
    finish();
    EXPECT_TRUE(dark(103, 100));
    EXPECT_TRUE(dark(85, 100));
    EXPECT_TRUE(white(83, 100));
}

// A plus sign of the given bar lengths.
TEST_F(CutMarks, CrossHair) {
    cross_hair(ctx, 200, 200, 40, 20);
    finish();
    EXPECT_TRUE(dark(181, 200));
    EXPECT_TRUE(dark(219, 200));
    EXPECT_TRUE(dark(200, 209));
    EXPECT_TRUE(white(222, 200));
    EXPECT_TRUE(white(200, 212));
    EXPECT_TRUE(white(210, 210));
}

}  // namespace
