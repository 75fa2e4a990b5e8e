#pragma once

// The earlier PDF-field renderer of "PDF" rows: a page of a PDF file that
// stands beside the job's first template (a plain name; a path counts as a
// missing file), named through the field text language with an optional
// "(page)", placed at the row's anchor, size, rotation and alignment, once or
// as a row of copies. A missing file, or a page that cannot be imported or
// has no size, writes one line to the run's error lines and draws nothing.
// It places exactly as the current "PDF" field does, which it draws with:
// one form object per file and page in each output document.

#include "variable_data/render/render_context.h"

namespace earlier {

void write_var_cpdf(vd::render::RenderContext& ctx);

}  // namespace earlier
