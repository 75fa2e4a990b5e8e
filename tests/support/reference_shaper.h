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
// A cluster of a line as the reference shapes it: the characters it draws
// together (their place in the text, in UTF-16 units) and its glyphs in
// drawing order.
struct ReferenceCluster {
    qsizetype start = 0, size = 0;
    std::vector<std::uint32_t> glyphs;
    std::size_t place = 0;  // its place among the clusters from the left of the line
};
// The clusters of the text as one line that draw something, in the order of
// their text (the order a reader reads them).
std::vector<ReferenceCluster> reference_clusters(const QString& family, double size, const QString& text,
                                                 ReferenceDirection direction = ReferenceDirection::Own);

// The characters of the text as one line from left to right as the
// reference lays it out, each cluster's characters as written, those of a
// right-to-left run in their mirrored forms (a bracket): the text a font of
// one glyph a character shows in that order.
QString reference_visual_text(const QString& family, double size, const QString& text,
                              ReferenceDirection direction = ReferenceDirection::Own);

// The glyphs of the text as one line.
std::vector<std::uint32_t> reference_glyphs(const QString& family, double size, const QString& text,
                                            ReferenceDirection direction = ReferenceDirection::Own);

}  // namespace testsupport
