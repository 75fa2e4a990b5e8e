#pragma once

// The writers and mark drawers of the "IMPOSE FOLD && FUSE" tool, and its job
// driver.
//
// - write_pdf: the grid N-up writer; every input page becomes one sheet that
//   repeats it in every cell (fitting, scaling, quarter turns, the mixed
//   block, duplex backs mirrored and flipped, head-to-head rows).
// - write_turn, write_tumble: the work-and-turn and work-and-tumble writers;
//   pages alternate front and back, and each sheet side carries the fronts in
//   one half and their backs mirrored across the centre gap in the other.
// - draw_cut_marks, draw_ac_cut_marks, draw_ar_cut_marks, draw_opa,
//   draw_side_lay: the marks of a cell and of a sheet.
//
// Each writer imposes layout().pdf_in into "<name>_ups.pdf" beside it and
// returns true once the output is written; on a refusal or failure it has
// shown its message through the dialog seam, left no output and returns
// false. Every input page is stored once in the output as a form, however
// many cells place it; a page turned by its /Rotate comes out upright.
//
// The writers run on the GUI thread, on one PDF engine (the driver puts a
// fresh one in Module1::pdfo for every job), and read the job record and
// the layout state only.

#include <QString>
#include <QtGlobal>

#include "imposition/ups_job.h"

namespace pdf {
class PdfEngine;
}

namespace imposition {

class UpsWriter {
public:
    UpsWriter(const UpsJob& job, UpsLayout& layout, UpsHost& host, pdf::PdfEngine& pdf);

    bool write_pdf();
    bool write_turn();
    bool write_tumble();

    // Cut and fold marks of one cell whose lower-left corner is (x, y), by
    // its column and row in its block; the stroke colour stays the cut-mark
    // colour afterwards. Main grid cells are cw by ch; cells of the added
    // column or row block ch by cw.
    void draw_cut_marks(double x, double y, qint64 col, qint64 row);
    void draw_ac_cut_marks(double x, double y, qint64 col, qint64 row);
    void draw_ar_cut_marks(double x, double y, qint64 col, qint64 row);
    // The OPA discs or L marks of the sheet, near its corners.
    void draw_opa();
    // The two side-lay gauges across the sheet's left and right edges.
    void draw_side_lay();

    const UpsJob& job() const { return job_; }
    UpsLayout& layout() { return st_; }

private:
    // Shared by the writers.
    bool begin_output(bool import_flags);
    bool fail_exit(const QString& message);
    bool finish_output(const QString& caption);
    void survey_page(qint64 i, double& w, double& h, qint64& r);
    // Measures every page into the page tables (w, h: the last page's
    // size); refuses a page that differs from its front or from page 1.
    enum class SizeCheck { None, Pairs, AllAsFirst };
    bool survey(SizeCheck check, double& w, double& h);

    // The sheet's page (on the plate when a plate set is chosen).
    void start_sheet();

    // The grid writer's steps of one sheet.
    void grid_sheet_marks();
    // False when a cell's page cannot be drawn.
    bool place_cells(qint64 page, qint64 templ, double pw, double ph);
    bool back_side(qint64 page) const;

    // The duplex writers' steps of one sheet side.
    bool write_duplex(bool turn);
    // False, with the writer's failure exit taken, when a cell's page cannot
    // be imported or drawn.
    bool duplex_side(bool turn, qint64 k, double w, double h);
    bool duplex_cell(bool turn, qint64 cell, const QStringList& fields, double x, double y, qint64 c, qint64 r,
                     double w, double h);

    // Marks and texts of a sheet.
    void job_colour_bar();
    void outline_sheet();
    void registration_targets(double left, double right);
    void job_description(double right_edge, double size, qint64 page, qint64 total);
    void plate_description(qint64 page, qint64 total);
    void set_text_font(double size);
    struct Edges {
        bool left, right, bottom, top;
    };
    struct Folds {
        qint64 height, width;  // fold marks on the left and right edges, on the bottom and top
    };
    Folds folds(bool added_cell) const;
    void cell_marks(double x, double y, double w, double h, Edges edges, Folds folds);
    qint64 fold_count(const QString& text) const;
    bool front() const;

    const UpsJob& job_;
    UpsLayout& st_;
    UpsHost& host_;
    pdf::PdfEngine& pdf_;
    qint64 pages_ = 0;  // pages of the input
};

// The job driver: a fresh PDF engine in Module1::pdfo, the checks of the
// sheet settings, then one writer per file of Module1::files in order (work
// and turn, else work and tumble, else the grid), the summary, the reset of
// the action button and the progress bar, and the last output opened when
// Module1::view_imposed is on. A refusal or a failing file ends the job; the
// outputs of earlier files stay. True when every file was imposed.
bool do_action(const UpsJob& job, UpsLayout& layout, UpsHost& host);

}  // namespace imposition
