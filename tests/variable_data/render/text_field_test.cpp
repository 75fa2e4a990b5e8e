/*
 * Checks the text field renderer by what ends up in the PDF, not by looking at its internals. Each
 * test draws one or more twelve-cell rows on the open page and calls finish(), which ends the
 * document and gives the path that the readers then open. Word and character boxes from Poppler
 * show where text stands, while the operators of the content stream show sizes, colours and
 * matrices. State that a row depends on, such as the record in run or the unit in ctx, has to be
 * set before draw().
 */
#include "render_fixture.h"
#include "support/text_shows.h"

#include <QFile>

#include <algorithm>
#include <cmath>

using namespace rendertest;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");
// The first part is the fill as CMYK and the second the stroke, here none.
const QString kBlack = QStringLiteral("0 0 0 1,None,.25,100,100,0");

// Trims the ends and turns each run of white space into one blank, so comparisons do not depend on
// the line breaks that text extraction puts in.
QString simplified(const QString& s) { return s.simplified(); }

// The words of a page joined in reading order.
QString words_text(const std::vector<TextBox>& w)
{
    QStringList out;
    for (const auto& b : w) out << b.text;
    return out.join(QLatin1Char(' '));
}

// The expected left edge is X + shift * width. For "C" at X 300 and a word 70 points wide that is
// 300 - 35 = 265. The cases "lb" and "Cx" show that lower case and a second letter leave the
// horizontal placement unchanged.
struct AlignCase {
    const char* align;
    double shift;  // times the line width
};

class Alignment : public RenderTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, LineSitsOnItsOriginByTheFirstLetter)
{
    const AlignCase& c = GetParam();
    draw({row("Text", "300", "500", c.align, "0", "", "", "Invoice", kFont, "20", kBlack)});
    const QString f = finish();
    const auto w = page_words(f, 1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].text, QStringLiteral("Invoice"));
    // The width is taken from the output, so the expected position needs no font metrics of its
    // own.
    const double width = w[0].right - w[0].left;
    // With a width near zero all three shifts would give the same place, and the next check could
    // not tell the alignments apart.
    EXPECT_GT(width, 50);
    EXPECT_NEAR(w[0].left, 300 + c.shift * width, 0.6);
    EXPECT_NEAR(w[0].bottom, 500, 6);  // the baseline (less the descent) at Y
    EXPECT_LT(w[0].bottom, 500);
}

INSTANTIATE_TEST_SUITE_P(Letters, Alignment,
                         ::testing::Values(AlignCase{"L", 0}, AlignCase{"C", -0.5}, AlignCase{"R", -1},
                                           AlignCase{"lb", 0}, AlignCase{"Cx", -0.5}));

TEST_F(RenderTest, DecimalAlignmentPutsThePointsUnderOneAnother)
{
    ctx->pref_unit = "pt";
    // "|" parts the cell into three lines, of which two have a decimal point.
    draw({row("Text", "300", "600", "D", "0", "", "", "12.50|3.75|100", kFont, "14", kBlack)});
    const QString f = finish();
    const auto chars = page_chars(f, 1);
    std::vector<double> dot_right;
    for (const auto& c : chars)
        if (c.text == ".") dot_right.push_back(c.right);
    // Exactly one point for each of the first two lines; their right edges, not their middles, are
    // what lines up on X.
    ASSERT_EQ(dot_right.size(), 2u);
    EXPECT_NEAR(dot_right[0], 300, 0.6);
    EXPECT_NEAR(dot_right[1], 300, 0.6);
    // A line without "." ends one "." width before X.
    const auto words = page_words(f, 1);
    const auto hundred = std::find_if(words.begin(), words.end(), [](const TextBox& b) { return b.text == "100"; });
    // Must stop the test here, since the next lines dereference the iterator.
    ASSERT_NE(hundred, words.end());
    EXPECT_LT(hundred->right, 300 - 1);
    EXPECT_GT(hundred->right, 300 - 8);
}

TEST_F(RenderTest, FontAndSizeAndTextComeBackFromTheOutput)
{
    // The part of the font cell after "*" picks the face of the family. The text goes beyond ASCII
    // on purpose: umlauts and the numero sign have to survive both encoding and extraction.
    draw({row("Text", "50", "-100", "L", "0", "", "", "Grüße, Ann (№ 7)", "DejaVu Serif*Bold", "17", kBlack)});
    const QString f = finish();
    EXPECT_EQ(simplified(testsupport::page_text(f, 1)), QStringLiteral("Grüße, Ann (№ 7)"));
    const QString content = page_content(f, 1);
    // Tf takes a font name and a size; a count of 1 asks for the size alone.
    const auto tf = operands(content, "Tf", 1);
    ASSERT_FALSE(tf.empty());
    EXPECT_DOUBLE_EQ(tf[0][0], 17);
    // A negative Y counts down from the top of the page.
    const auto shows = testsupport::text_shows(content);
    ASSERT_FALSE(shows.empty());
    EXPECT_DOUBLE_EQ(shows[0].at.e, 50);
    EXPECT_NEAR(shows[0].at.f, ctx->ph - 100, 0.01);
    // The font embedded is the bold serif face asked for.
    const QString objects = all_objects(f);
    EXPECT_TRUE(objects.contains(QStringLiteral("DejaVuSerif-Bold"))) << "font not embedded as asked";
}

TEST_F(RenderTest, AngleTurnsTheLineAboutItsOrigin)
{
    draw({row("Text", "200", "300", "L", "90", "", "", "Up", kFont, "12", kBlack)});
    const QString f = finish();
    const auto cm = operands(page_content(f, 1), "cm", 6);
    ASSERT_GE(cm.size(), 2u);
    // The first matrix moves the origin to (X, Y) and the second turns about that new origin. In
    // the opposite order the move itself would be turned, and the line would land elsewhere.
    EXPECT_EQ(cm[0], (std::vector<double>{1, 0, 0, 1, 200, 300}));
    // For 90 degrees the matrix is cos, sin, -sin, cos = 0, 1, -1, 0; the tolerance allows for
    // rounding in the written numbers.
    EXPECT_NEAR(cm[1][0], 0, 1e-4);
    EXPECT_NEAR(cm[1][1], 1, 1e-4);
    EXPECT_NEAR(cm[1][2], -1, 1e-4);
    EXPECT_NEAR(cm[1][3], 0, 1e-4);
    const auto w = page_words(f, 1);
    ASSERT_EQ(w.size(), 1u);
    // Turned a quarter to the left: the word rises from its origin.
    EXPECT_GT(w[0].top - w[0].bottom, w[0].right - w[0].left);
    EXPECT_NEAR(w[0].bottom, 300, 0.6);
}

TEST_F(RenderTest, OneLongLineWrapsAtBlanksInsideMaxWidth)
{
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog again and again");
    // A width of 150 together with a leading of 16 is what selects wrapping; the test after this
    // one leaves the leading empty and gets a single line.
    draw({row("Text", "100", "700", "L", "0", "150", "16", text, kFont, "12", kBlack)});
    const QString f = finish();
    const auto w = page_words(f, 1);
    EXPECT_EQ(words_text(w), text);
    std::vector<double> baselines;
    for (const auto& b : w) {
        EXPECT_LE(b.right, 100 + 150 + 0.01) << b.text.toStdString();
        // Words come in reading order, so comparing with the last height found is enough: a
        // difference above 1 point starts a new line.
        if (baselines.empty() || std::abs(baselines.back() - b.bottom) > 1) baselines.push_back(b.bottom);
    }
    // Three lines give at least two distances to check against the leading.
    ASSERT_GE(baselines.size(), 3u);
    for (size_t i = 1; i < baselines.size(); ++i) EXPECT_NEAR(baselines[i - 1] - baselines[i], 16, 0.6);
    // Wrapped lines keep the field's size.
    for (const auto& s : operands(page_content(f, 1), "Tf", 1)) EXPECT_DOUBLE_EQ(s[0], 12);
}

TEST_F(RenderTest, WithoutLeadingALongLineIsFittedBySize)
{
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog");
    draw({row("Text", "100", "700", "L", "0", "150", "", text, kFont, "12", kBlack)});
    const QString f = finish();
    const auto w = page_words(f, 1);
    EXPECT_EQ(words_text(w), text);
    for (const auto& b : w) EXPECT_NEAR(b.bottom, w[0].bottom, 0.6);  // one line
    // The line may end at 100 + 150 = 250 at most. The lower limit of 245 shows that the size is
    // fitted to the width and not just cut down by some large step.
    EXPECT_LE(w.back().right, 250.5);
    EXPECT_GE(w.back().right, 245);
    const auto tf = operands(page_content(f, 1), "Tf", 1);
    ASSERT_FALSE(tf.empty());
    EXPECT_LT(tf.back()[0], 12);
}

TEST_F(RenderTest, LineBreakLeadingAndParagraphSpacing)
{
    // Leading 20, paragraph spacing 6, line break "/": the empty line takes
    // only the spacing.
    draw({row("Text", "100", "700", "L", "0", "", "20,6,/", "Alpha/Beta//Gamma", kFont, "12", kBlack)});
    const QString f = finish();
    std::vector<double> ys;
    // Shows that start at X with an unscaled, unturned matrix are the starts of lines. The empty
    // line between the two slashes shows nothing, so three remain.
    for (const auto& t : testsupport::text_shows(page_content(f, 1)))
        if (t.at.a == 1 && t.at.e == 100) ys.push_back(t.at.f);
    ASSERT_EQ(ys.size(), 3u);
    // Beta stands one leading below Alpha, 700 - 20 = 680. Gamma stands below it by the spacing of
    // the empty line and one leading, 680 - 6 - 20 = 654.
    EXPECT_NEAR(ys[0], 700, 1e-9);
    EXPECT_NEAR(ys[1], 680, 1e-9);
    EXPECT_NEAR(ys[2], 654, 1e-9);
}

// Two ways to the same block: a leading of -10, or "LB" with a leading of 10. With the last
// baseline on 300, the lines above it stand at 310 and 320.
TEST_F(RenderTest, NegativeLeadingAndBottomAlignmentEndTheBlockOnY)
{
    draw({row("Text", "100", "300", "L", "0", "", "-10", "A|B|C", kFont, "12", kBlack),
          row("Text", "300", "300", "LB", "0", "", "10", "A|B|C", kFont, "12", kBlack)});
    const QString f = finish();
    const auto w = page_words(f, 1);
    ASSERT_EQ(w.size(), 6u);
    double lowest_left = 1e9, lowest_right = 1e9;
    // The conditional yields the variable itself, not a copy, so the minimum is stored for the
    // block the word belongs to; X 200 lies between the blocks.
    for (const auto& b : w) (b.left < 200 ? lowest_left : lowest_right) =
        std::min(b.left < 200 ? lowest_left : lowest_right, b.bottom);
    EXPECT_NEAR(lowest_left, lowest_right, 0.01);
    EXPECT_NEAR(lowest_left, 300 - 3, 3);  // the last line's baseline on Y
}

TEST_F(RenderTest, TextPipelineBracketsEmptyTextAndHeaderPrefix)
{
    run.head = {"First", "Last"};
    // The tab parts the record into columns in the order of head, so [Last] gives "Lee".
    run.filedata = {"Ann\tLee"};
    run.var_data = "Ann\tLee";
    run.page_no = 41;
    // Double round brackets come out as literal square ones, so "((x))" prints "[x]" and is not
    // looked up as a field. The second row has an empty text cell and prints the page number, 41.
    draw({row("H_text", "100", "700", "L", "0", "", "", "((x)) [Last]", kFont, "12", kBlack),
          row("Text", "100", "600", "L", "0", "", "", "", kFont, "12", kBlack)});
    const QString f = finish();
    const QString text = simplified(testsupport::page_text(f, 1));
    EXPECT_TRUE(text.contains(QStringLiteral("[x] Lee"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("41"))) << text.toStdString();
}

TEST_F(RenderTest, VariableRowsFeedLaterRowsOfTheCard)
{
    run.head = {"First", "Last"};
    run.filedata = {"Ann\tLee"};
    run.var_data = "Ann\tLee";
    run.data_file = "data.txt";
    // A variable row keeps its name in cell 1, where a text row has X, and its value in cell 7,
    // the text cell.
    QStringList var1(12), var2(12);
    var1[0] = "Variable";
    var1[1] = "full";
    var1[7] = "[First] [Last]";
    var2[0] = "Variable";
    var2[1] = "shout";
    var2[7] = "@@upper{[Last]}";
    // The order of the rows is the point of the test. The first text row is drawn before "full"
    // exists and gets nothing in its place; the last one comes after both variables.
    draw({row("Text", "100", "750", "L", "0", "", "", "Before [full]!", kFont, "12", kBlack), var1, var2,
          row("Text", "100", "700", "L", "0", "", "", "Dear [full] [shout]", kFont, "12", kBlack)});
    // Stops the test before a null pointer would be dereferenced below.
    ASSERT_NE(run.vars.find(u"full"), nullptr);
    EXPECT_EQ(*run.vars.find(u"full"), QStringLiteral("Ann Lee"));
    EXPECT_EQ(*run.vars.find(u"shout"), QStringLiteral("LEE"));
    const QString f = finish();
    const QString text = simplified(testsupport::page_text(f, 1));
    EXPECT_TRUE(text.contains(QStringLiteral("Before !"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Dear Ann Lee LEE"))) << text.toStdString();
}

TEST_F(RenderTest, TamilTextIsShapedAndExtractsBackEqual)
{
    const QString tamil = QStringLiteral("தமிழ் எழுத்துக்கள்");
    draw({row("Text", "100", "700", "C", "0", "", "", tamil, "Lohit Tamil", "18", kBlack)});
    const QString f = finish();
    // Shaping replaces and reorders glyphs, so equality here shows that the file maps them back to
    // the original characters.
    EXPECT_EQ(simplified(testsupport::page_text(f, 1)), tamil);
    EXPECT_TRUE(all_objects(f).contains(QStringLiteral("Lohit-Tamil")));
}

TEST_F(RenderTest, InlineCodesChangeSizeFontAndColourPartWay)
{
    // "$fs18" sets a size and "$df" goes back to the field's own; "$cc" and "$dc" do the same for
    // the colour.
    draw({row("Text", "100", "700", "L", "0", "", "", "Total: ~$fs18~125~$df~ items ~$cc0 1 1 0~red~$dc~ back",
              kFont, "10", "0 0 0 1,None,.25,100,100,0")});
    const QString f = finish();
    EXPECT_EQ(simplified(testsupport::page_text(f, 1)), QStringLiteral("Total: 125 items red back"));
    const QString content = page_content(f, 1);
    std::vector<double> sizes;
    for (const auto& s : operands(content, "Tf", 1)) sizes.push_back(s[0]);
    // The colour codes add no Tf: after "$df" the size stays 10 to the end of the line.
    EXPECT_EQ(sizes, (std::vector<double>{10, 18, 10}));
    const auto k = operands(content, "k", 4);
    // One fill at the start, one for "$cc" and one when "$dc" brings the field's black back.
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[1], (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(k[2], (std::vector<double>{0, 0, 0, 1}));
    // The segments follow one another without gaps.
    const auto w = page_words(f, 1);
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(w[1].text, QStringLiteral("125"));
    EXPECT_GT(w[1].top - w[1].bottom, w[0].top - w[0].bottom);
}

TEST_F(RenderTest, StepSizeWritesEachCharacterOneStepLarger)
{
    draw({row("Text", "100", "700", "L", "0", "", "", "MNO", kFont, "10+2", kBlack),
          row("Text", "100", "600", "L", "0", "", "", "XYZ", kFont, "3+-2", kBlack)});
    const QString f = finish();
    std::vector<double> sizes;
    for (const auto& s : operands(page_content(f, 1), "Tf", 1)) sizes.push_back(s[0]);
    // 3 + -2 = 1 stays above 0, 1 + -2 does not: every later character at 1
    // (the PDF object writes a size only when it changes).
    EXPECT_EQ(sizes, (std::vector<double>{10, 12, 14, 3, 1}));
    // Extraction may put blanks between characters of different sizes, so they are taken out
    // before comparing.
    EXPECT_EQ(simplified(testsupport::page_text(f, 1)).remove(' '), QStringLiteral("MNOXYZ"));
}

}  // namespace

namespace {

// The sizes in the order they are written. A size is written only when it changes, so the entries
// need not match the number of lines or characters.
std::vector<double> font_sizes(const QString& content)
{
    std::vector<double> sizes;
    for (const auto& s : operands(content, "Tf", 1)) sizes.push_back(s[0]);
    return sizes;
}

TEST_F(RenderTest, SizeFitCarriesOverUnlessMaxWidthIsNegative)
{
    // Character path (random fill). Widths at 12 points: the short line fits
    // in 100, the long one does not.
    const QString text = QStringLiteral("Short|A much longer line of text|Middle line");
    draw({row("Text", "100", "700", "L", "0", "100", "", text, kFont, "12", "Random,None,0,100,100,0")});
    const QString carried = page_content(finish(), 1);
    // The first file has been read by now; the second row needs a page of its own so that its
    // sizes do not mix with those above.
    new_document();
    draw({row("Text", "100", "700", "L", "0", "-100", "", text, kFont, "12", "Random,None,0,100,100,0")});
    const QString fresh = page_content(finish(), 1);

    const std::vector<double> a = font_sizes(carried), b = font_sizes(fresh);
    ASSERT_FALSE(a.empty());
    ASSERT_GE(b.size(), 2u);
    // Carried: every line at the one reduced size.
    for (double s : a) EXPECT_DOUBLE_EQ(s, a.front());
    EXPECT_LT(a.front(), 12);
    // Negative: each line starts again at 12 and only the long one shrinks.
    EXPECT_DOUBLE_EQ(b[0], 12);
    EXPECT_LT(b[1], 12);
    // The long line needs the same reduction either way; the sign decides only whether the other
    // lines share it.
    EXPECT_NEAR(b[1], a.front(), 1e-3);
    EXPECT_DOUBLE_EQ(b[2], 12);
}

// The plain fill takes the path that writes whole segments, unlike the random fill of the test
// before. The sizes must again go 12, smaller, 12.
TEST_F(RenderTest, SegmentPathFitsEachLineOnItsOwn)
{
    draw({row("Text", "100", "700", "L", "0", "-100", "20", "Short|A much longer line of text|Short", kFont, "12",
              "0 0 0 1,None,0,100,100,0")});
    const QString f = finish();
    const std::vector<double> s = font_sizes(page_content(f, 1));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_DOUBLE_EQ(s[0], 12);
    EXPECT_LT(s[1], 12);
    EXPECT_DOUBLE_EQ(s[2], 12);
    // The limit is X plus the width without its sign, 100 + 100, with half a point to spare.
    for (const auto& w : page_words(f, 1)) EXPECT_LE(w.right, 200.5) << w.text.toStdString();
}

TEST_F(RenderTest, KernAndFitAreNeverWrappedAndKeepALeadingOfZero)
{
    // Both rows hold a first line too wide for their width and leave the leading empty. The text
    // must be neither wrapped nor reduced, and the second line is written over the first at the
    // same Y.
    const QString text = QStringLiteral("A line far wider than the kern width|Second");
    draw({row("Text Kern", "50", "700", "L", "0", "5", "", text, kFont, "10", "0 0 0 1,None"),
          row("Text Fit", "50", "600", "L", "0", "100", "", text, kFont, "10", "0 0 0 1,None")});
    const QString content = page_content(finish(), 1);
    // The first character of each line stands at X.
    std::vector<double> ys;
    for (const auto& t : testsupport::text_shows(content))
        if (t.at.a == 1 && t.at.e == 50) ys.push_back(t.at.f);
    EXPECT_EQ(ys, (std::vector<double>{700, 700, 600, 600}));
    for (double s : font_sizes(content)) EXPECT_DOUBLE_EQ(s, 10);
}

}  // namespace

namespace {

TEST_F(RenderTest, TamilWrittenCharacterByCharacterKeepsItsClusters)
{
    // Each consonant keeps its vowel sign and its pulli: written one cluster
    // of the shaped line at a time, the text still extracts back equal.
    const QString tamil = QStringLiteral("தமிழ்நாடு");
    // Nine code points make five clusters, and each cluster is one show. Splitting by code point
    // would part the signs from their consonants.
    draw({row("Text Kern", "100", "700", "L", "0", "16", "", tamil, "Lohit Tamil", "14", "0 0 0 1,None")});
    const QString f = finish();
    const QString content = page_content(f, 1);
    // த, மி, ழ், நா, டு: the syllables the shaped line draws
    EXPECT_EQ(testsupport::text_shows(content).size(), 5u);
    // Clusters set apart by the kern width may be read back with blanks between them.
    EXPECT_EQ(testsupport::page_text(f, 1).simplified().remove(' '), tamil);
}

}  // namespace
