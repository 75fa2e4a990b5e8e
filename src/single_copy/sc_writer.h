#pragma once

// The writer and mark drawers of the "IMPOSE" tool (single copy), and its
// job driver.
//
// - write_pdf: imposes layout().pdf_in: one copy of every page laid onto
//   sheets in the page order of the job (repeat modes, duplex with mirrored
//   backs, cut and stack), each sheet side with its furniture (plate, job
//   colour bar, outline, division lines, registration targets, colour strip,
//   side lay, job description), the pages in their cells (turned, flipped,
//   clipped to their outer bleed), the cut marks of every cell, the OPA or L
//   marks, and the plate description with its colour patches. The output is
//   "<name>_single.pdf" beside the input, or with pages per stack the folder
//   "Variable Pages from <name>" with one "<name>_<n>.pdf" per stack, written
//   under a hidden name beside it (files::StagedFolder): it replaces an
//   existing folder of that name only once every stack is written, and the
//   old one is deleted after that (files::put_folder_in_place); an old one
//   that could not be deleted stops the job before anything is written.
// - draw_cut_marks, draw_side_lay, draw_opa: the marks of a cell and of a
//   sheet side.
//
// write_pdf returns true once the output is written and closed; after a
// refusal or a failure it has shown its message (or had its question
// answered "No"), left no output file and returns false. Every input page
// is stored once in each output, however many cells place it.
//
// The writer runs on the GUI thread on the PDF engine it is given, and
// reads the job record and the layout state only.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

#include "single_copy/sc_job.h"

namespace files {
class StagedFolder;
class SyncedFolder;
}

namespace pdf {
class PdfEngine;
}

namespace singlecopy {

class ScWriter {
public:
    ScWriter(const ScJob& job, ScLayout& layout, ScHost& host, pdf::PdfEngine& pdf);
    ~ScWriter();

    bool write_pdf();

    // The cut, fold and spine marks of the cell whose lower-left corner is
    // (x, y), in column i (1 leftmost) and row j (1 the first row the walk
    // fills: the bottom one, or the top one with "Top Down"); the stroke
    // colour stays the cut-mark colour.
    void draw_cut_marks(double x, double y, qint64 i, qint64 j);
    // The two side-lay gauges across the sheet's side edges, in the
    // registration colour.
    void draw_side_lay();
    // The OPA circles and L marks near the sheet's corners.
    void draw_opa();

    const ScJob& job() const { return job_; }
    ScLayout& layout() { return st_; }

private:
    bool name_output();
    bool read_pages();
    bool order_pages();
    // False, after the failure exit, when a page of the side cannot be
    // imported or drawn.
    bool draw_side(qint64 side, qint64 sides);
    void furniture(qint64 side, qint64 sides);
    void job_description(qint64 side, qint64 sides);
    bool place_cells(qint64 side, const QStringList& cells);
    // False when the page cannot be imported or drawn.
    bool place_page(qint64 page, qint64 side, qint64 col, qint64 row, double x, double y);
    void plate_description(qint64 side, qint64 sides);
    bool split_stack(qint64 side);
    bool finish();
    // Gives the folder of the stacks its name, in place of an old one.
    bool put_stacks_in_place();
    bool fail(const QString& message);
    bool write_failed(const QString& message = {});
    bool front_layout(qint64 side) const;

    ScJob job_;
    ScLayout& st_;
    ScHost& host_;
    pdf::PdfEngine& pdf_;
    qint64 page_total_ = 0;     // pages of the input, and the blank or repeated entries
    qint64 page_total_in_ = 0;  // pages of the input
    double page_w_ = 0, page_h_ = 0;  // the size every page is placed at
    qint64 stack_sides_ = 0;    // sides per stack; 0 in single-file mode
    qint64 stack_files_ = 0;    // stack files the job writes
    QStringList written_;       // the stack files closed so far
    // The new stack folder, under a hidden name until every stack is
    // written, its files synced together; and whether it replaces a folder.
    std::unique_ptr<files::StagedFolder> stacks_;
    std::unique_ptr<files::SyncedFolder> synced_;
    bool replacing_ = false;
};

// The folder of the stack files of an input: "Variable Pages from " and the
// input's name without its extension, beside the input.
QString stack_folder(const QString& input);

// The job driver: the checks of the sheet settings, then one writer per
// file of Module1::files in order, the closing message for the last file
// when it was imposed, the reset of the action button and the progress bar
// after every file (interactive run mode), and the last output opened when
// Module1::view_imposed is on. A file the writer refuses does not stop the
// job. The number of files imposed.
qint64 do_action(const ScJob& job, ScLayout& layout, ScHost& host, pdf::PdfEngine& pdf);

}  // namespace singlecopy
