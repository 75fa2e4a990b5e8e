#pragma once

// The "Line" and "Tick" fields: a straight line, solid or dashed, lengthened
// to fit the row's label text; and a mark in a box (a cross, a filled
// rectangle, a filled disc or a check mark). Both are placed, turned and
// aligned at the row's point, stroked or filled with process, spot or random
// colours with opacity and overprint, once or as a row of copies; with a
// gradient fill every copy is a band or box filled with the gradient instead.

#include "variable_data/render/render_context.h"

namespace vd::render {

// The "Line" row at run.cr on the current page.
void write_var_line(RenderContext& ctx);
// The "Tick" row at run.cr on the current page.
void write_var_tick(RenderContext& ctx);

}  // namespace vd::render
