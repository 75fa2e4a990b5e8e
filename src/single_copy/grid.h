#pragma once

// The sheet of a single-copy job, worked out from the job's fields into the
// layout state without drawing anything: the bleed and cut-mark lengths,
// the gutters, the sheet and its print area, fitting and scaling of the
// page, the grid (upright or turned) and where it stands on the sheet
// (margins of fronts and backs, the gripper, centred pages, equal margins,
// a gutter per gap).
//
// Each step either completes or returns the message of its refusal (the
// writer shows it and drops its output). Free of state but the layout
// state; safe on any thread.

#include <QString>
#include <QtGlobal>

#include <optional>

#include "single_copy/sc_job.h"

namespace singlecopy {

// The bleed, the cut-mark length and the signed cut-mark offset (all 0
// without cut marks), and whether the pages carry their bleed.
void read_marks(const ScJob& job, ScLayout& st);

// The sheet grid for pages page_w by page_h (the size as read, before an
// external bleed is taken off; an automatic sheet is sized from it), with
// page_total pages: the gutters, the sheet and its print area (the print
// area gives up the cut-mark allowance once), page 1's size from the page
// tables, "Fit to Page", "Fit to" a number of sheets (which writes its
// scale into job.scale_x and ticks job.percent; fitted tells whether it
// did), the scale fields, the columns and rows, the quarter turn and the
// centred margins. On return page_w by page_h is the size every page is
// placed at, upright.
std::optional<QString> sheet_grid(ScJob& job, ScLayout& st, double& page_w, double& page_h, qint64 page_total,
                                  bool* fitted = nullptr);

// "Fit to" a number of sheets alone: the scale, as a whole percentage, at
// which the pages (page_total of them, on both sides of every sheet with
// duplex) fit on the sheets of no_pg, the larger of the columns-first and
// the rows-first search; 100 when the sheets already hold every page.
// nullopt when no scale can fit them (no sheet, or gutters that leave no
// room), after which the job is refused with fit_refusal_message().
std::optional<qint64> fit_to_sheets(const ScJob& job, ScLayout& st, double page_w, double page_h, qint64 page_total);
QString fit_refusal_message();

// Where the grid stands: the typed margins, the back sides' left margin
// (the grid as far from the right edge as the front's from the left), the
// gripper of the plate, "Center Individual page", "Equal Margins" and the
// per-gap gutters of a gutter text with ",", in that order. Refuses
// nothing.
void place_grid(const ScJob& job, ScLayout& st);

}  // namespace singlecopy
