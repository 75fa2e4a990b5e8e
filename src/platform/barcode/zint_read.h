#pragma once

// Reading Zint's vector output into the barcode layer's records (shared by
// the generator and the encoded symbols).

#include <vector>

#include "platform/barcode/barcode_generator.h"

struct zint_vector;

namespace barcode::detail {

void read_rects(const zint_vector* v, std::vector<VectorRect>& out);
void read_strings(const zint_vector* v, std::vector<VectorString>& out);

}  // namespace barcode::detail
