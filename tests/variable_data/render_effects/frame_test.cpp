// The shared renderer steps: origin rules, colour spec, draw modes,
// opacity and overprint, random colours, spot colours, the line measure.

#include <cmath>
#include <set>

#include "effects_fixture.h"
#include "variable_data/render/effects_frame.h"
#include "variable_data/render/effects_renderers.h"

using namespace effects_test;
using vd::render::EffectsFrame;

namespace {

// The X cell as typed, the rule that decides when it counts from the far edge, the preferred unit,
// and the expected position in points from the left edge of the page.
struct OriginCase {
    const char* cell;
    EffectsFrame::FarEdge rule;
    const char* unit;
    double expected;
};

class OriginTest : public EffectsTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(OriginTest, FarEdgeRules)
{
    const OriginCase& c = GetParam();
    ctx_->pref_unit = QString::fromLatin1(c.unit);
    row({QStringLiteral("Text Swing"), QString::fromLatin1(c.cell)});
    EffectsFrame f(*ctx_);
    EXPECT_NEAR(f.origin_x(c.rule), c.expected, 1e-9) << c.cell;
}

// An empty cell means the middle of the page, and -20 means 595.28 - 20 = 575.28 under each rule.
// The rules part at "-0": Sign looks at the value, which is zero, and stays at the left edge,
// while the other two see the minus and go to the far edge. 50 mm are 141.7323 points; the tight
// tolerance requires the result rounded to 141.73.
INSTANTIATE_TEST_SUITE_P(
    Cells, OriginTest,
    ::testing::Values(OriginCase{"", EffectsFrame::FarEdge::Sign, "pt", 595.28 / 2},
                      OriginCase{"0", EffectsFrame::FarEdge::SignOrMinus, "pt", 0},
                      OriginCase{"-20", EffectsFrame::FarEdge::Sign, "pt", 575.28},
                      OriginCase{"-20", EffectsFrame::FarEdge::Minus, "pt", 575.28},
                      OriginCase{"-20", EffectsFrame::FarEdge::SignOrMinus, "pt", 575.28},
                      OriginCase{"-0", EffectsFrame::FarEdge::Sign, "pt", 0},
                      OriginCase{"-0", EffectsFrame::FarEdge::Minus, "pt", 595.28},
                      OriginCase{"-0", EffectsFrame::FarEdge::SignOrMinus, "pt", 595.28},
                      OriginCase{"50", EffectsFrame::FarEdge::Sign, "mm", 141.73},
                      OriginCase{"12mm", EffectsFrame::FarEdge::Sign, "xx", 0}));

TEST(FrameColours, RandomColoursStayInTheirRange)
{
    // A fixed seed gives the same draws on each run, so the check below that all four values occur
    // cannot fail by chance.
    std::mt19937_64 source(7);
    std::set<double> seen_k;
    for (int i = 0; i < 2000; ++i) {
        const auto c = EffectsFrame::random_colour(source);
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(c[j], 0.0);
            EXPECT_LE(c[j], 1.0);
            // The first three parts come in steps of a tenth, so ten times the value must be
            // whole.
            EXPECT_NEAR(c[j] * 10, std::round(c[j] * 10), 1e-9);
        }
        // The slack is for binary fractions: 3 * 0.1 comes out slightly above 0.3.
        EXPECT_LE(c[3], 0.3 + 1e-12);
        seen_k.insert(c[3]);
    }
    EXPECT_EQ(seen_k.size(), 4u);  // 0, .1, .2 and .3 all occur
}

TEST(FrameDraw, BoundsTheWrongWayRoundAreSwapped)
{
    std::mt19937_64 source(3);
    for (int i = 0; i < 200; ++i) {
        // The bounds are passed high first. Standard distributions require the low bound first, so
        // draw() has to put them in order before using them.
        const auto v = vd::render::draw(source, 2, -2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
    }
}

struct ModeCase {
    const char* spec;
    std::vector<double> modes;  // Tr operands written
};

class DrawModeTest : public EffectsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DrawModeTest, ModeFollowsFillAndStroke)
{
    ctx_->spots.names = {QStringLiteral("Gold")};
    // Names and handles are parallel lists: a spot colour's handle has the same index as its name.
    ctx_->spots.handles = {pdf_.CreateSeparationCS(QStringLiteral("Gold"), 1, -1, pdf::PdfEngine::CMYK(0, 50, 255, 0))};
    // The colour spec is the eleventh cell, which is why nine empty ones stand before it.
    row({QStringLiteral("Text Swing"), {}, {}, {}, {}, {}, {}, {}, {}, {}, QString::fromLatin1(GetParam().spec)});
    EffectsFrame f(*ctx_);
    f.set_font(f.font(EffectsFrame::Styles::FourStyle, 12));
    f.apply_colours(EffectsFrame::Order::ModeFirst);
    pdf_.WriteText(100, 100, QStringLiteral("A"));
    finish();
    std::vector<double> modes;
    // Comparing the whole list also checks that the mode is written just once, and that 0 is
    // written although a PDF page starts with it.
    for (const Op& o : ops_named("Tr")) modes.push_back(o.nums.at(0));
    EXPECT_EQ(modes, GetParam().modes) << GetParam().spec;
}

// In PDF, mode 0 fills, 1 strokes and 2 does both. The last case finds "Gold" through "S-gold", so
// the case of a spot name does not matter.
INSTANTIATE_TEST_SUITE_P(Specs, DrawModeTest,
                         ::testing::Values(ModeCase{"0 0 0 1,None,1,100,100,0", {0}},
                                           ModeCase{"None,0 0 0 1,1,100,100,0", {1}},
                                           ModeCase{"random,S-gold,1,100,100,0", {2}}));

TEST_F(EffectsTest, NoneNoneKeepsTheModeOfAnEarlierRow)
{
    pdf_.SetTextDrawMode(1);
    row({QStringLiteral("Text Swing"), {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("None,None,.25,100,100,0")});
    EffectsFrame f(*ctx_);
    f.apply_colours(EffectsFrame::Order::ModeFirst);
    // With neither fill nor stroke there is no mode to choose, so the 1 set beforehand remains,
    // while the line width is still taken from the row.
    EXPECT_EQ(pdf_.GetTextDrawMode(), 1);
    EXPECT_DOUBLE_EQ(pdf_.GetLineWidth(), 0.25);
}

TEST_F(EffectsTest, OpacityAndOverprintGoIntoTheGraphicsState)
{
    row({QStringLiteral("Text Swing"), {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("0 0 0 1,None,1,50,25,1")});
    EffectsFrame f(*ctx_);
    f.set_font(f.font(EffectsFrame::Styles::FourStyle, 12));
    f.apply_colours(EffectsFrame::Order::StateFirst);
    pdf_.WriteText(100, 100, QStringLiteral("A"));
    finish();
    // Percentages become fractions: 50 gives a fill opacity (/ca) of 0.5 and 25 a stroke opacity
    // (/CA) of 0.25. The final 1 turns overprint on.
    EXPECT_EQ(ext_gstate_values("/ca"), std::vector<std::string>{"0.5"});
    EXPECT_EQ(ext_gstate_values("/CA"), std::vector<std::string>{"0.25"});
    EXPECT_EQ(ext_gstate_values("/OP"), std::vector<std::string>{"true"});
    EXPECT_EQ(ext_gstate_values("/OPM"), std::vector<std::string>{"1"});
}

TEST_F(EffectsTest, MissingOpacityDrawsOpaqueAndOverprintNeedsOne)
{
    row({QStringLiteral("Text Swing"), {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("0 0 0 1,None,1,,,true")});
    EffectsFrame f(*ctx_);
    f.set_font(f.font(EffectsFrame::Styles::FourStyle, 12));
    f.apply_colours(EffectsFrame::Order::StateFirst);
    pdf_.WriteText(100, 100, QStringLiteral("A"));
    finish();
    // Empty opacity fields count as fully opaque, not as zero, which would make the text
    // invisible. The word "true" does not switch overprint on.
    EXPECT_EQ(ext_gstate_values("/ca"), std::vector<std::string>{"1"});
    EXPECT_EQ(ext_gstate_values("/OP"), std::vector<std::string>{"false"});
}

TEST_F(EffectsTest, SpotFillUsesItsSeparationAndAnUnknownNameIsReportedOnce)
{
    ctx_->spots.names = {QStringLiteral("Gold")};
    ctx_->spots.handles = {pdf_.CreateSeparationCS(QStringLiteral("Gold"), 1, -1, pdf::PdfEngine::CMYK(0, 50, 255, 0))};
    row({QStringLiteral("Text Swing"), {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("s-GOLD,S-Silver,1,100,100,0")});
    EffectsFrame f(*ctx_);
    f.set_font(f.font(EffectsFrame::Styles::FourStyle, 30));
    f.apply_colours(EffectsFrame::Order::ModeFirst);
    // apply_colours() has already met the unknown stroke colour; asking for it again must not add
    // a second message.
    f.stroke_colour();
    pdf_.WriteText(100, 100, QStringLiteral("A"));
    finish();
    ASSERT_EQ(run_.error_lines.size(), 1);
    EXPECT_EQ(run_.error_lines.at(0), QStringLiteral("Card 3 Line 1 : Spot colour Silver not found"));
    const auto scn = ops_named("scn");
    // scn sets a fill colour, SCN would set a stroke. The single operand is the tint, and 1.0 is
    // the full spot colour.
    ASSERT_EQ(scn.size(), 1u);
    EXPECT_DOUBLE_EQ(scn[0].nums.at(0), 1.0);
}

TEST_F(EffectsTest, UnknownFontIsReportedOnceAndASubstituteDraws)
{
    row({QStringLiteral("Text Swing"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, QStringLiteral("0,0"), QStringLiteral("AB|CD"), QStringLiteral("NoSuchFace*Bold"),
         QStringLiteral("12"), QStringLiteral("0 0 0 1,None,0,100,100,0")});
    write_var_stext(*ctx_);
    write_var_stext(*ctx_);
    finish();
    // Two calls with two lines each still give one message, so what has been reported is
    // remembered beyond a single renderer call.
    EXPECT_EQ(run_.error_lines,
              QStringList{QStringLiteral("Card 3 Line 1 : The font NoSuchFace is not installed; a substitute font is used.")});
    EXPECT_EQ(glyphs().size(), 4u);  // the second call writes over the first, which Poppler reads once
}

TEST_F(EffectsTest, MeasureFollowsInlineFontCodesAndDfGoesBack)
{
    row({QStringLiteral("Text Swing")});
    EffectsFrame f(*ctx_);
    const EffectsFrame::Font start{kFont, vd::render::kStyleNormal, 10};
    f.set_font(start);
    const double ab10 = pdf_.GetTextWidth(QStringLiteral("AB"));
    // This leaves the engine at size 20, so measure() gets "AB" right only if it sets the start
    // font itself.
    pdf_.SetFont(kFont, vd::render::kStyleNormal, 20);
    const double cd20 = pdf_.GetTextWidth(QStringLiteral("CD"));
    EXPECT_NEAR(f.measure(start, QStringLiteral("AB~$fs20~CD")), ab10 + cd20, 1e-6);
    EXPECT_DOUBLE_EQ(pdf_.GetFontSize(), 20);  // the last measured piece's font stays
    // Here $df returns to the start font before the second "AB", so both count at size 10. The
    // colour code at the end adds no width.
    EXPECT_NEAR(f.measure(start, QStringLiteral("AB~$fs20~$df~AB~$cc1 0 0 0")), 2 * ab10, 1e-6);
    EXPECT_DOUBLE_EQ(pdf_.GetFontSize(), 10);
}

}  // namespace
