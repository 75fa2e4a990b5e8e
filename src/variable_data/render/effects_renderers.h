#pragma once

// The text effect renderers of a variable-data run: "Text Swing" (each
// character jolted at random), "Text Random" (characters scattered over a
// grid), "Text Split" (a line written across the join of the side edges),
// "Text Vertical" (lines as columns) and "Text Para" (a paragraph through the
// formatted-text writer). Each draws the field row at run.cr of the render
// context on the run's PDF object and reports a card's problems as error
// lines; none keeps anything between calls.

#include "variable_data/render/effects_frame.h"
#include "variable_data/render/render_context.h"

namespace vd::render {

void write_var_stext(RenderContext& context);
void write_var_rtext(RenderContext& context);
void write_var_sptext(RenderContext& context);
void write_var_vtext(RenderContext& context);
void write_var_ptext(RenderContext& context, const ParaSettings& settings);

// The paragraph commands written with "(" ... ")" in a paragraph text,
// rewritten into the formatted-text writer's bracketed form; `font` stands
// for an empty font name of "\FT(". Other text is left as it is.
QString rewrite_para_commands(QString text, const QString& font, const std::function<void()>& yield = {});

// Bounds on loops that the row's own values could make endless.
inline constexpr int kMaxGlyphReplacements = 100000;  // missing glyphs replaced in one paragraph
inline constexpr int kMaxCommandRewrites = 100000;    // paragraph commands rewritten in one paragraph

}  // namespace vd::render
