#pragma once

// The PDF information engine: the analysis of one PDF (its page count, every
// page's shown size and rotation, its five page boxes, the smallest and
// largest sizes, whether sizes or rotations differ from page 1's) as a plain
// record, and the two views built from it in a unit: the page size report
// and the rows of the page box table. The analysis reads the file through
// the PDF engine and writes nothing.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

#include "pdf_tools/tool_job.h"
#include "platform/pdf/pdf_records.h"

namespace pdf {
class PdfEngine;
}

namespace pdf_tools::info {

// The five boxes of one page; a box the page lacks holds no rectangle.
struct PageBoxes {
    std::optional<pdf::PdfRect> media, crop, art, trim, bleed;
};

// One analysed PDF. Page n is entry n - 1 of each list. Sizes are in points
// and shown sizes: the page size rule applied, so a page turned a quarter
// has its width and height exchanged.
struct Analysis {
    int64_t page_count = 0;
    std::vector<double> widths, heights;
    std::vector<int64_t> rotations;  // /Rotate as the PDF states it
    std::vector<PageBoxes> boxes;
    // Over all pages, each on its own: the largest width and the largest
    // height may come from different pages.
    double min_wd = 0, max_wd = 0, min_ht = 0, max_ht = 0;
    bool diff_size = false;  // some page's shown width or height differs from page 1's
    bool diff_rot = false;   // some page's rotation differs from page 1's
};

// The import flags of the analysis: everything imported, as pages.
inline constexpr uint32_t kAnalysisImportFlags = 0x8FFFFFFEu;

// Analyses the file on the engine: every page's boxes and rotation read in
// one walk down its page tree (a yield after each page taken in), the engine
// left with no document and no import file. A file that is no readable PDF
// with a sound page tree (the rule of tool_job.h) gives nothing, with
// "Unable to read <name>" in the outcome.
std::optional<Analysis> analyze(pdf::PdfEngine& pdf, const QString& file, JobOutcome& out,
                                const JobHooks& hooks = {});

// True when the report lists every page: sizes or rotations differ.
bool mixed(const Analysis& a);

// The page size report in the unit ("mm", "in", "cm" or "pt"): lengths with
// three decimals, lines ended by CR. Uniform: the size and rotation, an
// empty line and the page count. Mixed: the smallest and largest size, the
// count (and a note of differing orientations), then one line per page.
// Empty for an analysis without pages.
QString page_size_report(const Analysis& a, QStringView unit);

// The box names of the table's first column, in row order within a page.
const QStringList& box_names();

// The rows of the page box table (six cells each: box, page, left, bottom,
// width, height, lengths in the unit with two decimals) for the page the
// page field names, or for every page when it is empty; every page's rows
// are followed by an empty row (six empty cells). A page number outside 1
// to the count gives no rows.
std::vector<QStringList> box_rows(const Analysis& a, const QString& page_field, QStringView unit);

}  // namespace pdf_tools::info
