#pragma once

// The earlier text renderer of "Text", "Text Kern" and "Text Fit" rows (and
// of "In Words" rows, drawn as "Text" without a leading): the row's text
// through the field text language, cut into lines at the row's line-break
// marker, wrapped or shrunk to the maximum width, and each line drawn in its
// own saved graphics state by one of three ways:
//
// - a fill spec beginning "Linear": the characters as a clipping path, the
//   gradient's shadings painted through it;
// - plain "Text" and "In Words" lines: in runs, with the inline codes "$fn",
//   "$fs", "$ft", "$df", "$cc" and "$dc";
// - every other line ("Text Kern", "Text Fit", random colours, a size step):
//   one character at a time.
//
// It differs from the current text renderer in what it reads and how: the
// opacities are the Color cell's numbers divided by 100 (an empty one is 0),
// the running font size carries from line to line, "$df" returns to the
// line's own font, empty segments between codes are written, and the
// decimal alignment puts the first "." on the anchor.
//
// It draws on the render context's PDF object, reads the row at run.cr, and
// reports through the run's error lines.

#include "variable_data/render/render_context.h"

namespace earlier {

void write_var_text1(vd::render::RenderContext& ctx);

}  // namespace earlier
