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

#include "imposition/ups_job.h"

namespace imposition {

// Bounds on what a job may ask for: cells on one sheet side and fold marks
// on one cell edge. Larger typed or fitted counts are refused.
inline constexpr qint64 kMaxCells = 10000;
inline constexpr qint64 kMaxFolds = 1000;

// The refusals of the bounds.
QString too_many_cells_message();
QString too_many_folds_message();

// The gutters, the cut-mark values (bleed, length and signed offset; all 0
// without cut marks) and, with the typed sheet size, the sheet and the print
// area, in points.
void read_lengths(const UpsJob& job, UpsLayout& st);

// The sheet step before the first page: with "Auto Sheet Size" the sheet and
// the print area just hold the typed columns and rows of w by h pages (the
// counts as typed, fractions kept) plus room for the cut marks; then, in
// both cases, the print area gives up that room on every side.
void sheet_step(const UpsJob& job, UpsLayout& st, double w, double h);

// "Fit to Page" and the scale fields applied to the placed size w by h.
// Refuses "Fit to Page" with neither rows nor columns typed.
std::optional<QString> fit_and_scale(const UpsJob& job, const UpsLayout& st, double& w, double& h);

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

}  // namespace imposition
