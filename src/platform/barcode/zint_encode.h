#pragma once

// The one way the barcode layer hands a text to Zint and reads what comes
// back, shared by the generator and the encoded symbols: a symbol set up
// for a key (its symbology, options and the input mode its text is read
// in), encoded, its result read, its vector output taken.

#include <vector>

#include "platform/barcode/barcode_generator.h"
#include "platform/barcode/symbol.h"

struct zint_symbol;
struct zint_vector;

namespace barcode::detail {

// Zint's input mode for the text of a symbology: Unicode (the text's
// characters, converted by Zint) for Code 128, data (the text's UTF-8 bytes
// as they are) for every other symbol.
int input_mode(int symbology);

// Sets up a symbol as ZBarcode_Create makes it for an encoding of the key:
// its symbology, the options the key sets and the input mode.
void set_up(zint_symbol* s, const SymbolKey& key);
// Encodes the key's text on a symbol set up for it and, when `vector` and
// the text is encoded, builds the vector output. Zint's result code, a
// refused vector output counting as the result.
int encode(zint_symbol* s, const SymbolKey& key, bool vector);
// What an encoding with result rc gives: the result, Zint's message when
// it is not 0, and after a successful one the size and human-readable text.
void read_outcome(const zint_symbol* s, int rc, Outcome& out);

void read_rects(const zint_vector* v, std::vector<VectorRect>& out);
void read_strings(const zint_vector* v, std::vector<VectorString>& out);

}  // namespace barcode::detail
