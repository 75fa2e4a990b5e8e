// The marks and texts of imposed sheets: the job colour bar, the sheet
// outline, the side registration targets, the job and plate descriptions,
// the cut and fold marks of the cells, the OPA and L marks, and the side-lay
// gauges. All are drawn in sheet coordinates on the open page.

#include <QFileInfo>

#include <algorithm>
#include <array>

#include "imposition/descriptions.h"
#include "imposition/fields.h"
#include "imposition/layout.h"
#include "imposition/sheet_marks.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"

namespace imposition {

namespace {

bool is_text(const QString& value, const char* text)
{
    return value.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

}  // namespace

void UpsWriter::set_text_font(double size) { sheet_font(pdf_, job_.default_font, size); }

bool UpsWriter::front() const { return is_text(st_.fb, "f"); }

void UpsWriter::job_colour_bar()
{
    if (!is_text(job_.job_color_picker, "None")) colour_bar(pdf_, st_.osx, st_.osy, colour_array(job_.job_color));
}

void UpsWriter::outline_sheet()
{
    if (job_.sheet_outline) sheet_outline(pdf_, st_.osx, st_.osy, colour_array(job_.cut_mark_color));
}

void UpsWriter::registration_targets(double left, double right)
{
    imposition::registration_targets(pdf_, left, right, st_.osy / 2);
}

void UpsWriter::job_description(double right_edge, double size, qint64 page, qint64 total)
{
    if (job_.job_desc.isEmpty()) return;
    const QString text = fill_description(job_.job_desc, QFileInfo(st_.pdf_in).fileName(), page, total);
    // One black line reading upward, 5 mm right of the layout and 5 mm
    // above its bottom edge. The font stays selected afterwards.
    set_text_font(size);
    pdf_.SaveGraphicState();
    pdf_.TranslateCoords(right_edge + mm_points(5), st_.pbm + mm_points(5));
    pdf_.RotateCoords(90, 0, 0);
    pdf_.SetFillColor(0, 0, 0, 1);
    pdf_.WriteText(0, 0, text);
    pdf_.RestoreGraphicState();
}

void UpsWriter::plate_description(qint64 page, qint64 total)
{
    if (job_.plate_desc.isEmpty()) return;
    const QString text = fill_description(job_.plate_desc, QFileInfo(st_.pdf_in).fileName(), page, total);
    // Four touching 10 mm patches across the sheet's lower edge, then the
    // line 20 mm below the sheet.
    colour_patches(pdf_, st_.osx, job_.default_font);
    set_text_font(field_number(job_.plate_desc_size));
    pdf_.SetFillColor(0, 0, 0, 1);
    pdf_.WriteText((st_.osx - pdf_.GetTextWidth(text)) / 2, -mm_points(20), text);
}

qint64 UpsWriter::fold_count(const QString& text) const
{
    // The driver refuses larger counts; the bound also holds for callers
    // that come another way.
    return std::min(typed_count(text), kMaxFolds);
}

void UpsWriter::cell_marks(double x, double y, double w, double h, Edges edges, Folds folds)
{
    CellMarks m;
    m.bl = st_.bl;
    m.bll = st_.bll;
    m.blo = st_.blo;
    m.folds_sides = folds.height;
    m.folds_ends = folds.width;
    imposition::cell_marks(pdf_, x, y, w, h, {edges.left, edges.right, edges.bottom, edges.top}, m,
                           colour_array(job_.cut_mark_color));
}

UpsWriter::Folds UpsWriter::folds(bool added_cell) const
{
    // fold_v always divides the page's own height and fold_h its width,
    // however the cell stands; an added cell is turned against the grid.
    const bool page_upright = st_.turned() == added_cell;
    return {fold_count(page_upright ? job_.fold_v : job_.fold_h), fold_count(page_upright ? job_.fold_h : job_.fold_v)};
}

void UpsWriter::draw_cut_marks(double x, double y, qint64 col, qint64 row)
{
    const bool f = front(), b = is_text(st_.fb, "b");
    Edges e;
    e.left = job_.inner || (f && col == 1) || (b && col == st_.ocol);
    e.right = job_.inner || (f && col == st_.ocol) || (b && col == 1);
    e.bottom = job_.inner || row == 1;
    e.top = job_.inner || row == st_.orow;
    cell_marks(x, y, st_.cw, st_.ch, e, folds(false));
}

void UpsWriter::draw_ac_cut_marks(double x, double y, qint64 col, qint64 row)
{
    // A turned cell: ch wide, cw high.
    const bool f = front(), b = is_text(st_.fb, "b");
    Edges e;
    e.left = job_.inner || (b && col == 1);
    e.right = job_.inner || (f && col == st_.aocol);
    e.bottom = job_.inner || row == 1;
    e.top = job_.inner || row == st_.aorow;
    cell_marks(x, y, st_.ch, st_.cw, e, folds(true));
}

void UpsWriter::draw_ar_cut_marks(double x, double y, qint64 col, qint64 row)
{
    const bool f = front(), b = is_text(st_.fb, "b");
    Edges e;
    e.left = job_.inner || (f && col == 1) || (b && col == st_.aocol);
    e.right = job_.inner || (f && col == st_.aocol) || (b && col == 1);
    e.bottom = job_.inner;  // the bottom row faces the main grid's top row
    e.top = job_.inner || row == st_.aorow;
    cell_marks(x, y, st_.ch, st_.cw, e, folds(true));
}

void UpsWriter::draw_opa()
{
    // The sheet as laid out: with "Auto Sheet Size" the size fields hold no
    // number, and a typed sheet gives the same values.
    cutter_marks(pdf_, cutter_marks_of(st_.osx, st_.osy, job_.s_margin, job_.t_margin, job_.opa_dia, job_.w_margin,
                                       job_.opa, job_.lmark, job_.pref_unit));
}

void UpsWriter::draw_side_lay()
{
    static const Ink black{0, 0, 0, 1};
    side_lay_gauges(pdf_, st_.osx, st_.pbm, colour_array(job_.cut_mark_color), &black, job_.default_font);
}

}  // namespace imposition
