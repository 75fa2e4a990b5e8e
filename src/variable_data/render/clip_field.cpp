/*
 * Turns the current row into path operators on the run's PDF engine. Sizes, origin, alignment and
 * shape letter come from the row's cells; the alignment shifts the origin, then one branch per
 * shape letter adds the outline. Nothing here paints or clips, so the path is still current for
 * the row that follows. A polygon takes the unaligned origin as its first corner, and a free path
 * uses its own coordinates and ignores origin, width and height.
 */
#include "variable_data/render/clip_field.h"

#include <cmath>

#include "platform/pdf/pdf_engine.h"
#include "shared/helpers.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

using namespace marks_detail;

namespace {

// Here x, y is the centre and W, H are the full axes. Each "|" piece of the cell is a "start,end"
// pair in degrees that adds its own closed outline.
void ellipse_ranges(RenderContext& ctx, double x, double y, double W, double H) {
    pdf::PdfEngine& p = *ctx.pdf;
    // Every range is filled before anything is drawn.
    const QStringList raw = ctx.cell(7).split(QLatin1Char('|'));
    QStringList ranges;
    const QString rec = ctx.record();
    for (const QString& r : raw) ranges << fill(ctx, r, rec);
    for (const QString& r : ranges) {
        double start = num(field(r, u',', 1));
        double end = num(field(r, u',', 2));
        // A lone number is an end angle counted from 0: "90" reads as start 90, end 0 and becomes
        // 0 to 90.
        if (end == 0) {
            end = start;
            start = 0;
        }
        // The whole ellipse starts at its rightmost point, where angle 0 lies; starting at the
        // centre, as a slice does, would add a radius to the outline.
        if (start == 0 && end == 360) {
            p.MoveTo(x + W / 2, y);
            p.DrawArcEx(x, y, W, H, 0, 360);
        } else {
            p.MoveTo(x, y);
            p.DrawArcEx(x, y, W, H, start, end);
            p.LineTo(x, y);
        }
        ctx.yield();
    }
}

// Walks the outline from corner x, y, the first side running to the right. With 4 sides of 10 the
// turn is 90 and the corners are (x+10, y), (x+10, y+10), (x, y+10) and x, y again.
void polygon(RenderContext& ctx, double x, double y) {
    pdf::PdfEngine& p = *ctx.pdf;
    const double n = num(ctx.cell(5));
    const double s = spts(ctx, num(ctx.cell(6)));
    p.MoveTo(x, y);
    double sides = std::trunc(n);
    if (sides > double(kMaxCopies)) {
        ctx.report(QStringLiteral("Polygon sides limited to ") + QString::number(kMaxCopies));
        sides = double(kMaxCopies);
    }
    // The negated test also stops a NaN count, and it keeps a zero out of the division below.
    if (!(sides >= 1)) return;
    const double turn = 360.0 / n;
    double cx = x, cy = y, direction = 0;
    for (std::int64_t i = 1; i <= std::int64_t(sides); ++i) {
        cx += Module1::cos_deg(direction) * s;
        cy += Module1::sin_deg(direction) * s;
        p.LineTo(cx, cy);
        direction += turn;
        ctx.yield();
    }
}

// Commands are cut at commas and arguments at single spaces, so a space after a comma yields an
// empty code and that command is skipped. Missing lengths count as 0.
void free_path(RenderContext& ctx) {
    pdf::PdfEngine& p = *ctx.pdf;
    double cx = 0, cy = 0;  // the current point of the commands
    const QStringList commands = ctx.cell(7).split(QLatin1Char(','));
    for (const QString& c : commands) {
        const QStringList f = c.split(QLatin1Char(' '));
        auto len = [&](int i) { return i < f.size() ? spts(ctx, num(f[i])) : 0.0; };
        const QString code = f.value(0);
        const double x = len(1), y = len(2);
        if (same(code, u"M")) {
            p.MoveTo(x, y);
            cx = x;
            cy = y;
        } else if (same(code, u"L")) {
            p.LineTo(x, y);
            cx = x;
            cy = y;
        } else if (same(code, u"RM")) {
            // The engine gets absolute points, so relative moves are summed here: "M 10 10" then
            // "RL 5 0" draws to 15, 10.
            cx += x;
            cy += y;
            p.MoveTo(cx, cy);
        } else if (same(code, u"RL")) {
            cx += x;
            cy += y;
            p.LineTo(cx, cy);
        } else if (same(code, u"AL")) {
            // The first argument is an angle in degrees, so it is read again without the
            // conversion to points.
            const double angle = num(f.value(1));
            const double length = len(2);
            cx += Module1::cos_deg(angle) * length;
            cy += Module1::sin_deg(angle) * length;
            p.LineTo(cx, cy);
        } else if (same(code, u"B1")) {
            p.Bezier_1_3(len(1), len(2), len(3), len(4));
        } else if (same(code, u"B2")) {
            p.Bezier_2_3(len(1), len(2), len(3), len(4));
        } else if (same(code, u"B3")) {
            p.Bezier_1_2_3(len(1), len(2), len(3), len(4), len(5), len(6));
        }
        ctx.yield();
    }
}

}  // namespace

void write_var_clip(RenderContext& ctx) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    const double W = upts(ctx, num(ctx.cell(5)));
    const double H = upts(ctx, num(ctx.cell(6)));
    double x = position(ctx, ctx.cell(1), ctx.pw, FromFar::Negative);
    double y = position(ctx, ctx.cell(2), ctx.ph, FromFar::Negative);
    const QString shape = ctx.cell(9);
    const QString align = ctx.cell(3);
    const QStringView first = QStringView(align).left(1), last = QStringView(align).right(1);

    // These shapes grow right and up from their lower left corner, so left and bottom need no
    // shift.
    if (same(shape, u"R") || same(shape, u"T")) {
        if (same(first, u"C")) x -= W / 2;
        else if (same(first, u"R")) x -= W;
        if (same(last, u"C")) y -= H / 2;
        else if (same(last, u"T")) y -= H;
    } else if (same(shape, u"C")) {
        // An ellipse is placed by its centre, so here centring needs no shift, while left moves
        // the centre right by half the width.
        if (same(first, u"L")) x += W / 2;
        else if (same(first, u"R")) x -= W / 2;
        if (same(last, u"B")) y += H / 2;
        else if (same(last, u"T")) y -= H / 2;
    }

    if (same(shape, u"C")) {
        ellipse_ranges(ctx, x, y, W, H);
    } else if (same(shape, u"R")) {
        const double r = upts(ctx, num(ctx.cell(4)));
        if (r == 0) p.Rectangle(x, y, W, H, 10);
        else p.RoundRect(x, y, W, H, r, 10);
    } else if (same(shape, u"T")) {
        p.MoveTo(x, y);
        p.LineTo(x + W, y);
        p.LineTo(x + W / 2, y + H);
        p.LineTo(x, y);
    } else if (same(shape, u"P")) {
        polygon(ctx, x, y);
    } else if (same(shape, u"D")) {
        free_path(ctx);
    }
}

}  // namespace vd::render
