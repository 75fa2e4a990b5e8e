#pragma once

// The mask of a QR Code chosen in the barcode layer rather than by Zint.
//
// Zint scores all eight masks of every QR Code it encodes, which is most of
// the time a small symbol takes. Here the symbol is encoded once with a
// given mask; its data modules are then scored under each of the eight
// masks as Zint scores them, on rows of bits, and the best mask replaces the
// given one in the matrix. The result is the symbol Zint makes when it
// chooses the mask itself, module for module.
//
// Zint's score is the four penalty rules of the QR standard taken on the
// whole matrix with the format information of the mask being scored, the
// version information and the dark module in place:
// - each run of five or more modules of one colour in a row or column,
//   its length less 2;
// - 3 for each 2 x 2 block of one colour, blocks overlapping;
// - 40 for each dark-light-dark-dark-dark-light-dark pattern in a row or
//   column with four light modules before it or after it (counted once when
//   both sides are light; outside the symbol counts as light);
// - 10 for each whole 5 % the dark modules are away from half the symbol.
// The first of the masks with the lowest score is chosen.

struct zint_symbol;

namespace barcode::detail {

// The mask a symbol is encoded with before the choice.
inline constexpr int kQrGivenMask = 0;

// True when the mask of this symbol, set up but not yet encoded, is chosen
// here: a QR Code (not Micro QR, rMQR or UPNQR) with no mask of its own,
// plain data (data mode, no ECI, no structured append), encoded by the Zint
// release whose choice is reproduced here (2.11). Every other symbol keeps
// Zint's own choice.
bool qr_mask_choosable(const zint_symbol* s);

// Asks Zint for kQrGivenMask on a symbol qr_mask_choosable accepts.
void qr_give_mask(zint_symbol* s);

// On a symbol Zint encoded with kQrGivenMask: puts the mask Zint would have
// chosen in its place and returns that mask (0 to 7). -1, the symbol
// untouched, when its matrix is not a QR Code carrying the given mask.
int qr_put_best_mask(zint_symbol* s);

}  // namespace barcode::detail
