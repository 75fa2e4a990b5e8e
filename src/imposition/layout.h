#pragma once

// The geometry of imposed sheets, worked out from the job's fields into the
// layout state without drawing anything: the lengths in points, the sheet
// and its print area, fitting and scaling, the grid writer's layout of one
// page (upright or turned, the mixed block, the margins), and the duplex
// writers' grid with its centre gap, blank entries and sheet-side list.
//
// Each function either completes, or returns the message of its refusal
// (the writer shows it and takes its failure exit).

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

#include "imposition/fields.h"

#include "imposition/ups_job.h"

namespace imposition {

// Bounds on what a job may ask for: cells on one sheet side and fold marks
// on one cell edge. Typed counts, and products built from them, may give
// kMaxCells cells. A grid that fits the print area (as a grid of as many
// cells as fit always does) is bounded by the sheet instead, and only
// kMaxFittedCells keeps its cells (a few bytes of layout each, and their
// placements on the sheet) within memory: a 1 mm cell still fits a press
// sheet of 1020 by 720 mm.
inline constexpr qint64 kMaxCells = 10000;
inline constexpr qint64 kMaxFittedCells = 1000000;
inline constexpr qint64 kMaxFolds = 1000;

// The refusals of the bounds: of a grid that does not fit the print area,
// of one that does, and of fold marks.
QString too_many_cells_message();
QString too_many_fitted_cells_message();
QString too_many_folds_message();

// The refusal of the grid of a layout state (ocol by orow cells of cw by ch,
// gutters ogx and ogy, on the print area opx by opy): beyond kMaxCells
// cells unless the grid fits the print area, and beyond kMaxFittedCells in
// any case.
template <class Layout>
std::optional<QString> cells_refusal(const Layout& st);

// The bleed, the cut-mark length and the signed cut-mark offset in points
// (all 0 without cut marks).
void mark_lengths(const SheetJob& job, double& bl, double& bll, double& blo);

// The checks of a job's sheet settings before its first file: a typed sheet
// and print size must be given and the print area fit the sheet; an
// automatic sheet needs rows and columns; fold counts stay within
// kMaxFolds. The refusal's message, or empty.
QString sheet_settings_refusal(const SheetJob& job);

// The gutters, the cut-mark values (bleed, length and signed offset; all 0
// without cut marks) and, with the typed sheet size, the sheet and the print
// area, in points.
void read_lengths(const UpsJob& job, UpsLayout& st);

// The sheet step before the first page: with "Auto Sheet Size" the sheet and
// the print area just hold the typed columns and rows of w by h pages (the
// counts as typed, fractions kept) plus room for the cut marks; then, in
// both cases, the print area gives up that room on every side.
void sheet_step(const UpsJob& job, UpsLayout& st, double w, double h);

// The refusal of fitting the pages to a grid with neither rows nor columns.
QString rows_or_columns_message();

// Fitting the pages to the typed grid ("Fit to Page"): the page w by h
// scaled so that the typed columns fill the print width and the typed rows
// its height, the smaller factor of the two (a direction left empty does not
// limit); pages grow when there is room.
void fit_to_grid(const QString& columns, const QString& rows, double opx, double opy, double ogx, double ogy,
                 double& w, double& h);

// The scale fields applied to the page w by h: percentages, or target
// lengths in the unit; one field scales both sides in proportion, two scale
// each side by its own.
void scale_page(const QString& scale_x, const QString& scale_y, bool percent, const QString& unit, double& w,
                double& h);

// The sheet and the print area before the first page: with auto_size the
// sheet just holds the typed columns by rows of pages w by h (fractions of
// the counts kept) with the gutters, plus margin on every side, and the
// print area is the sheet; in both cases the print area then gives up
// print_cut across and down.
template <class Layout>
void auto_sheet(bool auto_size, const QString& columns, const QString& rows, double margin, double print_cut,
                Layout& st, double w, double h)
{
    if (auto_size) {
        const double n = field_number(columns), m = field_number(rows);
        st.osx = n * w + (n - 1) * st.ogx + margin;
        st.osy = m * h + (m - 1) * st.ogy + margin;
        st.opx = st.osx;
        st.opy = st.osy;
    }
    st.opx -= print_cut;
    st.opy -= print_cut;
}

// "Fit to Page" and the scale fields applied to the placed size w by h.
// Refuses "Fit to Page" with neither rows nor columns typed.
std::optional<QString> fit_and_scale(const UpsJob& job, const UpsLayout& st, double& w, double& h);

// The grid of pages pw by ph on the print area of a layout state (the
// typed columns and rows, else as many as fit), upright, or turned when
// may_turn and the turned page gives more cells (pmode "l"; the gutters
// turn with it); with turn_cells every cell is turned (a blank count fits
// turned cells) while the grid and its gutters stay.
// Centres the grid on the sheet (plm, pbm); refuses a grid without a column
// or a row ("Sheet size is small.") and one that cells_refusal refuses.
template <class Layout>
std::optional<QString> grid_counts(const QString& columns, const QString& rows, bool may_turn, bool turn_cells,
                                   Layout& st, double pw, double ph);

// The grid writer's layout of one page, placed pw by ph (changed by fitting
// and scaling): gutters, counts, upright or turned grid, the mixed block,
// the margins, the plate gripper, centred or equal margins.
std::optional<QString> grid_page(const UpsJob& job, UpsLayout& st, double& pw, double& ph);

// The duplex writers' grid for pages w by h (page 1's size, changed by
// fitting and scaling) of rotation r: even counts along the split axis
// (columns for work-and-turn, rows for work-and-tumble), upright or turned,
// margins and centre gap, blank entries that fill the last sheet side, and
// the sheet-side list. The page tables hold the surveyed pages.
std::optional<QString> duplex_grid(const UpsJob& job, UpsLayout& st, bool turn, double& w, double& h, qint64 r);

// The x of the duplex layout's right edge and the y of its top edge (the
// centre gap stands in for one gutter along the split axis).
double duplex_right_edge(const UpsLayout& st, bool turn);
double duplex_top_edge(const UpsLayout& st, bool turn);

template <class Layout>
std::optional<QString> grid_counts(const QString& columns, const QString& rows, bool may_turn, bool turn_cells,
                                   Layout& st, double pw, double ph)
{
    // Products of counts are compared as doubles, without 64-bit overflow.
    auto cells = [](qint64 a, qint64 b) { return static_cast<double>(a) * static_cast<double>(b); };
    // A count left blank takes as many cells as fit, of the size the cells
    // will have: turned when every cell is turned.
    const double fit_w = turn_cells ? ph : pw, fit_h = turn_cells ? pw : ph;
    st.ocol = columns.isEmpty() ? fit_count((st.opx + st.ogx) / (fit_w + st.ogx)) : typed_count(columns);
    st.orow = rows.isEmpty() ? fit_count((st.opy + st.ogy) / (fit_h + st.ogy)) : typed_count(rows);
    if (may_turn) {
        // A turned page is ph wide and pw high; the gutters turn with it.
        st.rocol = fit_count((st.opx + st.ogy) / (ph + st.ogy));
        st.rorow = fit_count((st.opy + st.ogx) / (pw + st.ogx));
    } else {
        st.rocol = st.rorow = 0;
    }
    if (cells(st.rocol, st.rorow) <= cells(st.ocol, st.orow)) {
        st.pmode = QStringLiteral("p");
        st.cw = pw;
        st.ch = ph;
    } else {
        st.pmode = QStringLiteral("l");
        st.ocol = st.rocol;
        st.orow = st.rorow;
        std::swap(st.ogx, st.ogy);
        st.cw = ph;
        st.ch = pw;
    }
    if (turn_cells) {
        st.cw = ph;
        st.ch = pw;
    }
    // The counts are checked before any arithmetic: a count that is no
    // number of cells (a page without a usable size gives the most negative
    // 64-bit integer) must not reach a subtraction.
    if (st.ocol < 1 || st.orow < 1) return QStringLiteral("Sheet size is small.");
    if (auto refusal = cells_refusal(st)) return refusal;
    st.plm = (st.osx - st.ocol * st.cw - (st.ocol - 1) * st.ogx) / 2;
    st.pbm = (st.osy - st.orow * st.ch - (st.orow - 1) * st.ogy) / 2;
    return std::nullopt;
}

template <class Layout>
std::optional<QString> cells_refusal(const Layout& st)
{
    const double n = static_cast<double>(st.ocol) * static_cast<double>(st.orow);
    if (n <= static_cast<double>(kMaxCells)) return std::nullopt;
    // The counts that fit, worked out as a count left blank is: a fitted
    // count always passes, and so do typed counts no larger.
    const bool fits = st.ocol <= fit_count((st.opx + st.ogx) / (st.cw + st.ogx)) &&
                      st.orow <= fit_count((st.opy + st.ogy) / (st.ch + st.ogy));
    if (!fits) return too_many_cells_message();
    if (n > static_cast<double>(kMaxFittedCells)) return too_many_fitted_cells_message();
    return std::nullopt;
}

}  // namespace imposition
