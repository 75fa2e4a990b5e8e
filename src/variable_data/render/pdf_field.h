#pragma once

// The "PDF" and "PDF Function" fields of a variable-data run: a page of
// another PDF file placed on the card, scaled, turned about its anchor,
// aligned and repeated. A "PDF" row names its file and page through the
// field text language at every card; a "PDF Function" row places a page
// the run imported once, before the first card. Each page is one form
// object in the output document however often it is placed.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "variable_data/render/render_context.h"

namespace vd::render {

// The pages of the "PDF Function" rows, one entry per distinct Text cell as
// typed (letter case ignored), entries at one index belonging together.
struct PdfFunctionPages {
    QStringList m_cpdfn;               // the Text cell as typed
    QStringList m_cpdf;                // its file name (before the first "(")
    std::vector<std::int64_t> m_cpdfp; // its page number, 1 when not above 0
    QStringList cpdf_file;             // the file beside the first template
    std::vector<std::int64_t> cpdf_handle;
    std::vector<std::int64_t> cpdf_template;
    std::vector<double> cpdf_width, cpdf_height;  // page size, swapped for a quarter turn
    std::vector<std::int64_t> cpdf_rot;

    void clear() { *this = PdfFunctionPages{}; }
    // The index of the Text cell (letter case ignored), -1 when absent.
    qsizetype find(const QString& text) const;
};

// Before the first card: imports one page for every distinct Text cell of
// the field table's "PDF Function" rows (with or without the header prefix
// "H_"). False when a file is missing or does not give its page; *problem
// then holds the line for the error file ("PDF <name> not found").
bool prepare_pdf_functions(RenderContext& ctx, PdfFunctionPages& pages, QString* problem);

// The file name and page number a "PDF" row's filled text names: the name
// before the first "(", the whole part of the number between it and the
// following ")" (missing, empty or 0 give 1).
struct PdfReference {
    QString name;
    std::int64_t page = 1;
};
PdfReference pdf_reference(const QString& ref);

// The "PDF" row at run.cr. A page the file lacks (or a file that is no
// PDF) is reported as not found, a page of the file that cannot be carried
// into the output or placed as cannot be read.
// The page is taken from the run's reading of the file where the run
// shares one (ctx.shared_import), else read here.
void write_var_pdf(RenderContext& ctx);
// The "PDF Function" row at run.cr.
void write_var_fpdf(RenderContext& ctx, const PdfFunctionPages& pages);

// The error line of card `card` for page `page` of the PDF file `name` (a
// file that is there) that cannot be read or placed.
QString unreadable_page_line(std::int64_t card, const QString& name, std::int64_t page);

// The page size by the size rule: the crop box, or the media box when the
// crop box is missing or narrower than 1 point, swapped for a rotation of
// 90, -90, 270 or -270. Reads the boxes of the page last imported from the
// current import file.
void imported_page_size(pdf::PdfEngine& pdf, std::int64_t page, double& width, double& height);

}  // namespace vd::render
