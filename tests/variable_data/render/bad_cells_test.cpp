/*
 * Draws rows with unusable or incomplete cells and checks that the run survives them. Each
 * parameterised case puts its row in front of a good one, draws both in a single call, then reads
 * the error lines from the run and the text and operators from the finished PDF. The plain tests
 * after it cover defaults and state that one row could leave behind: opacity, the font kept in the
 * run, and the single report of a missing font.
 */
#include "render_fixture.h"

#include "shared/module1.h"
#include "variable_data/render/text_renderer.h"

using namespace rendertest;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");

// The two flags are independent: a replaced font is reported and still drawn, while a size of zero
// is reported and leaves nothing on the page.
struct BadCase {
    const char* name;
    QStringList row;
    bool error_line;  // an error line is written for the row
    bool drawn;       // its text is still drawn
};

class BadCells : public RenderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadCells, DrawTheFallbackOrReportAndTheRunGoesOn)
{
    const BadCase& c = GetParam();
    ctx->spot_file = home.file("spot.txt");
    // The list has to exist before create_spot reads it. It holds only Gold, which makes
    // "S-Copper" an unknown name in the cases below.
    ASSERT_TRUE(testsupport::write_file(ctx->spot_file, "Gold|1-0 .5 1 0"));
    renderer->create_spot();
    draw({c.row, row("Text", "100", "100", "L", "0", "", "", "Next", kFont, "12", "0 0 0 1,None,1,100,100,0")});
    EXPECT_EQ(!run.error_lines.isEmpty(), c.error_line) << run.error_lines.join('\n').toStdString();
    // The good row is the second line of the card, so this also shows that it caused no report of
    // its own.
    for (const QString& line : run.error_lines) EXPECT_TRUE(line.startsWith("Card 1 Line 1 : "));
    const QString f = finish();
    const QString content = page_content(f, 1);
    // PDF has no notation for such numbers; one that slipped through from a zero radius or a
    // missing gradient stop would spoil the page content.
    EXPECT_FALSE(content.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    EXPECT_FALSE(content.contains(QStringLiteral("inf"), Qt::CaseInsensitive));
    const QString text = testsupport::page_text(f, 1).simplified();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Next"))) << text.toStdString();
    // "Next" alone is four characters, so a longer text means that the first row added something
    // to the page.
    EXPECT_EQ(text.size() > 4, c.drawn) << text.toStdString();
}

// Fills in the cells that no case varies. The 500 in the third cell, against 100 in the good row,
// keeps the two texts apart on the page.
QStringList text_row(const QString& type, const QString& x, const QString& width, const QString& dir,
                     const QString& text, const QString& font, const QString& size, const QString& colour)
{
    return {type, x, "500", "L", "0", width, dir, text, font, size, colour, QString()};
}

// An unknown family is replaced with a report, while a known one in other letter case passes
// silently. Sizes that are zero, not a number or enormous, and positions or radii out of reach,
// cost the row its text. Colour items left out or empty are accepted without a report.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadCells,
    ::testing::Values(
        BadCase{"UnknownFont", text_row("Text", "100", "", "", "Substituted", "No Such Font*Bold", "12", "0 0 0 1,None"), true, true},
        BadCase{"CircleUnknownFont", text_row("Text Circle", "100", "50", "C,0", "Substituted", "No Such Font", "12", "0 0 0 1"), true, true},
        BadCase{"FamilyInOtherCase", text_row("Text", "100", "", "", "Known", "dejavu sans*Bold", "12", "0 0 0 1,None"), false, true},
        BadCase{"HugeStep", text_row("Text", "100", "", "", "Huge", kFont, "12+999999999", "0 0 0 1,None"), true, false},
        BadCase{"SizeZero", text_row("Text", "100", "", "", "Invisible", kFont, "0", "0 0 0 1,None"), true, false},
        BadCase{"SizeText", text_row("Text Kern", "100", "10", "", "Invisible", kFont, "big", "0 0 0 1,None"), true, false},
        BadCase{"CircleSizeZero", text_row("Text Circle", "100", "50", "C,0", "Round", kFont, "0", "0 0 0 1"), true, false},
        BadCase{"MissingItems", text_row("Text", "100", "", "", "Opaque", kFont, "12", "0 0 0 1"), false, true},
        BadCase{"EmptyColour", text_row("Text", "100", "", "", "Plain", kFont, "12", ""), false, true},
        BadCase{"UnknownSpot", text_row("Text", "100", "", "", "Copper", kFont, "12", "S-Copper,S-Copper,1,100,100,0"), true, true},
        BadCase{"HugeX", text_row("Text", "9999999999999999999999999999999999999999999999", "", "", "Far", kFont, "12", "0 0 0 1,None"), true, false},
        BadCase{"HugeRadius", text_row("Text Circle", "100", "99999999999999999999999999", "C,0", "Far", kFont, "12", "0 0 0 1"), true, false},
        BadCase{"FitOneCharacter", text_row("Text Fit", "100", "100", "", "Z", kFont, "12", "0 0 0 1,None"), false, true},
        BadCase{"FitEmpty", text_row("Text Fit", "100", "100", "", "", kFont, "12", "0 0 0 1,None"), false, true},
        BadCase{"CircleRadiusZero", text_row("Text Circle", "100", "0", "C,90", "Zero", kFont, "12", "0 0 0 1"), true, true},
        BadCase{"CircleOneCharacterSpread", text_row("Text Circle", "100", "50", "C,90", "Q", kFont, "12", "0 0 0 1"), false, true},
        BadCase{"GradientWithoutStops", text_row("Text", "100", "", "", "Clip", kFont, "12", "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@"), false, true},
        BadCase{"RadialOfOneStop", text_row("Text Kern", "100", "5", "", "Ring", kFont, "12", "linear@0%radial@1%ang_menu@0%ang_rad@1.02%gradient_box@0 0 0 1*0"), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, MissingOpacityItemsLeaveTheTextOpaque)
{
    // The colour cell ends after the stroke item. If the absent opacity were read as 0, the text
    // would be invisible.
    draw({row("Text", "100", "700", "L", "0", "", "", "Visible", kFont, "24", "0 0 0 1,None")});
    const QString objects = all_objects(finish());
    EXPECT_TRUE(objects.contains(QStringLiteral("/ca 1")));
    // The closing blank limits the search to an opacity of exactly 0; "/ca 0.5" would not match.
    EXPECT_FALSE(objects.contains(QStringLiteral("/ca 0 ")));
}

TEST_F(RenderTest, TheFieldFontStaysInTheRunNotInTheApplication)
{
    const QString before = QStringLiteral("Application Font");
    // This value is shared by the whole process, so a renderer that wrote the font of a row here
    // would change the setting for everything else that uses it.
    Module1::default_font = before;
    draw({row("Text", "100", "700", "L", "0", "", "", "x", "DejaVu Serif*Italic", "11", "0 0 0 1,None")});
    EXPECT_EQ(Module1::default_font, before);
    EXPECT_EQ(ctx->default_font, QStringLiteral("DejaVu Serif"));
    // The style after "*" is kept as a number, 1 for "Italic", apart from the family name.
    EXPECT_EQ(ctx->default_type, 1);
    EXPECT_DOUBLE_EQ(ctx->default_size, 11);
    finish();
}

}  // namespace

namespace {

TEST_F(RenderTest, AMissingFontIsReportedOncePerRun)
{
    // Three identical rows call for the same missing font three times, yet one error line is
    // expected and the text still appears in a substitute.
    const auto r = row("Text", "100", "700", "L", "0", "", "", "Sub", "Helvetica Nowhere", "12", "0 0 0 1,None");
    draw({r, r, r});
    EXPECT_EQ(run.error_lines.size(), 1);
    EXPECT_TRUE(testsupport::page_text(finish(), 1).contains("Sub"));
}

}  // namespace
