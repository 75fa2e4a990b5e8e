// The rectangle and circle renderers: the box, its placement, rotation and
// alignment, the label that widens it, the copies, the colours, the open side
// and the rounded corners, read back from the rendered page and its content.

#include "shapes_fixture.h"

#include "variable_data/render/shape_renderer.h"

namespace shapetest {
namespace {

using vd::render::write_var_circle;
using vd::render::write_var_rect;

// The colour cell holds, in order, the fill, the stroke, the stroke width, the fill opacity, the
// stroke opacity and the overprint flag. This one fills with full black and has no stroke, so a
// box ends exactly at its geometric edge.
const QString kBlack = QStringLiteral("0 0 0 1,None,.25,100,100,0");

// An axis-aligned region of the page that a shape must cover exactly.
struct Region {
    // In page points, with y going up from the bottom of the page. For a turned shape it is the
    // region after the turn.
    double left, bottom, width, height;
};

void expect_box(const QImage& img, const Region& r, const std::string& what)
{
    const double cx = r.left + r.width / 2, cy = r.bottom + r.height / 2;
    EXPECT_TRUE(dark(img, cx, cy)) << what << " centre";
    EXPECT_TRUE(dark(img, r.left + 2.5, cy)) << what << " inside left";
    EXPECT_TRUE(dark(img, r.left + r.width - 2.5, cy)) << what << " inside right";
    EXPECT_TRUE(dark(img, cx, r.bottom + 2.5)) << what << " inside bottom";
    EXPECT_TRUE(dark(img, cx, r.bottom + r.height - 2.5)) << what << " inside top";
    EXPECT_TRUE(white(img, r.left - 2.5, cy)) << what << " outside left";
    EXPECT_TRUE(white(img, r.left + r.width + 2.5, cy)) << what << " outside right";
    EXPECT_TRUE(white(img, cx, r.bottom - 2.5)) << what << " outside bottom";
    EXPECT_TRUE(white(img, cx, r.bottom + r.height + 2.5)) << what << " outside top";
}

class ShapeRectTest : public ShapesTest {};
class ShapeCircleTest : public ShapesTest {};

// The cells are kept as text because their spelling matters: an empty cell and "-0" mean something
// other than the number 0.
struct PlaceCase {
    const char* x;
    const char* y;
    const char* align;
    const char* angle;
    Region box;
};

// The page is 400 points square. "-100" gives x = 300 and "-0" gives y = 400, the top edge, from
// which "T" hangs the 40-point box down to 360. A turn of 90 degrees about (100, 100) sends the
// width up and the height to the left, so the box covers x 60 to 100 and y 100 to 160.
TEST_F(ShapeRectTest, BoxFollowsAnchorAlignmentAndAngle)
{
    // 60 x 40 points, black, no outline.
    const PlaceCase cases[] = {
        {"100", "100", "LB", "0", {100, 100, 60, 40}},
        {"100", "100", "CC", "0", {70, 80, 60, 40}},
        {"100", "100", "cc", "0", {70, 80, 60, 40}},
        {"100", "100", "RT", "0", {40, 60, 60, 40}},
        {"100", "100", "C", "0", {70, 100, 60, 40}},   // one letter: no vertical shift
        {"100", "100", "DB", "0", {100, 100, 60, 40}},  // unknown letter: as "L"
        {"", "", "LB", "0", {200, 200, 60, 40}},       // empty cells: the middle of the page
        {"-100", "-0", "LT", "0", {300, 360, 60, 40}},  // counted back from the far edges
        {"100", "100", "LB", "90", {60, 100, 40, 60}},  // turned about the anchor point
        {"100", "100", "LB", "-90", {100, 40, 40, 60}},
    };
    for (const PlaceCase& c : cases) {
        // Opens a new document and context for the case, because finish() closes the document of
        // the round before.
        SetUp();
        draw(write_var_rect, {row("Rectangle", c.x, c.y, c.align, c.angle, "60", "40", "", "", "10,0", kBlack)});
        const QImage img = finish();
        expect_box(img, c.box, std::string("rect ") + c.x + "/" + c.y + " " + c.align + " " + c.angle);
    }
}

TEST_F(ShapeRectTest, LengthsAreInThePreferredUnit)
{
    // Has to come before draw(): SetUp() chose points, and the renderer reads the unit from this
    // context.
    ctx->pref_unit = QStringLiteral("mm");
    // 50 mm = 141.73 pt, 20 mm = 56.69 pt, 10 mm = 28.35 pt.
    draw(write_var_rect, {row("Rectangle", "50", "50", "LB", "0", "20", "10", "", "", "10,0", kBlack)});
    const QImage img = finish();
    // The expected values are rounded to hundredths of a point, far inside the 2.5-point margin of
    // the samples.
    expect_box(img, {141.73, 141.73, 56.69, 28.35}, "mm");
}

// The "~" splits the text cell: "Name" is the label and "T" the open side. The width cell is added
// to the label's width, so the box is 20 + tw wide, with nothing added for "~T".
TEST_F(ShapeRectTest, LabelWidensTheBoxAndOpenSideIsNotMeasured)
{
    draw(write_var_rect,
         {row("Rectangle", "100", "100", "LB", "0", "20", "40", "Name~T", "DejaVu Sans*Bold", "24,0", kBlack)});
    // The label's font stays selected after the field.
    const double tw = engine->GetTextWidth(QStringLiteral("Name"));
    // Guards the test itself: with a very narrow label the widened box could not be told from the
    // plain 20-point one.
    ASSERT_GT(tw, 30);
    EXPECT_EQ(engine->GetFontSize(), 24);
    const QImage img = finish();
    expect_box(img, {100, 100, 20 + tw, 40}, "label");
}

TEST_F(ShapeRectTest, BoldItalicLabelIsMeasuredInBoldItalic)
{
    // The box must fit the label as a text field of the same font and style
    // draws it, not as the regular face would.
    const QString label = QStringLiteral("Wide label text");
    draw(write_var_rect,
         {row("Rectangle", "100", "100", "LB", "0", "20", "40", label, "DejaVu Sans*BoldItalic", "24,0",
              kBlack)});
    // The row is already drawn, so changing the font here cannot affect the box. The two SetFont
    // calls differ only in their second argument.
    engine->SetFont(QStringLiteral("DejaVu Sans"), 0, 24, true, 39);
    const double regular = engine->GetTextWidth(label);
    engine->SetFont(QStringLiteral("DejaVu Sans"), 734003201, 24, true, 39);
    const double bold_italic = engine->GetTextWidth(label);
    // A gap of 12 points is well over the 2.5-point margin, so a box measured with the regular
    // face would end too early and fail the inside right sample.
    ASSERT_GT(bold_italic, regular + 12);
    const QImage img = finish();
    expect_box(img, {100, 100, 20 + bold_italic, 40}, "bold italic label");
}

TEST_F(ShapeRectTest, NoLabelSelectsNoFont)
{
    // Size 7 differs from the 24 in the row, so finding 7 after the draw shows that the renderer
    // left the font alone.
    engine->SetFont(QStringLiteral("DejaVu Sans"), 0, 7);
    draw(write_var_rect,
         {row("Rectangle", "100", "100", "LB", "0", "60", "40", "~B", "DejaVu Sans*Bold", "24,0", kBlack)});
    EXPECT_EQ(engine->GetFontSize(), 7);
    const QImage img = finish();
    expect_box(img, {100, 100, 60, 40}, "no label");
}

// The same row is drawn twice on one page, first with a data file and a record and then without.
// The head and var_data stay set for both, so the difference comes from data_file and filedata.
TEST_F(ShapeRectTest, LabelIsFilledFromTheRecordOnlyWithRecords)
{
    run.head = QStringList{QStringLiteral("name")};
    run.var_data = QStringLiteral("A much wider label");
    const QStringList r = row("Rectangle", "20", "100", "LB", "0", "10", "40", "[name]", "DejaVu Sans*Normal",
                              "20", kBlack);
    run.data_file = QStringLiteral("data.txt");
    run.filedata = QStringList{run.var_data};
    draw(write_var_rect, {r});
    // Measures with the font that the draw has just left selected, so it has to follow the draw
    // directly.
    const double tw = engine->GetTextWidth(run.var_data);
    ASSERT_GT(tw, 100);
    run.data_file.clear();
    run.filedata.clear();
    QStringList lower = r;
    // Cell 2 is y. The first box covers y 100 to 140, so a second one at 250 stays clear of it.
    lower[2] = QStringLiteral("250");
    draw(write_var_rect, {lower});
    const QImage img = finish();
    expect_box(img, {20, 100, 10 + tw, 40}, "with records");
    // The width is the bare 10 points: without records the text "[name]" itself adds no width
    // either.
    expect_box(img, {20, 250, 10, 40}, "without records");
}

// The last pair is the place where one copy too many would appear, or the first copy when none is
// expected.
struct CopyCase {
    const char* x;
    std::vector<std::pair<double, double>> drawn;  // lower-left corners
    std::pair<double, double> not_drawn;
};

// The x cell reads start+count,step x,step y. A count of 2.9 is cut down to 2, 0 and -2 draw
// nothing, and a missing count draws one copy. The start follows the usual rules for x: empty is
// the middle, 200, and "-50" is 350, from where a step of -40 leads to 310.
TEST_F(ShapeRectTest, CopyFormDrawsCopiesAtTheStep)
{
    const CopyCase cases[] = {
        {"50+3,40,0", {{50, 100}, {90, 100}, {130, 100}}, {170, 100}},
        {"50+2.9,40,0", {{50, 100}, {90, 100}}, {130, 100}},
        {"50+0,40,0", {}, {50, 100}},
        {"50+-2", {}, {50, 100}},
        {"50+", {{50, 100}}, {90, 100}},
        {"+2,40,0", {{200, 100}, {240, 100}}, {280, 100}},
        {"-50+2,-40,0", {{350, 100}, {310, 100}}, {270, 100}},
        {"50+2,40,60", {{50, 100}, {90, 160}}, {130, 220}},
    };
    for (const CopyCase& c : cases) {
        SetUp();
        draw(write_var_rect, {row("Rectangle", c.x, "100", "LB", "0", "20", "20", "", "", "10,0", kBlack)});
        const QImage img = finish();
        // Adding 10 moves from the lower-left corner to the centre of the 20-point square.
        for (auto [x, y] : c.drawn)
            EXPECT_TRUE(dark(img, x + 10, y + 10)) << c.x << " copy at " << x << "," << y;
        EXPECT_TRUE(white(img, c.not_drawn.first + 10, c.not_drawn.second + 10)) << c.x << " no copy";
        // Each copy is wrapped in its own saved graphics state, so the number of "q" operators
        // also catches copies that fall outside the sampled points.
        EXPECT_EQ(op_count(page_content(file), "q"), int(c.drawn.size())) << c.x;
    }
}

TEST_F(ShapeRectTest, ProcessColoursReachTheFillAndTheStroke)
{
    draw(write_var_rect,
         {row("Rectangle", "100", "100", "LB", "0", "100", "60", "", "", "10,0", "1 0 0 0,0 1 0 0,6,100,100,0")});
    const QImage img = finish();
    const QString content = page_content(file);
    // Lower-case k sets the fill and upper-case K the stroke. Comparing the whole list also
    // requires that each operator occurs exactly once.
    EXPECT_EQ(operands(content, "k", 4), (std::vector<std::vector<double>>{{1, 0, 0, 0}}));
    EXPECT_EQ(operands(content, "K", 4), (std::vector<std::vector<double>>{{0, 1, 0, 0}}));
    EXPECT_EQ(operands(content, "w", 1), (std::vector<std::vector<double>>{{6}}));
    const QColor inside = at(img, 150, 130);  // cyan
    EXPECT_LT(inside.red(), 80);
    EXPECT_GT(inside.blue(), 180);
    // The 6-point stroke is centred on the bottom edge and covers y 97 to 103. The colour limits
    // are wide because the conversion from CMYK to RGB is up to the page renderer.
    const QColor edge = at(img, 150, 100);  // magenta
    EXPECT_GT(edge.red(), 180);
    EXPECT_LT(edge.green(), 80);
}

// Six copies at a step of 60 have their left edges at 10, 70 and so on up to 310, so they all fit
// on the page. Each must set its own fill and its own stroke.
TEST_F(ShapeRectTest, RandomColoursAreDrawnAfreshForEveryCopy)
{
    draw(write_var_rect,
         {row("Rectangle", "10+6,60,0", "100", "LB", "0", "50", "50", "", "", "10,0", "Random,Random,1,100,100,0")});
    finish();
    const QString content = page_content(file);
    auto fills = operands(content, "k", 4);
    auto strokes = operands(content, "K", 4);
    ASSERT_EQ(fills.size(), 6u);
    ASSERT_EQ(strokes.size(), 6u);
    // Joins the strokes to the fills so that the loop checks all twelve colours by the same rules.
    fills.insert(fills.end(), strokes.begin(), strokes.end());
    bool differ = false;
    for (const auto& v : fills) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(v[i], 0);
            EXPECT_LE(v[i], 1);
            // The first three components come in steps of a tenth: 0.7 * 10 is a whole number,
            // while 0.75 * 10 is not.
            EXPECT_NEAR(v[i] * 10, std::round(v[i] * 10), 1e-6);
        }
        // Black is held to 0.3 at most; the small addition allows for rounding in the number read
        // back.
        EXPECT_LE(v[3], 0.3 + 1e-9);
        // Becomes true as soon as one colour differs from the first. It does not demand that
        // neighbouring copies differ, since equal draws can happen by chance.
        differ = differ || v != fills.front();
    }
    EXPECT_TRUE(differ);
}

TEST_F(ShapeRectTest, SpotColourIsTheColourListEntryAtFullTint)
{
    const auto gold = engine->CreateSeparationCS(QStringLiteral("Gold"), 1, -1, pdf::PdfEngine::CMYK(0, 80, 255, 0));
    const auto blue = engine->CreateSeparationCS(QStringLiteral("Blue"), 1, -1, pdf::PdfEngine::CMYK(255, 128, 0, 0));
    ASSERT_GE(gold, 0);
    // names and handles belong together by index. "s-gold" matches without regard to case, and the
    // first match counts: "GOLD" at index 1 has the gold handle, while the exact "Gold" at index 2
    // has the blue one on purpose, so a later match would bring Blue onto the page.
    ctx->spots.names = QStringList{QStringLiteral("Blue"), QStringLiteral("GOLD"), QStringLiteral("Gold")};
    ctx->spots.handles = {blue, gold, blue};
    draw(write_var_rect,
         {row("Rectangle", "100", "100", "LB", "0", "100", "60", "", "", "10,0", "s-gold,0 0 0 1,4,100,100,0")});
    finish();
    EXPECT_EQ(page_colourants(file), QStringList{QStringLiteral("Gold")});
    const QString content = page_content(file);
    // scn sets the fill in the current colour space; its single operand 1 is the full tint. The
    // stroke remains a process colour, set by K.
    EXPECT_EQ(operands(content, "scn", 1), (std::vector<std::vector<double>>{{1}}));
    EXPECT_EQ(operands(content, "K", 4), (std::vector<std::vector<double>>{{0, 0, 0, 1}}));
    EXPECT_TRUE(run.error_lines.isEmpty());
}

TEST_F(ShapeCircleTest, SpotStrokeLeavesTheProcessFillAlone)
{
    const auto gold = engine->CreateSeparationCS(QStringLiteral("Gold"), 1, -1, pdf::PdfEngine::CMYK(0, 80, 255, 0));
    ctx->spots.names = QStringList{QStringLiteral("Gold")};
    ctx->spots.handles = {gold};
    draw(write_var_circle,
         {row("Circle", "200", "200", "CC", "0", "100", "100", "", "", "10", "1 0 0 0,S-Gold,6,100,100,0")});
    const QImage img = finish();
    const QString content = page_content(file);
    // SCN is the stroke counterpart of scn. The fill must still come from k, so choosing a spot
    // colour for one must not change the other.
    EXPECT_EQ(operands(content, "SCN", 1), (std::vector<std::vector<double>>{{1}}));
    EXPECT_EQ(operands(content, "k", 4), (std::vector<std::vector<double>>{{1, 0, 0, 0}}));
    const QColor inside = at(img, 200, 200);  // still cyan
    EXPECT_LT(inside.red(), 80);
    EXPECT_GT(inside.blue(), 180);
    // The circle's top is at y = 250 and the 6-point stroke covers 247 to 253, so y = 251 lies on
    // the outline, beyond the fill's own edge.
    const QColor edge = at(img, 200, 251);  // gold: no blue
    EXPECT_GT(edge.red(), 180);
    EXPECT_LT(edge.blue(), 100);
}

TEST_F(ShapeRectTest, UnknownSpotColourIsReportedAndTheRowStillDrawn)
{
    run.cv = 3;
    draw(write_var_rect,
         {row("Rectangle", "100", "100", "LB", "0", "100", "60", "", "", "10,0", "S-Missing,0 0 0 1,4,100,100,0")});
    const QImage img = finish();
    EXPECT_EQ(run.error_lines, QStringList{QStringLiteral("Card 3 Line 1 : Spot colour Missing not found")});
    EXPECT_TRUE(dark(img, 150, 100));  // the outline
}

// ca is the expected fill opacity and CA the expected stroke opacity, both as fractions, while the
// cell gives percentages.
struct GStateCase {
    const char* colour;
    double ca, CA;
    bool overprint;
};

TEST_F(ShapeRectTest, OpacityAndOverprintGoIntoTheGraphicsState)
{
    const GStateCase cases[] = {
        {"0 0 0 1,None,.25,50,100,1", 0.5, 1, true},
        {"0 0 0 1,None,.25,100,30,0", 1, 0.3, false},
        {"0 0 0 1,None,.25,100,100,1.0", 1, 1, false},  // only "1" switches overprint on
        {"0 0 0 1,None,.25,150,-5,0", 1, 0, false},     // kept within 0 to 1
        {"0 0 0 1,None", 1, 1, false},                  // missing items: opaque
        {"0 0 0 1,None,.25,0,0,0", 0, 0, false},        // an explicit 0 stays
    };
    for (const GStateCase& c : cases) {
        SetUp();
        draw(write_var_rect, {row("Rectangle", "100", "100", "LB", "0", "100", "60", "", "", "10,0", c.colour)});
        const QImage img = finish();
        const auto states = page_gstates(file);
        // One drawn row must leave exactly one graphics state in the page's resources, and the
        // checks below rely on that single entry.
        ASSERT_EQ(states.size(), 1u) << c.colour;
        EXPECT_NEAR(states[0].ca, c.ca, 1e-6) << c.colour;
        EXPECT_NEAR(states[0].CA, c.CA, 1e-6) << c.colour;
        const QString on = c.overprint ? QStringLiteral("true") : QStringLiteral("false");
        // The one overprint item governs both op for fills and OP for strokes, and OPM follows it
        // as 1 or 0.
        EXPECT_EQ(states[0].op, on) << c.colour;
        EXPECT_EQ(states[0].OP, on) << c.colour;
        EXPECT_EQ(states[0].OPM, c.overprint ? QStringLiteral("1") : QStringLiteral("0")) << c.colour;
        // The fill shows at its opacity over white paper (full black renders
        // as a grey of about 32).
        EXPECT_NEAR(grey(img, 150, 130), 32 + (255 - 32) * (1 - c.ca), 20) << c.colour;
    }
}

struct OpenCase {
    const char* open;
    bool top, bottom, left, right;  // which sides are drawn
};

// One letter, in either case, drops that side, and nothing after the "~" keeps the full outline.
// Anything else, such as "TB" or "X", drops all four sides and not just the ones named.
TEST_F(ShapeRectTest, OpenSideLeavesThatSideOfTheOutlineOut)
{
    const OpenCase cases[] = {
        {"", true, true, true, true},      {"T", false, true, true, true},
        {"t", false, true, true, true},    {"B", true, false, true, true},
        {"L", true, true, false, true},    {"R", true, true, true, false},
        {"TB", false, false, false, false}, {"X", false, false, false, false},
    };
    for (const OpenCase& c : cases) {
        SetUp();
        draw(write_var_rect, {row("Rectangle", "100", "100", "LB", "0", "100", "60",
                                  QStringLiteral("~") + c.open, "", "10,0", "None,0 0 0 1,4,100,100,0")});
        const QImage img = finish();
        // The points lie on the middle of the sides, where the 4-point stroke reaches 2 points to
        // either side.
        EXPECT_EQ(dark(img, 150, 160), c.top) << "open " << c.open;
        EXPECT_EQ(dark(img, 150, 100), c.bottom) << "open " << c.open;
        EXPECT_EQ(dark(img, 100, 130), c.left) << "open " << c.open;
        EXPECT_EQ(dark(img, 200, 130), c.right) << "open " << c.open;
        EXPECT_TRUE(white(img, 150, 130)) << "no fill, open " << c.open;
    }
}

TEST_F(ShapeRectTest, OpenSideTurnsWithTheBoxAndKeepsTheFill)
{
    // Turned by 90 degrees about (100, 100): the box's own top edge lies on
    // x = 40, its bottom edge on x = 100.
    draw(write_var_rect, {row("Rectangle", "100", "100", "LB", "90", "100", "60", "Text~T", "", "0",
                              "0 0 0 .5,0 0 0 1,4,100,100,0")});
    const QImage img = finish();
    // Asks for not dark instead of white, because the half-black fill ends along this line and may
    // colour the pixel.
    EXPECT_FALSE(dark(img, 40, 150));
    EXPECT_TRUE(dark(img, 100, 150));
    EXPECT_TRUE(dark(img, 70, 100));
    // The box's own right edge is at y = 200, 100 points above the anchor. The label "Text", with
    // an empty font cell and size 0, has added no width.
    EXPECT_TRUE(dark(img, 70, 200));
    const int inside = grey(img, 70, 150);
    EXPECT_GT(inside, 80);
    EXPECT_LT(inside, 200);  // the fill, at half black
}

TEST_F(ShapeRectTest, CornerRadiusRoundsTheFillButNotAnOpenOutline)
{
    // The number after the comma in the size cell is the corner radius. The rows cover a filled
    // box with radius 15, one without a radius, and an outline that is open on the left but also
    // asks for 15.
    draw(write_var_rect, {row("Rectangle", "100", "100", "LB", "0", "100", "60", "", "", "10,15", kBlack),
                          row("Rectangle", "100", "250", "LB", "0", "100", "60", "", "", "10", kBlack),
                          row("Rectangle", "250", "100", "LB", "0", "100", "60", "~L", "", "10,15",
                              "None,0 0 0 1,2,100,100,0")});
    const QImage img = finish();
    // The corner's arc has its centre at (115, 115). This point is about 19 points from it, more
    // than the radius of 15, so it lies outside the rounded fill but would be inside a square
    // corner.
    EXPECT_TRUE(white(img, 101.5, 101.5));   // rounded off
    EXPECT_TRUE(dark(img, 104, 130));
    EXPECT_TRUE(dark(img, 101.5, 251.5));    // no radius: square
    EXPECT_TRUE(dark(img, 349.5, 100.5));    // the three-sided outline has square corners
    EXPECT_TRUE(dark(img, 349.5, 159.5));
}

TEST_F(ShapeRectTest, NothingIsPaintedWithoutFillAndStroke)
{
    draw(write_var_rect, {row("Rectangle", "100", "100", "LB", "0", "100", "60", "", "", "10,0",
                              "none,NONE,.25,100,100,0")});
    const QImage img = finish();
    const QString content = page_content(file);
    // The state is still saved and restored as a pair, although no painting operator stands
    // between them.
    EXPECT_EQ(op_count(content, "q"), 1);
    EXPECT_EQ(op_count(content, "Q"), 1);
    EXPECT_EQ(op_count(content, "f*") + op_count(content, "S") + op_count(content, "B*"), 0);
    EXPECT_TRUE(white(img, 150, 130));
}

TEST_F(ShapeCircleTest, EllipseFollowsAnchorAlignmentAndAngle)
{
    const PlaceCase cases[] = {
        {"100", "100", "LB", "0", {100, 100, 60, 40}},
        {"100", "100", "CC", "0", {70, 80, 60, 40}},
        {"100", "100", "RT", "0", {40, 60, 60, 40}},
        {"100", "100", "DB", "0", {70, 100, 60, 40}},  // unknown letter: centred across
        {"", "", "CC", "0", {170, 180, 60, 40}},
        {"100", "100", "LB", "90", {60, 100, 40, 60}},
    };
    for (const PlaceCase& c : cases) {
        SetUp();
        draw(write_var_circle, {row("Circle", c.x, c.y, c.align, c.angle, "60", "40", "", "", "10", kBlack)});
        const QImage img = finish();
        const Region& r = c.box;
        const double cx = r.left + r.width / 2, cy = r.bottom + r.height / 2;
        const std::string what = std::string("circle ") + c.x + " " + c.align + " " + c.angle;
        // Along both axes the ellipse reaches the box's edges ...
        EXPECT_TRUE(dark(img, cx, cy)) << what;
        // On its axes the ellipse touches the middle of the box's sides, so these samples can use
        // the same 2.5-point inset as a rectangle.
        EXPECT_TRUE(dark(img, r.left + 2.5, cy)) << what;
        EXPECT_TRUE(dark(img, r.left + r.width - 2.5, cy)) << what;
        EXPECT_TRUE(dark(img, cx, r.bottom + 2.5)) << what;
        EXPECT_TRUE(dark(img, cx, r.bottom + r.height - 2.5)) << what;
        EXPECT_TRUE(white(img, r.left - 2.5, cy)) << what;
        EXPECT_TRUE(white(img, cx, r.bottom + r.height + 2.5)) << what;
        // ... and leaves the box's corners empty.
        EXPECT_TRUE(white(img, r.left + 3, r.bottom + 3)) << what;
        // In the unturned 60 x 40 box this point is 27 across and 17 up from the centre: 0.9
        // squared plus 0.85 squared is about 1.53, over 1 and so outside the ellipse. A rectangle
        // would be dark here.
        EXPECT_TRUE(white(img, r.left + r.width - 3, r.bottom + r.height - 3)) << what;
    }
}

// A circle has no open side, so "~" is an ordinary character and "A~B" is measured whole. Of the
// size cell "30,5", the font size is the 30.
TEST_F(ShapeCircleTest, LabelIsTheWholeTextCell)
{
    draw(write_var_circle, {row("Circle", "20", "200", "LC", "0", "10", "60", "A~B", "DejaVu Sans", "30,5", kBlack)});
    const double tw = engine->GetTextWidth(QStringLiteral("A~B"));
    EXPECT_EQ(engine->GetFontSize(), 30);
    ASSERT_GT(tw, 40);
    const QImage img = finish();
    // "L" puts the left end at x = 20 and "C" centres the height on y = 200, so the right end is
    // at 20 + 10 + tw.
    EXPECT_TRUE(dark(img, 20 + 10 + tw - 3, 200));
    EXPECT_TRUE(white(img, 20 + 10 + tw + 3, 200));
}

struct ModeCase {
    const char* colour;
    int fills, strokes, both;
};

// f* fills, S strokes and B* does both in one step. Exact counts also rule out a fill followed by
// a separate stroke of the same ellipse.
TEST_F(ShapeCircleTest, OneChordPaintsFillOutlineOrBoth)
{
    const ModeCase cases[] = {
        {"0 0 0 1,None,2,100,100,0", 1, 0, 0},
        {"None,0 0 0 1,2,100,100,0", 0, 1, 0},
        {"0 0 0 .5,0 0 0 1,2,100,100,0", 0, 0, 1},
        {"None,none,2,100,100,0", 0, 0, 0},
    };
    for (const ModeCase& c : cases) {
        SetUp();
        draw(write_var_circle, {row("Circle", "200", "200", "CC", "0", "100", "50", "", "", "10", c.colour)});
        const QImage img = finish();
        const QString content = page_content(file);
        EXPECT_EQ(op_count(content, "f*"), c.fills) << c.colour;
        EXPECT_EQ(op_count(content, "S"), c.strokes) << c.colour;
        EXPECT_EQ(op_count(content, "B*"), c.both) << c.colour;
        // The top of the ellipse is at y = 225 and the 2-point stroke covers 224 to 226. At 224.2
        // the point lies in the fill as well as in the stroke, so one sample serves all the modes.
        EXPECT_EQ(dark(img, 200, 224.2), c.fills + c.strokes + c.both > 0) << c.colour;
        // The half-black fill is neither dark nor white, so the centre is tested for being white
        // and not for being dark.
        EXPECT_EQ(white(img, 200, 200), c.fills + c.both == 0) << c.colour;
    }
}

// With "CC" the x and y cells give the centre, so the copies are centred on (50, 100), (150, 150)
// and (250, 200), and a fourth would be at (350, 250).
TEST_F(ShapeCircleTest, CopiesInTheRenderersOwnLoop)
{
    draw(write_var_circle, {row("Circle", "50+3,100,50", "100", "CC", "0", "40", "40", "", "", "10", kBlack)});
    const QImage img = finish();
    EXPECT_TRUE(dark(img, 50, 100));
    EXPECT_TRUE(dark(img, 150, 150));
    EXPECT_TRUE(dark(img, 250, 200));
    EXPECT_TRUE(white(img, 350, 250));
    EXPECT_EQ(op_count(page_content(file), "q"), 3);
}

}  // namespace
}  // namespace shapetest
