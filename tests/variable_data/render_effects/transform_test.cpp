// "Text Clip", "Text Fill", "Text Repeat" and "Text Transform" drawn on a
// real page and read back.

#include <algorithm>
#include <cmath>
#include <map>

#include "effects_fixture.h"
#include "variable_data/render/effects_frame.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/render/transform_renderers.h"

using namespace effects_test;
using namespace vd::render;

namespace {

// The style after the asterisk must stay the one width_at asks for; otherwise the widths measured
// in the tests no longer belong to the glyphs drawn.
const QString kFontCell = kFont + QStringLiteral("*Regular");
const QString kBlack = QStringLiteral("0 0 0 1,None,0,100,100,0");

// Leaves the font and size selected on the engine. LinesAndBand depends on that to read the
// descent right after, and the callers measure while the document is still open.
double width_at(pdf::PdfEngine& pdf, const QString& t, double size)
{
    pdf.SetFont(kFont, vd::render::font_style(u"Regular"), size);
    return pdf.GetTextWidth(t);
}

// The name is compared exactly, case included, so "q" and "Q" are counted apart and can be weighed
// against each other.
int count_ops(const std::vector<Op>& ops, const std::string& name)
{
    return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&](const Op& o) { return o.op == name; }));
}

// Keeps stream order and repeated sizes; a caller that wants the distinct sizes sorts and thins
// the list itself. The font name is no number, so the size is the first entry of nums.
std::vector<double> tf_sizes(const std::vector<Op>& ops)
{
    std::vector<double> out;
    for (const Op& o : ops)
        if (o.op == "Tf") out.push_back(o.nums.at(0));
    return out;
}

// Sizes come back as decimal text from the page stream, hence a tolerance instead of equality.
bool has_size(const std::vector<double>& sizes, double s)
{
    return std::any_of(sizes.begin(), sizes.end(), [&](double v) { return std::fabs(v - s) < 1e-3; });
}

// The first rectangle built on the page: its "m" corner and the far corner
// two "l" later, in the user space of its painting or clipping.
struct Rect {
    // Width and height are signed: a far corner below the starting one gives a negative h, which
    // the "-2" case of Text Repeat relies on.
    double x = 0, y = 0, w = 0, h = 0;
};
// Finds rectangles only as a "m" followed directly by three "l"; one written with the "re"
// operator would not be listed. No matrix is applied, so the numbers stay relative to the
// placement in force.
std::vector<Rect> rectangles(const std::vector<Op>& ops)
{
    std::vector<Rect> out;
    // Adding 3 to i, not subtracting it from size(), keeps the unsigned arithmetic from wrapping
    // when there are fewer than four operators.
    for (size_t i = 0; i + 3 < ops.size(); ++i) {
        if (ops[i].op == "m" && ops[i + 1].op == "l" && ops[i + 2].op == "l" && ops[i + 3].op == "l") {
            const auto& m = ops[i].nums;
            const auto& far = ops[i + 2].nums;
            // The second "l" is the corner opposite the start, whichever way round the path runs.
            // Start (0, -40) and far corner (80, 0) give {0, -40, 80, 40}.
            out.push_back({m[0], m[1], far[0] - m[0], far[1] - m[1]});
        }
    }
    return out;
}

// ---- Text Clip ----------------------------------------------------------

TEST_F(EffectsTest, ClipLinesRestrictWhatLaterRowsPaint)
{
    // The "|" splits the text into two lines, and the 120 puts the second baseline at 500 - 120 =
    // 380. The samples at 540 and 420 are thus both 40 above their own baseline.
    row({QStringLiteral("Text Clip"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("Left"),
         QStringLiteral("0"), {}, QStringLiteral("120"), QStringLiteral("II|II"), kFontCell, QStringLiteral("150")});
    write_var_textclip(*ctx_);
    // A later row of the card paints the whole page.
    pdf_.SetFillColor(0, 0, 0, 1);
    // Painting the whole page turns the clip into a picture: ink shows where the clip lets it
    // through, and the rest stays paper.
    pdf_.Rectangle(0, 0, kPw, kPh, 3);
    const double stem = width_at(pdf_, QStringLiteral("I"), 150) / 2;  // about the middle of the stem
    finish();
    const QImage img = picture();
    EXPECT_FALSE(paper(at(img, 100 + stem, 540)));  // first line
    EXPECT_FALSE(paper(at(img, 100 + stem, 420)));  // second line, 120 lower
    EXPECT_TRUE(paper(at(img, 400, 300)));          // outside the glyphs
    // 140 above the first baseline is over the top of a 150 point capital, so the clip must hold
    // there too.
    EXPECT_TRUE(paper(at(img, 100 + stem, 640)));
    const auto modes = ops_named("Tr");
    ASSERT_FALSE(modes.empty());
    // Text rendering mode 7 adds glyphs to the clipping path without painting them. Taking the
    // last "Tr" also shows that no later operator switched the mode back.
    EXPECT_DOUBLE_EQ(modes.back().nums.at(0), 7);
}

TEST_F(EffectsTest, ClipWithoutAlignWritesNothingAndUndoesItsPlacement)
{
    // The Align cell is empty while the angle is 30, so a placement left in force would turn or
    // shift the small square painted afterwards away from (20, 20).
    row({QStringLiteral("Text Clip"), QStringLiteral("-0"), QStringLiteral("500"), {}, QStringLiteral("30"), {}, {},
         QStringLiteral("AB"), kFontCell, QStringLiteral("50")});
    write_var_textclip(*ctx_);
    // The mode is set even though no text is written, and it is still in force when the renderer
    // returns.
    EXPECT_EQ(pdf_.GetTextDrawMode(), 7);
    pdf_.SetFillColor(0, 0, 0, 1);
    pdf_.Rectangle(10, 10, 20, 20, 3);  // lands where asked: the placement is undone
    finish();
    const QImage img = picture();
    EXPECT_FALSE(paper(at(img, 20, 20)));
    EXPECT_TRUE(text().trimmed().isEmpty());
}

// ---- Text Fill ----------------------------------------------------------

QStringList fill_row(const QString& text, const QString& align, const QString& w, const QString& h,
                     const QString& size)
{
    // The cell order differs from the parameter order: width and height are cells 5 and 6, the
    // text is cell 7 and the size cell 9, counted from 0. The lower left corner for "LB" is (100,
    // 100).
    return {QStringLiteral("Text Fill"), QStringLiteral("100"), QStringLiteral("100"), align, QStringLiteral("0"),
            w, h, text, kFontCell, size, kBlack};
}

TEST_F(EffectsTest, FillRepeatsTheTextAndClipsToTheRectangle)
{
    row(fill_row(QStringLiteral("AB"), QStringLiteral("LB"), QStringLiteral("100"), QStringLiteral("25"),
                 QStringLiteral("10,2")));
    write_var_textfill(*ctx_);
    const double tw = width_at(pdf_, QStringLiteral("AB"), 10);
    finish();
    const auto o = ops();
    EXPECT_EQ(rectangles(o).size(), 1u);
    EXPECT_EQ(count_ops(o, "W"), 1);
    // A row is filled until the width is covered, so its last copy may stick out and is cut by the
    // clip. With a text 15 wide, 100 / 15 = 6.67 gives 7 copies, 21 in three rows. Text extraction
    // still finds the cut copies.
    const int copies = static_cast<int>(std::ceil(100 / tw));
    EXPECT_EQ(text().count(QStringLiteral("AB")), 3 * copies);  // three rows of the repeated text
    // At 144 dpi a point is two pixels, so the half-point steps below visit neighbouring pixels
    // and a thin overhang cannot slip between samples. The rectangle ends at x = 200 and y = 125;
    // the scans run one point outside.
    const QImage img = picture(144);
    // Nothing is painted past the rectangle's right or top edge.
    for (double y = 100; y < 130; y += 0.5) EXPECT_TRUE(paper(at(img, 201, y, 144))) << y;
    for (double x = 100; x < 200; x += 0.5) EXPECT_TRUE(paper(at(img, x, 126, 144))) << x;
    // Inside, the rows are there.
    bool ink = false;
    // One inked sample is enough, because the scan also crosses the gaps between letters.
    for (double x = 100; x < 200 && !ink; x += 0.5) ink = !paper(at(img, x, 103, 144));
    EXPECT_TRUE(ink);
}

struct FillAlignCase {
    const char* align;
    // The expected corner relative to the placement point, not to the page.
    double x0, y0;
};

class FillAlignTest : public EffectsTest, public ::testing::WithParamInterface<FillAlignCase> {};

// The corner is compared as written in the path, before any matrix, so the placement at (100, 100)
// does not enter the expected numbers.
TEST_P(FillAlignTest, RectangleCorner)
{
    row(fill_row(QStringLiteral("AB"), QString::fromLatin1(GetParam().align), QStringLiteral("80"),
                 QStringLiteral("40"), QStringLiteral("10")));
    write_var_textfill(*ctx_);
    finish();
    const auto re = rectangles(ops());
    ASSERT_EQ(re.size(), 1u);
    EXPECT_NEAR(re[0].x, GetParam().x0, 1e-3);
    EXPECT_NEAR(re[0].y, GetParam().y0, 1e-3);
    EXPECT_NEAR(re[0].w, 80, 1e-3);
    EXPECT_NEAR(re[0].h, 40, 1e-3);
}

// For the 80 x 40 rectangle, "T" hangs it below the point (y = -40) and "C" in second place
// centres it (y = -20). Without a second letter "L" and "R" stand on the point, but a lone "C"
// centres both ways.
INSTANTIATE_TEST_SUITE_P(Letters, FillAlignTest,
                         ::testing::Values(FillAlignCase{"LT", 0, -40}, FillAlignCase{"RC", -80, -20},
                                           FillAlignCase{"L", 0, 0}, FillAlignCase{"C", -40, -20},
                                           FillAlignCase{"R", -80, 0}));

TEST_F(EffectsTest, FillWithATextOfNoWidthOrNoSizeEnds)
{
    // A row advances by the text width and the rows by the size, so a zero in either would never
    // reach the far edge. Reaching the end of this test is itself part of the check.
    run_.vars.set(QStringLiteral("empty"), QString());
    row(fill_row(QStringLiteral("[empty]"), QStringLiteral("LB"), QStringLiteral("100"), QStringLiteral("25"),
                 QStringLiteral("10")));
    write_var_textfill(*ctx_);
    // An empty size cell counts as 0 and is reported, unlike the negative size that follows.
    row(fill_row(QStringLiteral("AB"), QStringLiteral("LB"), QStringLiteral("100"), QStringLiteral("25"), {}));
    write_var_textfill(*ctx_);
    row(fill_row(QStringLiteral("AB"), QStringLiteral("LB"), QStringLiteral("100"), QStringLiteral("25"),
                 QStringLiteral("-5")));
    write_var_textfill(*ctx_);  // a negative size is no error: it writes no row
    finish();
    EXPECT_TRUE(text().trimmed().isEmpty());
    // Comparing the whole list also proves that the third row added no message.
    EXPECT_EQ(run_.error_lines,
              (QStringList{QStringLiteral("Card 3 Line 1 : Text without width cannot be repeated"),
                           QStringLiteral("Card 3 Line 1 : Size 0 cannot fill the height")}));
}

TEST_F(EffectsTest, FillRandomColoursEveryRow)
{
    row({QStringLiteral("Text Fill"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("LB"),
         QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("40"), QStringLiteral("AB"), kFontCell,
         QStringLiteral("10"), QStringLiteral("Random,None,0,100,100,0")});
    write_var_textfill(*ctx_);
    finish();
    const auto o = ops();
    // A height of 40 at size 10 makes four rows, and the colour is drawn anew for each, so four
    // "k" operators are expected.
    EXPECT_EQ(count_ops(o, "k"), 4);
    // The black component of a random colour stays at or below 0.3; the small addition only
    // absorbs rounding.
    for (const Op& k : ops_named("k")) EXPECT_LE(k.nums.at(3), 0.3 + 1e-9);
    EXPECT_EQ(count_ops(o, "Q"), count_ops(o, "q"));
}

// ---- Text Repeat --------------------------------------------------------

struct RepeatCase {
    // Also selects the position and width cells in the test, so that both units describe the same
    // place on the page.
    const char* unit;
    // The size is in points; an optional second number is the line step in the preferred unit. In
    // the "mm" case, 5 mm become 5 * 72 / 25.4 = 14.17 points. Without it the step equals the
    // size.
    const char* size;
    const char* lines;
    // The whole part of the line count: "2.5" writes 2 lines, and zero or a negative count writes
    // none.
    int written;
    double step;
    // The band is line count times size, with the fraction and the sign kept and the line step
    // ignored: 2.5 * 12 = 30, -2 * 12 = -24, and 3 * 12 = 36 even when the step is 14.17.
    double band;
};

class RepeatTest : public EffectsTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatTest, LinesAndBand)
{
    const RepeatCase& c = GetParam();
    ctx_->pref_unit = QString::fromLatin1(c.unit);
    // 35.28 mm is 100 points to within a hundredth.
    const QString x = std::string(c.unit) == "mm" ? QStringLiteral("35.28") : QStringLiteral("100");
    row({QStringLiteral("Text Repeat"), x, x, QStringLiteral("L"), QStringLiteral("0"),
         std::string(c.unit) == "mm" ? QStringLiteral("35.28") : QStringLiteral("100"), QString::fromLatin1(c.lines),
         QStringLiteral("AB"), kFontCell, QString::fromLatin1(c.size), kBlack});
    write_var_textrepeat(*ctx_);
    // The comma expression calls width_at only to select the 12 point font, drops the width and
    // then reads the descent of that font.
    const double d = (width_at(pdf_, QStringLiteral("AB"), 12), pdf_.GetDescent());
    finish();
    const auto re = rectangles(ops());
    ASSERT_EQ(re.size(), 1u);
    EXPECT_NEAR(re[0].y, -d, 1e-3);
    EXPECT_NEAR(re[0].h, c.band, 1e-3);
    // Counting only "A" gives one entry per written line. The heights are rounded to hundredths so
    // that glyphs of one line share a key, and the map sorts them upward, which makes the steps
    // below positive.
    std::map<double, int> rows;
    for (const Glyph& g : glyphs())
        if (g.text == u"A") rows[std::round(g.cy() * 100) / 100]++;
    ASSERT_EQ(static_cast<int>(rows.size()), c.written);
    if (c.written > 1) {
        std::vector<double> ys;
        for (const auto& [y, n] : rows) ys.push_back(y);
        for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], c.step, 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, RepeatTest,
                         ::testing::Values(RepeatCase{"pt", "12", "3", 3, 12, 36},
                                           RepeatCase{"mm", "12,5", "3", 3, 14.17, 36},
                                           RepeatCase{"pt", "12", "2.5", 2, 12, 30},
                                           RepeatCase{"pt", "12", "0", 0, 0, 0},
                                           RepeatCase{"pt", "12", "-2", 0, 0, -24}));

// ---- Text Transform -----------------------------------------------------

QStringList transform_row(const QString& text, const QString& tsh, const QString& size,
                          const QString& colour = kBlack, const QString& max_width = {},
                          const QString& align = QStringLiteral("L"))
{
    // Tests that need another place or angle overwrite cells 1, 2 and 4 of this list; the maximum
    // width is cell 5 and the matrix cell 6.
    return {QStringLiteral("Text Transform"), QStringLiteral("100"), QStringLiteral("500"), align,
            QStringLiteral("0"), max_width, tsh, text, kFontCell, size, colour};
}

struct MatrixCase {
    const char* cell;
    // The cell supplies the second to fourth numbers of the matrix, the first being 1. Numbers
    // left out count as 0, so "0.25" becomes {1, 0.25, 0, 0}.
    std::vector<double> matrix;
};

class TransformMatrixTest : public EffectsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(TransformMatrixTest, EveryRunIsWrittenUnderTheMatrix)
{
    // The inline size code splits the text into two runs, AB at 12 and CD at 20, which is why two
    // matching matrices are expected.
    row(transform_row(QStringLiteral("AB~$fs20~CD"), QString::fromLatin1(GetParam().cell), QStringLiteral("12")));
    write_var_text_transform(*ctx_);
    finish();
    int found = 0;
    for (const Op& o : ops_named("cm")) {
        // Passes over matrices that move the origin, such as a placement; the length test comes
        // first because the others index up to nums[5].
        if (o.nums.size() == 6 && std::fabs(o.nums[4]) < 1e-9 && std::fabs(o.nums[5]) < 1e-9 &&
            std::fabs(o.nums[0] - 1) < 1e-9) {
            bool same = true;
            for (int i = 0; i < 4; ++i) same = same && std::fabs(o.nums[i] - GetParam().matrix[i]) < 1e-6;
            if (same) ++found;
        }
    }
    EXPECT_EQ(found, 2);  // one bracket for each written run
}

INSTANTIATE_TEST_SUITE_P(Cells, TransformMatrixTest,
                         ::testing::Values(MatrixCase{"0,0,-1", {1, 0, 0, -1}}, MatrixCase{"0.5,0.3,2", {1, 0.5, 0.3, 2}},
                                           MatrixCase{"0.25", {1, 0.25, 0, 0}}));

TEST_F(EffectsTest, TransformCommonFitAndLineStep)
{
    const QString wide(30, u'W');
    const double w = width_at(pdf_, wide, 12);
    // Text width grows in proportion to the size, so the fitting size follows by ratio: a width of
    // 360 at 12 points would give 12 * 300 / 360 = 10.
    const double fitted = 12 * 300 / w;
    struct {
        const char* max;
        // Distinct sizes in ascending order. A positive maximum shrinks both lines to one common
        // size, a negative one shrinks only the line that is too wide, and an empty cell leaves
        // 12.
        std::vector<double> sizes;
    } cases[] = {{"300", {fitted}}, {"-300", {fitted, 12}}, {"", {12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        testsupport::TempHome h;
        // A document of its own for each case keeps the font operators of one case, and those of
        // the measuring on pdf_, out of the sizes collected here.
        pdf::PdfEngine p;
        const QString f = h.file(QStringLiteral("t.pdf"));
        ASSERT_TRUE(p.CreateNewPDF(f));
        p.Append();
        ctx_->pdf = &p;
        row(transform_row(QStringLiteral("Short|") + wide, QStringLiteral("0,0,1"), QStringLiteral("12"), kBlack,
                          QString::fromLatin1(c.max)));
        write_var_text_transform(*ctx_);
        ASSERT_TRUE(p.CloseFile());
        // The page readers work on file_, so this case's path is put there for the reading and
        // swapped back at the end of the pass.
        std::swap(file_, const_cast<QString&>(f));
        std::vector<double> sizes = tf_sizes(ops());
        std::sort(sizes.begin(), sizes.end());
        // unique only merges neighbours, so the sort above has to come first.
        sizes.erase(std::unique(sizes.begin(), sizes.end(), [](double a, double b) { return std::fabs(a - b) < 1e-3; }),
                    sizes.end());
        ASSERT_EQ(sizes.size(), c.sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) EXPECT_NEAR(sizes[i], c.sizes[i], 1e-3);
        if (sizes.size() == 1) {
            // Both lines at one size: the line step is 1.2 times the common size.
            const std::map<QString, double> y = glyph_heights();
            EXPECT_NEAR(y.at("S") - y.at("W"), 1.2 * sizes[0], 0.05);
        }
        std::swap(file_, const_cast<QString&>(f));
    }
    // The engine of the last pass is gone by now; the context must not keep pointing at it.
    ctx_->pdf = &pdf_;
}

TEST_F(EffectsTest, TransformSkipEmptyModeDropsEmptyLinesWithoutAStep)
{
    // The leading "-" line is the switch and is not written itself. A and B end up one step apart,
    // 1.2 * 10 = 12.
    row(transform_row(QStringLiteral("-|A||B"), QStringLiteral("0,0,1"), QStringLiteral("10")));
    write_var_text_transform(*ctx_);
    finish();
    const std::map<QString, double> y = glyph_heights();
    ASSERT_EQ(y.size(), 2u);
    EXPECT_NEAR(y.at("A") - y.at("B"), 12, 0.05);
}

TEST_F(EffectsTest, TransformEmptyLineTakesItsStepWithoutSkipMode)
{
    row(transform_row(QStringLiteral("A||B"), QStringLiteral("0,0,1"), QStringLiteral("10")));
    write_var_text_transform(*ctx_);
    finish();
    const std::map<QString, double> y = glyph_heights();
    // The empty middle line costs a full step: 2 * 1.2 * 10 = 24.
    EXPECT_NEAR(y.at("A") - y.at("B"), 24, 0.05);
}

TEST_F(EffectsTest, TransformInlineCodesChangeFontSizeAndColour)
{
    // "$fs" sets the size, "$cc" a fill colour, and "$dc" returns to the colour of the cell.
    // Nothing resets the size, so it reaches past the line break.
    row(transform_row(QStringLiteral("AB~$fs30~CD~$cc1 0 0 0~EF~$dc~GH|IJ"), QStringLiteral("0,0,1"),
                      QStringLiteral("12"), QStringLiteral("0 0 0 1,None,0,100,100,0")));
    write_var_text_transform(*ctx_);
    finish();
    const auto sizes = tf_sizes(ops());
    EXPECT_TRUE(has_size(sizes, 12));
    EXPECT_TRUE(has_size(sizes, 30));
    EXPECT_FALSE(text().contains(u'~'));
    EXPECT_FALSE(text().contains(u'$'));
    std::vector<std::vector<double>> fills;
    for (const Op& k : ops_named("k")) fills.push_back(k.nums);
    ASSERT_GE(fills.size(), 3u);
    EXPECT_EQ(fills[0], (std::vector<double>{0, 0, 0, 1}));
    EXPECT_NE(std::find(fills.begin(), fills.end(), std::vector<double>{1, 0, 0, 0}), fills.end());
    EXPECT_EQ(fills.back(), (std::vector<double>{0, 0, 0, 1}));
    // The second line carries on at 30 points.
    std::map<QString, Glyph> g;
    // emplace keeps the first glyph found for a character; the letters of this text occur once.
    for (const Glyph& x : glyphs()) g.emplace(x.text, x);
    EXPECT_NEAR(g.at("I").top - g.at("I").bottom, g.at("C").top - g.at("C").bottom, 0.5);
}

struct StepCase {
    const char* size;
    const char* text;
    std::vector<double> sizes;  // the size of each character written
};

class TransformStepTest : public EffectsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TransformStepTest, SizeStepChangesEveryCharacter)
{
    row(transform_row(QString::fromLatin1(GetParam().text), QStringLiteral("0,0,1"),
                      QString::fromLatin1(GetParam().size)));
    write_var_text_transform(*ctx_);
    finish();
    // The size in force at each text-showing operator.
    std::vector<double> shown;
    double current = 0;
    // A "Tf" holds until the next one, so the last size seen belongs to the text being shown.
    // Equal counts below mean that each character has a showing operator of its own.
    for (const Op& o : ops()) {
        if (o.op == "Tf") current = o.nums.at(0);
        if (o.op == "Tj" || o.op == "TJ") shown.push_back(current);
    }
    ASSERT_EQ(shown.size(), GetParam().sizes.size());
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i], GetParam().sizes[i], 1e-6) << i;
    // Poppler may put characters of very different sizes on lines of their own.
    EXPECT_EQ(text().remove(u'\n').trimmed(), QString::fromLatin1(GetParam().text));
}

// The number after "+" is added after each character. With "10+-4" the sizes run 10, 6, 2; the
// next would be -2, so the fourth character stays at 2.
INSTANTIATE_TEST_SUITE_P(Steps, TransformStepTest,
                         ::testing::Values(StepCase{"10+1", "ABC", {10, 11, 12}},
                                           StepCase{"10+-4", "ABCD", {10, 6, 2, 2}}));

TEST_F(EffectsTest, TransformTurnsTheLineAboutItsStart)
{
    row({QStringLiteral("Text Transform"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("90"), {}, QStringLiteral("0,0,1"), QStringLiteral("HHHH"), kFontCell, QStringLiteral("30"),
         kBlack});
    write_var_text_transform(*ctx_);
    const double w = width_at(pdf_, QStringLiteral("HHHH"), 30);
    finish();
    const QImage img = picture();
    // The line runs up the page from (100, 500); its glyphs lie left of x = 100.
    int ink_up = 0, ink_right = 0;
    // x = 90 lies 10 points above the baseline of the turned line, where the H stems cross the
    // scan. A line left unturned would instead put ink on the scan at y = 510.
    for (double y = 502; y < 500 + w - 2; y += 1) ink_up += !paper(at(img, 90, y));
    for (double x = 102; x < 100 + w; x += 1) ink_right += !paper(at(img, x, 510));
    EXPECT_GT(ink_up, 10);
    EXPECT_EQ(ink_right, 0);
}

TEST_F(EffectsTest, TransformRandomFillWritesCharactersAndCodesAsText)
{
    row(transform_row(QStringLiteral("~$fs20~X"), QStringLiteral("0,0,1"), QStringLiteral("10"),
                      QStringLiteral("random,None,0,100,100,0")));
    write_var_text_transform(*ctx_);
    finish();
    // With a random fill the codes are not interpreted: "~$fs20~X" is eight characters, each with
    // its own colour.
    EXPECT_EQ(count_ops(ops(), "k"), 8);
    for (const Op& k : ops_named("k")) EXPECT_LE(k.nums.at(3), 0.3 + 1e-9);
    EXPECT_EQ(text().trimmed(), QStringLiteral("~$fs20~X"));
}

// The stops are "c m y k*position" joined by "$"; "0 0 0 1*0$1 0 0 0*1" runs from black at 0 to
// cyan at 1. dir is the angle of the run, and "180" swaps the ends.
QString gradient(const char* dir, const char* stops)
{
    return QStringLiteral("linear@1%radial@0%ang_menu@0%ang_rad@") + QString::fromLatin1(dir) +
           QStringLiteral("%gradient_box@") + QString::fromLatin1(stops) +
           QStringLiteral("%text_col@Gradient%stroke_col@None%stroke_width@0%fill_opacity@100%stroke_opacity@100%"
                          "over_print@0,None,0,100,100,0");
}

TEST_F(EffectsTest, TransformGradientRunsAlongTheLineInsideTheGlyphs)
{
    for (const char* dir : {"0", "180"}) {
        SCOPED_TRACE(dir);
        testsupport::TempHome h;
        pdf::PdfEngine p;
        const QString f = h.file(QStringLiteral("g.pdf"));
        ASSERT_TRUE(p.CreateNewPDF(f));
        p.Append();
        ctx_->pdf = &p;
        row(transform_row(QStringLiteral("IIIIIIII"), QStringLiteral("0,0,1"), QStringLiteral("120"),
                          gradient(dir, "0 0 0 1*0$1 0 0 0*1"), {}, QStringLiteral("C")));
        // Replaces the X of 100 before drawing; with Align "C" the line is centred on 300, so it
        // starts at 300 - w / 2.
        ctx_->m_var[0][1] = QStringLiteral("300");
        write_var_text_transform(*ctx_);
        // Measured after the row is drawn but before the file is closed.
        p.SetFont(kFont, vd::render::font_style(u"Regular"), 120);
        const double w = p.GetTextWidth(QStringLiteral("IIIIIIII"));
        const double i = p.GetTextWidth(QStringLiteral("I"));
        ASSERT_TRUE(p.CloseFile());
        std::swap(file_, const_cast<QString&>(f));
        const auto o = ops();
        EXPECT_EQ(count_ops(o, "sh"), 1);
        const QImage img = picture();
        const double x0 = 300 - w / 2;
        // The middle of the first letter lies 1/16 along the eight-letter line, so the colour is
        // near the stop but not equal to it, hence the loose limits below.
        const QRgb first = at(img, x0 + i / 2, 540);
        const QRgb last = at(img, x0 + w - i / 2, 540);
        const QRgb black = std::string(dir) == "0" ? first : last;
        const QRgb cyan = std::string(dir) == "0" ? last : first;
        EXPECT_LT(qRed(black), 60);
        EXPECT_LT(qGreen(black), 60);
        EXPECT_LT(qRed(cyan), 80);
        EXPECT_GT(qGreen(cyan), 150);
        EXPECT_GT(qBlue(cyan), 200);
        EXPECT_TRUE(paper(at(img, x0 + i / 2, 660)));  // above the glyphs: nothing painted
        std::swap(file_, const_cast<QString&>(f));
    }
    ctx_->pdf = &pdf_;
}

TEST_F(EffectsTest, TransformGradientFollowsATurnedLineAwayFromTheOrigin)
{
    QStringList r = transform_row(QStringLiteral("IIIIII"), QStringLiteral("0,0,1"), QStringLiteral("100"),
                                  gradient("0", "0 0 0 1*0$1 0 0 0*1"));
    // Away from the origin and turned by 90, a gradient that ignored either the shift or the turn
    // would miss the glyphs or run across them.
    r[1] = QStringLiteral("400");
    r[2] = QStringLiteral("200");
    r[4] = QStringLiteral("90");
    row(r);
    write_var_text_transform(*ctx_);
    pdf_.SetFont(kFont, vd::render::font_style(u"Regular"), 100);
    const double w = pdf_.GetTextWidth(QStringLiteral("IIIIII"));
    const double i = pdf_.GetTextWidth(QStringLiteral("I"));
    finish();
    const QImage img = picture();
    // The line runs up the page from (400, 200); its glyphs stand left of x = 400.
    const QRgb first = at(img, 370, 200 + i / 2);
    const QRgb last = at(img, 370, 200 + w - i / 2);
    EXPECT_LT(qGreen(first), 70);
    EXPECT_LT(qRed(first), 70);
    EXPECT_GT(qGreen(last), 150);
    EXPECT_LT(qRed(last), 110);
    EXPECT_TRUE(paper(at(img, 430, 200 + i / 2)));
}

TEST_F(EffectsTest, TransformGradientAcrossTheLineRunsUpTheGlyphs)
{
    row(transform_row(QStringLiteral("IIII"), QStringLiteral("0,0,1"), QStringLiteral("150"),
                      gradient("90", "0 0 0 1*0$1 0 0 0*1")));
    write_var_text_transform(*ctx_);
    pdf_.SetFont(kFont, vd::render::font_style(u"Regular"), 150);
    const double stem = pdf_.GetTextWidth(QStringLiteral("I")) / 2;
    finish();
    const QImage img = picture();
    // Both samples share one x inside the first stem, so a difference in colour can only come from
    // the height.
    const QRgb low = at(img, 100 + stem, 505);
    const QRgb high = at(img, 100 + stem, 600);
    EXPECT_LT(qGreen(low), 90);    // near the first stop: black
    EXPECT_GT(qGreen(high), 150);  // near the last stop: cyan
    EXPECT_LT(qRed(high), 110);
}

TEST_F(EffectsTest, TransformRadialGradientAndUnknownDirection)
{
    row(transform_row(QStringLiteral("AB"), QStringLiteral("0,0,1"), QStringLiteral("40"),
                      gradient("45", "0 0 0 1*0$1 0 0 0*1")));
    write_var_text_transform(*ctx_);
    QString radial = gradient("0", "0 0 0 1*0$0 1 0 0*0.5$1 0 0 0*1");
    // Clearing "linear" is what selects the radial form; "radial@0" stays as it is. The
    // replacement depends on the exact text that gradient() writes.
    radial.replace(QStringLiteral("linear@1"), QStringLiteral("linear@0"));
    row(transform_row(QStringLiteral("CD"), QStringLiteral("0,0,1"), QStringLiteral("40"), radial));
    write_var_text_transform(*ctx_);
    finish();
    EXPECT_EQ(count_ops(ops(), "sh"), 2);  // none for "45", two rings for three stops
}

}  // namespace
