#include "pdf_tools/page_size.h"

#include <utility>

#include "platform/pdf/pdf_engine.h"

namespace pdf_tools {

bool quarter_turn(int64_t orientation) { return orientation % 90 == 0 && orientation % 180 != 0; }

PageSize page_size(const std::optional<pdf::PdfRect>& crop,
                   const std::optional<pdf::PdfRect>& media, int64_t orientation) {
    PageSize s;
    if (crop) s = {crop->Right - crop->Left, crop->Top - crop->Bottom};
    // Only the width decides: a crop box 1 point wide or more is used
    // whatever its height.
    if (s.width < 1) {
        if (media) s = {media->Right - media->Left, media->Top - media->Bottom};
        else s = default_page_size;
    }
    if (quarter_turn(orientation)) std::swap(s.width, s.height);
    return s;
}

PageSize import_page_size(pdf::PdfEngine& pdf, int64_t page) {
    const std::optional<pdf::PdfRect> media = pdf.GetInBBox(page, 4);
    const std::optional<pdf::PdfRect> crop = pdf.GetInBBox(page, 2);
    return page_size(crop, media, pdf.GetInOrientation(page));
}

PageSize upright_template_size(pdf::PdfEngine& pdf, int64_t tmpl, int64_t orientation) {
    PageSize s{pdf.GetTemplWidth(tmpl), pdf.GetTemplHeight(tmpl)};
    if (quarter_turn(orientation)) std::swap(s.width, s.height);
    return s;
}

}  // namespace pdf_tools
