// The earlier text renderer: rows drawn on a blank page and read back
// (Poppler's words and characters, the content stream, the objects) and
// rendered: position and alignment, wrap and shrink, the gradient's ends,
// the inline codes, random colours, opacity, kern and fit, and the mended
// readings (the measure at scale 1, reversed gradients from the row's own
// stops, an Align outside L, C and R, unknown spot colours, balanced states).

#include "variable_data/render/render_fixture.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>

#include "earlier/text_renderer1.h"

using namespace rendertest;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");
const QString kBlack = QStringLiteral("0 0 0 1,None,0,100,100,0");

QString gradient(const char* direction, const char* stops, const char* linear = "1",
                 const char* fill_opacity = "100")
{
    return QStringLiteral("linear@%1%radial@0%ang_menu@0%ang_rad@%2%gradient_box@%3%text_col@Gradient%"
                          "stroke_col@None%stroke_width@.25%fill_opacity@%4%stroke_opacity@100%over_print@0")
        .arg(linear, direction, stops, fill_opacity);
}

const TextBox* find_word(const std::vector<TextBox>& words, const QString& text)
{
    const auto it = std::find_if(words.begin(), words.end(), [&](const TextBox& b) { return b.text == text; });
    return it == words.end() ? nullptr : &*it;
}

int operator_count(const QString& content, const char* op)
{
    return int(content.count(QRegularExpression(QStringLiteral("(^|\\s)%1(?=\\s|$)").arg(QLatin1String(op)))));
}

class Text1Test : public RenderTest {
protected:
    void draw1(const std::vector<QStringList>& rows)
    {
        ctx->m_var = rows;
        for (size_t i = 0; i < rows.size(); ++i) {
            run.cr = static_cast<std::int64_t>(i);
            earlier::write_var_text1(*ctx);
        }
    }
    // The colour of the page at a point (points, y up) rendered at 72 dpi.
    QColor colour_at(const QImage& img, double x, double y) const
    {
        return QColor(img.pixel(int(x), int(ctx->ph - y)));
    }
};

}  // namespace

TEST_F(Text1Test, LinesSitAtTheirAnchorByTheAlignLetters)
{
    // The measure must not depend on a scale another renderer left.
    ctx->fscale = 0;
    draw1({row("Text", "300", "700", "L", "0", "", "", "Left", kFont, "20", kBlack),
           row("Text", "300", "600", "C", "0", "", "", "Centre", kFont, "20", kBlack),
           row("Text", "300", "500", "R", "0", "", "", "Right", kFont, "20", kBlack),
           row("Text", "-100", "400", "R", "0", "", "", "Edge", kFont, "20", kBlack),
           row("Text", "", "", "C", "0", "", "", "Middle", kFont, "20", kBlack),
           row("H_Text", "300", "-100", "x", "0", "", "", "Header", kFont, "20", kBlack)});
    const QString f = finish();
    const auto w = page_words(f, 1);
    const TextBox* left = find_word(w, "Left");
    const TextBox* centre = find_word(w, "Centre");
    const TextBox* right = find_word(w, "Right");
    const TextBox* edge = find_word(w, "Edge");
    const TextBox* middle = find_word(w, "Middle");
    const TextBox* header = find_word(w, "Header");
    ASSERT_TRUE(left && centre && right && edge && middle && header);
    EXPECT_NEAR(left->left, 300, 0.8);
    EXPECT_NEAR((centre->left + centre->right) / 2, 300, 0.8);
    EXPECT_NEAR(right->right, 300, 0.8);
    EXPECT_NEAR(edge->right, ctx->pw - 100, 0.8);
    EXPECT_NEAR((middle->left + middle->right) / 2, ctx->pw / 2, 0.8);
    EXPECT_NEAR(middle->bottom, ctx->ph / 2, 6);
    // An Align letter outside L, C and R starts the line at its anchor; a
    // negative Y counts down from the top.
    EXPECT_NEAR(header->left, 300, 0.8);
    EXPECT_NEAR(header->bottom, ctx->ph - 100, 6);
    EXPECT_NEAR(left->bottom, 700, 6);
}

TEST_F(Text1Test, DecimalAlignmentPutsTheFirstPointOnTheAnchor)
{
    draw1({row("Text", "300", "600", "D", "0", "", "", "12.50|3.75", kFont, "14", kBlack)});
    const auto chars = page_chars(finish(), 1);
    std::vector<double> dot_left;
    for (const auto& c : chars)
        if (c.text == ".") dot_left.push_back(c.left);
    ASSERT_EQ(dot_left.size(), 2u);
    EXPECT_NEAR(dot_left[0], 300, 0.8);
    EXPECT_NEAR(dot_left[1], 300, 0.8);
}

TEST_F(Text1Test, LinesBreakAtTheMarkerAndAreSpacedByTheLeading)
{
    draw1({row("Text", "100", "700", "L", "0", "", "30", "One|Two|Three", kFont, "12", kBlack),
           row("Text", "300", "700", "L", "0", "", "30,,#", "Four|Five#Six", kFont, "12", kBlack),
           // A negative leading grows the block upward: the last line on Y.
           row("Text", "100", "300", "L", "0", "", "-20", "Up1|Up2|Up3", kFont, "12", kBlack),
           // A blank-line gap moves an empty line by the gap alone.
           row("Text", "300", "300", "L", "0", "", "20,50", "Gap1||Gap2", kFont, "12", kBlack)});
    const auto w = page_words(finish(), 1);
    const TextBox* one = find_word(w, "One");
    const TextBox* three = find_word(w, "Three");
    const TextBox* six = find_word(w, "Six");
    const TextBox* up1 = find_word(w, "Up1");
    const TextBox* up3 = find_word(w, "Up3");
    const TextBox* gap1 = find_word(w, "Gap1");
    const TextBox* gap2 = find_word(w, "Gap2");
    ASSERT_TRUE(one && three && six && up1 && up3 && gap1 && gap2);
    EXPECT_NEAR(one->bottom - three->bottom, 60, 0.5);
    EXPECT_NE(find_word(w, "Four|Five"), nullptr);  // "|" is no marker when "#" is
    EXPECT_NEAR(up1->bottom - up3->bottom, 40, 0.5);
    EXPECT_NEAR(up3->bottom - 300, one->bottom - 700, 0.5);
    EXPECT_NEAR(gap1->bottom - gap2->bottom, 20 + 50, 0.5);
    EXPECT_NEAR(six->bottom, one->bottom - 30, 0.5);
}

TEST_F(Text1Test, ALongLineWrapsAtBlanksAndALongWordShrinks)
{
    draw1({row("Text", "100", "700", "L", "0", "150", "20", "alpha beta gamma delta epsilon zeta", kFont, "14",
               kBlack),
           // No leading: not wrapped but shrunk to the width, and spaced by
           // 1.2 times the shrunk size.
           row("Text", "100", "400", "L", "0", "150", "", "Unbreakablewordthatiswide|x", kFont, "14", kBlack)});
    const QString f = finish();
    const auto w = page_words(f, 1);
    std::vector<const TextBox*> wrapped;
    for (const char* word : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}) {
        wrapped.push_back(find_word(w, word));
        ASSERT_NE(wrapped.back(), nullptr) << word;
    }
    double lowest = 1000;
    for (const TextBox* b : wrapped) {
        EXPECT_GE(b->left, 100 - 0.5);
        EXPECT_LE(b->right, 100 + 150 + 0.5);
        lowest = std::min(lowest, b->bottom);
    }
    EXPECT_LT(lowest, wrapped[0]->bottom - 19);  // more than one line
    const TextBox* wide = find_word(w, "Unbreakablewordthatiswide");
    const TextBox* x = find_word(w, "x");
    ASSERT_TRUE(wide && x);
    EXPECT_NEAR(wide->right - wide->left, 150, 1.5);
    const auto tf = operands(page_content(f, 1), "Tf", 1);
    ASSERT_FALSE(tf.empty());
    const double shrunk = *std::min_element(tf.begin(), tf.end())->begin();
    EXPECT_LT(shrunk, 14);
    EXPECT_NEAR(wide->bottom - x->bottom, 1.2 * shrunk, 0.6);
}

TEST_F(Text1Test, GradientFillRunsFromTheFirstStopToTheLastAndBackForOneEighty)
{
    const QString red_to_blue = gradient("0", "0 1 1 0*0$1 1 0 0*1");
    const QString reversed = gradient("180", "0 1 1 0*0$1 1 0 0*1");
    draw1({row("Text", "60", "600", "L", "0", "", "", "MMMMMM", "DejaVu Sans*Bold", "72", red_to_blue + ",None,0,100,100,0"),
           row("Text", "60", "400", "L", "0", "", "", "MMMMMM", "DejaVu Sans*Bold", "72", reversed + ",None,0,100,100,0")});
    const QString f = finish();
    const QImage img = testsupport::render_page(f, 1, 72);
    ASSERT_FALSE(img.isNull());
    const auto w = page_words(f, 1);
    ASSERT_EQ(w.size(), 2u);
    for (const TextBox& b : w) {
        const bool top = b.bottom > 500;
        // The stems of the first and last "M", inside the glyphs.
        const QColor first = colour_at(img, b.left + 8, b.bottom + 30);
        const QColor last = colour_at(img, b.right - 8, b.bottom + 30);
        const QColor red_end = top ? first : last;
        const QColor blue_end = top ? last : first;
        EXPECT_GT(red_end.red(), 180) << (top ? "0" : "180");
        EXPECT_LT(red_end.blue(), 110);
        EXPECT_GT(blue_end.blue(), 120);
        EXPECT_LT(blue_end.red(), 110);
    }
    // Two rows of one band each; the first band of "0" is extended.
    const QString objects = all_objects(f);
    EXPECT_EQ(objects.count(QStringLiteral("/ShadingType 2")), 2);
    EXPECT_EQ(objects.count(QRegularExpression(QStringLiteral("/Extend \\[ true true \\]"))), 1);
    // The glyphs are a clip: written in draw mode 7.
    EXPECT_GE(page_content(f, 1).count(QStringLiteral("7 Tr")), 2);
}

TEST_F(Text1Test, InlineCodesChangeSizeFontAndColourForTheRestOfTheLine)
{
    draw1({row("Text", "100", "700", "L", "0", "", "", "AB~$fs30~CD~$df~EF", kFont, "12", kBlack),
           row("Text", "100", "600", "L", "0", "", "", "Plain~$cc1 0 0 0~Cyan~$dc~Back~$ftBold~~Bold", kFont, "12",
               "0 0 0 1,None,0,100,100,0"),
           // A text segment begins at a "~": codes elsewhere are drawn.
           row("Text", "100", "500", "L", "0", "", "", "x $fs30 y", kFont, "12", kBlack)});
    const QString f = finish();
    const auto w = page_words(f, 1);
    const TextBox* ab = find_word(w, "AB");
    const TextBox* cd = find_word(w, "CD");
    const TextBox* ef = find_word(w, "EF");
    ASSERT_TRUE(ab && cd && ef);
    EXPECT_GT(cd->top - cd->bottom, 2 * (ab->top - ab->bottom));
    EXPECT_NEAR(ef->top - ef->bottom, ab->top - ab->bottom, 0.5);  // "$df": the line's own font again
    EXPECT_NEAR(cd->left, ab->right, 1);
    EXPECT_NE(find_word(w, "$fs30"), nullptr);
    const QString content = page_content(f, 1);
    const auto fills = operands(content, "k", 4);
    ASSERT_GE(fills.size(), 3u);
    const auto is = [](const std::vector<double>& v, double c, double m, double y, double k) {
        return v[0] == c && v[1] == m && v[2] == y && v[3] == k;
    };
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](const auto& v) { return is(v, 1, 0, 0, 0); }));
    EXPECT_TRUE(is(fills.back(), 0, 0, 0, 1));  // "$dc": the row's process fill
    EXPECT_NE(find_word(w, "PlainCyanBackBold"), nullptr);
}

TEST_F(Text1Test, RandomColoursAreTenthsWithLittleBlack)
{
    draw1({row("Text", "100", "700", "L", "0", "", "", "RANDOMCOLOURS", kFont, "20", "Random,Random,0.5,100,100,0")});
    const QString content = page_content(finish(), 1);
    const auto fills = operands(content, "k", 4);
    const auto strokes = operands(content, "K", 4);
    ASSERT_EQ(fills.size(), 13u);
    ASSERT_EQ(strokes.size(), 13u);
    std::set<std::vector<double>> distinct;
    for (const auto* list : {&fills, &strokes})
        for (const auto& v : *list) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_GE(v[i], 0);
                EXPECT_LE(v[i], i == 3 ? 0.3 + 1e-9 : 1 + 1e-9);
                EXPECT_NEAR(v[i] * 10, std::round(v[i] * 10), 1e-6);
            }
            distinct.insert(v);
        }
    EXPECT_GT(distinct.size(), 5u);
    EXPECT_TRUE(content.contains(QStringLiteral("2 Tr")));
}

TEST_F(Text1Test, OpacityIsTheColourCellsPercentAndAShortCellIsTransparent)
{
    draw1({row("Text", "100", "700", "L", "0", "", "", "Half", kFont, "20", "0 0 0 1,None,0,50,100,1"),
           row("Text", "100", "600", "L", "0", "", "", "Short", kFont, "20", "0 0 0 1"),
           row("Text", "100", "500", "L", "0", "", "", "GradientHalf", kFont, "20",
               gradient("0", "0 0 0 1*0$0 0 0 1*1", "1", "25") + ",None,0,100,100,0")});
    const QString objects = all_objects(finish());
    EXPECT_TRUE(objects.contains(QRegularExpression(QStringLiteral("/ca 0?\\.5\\b"))));
    EXPECT_TRUE(objects.contains(QRegularExpression(QStringLiteral("/ca 0?\\.25\\b"))));
    EXPECT_TRUE(objects.contains(QRegularExpression(QStringLiteral("/ca 0[ />]"))));
    EXPECT_TRUE(objects.contains(QStringLiteral("/OP true")));
}

TEST_F(Text1Test, KernPutsCharactersOnThePitchAndFitSpreadsThemOverTheWidth)
{
    draw1({row("Text Kern", "100", "700", "C", "0", "40", "", "ABC", kFont, "20", kBlack),
           row("TEXT FIT", "100", "600", "L", "0", "300", "", "ABC", kFont, "20", kBlack),
           // An Align ending in another letter puts the left edges on the pitch.
           row("Text Kern", "100", "500", "LB", "0", "-40", "", "DEF", kFont, "20", kBlack)});
    const auto chars = page_chars(finish(), 1);
    std::vector<TextBox> kern, fit, left;
    for (const auto& c : chars) (c.bottom > 650 ? kern : c.bottom > 550 ? fit : left).push_back(c);
    ASSERT_EQ(kern.size(), 3u);
    ASSERT_EQ(fit.size(), 3u);
    ASSERT_EQ(left.size(), 3u);
    // The line is centred: its width is the pitch times two.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((kern[i].left + kern[i].right) / 2, 100 - 40 + 40 * i, 0.8);
    EXPECT_NEAR(fit[0].left, 100, 0.8);
    EXPECT_NEAR(fit[2].right, 400, 1.0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(left[i].left, 100 + 40 * i, 0.8);
}

TEST_F(Text1Test, SizeStepGrowsEachCharacter)
{
    draw1({row("Text", "100", "700", "L", "0", "", "", "abc", kFont, "10+4", kBlack)});
    const auto tf = operands(page_content(finish(), 1), "Tf", 1);
    std::vector<double> sizes;
    for (const auto& v : tf) sizes.push_back(v[0]);
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_EQ(std::vector<double>(sizes.end() - 3, sizes.end()), (std::vector<double>{10, 14, 18}));
}

TEST_F(Text1Test, InWordsRowsAreTextWithTheirDefaultLeading)
{
    run.v_start = QStringLiteral("[");
    run.v_end = QStringLiteral("]");
    draw1({row("In Words", "100", "700", "L", "0", "", "99", "First|Second", kFont, "20", kBlack)});
    const auto w = page_words(finish(), 1);
    const TextBox* first = find_word(w, "First");
    const TextBox* second = find_word(w, "Second");
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->bottom - second->bottom, 24, 0.5);  // 1.2 times 20, the Leading cell unread
}

TEST_F(Text1Test, AnUnknownSpotColourIsReportedAndEveryLineRestoresItsState)
{
    draw1({row("Text", "100", "700", "L", "0", "", "", "Spot|Two", kFont, "20", "S-Nowhere,None,0,100,100,0"),
           row("Text Kern", "100", "600", "L", "0", "20", "", "AB", kFont, "20", "S-Nowhere,None,0,100,100,0")});
    const QString content = page_content(finish(), 1);
    EXPECT_EQ(operator_count(content, "q"), 3);
    EXPECT_EQ(operator_count(content, "q"), operator_count(content, "Q"));
    ASSERT_FALSE(run.error_lines.isEmpty());
    EXPECT_TRUE(run.error_lines[0].contains(QStringLiteral("Nowhere")));
}

TEST_F(Text1Test, AnEmptyTextDrawsTheRunningNumber)
{
    run.page_no = 42;
    run.m_digits = QStringLiteral("3");
    draw1({row("Text", "100", "700", "L", "0", "", "", "", kFont, "20", kBlack),
           row("Text", "100", "600", "L", "0", "", "", "((Name))", kFont, "20", kBlack)});
    const auto w = page_words(finish(), 1);
    EXPECT_NE(find_word(w, "042"), nullptr);
    EXPECT_NE(find_word(w, "[Name]"), nullptr);
}

// Each character a row draws without a glyph of its font is one error line
// of the row, whichever way its lines are drawn (in runs, one character at
// a time, as a clipping path); a row whose font holds its text adds none.
TEST_F(Text1Test, CharactersTheFontLacksAreReportedOncePerRow)
{
    const QString c059 = QStringLiteral("C059");
    draw1({row("Text", "100", "700", "L", "0", "", "", "Zoë 田中|中 Nguyễn", c059, "14", kBlack),
           row("Text Kern", "100", "600", "L", "0", "20", "", "田A田", c059, "14", kBlack),
           row("Text", "100", "500", "L", "0", "", "", "Clip 中", c059, "20", gradient("0", "0 1 1 0*0$1 1 0 0*1")),
           row("Text", "100", "400", "L", "0", "", "", "Zoë Nguyễn", kFont, "14", kBlack)});
    const QString card = QStringLiteral("Card ") + QString::number(run.cv);
    EXPECT_EQ(run.error_lines, QStringList({card + " Line 1 : ASCII 30000 Glyph missing in C059",
                                            card + " Line 1 : ASCII 20013 Glyph missing in C059",
                                            card + " Line 1 : ASCII 7877 Glyph missing in C059",
                                            card + " Line 2 : ASCII 30000 Glyph missing in C059",
                                            card + " Line 3 : ASCII 20013 Glyph missing in C059"}));
    // The rest of each line is drawn as before.
    const auto w = page_words(finish(), 1);
    EXPECT_NE(find_word(w, "Zoë"), nullptr);
    EXPECT_NE(find_word(w, "Nguyễn"), nullptr);
}
