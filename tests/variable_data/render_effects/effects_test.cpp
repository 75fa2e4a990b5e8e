// "Text Swing", "Text Random", "Text Split", "Text Vertical" and "Text Para"
// drawn on a real page and read back.

#include <algorithm>
#include <cmath>
#include <set>

#include "effects_fixture.h"
#include "variable_data/render/effects_frame.h"
#include "variable_data/render/effects_renderers.h"

using namespace effects_test;
using namespace vd::render;

namespace {

// A font cell joins family and style with a star; messages about a font name the part before it.
const QString kFontCell = kFont + QStringLiteral("*Normal");
// A colour cell holds fill, stroke, line width, fill opacity, stroke opacity and overprint, in
// that order. Here the fill is black as four CMYK numbers and None leaves out the stroke.
const QString kBlack = QStringLiteral("0 0 0 1,None,0,100,100,0");

// A 2-D transform in PDF row-vector form.
struct M {
    // Starts as the identity. A point (x, y) maps to (ax + cy + e, bx + dy + f), so (a, b) is the
    // direction of the baseline and (e, f) the place where the run starts.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
// Each run of text as placed from the point (x, y) of the page: its text
// space on the page, moved back by (x, y).
std::vector<M> runs_from(const std::vector<testsupport::TextShow>& runs, double x, double y)
{
    // Only the translation is moved; a to d are copied as they are, so a turn can still be read
    // from the result. With (100, 500) as origin, a run starting at (106, 502) comes back with e =
    // 6 and f = 2.
    std::vector<M> out;
    for (const auto& t : runs) out.push_back({t.at.a, t.at.b, t.at.c, t.at.d, t.at.e - x, t.at.f - y});
    return out;
}

// Leaves the engine set to this font and size. The tests therefore call it after the renderer has
// written its text and before finish(), so that the measuring cannot change the font the renderer
// starts from.
double width_at(pdf::PdfEngine& pdf, const QString& t, double size)
{
    pdf.SetFont(kFont, kStyleNormal, size);
    return pdf.GetTextWidth(t);
}

// Sizes come in the order the page content sets them, so front() belongs to the first line drawn
// and back() to the last. Tf takes a font name and a size; the size is its one number.
std::vector<double> tf_sizes(const std::vector<Op>& ops)
{
    std::vector<double> out;
    for (const Op& o : ops)
        if (o.op == "Tf") out.push_back(o.nums.at(0));
    return out;
}

// ---- Text Swing ---------------------------------------------------------

TEST_F(EffectsTest, SwingWithoutLimitsWritesAStraightRow)
{
    // The seventh cell, "0,0", holds the angle and shift limits. With both at zero nothing is left
    // to chance and the positions can be predicted exactly.
    row({QStringLiteral("Text Swing"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, QStringLiteral("0,0"), QStringLiteral("AVAW"), kFontCell, QStringLiteral("20"),
         kBlack});
    write_var_stext(*ctx_);
    double pen = 100;
    std::vector<double> expected;
    // The widths are added one character at a time, as the renderer advances. Pairs such as "AV"
    // would sit closer together if kerning were applied, and the later characters would then miss
    // their expected places.
    for (const QString& c : {QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("A"), QStringLiteral("W")}) {
        expected.push_back(pen);
        pen += width_at(pdf_, c, 20);
    }
    finish();
    const auto g = glyphs();
    ASSERT_EQ(g.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(g[i].left, expected[i], 0.6) << i;
        EXPECT_NEAR(g[i].cy(), g[0].cy(), 0.01);
    }
    EXPECT_TRUE(run_.error_lines.isEmpty());
}

// The limits cell as typed, and the largest turn in degrees and largest vertical shift expected
// from it, both in whole numbers and either way from zero.
struct SwingCase {
    const char* limits;
    int angle;
    int shift;
};

class SwingLimitTest : public EffectsTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(SwingLimitTest, EveryCharacterSwingsWithinTheLimits)
{
    const SwingCase& c = GetParam();
    // Long enough for the coverage checks at the end: the widest case has 25 possible angles,
    // which leaves about eight draws for each.
    const QString text(200, u'x');
    row({QStringLiteral("Text Swing"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, QString::fromLatin1(c.limits), text, kFontCell, QStringLiteral("12"), kBlack});
    write_var_stext(*ctx_);
    const double step = width_at(pdf_, QStringLiteral("x"), 12);
    finish();
    // Each character as placed from the line's origin.
    const std::vector<M> chars = runs_from(text_runs(), 100, 500);
    ASSERT_EQ(chars.size(), 200u);
    std::set<int> angles, shifts;
    for (size_t i = 0; i < chars.size(); ++i) {
        // A turned baseline has the direction (cos, sin) in (a, b), so atan2 gives the signed
        // angle whatever the font size scales it by.
        const double angle = std::atan2(chars[i].b, chars[i].a) * 180 / M_PI;
        // The advance follows the unturned line: character i starts at i widths from the origin,
        // and neither its own turn nor that of an earlier character moves it sideways.
        EXPECT_NEAR(chars[i].e, i * step, 1e-3);
        EXPECT_NEAR(chars[i].f, std::round(chars[i].f), 1e-9);
        EXPECT_LE(std::fabs(chars[i].f), c.shift);
        EXPECT_LE(std::fabs(angle), c.angle + 1e-3);
        EXPECT_NEAR(angle, std::round(angle), 1e-3);
        // Rounded before being stored, because two equal angles can differ in their last digits
        // after the trip through the page and would count as two.
        angles.insert(static_cast<int>(std::lround(angle)));
        shifts.insert(static_cast<int>(std::lround(chars[i].f)));
    }
    // Whole numbers from -n to n make 2n + 1 values: a limit of 5 gives 11 angles, a limit of 0
    // just one.
    EXPECT_EQ(angles.size(), static_cast<size_t>(2 * c.angle + 1));  // 200 draws reach every value
    EXPECT_EQ(shifts.size(), static_cast<size_t>(2 * c.shift + 1));
}

// Fractions are cut off, not rounded, so "5.9,2.9" behaves like "5,2". A missing second number
// means no shift, and an empty cell means neither turn nor shift.
INSTANTIATE_TEST_SUITE_P(Limits, SwingLimitTest,
                         ::testing::Values(SwingCase{"5,2", 5, 2}, SwingCase{"5.9,2.9", 5, 2},
                                           SwingCase{"0,3", 0, 3}, SwingCase{"12", 12, 0},
                                           SwingCase{"", 0, 0}));

TEST_F(EffectsTest, SwingLinesShareOneStartAndAWideLineIsFitted)
{
    const QString wide = QStringLiteral("WWWWWWWWWW");
    // The sixth cell limits the width to 50 points, and the bar in the text separates two lines.
    row({QStringLiteral("Text Swing"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("0,0"), QStringLiteral("AB|") + wide, kFontCell,
         QStringLiteral("12"), kBlack});
    write_var_stext(*ctx_);
    const double w = width_at(pdf_, wide, 12);
    finish();
    // The fit is made for each line on its own by scaling the font size with limit / width. A line
    // measuring 120 at size 12 would be set at 12 * 50 / 120 = 5, while "AB" keeps its 12.
    const auto sizes = tf_sizes(ops());
    ASSERT_FALSE(sizes.empty());
    EXPECT_NEAR(sizes.front(), 12, 1e-3);              // "AB" fits
    EXPECT_NEAR(sizes.back(), 12 * 50 / w, 1e-3);      // the wide line is made 50 wide
    const auto g = glyphs();
    ASSERT_EQ(g.size(), 12u);
    // The starting values lie far off the page, so a missing "W" or "A" fails the checks below
    // instead of passing unnoticed.
    double right = 0, first_w = 1e9, first_a = 1e9;
    for (const Glyph& x : g) {
        right = std::max(right, x.right);
        if (x.text == u"W") first_w = std::min(first_w, x.left);
        if (x.text == u"A") first_a = x.left;
    }
    EXPECT_NEAR(first_w, 100, 0.6);  // both lines start at X
    EXPECT_NEAR(first_a, 100, 0.6);
    EXPECT_NEAR(right, 150, 1.0);
}

TEST_F(EffectsTest, SwingEmptyTextWritesTheCurrentNumberCentred)
{
    row({QStringLiteral("Text Swing"), QStringLiteral("300"), QStringLiteral("500"), QStringLiteral("C"),
         QStringLiteral("0"), {}, QStringLiteral("0,0"), {}, kFontCell, QStringLiteral("20"), kBlack});
    write_var_stext(*ctx_);
    // An empty text cell does not skip the row: the number stands in for the text and goes through
    // the same alignment. With C the line starts half its width to the left of X.
    const double w = width_at(pdf_, QStringLiteral("7"), 20);
    finish();
    const auto g = glyphs();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].text, QStringLiteral("7"));
    EXPECT_NEAR(g[0].left, 300 - w / 2, 0.6);
}

// ---- Text Random --------------------------------------------------------

QStringList random_row(const QString& agr, const QString& text, const QString& align = QStringLiteral("LB"))
{
    // The fifth cell is the angle limit, then optionally the grid as rows x columns, then R or r
    // for random placement. The box is 90 wide and 60 high, and with LB its lower left corner is
    // on (100, 100).
    return {QStringLiteral("Text Random"), QStringLiteral("100"), QStringLiteral("100"), align, agr,
            QStringLiteral("90"), QStringLiteral("60"), text, kFontCell, QStringLiteral("10"), kBlack};
}

TEST_F(EffectsTest, RandomTextLongerThanTheGridIsReportedAndNotDrawn)
{
    run_.cr = 4;
    QStringList r = random_row(QStringLiteral("0,2x3,R"), QStringLiteral("ABCDEFG"));
    while (r.size() < 12) r.append(QString());
    ctx_->m_var = {QStringList(), QStringList(), QStringList(), QStringList(), r};
    run_.cr = 4;
    write_var_rtext(*ctx_);
    finish();
    ASSERT_EQ(run_.error_lines.size(), 1);
    EXPECT_EQ(run_.error_lines.at(0), QStringLiteral("Card 3 Line 5 : Text length exceeds 6"));
    // The length is checked before drawing starts. Seven characters for 2 x 3 = 6 cells leave the
    // page blank rather than showing the first six.
    EXPECT_TRUE(glyphs().empty());
}

TEST_F(EffectsTest, RandomWithoutGridCountsCellsFromTheSize)
{
    // 90 x 60 points at size 10: cells of 30 by 15, 3 across and 4 up.
    row(random_row(QStringLiteral("0"), QString(13, u'A')));
    write_var_rtext(*ctx_);
    // Thirteen characters are the shortest text over the limit of 3 x 4 = 12. The message is
    // recorded during the call, so the page need not be finished and read.
    ASSERT_EQ(run_.error_lines.size(), 1);
    EXPECT_EQ(run_.error_lines.at(0), QStringLiteral("Card 3 Line 1 : Text length exceeds 12"));
}

TEST_F(EffectsTest, RandomInOrderFillsTheTopRowFirst)
{
    row(random_row(QStringLiteral("0,2x3"), QStringLiteral("ABCDEF")));
    write_var_rtext(*ctx_);
    finish();
    const auto g = glyphs();
    ASSERT_EQ(g.size(), 6u);
    // Looking glyphs up by their text works because each letter occurs once; emplace would keep
    // only the first of two equal ones.
    std::map<QString, Glyph> by;
    for (const Glyph& x : g) by.emplace(x.text, x);
    // Each character starts at the middle of its 30 x 30 cell across.
    EXPECT_NEAR(by.at("A").left, 115, 0.6);
    // Column k starts at 100 + 30k and its middle lies 15 further on, which gives 115, 145 and
    // 175. D begins the second row and is back at 115.
    EXPECT_NEAR(by.at("B").left, 145, 0.6);
    EXPECT_NEAR(by.at("C").left, 175, 0.6);
    EXPECT_NEAR(by.at("D").left, 115, 0.6);
    EXPECT_NEAR(by.at("F").left, 175, 0.6);
    // Two rows share the height of 60, so they are 30 apart. The difference is positive because y
    // grows upwards and A is in the upper row.
    EXPECT_NEAR(by.at("A").cy() - by.at("D").cy(), 30, 0.1);
    EXPECT_NEAR(by.at("A").cy(), by.at("C").cy(), 0.1);
}

TEST_F(EffectsTest, RandomBoxHangsFromItsTopRightCorner)
{
    // RT makes (100, 100) the upper right corner, so the box extends to the left and down from
    // there.
    row(random_row(QStringLiteral("0,2x3"), QStringLiteral("ABCDEF"), QStringLiteral("RT")));
    write_var_rtext(*ctx_);
    finish();
    std::map<QString, Glyph> by;
    for (const Glyph& x : glyphs()) by.emplace(x.text, x);
    ASSERT_EQ(by.size(), 6u);
    // The 90 x 60 box spans 10..100 across and 40..100 up.
    EXPECT_NEAR(by.at("A").left, 25, 0.6);
    // The third cell starts at 10 + 2 * 30 = 70 and its middle is at 85.
    EXPECT_NEAR(by.at("C").left, 85, 0.6);
    EXPECT_LT(by.at("A").top, 100);
    EXPECT_GT(by.at("D").bottom, 40);
}

TEST_F(EffectsTest, RandomPlacementUsesEveryCellOnce)
{
    // The small angle limit turns the characters without carrying their centres out of their
    // cells, so the centre still tells which cell was used. The lower-case r also checks that the
    // letter's case does not matter.
    row(random_row(QStringLiteral("15,2x3,r"), QStringLiteral("ABCDEF"), QStringLiteral("CC")));
    write_var_rtext(*ctx_);
    finish();
    const auto g = glyphs();
    ASSERT_EQ(g.size(), 6u);
    std::set<std::pair<int, int>> cells;
    for (const Glyph& x : g) {
        // The box is centred on (100, 100): it spans 55..145 across, 70..130 up.
        cells.insert({static_cast<int>(std::floor((x.cx() - 55) / 30)), static_cast<int>(std::floor((x.cy() - 70) / 30))});
    }
    EXPECT_EQ(cells.size(), 6u);
    // Six different cells could still include one outside the box. floor() turns a centre left of
    // or below the box into a negative index, so these ranges complete the proof that each of the
    // 3 x 2 cells is used once.
    for (const auto& c : cells) {
        EXPECT_GE(c.first, 0);
        EXPECT_LE(c.first, 2);
        EXPECT_GE(c.second, 0);
        EXPECT_LE(c.second, 1);
    }
}

TEST_F(EffectsTest, RandomPlacementEndsWhenFewerPlacesExistThanTheCapacity)
{
    // 1.5 x 2.5 cells: capacity 3.75, but only 1 x 2 whole places.
    row(random_row(QStringLiteral("0,1.5x2.5,R"), QStringLiteral("ABC")));
    write_var_rtext(*ctx_);
    finish();
    // Three characters pass the length check, since 3 is below 3.75, but the third finds both
    // places taken. The search has to give up there with a message; drawing random places until a
    // free one turns up would not end.
    EXPECT_EQ(glyphs().size(), 2u);
    ASSERT_EQ(run_.error_lines.size(), 1);
    EXPECT_TRUE(run_.error_lines.at(0).startsWith(QStringLiteral("Card 3 Line 1 : ")));
}

// ---- Text Split ---------------------------------------------------------

TEST_F(EffectsTest, SplitWritesTheLineAgainstBothEdges)
{
    row({QStringLiteral("Text Split"), QStringLiteral("40"), QStringLiteral("400"), {}, QStringLiteral("0"), {},
         QStringLiteral("10"), QStringLiteral("OOOO"), kFontCell, QStringLiteral("20"), kBlack});
    write_var_sptext(*ctx_);
    const double w = width_at(pdf_, QStringLiteral("O"), 20);
    finish();
    std::vector<double> lefts;
    for (const Glyph& g : glyphs()) lefts.push_back(g.left);
    std::sort(lefts.begin(), lefts.end());
    // The whole line centred on x = 40; the left part (here all four, the
    // fourth ends past the middle) centred on x = pw - 40.
    ASSERT_EQ(lefts.size(), 8u);
    for (int k = 0; k < 4; ++k) {
        // The line is 4w wide, so centring puts its start 2w before the centre and character k
        // another k widths on. Sorting by left edge places the four glyphs of the left copy first.
        EXPECT_NEAR(lefts[k], 40 - 2 * w + k * w, 0.6) << k;
        EXPECT_NEAR(lefts[4 + k], kPw - 40 - 2 * w + k * w, 0.6) << k;
    }
}

TEST_F(EffectsTest, SplitLeftPartEndsJustPastTheMiddle)
{
    // "I" is narrow: the left part of "WWII" is "WW" and one more.
    row({QStringLiteral("Text Split"), QStringLiteral("100"), QStringLiteral("400"), {}, QStringLiteral("0"), {},
         QStringLiteral("10"), QStringLiteral("WWIIIIII"), kFontCell, QStringLiteral("20"), kBlack});
    write_var_sptext(*ctx_);
    finish();
    // The copy centred on x = 100 ends well before the middle of the page, so glyphs beyond the
    // middle belong to the other copy. The two W's are wider than the six I's, so the second W
    // already ends past the middle of the line; the part then takes one more character, which
    // makes three.
    int right = 0;
    for (const Glyph& g : glyphs())
        if (g.left > kPw / 2) ++right;
    EXPECT_EQ(right, 3);
}

TEST_F(EffectsTest, SplitNegativeLeadingPutsTheLastLineOnY)
{
    ctx_->pref_unit = QStringLiteral("mm");
    // The leading is in the preferred unit: 4 mm are 11.34 points, so A is expected two steps,
    // 22.68 points, above C. The negative sign does not turn the order of the lines round.
    row({QStringLiteral("Text Split"), QStringLiteral("20"), QStringLiteral("100"), {}, QStringLiteral("0"), {},
         QStringLiteral("-4"), QStringLiteral("A|B|C"), kFontCell, QStringLiteral("12"), kBlack});
    write_var_sptext(*ctx_);
    finish();
    std::map<QString, double> y;
    // Each letter is drawn twice, once at either edge. Both copies have the same height, so it
    // does not matter which one the map keeps.
    for (const Glyph& g : glyphs()) y[g.text] = g.cy();
    EXPECT_NEAR(y.at("A") - y.at("C"), 22.68, 0.05);
    EXPECT_NEAR(y.at("B") - y.at("C"), 11.34, 0.05);
}

TEST_F(EffectsTest, SplitOfAnEmptyLineEnds)
{
    row({QStringLiteral("Text Split"), QStringLiteral("20"), QStringLiteral("100"), {}, QStringLiteral("0"), {},
         QStringLiteral("10"), QStringLiteral("A||B"), kFontCell, QStringLiteral("12"), QStringLiteral("Random,None,0,100,100,0")});
    write_var_sptext(*ctx_);
    finish();
    // A and B appear twice each and the empty line adds nothing. It has no character that could
    // reach past a middle, so the search for its left part must end by running out of text.
    EXPECT_EQ(glyphs().size(), 4u);
}

// ---- Text Vertical ------------------------------------------------------

TEST_F(EffectsTest, VerticalColumnsStandOneKernApart)
{
    // Bars separate columns here, not lines. The sixth cell is the kern, the distance between
    // columns, and the seventh the leading, the step from one character down to the next.
    row({QStringLiteral("Text Vertical"), QStringLiteral("100"), QStringLiteral("700"), QStringLiteral("LT"), {},
         QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("AB|CD"), kFontCell, QStringLiteral("12"), kBlack});
    write_var_vtext(*ctx_);
    finish();
    std::map<QString, Glyph> g;
    for (const Glyph& x : glyphs()) g.emplace(x.text, x);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_NEAR(g.at("A").left, 100, 0.6);
    EXPECT_NEAR(g.at("B").left, 100, 0.6);
    EXPECT_NEAR(g.at("C").left, 130, 0.6);
    EXPECT_NEAR(g.at("A").cy() - g.at("B").cy(), 20, 0.05);
    EXPECT_NEAR(g.at("A").cy(), g.at("C").cy(), 0.05);
}

TEST_F(EffectsTest, VerticalNegativeLeadingRaisesTheStart)
{
    row({QStringLiteral("Text Vertical"), QStringLiteral("100"), QStringLiteral("300"), QStringLiteral("LT"), {},
         QStringLiteral("20"), QStringLiteral("-10"), QStringLiteral("AB|CD|EF"), kFontCell, QStringLiteral("12"),
         kBlack});
    write_var_vtext(*ctx_);
    finish();
    // Three columns: the start rises by twice the leading, the characters
    // still step down by it.
    std::vector<M> columns;  // the top character of each
    // With (0, 0) as origin the runs keep their page coordinates, so 320 is the expected start
    // itself: Y = 300 plus 2 * 10.
    for (const M& m : runs_from(text_runs(), 0, 0))
        if (std::fabs(m.f - 320) < 1e-3) columns.push_back(m);
    // The rise counts columns, not characters: three columns give (3 - 1) * 10 = 20, though a
    // column has only two characters. The third column starts at 100 + 2 * 20 = 140.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_NEAR(columns[2].e, 140, 1e-3);
    std::map<QString, Glyph> g;
    for (const Glyph& x : glyphs()) g.emplace(x.text, x);
    EXPECT_NEAR(g.at("A").cy() - g.at("B").cy(), 10, 0.05);
}

TEST_F(EffectsTest, VerticalTallColumnShrinksButKeepsItsShift)
{
    row({QStringLiteral("Text Vertical"), QStringLiteral("100"), QStringLiteral("300"), QStringLiteral("CB"),
         QStringLiteral("60"), QStringLiteral("30"), QStringLiteral("12"), QStringLiteral("ABCDEFGHIJ"), kFontCell,
         QStringLiteral("12"), kBlack});
    write_var_vtext(*ctx_);
    finish();
    const auto sizes = tf_sizes(ops());
    ASSERT_FALSE(sizes.empty());
    // Ten characters with a leading of 12 need 120 points but the fifth cell allows 60, so size
    // and leading are both halved. The steps of 6 then put A 9 * 6 = 54 above J.
    EXPECT_NEAR(sizes.back(), 6, 1e-6);
    std::map<QString, Glyph> g;
    for (const Glyph& x : glyphs()) g.emplace(x.text, x);
    ASSERT_EQ(g.size(), 10u);
    EXPECT_NEAR(g.at("A").cy() - g.at("J").cy(), 54, 0.05);
    // Shifted up by 9 x 12 with the unscaled leading: the top character
    // stands 108 points above Y, the last one 54.
    const auto p = runs_from(text_runs(), 0, 0);
    // C centres each character on X = 100, so its run starts a little to the left, between 95 and
    // 100. The height sought is 300 + 9 * 12 = 408.
    EXPECT_NE(std::find_if(p.begin(), p.end(),
                           [](const M& m) { return m.e < 100 && m.e > 95 && std::fabs(m.f - 408) < 1e-3; }),
              p.end());
    for (const auto& [t, x] : g) EXPECT_NEAR(x.cx(), 100, 0.6) << t.toStdString();
}

// The kern is in mm, the expected centres of A, B and C are in points. X = 100 mm is 283.46 and 5
// mm are 14.17. Three columns move left by half of 2 * 14.17, so A stands at 269.29 for either
// sign; B and C then follow the sign of the kern.
struct KernCase {
    const char* kern;
    std::vector<double> centres;
};

class VerticalKernTest : public EffectsTest, public ::testing::WithParamInterface<KernCase> {};

TEST_P(VerticalKernTest, BlockIsCentredByTheAbsoluteKern)
{
    ctx_->pref_unit = QStringLiteral("mm");
    row({QStringLiteral("Text Vertical"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("CT"), {},
         QString::fromLatin1(GetParam().kern), QStringLiteral("5"), QStringLiteral("A|B|C"), kFontCell,
         QStringLiteral("12"), kBlack});
    write_var_vtext(*ctx_);
    finish();
    std::map<QString, double> cx;
    for (const Glyph& x : glyphs()) cx[x.text] = x.cx();
    ASSERT_EQ(cx.size(), 3u);
    EXPECT_NEAR(cx.at("A"), GetParam().centres[0], 0.3);
    EXPECT_NEAR(cx.at("B"), GetParam().centres[1], 0.3);
    EXPECT_NEAR(cx.at("C"), GetParam().centres[2], 0.3);
}

// A negative Kern runs leftwards but the block is still shifted left.
INSTANTIATE_TEST_SUITE_P(Kerns, VerticalKernTest,
                         ::testing::Values(KernCase{"5", {269.29, 283.46, 297.63}},
                                           KernCase{"-5", {269.29, 255.12, 240.95}}));

// ---- Text Para ----------------------------------------------------------

struct RewriteCase {
    const char* in;
    const char* out;
};

class ParaRewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(ParaRewriteTest, CommandsBecomeTheWritersForm)
{
    // The second argument is the font of the row's cell, which is used when a command names no
    // family of its own.
    EXPECT_EQ(rewrite_para_commands(QString::fromUtf8(GetParam().in), QStringLiteral("Cell Font")),
              QString::fromUtf8(GetParam().out));
}

// An \FT command yields up to two: the font if its style is recognised, and the size if one is
// given and it is not zero. "Normal" and " Bold" with its leading space are not recognised, so
// only the size remains. Command names become upper case, a missing closing bracket is supplied,
// and text already in the square form passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParaRewriteTest,
    ::testing::Values(RewriteCase{"\\FT(Times,Bold,14)Hello", "\\FT[Times: 734003200]\\FS[14]Hello"},
                      RewriteCase{"\\ft(,italic,)x", "\\FT[Cell Font: 1]x"},
                      RewriteCase{"\\FT(Times,Normal,12)x", "\\FS[12]x"},
                      RewriteCase{"\\FT(Times, Bold,14)x", "\\FS[14]x"},
                      RewriteCase{"\\FT(Times,Regular,0)x", "\\FT[Times: 0]x"},
                      RewriteCase{"\\CS(2)abc\\CS(0)", "\\CS[2]abc\\CS[0]"},
                      RewriteCase{"\\fc(100)a\\ld(t)\\tl(5)\\TR(100)\\fs(9)", "\\FC[100]a\\LD[t]\\TL[5]\\TR[100]\\FS[9]"},
                      RewriteCase{"\\le#\\ul#\\FS[3]plain", "\\le#\\ul#\\FS[3]plain"},
                      RewriteCase{"a\\CS(1", "a\\CS[1]"}));

// Unlike the other effects, the size cell also carries the alignment letter, as in "10,L". The
// column starts at 72 and is 300 wide; an empty leading means 1.2 times the size.
QStringList para_row(const QString& text, const QString& size_align, const QString& leading = {})
{
    return {QStringLiteral("Text Para"), QStringLiteral("72"), QStringLiteral("700"), QStringLiteral("LT"),
            QStringLiteral("0"), QStringLiteral("300"), leading, text, kFontCell, size_align, kBlack};
}

TEST_F(EffectsTest, ParaBarsBreakLinesUnlessIgnored)
{
    row(para_row(QStringLiteral("Name|Street|Town"), QStringLiteral("10,L")));
    write_var_ptext(*ctx_, ParaSettings{});
    finish();
    const std::map<QString, double> y = glyph_heights();
    EXPECT_NEAR(y.at("N") - y.at("S"), 12, 0.05);  // leading 1.2 x 10
    EXPECT_NEAR(y.at("S") - y.at("T"), 12, 0.05);
}

TEST_F(EffectsTest, ParaIgnoringLineBreaksKeepsTheBars)
{
    row(para_row(QStringLiteral("Name|Street"), QStringLiteral("10,L")));
    // The first setting keeps bars as ordinary characters, the second is the text put in place of
    // a missing glyph.
    write_var_ptext(*ctx_, ParaSettings{true, QStringLiteral("?")});
    finish();
    EXPECT_EQ(text().trimmed(), QStringLiteral("Name|Street"));
}

struct AlignCase {
    const char* size_align;
    bool drawn;
    double right;  // expected right edge of the line, 0 to skip
};

class ParaAlignTest : public EffectsTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(ParaAlignTest, AlignmentLetter)
{
    row(para_row(QStringLiteral("Hello"), QString::fromLatin1(GetParam().size_align)));
    write_var_ptext(*ctx_, ParaSettings{});
    finish();
    const auto g = glyphs();
    // Drawing depends on the letter being recognised: without one, nothing is written at all.
    EXPECT_EQ(!g.empty(), GetParam().drawn);
    if (GetParam().right > 0 && !g.empty()) EXPECT_NEAR(g.back().right, GetParam().right, 0.6);
}

// Right alignment ends at 72 + 300 = 372. The letter may be in either case, but it must follow the
// comma directly and stand alone, so "12, L" and "12,Left" draw nothing.
INSTANTIATE_TEST_SUITE_P(Letters, ParaAlignTest,
                         ::testing::Values(AlignCase{"12,r", true, 372}, AlignCase{"12,L", true, 0},
                                           AlignCase{"12,j", true, 0}, AlignCase{"12", false, 0},
                                           AlignCase{"12, L", false, 0},
                                           AlignCase{"12,Left", false, 0}));

TEST_F(EffectsTest, ParaMissingGlyphIsReportedAndReplaced)
{
    row(para_row(QStringLiteral("A\u4E2DB"), QStringLiteral("12,L")));
    write_var_ptext(*ctx_, ParaSettings{false, QStringLiteral("?")});
    finish();
    ASSERT_EQ(run_.error_lines.size(), 1);
    // The message gives the code point in decimal: U+4E2D is 20013.
    EXPECT_EQ(run_.error_lines.at(0), QStringLiteral("Card 3 Line 1 : ASCII 20013 Glyph missing in DejaVu Sans"));
    EXPECT_EQ(text().trimmed(), QStringLiteral("A?B"));
}

TEST_F(EffectsTest, ParaReplacementThatItselfLacksAGlyphIsDropped)
{
    row(para_row(QStringLiteral("A\u4E2D\u4E2DB"), QStringLiteral("12,L")));
    write_var_ptext(*ctx_, ParaSettings{false, QStringLiteral("\u4E2D")});
    finish();
    // One message for each missing character of the text. The replacement is not replaced in turn,
    // which would go on without end; it is left out, and A and B close up.
    EXPECT_EQ(run_.error_lines.size(), 2);
    EXPECT_EQ(text().trimmed(), QStringLiteral("AB"));
}

TEST_F(EffectsTest, ParaFontCommandChangesTheSizeOnThePage)
{
    row(para_row(QStringLiteral("a\\FT(DejaVu Serif,Bold,24)b"), QStringLiteral("12,L")));
    write_var_ptext(*ctx_, ParaSettings{});
    finish();
    const auto sizes = tf_sizes(ops());
    // Any Tf of 24 will do, as the text before the command is set at 12 and sizes come back for
    // both.
    EXPECT_NE(std::find_if(sizes.begin(), sizes.end(), [](double s) { return std::fabs(s - 24) < 1e-6; }), sizes.end());
}

}  // namespace
