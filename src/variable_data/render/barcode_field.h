#pragma once

// The barcode fields of a variable-data run ("Code 128", "EAN 13", "UPC A",
// "Code 39", "Code i25", "QR Code", "Data Matrix", "PDF 417"): the row's
// text encoded by Zint and its bars drawn as vectors, scaled to the row's
// width and height, placed, aligned and turned, over an optional background
// box, with the row's bar colour, opacity and overprint and the
// human-readable text under the symbol.

#include <cstdint>

#include "platform/barcode/symbol.h"
#include "variable_data/render/render_context.h"

namespace vd::render {

// Draws the barcode row at run.cr with the Zint symbology number of its
// field type (20, 13, 34, 8, 3, 58, 71, 55). A text the encoder refuses
// becomes one error line and nothing is drawn.
void write_var_barcode(RenderContext& ctx, std::int64_t symbology);

// The text a barcode row of that symbology encodes: its Text cell filled
// from the record, "|" a line feed for QR Code and Data Matrix, then its
// calls evaluated.
QString barcode_text(vd::language::FieldLanguage& language, const QString& cell, const QString& record,
                     std::int64_t symbology);
// The encoding a row asks for: the symbology, the options its Leading cell
// sets (Data Matrix square sizes, the QR error-correction level) and the text.
barcode::SymbolKey barcode_key(std::int64_t symbology, const QString& leading, const QString& text);

// The symbology number of a barcode field type name (letter case ignored),
// or 0 when the name is no barcode type.
std::int64_t barcode_symbology(QStringView type);

}  // namespace vd::render
