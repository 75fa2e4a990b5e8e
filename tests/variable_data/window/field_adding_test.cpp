// "+" of the variable-data window: the row, headings, colours and editors
// of every field type, in all four units, as variable and header fields.

#include "field_fixture.h"

namespace {

// Default lengths as their Parts' tables give them, by unit.
QString length(const QString& mm, const QString& unit) {
    // Columns run mm, in, cm, pt, already rounded to two decimals, so 30 mm reads "1.18" in inches
    // and "85.04" in points, and 0.09 mm reads "0.00" in inches. The keys must match the number
    // inside the "<L>" marks as text; "30.0" would not find the "30" entry.
    static const QMap<QString, QStringList> table = {
        {"0.09", {"0.09", "0.00", "0.01", "0.26"}}, {"1", {"1.00", "0.04", "0.10", "2.83"}},
        {"2", {"2.00", "0.08", "0.20", "5.67"}},    {"3", {"3.00", "0.12", "0.30", "8.50"}},
        {"4", {"4.00", "0.16", "0.40", "11.34"}},   {"5", {"5.00", "0.20", "0.50", "14.17"}},
        {"10", {"10.00", "0.39", "1.00", "28.35"}}, {"20", {"20.00", "0.79", "2.00", "56.69"}},
        {"30", {"30.00", "1.18", "3.00", "85.04"}}, {"35", {"35.00", "1.38", "3.50", "99.21"}},
        {"45", {"45.00", "1.77", "4.50", "127.56"}}, {"148", {"148.00", "5.83", "14.80", "419.53"}},
        {"210", {"210.00", "8.27", "21.00", "595.28"}},
    };
    // An unknown unit gives -1 here and an unknown length gives an empty list below. Both end in
    // "?", so a missing table entry shows up as a failed cell comparison instead of a crash.
    const int u = QStringList{"mm", "in", "cm", "pt"}.indexOf(unit);
    return table.value(mm).value(u, "?");
}

// One expected outcome per field type. Both lists run over the same twelve columns, and the test
// reads cells with at(0) to at(11), so a shorter cell list stops the run.
struct AddCase {
    // Text chosen in the type popup and, with "H_" before it for a header field, expected in the
    // Type cell. The test also picks its special cases by this name.
    const char* type;
    // Headings: "(u)" stands for the unit in brackets.
    QStringList headings;
    // Cells: "<L>" a default length of L mm; "{C}" the colour spec, "{F}" the
    // font cell, "{N}" the font name; the Type cell is checked apart.
    QStringList cells;
    // Checked twice: as the picker's current text and, through colour_value, as the first part of
    // the colour spec. An empty string means the picker shows no text, as for VERTEX.
    const char* fill;    // picker rows after the press
    const char* stroke;
    // A letter left out is checked too: its control must be hidden. "VL" for Code 128 therefore
    // demands that stroke_width is hidden, while "VSL" for QR Code demands that it is shown.
    const char* shown;   // V vtext_align, H htext_align, S stroke_width, L Label40
};

const QStringList text_heads = {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size", "Color", "If"};
// The list comes in by value, so text_heads and other shared bases stay unchanged. Indexes are
// column numbers and must exist in the base: {5, "Width"} on text_heads puts "Width" in place of
// "Max.Wd".
QStringList with(QStringList h, std::initializer_list<std::pair<int, const char*>> changes) {
    for (const auto& [c, t] : changes) h[c] = QString::fromUtf8(t);
    return h;
}

// mtext_align "Right", vtext_align "Bottom", htext_align "Centre" before each
// press; the default font "Courier" with the first style "Normal".
const std::vector<AddCase>& cases() {
    // These two bases must stand above the table, because function statics are built in the order
    // they are reached, on the first call.
    static const QStringList marks = {"Type", "Side", "Top", " ", " ", "Length", "Thick", "Text", "Font", "Size", "Outline", "If"};
    static const QStringList barcodes = with(text_heads, {{5, "Width"}, {6, "Height"}, {9, "S,B,G"}});
    // Order matters, since one window receives the cases from top to bottom: "Next Page" takes
    // page 2 and "Add Pages" page 3. Numbers without angle brackets stay the same in every unit:
    // the width "20" of Text Fill is "20" in inches too, whereas "<20>" in Text Random becomes
    // "0.79". Marks may sit inside a longer cell, so "10,<2>,0" becomes "10,0.08,0" in inches.
    static const std::vector<AddCase> all = {
        {"Next Page", with(text_heads, {{7, "Template Page"}}), {"", "", "", "", "", "", "", "2", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Add Pages", with(text_heads, {{7, "Template Page"}}), {"", "", "", "", "", "", "", "3", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Variable", {"Type", "Variable", " ", " ", " ", " ", " ", "Value", "Font", "Size", "Color", "If"},
         {"", "var1", "", "", "", "", "", "", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Text", text_heads, {"", "", "", "RT", "0", "", "", "", "{F}", "10", "{C}", ""}, "Black", "None", "VS"},
        {"Text Kern", with(text_heads, {{5, "Kern"}}), {"", "", "", "RC", "0", "<5>", "<4>", "", "{F}", "10", "{C}", ""}, "Black", "None", "HS"},
        {"Text Fit", with(text_heads, {{5, "Width"}}), {"", "", "", "R", "0", "<5>", "<4>", "", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Text Circle", with(text_heads, {{5, "Radius"}, {6, "Dir,Ang"}}), {"", "", "", "R", "0", "", "C,0", "", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Text Vertical", with(text_heads, {{4, "Max.Ht."}, {5, "Kern"}}), {"", "", "", "RB", "", "<5>", "<4>", "", "{F}", "10", "{C}", ""}, "Black", "None", "VS"},
        {"Text Split", with(text_heads, {{1, "Bleed (u)"}}), {"", "0", "", "R", "0", "", "<4>", "", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Text Swing", with(text_heads, {{6, "Ang,Ver"}}), {"", "", "", "R", "0", "", "5,2", "", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Text Random", with(text_heads, {{4, "Ang,Gr,R"}, {5, "Width"}, {6, "Height"}}),
         {"", "0", "0", "RB", "0,2x3,R", "<30>", "<20>", "", "{F}", "10", "{C}", ""}, "Black", "None", "VS"},
        {"Text Para", with(text_heads, {{5, "Width"}, {9, "S,Align"}, {10, "Outline"}}),
         {"", "", "", "LT", "0", "<30>", "<4>", "", "{F}", "10,L", "{C}", ""}, "Black", "None", "VS"},
        {"Q_Paper", with(text_heads, {{5, "Width"}, {6, "Count"}, {9, "S,Align"}, {10, "Outline"}}),
         {"", "", "", "LT", "0", "<30>", "<4>", "", "{F}", "10,L", "{C}", ""}, "Black", "None", "VS"},
        {"Text Transform", with(text_heads, {{6, "T,Sk.,Ht."}}), {"", "", "", "R", "0", "", "0,0,-1", "", "{F}", "10", "{C}", ""}, "Black", "None", "S"},
        {"Text Repeat", with(text_heads, {{5, "Width"}, {6, "Lines"}}), {"", "", "", "RB", "0", "20", "1", "", "{F}", "10", "{C}", ""}, "Black", "None", "VS"},
        {"Text Fill", with(text_heads, {{5, "Width"}, {6, "Height"}, {9, "Size,G"}}),
         {"", "", "", "RB", "0", "20", "20", "", "{F}", "10", "{C}", ""}, "Black", "None", "VS"},
        {"Text Clip", with(text_heads, {{5, "Width"}, {10, "Outline"}}), {"", "", "", "R", "", "<30>", "<5>", "", "{F}", "10", "{C}", ""}, "None", "None", "S"},
        {"Start Clip", {"Type", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "If"}, {"", "", "", "", "", "", "", "", "", "", "", ""}, "None", "None", "VS"},
        {"Set Clip", {"Type", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "If"}, {"", "", "", "", "", "", "", "", "", "", "", ""}, "None", "None", "VS"},
        {"End Clip", {"Type", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "If"}, {"", "", "", "", "", "", "", "", "", "", "", ""}, "None", "None", "VS"},
        {"Clip", {"Type", "X (u)", "Y (u)", "Align", "Radius", "Width", "Height", "Start,End Angle", " ", "C/R/T/P", "Outline", "If"},
         {"", "", "", "RB", "<2>", "<30>", "<30>", "0,360", "", "C", "{C}", ""}, "None", "None", "VS"},
        {"Image", with(text_heads, {{5, "Width"}, {6, "Height"}, {8, "Zod."}, {9, "Radius"}, {10, "Outline"}}),
         {"", "", "", "RB", "0", "<35>", "<45>", "", "Y", "0", "{C}", ""}, "None", "None", "VS"},
        {"PDF", with(text_heads, {{5, "Width"}, {6, "Height"}, {8, "Zod."}, {9, "Radius"}, {10, "Outline"}}),
         {"", "", "", "RB", "0", "<148>", "<210>", "", "Y", "0", "{C}", ""}, "None", "None", "VS"},
        {"PDF Function", with(text_heads, {{5, "Width"}, {6, "Height"}, {8, "Zod."}, {9, "Radius"}, {10, "Outline"}}),
         {"", "", "", "RB", "0", "<148>", "<210>", "", "Y", "0", "{C}", ""}, "None", "None", "VS"},
        {"QR Code", with(text_heads, {{5, "Wd./Ht."}, {6, "EC (1-4)"}, {9, "S,B,G"}}),
         {"", "", "", "RB", "0", "<30>", "1", "", "{F}", "0,0,0", "{C}", ""}, "None", "Black", "VSL"},
        {"Data Matrix", barcodes, {"", "", "", "RB", "0", "<30>", "<30>", "", "{F}", "0,0,0", "{C}", ""}, "None", "Black", "VSL"},
        {"Line", with(text_heads, {{5, "Length"}, {6, "D G,S"}, {10, "Outline"}}),
         {"", "", "", "R", "0", "<30>", "", "", "{F}", "10", "{C}", ""}, "None", "Black", "S"},
        {"Rectangle", with(text_heads, {{5, "Width"}, {6, "Height"}, {7, "Text~Open"}, {9, "S,Rad"}, {10, "Outline"}}),
         {"", "", "", "RB", "0", "<30>", "<30>", "", "{F}", "10,0", "{C}", ""}, "None", "Black", "VS"},
        {"Tick", with(text_heads, {{5, "Width"}, {6, "Height"}, {7, "Text~Open"}, {9, "S,Rad"}, {10, "Outline"}}),
         {"", "", "", "RB", "0", "<30>", "<30>", "", "{F}", "10,0", "{C}", ""}, "None", "Black", "VS"},
        {"Circle", with(text_heads, {{3, ""}, {5, "X-Axis"}, {6, "Y-Axis"}, {10, "Outline"}}),
         {"", "", "", "RB", "0", "<30>", "<30>", "", "{F}", "10", "{C}", ""}, "Black", "None", "VS"},
        {"VERTEX", {"Type", "Side", "Top", " ", " ", "Size", "White", "Grid HxV", "Font", "Type", "Outline", "If"},
         {"", "", "", "", "", "<3>", "<2>", "2x2", "{F}", "R", "{C}", ""}, "", "White", "VS"},
        {"OPA", {"Type", "Side", "Top", " ", " ", "Dia", "White", "Text", "Font", "Size", "Outline", "If"},
         {"", "5", "12.50", "", "", "<4>", "<2>", "", "{F}", "0", "{C}", ""}, "Black", "None", "VS"},
        {"L MARK", marks, {"", "5", "12.50", "", "", "<20>", "<0.09>", "", "{F}", "0", "{C}", ""}, "Black", "None", "VS"},
        {"TOYO", marks, {"", "5", "12.50", "", "", "<20>", "<1>", "", "{F}", "0", "{C}", ""}, "Black", "None", "VS"},
        {"Code 128", barcodes, {"", "", "", "RB", "0", "<30>", "<10>", "", "{N}", "10,<2>,0", "{C}", ""}, "None", "Black", "VL"},
        {"EAN 13", barcodes, {"", "", "", "RB", "0", "<30>", "<10>", "", "{N}", "8,<2>,0", "{C}", ""}, "None", "Black", "VL"},
        {"UPC A", barcodes, {"", "", "", "RB", "0", "<30>", "<10>", "", "{N}", "8,<2>,0", "{C}", ""}, "None", "Black", "VL"},
        {"Code 39", barcodes, {"", "", "", "RB", "0", "<30>", "<10>", "", "{N}", "10,<2>,0", "{C}", ""}, "None", "Black", "VL"},
        {"Code i25", barcodes, {"", "", "", "RB", "0", "<30>", "<10>", "", "{N}", "10,<2>,0", "{C}", ""}, "None", "Black", "VL"},
        {"PDF 417", with(barcodes, {{6, " "}}), {"", "", "", "RB", "0", "<30>", "", "", "{N}", "0,0,0", "{C}", ""}, "None", "Black", "VL"},
    };
    return all;
}

// Turns a picker row into the four-number text, or "None", that the colour spec holds for it.
QString colour_value(const QString& picker_row) {
    if (picker_row == "Black" || picker_row.isEmpty()) return "0 0 0 1";  // no "Vertex" colour: a black mark
    if (picker_row == "White") return "0 0 0 0";
    // Any other name also ends here, so a new case with a default such as "Red" needs its own
    // branch above, or the test would expect "None" for it.
    return "None";
}

class FieldAdding : public FieldTest {};

TEST_F(FieldAdding, EveryTypeInEveryUnitAsVariableAndHeaderField) {
    // Eight passes, each with a fresh window. The unit is set before create(), so the window finds
    // it whether it reads it while being built or at the press.
    for (const QString unit : {"mm", "in", "cm", "pt"}) {
        for (const bool header : {false, true}) {
            SCOPED_TRACE((unit + (header ? " header" : " variable")).toStdString());
            Module1::pref_unit = unit;
            std::unique_ptr<variable_data> w(variable_data::create());
            for (const AddCase& c : cases()) {
                SCOPED_TRACE(c.type);
                // The previous case may have moved these popups, so they are put back before each
                // press. A cell such as "RT" for Text then shows that the new row does not simply
                // copy the "Bottom" chosen here.
                w->mtext_align()->setCurrentIndex(2);
                w->vtext_align()->setCurrentIndex(0);
                w->htext_align()->setCurrentIndex(1);
                add(*w, c.type, header);
                const int row = w->variable_box()->rowCount() - 1;
                // The new row must be the last one and also the current one. This is an ASSERT
                // because the checks below read that row and would only add noise if it were
                // wrong.
                ASSERT_EQ(w->crow, row);
                EXPECT_FALSE(w->var_add);

                QStringList heads;
                // replace() changes the string in place, hence the copy of the constant heading.
                // With "pt", "X (u)" becomes "X (pt)"; headings without the mark pass through
                // unchanged.
                for (const QString& h : c.headings) heads << QString(h).replace("(u)", "(" + unit + ")");
                EXPECT_EQ(headings(*w), heads);

                // Order of the spec: fill, stroke, stroke width, fill opacity, stroke opacity,
                // overprint. Line, with fill "None" and stroke "Black", gives "None,0 0 0
                // 1,.25,100,100,0".
                const QString spec = colour_value(c.fill) + "," + colour_value(c.stroke) + ",.25,100,100,0";
                QStringList want;
                // The space before "Clip" matters: it matches Start, Set and End Clip but not the
                // plain "Clip" type, which has a colour spec. "Text Clip" also ends this way and
                // has a spec, so it is taken out by name.
                const bool clip_control = QString(c.type).endsWith(" Clip") && QString(c.type) != "Text Clip";
                for (int i = 0; i < 12; ++i) {
                    QString t = c.cells.at(i);
                    // The closing bracket is part of the search text, so "<3>" cannot match inside
                    // "<30>" and the order of the lengths does not matter.
                    for (const QString mm : {"0.09", "1", "2", "3", "4", "5", "10", "20", "30", "35", "45", "148", "210"})
                        t.replace("<" + mm + ">", length(mm, unit));
                    // The font cell joins name and style with "*". Types marked "{N}" carry the
                    // name alone.
                    t.replace("{C}", clip_control ? QString() : spec).replace("{F}", "Courier*Normal").replace("{N}", "Courier");
                    want << t;
                }
                // The tables leave column 0 empty; it is filled here because it depends on whether
                // the row is a header field.
                want[0] = (header ? "H_" : "") + QString(c.type);
                EXPECT_EQ(row_cells(*w, row), want);

                EXPECT_EQ(w->text_color_picker()->currentText(), c.fill);
                EXPECT_EQ(w->stroke_color_picker()->currentText(), c.stroke);
                const QString shown = c.shown;
                // isHidden() reports the widget's own hidden state, so the check does not depend
                // on the window being on screen, as isVisible() would.
                EXPECT_EQ(!w->vtext_align()->isHidden(), shown.contains('V'));
                EXPECT_EQ(!w->htext_align()->isHidden(), shown.contains('H'));
                EXPECT_EQ(!w->stroke_width()->isHidden(), shown.contains('S'));
                EXPECT_EQ(!w->Label40()->isHidden(), shown.contains('L'));
                // Label40 is shown for just the barcode types, so its letter also serves as the
                // barcode mark. For those types the two colour captions change their wording as
                // well.
                const bool barcode = shown.contains('L');
                EXPECT_EQ(w->stroke_label()->text(), barcode ? "Barcode Color" : "Stroke Color");
                EXPECT_EQ(w->Label12()->text(), barcode ? "Background" : "Text Color");
                EXPECT_EQ(w->stroke_width()->text(), ".25");
                EXPECT_EQ(w->fill_opacity()->text(), "100");
                EXPECT_EQ(w->stroke_opacity()->text(), "100");

                const QString type = c.type;
                // The prefix "PDF " also matches "PDF 417", which is a barcode and not a file; the
                // comparison below gives it back the general example.
                const QString example = type == "Image"           ? "e.g. [filename].jpg"
                                        : type.startsWith("PDF ") || type == "PDF" ? "e.g. [filename].pdf(1)"
                                                                  : "e.g. ABC ~$fnTimes~$fs12~$ftBold~[Var. Field]";
                EXPECT_EQ(w->text_label()->text(), type == "PDF 417" ? "e.g. ABC ~$fnTimes~$fs12~$ftBold~[Var. Field]" : example);

                // The measuring mode on "1 Point" for the new current row.
                EXPECT_EQ(w->measure_mode()->currentIndex(), 0);
                EXPECT_TRUE(w->enter_x()->isChecked() && w->enter_x()->isEnabled());
                EXPECT_TRUE(w->enter_y()->isEnabled() && w->enter_a()->isEnabled());

                // The common ending: the page cell or the first cell opened,
                // a header row selected, the clip controls left alone.
                const bool page = type == "Next Page" || type == "Add Pages";
                // The order of the branches matters. Start Clip and Set Clip open no editor even
                // as variable fields, and page types open column 7 as header fields too, so both
                // must be sorted out before the header question is asked. A first value of -1 from
                // editing() means that no cell is open.
                if (type == "Start Clip" || type == "Set Clip") {
                    EXPECT_EQ(editing(*w).first, -1);
                } else if (page) {
                    EXPECT_EQ(editing(*w), (std::pair<int, int>{row, 7}));
                } else if (!header) {
                    EXPECT_EQ(editing(*w), (std::pair<int, int>{row, 1}));
                } else {
                    EXPECT_EQ(editing(*w).first, -1);
                    EXPECT_TRUE(w->variable_box()->selectionModel()->isRowSelected(row, {}));
                }
            }
            // Two page types were added, taking 2 and 3, so 4 is next. The same value in all eight
            // passes shows that each new window counts from 2 again.
            EXPECT_EQ(w->next_page, 4);
        }
    }
}

// Covers two ways of reading text: the word in the variable/header popup is compared without
// regard to case, and a type the window does not know leaves the table as it was.
TEST_F(FieldAdding, HeaderWordInAnyCaseCountsAsVariableAndUnknownTypesAddNothing) {
    add(*window, "Text");
    window->variable_header()->setItemText(0, "VARIABLE");
    choose_type(*window, "text");
    window->variable_header()->setCurrentIndex(0);
    window->PushButton1()->click();
    ASSERT_EQ(window->variable_box()->rowCount(), 2);
    // The lower-case type is accepted and kept as typed. The missing "H_" and the editor opened in
    // column 1 show that "VARIABLE" was taken as a variable field.
    EXPECT_EQ(window->cell(1, 0), "text");
    EXPECT_EQ(editing(*window), (std::pair<int, int>{1, 1}));

    // Headings are saved first, because a press with an unknown type must leave them on the row
    // still current, as well as leaving the row count and crow alone.
    const QStringList before = headings(*window);
    add(*window, "Start Text Clip");
    EXPECT_EQ(window->variable_box()->rowCount(), 2);
    EXPECT_EQ(headings(*window), before);
    EXPECT_EQ(window->crow, 1);
    EXPECT_FALSE(window->var_add);

    // On an empty table an unknown type leaves no row current.
    window->PushButton3()->click();
    add(*window, "Nonsense");
    EXPECT_EQ(window->crow, -1);
    EXPECT_EQ(window->variable_box()->rowCount(), 0);
}

// A press resets the style controls to the new type's defaults, and those same controls write into
// the current row when they change. The reset must therefore not land in the row that was current
// before the press.
TEST_F(FieldAdding, AddingWritesNothingIntoTheRowShownBefore) {
    add(*window, "Text");
    window->text_color_picker()->set_color("Red");
    window->fill_opacity()->setText("40");
    // Taken after both edits, so it holds the red fill and the opacity 40. Line and QR Code both
    // start with fill "None" and opacity 100, which would show here if the reset leaked into row
    // 0.
    const QStringList first = row_cells(*window, 0);
    EXPECT_EQ(first.at(10), "0 1 1 0,None,.25,40,100,0");
    add(*window, "Line");
    add(*window, "QR Code");
    EXPECT_EQ(row_cells(*window, 0), first);
    // After "+" the style controls write into the new row.
    window->stroke_width()->setText("2");
    EXPECT_EQ(window->cell(2, 10), "None,0 0 0 1,2,100,100,0");
}

TEST_F(FieldAdding, DefaultFontNotInstalledLeavesTheFontPopupEmpty) {
    Module1::default_font = "Not Installed";
    std::unique_ptr<variable_data> w(variable_data::create());
    // Moves the popup to a real entry first, so that the -1 below can come only from the press and
    // not from an untouched popup.
    w->font_name()->setCurrentIndex(1);
    add(*w, "Text");
    EXPECT_EQ(w->font_name()->currentIndex(), -1);
    EXPECT_EQ(w->font_type()->currentText(), "Normal");
    // With no font name, the style still follows the "*". A barcode cell holds the name alone and
    // so ends up empty.
    EXPECT_EQ(w->cell(0, 8), "*Normal");
    add(*w, "Code 128");
    EXPECT_EQ(w->cell(1, 8), "");
}

// Both page types draw from one counter, as variable or header fields. Removing a row does not
// turn it back; clearing the table with PushButton3 starts it at 2 again.
TEST_F(FieldAdding, NextPageNumbersRunOnUntilNew) {
    add(*window, "Next Page");
    add(*window, "Add Pages", true);
    EXPECT_EQ(window->cell(0, 7), "2");
    EXPECT_EQ(window->cell(1, 0), "H_Add Pages");
    EXPECT_EQ(window->cell(1, 7), "3");
    EXPECT_EQ(editing(*window), (std::pair<int, int>{1, 7}));
    window->variable_box()->selectRow(0);
    window->PushButton2()->click();
    add(*window, "Next Page");
    EXPECT_EQ(window->cell(1, 7), "4");  // a removed row gives its number not back
    window->PushButton3()->click();
    add(*window, "Next Page");
    EXPECT_EQ(window->cell(0, 7), "2");
}

TEST_F(FieldAdding, ColourResetFollowsThePickerItAlreadyShows) {
    // A loaded design leaves the fill picker on "None" with another colour
    // in the fill field; "+" must not carry that colour into the new row.
    window->text_color_picker()->set_color("None");
    window->text_col()->setText(".1 .2 .3 .4");
    add(*window, "Image");
    EXPECT_EQ(window->cell(0, 10), "None,None,.25,100,100,0");
}

TEST_F(FieldAdding, OverprintOfAShownRowDoesNotReachTheNewRow) {
    add(*window, "Text");
    // The table takes ownership of the new item. The last number, 1, is the overprint flag; the
    // click then loads the row into the controls, which the next check confirms before the press.
    window->variable_box()->setItem(0, 10, new QTableWidgetItem("0 1 1 0,None,.25,100,100,1"));
    click(*window, 0, 0);
    EXPECT_TRUE(window->over_print()->isChecked());
    add(*window, "Rectangle");
    EXPECT_FALSE(window->over_print()->isChecked());
    // Editing one control writes the whole spec anew from the controls. The final 0 thus shows
    // that overprint is off in what gets stored, not just in the check box.
    window->stroke_width()->setText("1");
    EXPECT_EQ(window->cell(1, 10), "None,0 0 0 1,1,100,100,0");
}

TEST_F(FieldAdding, VertexWithAColourListVertexTakesIt) {
    write_text(path("spot.txt"), "Vertex|0-.5 0 0 1\nGold|1-0 .2 1 0\n");
    // Set before create(), so that the list is in place when the window is built.
    Module1::spot_folder = path("spot.txt");
    std::unique_ptr<variable_data> w(variable_data::create());
    add(*w, "VERTEX");
    EXPECT_EQ(w->text_color_picker()->currentText(), "Vertex");
    EXPECT_EQ(w->cell(0, 10), ".5 0 0 1,0 0 0 0,.25,100,100,0");
    // The setting is static and outlives this test. Left in place, it could give later windows a
    // "Vertex" colour, and the VERTEX case above expects an empty picker.
    Module1::spot_folder.clear();
}

}  // namespace
