#pragma once

// The page size rule that every PDF tool applies to a page of an import
// file: the crop box (what of it lies inside the media box), or the media
// box when the crop box is missing or narrower than 1 point, with width and
// height exchanged for a page shown turned a quarter. Also the upright size
// of a template by the same turn.

#include <cstdint>
#include <optional>

#include "platform/pdf/pdf_records.h"
#include "shared/pdf_helpers.h"

namespace pdf {
class PdfEngine;
}

namespace pdf_tools {

using PageSize = Module1::ShownSize;

// The size a page without a usable crop or media box is given: the default
// media box of PDF (US Letter), as the PDF layer gives such a page on import.
inline constexpr PageSize default_page_size{612, 792};

// The rule on the boxes and orientation of one page (Module1::shown_page_size;
// a page without either box gets the default size).
PageSize page_size(const std::optional<pdf::PdfRect>& crop,
                   const std::optional<pdf::PdfRect>& media, int64_t orientation);

// The rule on page p of the current import file: its media box, its crop box
// and its orientation are asked in that order.
PageSize import_page_size(pdf::PdfEngine& pdf, int64_t page);

// The upright size of a template: its width and height, exchanged when the
// page it was made of is quarter-turned (its orientation).
PageSize upright_template_size(pdf::PdfEngine& pdf, int64_t tmpl, int64_t orientation);

}  // namespace pdf_tools
