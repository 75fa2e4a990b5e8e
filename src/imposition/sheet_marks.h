#pragma once

// The printer's marks and sheet furniture that every imposition writer
// draws the same way, as free drawing steps on the open page of a PDF
// engine, in sheet coordinates (origin at the sheet's lower-left corner, y
// up, points): the sheet's page on its plate, the job colour bar, the sheet
// outline, the division lines, the side registration targets, the cut, fold
// and spine marks of a cell, the OPA discs and L marks, the side-lay gauges
// and the four plate colour patches.
//
// Each step sets the colours and the line width it needs and leaves them as
// its description says; none tests a result of the engine.

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

namespace pdf {
class PdfEngine;
}

namespace imposition {

using Ink = std::array<double, 4>;  // cyan, magenta, yellow, black

// The registration colour: all four inks.
inline constexpr Ink kRegistration{1, 1, 1, 1};

// Appends the sheet's page in device CMYK: osx by osy, or with a plate the
// plate's size (points) with the sheet centred across it and raised by the
// plate offset; every later position on the page is a sheet position.
struct Plate {
    bool chosen = false;
    double width = 0, height = 0, offset = 0;  // points
};
void begin_sheet(pdf::PdfEngine& pdf, double osx, double osy, const Plate& plate);

// A filled band 5 mm wide along the sheet's whole right edge.
void colour_bar(pdf::PdfEngine& pdf, double osx, double osy, const Ink& colour);

// The sheet's edge stroked in the colour (with the line width in force).
void sheet_outline(pdf::PdfEngine& pdf, double osx, double osy, const Ink& colour);

// Lines from edge to edge that divide the sheet into columns by rows equal
// parts, each stroked by itself; after_line runs after each one.
void division_lines(pdf::PdfEngine& pdf, double osx, double osy, qint64 columns, qint64 rows, const Ink& colour,
                    const std::function<void()>& after_line = {});

// Two registration targets at the height y: 3 mm circles with a cross
// whose arms reach 1 mm beyond them, centred at left and right, stroked in
// the registration colour at 0.25 pt (which stays in force).
void registration_targets(pdf::PdfEngine& pdf, double left, double right, double y);

// The marks of one cell whose lower-left corner is (x, y), w by h: on each
// edge asked for, lines of length bll at right angles to it, beginning blo
// outside it (inside for a negative offset): the cut marks bl in from each
// end, then the fold marks that divide the trimmed edge into equal parts,
// then, where asked, four spine marks about the edge's middle (half a spine
// either side, and 8 mm further out). One path stroked once, in the colour,
// which stays the stroke colour; the line width in force applies.
struct CellEdges {
    bool left = false, right = false, bottom = false, top = false;
};
struct CellMarks {
    double bl = 0, bll = 0, blo = 0;  // trim inset, mark length, signed offset
    qint64 folds_sides = 0;           // fold marks on the left and right edges
    qint64 folds_ends = 0;            // fold marks on the bottom and top edges
    double half_spine = 0;            // 0: no spine marks
    bool spine_sides = false;         // spine marks on the left and right edges
    bool spine_ends = false;          // on the bottom and top edges
};
void cell_marks(pdf::PdfEngine& pdf, double x, double y, double w, double h, const CellEdges& edges,
                const CellMarks& marks, const Ink& colour);

// The cutter's registration marks near the sheet's corners, from the side
// margin s and the top margin t (from the sheet's edges), the circle radius
// r and the white margin g (all points): with opa, black circles of radius
// r touching the margin lines, set on white discs widened by g when g > 0;
// with lmark, L marks with arms of 2r pointing into the sheet, stroked in
// black with the line width in force.
struct CutterMarks {
    double width = 0, height = 0;  // the sheet
    double side = 0, top = 0, radius = 0, white = 0;
    bool opa = false, lmark = false;
};
void cutter_marks(pdf::PdfEngine& pdf, const CutterMarks& marks);
// The cutter marks of a sheet width by height (points) from the window's
// fields in the unit: side and top margin, the diameter (halved before it
// is converted, so the L arm is exactly twice the radius) and the white
// margin (read only for OPA circles).
CutterMarks cutter_marks_of(double width, double height, const QString& s_margin, const QString& t_margin,
                            const QString& opa_dia, const QString& w_margin, bool opa, bool lmark,
                            const QString& unit);

// The two side-lay gauges, 30 mm above bottom (the grid's lower edge), one
// across each side edge of a sheet width wide: millimetre ticks in two rows
// half a millimetre apart, a base line, a diagonal and the 5 pt figures
// "0.0" ... "8.5" reading outward, in the stroke colour. The figures are
// filled in label_fill, or in the fill colour in force when it is null.
// Drawn in a saved graphics state; the stroke colour stays set.
void side_lay_gauges(pdf::PdfEngine& pdf, double width, double bottom, const Ink& stroke, const Ink* label_fill,
                     const QString& font);

// The four touching 10 mm patches C, M, Y and K across the sheet's lower
// edge (5 mm below it to 5 mm above it), centred on the sheet, each lettered
// at 36 pt in unprinted paper. Leaves the 36 pt font selected.
void colour_patches(pdf::PdfEngine& pdf, double width, const QString& font);

// Selects the regular face of the font at the size, embedded, Unicode: the
// face of every text on an imposed sheet.
void sheet_font(pdf::PdfEngine& pdf, const QString& font, double size);

}  // namespace imposition
