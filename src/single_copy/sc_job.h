#pragma once

// A job of the "IMPOSE" tool (single copy) as the engine sees it:
// - ScJob, what the window hands over: the texts, checks and chosen rows of
//   its controls, the preferred unit, the default font and the loaded plate
//   set;
// - ScLayout, the state the writer keeps (the window's properties): the
//   input and the outputs, the page tables, the sheet, print area, grid,
//   gutters and margins, the bleed and cut-mark lengths, and the side list;
//   it keeps its values after a run, and the window owns it;
// - ScHost, the window's side of a running job: the imposition host (the
//   action button's caption, the progress bar, the input's name, the yields
//   and the hooks) and the scale the fit to a number of sheets works out.
//
// Lengths typed in the window are texts in the preferred unit; every length
// of ScLayout is in PDF points, in sheet coordinates (origin at the sheet's
// lower-left corner, y up).

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

#include "imposition/ups_job.h"

namespace singlecopy {

struct ScJob : imposition::SheetJob {
    // Check boxes, as the window opens them.
    bool ext_bleed = false;    // "Ext. Bleed only"
    bool fit_to_page = false;  // "Fit to Page"
    bool fit_page = false;     // "Fit to" (a number of sheets)
    bool cut_stack = true;     // "Cut && Stack"
    bool top_down = true;      // "Top Down"
    // The caption of `auto_rotate`: "Auto Rotate" lets the grid turn when
    // the turned page gives more cells; "Rotate" (shown while rows or
    // columns are typed) turns every page a quarter.
    QString auto_rotate_caption = QStringLiteral("Auto Rotate");

    QString spine = QStringLiteral("0");            // signed length
    QString no_pg;                                  // sheets for "Fit to"
    QString repeat = QStringLiteral("Repeat Off");  // the text of the chosen row
    QString pages_per_stack;                        // not empty: one PDF per stack in a folder
    qint64 job_location = 0;                        // 0 "Right Bottom", any other row "Bottom Right"

    // "Auto Rotate" ticked under the caption that lets the grid turn.
    bool may_turn_grid() const;
    // "Auto Rotate" ticked under the caption "Rotate": every page turned.
    bool turn_every_page() const;
};

struct ScLayout {
    QString pdf_in;      // the input being imposed (set by the driver)
    QString pdf_out;     // the output being written; after a job, the last one
    QString nf;          // the folder of the stack files; empty in single-file mode
    qint64 file_count = 0;  // the stack file being written; at the end, how many

    // Page tables; entry 0 is a placeholder. p_p is the page sequence (0 a
    // blank page), p_w, p_h, p_r the sizes and rotations beside it.
    std::vector<qint64> p_p;
    std::vector<double> p_w, p_h, p_r;
    // The /Rotate of every input page, by page number (entry 0 unused): the
    // turn each placed page keeps, whatever order the pages are laid in.
    std::vector<qint64> page_rotation;

    double bl = 0, bll = 0, blo = 0;  // bleed, cut-mark length, signed offset
    bool ebl = false;                 // the pages carry their bleed

    QStringList gsx, gsy;             // the gutter texts split at ","
    std::vector<double> gax, gay;     // one gutter per gap, when a text holds ","
    double gutter_x = 0, gutter_y = 0;  // their sums
    double ogx = 0, ogy = 0;          // uniform gutters across and down
    double osx = 0, osy = 0;          // sheet
    double opx = 0, opy = 0;          // print area
    qint64 ocol = 0, orow = 0;        // columns and rows of the grid
    qint64 rocol = 0, rorow = 0;      // the turned grid (and scratch of the fit)
    QString pmode;                    // "p" upright, "l" turned by the grid
    double cw = 0, ch = 0;            // cell
    double plm = 0, plmb = 0, pbm = 0;  // left margin front and back, bottom margin

    // The side list of the last run: per sheet side in output order, the
    // page of each cell (row 1 first, each row from column 1), blank-joined.
    QStringList sides;
};

class ScHost : public imposition::UpsHost {
public:
    // "Fit to" worked out a scale: the window's `scale_x` takes the text and
    // its "%" box is ticked.
    virtual void fitted_scale(const QString& scale_x) {}
};

}  // namespace singlecopy
