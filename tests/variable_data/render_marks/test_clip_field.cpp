/*
 * Feeds "Clip" rows to write_var_clip and judges the result by rendered pixels. The fixture's run,
 * ctx and pdf are shared state: row data goes in first, the writer adds a path, ClipPath makes it
 * the clip, and a black rectangle over the page shows what the clip lets through. Pixel checks
 * have to follow finish().
 */
#include <gtest/gtest.h>

#include "marks_fixture.h"
#include "variable_data/render/clip_field.h"

using namespace marks_test;

namespace {

struct Pt {
    double x, y;
};
struct ClipCase {
    const char* name;
    // Places are fixed, but the last cell changes their meaning: "P" takes 6 and 50 under Width
    // and Height as side count and side length, and "D" takes its path from the angle place.
    QStringList cells;  // X, Y, Align, Radius, Width, Height, Start,End Angle, (8), C/R/T/P
    // Page coordinates with y upwards, a few units either side of an edge: an ellipse 100 wide
    // centred on x 200 ends at 250, so 247 is in and 253 out.
    std::vector<Pt> inside, outside;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipShapes : public MarksFixture, public ::testing::WithParamInterface<ClipCase> {};

// The shape a "Clip" row adds, made the clip by "Set Clip" and filled:
// black inside, paper outside.
TEST_P(ClipShapes, ClipsToTheShape) {
    const ClipCase& c = GetParam();
    // Lets "[a]" read 90 from the record, so RangeFromRecord must cover the same quarter as
    // PieSlice.
    run.head = QStringList{"a"};
    run.var_data = "90";
    run.filedata = QStringList{run.var_data};  // records loaded
    run.data_file = "data.txt";
    QStringList cells{"Clip"};
    cells << c.cells;
    row(cells);
    pdf.SaveGraphicState();             // "Start Clip"
    vd::render::write_var_clip(ctx);    // "Clip"
    pdf.ClipPath(0, 10);                // "Set Clip"
    pdf.SetFillColor(0, 0, 0, 1);
    // Unclipped, this blackens the whole page, which is what UnknownCodeAddsNothing expects.
    pdf.Rectangle(0, 0, ctx.pw, ctx.ph, 3);
    pdf.RestoreGraphicState();          // "End Clip"
    EXPECT_TRUE(run.error_lines.isEmpty());
    finish();
    for (const Pt& p : c.inside) EXPECT_TRUE(dark(p.x, p.y)) << c.name << " in " << p.x << "," << p.y;
    for (const Pt& p : c.outside) EXPECT_TRUE(white(p.x, p.y)) << c.name << " out " << p.x << "," << p.y;
}

// The hexagon's base runs from 200 to 250 at y 300, so it spans x 175 to 275 and ends near y
// 386.6. In CurveKeepsCurrentPoint, RL steps from the M point (10,10) to (10,50), not from the
// curve's end (50,10), hence (15,30) is in and (45,30) out.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ClipShapes,
    ::testing::Values(
        ClipCase{"EllipseCentred", {"200", "300", "CC", "0", "100", "60", "0,360", "", "C"},
                 {{200, 300}, {247, 300}, {200, 328}}, {{253, 300}, {245, 325}, {200, 333}}},
        ClipCase{"EllipseFull360Alone", {"200", "300", "CC", "0", "100", "60", "360", "", "C"},
                 {{200, 300}, {160, 290}}, {{253, 300}}},
        ClipCase{"PieSlice", {"200", "300", "CC", "0", "100", "60", "90", "", "C"},
                 {{220, 310}}, {{180, 310}, {220, 290}, {180, 290}}},
        ClipCase{"TwoQuarters", {"200", "300", "CC", "0", "100", "60", "0,90|180,270", "", "C"},
                 {{220, 310}, {180, 290}}, {{180, 310}, {220, 290}}},
        ClipCase{"RangeFromRecord", {"200", "300", "CC", "0", "100", "60", "[a]", "", "C"},
                 {{220, 310}}, {{180, 310}, {220, 290}}},
        ClipCase{"EllipseLB", {"200", "300", "LB", "0", "100", "60", "0,360", "", "C"},
                 {{250, 330}, {203, 330}}, {{197, 330}, {250, 297}}},
        ClipCase{"RectangleCC", {"200", "300", "CC", "0", "100", "60", "", "", "R"},
                 {{151, 271}, {249, 329}}, {{149, 300}, {200, 331}}},
        ClipCase{"RoundRectangle", {"200", "300", "CC", "20", "100", "60", "", "", "R"},
                 {{200, 271}, {151, 300}}, {{151, 271}, {249, 329}}},
        ClipCase{"TriangleCB", {"200", "300", "CB", "0", "100", "60", "", "", "T"},
                 {{200, 302}, {200, 355}, {160, 305}}, {{155, 340}, {245, 340}, {200, 298}}},
        ClipCase{"Hexagon", {"200", "300", "", "0", "6", "50", "", "", "P"},
                 {{225, 343}, {202, 310}}, {{225, 297}, {225, 389}, {172, 343}, {278, 343}}},
        ClipCase{"FreePath", {"", "", "", "0", "0", "0", "M 10 10,L 50 10,AL 90 40,RL -40 0", "", "D"},
                 {{30, 30}, {12, 48}}, {{60, 30}, {30, 60}, {30, 8}}},
        ClipCase{"CurveKeepsCurrentPoint",
                 {"", "", "", "0", "0", "0", "M 10 10,B1 10 10 50 10,RL 0 40", "", "D"},
                 {{15, 30}, {20, 15}}, {{45, 30}, {30, 45}}},
        ClipCase{"NegativeXFromRightEdge", {"-100", "300", "LB", "0", "50", "50", "", "", "R"},
                 {{520, 320}}, {{490, 320}}},
        ClipCase{"UnknownCodeAddsNothing", {"200", "300", "CC", "0", "100", "60", "0,360", "", "Q"},
                 {{10, 10}, {500, 800}}, {}}),
    [](const ::testing::TestParamInfo<ClipCase>& i) { return std::string(i.param.name); });


}  // namespace

namespace {

class ClipField : public MarksFixture {};

// Several "Clip" rows before "Set Clip" add to one path, and a "Clip" row
// alone paints nothing.
TEST_F(ClipField, RowsAddToOnePathAndPaintNothing) {
    rows({{"Clip", "100", "100", "LB", "0", "50", "50", "", "", "R"},
          {"Clip", "300", "300", "LB", "0", "50", "50", "", "", "R"}});
    pdf.SaveGraphicState();
    run.cr = 0;
    vd::render::write_var_clip(ctx);
    // run.cr picks the row, counted from 0. If this call began a new path, the first square would
    // be lost and (125,125) would be white.
    run.cr = 1;
    vd::render::write_var_clip(ctx);
    pdf.ClipPath(0, 10);
    pdf.SetFillColor(0, 0, 0, 1);
    pdf.Rectangle(0, 0, ctx.pw, ctx.ph, 3);
    pdf.RestoreGraphicState();
    pdf.Append();
    run.cr = 0;
    vd::render::write_var_clip(ctx);
    finish();
    EXPECT_TRUE(dark(125, 125));
    EXPECT_TRUE(dark(325, 325));
    EXPECT_TRUE(white(200, 200));
    // The checks above concern page 1; blank() needs the page begun by Append().
    img = testsupport::render_page(out, 2, dpi);
    EXPECT_TRUE(blank());
}

}  // namespace
