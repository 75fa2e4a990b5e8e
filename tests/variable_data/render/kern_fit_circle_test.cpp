#include "render_fixture.h"
#include "support/text_shows.h"

#include <cmath>

using namespace rendertest;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");
const QString kBlack = QStringLiteral("0 0 0 1,None,.25,100,100,0");

// Where each run of text of a content stream starts on the page, x less x0.
std::vector<double> text_x(const QString& content, double x0)
{
    std::vector<double> xs;
    for (const auto& t : testsupport::text_shows(content)) xs.push_back(t.at.e - x0);
    return xs;
}

// The angle of a run's text space on the page, in degrees.
double turn_of(const testsupport::TextShow& t) { return std::atan2(t.at.b, t.at.a) * 180 / M_PI; }

double width_of(const QString& text, double size)
{
    pdf::PdfEngine e;
    e.SetFont(kFont, 0, size);
    return e.GetTextWidth(text);
}

struct KernCase {
    const char* align;
    double line_shift;  // times the line width
    double anchor;      // times the character width
};

class Kern : public RenderTest, public ::testing::WithParamInterface<KernCase> {};

TEST_P(Kern, CharactersSitOnTheirPitchPoints)
{
    const KernCase& c = GetParam();
    ctx->pref_unit = "mm";
    // 5 mm is 14.17 points whatever the characters' widths; a negative pitch
    // moves the same way.
    draw({row("Text Kern", "30", "200", c.align, "0", "-5", "", "WiWiW", kFont, "12", kBlack)});
    const QString f = finish();
    const QString content = page_content(f, 1);
    // From X (30 mm): the line's shift for the alignment, then the pitch
    // points and each character's anchor.
    const auto xs = text_x(content, 30 * 72 / 25.4);
    ASSERT_EQ(xs.size(), 5u);
    const double pitch = 14.17, line = 4 * pitch;
    for (int i = 0; i < 5; ++i) {
        const double cw = width_of(i % 2 ? "i" : "W", 12);
        EXPECT_NEAR(xs[static_cast<size_t>(i)], c.line_shift * line + i * pitch + c.anchor * cw, 0.01) << i;
    }
    EXPECT_EQ(testsupport::page_text(f, 1).simplified().remove(' '), QStringLiteral("WiWiW"));
}

INSTANTIATE_TEST_SUITE_P(Anchors, Kern,
                         ::testing::Values(KernCase{"L", 0, 0}, KernCase{"C", -0.5, -0.5}, KernCase{"R", -1, -1},
                                           // A vertical letter last: anchored on the left.
                                           KernCase{"LB", 0, 0}));

TEST_F(RenderTest, FitSpreadsTheLineOverTheWidth)
{
    draw({row("Text Fit", "100", "700", "L", "0", "200", "", "ABCD", kFont, "12", kBlack),
          row("Text Fit", "100", "600", "L", "0", "20", "", "Squeezed", kFont, "12", kBlack),
          row("Text Fit", "100", "500", "L", "0", "200", "", "Z", kFont, "12", kBlack)});
    const QString f = finish();
    const auto chars = page_chars(f, 1);
    double first_left = 1e9, last_right = 0;
    for (const auto& c : chars)
        if (c.bottom > 690) {
            first_left = std::min(first_left, c.left);
            last_right = std::max(last_right, c.right);
        }
    EXPECT_NEAR(first_left, 100, 0.6);
    EXPECT_NEAR(last_right, 300, 0.6);
    const auto xs = text_x(page_content(f, 1), 100);
    ASSERT_EQ(xs.size(), 4u + 8u + 1u);
    // Narrower than the text: the characters close up.
    const double natural = width_of("Squeezed", 12);
    const double gap = (20 - natural) / 7;
    EXPECT_NEAR(xs[5] - xs[4], width_of("S", 12) + gap, 0.01);
    EXPECT_LT(xs[11], natural);
    // One character: at the pen, no spacing, no division by zero.
    EXPECT_DOUBLE_EQ(xs[12], 0);
}

struct CircleCase {
    const char* dir;
    double min_distance, max_distance;  // of a glyph's centre from the circle's, from R
    bool clockwise;
};

class Circle : public RenderTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(Circle, CharactersFollowTheCircle)
{
    const CircleCase& c = GetParam();
    draw({row("Text Circle", "300", "400", "C", "0", "100", c.dir, "ABCDEFGHIJ|KLM", kFont, "12", kBlack)});
    const QString f = finish();
    // The characters, drawn one by one, in their order of writing.
    const QString content = page_content(f, 1);
    EXPECT_EQ(testsupport::text_shows(content).size(), 13u);
    const auto chars = page_chars(f, 1);
    ASSERT_GE(chars.size(), 13u);
    std::vector<double> angles;
    double angle_a = 0, angle_j = 0;
    for (const auto& ch : chars) {
        const double cx = (ch.left + ch.right) / 2 - 300, cy = (ch.bottom + ch.top) / 2 - 400;
        const double r = std::hypot(cx, cy);
        const bool outer = QStringLiteral("ABCDEFGHIJ").contains(ch.text);
        const double radius = outer ? 100 : 100 - 14.4;
        EXPECT_GE(r, radius + c.min_distance) << ch.text.toStdString();
        EXPECT_LE(r, radius + c.max_distance) << ch.text.toStdString();
        if (outer) angles.push_back(std::atan2(cy, cx));
        if (ch.text == "A") angle_a = std::atan2(cy, cx);
        if (ch.text == "J") angle_j = std::atan2(cy, cx);
    }
    ASSERT_EQ(angles.size(), 10u);
    // Centred on the top of the circle, running round it clockwise or
    // counter-clockwise from A to J.
    EXPECT_NEAR((angle_a + angle_j) / 2, M_PI / 2, 0.1);
    if (c.clockwise)
        EXPECT_GT(angle_a, angle_j + 0.5);
    else
        EXPECT_LT(angle_a + 0.5, angle_j);
}

INSTANTIATE_TEST_SUITE_P(Directions, Circle,
                         ::testing::Values(CircleCase{"C,0", 0, 12, true},
                                           // Counter-clockwise, each character turned
                                           // half a turn, inside the circle.
                                           CircleCase{"X,0", -12, 0, false}));

TEST_F(RenderTest, CircleSpreadSharesTheSpareAngle)
{
    // Spread 180 degrees: the first and last characters half a circle apart.
    draw({row("Text Circle", "300", "400", "L", "0", "100", "C,180", "OOOOO", kFont, "12", kBlack)});
    const QString f = finish();
    const auto shows = testsupport::text_shows(page_content(f, 1));
    // One turn from each character to the next.
    ASSERT_EQ(shows.size(), 5u);
    const double o = width_of("O", 12);
    const double natural = 5 * o / (6.28 * 100) * 360;
    const double step = o / (5 * o) * natural + (180 - natural) / 4;
    double total = 0;
    for (size_t i = 1; i < shows.size(); ++i) {
        const double turn = std::remainder(turn_of(shows[i]) - turn_of(shows[i - 1]), 360.0);
        EXPECT_NEAR(turn, -step, 0.01) << i;
        total += turn;
    }
    // First character's start to last character's end: the spread.
    EXPECT_NEAR(-total + natural / 5, 180, 0.01);
}

}  // namespace
