#pragma once

// The field-type table of the field table `variable_box`: for every field
// type its column headings, the default cells of a new row, the colours a
// new row starts with and the editors it shows. The "+" action and a click
// on a row read the same table; the two differ in a few headings and popups,
// and each keeps its own variant.
//
// Field types are compared ignoring letter case. Everything here is free of
// state and safe on any thread.
//
// "++" shows the row it copies from through a third variant of the same
// table: its headings are the click's, but it shows the horizontal popup for
// the curved and split texts, both popups for "Text Random", and gives "OPA"
// its twelfth heading.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace vd::editor {

// The alignment popup that stands beside `mtext_align` for a type.
enum class AlignPopup { None, Vertical, Horizontal, Both };
// The example under the field table.
enum class Example { Keep, Image, Pdf };

// The example text of a picture or PDF field with the field markers; empty
// for Keep.
QString example_text(Example example, const QString& v_start, const QString& v_end);

// The eight barcode types ("Code 128" ... "PDF 417"): their colour pickers
// are captioned "Barcode Color" and "Background".
bool is_barcode_type(QStringView type);
// "Start Clip", "Set Clip", "Start Text Clip" or "End Text Clip": rows that
// get no cell editor and that "+" neither opens nor selects.
bool is_clip_control(QStringView type);
// "Next Page" or "Add Pages".
bool is_page_type(QStringView type);

// The headings of an empty table ("New"): "Kern" over column 5.
QStringList default_headings(const QString& unit);

// What a click on a row of type T (without its "H_") shows: the headings (11
// or 12 items; with 11 the twelfth heading keeps its text), the alignment
// popup, the barcode hint label and the example. None for a type the table
// has no click row for ("L MARK", "TOYO", the text clip types, any other).
struct ClickView {
    QStringList headings;
    AlignPopup popup = AlignPopup::None;
    bool label40 = false;
    Example example = Example::Keep;
};
std::optional<ClickView> click_view(const QString& type, const QString& unit);
// What "++" shows for the row it copies from, in the same form.
std::optional<ClickView> step_view(const QString& type, const QString& unit);

// What "+" does for a type before and after it adds the row.
struct AddPlan {
    QStringList headings;       // 12 items
    QString fill_picker;        // row names set on the fill and stroke pickers
    QString stroke_picker;
    bool top_before_cells = false;  // `vtext_align` goes to "Top" first ("Text")
    bool show_vtext = false;
    bool show_htext = false;
    bool show_stroke_width = false;
    bool show_label40 = false;
    Example example = Example::Keep;
    bool page_row = false;      // takes `next_page` and raises it
};
std::optional<AddPlan> add_plan(const QString& type, const QString& unit);

// What the cells of a new row are made of.
struct AddInputs {
    QString prefix;           // "" for a variable field, "H_" for a header field
    QString type;             // the text of `variable_type`
    QString m, v, h;          // first letters of mtext_align, vtext_align, htext_align
    QString font_cell;        // family "*" style
    QString font_name;        // family alone
    QString colour;           // the control colour spec
    qint64 next_page = 2;
    QString unit;             // the preferred unit
};
// The cell texts of the new row (1, 11 or 12 of them; the rest stay empty);
// empty when the type has no "+" block.
QStringList add_cells(const AddInputs& in);

// A default length given in millimetres, in the preferred unit: through
// points rounded to two decimals, then the unit rounded to two decimals, in
// the pattern "-0.00" ("0.00" for an unknown unit).
QString length_default(double millimetres, QStringView unit);

// What typing into a cell keeps in step (row cells as they read after the
// keystroke): the rows chosen in `mtext_align` and `vtext_align`, and cells
// written in the same row.
struct CellEdit {
    std::optional<int> mtext_row;
    std::optional<int> vtext_row;
    std::vector<std::pair<int, QString>> writes;  // column, text
};
CellEdit cell_typed(const QStringList& cells, int column, QStringView unit);

}  // namespace vd::editor
