#pragma once

// A reference shaper for the tests: how Pango (over FreeType and HarfBuzz,
// with its own bidirectional layout and line breaking) draws a text in a
// font family and size, as the PDF layer shapes it: kerning, ligatures and
// contextual alternates off, no fallback to other fonts.

#include <QString>

#include <cstdint>
#include <vector>

namespace testsupport {

// The direction of the text's paragraphs: the reference's own guess, or one
// given.
enum class ReferenceDirection { Own, LeftToRight, RightToLeft };

// The glyph ids of each line of the text laid out in the family at `size`
// points, from left to right, the lines from the first (a width of 0 or
// less: no wrapping); a character the font has no glyph for is 0, one that
// draws nothing is left out, and so is a dotted circle the reference puts
// under a mark with nothing to stand on (the PDF layer draws none).
std::vector<std::vector<std::uint32_t>> reference_lines(const QString& family, double size, const QString& text,
                                                        double width = 0,
                                                        ReferenceDirection direction = ReferenceDirection::Own);
// The glyphs of the text as one line.
std::vector<std::uint32_t> reference_glyphs(const QString& family, double size, const QString& text,
                                            ReferenceDirection direction = ReferenceDirection::Own);

}  // namespace testsupport
