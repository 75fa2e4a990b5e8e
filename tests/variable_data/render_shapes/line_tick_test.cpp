// The line and tick renderers: placement, alignment and angle, the dash
// pattern, the label that lengthens a line, the tick's four marks, and the
// gradient band of both, read back from the rendered page and its content.

#include "shapes_fixture.h"

#include "variable_data/render/line_renderer.h"
#include "variable_data/render/shape_renderer.h"

namespace shapetest {
namespace {

using vd::render::write_var_line;
using vd::render::write_var_tick;

const QString kStroke = QStringLiteral("None,0 0 0 1,4,100,100,0");
// Stops are split by "$", each a CMYK colour, "*" and a position. A linear band starts at position
// 0; a radial one has position 0 on its outer ring and 1 at the centre, so this pair comes out
// white in the middle.
const QString kBlackToWhite = QStringLiteral("0 0 0 1*0$0 0 0 0*1");

class ShapeLineTest : public ShapesTest {};

// The first four members are cell texts as a row holds them; the end points are in points from the
// bottom left of the page.
struct LineCase {
    const char* x;
    const char* y;
    const char* align;
    const char* angle;
    double x0, y0, x1, y1;  // where the line runs
};

TEST_F(ShapeLineTest, LineStartsCentresOrEndsOnItsPoint)
{
    // The expected ends rest on a page of 400 x 400 points: an empty cell means the middle (200),
    // and a negative one counts back from the far edge, so -150 gives 400 - 150 = 250.
    const LineCase cases[] = {
        {"100", "200", "L", "0", 100, 200, 200, 200},
        {"100", "200", "LB", "0", 100, 200, 200, 200},
        {"100", "200", "c", "0", 50, 200, 150, 200},
        {"100", "200", "RT", "0", 0, 200, 100, 200},  // only the first letter counts
        {"100", "200", "L", "90", 100, 200, 100, 300},
        {"100", "200", "C", "90", 100, 150, 100, 250},
        {"", "", "L", "0", 200, 200, 300, 200},
        {"-150", "-50", "L", "0", 250, 350, 350, 350},
    };
    for (const LineCase& c : cases) {
        // gtest runs SetUp once per test, so the loop repeats it for each case. On a shared page
        // the first line (100 to 200) would put ink at 154, where the third case expects white.
        SetUp();
        draw(write_var_line, {row("Line", c.x, c.y, c.align, c.angle, "100", "", "", "", "10", kStroke)});
        const QImage img = finish();
        // Each line in the table is 100 long, so (dx, dy) is a unit vector and t below counts
        // points along the line. A new case of another length would break this.
        const double dx = (c.x1 - c.x0) / 100, dy = (c.y1 - c.y0) / 100;
        const std::string what = std::string(c.x) + "/" + c.y + " " + c.align + " " + c.angle;
        for (double t : {3.0, 50.0, 97.0})
            EXPECT_TRUE(dark(img, c.x0 + t * dx, c.y0 + t * dy)) << what << " at " << t;
        EXPECT_TRUE(white(img, c.x0 - 4 * dx, c.y0 - 4 * dy)) << what << " before";
        EXPECT_TRUE(white(img, c.x1 + 4 * dx, c.y1 + 4 * dy)) << what << " after";
        // (dy, -dx) is square to the line; 5 points out clears the 2 points that half the line
        // width covers.
        EXPECT_TRUE(white(img, c.x0 + 50 * dx + 5 * dy, c.y0 + 50 * dy - 5 * dx)) << what << " beside";
    }
}

struct DashCase {
    const char* unit;
    const char* cell;
    const char* pattern;  // as written in the content stream
};

TEST_F(ShapeLineTest, DashPatternFromTheDashCell)
{
    // Dash and gap are converted from the preferred unit: 3 mm is 8.5 points and 2 mm is 5.67. The
    // phase of 1 mm is 2.83 points and is expected as 2, its whole part. A lone dash gets a gap of
    // 0. For "?" the gap is 400 - 2 * 10 = 380, while 400 - 2 * 300 is negative and becomes 0.
    const DashCase cases[] = {
        {"pt", "", "[] 0 d"},
        {"pt", "10 10", "[10 10] 0 d"},
        {"mm", "3 2,1", "[8.5 5.67] 2 d"},
        {"mm", "3", "[8.5 0] 0 d"},
        {"pt", "10 ?", "[10 380] 0 d"},   // a gap of the page height less two dashes
        {"pt", "300 ?", "[300 0] 0 d"},   // no gap below 0
    };
    for (const DashCase& c : cases) {
        SetUp();
        ctx->pref_unit = QString::fromLatin1(c.unit);
        draw(write_var_line, {row("Line", "100", "200", "L", "0", "100", c.cell, "", "", "10", kStroke)});
        finish();
        // Runs of white space become single blanks, so the pattern matches wherever the stream
        // breaks its lines.
        const QString content = page_content(file).simplified();
        EXPECT_TRUE(content.contains(QString::fromLatin1(c.pattern))) << c.cell << ": " << content.toStdString();
    }
}

TEST_F(ShapeLineTest, DashesShowOnThePage)
{
    // Ink runs from 100 to 110 and again from 120 to 130; the samples sit mid-dash and mid-gap.
    draw(write_var_line, {row("Line", "100", "200", "L", "0", "100", "10 10", "", "", "10", kStroke)});
    const QImage img = finish();
    EXPECT_TRUE(dark(img, 105, 200));
    EXPECT_TRUE(white(img, 115, 200));
    EXPECT_TRUE(dark(img, 125, 200));
}

TEST_F(ShapeLineTest, LabelLengthensTheLine)
{
    draw(write_var_line,
         {row("Line", "20", "200", "L", "0", "50", "", "Label text", "DejaVu Sans*Normal", "20", kStroke)});
    // GetTextWidth is given no font and measures in the one in force, so it has to follow draw.
    const double tw = engine->GetTextWidth(QStringLiteral("Label text"));
    // With a width near 0 the two checks below would also pass for a line that ignores its label.
    ASSERT_GT(tw, 50);
    const QImage img = finish();
    EXPECT_TRUE(dark(img, 20 + 50 + tw - 3, 200));
    EXPECT_TRUE(white(img, 20 + 50 + tw + 3, 200));
    EXPECT_TRUE(testsupport::page_text(file, 1).trimmed().isEmpty());  // measured, never drawn
}

TEST_F(ShapeLineTest, CopiesAndOpacity)
{
    // "50+3,0,50" starts at x = 50 and makes 3 copies, each 0 across and 50 up from the last: y =
    // 100, 150 and 200.
    draw(write_var_line, {row("Line", "50+3,0,50", "100", "L", "0", "100", "", "", "", "10",
                              "None,0 0 0 1,4,100,50,1")});
    const QImage img = finish();
    // Solid black is taken as grey 32; at half opacity over white that gives 32 + 111 = 143.
    for (double y : {100.0, 150.0, 200.0})
        EXPECT_NEAR(grey(img, 100, y), 32 + (255 - 32) / 2, 25) << y;
    EXPECT_TRUE(white(img, 100, 250));
    const auto states = page_gstates(file);
    ASSERT_EQ(states.size(), 1u);
    // CA and OP are the stroking opacity and overprint; their lower-case twins apply to fills.
    EXPECT_NEAR(states[0].CA, 0.5, 1e-6);
    EXPECT_EQ(states[0].OP, QStringLiteral("true"));
}

TEST_F(ShapeLineTest, GradientBandReplacesTheLine)
{
    // A band 200 long and 20 thick from (100, 200).
    draw(write_var_line, {row("Line", "100", "200", "LB", "0", "200", "20", "", "", "10",
                              gradient(true, "0", kBlackToWhite)),
                          row("Line", "100", "300", "LB", "0", "200", "20", "", "", "10",
                              gradient(true, "90", kBlackToWhite))});
    const QImage img = finish();
    EXPECT_LT(grey(img, 103, 210), 60);
    EXPECT_GT(grey(img, 297, 210), 235);
    EXPECT_TRUE(white(img, 200, 225));
    // At 90 degrees the blend runs upwards over only 20 points, so a sample 1 point from the edge
    // is already 5% along and the limits are looser.
    EXPECT_LT(grey(img, 200, 301), 80);
    EXPECT_GT(grey(img, 200, 319), 220);
    EXPECT_EQ(op_count(page_content(file), "S"), 0);  // no stroked line
}

TEST_F(ShapeLineTest, RadialBandReachesHalfItsDiagonal)
{
    // The band covers x 50 to 350 and y 180 to 220. Half its diagonal is sqrt(300 * 300 + 40 * 40)
    // / 2 = 151.
    draw(write_var_line, {row("Line", "200", "200", "CC", "0", "300", "40", "", "", "10",
                              gradient(false, "1", kBlackToWhite))});
    const QImage img = finish();
    EXPECT_GT(grey(img, 200, 200), 230);
    // 140 points from the centre of a ring of radius about 151: nearly black.
    EXPECT_LT(grey(img, 340, 200), 70);
    // This point lies well within the ring's radius but above the band, so it shows that the
    // gradient is clipped to the band.
    EXPECT_TRUE(white(img, 200, 225));
}

TEST_F(ShapeLineTest, NoneStrokeDrawsInTheColourInForce)
{
    // Magenta, set before draw; a fallback to black would fail the check on red.
    engine->SetStrokeColor(0, 1, 0, 0);
    draw(write_var_line, {row("Line", "100", "200", "L", "0", "100", "", "", "", "10", "None,None,4,100,100,0")});
    const QImage img = finish();
    const QColor c = at(img, 150, 200);
    EXPECT_GT(c.red(), 180);
    EXPECT_LT(c.green(), 100);
}

class ShapeTickTest : public ShapesTest {};

TEST_F(ShapeTickTest, NoneFillPaintsTheBoxInTheColourInForce)
{
    engine->SetFillColor(1, 0, 0, 0);
    draw(write_var_tick, {row("Tick", "100", "200", "LB", "0", "30", "20", "R", "", "10,0",
                              "None,0 0 0 1,.25,100,100,0")});
    const QImage img = finish();
    const QColor c = at(img, 115, 210);
    EXPECT_LT(c.red(), 80);
    EXPECT_GT(c.blue(), 180);
}

struct MarkCase {
    const char* code;
    std::vector<std::pair<double, double>> ink;
    std::vector<std::pair<double, double>> paper;
};

TEST_F(ShapeTickTest, TextCellChoosesTheMark)
{
    // Box 30 x 20 at (100, 200).
    const MarkCase cases[] = {
        // Check mark: (100, 215) to (110, 200) to (130, 220).
        {"", {{105, 207.5}, {120, 210}}, {{101, 219}, {125, 203}}},
        {" X", {{105, 207.5}, {120, 210}}, {{101, 219}, {125, 203}}},
        // Both diagonals.
        {"x", {{115, 210}, {106, 204}, {106, 216}}, {{106, 210}, {124, 210}}},
        // The filled box.
        {"R", {{102, 202}, {128, 218}}, {{132, 210}, {115, 222}}},
        // A disc of radius 15 about (115, 210).
        {"C", {{115, 210}, {115, 223}}, {{115, 227}, {101, 201}}},
    };
    // " X" shares the check mark with the empty cell, so a leading blank is significant. The disc
    // takes half the box width as its radius, which carries it past the top edge at 220: 223 is
    // ink and 227 is paper.
    for (const MarkCase& c : cases) {
        SetUp();
        draw(write_var_tick, {row("Tick", "100", "200", "LB", "0", "30", "20", c.code, "", "10,0",
                                  "0 0 0 1,0 0 0 1,2,100,100,0")});
        const QImage img = finish();
        for (auto [x, y] : c.ink)
            EXPECT_TRUE(dark(img, x, y)) << "'" << c.code << "' ink at " << x << "," << y;
        for (auto [x, y] : c.paper)
            EXPECT_TRUE(white(img, x, y)) << "'" << c.code << "' paper at " << x << "," << y;
    }
}

TEST_F(ShapeTickTest, BoxIsAlignedByBothLetters)
{
    // The first letter moves the box across and the second moves it up or down: "CC" gives 100 -
    // 15 = 85 and 200 - 10 = 190. A missing letter counts as left or bottom, so "C" alone keeps
    // 200.
    const struct {
        const char* align;
        double left, bottom;
    } cases[] = {{"LB", 100, 200}, {"CC", 85, 190}, {"RT", 70, 180}, {"C", 85, 200}, {"", 100, 200}};
    for (const auto& c : cases) {
        SetUp();
        draw(write_var_tick, {row("Tick", "100", "200", c.align, "0", "30", "20", "R", "", "10,0",
                                  "0 0 0 1,None,1,100,100,0")});
        const QImage img = finish();
        EXPECT_TRUE(dark(img, c.left + 2, c.bottom + 2)) << c.align;
        EXPECT_TRUE(dark(img, c.left + 28, c.bottom + 18)) << c.align;
        EXPECT_TRUE(white(img, c.left - 2, c.bottom + 10)) << c.align;
        EXPECT_TRUE(white(img, c.left + 32, c.bottom + 10)) << c.align;
        EXPECT_TRUE(white(img, c.left + 15, c.bottom - 2)) << c.align;
    }
}

TEST_F(ShapeTickTest, GradientFillsTheRoundedBox)
{
    draw(write_var_tick, {row("Tick", "100", "150", "LB", "0", "200", "100", "X", "", "10,20",
                              gradient(true, "0", kBlackToWhite, "None", "100", "1"))});
    const QImage img = finish();
    EXPECT_LT(grey(img, 104, 200), 60);
    EXPECT_GT(grey(img, 296, 200), 235);
    EXPECT_TRUE(white(img, 101.5, 151.5));  // rounded corner
    EXPECT_EQ(op_count(page_content(file), "S"), 0);  // no mark
    const auto states = page_gstates(file);
    ASSERT_EQ(states.size(), 1u);
    // A gradient is painted as a fill, hence the non-stroking op here, where the stroked line sets
    // OP.
    EXPECT_EQ(states[0].op, QStringLiteral("true"));
}

TEST_F(ShapeTickTest, RadialRingsUseTheGradientsOwnRadius)
{
    // The radius is 0.5 times half the box width, 0.5 * 100 = 50, and not a share of the diagonal
    // as for the line's band.
    draw(write_var_tick, {row("Tick", "200", "200", "CC", "0", "200", "200", "", "", "10,0",
                              gradient(false, "0.5", kBlackToWhite))});
    const QImage img = finish();
    EXPECT_GT(grey(img, 200, 200), 230);
    EXPECT_LT(grey(img, 260, 200), 60);  // beyond the ring of radius 50: extended black
}

class ShapeRobustnessTest : public ShapesTest {};

TEST_F(ShapeRobustnessTest, BrokenRowsDrawSafely)
{
    const QStringList colours = {
        QString(),
        QStringLiteral("Linear"),
        QStringLiteral("linear@1%radial@0"),
        QStringLiteral("Linearly 0 0 0 1,None"),
        QStringLiteral("linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*x$0 0 0 0*-5"),
        QStringLiteral("linear@0%radial@1%ang_menu@0%ang_rad@-3%gradient_box@0 0 0 1*0$1 1 1 1*9"),
        QStringLiteral("0 0 0 1,0 0 0 1,-4,abc,,x"),
        QStringLiteral("S-,S-"),
    };
    for (auto renderer : {vd::render::write_var_line, vd::render::write_var_tick,
                          vd::render::write_var_rect, vd::render::write_var_circle}) {
        // There are no checks on the output: the test passes when each renderer gets through the
        // malformed cells, and through a row with no cells, without crashing or throwing.
        for (const QString& colour : colours) {
            SetUp();
            draw(renderer, {row("Line", "abc", "-", "??", "x", "-50", "-?,", "", "", ",,", colour),
                            QStringList{}});
            finish();
        }
    }
}

TEST_F(ShapeRobustnessTest, IncompleteGradientSpecIsReportedOncePerRow)
{
    // The card number that the message begins with.
    run.cv = 2;
    draw(vd::render::write_var_rect,
         {row("Rectangle", "10+3,50,0", "100", "LB", "0", "40", "40", "", "", "10,0", "Linear blue,None"),
          row("Rectangle", "10", "200", "LB", "0", "40", "40", "", "", "10,0", gradient(true, "0", kBlackToWhite))});
    const QImage img = finish();
    // Three copies of the broken row give one message, and rows are counted from 1.
    EXPECT_EQ(run.error_lines, QStringList{QStringLiteral("Card 2 Line 1 : Incomplete gradient fill")});
    EXPECT_TRUE(white(img, 30, 120));
    // The row after the broken one is still drawn.
    EXPECT_LT(grey(img, 12, 220), 60);
}

TEST_F(ShapeRobustnessTest, CopyCountIsBounded)
{
    // The steps are 0, so the copies all land on one spot and only the message tells that the
    // count was cut.
    draw(write_var_tick, {row("Tick", "10+999999999,0,0", "100", "LB", "0", "1", "1", "R", "", "10,0",
                              "None,None,1,100,100,0")});
    finish();
    // An assertion that stops the test, since the next line indexes the list.
    ASSERT_EQ(run.error_lines.size(), 1);
    EXPECT_TRUE(run.error_lines[0].endsWith(QStringLiteral("Copy count limited to 100000")));
}

}  // namespace
}  // namespace shapetest
