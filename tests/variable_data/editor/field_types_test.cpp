/*
 * Pins down the rules the field editor takes from a row's type and unit: default lengths, column
 * headings, alignment popups, the cells a typed value rewrites, and the text of gradient specs.
 * The tests call free functions and compare the returned values, so no state passes from one test
 * to the next. Headings are looked up by type name, once for a click and once for "+", and a name
 * without a row gives an empty result. An edit comes back as pairs of column and new text, which
 * the tests read without applying them.
 */
#include "variable_data/editor/field_types.h"

#include "shared/colour_spec.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"

using namespace vd::editor;

namespace {

// ---- Length defaults ---------------------------------------------------------------

TEST(LengthDefault, MillimetresInEachUnit)
{
    // One length per row in all four units, rounded to two decimals. For 148 mm the inch text is
    // 148 / 25.4 = 5.827, so "5.83", and the point text is 148 * 72 / 25.4 = 419.53. The 0.09 row
    // shows a small length vanishing: 0.0035 in becomes "0.00".
    const struct {
        double mm;
        const char* in_mm;
        const char* in_in;
        const char* in_cm;
        const char* in_pt;
    } cases[] = {
        {0.09, "0.09", "0.00", "0.01", "0.26"},    {1, "1.00", "0.04", "0.10", "2.83"},
        {2, "2.00", "0.08", "0.20", "5.67"},       {3, "3.00", "0.12", "0.30", "8.50"},
        {4, "4.00", "0.16", "0.40", "11.34"},      {5, "5.00", "0.20", "0.50", "14.17"},
        {10, "10.00", "0.39", "1.00", "28.35"},    {20, "20.00", "0.79", "2.00", "56.69"},
        {30, "30.00", "1.18", "3.00", "85.04"},    {35, "35.00", "1.38", "3.50", "99.21"},
        {45, "45.00", "1.77", "4.50", "127.56"},   {148, "148.00", "5.83", "14.80", "419.53"},
        {210, "210.00", "8.27", "21.00", "595.28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(length_default(c.mm, u"mm"), c.in_mm);
        // The upper-case unit has to give the inch figure too: units match without regard to
        // letter case.
        EXPECT_EQ(length_default(c.mm, u"IN"), c.in_in);
        EXPECT_EQ(length_default(c.mm, u"cm"), c.in_cm);
        EXPECT_EQ(length_default(c.mm, u"pt"), c.in_pt);
    }
    // A unit outside the four gives a zero length, not the millimetre figure.
    EXPECT_EQ(length_default(30, u"ft"), "0.00");
}

// ---- The two heading variants -------------------------------------------------------

QStringList add_headings(const QString& type, const QString& unit = "mm") { return add_plan(type, unit)->headings; }
// The result is dereferenced unchecked, so the type must be one that has a click row; for "TOYO"
// there would be nothing to read.
QStringList click_headings(const QString& type, const QString& unit = "mm") { return click_view(type, unit)->headings; }

TEST(Headings, ClickAndAddDifferWhereTheirTablesDo)
{
    // Only these columns differ between a click and "+".
    const struct {
        const char* type;
        int column;
        const char* add;
        const char* click;
    } diffs[] = {
        {"Text Swing", 6, "Ang,Ver", "Ang.Var"},   {"Line", 5, "Length", "Width"},
        {"Circle", 3, "", "Align"},                {"Code 128", 10, "Color", "Bar Code Color"},
        {"Code i25", 10, "Color", "Bar Code Color"}, {"PDF 417", 10, "Color", "Bar Code Color"},
    };
    for (const auto& d : diffs) {
        SCOPED_TRACE(d.type);
        const QStringList add = add_headings(d.type), click = click_headings(d.type);
        // Both sizes are asserted first because at(c) below needs all twelve columns to exist.
        ASSERT_EQ(add.size(), 12);
        ASSERT_EQ(click.size(), 12);
        // Every column is compared, not just the listed one, so a heading changed in only one of
        // the two tables fails here.
        for (int c = 0; c < 12; ++c)
            if (c == d.column) {
                EXPECT_EQ(add.at(c), d.add);
                EXPECT_EQ(click.at(c), d.click);
            } else {
                EXPECT_EQ(add.at(c), click.at(c)) << c;
            }
    }
    for (const char* type : {"Text", "Text Kern", "QR Code", "Data Matrix", "Image", "PDF Function", "VERTEX", "Q_Paper"})
        EXPECT_EQ(add_headings(type), click_headings(type)) << type;

    // A click sets eleven headings for the clip controls and "OPA"; "+" twelve.
    EXPECT_EQ(click_headings("Set Clip"), (QStringList{"Type", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "}));
    EXPECT_EQ(add_headings("Set Clip").last(), "If");
    EXPECT_EQ(click_headings("OPA").size(), 11);
    EXPECT_EQ(click_headings("OPA").last(), "Outline");
    // Marks and text clips have no click row; "+" has a full line for the marks.
    for (const char* type : {"L MARK", "TOYO", "Start Text Clip", "End Text Clip", "", "Nonsense"})
        EXPECT_FALSE(click_view(type, "mm")) << type;
    EXPECT_EQ(add_headings("TOYO"), (QStringList{"Type", "Side", "Top", " ", " ", "Length", "Thick", "Text", "Font",
                                                 "Size", "Outline", "If"}));
    EXPECT_FALSE(add_plan("Start Text Clip", "mm"));
}

TEST(Headings, UnitAndLetterCase)
{
    // The unit is put in parentheses behind the headings of measured columns, here the first two
    // after "Type". The type is found although it is written in lower case.
    EXPECT_EQ(click_headings("text split", "in").mid(0, 3), (QStringList{"Type", "Bleed (in)", "Y (in)"}));
    EXPECT_EQ(add_headings("TEXT", "cm").mid(1, 2), (QStringList{"X (cm)", "Y (cm)"}));
    // Asked for in points, yet no heading shows a unit: a Variable row has no measured column.
    EXPECT_EQ(add_headings("Variable", "pt"),
              (QStringList{"Type", "Variable", " ", " ", " ", " ", " ", "Value", "Font", "Size", "Color", "If"}));
    EXPECT_EQ(default_headings("in"), (QStringList{"Type", "X (in)", "Y (in)", "Align", "Angle", "Kern", "Leading",
                                                   "Text", "Font", "Size", "Color", "If"}));
}

TEST(Headings, ClickPopupsLabelAndExamples)
{
    const struct {
        const char* type;
        AlignPopup popup;
        bool label40;
        Example example;
    } cases[] = {
        {"Text", AlignPopup::Vertical, false, Example::Keep},
        {"Text Kern", AlignPopup::Horizontal, false, Example::Keep},
        {"Text Fit", AlignPopup::None, false, Example::Keep},
        {"Text Split", AlignPopup::None, false, Example::Keep},
        {"Start Clip", AlignPopup::None, false, Example::Keep},
        {"Image", AlignPopup::Vertical, false, Example::Image},
        {"PDF Function", AlignPopup::Vertical, false, Example::Pdf},
        {"QR Code", AlignPopup::Vertical, true, Example::Keep},
        {"ean 13", AlignPopup::Vertical, true, Example::Keep},
        {"PDF 417", AlignPopup::Vertical, true, Example::Keep},
        {"Line", AlignPopup::Vertical, false, Example::Keep},
        {"VERTEX", AlignPopup::None, false, Example::Keep},
        {"OPA", AlignPopup::None, false, Example::Keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto v = click_view(c.type, "mm");
        // Stops the test before an empty view is dereferenced below.
        ASSERT_TRUE(v);
        EXPECT_EQ(v->popup, c.popup);
        EXPECT_EQ(v->label40, c.label40);
        EXPECT_EQ(v->example, c.example);
    }
    // The example is built around the caller's own markers, so it follows whichever pair is passed
    // in.
    EXPECT_EQ(example_text(Example::Image, "[", "]"), "e.g. [filename].jpg");
    EXPECT_EQ(example_text(Example::Pdf, "<<", ">>"), "e.g. <<filename>>.pdf(1)");
    EXPECT_TRUE(is_barcode_type(u"qr code"));
    // The whole name has to match: with "H_" in front, a bar code type no longer counts as one.
    EXPECT_FALSE(is_barcode_type(u"H_QR Code"));
    EXPECT_TRUE(is_clip_control(u"end text clip"));
    EXPECT_FALSE(is_clip_control(u"End Clip"));
}

// ---- Typing in a cell ------------------------------------------------------------------

QStringList row_of(const QString& type, const QString& x = {}, const QString& y = {}, const QString& w = {},
                   const QString& h = {}, const QString& sbg = {})
{
    // Cells by column: 0 type, 1 X, 2 Y, 5 width, 6 height, 9 the comma list that bar code widths
    // rewrite. The column numbers passed to cell_typed and found in its writes count the same way.
    return {type, x, y, "", "", w, h, "", "", sbg, "", ""};
}

TEST(CellTyped, SideOfXAndYChoosesAlignment)
{
    // The row is chosen by the first character alone: empty gives 1, a leading "-" gives 2,
    // anything else shown gives 0. So " -12" gives 0 like "12", because its blank comes before the
    // minus.
    const struct {
        const char* text;
        int row;
    } sides[] = {{"", 1}, {"-12", 2}, {"12", 0}, {" -12", 0}};
    for (const auto& s : sides) {
        EXPECT_EQ(cell_typed(row_of("Variable", s.text), 1, u"mm").mtext_row, s.row) << s.text;
        EXPECT_EQ(cell_typed(row_of("Rectangle", {}, s.text), 2, u"mm").vtext_row, s.row) << s.text;
    }
    // Y moves vtext_align only for five types, and never for a header row.
    for (const char* type : {"Text Kern", "QR Code", "Data Matrix", "rectangle", "Circle"})
        EXPECT_TRUE(cell_typed(row_of(type, {}, "-5"), 2, u"mm").vtext_row) << type;
    for (const char* type : {"Text", "Image", "H_Rectangle"})
        EXPECT_FALSE(cell_typed(row_of(type, {}, "-5"), 2, u"mm").vtext_row) << type;
}

TEST(CellTyped, BarcodeWidthsSetSizesAndHeights)
{
    // Types a width into column 5 and returns the new text of column 9. Any other outcome, such as
    // no write, two writes or another column, gives "?", which matches no expected text and avoids
    // indexing an empty list.
    const auto sbg_after = [](const char* unit, const char* width, const char* sbg) {
        const CellEdit e = cell_typed(row_of("EAN 13", {}, {}, width, {}, sbg), 5, QString::fromLatin1(unit));
        return e.writes.size() == 1 && e.writes[0].first == 9 ? e.writes[0].second : QString("?");
    };
    EXPECT_EQ(sbg_after("mm", "30", "10,2,0"), "8,2,0");
    EXPECT_EQ(sbg_after("mm", "40", "10,2,0"), "11,2,0");
    // The unit counts: 100 pt is about 35.3 mm, so its 10 falls between the 8 of 30 mm and the 11
    // of 40 mm. Only the first item of the list is replaced; ",2,0" stays.
    EXPECT_EQ(sbg_after("pt", "100", "10,2,0"), "10,2,0");
    EXPECT_EQ(sbg_after("mm", "-30", "10,2,0"), "-8,2,0");
    // Text that is no number counts as zero, and so does a width in an unknown unit on the next
    // line.
    EXPECT_EQ(sbg_after("mm", "abc", "10"), "0");
    EXPECT_EQ(sbg_after("ft", "30", "1,2"), "0,2");
    // An empty list cell receives the size alone, with no commas added.
    EXPECT_EQ(cell_typed(row_of("upc a", {}, {}, "30", {}, ""), 5, u"mm").writes[0].second, "8");

    // Data Matrix: width and height follow each other while the height is set.
    CellEdit e = cell_typed(row_of("Data Matrix", {}, {}, "12", "10"), 5, u"mm");
    ASSERT_EQ(e.writes.size(), 1u);
    // The typed 12 goes into the height, replacing 10; typing a height of 15 below goes into the
    // width in the same way.
    EXPECT_EQ(e.writes[0], (std::pair<int, QString>{6, "12"}));
    e = cell_typed(row_of("Data Matrix", {}, {}, "12", "15"), 6, u"mm");
    EXPECT_EQ(e.writes[0], (std::pair<int, QString>{5, "15"}));
    EXPECT_TRUE(cell_typed(row_of("Data Matrix", {}, {}, "12", ""), 5, u"mm").writes.empty());
    // Clearing the height writes nothing, so the width is kept and the two are no longer tied.
    EXPECT_TRUE(cell_typed(row_of("Data Matrix", {}, {}, "12", ""), 6, u"mm").writes.empty());
    // These rows have a width, a height and a list filled in, so the empty result comes from the
    // type and not from missing cells.
    for (const char* type : {"QR Code", "Code 128", "Code 39", "H_EAN 13"})
        EXPECT_TRUE(cell_typed(row_of(type, {}, {}, "12", "10", "1,2,0"), 5, u"mm").writes.empty()) << type;
}

// ---- Spec items the editor writes ----------------------------------------------------------

TEST(SpecItems, SeparatorsNeverEnterAnItem)
{
    // In a number a comma becomes the decimal point, while "%", "@", "$" and "*" are dropped. Left
    // in, they would split the spec in the wrong place when it is read back.
    EXPECT_EQ(spec_number_item("0,5"), "0.5");
    EXPECT_EQ(spec_number_item("5%"), "5");
    EXPECT_EQ(spec_number_item("1@2$3*4"), "1234");
    EXPECT_EQ(spec_number_item(".25"), ".25");
    // In text the comma is dropped, not turned into a point; blanks stay, since they separate the
    // colour parts on the next line.
    EXPECT_EQ(spec_text_item("S-Gold, Inc"), "S-Gold Inc");
    EXPECT_EQ(spec_text_item("0 0 0 1"), "0 0 0 1");
}

TEST(SpecItems, GradientItemsByNameAndStopLocations)
{
    // "%" separates items and the first "@" separates a name from its value. The empty stretch in
    // "%%" still counts as an item, which makes five; skipping it would shift the positions of
    // those after it.
    const auto items = gradient_items(u"linear@1%odd%ang_rad@90@x%%over_print@1,None,.25,100,100,1");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].name, "linear");
    EXPECT_EQ(items[0].value, "1");
    EXPECT_FALSE(items[1].has_value);
    EXPECT_EQ(items[1].name, "odd");
    EXPECT_EQ(items[2].value, "90");  // up to the next "@"
    EXPECT_EQ(items[3].name, "");
    EXPECT_EQ(items[4].value, "1,None,.25,100,100,1");

    // "$" separates stops and "*" sets the location behind the colour. A further "*" ends the
    // location, so "1*junk" gives "1"; a missing location and an empty one both read as "".
    const auto stops = parse_stops(u"0 0 0 1*0.00$1 0 0 0*1*junk$0 1 0 0*$0 0 1 0");
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[0].loc, "0.00");
    EXPECT_EQ(stops[1].loc, "1");
    EXPECT_DOUBLE_EQ(stops[1].position, 1.0);
    EXPECT_EQ(stops[2].loc, "");
    EXPECT_EQ(stops[3].loc, "");
    // The positional reader is unchanged by the shared item splitter.
    EXPECT_EQ(parse_gradient_spec(u"linear@1%radial").value(2), "");
    // Presence and value are separate answers: "radial" has no "@", so its value is empty, yet it
    // is reported as there.
    EXPECT_TRUE(parse_gradient_spec(u"linear@1%radial").has(2));
}

}  // namespace
