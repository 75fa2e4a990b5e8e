// The preview arithmetic: picture sizes, canvas fitting, click distances,
// the length rule, angles and the picked pixel.

#include "widgets/page_geometry.h"

#include <gtest/gtest.h>

using namespace vdlayout;

namespace {

// A4 in points, 72 to the inch, so 595.276 / 72 * 150 gives 1240.16 pixels across at 150 dpi.
constexpr double kA4w = 595.276, kA4h = 841.89;

}  // namespace

TEST(PanelLength, RoundsInTheUnitBeforeScaling) {
    const struct {
        double pixels, res;
        const char* unit;
        const char* text;
    } cases[] = {
        {1240, 150, "mm", "209.97"}, {1753, 150, "mm", "296.84"}, {620, 150, "mm", "104.99"},
        {1240, 150, "in", "8.27"},   {1240, 150, "cm", "21.00"},  {1240, 150, "pt", "595.20"},
        {0, 150, "mm", "0.00"},      {-310, 150, "mm", "-52.49"}, {1240, 300, "mm", "104.99"},
    };
    // Each length is pixels / res in inches, turned into the unit and written with two decimals:
    // 1240 / 150 * 25.4 = 209.973 gives "209.97". The sign is kept, so -310 gives "-52.49".
    for (const auto& c : cases)
        EXPECT_EQ(panel_length(c.pixels, c.res, QString::fromLatin1(c.unit)), QLatin1String(c.text))
            << c.pixels << " " << c.unit;
}

TEST(RenderSize, ResolutionTimesThePageSize) {
    // Fractions of a pixel are dropped, not rounded: 841.89 / 72 * 150 = 1753.94 gives 1753.
    EXPECT_EQ(render_size({kA4w, kA4h}, 150), QSize(1240, 1753));
    EXPECT_EQ(render_size({kA4h, kA4w}, 150), QSize(1753, 1240));
    EXPECT_EQ(render_size({kA4w, kA4h}, 72), QSize(595, 841));
    EXPECT_TRUE(render_size({kA4w, kA4h}, 0).isEmpty());
    EXPECT_TRUE(render_size({kA4w, kA4h}, -150).isEmpty());
    // 0.2 / 72 * 150 is about 0.42, which truncates to no pixels at all.
    EXPECT_TRUE(render_size({0.2, 100}, 150).isEmpty());  // under a pixel wide
    // A resolution this large would give sides far beyond the range of int, so the result must be
    // empty and not an overflowed size.
    EXPECT_TRUE(render_size({kA4w, kA4h}, 1e12).isEmpty());
}

TEST(FitPicture, ByWidthOrByHeight) {
    QSizeF s = fit_picture(1240, 1753, 320, 460);
    EXPECT_DOUBLE_EQ(s.width(), 320);
    // The width fills the canvas and the height follows: 320 * 1753 / 1240 = 452.39, which is
    // within 460.
    EXPECT_NEAR(s.height(), 452.39, 0.005);
    s = fit_picture(1753, 1240, 320, 460);
    EXPECT_DOUBLE_EQ(s.width(), 320);
    EXPECT_EQ(int(s.height()), 226);
    // Filling the width would need a height of 1280, so the height limits: 460 * 100 / 400 = 115
    // wide.
    s = fit_picture(100, 400, 320, 460);
    EXPECT_EQ(int(s.width()), 115);
    EXPECT_DOUBLE_EQ(s.height(), 460);
    // Equality fits by height.
    s = fit_picture(320, 460, 320, 460);
    EXPECT_DOUBLE_EQ(s.height(), 460);
    EXPECT_TRUE(fit_picture(0, 100, 320, 460).isEmpty());
}

TEST(CornerDistances, FromEachCornerOfAnA4At150) {
    // Picture 1240 × 1753 on a canvas of 320 × 452, zoom 1, centred; unit mm.
    const ViewWindow v = view_window(1240, 1753, 1, 620, 876.5);
    EXPECT_DOUBLE_EQ(v.p_x, 0);
    EXPECT_DOUBLE_EQ(v.pw_width, 1240);
    const struct {
        Corner corner;
        const char* x;
        const char* y;
    } cases[] = {
        {Corner::TopLeft, "52.49", "65.67"},
        {Corner::BottomLeft, "52.49", "231.17"},
        {Corner::TopRight, "157.48", "65.67"},
        {Corner::BottomRight, "157.48", "231.17"},
    };
    for (const auto& c : cases) {
        // The click maps to picture pixel 80 / 320 * 1240 = 310 across and 100 / 452 * 1753 =
        // 387.83 down. Right and bottom corners measure from the far edge: 1240 - 310 = 930
        // pixels, or 157.48 mm.
        const QPointF d = corner_distances(v, 80, 100, 320, 452, 1240, 1753, c.corner);
        EXPECT_EQ(panel_length(d.x(), 150, u"mm"), QLatin1String(c.x));
        EXPECT_EQ(panel_length(d.y(), 150, u"mm"), QLatin1String(c.y));
    }
}

TEST(CornerDistances, ZoomShowsTheCentredHalf) {
    const ViewWindow v = view_window(1240, 1753, 2, 620, 876.5);
    // Zoom 2 shows 1240 / 2 = 620 pixels around centre 620, so the view starts at 310.
    EXPECT_DOUBLE_EQ(v.p_x, 310);
    EXPECT_DOUBLE_EQ(v.pw_width, 620);
    const QPointF p = picture_point(v, 80, 100, 320, 452);
    EXPECT_DOUBLE_EQ(p.x(), 80.0 / 320 * 1240 / 2 + 1240 / 4.0);
    EXPECT_DOUBLE_EQ(p.y(), 100.0 / 452 * 1753 / 2 + 1753 / 4.0);
}

TEST(AngleAndDistance, EveryDirectionFromPointOne) {
    const struct {
        double x2, y2;
        const char* angle;
        const char* distance;
    } cases[] = {
        {20, 20, "045.0", "14.14"}, {0, 20, "135.0", "14.14"}, {0, 0, "225.0", "14.14"},
        {20, 0, "315.0", "14.14"},  {10, 20, "090.0", "10.00"}, {10, 0, "270.0", "10.00"},
        {0, 10, "180.0", "10.00"},  {20, 10, "000.0", "10.00"}, {10, 10, "000.0", "0.00"},
    };
    for (const auto& c : cases) {
        // Angles run counter-clockwise from the positive x axis with y pointing up. Coinciding
        // points have no direction and must give "000.0".
        const AngleDistance r = angle_and_distance(10, 10, c.x2, c.y2);
        EXPECT_EQ(r.angle, QLatin1String(c.angle)) << c.x2 << "," << c.y2;
        EXPECT_EQ(r.distance, QLatin1String(c.distance)) << c.x2 << "," << c.y2;
    }
    EXPECT_EQ(angle_text(5.04), QStringLiteral("005.0"));
    // Rounding happens after the angle is found, so a value just under a full turn reads "360.0"
    // and does not wrap to "000.0".
    EXPECT_EQ(angle_text(359.99), QStringLiteral("360.0"));
}

TEST(PickPixel, UnderThePointerAndInsideThePicture) {
    const QSize size(1240, 1753);
    const ViewWindow v = view_window(1240, 1753, 1, 620, 876.5);
    EXPECT_EQ(pick_pixel(picture_point(v, 80, 100, 320, 452), size), QPoint(310, 387));
    EXPECT_EQ(pick_pixel({-3, -0.5}, size), QPoint(0, 0));
    // The far edge lies one past the last pixel index, so it is clamped to size - 1.
    EXPECT_EQ(pick_pixel({1240, 1753}, size), QPoint(1239, 1752));
    EXPECT_EQ(pick_pixel({5000, 12.7}, size), QPoint(1239, 12));
    // An empty picture has no pixel to clamp to; (-1, -1) marks that.
    EXPECT_EQ(pick_pixel({1, 1}, QSize()), QPoint(-1, -1));
}
