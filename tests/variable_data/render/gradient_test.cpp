/*
 * Draws rows of text whose colour field holds a gradient spec, then checks the shadings that end
 * up in the PDF. The tests build a spec with gradient(), hand it to the fixture's draw(), and call
 * finish() before reading anything, because the readers work on the closed file. Shading
 * dictionaries are picked out by regular expression and their coordinates compared with text
 * widths measured on a separate engine. The last test skips rows and calls the stop, colour and
 * shading functions directly.
 */
#include "render_fixture.h"

#include <cmath>

#include "variable_data/render/gradient.h"

using namespace rendertest;
using vd::editor::GradientStop;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");

// Fills a spec of key@value fields separated by percent signs. In stops, each stop is four CMYK
// numbers, an asterisk and a position, with a dollar sign between stops. The five values go in
// through a single arg() call, so a percent sign inside a value is not taken for a place marker.
QString gradient(const char* linear, const char* direction, const char* stops, const char* stroke = "None",
                 const char* fill_opacity = "100")
{
    return QStringLiteral("linear@%1%radial@0%ang_menu@0%ang_rad@%2%gradient_box@%3%text_col@Gradient%"
                          "stroke_col@%4%stroke_width@.25%fill_opacity@%5%stroke_opacity@100%over_print@0")
        .arg(linear, direction, stops, stroke, fill_opacity);
}

struct Shading {
    int type = 0;
    std::vector<double> coords;
    std::vector<double> c0, c1;
    bool extend = false;
};

std::vector<double> numbers(const QString& s)
{
    std::vector<double> v;
    for (const QString& p : s.split(' ', Qt::SkipEmptyParts)) v.push_back(p.toDouble());
    return v;
}

// Works line by line on the dump from all_objects() and keeps the order of the lines, so the
// indexes in the tests depend on the order of objects in the file. A key absent from the line
// leaves its vector empty, which is why some tests assert the size before indexing.
std::vector<Shading> shadings(const QString& objects)
{
    std::vector<Shading> out;
    const QRegularExpression re(QStringLiteral(
        "/ShadingType (\\d)"));
    const QRegularExpression coords(QStringLiteral("/Coords \\[([^\\]]*)\\]"));
    const QRegularExpression c0(QStringLiteral("/C0 \\[([^\\]]*)\\]")), c1(QStringLiteral("/C1 \\[([^\\]]*)\\]"));
    // Captures just the first of the two Extend flags, the one for the start of the shading.
    const QRegularExpression ext(QStringLiteral("/Extend \\[ (true|false)"));
    for (const QString& line : objects.split('\n')) {
        const auto m = re.match(line);
        if (!m.hasMatch()) continue;
        Shading s;
        s.type = m.captured(1).toInt();
        s.coords = numbers(coords.match(line).captured(1));
        s.c0 = numbers(c0.match(line).captured(1));
        s.c1 = numbers(c1.match(line).captured(1));
        s.extend = ext.match(line).captured(1) == "true";
        out.push_back(s);
    }
    return out;
}

// Measures on a fresh engine, so neither the font nor the state of the fixture's engine can
// influence the expected width.
double width_of(const QString& text, double size)
{
    pdf::PdfEngine e;
    e.SetFont(kFont, 0, size);
    return e.GetTextWidth(text);
}

TEST_F(RenderTest, LinearGradientRunsAlongTheLineFromFirstStopToLast)
{
    const QString spec = gradient("1", "0", "0 0 0 1*0.00$1 0 0 0*1");
    draw({row("Text", "300", "200", "R", "0", "", "", "Shaded", kFont, "30", spec + ",None,.25,100,100,0")});
    const QString f = finish();
    const auto sh = shadings(all_objects(f));
    ASSERT_EQ(sh.size(), 1u);
    const double w = width_of("Shaded", 30);
    EXPECT_EQ(sh[0].type, 2);
    ASSERT_EQ(sh[0].coords.size(), 4u);
    // Right alignment puts the end of the line on X, so the axis runs from 300 - w to 300 along
    // the baseline at 200.
    EXPECT_NEAR(sh[0].coords[0], 300 - w, 0.01);
    EXPECT_NEAR(sh[0].coords[1], 200, 0.01);
    EXPECT_NEAR(sh[0].coords[2], 300, 0.01);
    EXPECT_NEAR(sh[0].coords[3], 200, 0.01);
    EXPECT_EQ(sh[0].c0, (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(sh[0].c1, (std::vector<double>{1, 0, 0, 0}));
    EXPECT_TRUE(sh[0].extend);
    const QString content = page_content(f, 1);
    // Text mode 7 adds the glyphs to the clipping path without painting them; the sh operator then
    // paints the shading through that clip. The text stays extractable, as the next check shows.
    EXPECT_TRUE(content.contains(QStringLiteral("7 Tr"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral(" sh")));
    EXPECT_EQ(testsupport::page_text(f, 1).simplified().remove(' '), QStringLiteral("Shaded"));

    // Painted: left end black, right end cyan.
    const QImage img = testsupport::render_page(f, 1, 144);
    ASSERT_FALSE(img.isNull());
    // The most inked pixel of a band of columns across the glyphs.
    const auto darkest = [&](double from, double to) {
        QRgb best = qRgb(255, 255, 255);
        // At 144 dpi a point is two pixels, hence the factor 2. Image rows count from the top, so
        // the band from 225 down to 195 points above the page bottom becomes ph - 225 to ph - 195;
        // it encloses the baseline at 200.
        for (int x = static_cast<int>(from * 2); x < static_cast<int>(to * 2); ++x)
            for (int y = static_cast<int>((ctx->ph - 225) * 2); y < static_cast<int>((ctx->ph - 195) * 2); ++y)
                if (qGray(img.pixel(x, y)) < qGray(best)) best = img.pixel(x, y);
        return best;
    };
    const QRgb left = darkest(300 - w, 300 - w + 15);
    const QRgb right = darkest(300 - 15, 300);
    EXPECT_LT(qRed(left) + qGreen(left) + qBlue(left), 200);  // near black
    EXPECT_LT(qRed(right), 120);                              // cyan: little red
    EXPECT_GT(qBlue(right), 150);
}

TEST_F(RenderTest, ReversedDirectionTakesTheStopsLastToFirst)
{
    // Reversal turns the positions 0, 0.25, 1 into 0, 0.75, 1 and swaps the colour order. The
    // first segment therefore covers three quarters of the width, from the cyan stop to the
    // magenta one, and the second runs on to black.
    const QString spec = gradient("1", "180", "0 0 0 1*0$0 1 0 0*0.25$1 0 0 0*1");
    draw({row("Text", "100", "200", "L", "0", "", "", "Backwards", kFont, "30", spec)});
    const auto sh = shadings(all_objects(finish()));
    const double w = width_of("Backwards", 30);
    ASSERT_EQ(sh.size(), 2u);
    EXPECT_NEAR(sh[0].coords[0], 100, 0.01);
    EXPECT_NEAR(sh[0].coords[2], 100 + 0.75 * w, 0.01);
    EXPECT_EQ(sh[0].c0, (std::vector<double>{1, 0, 0, 0}));
    EXPECT_EQ(sh[0].c1, (std::vector<double>{0, 1, 0, 0}));
    EXPECT_NEAR(sh[1].coords[2], 100 + w, 0.01);
    EXPECT_EQ(sh[1].c1, (std::vector<double>{0, 0, 0, 1}));
    EXPECT_FALSE(sh[0].extend);
    EXPECT_FALSE(sh[1].extend);
}

// The axis is vertical here: it starts below the baseline, and its length is the font size of 40
// rather than the text width.
TEST_F(RenderTest, AcrossTheBaselineTheAxisRunsUpOverTheSize)
{
    const QString spec = gradient("1", "90", "0 0 0 1*0$1 0 0 0*1");
    draw({row("Text", "100", "200", "L", "0", "", "", "Up", kFont, "40", spec)});
    const auto sh = shadings(all_objects(finish()));
    ASSERT_EQ(sh.size(), 1u);
    EXPECT_NEAR(sh[0].coords[0], 100, 0.01);
    EXPECT_LT(sh[0].coords[1], 200);  // starts at the descent
    EXPECT_NEAR(sh[0].coords[3] - sh[0].coords[1], 40, 0.01);
}

// Coordinates of a type 3 shading are x0 y0 r0 x1 y1 r1, so indexes 2 and 5 are the radii. Radius
// falls as position rises: stops at 0, 0.5 and 1 give w/2, w/4 and 0, hence two rings that share
// the radius w/4.
TEST_F(RenderTest, RadialGradientRingsFromTheCircleOfTheLineToItsCentre)
{
    const QString spec = gradient("0", "1.02", "0 0 0 1*0$0 1 0 0*0.5$1 0 0 0*1", "0 0 0 1", "50");
    draw({row("Text", "300", "200", "C", "0", "", "", "Round", kFont, "30", spec)});
    const QString f = finish();
    const auto sh = shadings(all_objects(f));
    const double w = width_of("Round", 30);
    ASSERT_EQ(sh.size(), 2u);
    EXPECT_EQ(sh[0].type, 3);
    EXPECT_NEAR(sh[0].coords[0], 300, 0.01);
    EXPECT_NEAR(sh[0].coords[2], w / 2, 0.01);
    EXPECT_NEAR(sh[0].coords[5], w / 4, 0.01);
    EXPECT_NEAR(sh[1].coords[2], w / 4, 0.01);
    EXPECT_NEAR(sh[1].coords[5], 0, 0.01);
    const QString content = page_content(f, 1);
    EXPECT_TRUE(content.contains(QStringLiteral("5 Tr")));  // stroked and clipped
    EXPECT_EQ(operands(content, "K", 4).front(), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_TRUE(all_objects(f).contains(QStringLiteral("/ca 0.5")));
    // The gradient's own stroke width outlines the glyphs.
    const auto w_ops = operands(content, "w", 1);
    ASSERT_EQ(w_ops.size(), 1u);
    EXPECT_DOUBLE_EQ(w_ops[0][0], 0.25);
}

// The rows sit 100 points apart on one page and are drawn in order, so shading i belongs to row i.
TEST_F(RenderTest, GradientOverprintAndHorizontalPlacementOfAllThreeTypes)
{
    QString spec = gradient("1", "0", "0 0 0 1*0$1 0 0 0*1");
    spec.replace("over_print@0", "over_print@1");
    draw({row("Text", "300", "700", "C", "0", "", "", "Centre", kFont, "20", spec),
          row("Text Kern", "300", "600", "R", "0", "10", "", "ABC", kFont, "20", spec),
          row("Text Fit", "300", "500", "R", "0", "100", "", "ABC", kFont, "20", spec)});
    const QString f = finish();
    EXPECT_TRUE(all_objects(f).contains(QStringLiteral("/OP true")));
    const auto sh = shadings(all_objects(f));
    ASSERT_EQ(sh.size(), 3u);
    const double w = width_of("Centre", 20);
    EXPECT_NEAR(sh[0].coords[0], 300 - w / 2, 0.01);
    EXPECT_NEAR(sh[0].coords[2], 300 + w / 2, 0.01);
    // "Text Kern": the line spans two pitches; "Text Fit": the fit width.
    EXPECT_NEAR(sh[1].coords[0], 280, 0.01);
    EXPECT_NEAR(sh[1].coords[2], 300, 0.01);
    EXPECT_NEAR(sh[2].coords[0], 200, 0.01);
    EXPECT_NEAR(sh[2].coords[2], 300, 0.01);
    const auto chars = page_chars(f, 1);
    double fit_right = 0;
    // The vertical limits single out the row at 500, leaving the other two rows out of the
    // maximum.
    for (const auto& c : chars)
        if (c.bottom < 520 && c.bottom > 480) fit_right = std::max(fit_right, c.right);
    EXPECT_NEAR(fit_right, 300, 0.6);
}

// Three specs that must yield no shading: a single stop, an angle of 45, and a spec with no stops
// at all. The checks cover the whole file, so one shading from any row fails the test.
TEST_F(RenderTest, GradientWithTooFewStopsOrAnUnknownDirectionPaintsNothing)
{
    draw({row("Text", "100", "700", "L", "0", "", "", "One", kFont, "20", gradient("1", "0", "0 0 0 1*0")),
          row("Text", "100", "600", "L", "0", "", "", "Odd", kFont, "20", gradient("1", "45", "0 0 0 1*0$1 0 0 0*1")),
          row("Text", "100", "500", "L", "0", "", "", "Bare", kFont, "20", "Linear@1")});
    const QString f = finish();
    EXPECT_TRUE(shadings(all_objects(f)).empty());
    EXPECT_FALSE(page_content(f, 1).contains(QStringLiteral(" sh")));
}

TEST(GradientEngine, StopsOrderAndSegments)
{
    std::vector<GradientStop> stops(3);
    stops[0].position = 0.2;
    stops[1].position = 0.4;
    stops[2].position = 0.7;
    stops[2].cmyk = {1, 0, 0, 0};
    const auto rev = vd::render::ordered_stops(stops, true);
    ASSERT_EQ(rev.size(), 3u);
    // Reversed positions are distances from the last stop, not 1 - p: 0.7 - 0.7 = 0, 0.7 - 0.4 =
    // 0.3 and 0.7 - 0.2 = 0.5. Using 1 - p would give 0.3, 0.6 and 0.8.
    EXPECT_DOUBLE_EQ(rev[0].position, 0);
    EXPECT_DOUBLE_EQ(rev[1].position, 0.3);
    EXPECT_DOUBLE_EQ(rev[2].position, 0.5);
    EXPECT_EQ(rev[0].cmyk, (vd::editor::Cmyk{1, 0, 0, 0}));

    // Components scale to 255 and are cut, not rounded: 0.5 gives 127.5 and so 127, 0.25 gives
    // 63.75 and so 63. Values outside 0 to 1 are clamped first.
    EXPECT_EQ(vd::render::shading_colour({0.5, 0.25, 1, 0}), pdf::PdfEngine::CMYK(127, 63, 255, 0));
    EXPECT_EQ(vd::render::shading_colour({2, -1, 0, 0}), pdf::PdfEngine::CMYK(255, 0, 0, 0));

    pdf::PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.Append();
    // The 99 is a leftover entry that make_axial() must drop: three stops make two segments, so a
    // size of 2 proves the list was replaced, not appended to.
    std::vector<std::int64_t> list{99};
    int yields = 0;
    vd::render::make_axial(e, stops, {10, 10}, {0, 1}, 100, vd::render::Extend::All, list, [&] { ++yields; });
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(yields, 2);
    for (auto h : list) EXPECT_GE(h, 0);
    // One stop has no segment to draw, yet the handles from the previous call must still be
    // cleared.
    vd::render::make_rings(e, {stops[0]}, {0, 0}, 10, 10, vd::render::Extend::None, list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
