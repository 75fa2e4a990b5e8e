#pragma once

// The page tool's engine: the operations of the page window on one input
// PDF, without widgets. The page orders, the split plans and the sorting of
// black-and-white pages are plain functions of the page count and the option
// texts; the writers take the input path, the option values the window read
// from its controls and the engine they are given (the window passes the
// shared PDF object), and return their outcome (tool_job.h).
//
// Every check runs before anything is written or deleted: a refused page
// order or split text leaves every file and folder as it was. An
// input that is no PDF with a page fails with no message of its own (the
// window names the input in its failure message).

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "pdf_tools/page_size.h"
#include "pdf_tools/tool_job.h"

namespace pdf_tools::pages {

// ---- Selecting and reordering pages --------------------------------------------

// The selecting operations by their codes: "s" the listed pages, "e" even,
// "o" odd, "r" reversed, "i" interleaved, "d" the listed pages deleted, "c"
// calendar order.

// The option values the selecting operations read.
struct SelectOptions {
    QString ex_pages;     // the page list ("s", "d")
    bool back = false;    // "Include Back" ("s")
    bool last_page = false;  // "Last Page" ("i")
    QString inter_pages;  // the number of sections ("i", "c")
};

// The pages of the output in output order, or the refusal that stops the
// operation ("Invalid page numbers.", "Insufficient number of pages.",
// "Sectons should be 1 or 2").
struct PageOrder {
    std::vector<int64_t> pages;
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// The output's pages for a code on an input of n pages. Pages below 1 or
// above n, and an output with no page, are "Invalid page numbers.".
PageOrder page_order(const QString& code, int64_t n, const SelectOptions& o);

// The output name's ending and the action button's caption while working.
QString output_suffix(const QString& code);
QString working_caption(const QString& code);

// Writes the output of a selecting operation beside the input. `spare`: the
// files no output may replace (the run's inputs).
JobOutcome select_pages(pdf::PdfEngine& pdf, const QString& input, const QString& code,
                        const SelectOptions& o, const QStringList& spare, const JobHooks& h);

// ---- Splitting a PDF into files ------------------------------------------------------

enum class SplitForm { PageCount, RangeList, Sections, Orientation };

// The form of a split text: "P..." orientation, "s..." sections,
// a text with "," a range list, anything else a page count.
SplitForm split_form(const QString& spec);

// One output file of a split: its label (the file is the input's base name,
// "_", the label and ".pdf") and its pages in order.
struct SplitFile {
    QString label;
    std::vector<int64_t> pages;
    // The first progress value of the file (the bar's maximum is the last).
    int64_t first_step = 0;
    int64_t last_step = 0;
};

struct SplitPlan {
    SplitForm form = SplitForm::PageCount;
    std::vector<SplitFile> files;
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// The plan of a split of n pages. `shapes` gives each page's shown size
// (the orientation form only; page p at index p - 1).
SplitPlan split_plan(const QString& spec, int64_t n, const std::vector<PageSize>& shapes = {});

// The folder of a split beside the input: "Pages from " and the base name.
QString split_folder(const QString& input);

// Splits the input into the files of its plan in a new folder beside it
// (made as the operator's own new folder is, under the umask). An existing
// folder of that name is replaced, when the operator agrees, only after
// every file has been written (into a hidden folder that then takes its
// name, files::StagedFolder), and deleted only once the new one has the
// name (files::put_folder_in_place). An old folder that could not be
// deleted stops the split before anything is written, with the message of
// the item that stops it ("Aborting process. Unable to delete " + its
// name) and "Unable to delete " + the folder's full path; should its
// deletion still fail at the end, the split is done and the hidden name it
// was left under is reported. The folder replaced keeps its access: the
// new one has its mode, group and ACL, and the new files those its files
// all had. What killed splits of the same input left beside it is cleared
// as files::StagedFolder and files::put_folder_in_place say.
JobOutcome split_pages(pdf::PdfEngine& pdf, const QString& input, const QString& spec,
                       const QStringList& spare, const JobHooks& h);

// ---- Separating black-and-white and colour pages -----------------------------------

// Whether a rendered page is black and white: grey within 4 levels (the
// spread of pure black ink as it renders). A page that gave no picture is
// colour.
bool black_and_white(const QImage& picture);

struct Separation {
    std::vector<int64_t> black;
    std::vector<int64_t> colour;
};

// Which pages go to which output, from the colour of every page (page p at
// index p - 1). With `back` a page and its back (1 with 2, 3 with 4 ...) go
// together: to the black output only when both are black and white.
Separation separation_plan(const std::vector<bool>& colour, bool back);

// Writes "_Black.pdf" and "_Color.pdf" beside the input. Every page is
// rendered once, only to be judged, on engines of their own on worker
// threads (the engine given writes the outputs); both outputs are whole
// copies of the input's pages. The bar counts the pages judged.
JobOutcome separate(pdf::PdfEngine& pdf, const QString& input, bool back, const QStringList& spare,
                    const JobHooks& h);

}  // namespace pdf_tools::pages
