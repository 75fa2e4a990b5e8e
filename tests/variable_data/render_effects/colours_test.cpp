// Random and spot colours as the renderers draw them per character, per
// row and per line, and the texts that come from the field text language.

#include <cmath>

#include "effects_fixture.h"
#include "variable_data/render/effects_frame.h"
#include "variable_data/render/effects_renderers.h"
#include "variable_data/render/transform_renderers.h"

using namespace effects_test;
using namespace vd::render;

namespace {

const QString kFontCell = kFont + QStringLiteral("*Normal");

// The operands of each "k", the CMYK fill operator. Strokes use "K" and spot colours "scn", so
// neither is counted here.
std::vector<std::vector<double>> fills(const std::vector<Op>& ops)
{
    std::vector<std::vector<double>> out;
    for (const Op& o : ops)
        if (o.op == "k") out.push_back(o.nums);
    return out;
}

TEST_F(EffectsTest, SwingRandomFillGivesEveryCharacterItsOwnColour)
{
    row({QStringLiteral("Text Swing"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, QStringLiteral("0,0"), QStringLiteral("ABCDEFGHIJ"), kFontCell, QStringLiteral("12"),
         QStringLiteral("Random,None,0,100,100,0")});
    write_var_stext(*ctx_);
    finish();
    const auto k = fills(ops());
    ASSERT_EQ(k.size(), 10u);
    // The set drops equal colours. More than five of ten is asked for, not all ten, because random
    // colours may repeat.
    std::set<std::vector<double>> distinct(k.begin(), k.end());
    EXPECT_GT(distinct.size(), 5u);
    // The fourth operand is the black part, which random colours keep at 0.3 or less; the small
    // addend absorbs rounding.
    for (const auto& c : k) EXPECT_LE(c.at(3), 0.3 + 1e-9);
    EXPECT_GE(yields_, 11);  // once per character and once per line
    const auto tr = ops_named("Tr");
    ASSERT_FALSE(tr.empty());
    // The last text rendering mode must be 0, plain fill, so that whatever is drawn later does not
    // inherit another mode.
    EXPECT_DOUBLE_EQ(tr.back().nums.at(0), 0);
}

// A character cut in two is drawn once for each piece. Were a new random colour taken for the
// second piece, the halves would not match.
TEST_F(EffectsTest, SplitCharacterHasTheSameRandomColourInBothPieces)
{
    row({QStringLiteral("Text Split"), QStringLiteral("40"), QStringLiteral("400"), {}, QStringLiteral("0"), {},
         QStringLiteral("10"), QStringLiteral("ABCDEF"), kFontCell, QStringLiteral("12"),
         QStringLiteral("None,Random,0.5,100,100,0")});
    write_var_sptext(*ctx_);
    finish();
    std::vector<std::vector<double>> strokes;
    for (const Op& o : ops())
        if (o.op == "K") strokes.push_back(o.nums);
    // The left part (n of the six) in the right piece, then the whole line.
    ASSERT_GT(strokes.size(), 6u);
    // The last six strokes belong to the whole line and those before them to the repeated part.
    // With 8 strokes, left is 2, and strokes 0 and 1 must equal strokes 2 and 3. The assertion
    // above keeps this unsigned subtraction from wrapping.
    const size_t left = strokes.size() - 6;
    for (size_t m = 0; m < left; ++m) EXPECT_EQ(strokes[m], strokes[left + m]) << m;
    // The fill cell is "None", so no fill colour may be written at all.
    EXPECT_TRUE(fills(ops()).empty());
}

TEST_F(EffectsTest, VerticalRandomStrokeIsDrawnPerCharacter)
{
    row({QStringLiteral("Text Vertical"), QStringLiteral("100"), QStringLiteral("700"), QStringLiteral("LT"), {},
         QStringLiteral("20"), QStringLiteral("14"), QStringLiteral("ABC|DE"), kFontCell, QStringLiteral("12"),
         QStringLiteral("Random,Random,0.5,100,100,0")});
    write_var_vtext(*ctx_);
    finish();
    const auto o = ops();
    int k = 0, K = 0;
    for (const Op& x : o) {
        // A comparison adds 0 or 1, so this counts operators; "ABC|DE" has five characters and the
        // "|" is not drawn.
        k += x.op == "k";
        K += x.op == "K";
    }
    EXPECT_EQ(k, 5);
    EXPECT_EQ(K, 5);
    EXPECT_EQ(ext_gstate_values("/ca").size(), 1u);  // equal states are one resource
}

TEST_F(EffectsTest, RandomEmptyTextDrawsNothingAndReportsNothing)
{
    // The text cell holds "[v]" and only becomes empty once the variable is filled in, which
    // differs from a cell that is empty from the start.
    run_.vars.set(QStringLiteral("v"), QString());
    row({QStringLiteral("Text Random"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("LB"),
         QStringLiteral("0,2x3,R"), QStringLiteral("90"), QStringLiteral("60"), QStringLiteral("[v]"), kFontCell,
         QStringLiteral("10"), QStringLiteral("0 0 0 1,None,0,100,100,0")});
    write_var_rtext(*ctx_);
    finish();
    EXPECT_TRUE(run_.error_lines.isEmpty());
    EXPECT_TRUE(glyphs().empty());
}

TEST_F(EffectsTest, ParaEmptyTextSetsNoFontAndReportsNothing)
{
    // 33 is a marker: the row asks for size 10, so the size read below changes if the renderer
    // sets its font in spite of having no text.
    pdf_.SetFont(kFont, kStyleNormal, 33);
    row({QStringLiteral("Text Para"), QStringLiteral("72"), QStringLiteral("700"), QStringLiteral("LT"),
         QStringLiteral("0"), QStringLiteral("300"), {}, {}, QStringLiteral("DejaVu Serif*Bold"), QStringLiteral("10,L"),
         QStringLiteral("0 0 0 1,None,0,100,100,0")});
    write_var_ptext(*ctx_, ParaSettings{});
    // Read before finish(), while the engine still has the page open.
    EXPECT_DOUBLE_EQ(pdf_.GetFontSize(), 33);
    finish();
    EXPECT_TRUE(run_.error_lines.isEmpty());
    EXPECT_TRUE(glyphs().empty());
}

TEST_F(EffectsTest, ParaFillsDataFieldsAndBrackets)
{
    run_.head = {QStringLiteral("Name")};
    run_.data_file = QStringLiteral("/data/list.txt");
    run_.filedata = {QStringLiteral("Ada")};
    run_.var_data = QStringLiteral("Ada");
    row({QStringLiteral("Text Para"), QStringLiteral("72"), QStringLiteral("700"), QStringLiteral("LT"),
         QStringLiteral("0"), QStringLiteral("300"), {}, QStringLiteral("((x)) [Name]"), kFontCell,
         QStringLiteral("10,L"), QStringLiteral("0 0 0 1,None,0,100,100,0")});
    write_var_ptext(*ctx_, ParaSettings{});
    finish();
    EXPECT_EQ(text().trimmed(), QStringLiteral("[x] Ada"));
}

TEST_F(EffectsTest, TransformDefaultColourReturnsToASpotFill)
{
    ctx_->spots.names = {QStringLiteral("Gold")};
    // Handles stand at the same index as their names, and "S-Gold" in the colour cell finds the
    // entry by name. The separation has to be created on the open document that uses it.
    ctx_->spots.handles = {pdf_.CreateSeparationCS(QStringLiteral("Gold"), 1, -1, pdf::PdfEngine::CMYK(0, 50, 255, 0))};
    row({QStringLiteral("Text Transform"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, QStringLiteral("0,0,1"), QStringLiteral("A~$cc1 0 0 0~B~$dc~C"), kFontCell,
         QStringLiteral("12"), QStringLiteral("S-Gold,None,0,100,100,0")});
    write_var_text_transform(*ctx_);
    finish();
    EXPECT_EQ(ops_named("scn").size(), 2u);  // the spot at the start and again after "$dc"
    const auto k = fills(ops());
    // Only B, between "$cc" and "$dc", has a CMYK fill; A and C are drawn in the spot colour.
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0], (std::vector<double>{1, 0, 0, 0}));
}

TEST_F(EffectsTest, TransformWithRecordsCollapsesEmptyLines)
{
    run_.filedata = {QStringLiteral("x")};
    run_.var_data = QStringLiteral("x");
    row({QStringLiteral("Text Transform"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, QStringLiteral("0,0,1"), QStringLiteral("|A||B"), kFontCell, QStringLiteral("10"),
         QStringLiteral("0 0 0 1,None,0,100,100,0")});
    write_var_text_transform(*ctx_);
    finish();
    const std::map<QString, double> y = glyph_heights();
    ASSERT_EQ(y.size(), 2u);
    // Although an empty line lies between them in the text, A and B end up 12 points apart like
    // neighbouring lines; an empty line that was kept would widen the distance.
    EXPECT_NEAR(y.at("A") - y.at("B"), 12, 0.05);
}

TEST_F(EffectsTest, ClipEmptyTextClipsToTheCurrentNumber)
{
    // Ten cells are given and row() pads the rest, so the colour is empty too. The empty text
    // prints the page number 7 from SetUp.
    row({QStringLiteral("Text Clip"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, {}, {}, kFontCell, QStringLiteral("40")});
    write_var_textclip(*ctx_);
    finish();
    EXPECT_EQ(text().trimmed(), QStringLiteral("7"));
}

}  // namespace
