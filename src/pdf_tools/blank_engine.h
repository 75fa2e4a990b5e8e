#pragma once

// The engines of the blank-page and blank-PDF tools, without widgets: the
// order of a blank-page output as a plain function of the input's page
// count and the seven setting texts, the writer of one input's copy with its
// blank pages, the writer of a new PDF of blank pages, and the page size of
// a PDF's first page. Settings that no input could take are refused before
// any dialog or output.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "pdf_tools/page_size.h"
#include "pdf_tools/tool_job.h"
#include "platform/pdf/pdf_records.h"

namespace pdf_tools::blanks {

// The seven setting fields of the blank-page window, as typed. A field's
// value is the number at the start of its text (0 when there is none); a
// count adds its whole part of blank pages when it is above 0.
struct BlankSettings {
    QString fblanks;   // before the first page
    QString lblanks;   // at the end
    QString ablanks;   // after each listed page
    QString pg_after;  // the page list of ablanks ("" names every page)
    QString vblanks;   // after each group of vpage pages
    QString vpage;     // the group's size
    QString mblanks;   // up to a multiple of this page count
};

// The refusal of settings no input can take, "" when they may run: a count
// above kMaxPageCount, or pages every N pages with an interval below 1.
QString settings_refusal(const BlankSettings& s);

// The refusal of an input of n pages: a page count that is no multiple of
// the interval, whenever the interval field holds a positive value.
QString interval_refusal(int64_t n, const BlankSettings& s);

// One stretch of the output: input pages first to last (none when first is
// above last), then `blanks` blank pages. `whole` marks the stretch of all
// pages taken at once.
struct Stretch {
    int64_t first = 1;
    int64_t last = 0;
    int64_t blanks = 0;
    bool whole = false;
};

// The output of an input of n pages, stretch by stretch: the blank pages at
// the beginning, the input's pages with blank pages after listed pages or
// after every N pages (the first that is asked for), the blank pages at the
// end and those that make the input's page count up to a multiple.
std::vector<Stretch> blank_plan(int64_t n, const BlankSettings& s);

// The output's page order: each input page by number, 0 for a blank page.
std::vector<int64_t> blank_order(int64_t n, const BlankSettings& s);

// Writes the copy of the input with its blank pages beside it
// ("_blank.pdf"); the blank pages take the shown size of the input's last
// page. Settings that settings_refusal refuses write nothing.
JobOutcome add_blank_pages(pdf::PdfEngine& pdf, const QString& input, const BlankSettings& s,
                           const QStringList& spare, const JobHooks& h);

// ---- Blank PDFs -----------------------------------------------------------------------

struct BlankPdf {
    double width = 0;   // points, two decimals
    double height = 0;
    int64_t pages = 0;
};

// The blank PDF of the fields' texts (lengths in the preferred unit `unit`,
// the number of pages); the refusal, or "" with `b` filled.
QString blank_pdf_size(const QString& width, const QString& height, const QString& count, const QString& unit,
                       BlankPdf& b);

// Writes a new PDF of blank pages to the file.
JobOutcome write_blank_pdf(pdf::PdfEngine& pdf, const QString& target, const BlankPdf& b, const JobHooks& h);

// ---- The page size of a PDF ----------------------------------------------------------

struct FirstPage {
    // The boxes of page 1: media, crop, art, trim and bleed (none for a box
    // the page lacks), and its /Rotate.
    std::optional<pdf::PdfRect> media, crop, art, trim, bleed;
    int64_t orientation = 0;
    // Its shown size; none when neither a crop box nor a media box gives one.
    std::optional<PageSize> size;
};

// Reads page 1 of the file (the engine holds no document afterwards); none,
// with "Unable to read <name>" in the outcome, for a file that is no PDF
// with a page.
std::optional<FirstPage> first_page(pdf::PdfEngine& pdf, const QString& file, JobOutcome& out);

}  // namespace pdf_tools::blanks
