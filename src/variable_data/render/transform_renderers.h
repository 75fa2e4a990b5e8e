#pragma once

// The transformed and clipped text renderers of a variable-data run:
// "Text Clip" (its lines become the clipping path of the later rows of the
// card), "Text Fill" (a rectangle filled with the text, repeated), "Text
// Repeat" (the text repeated over a width on a number of lines) and "Text
// Transform" (lines under a tilt, slant and height matrix, with plain,
// spot, random or gradient colours and inline font and colour codes). Each
// draws the field row at run.cr of the render context on the run's PDF
// object; none keeps anything between calls.

#include "variable_data/render/effects_frame.h"
#include "variable_data/render/render_context.h"

namespace vd::render {

void write_var_textclip(RenderContext& context);
void write_var_textfill(RenderContext& context);
void write_var_textrepeat(RenderContext& context);
void write_var_text_transform(RenderContext& context);

// Copies of the text and rows or lines that one "Text Fill" or "Text
// Repeat" row may write; a row that asks for more writes up to the bound and
// reports it.
inline constexpr std::int64_t kMaxRepeatCopies = 10000;
inline constexpr std::int64_t kMaxRepeatRows = 10000;

}  // namespace vd::render
