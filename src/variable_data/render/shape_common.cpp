/*
 * Turns the text cells of a field row into numbers, anchor points, colours and gradient axes, and
 * applies them to the run's PDF object. Cell texts are cut up by field and converted by num and
 * pts, on which read_placement and label_width build. place_box and gradient_geometry take the
 * same point, angle and anchor, one moving the coordinate system and the other computing page
 * coordinates, so the two must agree. Colours, opacity and coordinate moves stay in force
 * afterwards; the caller brackets them with a saved graphics state.
 */
#include "variable_data/render/shape_common.h"

#include <cmath>
#include <random>

#include "platform/pdf/pdf_engine.h"

#include "shared/helpers.h"
#include "shared/units.h"

namespace vd::render {

// ---- Text helpers -------------------------------------------------------

QString field(QStringView text, QChar sep, int n)
{
    // For "3,50,0" split at "," with n = 2, the loop runs once and leaves start at 2; the next
    // separator is at 4, which gives "50".
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(sep, start);
        if (at < 0)
            return {};
        start = at + 1;
    }
    const qsizetype end = text.indexOf(sep, start);
    return (end < 0 ? text.mid(start) : text.mid(start, end - start)).toString();
}

double num(QStringView text)
{
    return Module1::read_number(text);
}

double pts(QStringView text, QStringView unit)
{
    return Module1::read_number(Module1::spoints(Module1::read_number(text), unit));
}

bool same(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::int64_t style_number(QStringView style)
{
    // An unknown or empty style name gives 0, which differs from the number for "Normal".
    if (same(style, u"Normal"))
        return 0x500;
    if (same(style, u"Bold"))
        return 0x2BC00000;
    if (same(style, u"Italic"))
        return 1;
    // Bold italic as the text fields draw it, so that a box sized to a bold
    // italic label fits the label.
    if (same(style, u"BoldItalic"))
        return 0x2BC00001;
    return 0;
}

// ---- Placement point and copies ----------------------------------------

namespace {

// A position cell in points; empty: the middle of the extent; negative or
// written with "-": counted back from the far edge.
double position(QStringView text, double extent, QStringView unit)
{
    if (text.isEmpty())
        return extent / 2.0;
    double v = pts(text, unit);
    // The text is tested for "-" as well because "-0" does not read as below 0, yet means the far
    // edge. With an extent of 200 points, a cell worth -50 points gives 150, and "-0" gives 200.
    if (v < 0 || text.startsWith(u'-'))
        v = extent + v;
    return v;
}

}  // namespace

// An X cell "20+3,50,0" puts the anchor at 20 units and asks for 3 copies, each 50 units further
// in x and 0 in y. Without a "+" part the defaults stand: one copy, no step.
Placement read_placement(RenderContext& ctx)
{
    Placement p;
    p.y = position(ctx.cell(2), ctx.ph, ctx.pref_unit);
    const QString x_cell = ctx.cell(1);
    const QString a = field(x_cell, u'+', 1);
    const QString b = field(x_cell, u'+', 2);
    p.x = position(a, ctx.pw, ctx.pref_unit);
    if (!b.isEmpty()) {
        const double n = std::trunc(num(field(b, u',', 1)));
        // Written as a negated test so that a NaN also ends up as no copies. The limits are
        // checked while n is still a double, since casting one too large for 64 bits is undefined.
        // A count of "2.9" is cut to 2, and a text without a number gives 0.
        if (!(n >= 1)) {
            p.copies = 0;
        } else if (n > double(kMaxShapeCopies)) {
            p.copies = kMaxShapeCopies;
            ctx.report(QStringLiteral("Copy count limited to ") + QString::number(kMaxShapeCopies));
        } else {
            p.copies = std::int64_t(n);
        }
        p.step_x = num(Module1::pointss(num(field(b, u',', 2)), ctx.pref_unit));
        p.step_y = num(Module1::pointss(num(field(b, u',', 3)), ctx.pref_unit));
    }
    return p;
}

// The width is measured in the font in force, so SetFont must come before GetTextWidth, and that
// font stays selected on return. The font cell reads as name, "*", style; the size is the first
// comma item of cell 9. A width that is not finite counts as 0, to keep it out of the box size.
double label_width(RenderContext& ctx, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QString font = ctx.cell(8);
    const double size = num(field(ctx.cell(9), u',', 1));
    ctx.pdf->SetFont(field(font, u'*', 1), style_number(field(font, u'*', 2)), size, true, 39);
    const QString record = ctx.record();
    const double w = ctx.pdf->GetTextWidth(ctx.language.fill(text, record));
    return std::isfinite(w) ? w : 0.0;
}

// ---- Colours and graphics state ----------------------------------------

bool is_none(QStringView item)
{
    return same(item, u"None");
}

void set_colour(RenderContext& ctx, const vd::editor::ColourPart& part, bool stroke)
{
    using vd::editor::ColourKind;
    pdf::PdfEngine& p = *ctx.pdf;
    switch (part.kind) {
    // Nothing is set here, so the previous colour stays in force; the caller has to leave out the
    // painting itself.
    case ColourKind::None:
        return;
    case ColourKind::Spot: {
        // Asked before find, whose -1 for an unknown name must not reach SetExtColorSpace as a
        // handle.
        if (!ctx.spots.contains(part.spot_name)) {
            // No spot colour of the colour list has this name: the colour in force stays.
            ctx.report(QStringLiteral("Spot colour ") + part.spot_name + QStringLiteral(" not found"));
            return;
        }
        p.SetExtColorSpace(ctx.spots.find(part.spot_name));
        const std::array<std::uint8_t, 4> tint{255, 0, 0, 0};
        if (stroke)
            p.SetStrokeColorEx(tint.data(), 1);
        else
            p.SetFillColorEx(tint.data(), 1);
        return;
    }
    case ColourKind::Random: {
        // The first three values run from 0 to 1 in tenths, the fourth only to 0.3. All come from
        // the run's generator, so changing the number or order of these draws changes every later
        // random value of the run.
        std::uniform_int_distribution<int> ink(0, 10), black(0, 3);
        std::mt19937_64& g = ctx.run.rng();
        std::array<double, 4> v;
        v[0] = ink(g) / 10.0;
        v[1] = ink(g) / 10.0;
        v[2] = ink(g) / 10.0;
        v[3] = black(g) / 10.0;
        if (stroke)
            p.SetStrokeColor(v);
        else
            p.SetFillColor(v);
        return;
    }
    case ColourKind::Process:
    case ColourKind::Gradient:
        break;
    }
    // A colour value text (a gradient never reaches here as a colour).
    const vd::editor::Cmyk v = vd::editor::parse_colour_value(part.text);
    if (stroke)
        p.SetStrokeColor(v);
    else
        p.SetFillColor(v);
}

void set_opacity(RenderContext& ctx, double fill_alpha, double stroke_alpha, bool overprint)
{
    pdf::PdfExtGState gs;
    gs.FillAlpha = fill_alpha;
    gs.StrokeAlpha = stroke_alpha;
    gs.OverPrintFill = overprint;
    gs.OverPrintStroke = overprint;
    gs.OverPrintMode = overprint ? 1 : 0;
    ctx.pdf->SetExtGState(ctx.pdf->CreateExtGState(gs));
}

Anchor corner_anchor(QStringView align)
{
    Anchor a;
    const QStringView first = align.left(1);
    const QStringView rest = align.mid(1);
    if (same(first, u"C"))
        a.h = 0.5;
    else if (same(first, u"R"))
        a.h = 1;
    if (same(rest, u"C"))
        a.k = 0.5;
    else if (same(rest, u"T"))
        a.k = 1;
    return a;
}

Anchor centre_anchor(QStringView align)
{
    Anchor a{0.5, 0.5};
    const QStringView first = align.left(1);
    const QStringView rest = align.mid(1);
    if (same(first, u"L"))
        a.h = 0;
    else if (same(first, u"R"))
        a.h = 1;
    if (same(rest, u"B"))
        a.k = 0;
    else if (same(rest, u"T"))
        a.k = 1;
    return a;
}

// The turn comes before the anchor shift, so the shift runs along the box's own turned edges. For
// a width of 100, a corner box aligned "R" moves by (0 - 1) * 100 = -100, and a centred one
// aligned "L" by (0.5 - 0) * 100 = 50.
void place_box(RenderContext& ctx, double x, double y, double angle, double w, double h,
               QStringView align, bool centred)
{
    pdf::PdfEngine& p = *ctx.pdf;
    p.TranslateCoords(x, y);
    p.RotateCoords(angle, 0, 0);
    const Anchor a = centred ? centre_anchor(align) : corner_anchor(align);
    // The shift that puts the anchor on the origin; a centred shape is
    // painted half a box further on.
    const double ox = centred ? 0.5 : 0.0;
    const double dx = (ox - a.h) * w;
    const double dy = (ox - a.k) * h;
    if (a.h != ox)
        p.TranslateCoords(dx, 0);
    if (a.k != ox)
        p.TranslateCoords(0, dy);
}

// ---- Gradient geometry -------------------------------------------------

GradientGeometry gradient_geometry(double x, double y, double angle, double w, double h,
                                   Anchor anchor, bool along_width)
{
    // With angle 0, anchor fractions 0.5 and 0.5 at (100, 100) and a 40 x 20 box, the width axis
    // starts at (80, 90) with vector (40, 0), the height axis at (100, 90) with vector (0, 20),
    // and the centre is (100, 100).
    const double c = Module1::cos_deg(angle);
    const double s = Module1::sin_deg(angle);
    // u = (c, s) along the width, v = (-s, c) along the height.
    GradientGeometry g;
    if (along_width) {
        // The bottom edge of the box, from its left end to its right end.
        g.sx = x - anchor.h * w * c + anchor.k * h * s;
        g.sy = y - anchor.h * w * s - anchor.k * h * c;
        g.dx = w * c;
        g.dy = w * s;
    } else {
        // Across the box, from its bottom edge to its top edge, through the anchor.
        g.sx = x + anchor.k * h * s;
        g.sy = y - anchor.k * h * c;
        g.dx = -h * s;
        g.dy = h * c;
    }
    g.mx = x + (0.5 - anchor.h) * w * c - (0.5 - anchor.k) * h * s;
    g.my = y + (0.5 - anchor.h) * w * s + (0.5 - anchor.k) * h * c;
    return g;
}

void gradient_shadings(pdf::PdfEngine& p, const vd::editor::GradientSpec& grad,
                       const GradientGeometry& g, double ring_radius, Extend ring_extend,
                       std::vector<std::int64_t>& bands, const std::function<void()>& yield)
{
    bands.clear();
    if (grad.linear()) {
        const QString direction = grad.direction();
        const bool forward = direction == u"0" || direction == u"90";
        const bool backward = direction == u"180" || direction == u"270";
        if (forward || backward) {
            const double length = std::hypot(g.dx, g.dy);
            // A box without extent along the axis would divide by zero here, so it gets a fixed
            // unit direction and length 0. Backward directions keep this same axis; only the flag
            // given to ordered_stops differs.
            const Point dir = length > 0 ? Point{g.dx / length, g.dy / length} : Point{1, 0};
            make_axial(p, ordered_stops(grad.stops(), backward), {g.sx, g.sy}, dir, length,
                       Extend::None, bands, yield);
        }
    } else {
        make_rings(p, grad.stops(), {g.mx, g.my}, ring_radius, ring_radius, ring_extend, bands,
                   yield);
    }
}

void check_gradient(RenderContext& ctx, const vd::editor::ColourSpec& colours)
{
    if (colours.gradient && !colours.gradient->has(vd::editor::GradientSpec::kItems))
        ctx.report(QStringLiteral("Incomplete gradient fill"));
}

bool is_gradient(QStringView fill)
{
    // Only the first six letters count, so longer texts that begin with "Linear" pass too.
    return fill.size() >= 6 && same(fill.left(6), u"Linear");
}

}  // namespace vd::render
