// Gradient fills of rectangles and circles: the direction of a linear
// gradient, its bands, its rings, the clip to the shape and the graphics
// state, read back from the rendered page.

#include "shapes_fixture.h"

#include "variable_data/render/shape_renderer.h"

namespace shapetest {
namespace {

using vd::render::write_var_circle;
using vd::render::write_var_rect;

// Black at the start, paper white at the end.
const QString kBlackToWhite = QStringLiteral("0 0 0 1*0$0 0 0 0*1");

class ShapeGradientTest : public ShapesTest {};

struct DirectionCase {
    const char* direction;
    double dark_x, dark_y, light_x, light_y;
};

TEST_F(ShapeGradientTest, LinearDirectionRunsAcrossTheRectangle)
{
    // 200 x 100 at (100, 150).
    const DirectionCase cases[] = {
        {"0", 105, 200, 295, 200},
        {"180", 295, 200, 105, 200},
        {"90", 200, 153, 200, 247},
        {"270", 200, 247, 200, 153},
    };
    for (const DirectionCase& c : cases) {
        SetUp();
        draw(write_var_rect, {row("Rectangle", "100", "150", "LB", "0", "200", "100", "", "", "10,0",
                                  gradient(true, c.direction, kBlackToWhite))});
        const QImage img = finish();
        EXPECT_LT(grey(img, c.dark_x, c.dark_y), 60) << c.direction;
        EXPECT_GT(grey(img, c.light_x, c.light_y), 235) << c.direction;
        EXPECT_NEAR(grey(img, 200, 200), 32 + (255 - 32) / 2, 25) << c.direction;
        // Clipped to the rectangle.
        EXPECT_TRUE(white(img, 95, 200)) << c.direction;
        EXPECT_TRUE(white(img, 200, 145)) << c.direction;
        EXPECT_TRUE(white(img, 305, 200)) << c.direction;
    }
}

TEST_F(ShapeGradientTest, ReversedDirectionReversesTheRowsOwnStops)
{
    // Uneven stops: black at 0, white at 0.25, black at 1. Drawn "180", the
    // white lies a quarter of the way from the far end.
    const QString stops = QStringLiteral("0 0 0 1*0$0 0 0 0*0.25$0 0 0 1*1");
    draw(write_var_rect, {row("Rectangle", "100", "50", "LB", "0", "200", "100", "", "", "10,0",
                              gradient(true, "0", stops)),
                          row("Rectangle", "100", "250", "LB", "0", "200", "100", "", "", "10,0",
                              gradient(true, "180", stops))});
    const QImage img = finish();
    EXPECT_GT(grey(img, 150, 100), 235);
    EXPECT_LT(grey(img, 295, 100), 60);
    EXPECT_GT(grey(img, 250, 300), 235);
    EXPECT_LT(grey(img, 105, 300), 60);
}

TEST_F(ShapeGradientTest, TurnedShapeAwayFromTheOriginKeepsItsGradient)
{
    // Turned by 90 degrees about (300, 100): the width runs up the page from
    // y = 100 to 300, the height to the left from x = 300 to 200.
    draw(write_var_rect, {row("Rectangle", "300", "100", "LB", "90", "200", "100", "", "", "10,0",
                              gradient(true, "0", kBlackToWhite))});
    const QImage img = finish();
    EXPECT_LT(grey(img, 250, 104), 60);
    EXPECT_GT(grey(img, 250, 296), 235);
    EXPECT_TRUE(white(img, 305, 200));
    EXPECT_TRUE(white(img, 195, 200));
    EXPECT_TRUE(white(img, 250, 305));
}

TEST_F(ShapeGradientTest, EveryStopPairIsOneBand)
{
    const QString stops = QStringLiteral("0 0 0 1*0$0 0 0 0*0.5$0 0 0 1*1");
    draw(write_var_rect, {row("Rectangle", "100", "150", "LB", "0", "200", "100", "", "", "10,0",
                              gradient(true, "0", stops))});
    const QImage img = finish();
    EXPECT_LT(grey(img, 103, 200), 60);
    EXPECT_GT(grey(img, 200, 200), 235);
    EXPECT_LT(grey(img, 297, 200), 60);
    EXPECT_EQ(op_count(page_content(file), "sh"), 2);
}

TEST_F(ShapeGradientTest, NoBandForOneStopOrAnUnknownDirection)
{
    draw(write_var_rect, {row("Rectangle", "100", "50", "LB", "0", "200", "100", "", "", "10,0",
                              gradient(true, "45", kBlackToWhite)),
                          row("Rectangle", "100", "250", "LB", "0", "200", "100", "", "", "10,0",
                              gradient(true, "0", "0 0 0 1*0"))});
    const QImage img = finish();
    EXPECT_TRUE(white(img, 150, 100));
    EXPECT_TRUE(white(img, 150, 300));
    EXPECT_EQ(op_count(page_content(file), "sh"), 0);
}

TEST_F(ShapeGradientTest, RadialRingsUseTheGradientsOwnRadius)
{
    // Black on the outer circle (radius factor x half the width), white at the
    // centre; the first ring is extended, so the corners beyond it stay black.
    draw(write_var_rect, {row("Rectangle", "200", "100", "CC", "0", "200", "100", "", "", "10,0",
                              gradient(false, "1", kBlackToWhite)),
                          row("Rectangle", "200", "300", "CC", "0", "200", "100", "", "", "10,0",
                              gradient(false, "0.5", kBlackToWhite))});
    const QImage img = finish();
    EXPECT_GT(grey(img, 200, 100), 230);
    EXPECT_LT(grey(img, 105, 55), 60);
    // 60 points from the centre: 0.6 of the way out of a 100-point ring, and
    // beyond a 50-point ring.
    const int wide = grey(img, 260, 100);
    EXPECT_GT(wide, 90);
    EXPECT_LT(wide, 180);
    EXPECT_LT(grey(img, 260, 300), 60);
    EXPECT_GT(grey(img, 200, 300), 230);
}

TEST_F(ShapeGradientTest, CircleGradientIsClippedToTheEllipse)
{
    draw(write_var_circle, {row("Circle", "200", "200", "CC", "0", "200", "100", "", "", "10",
                                gradient(true, "0", kBlackToWhite))});
    const QImage img = finish();
    EXPECT_LT(grey(img, 104, 200), 60);
    EXPECT_GT(grey(img, 296, 200), 235);
    EXPECT_TRUE(white(img, 110, 160));  // a corner of the box, outside the ellipse
    EXPECT_TRUE(white(img, 290, 240));
}

TEST_F(ShapeGradientTest, CircleGradientStrokeColourOutlinesTheEllipse)
{
    // The gradient sets no line width: the one in force when the row is drawn
    // strokes the outline, in the gradient's stroke colour.
    engine->SetLineWidth(6);
    draw(write_var_circle, {row("Circle", "200", "200", "CC", "0", "200", "100", "", "", "10",
                                gradient(true, "0", QStringLiteral("0 0 0 0*0$0 0 0 0*1"),
                                         QStringLiteral("0 1 0 0")) +
                                    QStringLiteral(",None,6,100,100,0"))});
    const QImage img = finish();
    const QColor edge = at(img, 200, 251.5);
    EXPECT_GT(edge.red(), 180);
    EXPECT_LT(edge.green(), 100);
}

struct GradientStateCase {
    bool circle;
    const char* fill_opacity;
    const char* over_print;
    double ca;
    bool overprint;
};

TEST_F(ShapeGradientTest, GradientOpacityAndOverprintComeFromTheGradientSpec)
{
    const GradientStateCase cases[] = {
        {false, "50", "1", 0.5, true},
        {false, "100", "0", 1, false},
        {true, "40", "1", 0.4, true},
        {true, "", "0", 1, false},
    };
    for (const GradientStateCase& c : cases) {
        SetUp();
        const QString fill = gradient(true, "0", kBlackToWhite, "None", c.fill_opacity, c.over_print);
        if (c.circle)
            draw(write_var_circle, {row("Circle", "200", "200", "CC", "0", "200", "100", "", "", "10", fill)});
        else
            draw(write_var_rect, {row("Rectangle", "200", "200", "CC", "0", "200", "100", "", "", "10,0", fill)});
        const QImage img = finish();
        const auto states = page_gstates(file);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_NEAR(states[0].ca, c.ca, 1e-6);
        EXPECT_EQ(states[0].op, c.overprint ? QStringLiteral("true") : QStringLiteral("false"));
        EXPECT_NEAR(grey(img, 104, 200), 32 + (255 - 32) * (1 - c.ca), 25);
    }
}

TEST_F(ShapeGradientTest, EachCopyCarriesItsOwnGradient)
{
    draw(write_var_rect, {row("Rectangle", "20+3,130,0", "150", "LB", "0", "100", "100", "", "", "10,0",
                              gradient(true, "0", kBlackToWhite))});
    const QImage img = finish();
    for (double left : {20.0, 150.0, 280.0}) {
        EXPECT_LT(grey(img, left + 3, 200), 60) << left;
        EXPECT_GT(grey(img, left + 97, 200), 235) << left;
    }
    EXPECT_EQ(op_count(page_content(file), "sh"), 3);
}

}  // namespace
}  // namespace shapetest
