/*
 * Describes, from one constant table, how the editor presents each row type: column headings,
 * starting cells, picker colours and the editors to show. find_entry looks up the type; add_plan
 * and add_cells use the entry for a new row, click_view and step_view for an existing one. Table
 * texts are small templates that heading_text and expand fill in with the unit and the caller's
 * inputs. cell_typed works apart from the table and returns the changes that follow from an edited
 * cell. Nothing is kept between calls, and the callers apply the results themselves.
 */
#include "variable_data/editor/field_types.h"

#include <array>

#include "shared/units.h"

namespace vd::editor {

namespace {

// Compares whole texts without regard to letter case: "text" matches "Text", while "Text Kern"
// does not.
bool same(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool same(QStringView a, QLatin1String b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Colours a new row starts with: fill picker, stroke picker.
enum class Preset { Reset, NoneNone, NoneBlack, VertexWhite };

// Editors "+" leaves shown.
enum Shows : unsigned { V = 1, H = 2, SW = 4 };

// Heading tokens: "@X", "@Y" and "@B" are "X (", "Y (" and "Bleed (" with
// the preferred unit and ")".
// Cell tokens: {type} the header prefix and the type, {M} {V} {H} the first
// letters of the three alignment popups, {mm:L} the length default of L
// millimetres, {font} the font cell, {fontname} the family alone, {colour}
// the control colour spec, {page} the next template page, {S} the size of
// the human-readable text of a linear barcode.
struct Entry {
    // Types that share one layout. Slots not filled in are nullptr, and find_entry skips them.
    std::array<const char*, 5> names;
    // All twelve are needed even where click_items is smaller, because add_plan reads the full
    // array. The position is the column number, as it is in cells.
    std::array<const char*, 12> headings;    // as "+" sets them
    // Matched to headings by position. For "Line", column 5 reads "Length" after "+" and "Width"
    // after a click; the slots left out fall back to headings.
    std::array<const char*, 12> click_diff;  // where a click differs; nullptr: the same
    // Counts headings from the first column and must not exceed 12, the size of the arrays. With
    // 11, the "If" heading is not part of the result.
    int click_items;                         // 0: a click leaves the headings alone
    AlignPopup click_popup;
    bool label40;
    Example example;
    Preset preset;
    // A union of Shows bits. V | SW is 1 | 4 = 5, which shows the vertical and stroke-width
    // editors and leaves out the horizontal one.
    unsigned shows;
    // Passed on as AddPlan::top_before_cells; set for "Text" alone.
    bool top;
    bool page;
    // How many entries of cells a new row receives. 11 leaves the "If" column out, and 1, as for
    // "Start Clip", gives the type cell alone.
    int cell_count;
    std::array<const char*, 12> cells;
    // Where "++" differs from a click: its popup, and its number of headings
    // (0: as a click).
    std::optional<AlignPopup> step_popup = std::nullopt;
    // Has an effect only when larger than click_items, as step_view adds the headings between the
    // two counts.
    int step_items = 0;
};

constexpr const char* B = " ";  // a blank heading

using AP = AlignPopup;

// In the order in which "+" and a click compare the types.
const Entry table[] = {
    {{"Next Page", "Add Pages"},
     {"Type", "@X", "@Y", "Align", "Angle", "Max.Wd", "Leading", "Template Page", "Font", "Size", "Color", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::Reset, SW, false, true, 11,
     {"{type}", "", "", "", "", "", "", "{page}", "{font}", "10", "{colour}"}},
    {{"Variable"},
     {"Type", "Variable", B, B, B, B, B, "Value", "Font", "Size", "Color", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::Reset, SW, false, false, 11,
     {"{type}", "var1", "", "", "", "", "", "", "{font}", "10", "{colour}"}},
    {{"Text"},
     {"Type", "@X", "@Y", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW, true, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "", "", "", "{font}", "10", "{colour}", ""}},
    {{"Text Kern"},
     {"Type", "@X", "@Y", "Align", "Angle", "Kern", "Leading", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::Horizontal, false, Example::Keep, Preset::Reset, H | SW, false, false, 12,
     {"{type}", "", "", "{M}{H}", "0", "{mm:5}", "{mm:4}", "", "{font}", "10", "{colour}", ""}},
    {{"Text Fit"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::Reset, SW, false, false, 12,
     {"{type}", "", "", "{M}", "0", "{mm:5}", "{mm:4}", "", "{font}", "10", "{colour}", ""}},
    {{"Text Circle"},
     {"Type", "@X", "@Y", "Align", "Angle", "Radius", "Dir,Ang", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::Reset, SW, false, false, 12,
     {"{type}", "", "", "{M}", "0", "", "C,0", "", "{font}", "10", "{colour}", ""}, AP::Horizontal},
    {{"Text Vertical"},
     {"Type", "@X", "@Y", "Align", "Max.Ht.", "Kern", "Leading", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "", "{mm:5}", "{mm:4}", "", "{font}", "10", "{colour}", ""}},
    {{"Text Split"},
     {"Type", "@B", "@Y", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::Reset, SW, false, false, 12,
     {"{type}", "0", "", "{M}", "0", "", "{mm:4}", "", "{font}", "10", "{colour}", ""}, AP::Horizontal},
    {{"Text Swing"},
     {"Type", "@X", "@Y", "Align", "Angle", "Max.Wd", "Ang,Ver", "Text", "Font", "Size", "Color", "If"},
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Ang.Var"}, 12, AP::None, false, Example::Keep,
     Preset::Reset, SW, false, false, 12,
     {"{type}", "", "", "{M}", "0", "", "5,2", "", "{font}", "10", "{colour}", ""}, AP::Horizontal},
    {{"Text Random"},
     {"Type", "@X", "@Y", "Align", "Ang,Gr,R", "Width", "Height", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "0", "0", "{M}{V}", "0,2x3,R", "{mm:30}", "{mm:20}", "", "{font}", "10", "{colour}", ""}, AP::Both},
    {{"Text Para"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Leading", "Text", "Font", "S,Align", "Outline", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "", "", "LT", "0", "{mm:30}", "{mm:4}", "", "{font}", "10,L", "{colour}", ""}},
    {{"Text Transform"},
     {"Type", "@X", "@Y", "Align", "Angle", "Max.Wd", "T,Sk.,Ht.", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::Reset, SW, false, false, 12,
     {"{type}", "", "", "{M}", "0", "", "0,0,-1", "", "{font}", "10", "{colour}", ""}},
    {{"Text Repeat"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Lines", "Text", "Font", "Size", "Color", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "20", "1", "", "{font}", "10", "{colour}", ""}},
    {{"Text Fill"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Height", "Text", "Font", "Size,G", "Color", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "20", "20", "", "{font}", "10", "{colour}", ""}},
    {{"Text Clip"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Outline", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::NoneNone, SW, false, false, 12,
     {"{type}", "", "", "{M}", "", "{mm:30}", "{mm:5}", "", "{font}", "10", "{colour}", ""}},
    {{"Start Clip", "Set Clip", "End Clip"},
     {"Type", B, B, B, B, B, B, B, B, B, B, "If"},
     {}, 11, AP::None, false, Example::Keep, Preset::NoneNone, V | SW, false, false, 1,
     {"{type}"}},
    {{"Clip"},
     {"Type", "@X", "@Y", "Align", "Radius", "Width", "Height", "Start,End Angle", B, "C/R/T/P", "Outline", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::NoneNone, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "{mm:2}", "{mm:30}", "{mm:30}", "0,360", "", "C", "{colour}", ""}},
    {{"Image"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Height", "Text", "Zod.", "Radius", "Outline", "If"},
     {}, 12, AP::Vertical, false, Example::Image, Preset::NoneNone, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:35}", "{mm:45}", "", "Y", "0", "{colour}", ""}},
    {{"PDF", "PDF Function"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Height", "Text", "Zod.", "Radius", "Outline", "If"},
     {}, 12, AP::Vertical, false, Example::Pdf, Preset::NoneNone, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:148}", "{mm:210}", "", "Y", "0", "{colour}", ""}},
    {{"QR Code"},
     {"Type", "@X", "@Y", "Align", "Angle", "Wd./Ht.", "EC (1-4)", "Text", "Font", "S,B,G", "Color", "If"},
     {}, 12, AP::Vertical, true, Example::Keep, Preset::NoneBlack, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:30}", "1", "", "{font}", "0,0,0", "{colour}", ""}},
    {{"Data Matrix"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G", "Color", "If"},
     {}, 12, AP::Vertical, true, Example::Keep, Preset::NoneBlack, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:30}", "{mm:30}", "", "{font}", "0,0,0", "{colour}", ""}},
    {{"Line"},
     {"Type", "@X", "@Y", "Align", "Angle", "Length", "D G,S", "Text", "Font", "Size", "Outline", "If"},
     {nullptr, nullptr, nullptr, nullptr, nullptr, "Width"}, 12, AP::Vertical, false, Example::Keep,
     Preset::NoneBlack, SW, false, false, 12,
     {"{type}", "", "", "{M}", "0", "{mm:30}", "", "", "{font}", "10", "{colour}", ""}},
    {{"Rectangle", "Tick"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Height", "Text~Open", "Font", "S,Rad", "Outline", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::NoneBlack, V | SW, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:30}", "{mm:30}", "", "{font}", "10,0", "{colour}", ""}},
    {{"Circle"},
     {"Type", "@X", "@Y", "", "Angle", "X-Axis", "Y-Axis", "Text", "Font", "Size", "Outline", "If"},
     {nullptr, nullptr, nullptr, "Align"}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW,
     false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:30}", "{mm:30}", "", "{font}", "10", "{colour}", ""}},
    {{"VERTEX"},
     {"Type", "Side", "Top", B, B, "Size", "White", "Grid HxV", "Font", "Type", "Outline", "If"},
     {}, 12, AP::None, false, Example::Keep, Preset::VertexWhite, V | SW, false, false, 12,
     {"{type}", "", "", "", "", "{mm:3}", "{mm:2}", "2x2", "{font}", "R", "{colour}", ""}},
    {{"OPA"},
     {"Type", "Side", "Top", B, B, "Dia", "White", "Text", "Font", "Size", "Outline", "If"},
     {}, 11, AP::None, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "5", "12.50", "", "", "{mm:4}", "{mm:2}", "", "{font}", "0", "{colour}", ""}, std::nullopt, 12},
    {{"L MARK"},
     {"Type", "Side", "Top", B, B, "Length", "Thick", "Text", "Font", "Size", "Outline", "If"},
     {}, 0, AP::None, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "5", "12.50", "", "", "{mm:20}", "{mm:0.09}", "", "{font}", "0", "{colour}", ""}},
    {{"TOYO"},
     {"Type", "Side", "Top", B, B, "Length", "Thick", "Text", "Font", "Size", "Outline", "If"},
     {}, 0, AP::None, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "5", "12.50", "", "", "{mm:20}", "{mm:1}", "", "{font}", "0", "{colour}", ""}},
    {{"Code 128", "EAN 13", "UPC A", "Code 39", "Code i25"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G", "Color", "If"},
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Bar Code Color"},
     12, AP::Vertical, true, Example::Keep, Preset::NoneBlack, V, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:30}", "{mm:10}", "", "{fontname}", "{S},{mm:2},0", "{colour}", ""}},
    {{"PDF 417"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", B, "Text", "Font", "S,B,G", "Color", "If"},
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Bar Code Color"},
     12, AP::Vertical, true, Example::Keep, Preset::NoneBlack, V, false, false, 12,
     {"{type}", "", "", "{M}{V}", "0", "{mm:30}", "", "", "{fontname}", "0,0,0", "{colour}", ""}},
    {{"Q_Paper"},
     {"Type", "@X", "@Y", "Align", "Angle", "Width", "Count", "Text", "Font", "S,Align", "Outline", "If"},
     {}, 12, AP::Vertical, false, Example::Keep, Preset::Reset, V | SW, false, false, 12,
     {"{type}", "", "", "LT", "0", "{mm:30}", "{mm:4}", "", "{font}", "10,L", "{colour}", ""}},
};

// Returns the first entry holding the name, or nullptr for an unknown type; the pointer stays
// valid because the table is never destroyed before exit. The null test on name matters: an unused
// slot would compare equal to an empty type, and an empty type would then get the first entry.
const Entry* find_entry(QStringView type) {
    for (const Entry& e : table)
        for (const char* name : e.names)
            if (name && same(type, QLatin1String(name))) return &e;
    return nullptr;
}

// A token is recognised only when it is the whole heading: with the unit "mm", "@X" becomes "X
// (mm)". Other texts pass through unchanged.
QString heading_text(const char* item, const QString& unit) {
    const QLatin1String h(item);
    if (h == QLatin1String("@X")) return QStringLiteral("X (") + unit + QLatin1Char(')');
    if (h == QLatin1String("@Y")) return QStringLiteral("Y (") + unit + QLatin1Char(')');
    if (h == QLatin1String("@B")) return QStringLiteral("Bleed (") + unit + QLatin1Char(')');
    return QString(h);
}

// The size of the human-readable text of an "EAN 13" or "UPC A" symbol of a
// given width in points (95 modules across).
QString readable_size(double width_points) {
    // Dividing by 95 gives the width of one module, which is then scaled. A symbol 190 points wide
    // has modules of 2 points, and 2 * 7 * 1.35 = 18.9 goes to fixed_text.
    return Module1::fixed_text(width_points / 95.0 * 7.0 * 1.35, 0);
}

// Copies plain characters and replaces tokens, so the two can be mixed: for "Code 128",
// "{S},{mm:2},0" becomes "10", the length for 2 mm and "0", with the commas kept. Inserted values
// are not scanned again, so a brace in a font name stays as it is. An unknown token adds nothing.
QString expand(const char* cell, const AddInputs& in) {
    const QString t = QLatin1String(cell);
    QString out;
    qsizetype i = 0;
    while (i < t.size()) {
        if (t.at(i) != QLatin1Char('{')) {
            out.append(t.at(i++));
            continue;
        }
        // Each "{" in the table needs its "}". Without one, indexOf gives -1, i goes back to 0 and
        // the loop never ends.
        const qsizetype end = t.indexOf(QLatin1Char('}'), i);
        // The text between the braces: for "{mm:30}" at i = 0, end is 6, and the 5 characters from
        // position 1 are "mm:30".
        const QStringView token = QStringView(t).mid(i + 1, end - i - 1);
        i = end + 1;
        // The type is written in the caller's spelling, not the table's, and the prefix is joined
        // to it without a separator. The table lookup uses the type without that prefix. For the
        // alignment tokens, left(1) of an empty popup text is empty, so the cell just gets
        // shorter.
        if (token == u"type") out += in.prefix + in.type;
        else if (token == u"M") out += in.m.left(1);
        else if (token == u"V") out += in.v.left(1);
        else if (token == u"H") out += in.h.left(1);
        else if (token == u"font") out += in.font_cell;
        else if (token == u"fontname") out += in.font_name;
        else if (token == u"colour") out += in.colour;
        else if (token == u"page") out += QString::number(in.next_page);
        else if (token == u"S")
            out += same(in.type, u"EAN 13") || same(in.type, u"UPC A")
                       ? readable_size(Module1::read_number(Module1::mm(30)))
                       : QStringLiteral("10");
        else if (token.startsWith(u"mm:"))
            out += length_default(token.mid(3).toDouble(), in.unit);
    }
    return out;
}

}  // namespace

// The markers enclose the name but not the extension: with "<" and ">" the image sample is "e.g.
// <filename>.jpg". Keep has no sample and gives an empty text.
QString example_text(Example example, const QString& v_start, const QString& v_end) {
    switch (example) {
    case Example::Image: return QStringLiteral("e.g. ") + v_start + QStringLiteral("filename") + v_end + QStringLiteral(".jpg");
    case Example::Pdf: return QStringLiteral("e.g. ") + v_start + QStringLiteral("filename") + v_end + QStringLiteral(".pdf(1)");
    case Example::Keep: break;
    }
    return QString();
}

// These eight names are the ones whose table entries set label40. The two lists are separate, so a
// new barcode type has to be entered in both.
bool is_barcode_type(QStringView type) {
    for (const char* name : {"Code 128", "EAN 13", "UPC A", "Code 39", "Code i25", "QR Code", "Data Matrix", "PDF 417"})
        if (same(type, QLatin1String(name))) return true;
    return false;
}

// Names are compared whole, so "Clip" and "Text Clip" give false.
bool is_clip_control(QStringView type) {
    for (const char* name : {"Start Clip", "Set Clip", "Start Text Clip", "End Text Clip"})
        if (same(type, QLatin1String(name))) return true;
    return false;
}

// The same two names as the table entry with page set; keep both places in step.
bool is_page_type(QStringView type) { return same(type, u"Next Page") || same(type, u"Add Pages"); }

// Does not consult the table, so it works without a row type. The result equals the headings of
// "Text Kern", and a change to the column order must be made here too.
QStringList default_headings(const QString& unit) {
    return {QStringLiteral("Type"), QStringLiteral("X (") + unit + QLatin1Char(')'),
            QStringLiteral("Y (") + unit + QLatin1Char(')'), QStringLiteral("Align"), QStringLiteral("Angle"),
            QStringLiteral("Kern"), QStringLiteral("Leading"), QStringLiteral("Text"), QStringLiteral("Font"),
            QStringLiteral("Size"), QStringLiteral("Color"), QStringLiteral("If")};
}

// An empty result covers two cases, an unknown type and a known one whose click leaves the
// headings alone, such as "TOYO". The caller cannot tell them apart.
std::optional<ClickView> click_view(const QString& type, const QString& unit) {
    const Entry* e = find_entry(type);
    if (!e || e->click_items == 0) return std::nullopt;
    ClickView v;
    // Takes the click text where there is one and the "+" text otherwise. Both go through
    // heading_text, so unit tokens would work in either array.
    for (int c = 0; c < e->click_items; ++c)
        v.headings << heading_text(e->click_diff[size_t(c)] ? e->click_diff[size_t(c)] : e->headings[size_t(c)], unit);
    v.popup = e->click_popup;
    v.label40 = e->label40;
    v.example = e->example;
    return v;
}

// Starts from the click's view and applies the entry's two exceptions, so a change to click_view
// shows here as well. The test above the call is the one click_view makes, which is why v can be
// used without checking it again.
std::optional<ClickView> step_view(const QString& type, const QString& unit) {
    const Entry* e = find_entry(type);
    if (!e || e->click_items == 0) return std::nullopt;
    std::optional<ClickView> v = click_view(type, unit);
    // For "OPA", click_items is 11 and step_items 12, so the loop runs once, for column 11, and
    // adds "If". Where step_items is 0 it does not run.
    for (int c = e->click_items; c < e->step_items; ++c) v->headings << heading_text(e->headings[size_t(c)], unit);
    // "Text Random" shows the vertical popup on a click and both on a step. Entries without this
    // value keep the click's popup.
    if (e->step_popup) v->popup = *e->step_popup;
    return v;
}

// Gives all twelve headings, also for types such as "L MARK" that have no click view, and ignores
// click_diff. The cell texts come separately from add_cells, which needs more inputs.
std::optional<AddPlan> add_plan(const QString& type, const QString& unit) {
    const Entry* e = find_entry(type);
    if (!e) return std::nullopt;
    AddPlan p;
    for (const char* h : e->headings) p.headings << heading_text(h, unit);
    // There is no default branch, so a new Preset needs its own case here; otherwise both picker
    // names stay empty.
    switch (e->preset) {
    case Preset::Reset: p.fill_picker = QStringLiteral("Black"); p.stroke_picker = QStringLiteral("None"); break;
    case Preset::NoneNone: p.fill_picker = QStringLiteral("None"); p.stroke_picker = QStringLiteral("None"); break;
    case Preset::NoneBlack: p.fill_picker = QStringLiteral("None"); p.stroke_picker = QStringLiteral("Black"); break;
    case Preset::VertexWhite: p.fill_picker = QStringLiteral("Vertex"); p.stroke_picker = QStringLiteral("White"); break;
    }
    p.top_before_cells = e->top;
    // Any bit left by the mask counts as true. For V | SW, which is 5, the three tests give 1, 0
    // and 4: shown, not shown, shown.
    p.show_vtext = e->shows & V;
    p.show_htext = e->shows & H;
    p.show_stroke_width = e->shows & SW;
    p.show_label40 = e->label40;
    p.example = e->example;
    p.page_row = e->page;
    return p;
}

// Returns cell_count texts in column order, or an empty list for an unknown type. The list can be
// shorter than the row, so callers must not expect twelve cells.
QStringList add_cells(const AddInputs& in) {
    const Entry* e = find_entry(in.type);
    QStringList cells;
    if (!e) return cells;
    for (int c = 0; c < e->cell_count; ++c) cells << expand(e->cells[size_t(c)], in);
    return cells;
}

// Goes through points because pref_units starts from them; Module1::mm returns text, hence
// read_number. Keeping the table in millimetres lets one set of defaults serve whichever unit is
// preferred.
QString length_default(double millimetres, QStringView unit) {
    const double points = Module1::read_number(Module1::mm(millimetres));
    return Module1::fixed_text(Module1::pref_units(points, unit), 2);
}

// Expects the row as it stands after the edit and does not alter it: further cell changes are
// returned in writes as column and text. cells.value() gives an empty text for a missing column,
// so short rows are accepted. Columns other than 1, 2, 5 and 6 return an untouched CellEdit.
CellEdit cell_typed(const QStringList& cells, int column, QStringView unit) {
    CellEdit edit;
    const QString type = cells.value(0);
    // Picks a popup row from the text alone: "" gives 1, "-5" gives 2 and "5" gives 0. The minus
    // must be the first character; with a blank before it the result is 0.
    const auto side_row = [](const QString& text) { return text.isEmpty() ? 1 : text.startsWith(QLatin1Char('-')) ? 2 : 0; };
    if (column == 1) {
        // Applies to all types, whereas column 2 sets its popup row just for the five types listed
        // below.
        edit.mtext_row = side_row(cells.value(1));
    } else if (column == 2) {
        for (const char* name : {"Text Kern", "QR Code", "Data Matrix", "Rectangle", "Circle"})
            if (same(type, QLatin1String(name))) edit.vtext_row = side_row(cells.value(2));
    } else if (column == 5) {
        if (same(type, u"EAN 13") || same(type, u"UPC A")) {
            const double width = Module1::read_number(cells.value(5));
            // The typed width is in the preferred unit, while readable_size expects points, so it
            // is converted first.
            const QString size = readable_size(Module1::read_number(Module1::spoints(width, unit)));
            const QString sbg = cells.value(9);
            const qsizetype comma = sbg.indexOf(QLatin1Char(','));
            // Replaces just the part before the first comma and keeps the rest: with a new size of
            // "18", "8,5,0" becomes "18,5,0". A cell without a comma is replaced whole.
            edit.writes.push_back({9, comma < 0 ? size : size + sbg.mid(comma)});
        }
        // Width and height of a "Data Matrix" follow each other, but only while the height is
        // filled in. With an empty height the width can change alone, and clearing the width
        // clears the height too.
        if (same(type, u"Data Matrix") && !cells.value(6).isEmpty()) edit.writes.push_back({6, cells.value(5)});
    } else if (column == 6) {
        // The same link in the other direction. Clearing the height leaves the width as it was,
        // because the empty text fails the test.
        if (same(type, u"Data Matrix") && !cells.value(6).isEmpty()) edit.writes.push_back({5, cells.value(6)});
    }
    return edit;
}

}  // namespace vd::editor
