/*
 * Checks how style names turn into flags, how text splits into characters, and how wide a line
 * with inline codes is. Width checks add up plain segment widths from the same engine and compare
 * the sum with get_string_width(). A final drawing test ties measuring to writing: a right aligned
 * line ends on X only if both agree.
 */
#include "render_fixture.h"

#include "variable_data/render/text_renderer.h"

using namespace rendertest;
using vd::render::font_style;

namespace {

TEST(FontStyle, NamesGiveTheLibrarysStyleFlags)
{
    // Lookup ignores case, as "bold" and "ITALIC" show. BoldItalic is the bold value plus the
    // italic 1, 734003200 + 1. Names not recognised, including "Bold Italic" with a space, give 0,
    // the same as "None".
    const std::vector<std::pair<const char*, std::int64_t>> table{
        {"Black", 943718400},    {"bold", 734003200},       {"BoldItalic", 734003201},
        {"Condensed", 768},      {"DbUnderline", 32},       {"DemiBold", 629145600},
        {"Expanded", 1792},      {"ExtraBold", 838860800},  {"ExtraCondensed", 512},
        {"ExtraExpanded", 2048}, {"ExtraLight", 209715200}, {"ITALIC", 1},
        {"Light", 314572800},    {"Medium", 524288000},     {"None", 0},
        {"", 0},                 {"Normal", 1280},          {"Regular", 419430400},
        {"SemiCondensed", 1024}, {"SemiExpanded", 1536},    {"Striked", 8},
        {"Thin", 104857600},     {"UltraBlack", 1048576000}, {"UltraCondensed", 256},
        {"UltraExpanded", 2304}, {"Underlined", 4},         {"VerticalMode", 16},
        {"Bold Italic", 0},      {"Heavy", 0},              {"Oblique", 0}};
    for (const auto& [name, flags] : table) EXPECT_EQ(font_style(QString::fromUtf8(name)), flags) << name;
    EXPECT_EQ(vd::render::basic_style(u"bolditalic"), 734003201);
    // basic_style() accepts fewer names than font_style() and returns an empty optional for the
    // rest, so a caller can tell an unknown name from a style of 0.
    EXPECT_FALSE(vd::render::basic_style(u"Black").has_value());
}

TEST(Characters, CombiningMarksStayWithTheirLetter)
{
    EXPECT_EQ(vd::render::text_characters(QStringLiteral("Ae\u0301z")), (QStringList{"A", "e\u0301", "z"}));
    // The emoji takes two UTF-16 units but must count as one character, so the result is 3, not 4.
    EXPECT_EQ(vd::render::text_characters(QStringLiteral("a😀b")).size(), 3);
    EXPECT_TRUE(vd::render::text_characters(QString()).isEmpty());
}

class Measure : public RenderTest {
protected:
    // Expected width of text without codes. It leaves its font selected on the engine the renderer
    // shares.
    double plain(const QString& font, std::int64_t style, double size, const QString& text)
    {
        engine->SetFont(font, style, size);
        return engine->GetTextWidth(text);
    }
};

TEST_F(Measure, InlineCodesCountSegmentBySegment)
{
    const QString sans = QStringLiteral("DejaVu Sans");
    ctx->default_font = sans;
    ctx->default_type = 0;
    ctx->default_size = 10;
    ctx->fscale = 1;
    const double expected =
        plain(sans, 0, 10, "Total: ") + plain(sans, 0, 18, "125") + plain(sans, 0, 10, " items");
    // Tildes separate segments: $fs18 changes the size for "125", and $df goes back to the default
    // font set in ctx above.
    EXPECT_NEAR(renderer->get_string_width(sans, 0, 10, "Total: ~$fs18~125~$df~ items"), expected, 1e-9);

    struct Case {
        const char* text;
        double width;
    };
    // Codes work without a leading tilde and in either case, and colour codes add no width. An
    // unknown style such as Heavy keeps the bold already in force, while unknown codes such as $5
    // and $fx are measured as ordinary text.
    const std::vector<Case> cases{
        {"a~~b", plain(sans, 0, 10, "a") + plain(sans, 0, 10, "b")},
        {"~", 0},
        {"", 0},
        {"$fnDejaVu Serif~ABC", plain("DejaVu Serif", 0, 10, "ABC")},
        {"$fs12 pt~x", plain(sans, 0, 12, "x")},
        {"~$FS14~x", plain(sans, 0, 14, "x")},
        {"~$cc0 1 1 0~abc", plain(sans, 0, 10, "abc")},
        {"~$ftBold~x~$ftHeavy~y", plain(sans, 734003200, 10, "x") + plain(sans, 734003200, 10, "y")},
        {"$5~$fx", plain(sans, 0, 10, "$5") + plain(sans, 0, 10, "$fx")},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(renderer->get_string_width(sans, 0, 10, c.text), c.width, 1e-9) << c.text;

    // The scale applies to sizes given in codes: 20 * 0.5 = 10.
    ctx->fscale = 0.5;
    EXPECT_NEAR(renderer->get_string_width(sans, 0, 10, "~$fs20~x"), plain(sans, 0, 10, "x"), 1e-9);
    finish();
}

TEST_F(Measure, SegmentsAreWrittenWhereTheMeasureSaysTheyEnd)
{
    // The pen advance of a written line equals its measure, so a right
    // aligned line with codes ends exactly on X.
    draw({row("Text", "400", "700", "R", "0", "", "", "Sum ~$fs20~42~$fnDejaVu Serif~ end", "DejaVu Sans", "10",
              "0 0 0 1,None,0,100,100,0")});
    const auto w = page_words(finish(), 1);
    ASSERT_FALSE(w.empty());
    EXPECT_NEAR(w.back().right, 400, 0.6);
}

}  // namespace
