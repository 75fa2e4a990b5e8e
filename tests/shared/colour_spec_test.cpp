/*
 * Checks the reading and writing of colour cells, whose comma-separated items are fill, stroke,
 * stroke width, two opacities and overprint. A fill can itself be a gradient, a nested list with
 * separators of its own, which is parsed only when the caller allows it. Items are found by
 * position and not by name, so the writers have to keep empty ones in place. The last tests feed
 * the writer's output back to the parser to hold both to one layout.
 */
#include <gtest/gtest.h>

#include "shared/colour_spec.h"

using namespace vd::editor;

namespace {

// The inks matter only for a process colour and stay empty in the other rows. Opacities are given
// as 0 to 1, although the cell has percentages.
struct SpecCase {
    const char* cell;
    ColourKind fill;
    ColourKind stroke;
    Cmyk fill_cmyk;
    Cmyk stroke_cmyk;
    double width;
    double fill_alpha;
    double stroke_alpha;
    bool overprint;
};

class ColourSpecTable : public ::testing::TestWithParam<SpecCase> {};

TEST_P(ColourSpecTable, ReadsItemsByPosition)
{
    // The default call, without a second argument, does not look for gradients.
    const SpecCase& c = GetParam();
    const ColourSpec s = parse_colour_spec(QString::fromUtf8(c.cell));
    EXPECT_EQ(s.fill.kind, c.fill);
    EXPECT_EQ(s.stroke.kind, c.stroke);
    if (c.fill == ColourKind::Process) EXPECT_EQ(s.fill.cmyk, c.fill_cmyk);
    if (c.stroke == ColourKind::Process) EXPECT_EQ(s.stroke.cmyk, c.stroke_cmyk);
    // The leading number counts: "0.5mm" gives 0.5 and an empty item gives 0.
    EXPECT_DOUBLE_EQ(s.stroke_width, c.width);
    // Percentages are divided by 100 and kept within range, so 150 becomes 1 and -20 becomes 0.
    EXPECT_DOUBLE_EQ(s.fill_alpha, c.fill_alpha);
    EXPECT_DOUBLE_EQ(s.stroke_alpha, c.stroke_alpha);
    // Only "1" switches overprint on in these rows; "yes" and "true" read as off.
    EXPECT_EQ(s.overprint, c.overprint);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ColourSpecTable,
    ::testing::Values(
        SpecCase{"0 0 0 1,None,.25,100,100,0", ColourKind::Process, ColourKind::None, {0, 0, 0, 1}, {}, 0.25, 1, 1, false},
        SpecCase{"None,0 0 0 1,.5,100,100,0", ColourKind::None, ColourKind::Process, {}, {0, 0, 0, 1}, 0.5, 1, 1, false},
        SpecCase{"1 0 0 0,0 1 0 0,1,50,25,1", ColourKind::Process, ColourKind::Process, {1, 0, 0, 0}, {0, 1, 0, 0}, 1, 0.5, 0.25, true},
        // Two blanks make an empty field; a missing black is 0.
        SpecCase{".5  .5 0 0,None,,100,100,0", ColourKind::Process, ColourKind::None, {0.5, 0, 0.5, 0}, {}, 0, 1, 1, false},
        SpecCase{"0 0 0,none,0.5mm,0,100,yes", ColourKind::Process, ColourKind::None, {0, 0, 0, 0}, {}, 0.5, 0, 1, false},
        // A blank after a comma belongs to the item: " None" is a process colour.
        SpecCase{"0 0 0 1, None,.25,100,100,true", ColourKind::Process, ColourKind::Process, {0, 0, 0, 1}, {0, 0, 0, 0}, 0.25, 1, 1, false},
        // Missing opacity items mean opaque, not transparent.
        SpecCase{"0 0 0 1,None", ColourKind::Process, ColourKind::None, {0, 0, 0, 1}, {}, 0, 1, 1, false},
        SpecCase{"random,RANDOM,1,150,-20,1", ColourKind::Random, ColourKind::Random, {}, {}, 1, 1, 0, true},
        SpecCase{"s-Gold,S-Silver,.25,100,100,0", ColourKind::Spot, ColourKind::Spot, {}, {}, 0.25, 1, 1, false},
        SpecCase{"", ColourKind::Process, ColourKind::Process, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 1, 1, false}));

TEST(ColourSpec, SpotNameKeepsItsSpelling)
{
    // The prefix is recognised in either case and removed, while the name behind it is left as
    // written.
    const ColourSpec s = parse_colour_spec(QStringLiteral("s-Gold Leaf,S-x,,,,"));
    EXPECT_EQ(s.fill.spot_name, QStringLiteral("Gold Leaf"));
    EXPECT_EQ(s.stroke.spot_name, QStringLiteral("x"));
}

TEST(ColourSpec, GradientFillIsRecognisedOnlyWhereAllowed)
{
    // Inside the fill, "%" separates items, "@" a name from its value, "$" the stops, and "*" a
    // stop's inks from its position. None of these is a comma, so the whole gradient remains the
    // first item of the cell.
    const QString cell = QStringLiteral(
        "LINEAR@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$1 0 0 0*1%text_col@Gradient%"
        "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@50%over_print@0,None,.25,100,100,0");
    const ColourSpec g = parse_colour_spec(cell, true);
    ASSERT_EQ(g.fill.kind, ColourKind::Gradient);
    ASSERT_TRUE(g.gradient.has_value());
    EXPECT_TRUE(g.gradient->linear());
    EXPECT_EQ(g.gradient->direction(), QStringLiteral("90"));
    const auto stops = g.gradient->stops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].cmyk, (Cmyk{0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(stops[1].position, 1.0);
    EXPECT_EQ(g.gradient->stroke(), QStringLiteral("None"));
    // The values array counts from 0, so 9 is the tenth item, stroke_opacity. The stroke and
    // opacities inside the gradient are separate from those after the comma.
    EXPECT_DOUBLE_EQ(opacity_alpha(g.gradient->values[9]), 0.5);

    const ColourSpec plain = parse_colour_spec(cell, false);
    EXPECT_EQ(plain.fill.kind, ColourKind::Process);
    EXPECT_FALSE(plain.gradient.has_value());
    // Fewer than six characters never make a gradient.
    EXPECT_EQ(parse_colour_spec(QStringLiteral("Linea,None")).fill.kind, ColourKind::Process);
}

TEST(GradientSpec, MissingItemsAndStops)
{
    // Item values are the text between the first "@" and the next one.
    const GradientSpec g = parse_gradient_spec(u"linear@0@x%radial@1%ang_menu@0%ang_rad@1.02%gradient_box@");
    EXPECT_FALSE(g.linear());
    // value() and has() count from 1, unlike the values array: value(1) is the item "linear". Five
    // items are given, so has(5) is true, even though gradient_box is empty, and has(6) is false.
    EXPECT_EQ(g.value(1), QStringLiteral("0"));
    EXPECT_TRUE(g.has(5));
    EXPECT_FALSE(g.has(6));
    EXPECT_TRUE(g.stops().empty());
    EXPECT_DOUBLE_EQ(opacity_alpha(g.values[8]), 1.0);  // missing fill opacity: opaque

    // An empty position and a missing "*" both give 0. The leading blank in the second stop shifts
    // the inks by one, so .5 lands on magenta and the fifth field is dropped.
    const auto stops = parse_stops(u"0 1 1 0*$ .5 0 0 0*0.25$1 0 0 0");
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_DOUBLE_EQ(stops[0].position, 0.0);
    EXPECT_EQ(stops[1].cmyk, (Cmyk{0, 0.5, 0, 0}));  // leading blank: an empty first field
    EXPECT_DOUBLE_EQ(stops[1].position, 0.25);
    EXPECT_DOUBLE_EQ(stops[2].position, 0.0);
}

TEST(Writers, ColourSpecAndGradientSpecAsTheEditorWritesThem)
{
    // The texts are joined as they stand, so ".20" keeps its zero; overprint alone is converted,
    // to 0 or 1.
    EXPECT_EQ(join_colour_spec("0 0 0 1", "None", ".25", "100", "100", false),
              QStringLiteral("0 0 0 1,None,.25,100,100,0"));
    EXPECT_EQ(join_colour_spec(".20 1 0 0", "S-Gold", "0.5", "100", "100", true),
              QStringLiteral(".20 1 0 0,S-Gold,0.5,100,100,1"));

    GradientControls g;
    g.linear = true;
    g.ang_menu = 1;
    g.ang_rad = "90";
    g.stops = {{"0 0 0 1", "0.00"}, {"1 0 0 0", "1"}};
    g.stroke_col = "None";
    g.stroke_width = ".25";
    g.fill_opacity = "100";
    g.stroke_opacity = "100";
    const QString spec = build_gradient_spec(g);
    // The item text_col is always present here although no control sets it. Overprint was left at
    // its default and is written as 0.
    EXPECT_EQ(spec, QStringLiteral("linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$1 0 0 0*1%"
                                   "text_col@Gradient%stroke_col@None%stroke_width@.25%fill_opacity@100%"
                                   "stroke_opacity@100%over_print@0"));
    // Read back, the writer's items come out where the readers look for them.
    const GradientSpec back = parse_gradient_spec(spec);
    EXPECT_TRUE(back.linear());
    EXPECT_EQ(back.direction(), QStringLiteral("90"));
    EXPECT_EQ(back.stops().size(), 2u);
    EXPECT_EQ(back.stroke_width(), QStringLiteral(".25"));
    EXPECT_FALSE(back.overprint());

    // Cleared controls still write every item, with empty values, so the later ones keep their
    // positions.
    GradientControls cleared;
    cleared.ang_menu = -1;
    EXPECT_TRUE(build_gradient_spec(cleared).startsWith(
        QStringLiteral("linear@0%radial@0%ang_menu@-1%ang_rad@%gradient_box@%text_col@Gradient%")));
}

TEST(ColourValue, TextRoundTrip)
{
    // This writer gives "0.5", where the one in settings gives ".50".
    EXPECT_EQ(colour_value_text({0, 0.5, 1, 0}), QStringLiteral("0 0.5 1 0"));
    // Without blanks the whole text is one field, so 1010 becomes the cyan value, unlimited, and
    // the other inks are 0.
    EXPECT_EQ(parse_colour_value(u"1010"), (Cmyk{1010, 0, 0, 0}));
}

}  // namespace
