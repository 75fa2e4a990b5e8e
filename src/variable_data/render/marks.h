#pragma once

// Printer marks of a variable-data run: the "OPA", "L MARK", "TOYO" and
// "VERTEX" fields, and the cross-hairs and cut marks the run draws around
// laid-out cards. Fixed CMYK colours, filled shapes and stroked lines on
// the current page; no graphics state is saved.

#include <QString>

#include <cstdint>

#include "variable_data/render/render_context.h"

namespace vd::render {

// The layout values of the settings snapshot a "VERTEX" row reads.
struct VertexLayout {
    bool m_layout = false;  // cards laid out on sheets
    QString m_sheetx, m_sheety;  // sheet size, preferred unit
    QString m_printx, m_printy;  // print area, preferred unit
};

// The row at run.cr.
void draw_opa(RenderContext& ctx);
void draw_lmark(RenderContext& ctx);
void draw_toyo(RenderContext& ctx);
void draw_vertex(RenderContext& ctx, const VertexLayout& layout);

// A plus sign centred on (x, y), bars width and height long, stroked with
// the stroke colour and line width in force. Points.
void cross_hair(RenderContext& ctx, double x, double y, double width, double height);

// The corner cut marks of the card box at (x, y) of width by height (bleed
// included), the trim lines bleed inside it, each mark length long and
// offset from the box. column and row (from 1) say which sides are outer
// edges of the grid (run.m_cols, run.m_rows); 0 makes every side of that
// direction outer. One stroke for all marks drawn.
void cut_marks(RenderContext& ctx, double x, double y, double width, double height, double bleed,
               double offset, double length, std::int64_t column, std::int64_t row);

}  // namespace vd::render
