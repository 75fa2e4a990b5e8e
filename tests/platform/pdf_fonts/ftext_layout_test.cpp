// Formatted-text layout: commands, breaks, wrapping and alignment.

#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/pdf/font_engine.h"
#include "platform/pdf/ftext_layout.h"

using pdf::FontEngine;
using pdf::FTextLayout;
using pdf::FTextStart;

namespace {

// Checks the geometry and text that pdf::layout_ftext returns for given markup, without producing
// a PDF. The fixture selects a monospaced face at 10 pt, so most expected widths are a character
// count times one advance. Tests pass text through lay() or call the layout directly, and lines_of
// folds the resulting runs into lines that can be compared by position, width and text.
// Coordinates grow upwards, so each following line has a smaller y. A line without runs leaves no
// entry and shows only as a larger step between its neighbours.
struct LaidLine {
    double y = 0, x = 0, width = 0;
    QString text;
};

// Runs grouped into lines (by baseline), top to bottom.
std::vector<LaidLine> lines_of(const FTextLayout& l) {
    std::vector<LaidLine> out;
    for (const auto& r : l.runs) {
        // Only the latest line is compared, so this relies on the layout emitting runs line by
        // line. A new line starts with width 0 and takes its x from its first run.
        if (out.empty() || std::abs(out.back().y - r.y) > 1e-9) out.push_back({r.y, r.x, 0, {}});
        LaidLine& line = out.back();
        // For the first run of a line this holds trivially; for later ones it demands that no gap
        // or overlap lies between runs, which lets the widths be summed.
        EXPECT_NEAR(r.x, line.x + line.width, 1e-9) << "runs of a line follow each other";
        line.width += r.width;
        // The text is rebuilt from the glyphs, so commands and spaces dropped at a wrap are absent
        // from it.
        for (const auto& g : r.glyphs.glyphs) line.text += r.glyphs.text_of(g).toString();
    }
    return out;
}

// Holds the engine, the starting text state and the two measures, cw and ascent, from which the
// expectations are computed.
class FTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A valid index alone does not prove that the wanted font was found, so the file name is
        // checked too. With a substitute face the arithmetic on cw would be meaningless; a failed
        // ASSERT here keeps the test body from running.
        mono = fonts.select("DejaVu Sans Mono", 1280);
        ASSERT_GE(mono, 0);
        ASSERT_EQ(QFileInfo(fonts.file_path(mono)).fileName(), "DejaVuSansMono.ttf");
        start.family = "DejaVu Sans Mono";
        start.style = 1280;
        start.size = 10;
        // Advances and metrics are in thousandths of the font size: an advance of 600 would give
        // 600 * 10 / 1000 = 6 pt. Both values hold for 10 pt only and must be scaled for other
        // sizes.
        cw = (*fonts.shape(mono, "a")).advance * 10 / 1000;
        ascent = fonts.metrics(mono).ascent * 10 / 1000;
    }
    // Negative height means no limit. With the default y of 0, baselines come out negative.
    std::vector<LaidLine> lay(double width, int align, const QString& text, double height = -1, double x = 0, double y = 0) {
        return lines_of(pdf::layout_ftext(fonts, x, y, width, height, align, text, start));
    }
    FontEngine fonts;
    FTextStart start;
    int64_t mono = -1;
    double cw = 0, ascent = 0;
};

}  // namespace

// The extra 0.01 keeps rounding from pushing out a seventh character. "ccc  dd" is also exactly 7
// characters, so its two inner spaces survive: only spaces at the wrap itself vanish.
TEST_F(FTextTest, WrapsAtSpacesAndDropsTheSpacesAtTheWrap) {
    // Room for exactly "aaa bbb" (7 characters).
    const auto lines = lay(7 * cw + 0.01, 0, "aaa bbb ccc  dd", -1, 10, 200);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "aaa bbb");
    EXPECT_EQ(lines[1].text, "ccc  dd");
    // y is the top of the box, and the first baseline lies one ascent below it.
    EXPECT_NEAR(lines[0].y, 200 - ascent, 1e-9);
    EXPECT_NEAR(lines[1].y, lines[0].y - 12, 1e-9) << "automatic leading: 1.2 x size";
    EXPECT_NEAR(lines[0].x, 10, 1e-9);
    EXPECT_NEAR(lines[1].x, 10, 1e-9);
    // A TAB counts as a space.
    const auto tabbed = lay(7 * cw + 0.01, 0, "aaa\tbbb ccc");
    ASSERT_EQ(tabbed.size(), 2u);
    EXPECT_EQ(tabbed[0].text, "aaa bbb");
}

// The first 14 characters take about 84 pt, while all 20 would need about 120 pt, so "eeeee" wraps
// at a width of 100 for each alignment. The values 7 and -1 stand for unknown alignments and must
// behave like 0.
TEST_F(FTextTest, AlignmentPositions) {
    const double width = 100;
    const QString text = "aaa bb cccc dd eeeee";  // 20 characters of about 6 pt
    for (int align : {0, 1, 2, 3, 7, -1}) {
        const auto lines = lay(width, align, text, -1, 50, 0);
        ASSERT_EQ(lines.size(), 2u) << align;
        EXPECT_EQ(lines[0].text, "aaa bb cccc dd");
        EXPECT_EQ(lines[1].text, "eeeee");
        for (size_t i = 0; i < lines.size(); ++i) {
            const LaidLine& l = lines[i];
            const bool last = i + 1 == lines.size();
            // The width without any stretching, from which only a justified line may differ.
            const double natural = l.text.size() * cw;
            switch (align) {
            case 1:
                EXPECT_NEAR(l.x + l.width / 2, 50 + width / 2, 1e-6) << "centred";
                EXPECT_NEAR(l.width, natural, 1e-6);
                break;
            case 2:
                EXPECT_NEAR(l.x + l.width, 50 + width, 1e-6) << "right";
                break;
            case 3:
                EXPECT_NEAR(l.x, 50, 1e-6);
                if (!last) EXPECT_NEAR(l.width, width, 1e-6) << "justified line fills the width";
                else EXPECT_NEAR(l.width, natural, 1e-6) << "last line of a paragraph stays left";
                break;
            default:
                EXPECT_NEAR(l.x, 50, 1e-6) << "left (also for unknown values)";
                EXPECT_NEAR(l.width, natural, 1e-6);
            }
        }
    }
}

// Adding " ff" to the first line would make 17 characters, about 102 pt, so "ff" wraps and is then
// ended by the carriage return. Being the last line of its paragraph, it keeps its natural width
// although more text follows.
TEST_F(FTextTest, JustifySpreadsOverSpacesAndStopsAtHardBreaks) {
    const auto layout = pdf::layout_ftext(fonts, 0, 0, 100, -1, 3, "aa bb cc dd ee ff\rgg hh", start);
    const auto lines = lines_of(layout);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "aa bb cc dd ee");
    EXPECT_NEAR(lines[0].width, 100, 1e-6);
    EXPECT_NEAR(lines[1].width, 2 * cw, 1e-6) << "ff ends its paragraph";
    EXPECT_NEAR(lines[2].width, 5 * cw, 1e-6);
    // The spread is carried as word spacing on the spaces, for the writer's TJ.
    const auto& r = layout.runs.front();
    // is_space runs parallel to the glyphs, one flag for each, so a writer can index both with the
    // same counter.
    ASSERT_EQ(r.is_space.size(), r.glyphs.glyphs.size());
    const int spaces = int(std::count(r.is_space.begin(), r.is_space.end(), true));
    EXPECT_EQ(spaces, 4);
    // The slack is shared equally: about 100 - 84 = 16 pt over 4 spaces gives roughly 4 pt each.
    EXPECT_NEAR(r.word_spacing * spaces, 100 - 14 * cw, 1e-6);
}

// A width of zero or less turns wrapping off and makes x an anchor: left and justified lines start
// there, centred ones straddle it and right-aligned ones end there. The first line has 36
// characters, so centring shifts it by 18 of them and right alignment by 36.
TEST_F(FTextTest, WithoutWidthLinesAlignAboutX) {
    const QString text = "a long line that would wrap anywhere\rsecond";
    struct Case {
        int align;
        double expected_first;  // x of line 1 relative to the anchor, in characters
    } cases[] = {{0, 0}, {3, 0}, {1, -36 / 2.0}, {2, -36}};
    for (double width : {0.0, -50.0}) {
        for (const Case& c : cases) {
            const auto lines = lay(width, c.align, text, -1, 300, 500);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0].text, "a long line that would wrap anywhere");
            EXPECT_NEAR(lines[0].x, 300 + c.expected_first * cw, 1e-6) << c.align << " " << width;
            if (c.align == 2) EXPECT_NEAR(lines[1].x + lines[1].width, 300, 1e-6);
            if (c.align == 1) EXPECT_NEAR(lines[1].x + lines[1].width / 2, 300, 1e-6);
        }
    }
}

// A CR LF pair is one break, while a lone CR or LF is also one. The double LF therefore leaves an
// empty line at offset 24, which has no runs; hence four lines, with a step of 24 between "b" and
// "c".
TEST_F(FTextTest, LineBreaksAndEmptyLines) {
    const auto lines = lay(0, 0, "a\r\nb\n\nc\rd", -1, 0, 100);
    ASSERT_EQ(lines.size(), 4u);
    const char* texts[] = {"a", "b", "c", "d"};
    const double offsets[] = {0, 12, 36, 48};  // the empty line still advances
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].text, texts[i]);
        EXPECT_NEAR(lines[i].y, 100 - ascent - offsets[i], 1e-9) << i;
    }
}

TEST_F(FTextTest, FontSizeLeadingAndFirstBaseline) {
    // \FS: the first baseline hangs one ascent of the largest font on the line.
    auto lines = lay(0, 0, "ab\\FS[20]cd\ref", -1, 0, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "abcd");
    EXPECT_NEAR(lines[0].y, -2 * ascent, 1e-9);
    EXPECT_NEAR(lines[1].y, lines[0].y - 24, 1e-9) << "automatic leading at the break: 1.2 x 20";
    // At 20 pt each character is twice as wide, so "cd" counts as four characters of 10 pt.
    EXPECT_NEAR(lines[0].width, 2 * cw + 4 * cw, 1e-6);

    // A step is the distance between the two baselines. \LD[t] returns to automatic leading, and
    // zero, negative or unreadable arguments leave 12 in place. A command just before the break
    // still counts for that break. Command names also work in lower case: \fs[5] gives 1.2 * 5 =
    // 6.
    struct Case {
        const char* text;
        double step;
    } cases[] = {
        {"\\LD[30]a\rb", 30},    {"\\ld[7.5]a\rb", 7.5},       {"\\LD[30]\\LD[t]a\rb", 12},
        {"\\LD[0]a\rb", 12},     {"\\LD[-4]a\rb", 12},         {"a\\LD[18]\rb", 18},
        {"\\FS[0]a\rb", 12},     {"\\FS[x]a\rb", 12},          {"\\FS[-3]a\rb", 12},
        {"\\fs[5]a\rb", 6},
    };
    for (const Case& c : cases) {
        lines = lay(0, 0, c.text);
        ASSERT_EQ(lines.size(), 2u) << c.text;
        EXPECT_NEAR(lines[0].y - lines[1].y, c.step, 1e-9) << c.text;
    }
}

TEST_F(FTextTest, WrappedBreakTakesTheLeadingInForceAtTheWrap) {
    // Room for "aaa bbb": the wrap falls at the space before the command, so the
    // first step still has the automatic leading of the 10 pt text (12).
    struct Case {
        const char* text;
        double first_step, second_step;
    } cases[] = {
        {"aaa bbb \\LD[30]ccc\rddd", 12, 30},
        {"aaa bbb \\FS[20]ccc\rddd", 12, 24},
        {"aaa \\LD[30]bbb ccc\rddd", 30, 30},
    };
    // In the first two cases the command belongs to the second line, so it changes only the step
    // after "ccc": 30 directly, or 1.2 * 20 = 24. In the third it precedes "bbb", which still fits
    // on the first line, so both steps are 30.
    for (const Case& c : cases) {
        const auto lines = lay(7 * cw + 0.01, 0, c.text);
        ASSERT_EQ(lines.size(), 3u) << c.text;
        EXPECT_NEAR(lines[0].y - lines[1].y, c.first_step, 1e-9) << c.text;
        EXPECT_NEAR(lines[1].y - lines[2].y, c.second_step, 1e-9) << c.text;
    }
}

TEST_F(FTextTest, FillColourFontAndSpacingCommands) {
    // A single number is a percentage that sets the last component, capped at 100: 50 gives 0.5
    // and 150 gives 1. Four numbers are taken as they are. An unreadable argument leaves the fill
    // unset, the same as having no command.
    struct Case {
        const char* text;
        std::optional<std::array<double, 4>> fill;
    } cases[] = {
        {"\\FC[100]x", std::array<double, 4>{0, 0, 0, 1}},
        {"\\FC[50]x", std::array<double, 4>{0, 0, 0, 0.5}},
        {"\\FC[150]x", std::array<double, 4>{0, 0, 0, 1}},
        {"\\fc[0.1 0.2 0.3 0.4]x", std::array<double, 4>{0.1, 0.2, 0.3, 0.4}},
        {"\\FC[abc]x", std::nullopt},
        {"x", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto layout = pdf::layout_ftext(fonts, 0, 0, 0, -1, 0, c.text, start);
        ASSERT_EQ(layout.runs.size(), 1u) << c.text;
        // This must be an ASSERT, since the comparison below dereferences both optionals.
        ASSERT_EQ(layout.runs[0].fill.has_value(), c.fill.has_value()) << c.text;
        if (c.fill)
            for (int i = 0; i < 4; ++i) EXPECT_NEAR((*layout.runs[0].fill)[i], (*c.fill)[i], 1e-9) << c.text;
    }

    // \FT changes family and style; the size stays.
    const auto ft = pdf::layout_ftext(fonts, 0, 0, 0, -1, 0, "\\FS[14]a\\FT[DejaVu Sans: 734003200]b\\FT[DejaVu Serif]c", start);
    ASSERT_EQ(ft.runs.size(), 3u);
    EXPECT_EQ(ft.runs[0].face, mono);
    EXPECT_EQ(ft.runs[1].face, fonts.select("DejaVu Sans", 734003200));
    EXPECT_EQ(ft.runs[1].family, "DejaVu Sans");
    EXPECT_EQ(ft.runs[1].style, 734003200);
    // Without a style after the family name, the style becomes 0 and is not inherited from the
    // previous \FT.
    EXPECT_EQ(ft.runs[2].face, fonts.select("DejaVu Serif", 0));
    for (const auto& r : ft.runs) EXPECT_EQ(r.size, 14);
    EXPECT_NEAR(ft.runs[1].x, ft.runs[0].width, 1e-9);

    // \CS adds after every character and counts in the wrap.
    const auto cs = lines_of(pdf::layout_ftext(fonts, 0, 0, 0, -1, 0, "\\CS[2]abc\\CS[0]de", start));
    ASSERT_EQ(cs.size(), 1u);
    // The spacing follows "c" as well, although the next character has none: 3 * 2 = 6 pt on top
    // of five characters.
    EXPECT_NEAR(cs[0].width, 5 * cw + 3 * 2, 1e-9);
    const auto wrapped = lay(6 * cw + 1, 0, "\\CS[1]aaa bb");
    EXPECT_EQ(wrapped.size(), 2u) << "6 characters + 6 pt of spacing do not fit";

    // Decorations.
    const auto deco = pdf::layout_ftext(fonts, 0, 0, 0, -1, 0, "a\\ul#b\\st#c\\us#d", start);
    ASSERT_EQ(deco.runs.size(), 4u);
    EXPECT_FALSE(deco.runs[0].underline);
    EXPECT_TRUE(deco.runs[1].underline);
    EXPECT_FALSE(deco.runs[1].strikeout);
    EXPECT_TRUE(deco.runs[2].underline && deco.runs[2].strikeout);
    EXPECT_FALSE(deco.runs[3].underline || deco.runs[3].strikeout);
    // Style flags of the font decorate too.
    const auto flagged = pdf::layout_ftext(fonts, 0, 0, 0, -1, 0, "a\\FT[DejaVu Sans: 1292]b\\FT[DejaVu Sans: 1312]c", start);
    ASSERT_EQ(flagged.runs.size(), 3u);
    EXPECT_FALSE(flagged.runs[0].underline || flagged.runs[0].strikeout || flagged.runs[0].double_underline);
    EXPECT_TRUE(flagged.runs[1].underline && flagged.runs[1].strikeout);
    // A double underline is reported in its own field and leaves the plain underline flag false.
    EXPECT_TRUE(flagged.runs[2].double_underline);
    EXPECT_FALSE(flagged.runs[2].underline);
}

// An unknown name, a missing bracket or #, and a trailing backslash all leave the characters in
// the text. A doubled backslash is no escape: in the last case the first one is shown and the
// second still begins \FS[20], which leaves "\x".
TEST_F(FTextTest, BackslashesThatBeginNoCommandAreText) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a\\b", "a\\b"},
        {"\\XY[1]z", "\\XY[1]z"},
        {"\\FS[12 no close", "\\FS[12 no close"},
        {"\\le", "\\le"},
        {"\\LE#left", "left"},
        {"end\\", "end\\"},
        {"\\\\FS[20]x", "\\x"},
    };
    for (const Case& c : cases) {
        const auto lines = lay(0, 0, c.text);
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].text, c.shown);
    }
}

TEST_F(FTextTest, AlignmentAndIndentCommands) {
    // \re# acts from the line in which it stands; \TL applies to lines that begin after it.
    const auto lines = lay(100, 0, "aa\rbb\\re#\rcc\\TL[10]\\TR[5]\rdd\\ce#", -1, 0, 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0].x, 0, 1e-9);
    EXPECT_NEAR(lines[1].x + lines[1].width, 100, 1e-9);
    // Still flush with 100 and not 95: the indents set within this line do not touch it.
    EXPECT_NEAR(lines[2].x + lines[2].width, 100, 1e-9);
    // Indents of 10 and 5 leave a box from 10 to 95, whose centre is 52.5.
    EXPECT_NEAR(lines[3].x + lines[3].width / 2, 10 + (100 - 15) / 2.0, 1e-9);

    // Indents narrow the wrap.
    const auto indented = lay(10 * cw + 0.01, 0, "\\TL[12.05]aaaa bbbb cccc");
    // Unindented, "aaaa bbbb" with its 9 characters would fit into 10. The indent takes away about
    // two, so each word gets its own line.
    ASSERT_EQ(indented.size(), 3u) << "8 characters do not fit in 10 minus 2";
    EXPECT_NEAR(indented[0].x, 12.05, 1e-9);
}

TEST_F(FTextTest, AlignmentCommandBeforeAWrappedWordActsOnTheLineItLandsIn) {
    // Room for "aaa bbb" (7 characters): "ccc" wraps, and the command that stands
    // right before it (after the dropped space) is in the second line, not the first.
    for (const QString text : {QStringLiteral("aaa bbb \\re#ccc"), QStringLiteral("aaa bbb \\re#cc\\FS[10]c")}) {
        const auto lines = lay(7 * cw + 0.01, 0, text, -1, 0, 0);
        ASSERT_EQ(lines.size(), 2u) << text.toStdString();
        EXPECT_NEAR(lines[0].x, 0, 1e-9) << "first line stays left: " << text.toStdString();
        EXPECT_NEAR(lines[1].x + lines[1].width, 7 * cw + 0.01, 1e-9) << text.toStdString();
    }
    // Inside a word that fits, the command acts on the line of that word.
    const auto fits = lay(100, 0, "aaa bb\\ce#b");
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_NEAR(fits[0].x + fits[0].width / 2, 50, 1e-9);
    // Before a hard break with pending spaces, it acts on the line it ends.
    const auto before_break = lay(100, 0, "aaa \\re#\rbb");
    ASSERT_EQ(before_break.size(), 2u);
    EXPECT_NEAR(before_break[0].x + before_break[0].width, 100, 1e-9);
    // The alignment stays in force for the lines after the break.
    EXPECT_NEAR(before_break[1].x + before_break[1].width, 100, 1e-9);
}

// A line is kept when its baseline is within the height, the exact limit included: ascent + 12
// keeps two lines and 0.01 less keeps one. Zero and negative heights mean no limit, while a height
// of 1 is too small even for the first baseline.
TEST_F(FTextTest, HeightLimitDropsLinesBelowTheBox) {
    // Baselines at ascent, +12, +24, +36 below the top.
    const QString text = "one\rtwo\rthree\rfour";
    struct Case {
        double height;
        size_t lines;
    } cases[] = {{-1, 4}, {0, 4}, {ascent + 12, 2}, {ascent + 12 - 0.01, 1}, {ascent + 100, 4}, {1, 0}};
    for (const Case& c : cases) EXPECT_EQ(lay(0, 0, text, c.height).size(), c.lines) << c.height;
}

// A word is never split here: 12 characters on a line with room for 5 overflow it, and the
// neighbouring words do not join them.
TEST_F(FTextTest, AWordWiderThanTheLineStandsAlone) {
    const auto lines = lay(5 * cw, 0, "ab verylongword cd");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "ab");
    EXPECT_EQ(lines[1].text, "verylongword");
    EXPECT_EQ(lines[2].text, "cd");
    const auto first = lay(5 * cw, 0, "verylongword");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text, "verylongword");
}

TEST_F(FTextTest, EmptyTextAndBadArguments) {
    EXPECT_TRUE(pdf::layout_ftext(fonts, 0, 0, 100, -1, 0, "", start).runs.empty());
    // Commands alone change the state but produce no runs.
    EXPECT_TRUE(pdf::layout_ftext(fonts, 0, 0, 100, -1, 0, "\\FS[20]\\LD[3]", start).runs.empty());
    // A coordinate that is not a number yields an empty layout, not runs with unusable positions.
    EXPECT_TRUE(pdf::layout_ftext(fonts, std::nan(""), 0, 100, -1, 0, "abc", start).runs.empty());
    // Proportional text wraps by its shaped widths.
    FTextStart sans = start;
    sans.family = "DejaVu Sans";
    const int64_t face = fonts.select("DejaVu Sans", 1280);
    // The phrase is measured as a whole because shaping may adjust the distance between letters,
    // so adding up single advances could miss the true width.
    const double w = (*fonts.shape(face, "Wide Wide")).advance * 10 / 1000;
    const auto l = lines_of(pdf::layout_ftext(fonts, 0, 0, w + 0.001, -1, 0, "Wide Wide iii", sans));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].text, "Wide Wide");
}
