#pragma once

// The "Rectangle" and "Circle" fields: a rectangle with rounded corners whose
// outline may leave one side open, and a full ellipse, widened to fit the
// row's label text, filled and outlined with process, spot or random colours
// or filled with a linear or radial gradient, with opacity and overprint,
// once or as a row of copies. The label is measured, never drawn.

#include "variable_data/render/render_context.h"

namespace vd::render {

// The "Rectangle" row at run.cr on the current page.
void write_var_rect(RenderContext& ctx);
// The "Circle" row at run.cr on the current page.
void write_var_circle(RenderContext& ctx);

// The gradient fill of one copy of a rectangle (centred false: painted from
// its lower-left corner) or an ellipse (centred true), with the copy's
// anchor point; the graphics state is saved around it by the caller.
void paint_shape_gradient(RenderContext& ctx, const vd::editor::GradientSpec& grad, double x,
                          double y, double w, double h, bool centred);

}  // namespace vd::render
