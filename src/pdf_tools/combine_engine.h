#pragma once

// The combine engine: the operations of the combine window on a list of
// PDFs, without widgets. Each takes the input paths in list order and the
// option values that the window read from its controls, works on the PDF
// engine it is given (the window passes the shared PDF object) and returns
// its outcome (tool_job.h). The operations check every input (opened, pages
// counted) and every output (never one of the inputs) before they begin an
// output, and close their import files on every exit.

#include <QString>
#include <QStringList>

#include "pdf_tools/tool_job.h"

namespace pdf_tools::combine {

// The operation codes of the job driver (the window's `choice`); 5 is not
// used.
enum Choice : int {
    Concatenate = 0,   // no operation box: do_combine
    Interleave = 1,    // odd_even: do_int
    EachWithLast = 2,  // last_pdf: do_last_pdf
    Insert = 3,        // last_insert: do_insert_replace("i")
    Replace = 4,       // last_replace: do_insert_replace("r")
    JoinSide = 6,      // a side box: do_join
    JoinPages = 7,     // join_hor or join_ver: do_attach
    Place = 8,         // place: do_place
};

enum class Side { Left, Right, Top, Bottom };

// The option values the operations read, as the window's controls hold them
// (texts are read by the operations' own rules).
struct Options {
    // Concatenation: add_blank and multiples (a multiple above the page
    // count bound of tool_job.h is refused).
    bool add_blank = false;
    QString multiples;
    // Inserting and replacing: after and replace_page.
    QString after;
    QString replace_page;
    // Joining the last PDF on a side: the ticked side box.
    Side side = Side::Left;
    // Joining pages: join_hor (true) or join_ver, gx, alternate, reverse.
    bool horizontal = true;
    QString gx;
    bool alternate = false;
    bool reverse = false;
    // Placing: plx, ply, align, top_bottom, scale_factor and pages.
    QString plx;
    QString ply;
    QString align = QStringLiteral("Left Bottom");
    QString top_bottom = QStringLiteral("as Foreground");
    QString scale_factor = QStringLiteral("100");
    QString pages;
    // The preferred unit of the lengths gx, plx and ply.
    QString unit = QStringLiteral("mm");
};

// The operations. `mode` of insert_replace: "i" inserts, anything else
// replaces.
JobOutcome concatenate(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h);
JobOutcome interleave(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h);
JobOutcome each_with_last(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h);
JobOutcome insert_replace(pdf::PdfEngine& pdf, const QStringList& inputs, const QString& mode,
                          const Options& o, const JobHooks& h);
JobOutcome join_side(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h);
JobOutcome join_pages(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h);
JobOutcome place(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h);

// The earlier placement: page 1 of the last PDF on every page of each other
// PDF, positioned from the placed page's size and aligned by the target
// page's. Nothing in the program calls it; it checks nothing and reports
// nothing, as it always did.
JobOutcome place_old(pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o, const JobHooks& h);

// The operation of a code.
JobOutcome run(int choice, pdf::PdfEngine& pdf, const QStringList& inputs, const Options& o,
               const JobHooks& h);

// The job driver's check of the list: the option's refusal message when the
// list holds too few files for the operation, "" when it may run.
QString refusal(int choice, qsizetype rows);
// The job driver's messages: on success (rows: the list's row count; the
// output's file name), and on failure.
QString success_message(int choice, qsizetype rows, const QString& output_name);
QString failure_message(int choice);

// The output name suffix of a side.
QString side_suffix(Side side);

}  // namespace pdf_tools::combine
