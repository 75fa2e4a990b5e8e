#pragma once
// Placeholder: the PDF layer's engine is being written.
#include "platform/pdf/pdf_records.h"
namespace pdf {
class PdfEngine {
public:
    PdfEngine() = default;
};
}  // namespace pdf
