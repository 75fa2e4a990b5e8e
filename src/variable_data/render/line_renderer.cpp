#include "variable_data/render/line_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "shared/units.h"
#include "variable_data/render/gradient.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

namespace {

enum class Kind { Line, Tick };

// The gradient band of one copy: a length x thickness box at the copy's
// point, turned and aligned, clipped and filled with the gradient.
void gradient_band(RenderContext& ctx, const vd::editor::GradientSpec& grad, Kind kind, double x,
                   double y, double length, double thickness)
{
    pdf::PdfEngine& p = *ctx.pdf;
    const QString align = ctx.cell(3);
    const double angle = num(ctx.cell(4));
    const QString direction = grad.direction();
    const bool along = direction == u"0" || direction == u"180";
    const GradientGeometry g =
        gradient_geometry(x, y, angle, length, thickness, corner_anchor(align), along);

    std::vector<std::int64_t> bands;
    const auto yield = [&ctx] { ctx.yield(); };
    if (kind == Kind::Line) {
        // Half the band's diagonal; no ring is extended.
        const double r = std::sqrt(length * length + thickness * thickness) / 2.0;
        gradient_shadings(p, grad, g, r, Extend::None, bands, yield);
    } else {
        // The gradient's own radius factor times half the width; the first
        // ring is extended.
        gradient_shadings(p, grad, g, num(direction) * length / 2.0, Extend::FirstSegment, bands,
                          yield);
    }

    const double fill_alpha = vd::editor::opacity_alpha(grad.values[8]);
    const double stroke_alpha = vd::editor::opacity_alpha(grad.values[9]);
    if (kind == Kind::Tick)
        set_opacity(ctx, fill_alpha, stroke_alpha, grad.overprint());
    place_box(ctx, x, y, angle, length, thickness, align, false);
    p.RoundRect(0, 0, length, thickness, pts(field(ctx.cell(9), u',', 2), ctx.pref_unit), 10);
    if (kind == Kind::Tick) {
        p.ClipPath(1, 10);
    } else {
        const QString stroke = grad.stroke();
        if (!is_none(stroke)) {
            p.SetStrokeColor(vd::editor::parse_colour_value(stroke));
            p.ClipPath(1, 5);
        } else {
            p.ClipPath(1, 3);
        }
        // The band's own fill and outline keep the opacity the copy began
        // with; the shadings take the gradient's.
        set_opacity(ctx, fill_alpha, stroke_alpha, grad.overprint());
    }
    apply_shadings(p, bands, yield);
}

// The dash pattern of a line from its "D G,S" cell.
void set_dash(RenderContext& ctx)
{
    pdf::PdfEngine& p = *ctx.pdf;
    const QString cell = ctx.cell(6);
    if (cell.isEmpty()) {
        p.SetLineDashPattern(QString(), 0);
        return;
    }
    const QString pattern = field(cell, u',', 1);
    const QString dash = Module1::points(num(field(pattern, u' ', 1)), ctx.pref_unit);
    const QString second = field(pattern, u' ', 2);
    QString gap;
    if (second == u"?") {
        // A dash at each end of the page's height with one gap between; a
        // dash longer than half the page leaves no gap.
        gap = Module1::number_text(std::max(0.0, ctx.ph - 2 * num(dash)));
    } else {
        gap = Module1::points(num(second), ctx.pref_unit);
    }
    const double phase = std::trunc(num(Module1::points(num(field(cell, u',', 2)), ctx.pref_unit)));
    p.SetLineDashPattern(dash + u' ' + gap, std::int64_t(phase));
}

void tick_mark(pdf::PdfEngine& p, const QString& code, double w, double h)
{
    if (code.compare(u"X", Qt::CaseInsensitive) == 0) {
        p.MoveTo(0, 0);
        p.LineTo(w, h);
        p.MoveTo(0, h);
        p.LineTo(w, 0);
        p.StrokePath();
    } else if (code.compare(u"R", Qt::CaseInsensitive) == 0) {
        p.Rectangle(0, 0, w, h, 3);
    } else if (code.compare(u"C", Qt::CaseInsensitive) == 0) {
        p.DrawCircle(w / 2, h / 2, w / 2, 3);
    } else {
        p.MoveTo(0, w / 2);
        p.LineTo(w / 3, 0);
        p.LineTo(w, h);
        p.StrokePath();
    }
}

void draw(RenderContext& ctx, Kind kind)
{
    if (!ctx.pdf)
        return;
    pdf::PdfEngine& p = *ctx.pdf;
    // The box: a line's length and band thickness, a tick's width and height.
    double length = pts(ctx.cell(5), ctx.pref_unit);
    const double thickness = pts(ctx.cell(6), ctx.pref_unit);
    if (kind == Kind::Line)
        length += label_width(ctx, ctx.cell(7));
    const Placement at = read_placement(ctx);
    const auto colours = ctx.colour_spec(ctx.cell(10), true);
    const QString align = ctx.cell(3);
    if (at.copies > 0)
        check_gradient(ctx, *colours);

    double x = at.x, y = at.y;
    for (std::int64_t k = 1; k <= at.copies; ++k) {
        p.SaveGraphicState();
        if (colours->gradient) {
            gradient_band(ctx, *colours->gradient, kind, x, y, length, thickness);
        } else {
            set_colour(ctx, colours->fill, false);
            set_colour(ctx, colours->stroke, true);
            if (kind == Kind::Line) {
                // Along the line only: the first letter of the Align cell.
                place_box(ctx, x, y, num(ctx.cell(4)), length, 0, QStringView(align).left(1), false);
                set_opacity(ctx, colours->fill_alpha, colours->stroke_alpha, colours->overprint);
                p.MoveTo(0, 0);
                p.LineTo(length, 0);
                p.SetLineWidth(colours->stroke_width);
                set_dash(ctx);
                p.StrokePath();
            } else {
                place_box(ctx, x, y, num(ctx.cell(4)), length, thickness, align, false);
                set_opacity(ctx, colours->fill_alpha, colours->stroke_alpha, colours->overprint);
                p.SetLineWidth(colours->stroke_width);
                tick_mark(p, ctx.cell(7), length, thickness);
            }
        }
        p.RestoreGraphicState();
        x += at.step_x;
        y += at.step_y;
        ctx.yield();
    }
}

}  // namespace

void write_var_line(RenderContext& ctx)
{
    draw(ctx, Kind::Line);
}

void write_var_tick(RenderContext& ctx)
{
    draw(ctx, Kind::Tick);
}

}  // namespace vd::render
