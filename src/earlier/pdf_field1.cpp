/*
 * Hands the row's context unchanged to the current "PDF" renderer.
 */
#include "earlier/pdf_field1.h"

#include "variable_data/render/pdf_field.h"

namespace earlier {

void write_var_cpdf(vd::render::RenderContext& ctx) { vd::render::write_var_pdf(ctx); }

}  // namespace earlier
