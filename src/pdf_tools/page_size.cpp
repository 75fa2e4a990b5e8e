/*
 * Turns the boxes and orientation of a page, or the measures of a template, into an upright size,
 * leaving the rule on the boxes to Module1 and adding only the fallback size.
 */
#include "pdf_tools/page_size.h"

#include <utility>

#include "platform/pdf/pdf_engine.h"
#include "shared/pdf_helpers.h"

namespace pdf_tools {

PageSize page_size(const std::optional<pdf::PdfRect>& crop,
                   const std::optional<pdf::PdfRect>& media, int64_t orientation) {
    if (const auto s = Module1::shown_page_size(crop, media, orientation)) return *s;
    PageSize s = default_page_size;
    // The default is stated unturned, so the fallback is exchanged here: a quarter-turned page
    // without usable boxes gets 792 x 612.
    if (Module1::quarter_turn(orientation)) std::swap(s.width, s.height);
    return s;
}

PageSize import_page_size(pdf::PdfEngine& pdf, int64_t page) {
    const std::optional<pdf::PdfRect> media = pdf.GetInBBox(page, 4);
    const std::optional<pdf::PdfRect> crop = pdf.GetInBBox(page, 2);
    return page_size(crop, media, pdf.GetInOrientation(page));
}

PageSize upright_template_size(pdf::PdfEngine& pdf, int64_t tmpl, int64_t orientation) {
    PageSize s{pdf.GetTemplWidth(tmpl), pdf.GetTemplHeight(tmpl)};
    if (Module1::quarter_turn(orientation)) std::swap(s.width, s.height);
    return s;
}

}  // namespace pdf_tools
