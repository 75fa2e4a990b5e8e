/*
 * Draws the rectangle and circle rows of the field table, each as a run of copies with a solid or
 * gradient fill. draw_shape reads the frame and colours once, then paints every copy inside its
 * own saved graphics state, through solid_copy or paint_shape_gradient. Both move the origin to
 * the copy's anchor and leave clip and coordinates changed, so they rely on the caller restoring
 * the state.
 */
#include "variable_data/render/shape_renderer.h"

#include <cmath>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "variable_data/render/gradient.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

namespace {

using vd::editor::ColourKind;

enum class Shape { Rectangle, Circle };

// The shape frame of one call: the box, the anchor point of the first copy
// and the copies.
struct Frame {
    double w = 0, h = 0;
    Placement at;
    QString open_side;  // rectangle only: the side its outline leaves open
};

Frame read_frame(RenderContext& ctx, Shape shape)
{
    Frame f;
    f.w = pts(ctx.cell(5), ctx.pref_unit);
    f.h = pts(ctx.cell(6), ctx.pref_unit);
    QString label = ctx.cell(7);
    // A rectangle label "Name~T" is measured as "Name" and leaves the top side open. For a circle
    // the "~" stays part of the label text.
    if (shape == Shape::Rectangle && label.contains(u'~')) {
        f.open_side = field(label, u'~', 2);
        label = field(label, u'~', 1);
    }
    // The label widens the box: a width cell worth 100 points and a label 40 points wide give 140.
    f.w += label_width(ctx, label);
    f.at = read_placement(ctx);
    return f;
}

// The outline of a rectangle, closed or with one side left open.
void rect_outline(pdf::PdfEngine& p, double w, double h, double r, QStringView open_side)
{
    struct Side {
        char16_t letter;
        double pts[4][2];
    };
    if (open_side.isEmpty()) {
        p.RoundRect(0, 0, w, h, r, 4);
        return;
    }
    // Each runs from one end of the open side round the other three sides.
    const Side sides[] = {
        {u'T', {{0, h}, {0, 0}, {w, 0}, {w, h}}},
        {u'B', {{0, 0}, {0, h}, {w, h}, {w, 0}}},
        {u'L', {{0, 0}, {w, 0}, {w, h}, {0, h}}},
        {u'R', {{w, 0}, {0, 0}, {0, h}, {w, h}}},
    };
    // A longer text, or a letter not in the table, draws no outline. An open outline has square
    // corners, as the radius is used only for the closed one.
    if (open_side.size() != 1)
        return;  // no outline at all
    const QChar c = open_side.at(0).toUpper();
    for (const Side& s : sides) {
        if (c != QChar(s.letter))
            continue;
        // For "T" with a 100 x 50 box the path runs (0, 50), (0, 0), (100, 0), (100, 50) and is
        // not closed, which leaves the top edge out.
        p.MoveTo(s.pts[0][0], s.pts[0][1]);
        for (int i = 1; i < 4; ++i)
            p.LineTo(s.pts[i][0], s.pts[i][1]);
        p.StrokePath();
        return;
    }
}

void solid_copy(RenderContext& ctx, const vd::editor::ColourSpec& colours, Shape shape, const Frame& f,
                double x, double y)
{
    pdf::PdfEngine& p = *ctx.pdf;
    // Set anew for each copy, so a "Random" colour differs from copy to copy.
    set_colour(ctx, colours.fill, false);
    set_colour(ctx, colours.stroke, true);
    place_box(ctx, x, y, num(ctx.cell(4)), f.w, f.h, ctx.cell(3), shape == Shape::Circle);
    set_opacity(ctx, colours.fill_alpha, colours.stroke_alpha, colours.overprint);
    p.SetLineWidth(colours.stroke_width);

    // set_colour ignores "None", so painting must be skipped here, or the shape would appear in
    // whatever colour was in force.
    const bool fill = colours.fill.kind != ColourKind::None;
    const bool stroke = colours.stroke.kind != ColourKind::None;
    if (shape == Shape::Circle) {
        if (fill || stroke)
            p.DrawChord(0, 0, f.w, f.h, 0, 360, fill && stroke ? 5 : fill ? 3 : 4);
        return;
    }
    // Cell 9 is shared: in "12,3" the 12 is the label's font size and the 3 the corner radius in
    // the preferred unit.
    const double r = pts(field(ctx.cell(9), u',', 2), ctx.pref_unit);
    if (fill)
        p.RoundRect(0, 0, f.w, f.h, r, 3);
    // Painted after the fill so that the outline lies on top of it.
    if (stroke)
        rect_outline(p, f.w, f.h, r, f.open_side);
}

void draw_shape(RenderContext& ctx, Shape shape)
{
    if (!ctx.pdf)
        return;
    const Frame f = read_frame(ctx, shape);
    const auto colours = ctx.colour_spec(ctx.cell(10), true);
    if (f.at.copies > 0)
        check_gradient(ctx, *colours);
    double x = f.at.x, y = f.at.y;
    for (std::int64_t k = 1; k <= f.at.copies; ++k) {
        // Without this pair, the moves and clips of one copy would carry over into the next. It
        // also keeps the steps in page directions, whatever the row's angle.
        ctx.pdf->SaveGraphicState();
        if (colours->gradient)
            paint_shape_gradient(ctx, *colours->gradient, x, y, f.w, f.h, shape == Shape::Circle);
        else
            solid_copy(ctx, *colours, shape, f, x, y);
        ctx.pdf->RestoreGraphicState();
        x += f.at.step_x;
        y += f.at.step_y;
        ctx.yield();
    }
}

}  // namespace

void paint_shape_gradient(RenderContext& ctx, const vd::editor::GradientSpec& grad, double x,
                          double y, double w, double h, bool centred)
{
    pdf::PdfEngine& p = *ctx.pdf;
    const QString align = ctx.cell(3);
    const double angle = num(ctx.cell(4));
    // A linear gradient keeps its direction in this item, a radial one its radius factor: "1.5" on
    // a width of 100 gives rings of radius 75. For rings along_width has no effect, as only the
    // box's centre is used.
    const QString direction = grad.direction();
    const bool along_width = direction == u"0" || direction == u"180";
    const GradientGeometry g = gradient_geometry(
        x, y, angle, w, h, centred ? centre_anchor(align) : corner_anchor(align), along_width);

    // Made afresh for every copy, because the geometry contains the copy's own x and y.
    std::vector<std::int64_t> bands;
    const auto yield = [&ctx] { ctx.yield(); };
    // The rings' size: the gradient's own radius factor times half the width.
    gradient_shadings(p, grad, g, num(direction) * w / 2.0, Extend::FirstSegment, bands, yield);

    const double fill_alpha = vd::editor::opacity_alpha(grad.values[8]);
    const double stroke_alpha = vd::editor::opacity_alpha(grad.values[9]);
    const QString stroke = grad.stroke();
    if (!centred) {
        set_opacity(ctx, fill_alpha, stroke_alpha, grad.overprint());
        place_box(ctx, x, y, angle, w, h, align, false);
        p.RoundRect(0, 0, w, h, pts(field(ctx.cell(9), u',', 2), ctx.pref_unit), 10);
        if (!is_none(stroke))
            p.SetStrokeColor(vd::editor::parse_colour_value(stroke));
        p.ClipPath(1, 10);
    } else {
        place_box(ctx, x, y, angle, w, h, align, true);
        p.DrawChord(0, 0, w, h, 0, 360, 10);
        if (!is_none(stroke)) {
            p.SetStrokeColor(vd::editor::parse_colour_value(stroke));
            p.ClipPath(1, 5);
        } else {
            p.ClipPath(1, 10);
        }
        set_opacity(ctx, fill_alpha, stroke_alpha, grad.overprint());
    }
    // Must follow ClipPath, which both branches have called by now, so that the bands stay within
    // the shape.
    apply_shadings(p, bands, yield);
}

void write_var_rect(RenderContext& ctx)
{
    draw_shape(ctx, Shape::Rectangle);
}

void write_var_circle(RenderContext& ctx)
{
    draw_shape(ctx, Shape::Circle);
}

}  // namespace vd::render
