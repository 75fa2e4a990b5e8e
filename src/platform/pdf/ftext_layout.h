#pragma once

// Layout of formatted text (WriteFTextEx): commands, line breaks, wrapping,
// alignment and justification, turned into positioned glyph runs that the
// engine writes. Pure layout: it writes nothing itself.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/pdf/font_engine.h"

namespace pdf {

struct FTextStart {
    QString family;                      // the engine's current font
    int64_t style = 0;
    double size = 12;
    std::array<double, 4> fill{0, 0, 0, 1};  // current fill colour (CMYK); runs carry
                                             // a colour only once \FC changes it
};

// One run of glyphs with one font, size and colour on one line.
struct FTextRun {
    int64_t face = -1;
    QString family;
    int64_t style = 0;
    double size = 0;
    double x = 0, y = 0;                 // pen start of the run, baseline, user space
    ShapedText glyphs;
    double char_spacing = 0;             // points after every glyph (\CS)
    // Extra points after each space glyph (justification); applied by the
    // writer as TJ adjustments.
    double word_spacing = 0;
    std::vector<bool> is_space;          // parallel to glyphs.glyphs
    std::optional<std::array<double, 4>> fill;  // set when \FC changed it
    bool underline = false, strikeout = false;
    bool double_underline = false;       // from the font's style flags (\FT)
    // Advance of the run in points: for every glyph advance * size / 1000 +
    // char_spacing, plus word_spacing after each space glyph. The next run
    // of the line starts at x + width.
    double width = 0;
};

struct FTextLayout {
    std::vector<FTextRun> runs;
};

FTextLayout layout_ftext(FontEngine& fonts, double x, double y, double width, double height,
                         int align, const QString& text, const FTextStart& start);

}  // namespace pdf
