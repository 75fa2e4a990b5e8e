#pragma once

// The "Clip" field of a variable-data run: one shape added to the page's
// current path without painting it (ellipses and pie slices, rectangles
// with square or rounded corners, triangles, regular polygons and free
// paths). A following "Set Clip" row makes the path the clipping path.

#include "variable_data/render/render_context.h"

namespace vd::render {

// Adds the shape of the "Clip" row at run.cr to the current path.
void write_var_clip(RenderContext& ctx);

}  // namespace vd::render
