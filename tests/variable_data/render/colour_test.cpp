/*
 * Checks how the colour cell of a row becomes PDF operators, graphics states and Separation colour
 * spaces. The usual path is to draw a row, finish the document, and search its page content and
 * objects as text. Spot colours need an earlier step: the list file is written and create_spot
 * turns it into names and handles, which drawing then looks up. Handles belong to one document, so
 * create_spot has to run again after new_document. The tests cover process, random and spot
 * colours, and lists that are missing, faulty or out of range.
 */
#include "render_fixture.h"

#include <QFile>

#include <cmath>

using namespace rendertest;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");

// A cell and what it should produce. The items of the cell are fill, stroke, line width, fill
// opacity, stroke opacity and overprint: "1 0 0 0,0 1 0 0,1,50,25,1" gives cyan fill, magenta
// stroke, width 1, opacities 0.5 and 0.25, and overprint on.
struct ColourCase {
    const char* cell;
    std::vector<double> fill;    // "k" operands, empty: none set
    std::vector<double> stroke;  // "K" operands
    int mode;                    // Tr, -1: none written
    double ca, CA;
    bool overprint;
    double width;
};

class ColourStep : public RenderTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourStep, FillStrokeModeOpacityOverprintAndWidth)
{
    const ColourCase& c = GetParam();
    draw({row("Text", "100", "700", "L", "0", "", "", "Colour", kFont, "24", c.cell)});
    const QString f = finish();
    const QString content = page_content(f, 1);
    // PDF uses the lower-case operator for fill and the upper-case one for stroke, so the two
    // searches must respect case.
    const auto k = operands(content, "k", 4);
    const auto K = operands(content, "K", 4);
    if (c.fill.empty())
        EXPECT_TRUE(k.empty());
    else {
        ASSERT_EQ(k.size(), 1u);
        EXPECT_EQ(k[0], c.fill);
    }
    if (c.stroke.empty())
        EXPECT_TRUE(K.empty());
    else {
        ASSERT_EQ(K.size(), 1u);
        EXPECT_EQ(K[0], c.stroke);
    }
    const auto tr = operands(content, "Tr", 1);
    // With neither fill nor stroke, a missing operator and an explicit 0 are both accepted.
    if (c.mode < 0)
        EXPECT_TRUE(tr.empty() || tr[0][0] == 0);
    else {
        // Mode 0 is the PDF default and may be left unwritten; modes 1 (stroke) and 2 (fill and
        // stroke) must appear.
        ASSERT_FALSE(tr.empty() && c.mode != 0);
        if (!tr.empty()) EXPECT_EQ(tr[0][0], c.mode);
    }
    // The width is written for a text that is stroked, and only then.
    const auto w = operands(content, "w", 1);
    if (c.mode == 1 || c.mode == 2) {
        ASSERT_EQ(w.size(), 1u);
        EXPECT_DOUBLE_EQ(w[0][0], c.width);
    } else {
        EXPECT_TRUE(w.empty()) << content.toStdString();
    }

    const QString objects = all_objects(f);
    const QRegularExpression gs(QStringLiteral("/Type /ExtGState[^>]*"));
    const auto m = gs.match(objects);
    ASSERT_TRUE(m.hasMatch()) << objects.toStdString();
    // The keys of a dictionary have no fixed order, so the opacities may stand before "/Type". The
    // window therefore opens up to 200 characters ahead of the match, or at the start of the text
    // if there are fewer.
    const QString g = objects.mid(m.capturedStart() - 200 < 0 ? 0 : m.capturedStart() - 200, 400);
    const QRegularExpression ca(QStringLiteral("/ca (\\d*\\.?\\d+)")), CA(QStringLiteral("/CA (\\d*\\.?\\d+)"));
    EXPECT_DOUBLE_EQ(ca.match(g).captured(1).toDouble(), c.ca) << g.toStdString();
    EXPECT_DOUBLE_EQ(CA.match(g).captured(1).toDouble(), c.CA) << g.toStdString();
    EXPECT_TRUE(g.contains(c.overprint ? "/OP true" : "/OP false")) << g.toStdString();
    EXPECT_TRUE(g.contains(c.overprint ? "/op true" : "/op false"));
    EXPECT_TRUE(g.contains(c.overprint ? "/OPM 1" : "/OPM 0"));
    EXPECT_TRUE(content.contains(QStringLiteral(" gs")));
    EXPECT_EQ(testsupport::page_text(f, 1).simplified(), QStringLiteral("Colour"));
}

// In ".5  .5 0 0" the double blank leaves an empty second component that reads as 0, and the first
// four components count: 0.5 0 0.5 0. The "yes" in that cell does not turn overprint on.
INSTANTIATE_TEST_SUITE_P(
    Cells, ColourStep,
    ::testing::Values(
        ColourCase{"0 0 0 1,None,.25,100,100,0", {0, 0, 0, 1}, {}, 0, 1, 1, false, 0.25},
        ColourCase{"None,0 0 0 1,.5,100,100,0", {}, {0, 0, 0, 1}, 1, 1, 1, false, 0.5},
        ColourCase{"1 0 0 0,0 1 0 0,1,50,25,1", {1, 0, 0, 0}, {0, 1, 0, 0}, 2, 0.5, 0.25, true, 1},
        ColourCase{"None,None,.25,100,100,0", {}, {}, -1, 1, 1, false, 0.25},
        ColourCase{".5  .5 0 0,None,0.5mm,100,100,yes", {0.5, 0, 0.5, 0}, {}, 0, 1, 1, false, 0.5},
        // Items left out: opaque, no overprint, no stroke width.
        ColourCase{"0 0 0 1,None", {0, 0, 0, 1}, {}, 0, 1, 1, false, 0},
        // A blank before "None" makes it a process colour of four zeros.
        ColourCase{"0 0 0 1, None,1,100,100,0", {0, 0, 0, 1}, {0, 0, 0, 0}, 2, 1, 1, false, 1}));

TEST_F(RenderTest, RandomFillGivesEveryCharacterItsOwnTenths)
{
    draw({row("Text", "100", "700", "L", "0", "", "", "ABCDEFGHIJKLMNOP", kFont, "14", "random,None,0,100,100,0")});
    const QString f = finish();
    const auto k = operands(page_content(f, 1), "k", 4);
    // Sixteen characters could give sixteen operators, but neighbours that draw the same colour
    // share one, so only half that number is required.
    ASSERT_GE(k.size(), 8u);  // repeated colours are written once
    int distinct = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(k[i][j], 0);
            EXPECT_LE(k[i][j], 1);
            // Tenths such as 0.3 have no exact binary form, so the product is compared with the
            // nearest whole number within a small tolerance.
            EXPECT_NEAR(k[i][j] * 10, std::round(k[i][j] * 10), 1e-9);
        }
        // The fourth component, black, stays within 0.3, which keeps random colours from turning
        // too dark.
        EXPECT_LE(k[i][3], 0.3 + 1e-9);
        // Counts changes from one colour to the next, so a colour that returns later is counted
        // again.
        if (i && k[i] != k[i - 1]) ++distinct;
    }
    EXPECT_GE(distinct, 5);
    EXPECT_EQ(testsupport::page_text(f, 1).simplified(), QStringLiteral("ABCDEFGHIJKLMNOP"));
}

TEST_F(RenderTest, RandomColoursFollowTheRunsSeed)
{
    // Seeds the source before drawing, then finishes the document. Because of that, new_document
    // has to be called before the next use.
    const auto once = [this](std::uint64_t seed) {
        seeded.seed(seed);
        draw({row("Text", "100", "700", "L", "0", "", "", "ABCDEFGH", kFont, "14", "Random,Random,1,100,100,0")});
        return page_content(finish(), 1);
    };
    const QString a = once(7);
    new_document();
    const QString b = once(7);
    new_document();
    const QString c = once(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(operands(a, "K", 4).size() > 3, true);  // stroke colours drawn too
}

// Gives each test a list of two spot colours and one process colour, with the colour spaces
// already made in the first document.
class SpotColours : public RenderTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below use the context, the home directory and
        // the renderer. The file must be written before create_spot, which reads it.
        RenderTest::SetUp();
        ctx->spot_file = home.file("spot.txt");
        ASSERT_TRUE(testsupport::write_file(ctx->spot_file,
                                            "Gold|1-0 .5 1 0\nProcess Red|0-0 1 1 0\nSilver|1-.99 0 0 .3"));
        renderer->create_spot();
    }
};

TEST_F(SpotColours, EverySpotColourOfTheListIsASeparationOfTheDocument)
{
    // The digit before the dash decides: "1-" makes a spot colour and "0-" a process colour, so
    // "Process Red" is left out. Names and handles run in parallel, index by index.
    EXPECT_EQ(ctx->spots.names, (QStringList{"Gold", "Silver"}));
    ASSERT_EQ(ctx->spots.handles.size(), 2u);
    EXPECT_GE(ctx->spots.handles[0], 0);
    EXPECT_GE(ctx->spots.handles[1], 0);
    // Both the prefix and the name are found whatever their letter case.
    draw({row("Text", "100", "700", "L", "0", "", "", "Gilded", kFont, "24", "s-gold,S-SILVER,1,100,100,0")});
    const QString f = finish();
    EXPECT_TRUE(run.error_lines.isEmpty()) << run.error_lines.join('\n').toStdString();
    const QString objects = all_objects(f);
    EXPECT_TRUE(objects.contains(QStringLiteral("/Separation /Gold"))) << objects.toStdString();
    EXPECT_TRUE(objects.contains(QStringLiteral("/Separation /Silver")));
    EXPECT_TRUE(objects.contains(QStringLiteral("/DeviceN")));
    const QString content = page_content(f, 1);
    // Fill and stroke each select their own colour space at full tint.
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("/\\w+ cs\\s+1 scn"))))
        << content.toStdString();
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("/\\w+ CS\\s+1 SCN"))))
        << content.toStdString();
    EXPECT_EQ(testsupport::page_text(f, 1).simplified(), QStringLiteral("Gilded"));
}

TEST_F(SpotColours, ProcessFillStaysWithASpotStroke)
{
    // One process and one spot colour in the same cell: the fill must come out as a plain "k", and
    // only the stroke may select a colour space.
    draw({row("Text", "100", "700", "L", "0", "", "", "Mixed", kFont, "24", "0 1 1 0,S-Gold,1,100,100,0")});
    const QString content = page_content(finish(), 1);
    const auto k = operands(content, "k", 4);
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0], (std::vector<double>{0, 1, 1, 0}));
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("/\\w+ CS\\s+1 SCN"))));
    EXPECT_FALSE(content.contains(QRegularExpression(QStringLiteral("/\\w+ cs"))));
}

TEST_F(SpotColours, OneSetPerDocumentAndFreshHandlesForTheNext)
{
    // A second page of the same document reuses the colour spaces.
    ASSERT_GE(engine->Append(), 2);
    // A second call for the same document must leave two names, not append the list again to make
    // four.
    renderer->create_spot();
    EXPECT_EQ(ctx->spots.names.size(), 2);
    draw({row("Text", "100", "700", "L", "0", "", "", "Two", kFont, "24", "S-Silver,None,1,100,100,0")});
    const QString first = finish();
    EXPECT_TRUE(page_content(first, 2).contains(QStringLiteral(" cs")));

    // A new document gets colour spaces of its own.
    new_document();
    // The handles of the finished document mean nothing in the new one, so the set has to be built
    // afresh although the list file is unchanged.
    renderer->create_spot();
    EXPECT_EQ(ctx->spots.names, (QStringList{"Gold", "Silver"}));
    draw({row("Text", "100", "700", "L", "0", "", "", "Again", kFont, "24", "S-Silver,None,1,100,100,0")});
    const QString second = finish();
    EXPECT_TRUE(run.error_lines.isEmpty()) << run.error_lines.join('\n').toStdString();
    EXPECT_TRUE(all_objects(second).contains(QStringLiteral("/Separation /Silver")));
    EXPECT_TRUE(page_content(second, 1).contains(QRegularExpression(QStringLiteral("/\\w+ cs\\s+1 scn"))));

    // Also when the next document already has more pages than the last one
    // had when its colour spaces were made.
    new_document();
    // This document reaches three pages before create_spot, while the previous one had a single
    // page at that point. A drop in the page count therefore cannot serve as the sign of a new
    // document.
    engine->Append();
    engine->Append();
    renderer->create_spot();
    draw({row("Text", "100", "700", "L", "0", "", "", "Third", kFont, "24", "S-Gold,None,1,100,100,0")});
    const QString third = finish();
    EXPECT_TRUE(run.error_lines.isEmpty());
    EXPECT_TRUE(all_objects(third).contains(QStringLiteral("/Separation /Gold")));
    EXPECT_TRUE(page_content(third, 3).contains(QRegularExpression(QStringLiteral("/\\w+ cs\\s+1 scn"))));
}

TEST_F(SpotColours, SeparationAlternateIsCutNotRounded)
{
    draw({row("Text", "100", "700", "L", "0", "", "", "Silver", kFont, "24", "S-Silver,None,1,100,100,0")});
    const QString objects = all_objects(finish());
    // Silver: .99 × 255 = 252.45 is cut to 252, 0.3 × 255 = 76.5 to 76.
    const QRegularExpression sep(QStringLiteral("/Separation /Silver /DeviceCMYK"));
    ASSERT_TRUE(objects.contains(sep)) << objects.toStdString();
    // One step of 1/255 is about 0.0039, so the tolerance of 2e-3 below separates 76 from the 77
    // that rounding 76.5 up would give.
    const double c = 252.0 / 255.0, k = 76.0 / 255.0;
    const QRegularExpression nums(QStringLiteral("/C1 \\[ ([\\d.]+) 0 0 ([\\d.]+) \\]"));
    bool found = false;
    // Gold has an alternate colour of its own in the same document, so all such arrays are
    // searched until one fits Silver.
    for (auto it = nums.globalMatch(objects); it.hasNext();) {
        const auto m = it.next();
        if (std::abs(m.captured(1).toDouble() - c) < 2e-3 && std::abs(m.captured(2).toDouble() - k) < 2e-3)
            found = true;
    }
    EXPECT_TRUE(found) << objects.toStdString();
}

TEST_F(SpotColours, UnknownSpotNameWritesAnErrorLineAndTheRunGoesOn)
{
    draw({row("Text", "100", "700", "L", "0", "", "", "Copper", kFont, "24", "S-Copper,None,1,100,100,0"),
          row("Text", "100", "600", "L", "0", "", "", "Next", kFont, "24", "0 0 0 1,None,1,100,100,0")});
    // Only the first row is reported. Its text is still drawn, as the page text below shows, and
    // the second row follows normally.
    ASSERT_EQ(run.error_lines.size(), 1);
    EXPECT_TRUE(run.error_lines[0].contains("Copper"));
    EXPECT_TRUE(run.error_lines[0].startsWith("Card 1 Line 1 : "));
    const QString f = finish();
    EXPECT_EQ(testsupport::page_text(f, 1).simplified(), QStringLiteral("Copper Next"));
}

// Works without the fixture, because it needs to change the list and the engine between calls. The
// engine is set in the context before the renderer is built, and reset clears the earlier set
// before each new list.
TEST(SpotList, ProcessOnlyListMissingListAndFailedColourSpace)
{
    testsupport::TempHome home;
    vd::RunContext run;
    vd::render::RenderContext ctx(run);
    pdf::PdfEngine engine;
    ctx.pdf = &engine;
    vd::render::TextRenderer r(ctx);
    ASSERT_TRUE(engine.CreateNewPDF());
    engine.Append();

    // A list file that does not exist counts as an empty list and is not an error.
    ctx.spot_file = home.file("none.txt");
    r.create_spot();
    EXPECT_TRUE(ctx.spots.names.isEmpty());
    EXPECT_TRUE(run.error_lines.isEmpty());

    ctx.spots.reset();
    ctx.spot_file = home.file("spot.txt");
    ASSERT_TRUE(testsupport::write_file(ctx.spot_file, "Red|0-0 1 1 0\nBlue|0-1 1 0 0"));
    r.create_spot();
    EXPECT_TRUE(ctx.spots.names.isEmpty());

    // A line without "|" is a spot colour named by the whole line.
    ctx.spots.reset();
    // Gold has only three components here and is still accepted as a spot colour.
    ASSERT_TRUE(testsupport::write_file(ctx.spot_file, "Plain\nGold|1-0 .5 1"));
    r.create_spot();
    EXPECT_EQ(ctx.spots.names, (QStringList{"Plain", "Gold"}));
    // The lookup ignores letter case and returns the handle at the index of the name, or -1 for a
    // name not in the list.
    EXPECT_EQ(ctx.spots.find(u"GOLD"), ctx.spots.handles[1]);
    EXPECT_EQ(ctx.spots.find(u"Copper"), -1);

    // With no document the first colour space fails: its name keeps the
    // failed handle, the rest of the list is not read, one error line.
    pdf::PdfEngine closed;
    // This engine never had CreateNewPDF called, so making a colour space in it fails.
    ctx.pdf = &closed;
    ctx.spots.reset();
    r.create_spot();
    EXPECT_EQ(ctx.spots.names, (QStringList{"Plain"}));
    ASSERT_EQ(ctx.spots.handles.size(), 1u);
    EXPECT_LT(ctx.spots.handles[0], 0);
    EXPECT_EQ(run.error_lines.size(), 1);
    EXPECT_EQ(ctx.spots.find(u"plain"), ctx.spots.handles[0]);
}

}  // namespace

TEST_F(RenderTest, SpotFractionsBeyondOneGiveAFullComponentInTheSeparationAlternate)
{
    // A hand-edited colour list with a cyan far beyond 1: the alternate
    // colour takes full cyan, whatever the size of the number.
    ctx->spot_file = home.file("spot.txt");
    // The black of 2 is limited to 1 as well. Scaled to 255, the cyan is about 2.5e13, far beyond
    // a 32-bit integer, so it has to be limited before any conversion to one.
    ASSERT_TRUE(testsupport::write_file(ctx->spot_file, "Huge|1-99999999999 0 0 2"));
    renderer->create_spot();
    draw({row("Text", "100", "700", "L", "0", "", "", "Huge", "DejaVu Sans", "24", "S-Huge,None,1,100,100,0")});
    const QString objects = all_objects(finish());
    EXPECT_TRUE(objects.contains(QRegularExpression(QStringLiteral("/Separation /Huge /DeviceCMYK"))));
    EXPECT_TRUE(objects.contains(QRegularExpression(QStringLiteral("/C1 \\[ 1 0 0 1 \\]")))) << objects.toStdString();
}
