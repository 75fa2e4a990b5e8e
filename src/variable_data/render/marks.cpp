/*
 * Turns the cells of a row, or a box given by the caller, into filled shapes and stroked lines on
 * the page. The row-driven marks read cells 1 and 2 as insets from the page edges, cell 5 as the
 * mark's size and cell 6 as a line or surround width. Later paint covers earlier paint, so
 * surrounds go down before the marks they frame. Colours and line widths set on the way stay in
 * force after the return, and without a PDF engine the public functions draw nothing.
 */
#include "variable_data/render/marks.h"

#include <array>
#include <cmath>

#include "platform/pdf/pdf_engine.h"
#include "shared/colour_spec.h"
#include "shared/units.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

using namespace marks_detail;

namespace {

constexpr std::array<double, 4> kWhite{0, 0, 0, 0};
constexpr std::array<double, 4> kBlack{0, 0, 0, 1};

// A length cell in points, sign dropped.
double cell_points(RenderContext& ctx, int column) { return upts(ctx, num(ctx.cell(column))); }

// Fixed millimetre sizes, independent of the run's unit; the conversion yields text, which is read
// back as a number.
double mm(double v) { return Module1::read_number(Module1::mm(v)); }

// The four L lines and the dash beside the top-left one.
void l_lines(RenderContext& ctx) {
    pdf::PdfEngine& p = *ctx.pdf;
    const double s = cell_points(ctx, 1), t = cell_points(ctx, 2), L = cell_points(ctx, 5);
    const double pw = ctx.pw, ph = ctx.ph;
    p.SetLineWidth(cell_points(ctx, 6));
    p.SetStrokeColor(kBlack);
    auto line3 = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        p.MoveTo(x1, y1);
        p.LineTo(x2, y2);
        p.LineTo(x3, y3);
        p.StrokePath();
    };
    line3(s, t + L, s, t, s + L, t);
    line3(pw - s - L, t, pw - s, t, pw - s, t + L);
    line3(s, ph - t - L, s, ph - t, s + L, ph - t);
    // The dash keeps 5 mm clear of the end of the L's arm and is 5 mm long, from s + L + 5 mm to s
    // + L + 10 mm, at the height of the top trim corner.
    const double five = mm(5), ten = mm(10);
    p.MoveTo(s + L + five, ph - t);
    p.LineTo(s + L + ten, ph - t);
    p.StrokePath();
    line3(pw - s - L, ph - t, pw - s, ph - t, pw - s, ph - t - L);
}

}  // namespace

void draw_opa(RenderContext& ctx) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    const double s = cell_points(ctx, 1), t = cell_points(ctx, 2);
    // Cell 5 holds the diameter and is halved after conversion.
    const double r = cell_points(ctx, 5) / 2, w = cell_points(ctx, 6);
    const double pw = ctx.pw, ph = ctx.ph;
    // Insets are measured to the rim of the black disc, so centres sit a radius further in. The
    // white ring of width w therefore reaches into the inset: with s = 20, r = 5 and w = 2 the
    // black disc starts at 20 and the white one at 18.
    const std::array<std::array<double, 2>, 4> centres{{{s + r, t + r},
                                                         {pw - s - r, t + r},
                                                         {s + r, ph - t - r},
                                                         {pw - s - r, ph - t - r}}};
    // The larger white discs must be painted first, or they would hide the black ones.
    if (w > 0) {
        p.SetFillColor(kWhite);
        for (const auto& c : centres) p.DrawCircle(c[0], c[1], r + w, 3);
    }
    p.SetFillColor(kBlack);
    for (const auto& c : centres) p.DrawCircle(c[0], c[1], r, 3);
}

void draw_lmark(RenderContext& ctx) {
    if (!ctx.pdf) return;
    l_lines(ctx);
}

void draw_toyo(RenderContext& ctx) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    const double s = cell_points(ctx, 1), t = cell_points(ctx, 2);
    const double pw = ctx.pw, ph = ctx.ph;
    const double m5 = mm(5), m7 = mm(7), m12 = mm(12);
    // Each corner gets a white L-shaped patch made of two rectangles that touch without
    // overlapping: arms 5 mm thick and 12 mm long, the second rectangle covering the 7 mm the
    // first leaves over. The lines are stroked last so that they lie on top of the patches.
    p.SetFillColor(kWhite);
    p.Rectangle(s, t, m5, m12, 3);
    p.Rectangle(s + m5, t, m7, m5, 3);
    p.Rectangle(pw - s - m12, t, m12, m5, 3);
    p.Rectangle(pw - s - m5, t + m5, m5, m7, 3);
    p.Rectangle(s, ph - t - m12, m5, m12, 3);
    p.Rectangle(s + m5, ph - t - m5, m7, m5, 3);
    p.Rectangle(pw - s - m12, ph - t - m5, m12, m5, 3);
    p.Rectangle(pw - s - m5, ph - t - m12, m5, m7, 3);
    l_lines(ctx);
}

void draw_vertex(RenderContext& ctx, const VertexLayout& layout) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    const QString type = ctx.cell(9);
    const bool squares = same(type, u"R");
    // Only "R" (squares) and "C" (circles) draw; any other type leaves the page untouched.
    if (!squares && !same(type, u"C")) return;

    double W, Hs, X0, Y0;
    // On laid-out sheets the print area is centred, so half of what is left over on each axis
    // becomes the inset and cells 1 and 2 are not read. Otherwise the page size and those two
    // cells serve.
    if (layout.m_layout) {
        W = upts(ctx, num(layout.m_sheetx));
        Hs = upts(ctx, num(layout.m_sheety));
        X0 = (W - upts(ctx, num(layout.m_printx))) / 2;
        Y0 = (Hs - upts(ctx, num(layout.m_printy))) / 2;
    } else {
        W = ctx.pw;
        Hs = ctx.ph;
        X0 = cell_points(ctx, 1);
        Y0 = cell_points(ctx, 2);
    }
    const double w = cell_points(ctx, 6);
    const double r = upts(ctx, num(ctx.cell(5)) / 2);
    const double s = 2 * r;
    const double m = s;  // the mark's own width: the square's side or the circle's diameter
    // Full width of one mark with its surround on both sides. Positions below are the lower left
    // corner of this c by c box.
    const double c = w + m + w;

    // "HxV": marks along each horizontal edge, then along each vertical edge.
    const QString grid = ctx.cell(7);
    // "3x4x5" gives 3 and 4, the rest being dropped. "3" alone gives no vertical count, so neither
    // the vertical edges nor the corners are drawn.
    const qsizetype at = grid.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
    const QString h_text = at < 0 ? grid : grid.left(at);
    QString v_text;
    if (at >= 0) {
        v_text = grid.mid(at + 1);
        const qsizetype again = v_text.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
        if (again >= 0) v_text = v_text.left(again);
    }
    auto whole = [&](const QString& t) {
        // Fractions are cut off, and anything below 1, negative values included, becomes 0. The
        // cap keeps the conversion to an integer in range and bounds the loops.
        double n = std::trunc(num(t));
        if (n > double(kMaxCopies)) {
            ctx.report(QStringLiteral("Marks limited to ") + QString::number(kMaxCopies));
            n = double(kMaxCopies);
        }
        return n >= 1 ? std::int64_t(n) : std::int64_t(0);
    };
    const std::int64_t H = whole(h_text), V = whole(v_text);

    const QString spec = ctx.cell(10);
    const auto mark_colour = vd::editor::parse_colour_value(field(spec, u',', 1));
    const auto surround_colour = vd::editor::parse_colour_value(field(spec, u',', 2));
    // Box origins for the right and top edges, so that the outer side of the box touches the inset
    // line.
    const double XR = W - X0 - c, YT = Hs - Y0 - c;
    // The step spreads V boxes so that the last one ends at the far inset. With Hs = 100, Y0 = 10,
    // w = 1, m = 4 and V = 3 it is (100 - 20 - 2 - 4) / 2 = 37, giving y = 10, 47 and 84, and 84
    // is also YT. A count of 1 has no gap to divide, hence the guard against dividing by zero.
    const double dy = V > 1 ? (Hs - 2 * Y0 - 2 * w - m) / double(V - 1) : 0;
    const double dx = H > 1 ? (W - 2 * X0 - 2 * w - m) / double(H - 1) : 0;

    auto surround = [&](double bx, double by) {
        if (squares) p.Rectangle(bx, by, c, c, 3);
        else p.DrawCircle(bx + w + r, by + w + r, w + r, 3);
    };
    auto mark = [&](double bx, double by) {
        if (squares) p.Rectangle(bx + w, by + w, s, s, 3);
        else p.DrawCircle(bx + w + r, by + w + r, r, 3);
    };

    // All surrounds of the vertical edges precede their marks, so a neighbour's surround cannot
    // cover a mark when the boxes are close together.
    if (w > 0) {
        p.SetFillColor(surround_colour);
        for (std::int64_t i = 1; i <= V; ++i) {
            const double y = Y0 + double(i - 1) * dy;
            surround(X0, y);
            surround(XR, y);
            ctx.yield();
        }
    }
    p.SetFillColor(mark_colour);
    for (std::int64_t i = 1; i <= V; ++i) {
        const double y = Y0 + double(i - 1) * dy;
        mark(X0, y);
        mark(XR, y);
        ctx.yield();
    }
    if (w > 0) {
        p.SetFillColor(surround_colour);
        // The first and last positions are the corners, which belong to the vertical edges, so
        // only 2 to H - 1 are drawn here. H of 2 or less adds nothing.
        for (std::int64_t j = 2; j < H; ++j) {
            const double x = X0 + double(j - 1) * dx;
            surround(x, Y0);
            surround(x, YT);
            ctx.yield();
        }
    }
    p.SetFillColor(mark_colour);
    for (std::int64_t j = 2; j < H; ++j) {
        const double x = X0 + double(j - 1) * dx;
        mark(x, Y0);
        mark(x, YT);
        ctx.yield();
    }
}

void cross_hair(RenderContext& ctx, double x, double y, double width, double height) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    p.MoveTo(x - width / 2, y);
    p.LineTo(x + width / 2, y);
    p.MoveTo(x, y - height / 2);
    p.LineTo(x, y + height / 2);
    p.StrokePath();
}

void cut_marks(RenderContext& ctx, double x, double y, double width, double height, double bleed,
               double offset, double length, std::int64_t column, std::int64_t row) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    const double nc = num(ctx.run.m_cols), nr = num(ctx.run.m_rows);
    bool drawn = false;
    // Only adds to the current path; the single stroke at the end paints everything gathered.
    auto seg = [&](double x1, double y1, double x2, double y2) {
        p.MoveTo(x1, y1);
        p.LineTo(x2, y2);
        drawn = true;
    };
    // Marks point away from the box. With x = 100, offset = 5 and length = 20 the left ones run
    // from 95 to 75, at the two trim heights.
    if (column == 1 || column == 0) {
        seg(x - offset, y + bleed, x - offset - length, y + bleed);
        seg(x - offset, y + height - bleed, x - offset - length, y + height - bleed);
    }
    if (row == 1 || row == 0) {
        seg(x + bleed, y - offset, x + bleed, y - offset - length);
        seg(x + width - bleed, y - offset, x + width - bleed, y - offset - length);
    }
    // Tested apart from the first column, so a card in a one-column grid gets marks on both sides.
    if (double(column) == nc || column == 0) {
        seg(x + width + offset, y + bleed, x + width + offset + length, y + bleed);
        seg(x + width + offset, y + height - bleed, x + width + offset + length, y + height - bleed);
    }
    if (double(row) == nr || row == 0) {
        seg(x + bleed, y + height + offset, x + bleed, y + height + offset + length);
        seg(x + width - bleed, y + height + offset, x + width - bleed, y + height + offset + length);
    }
    // A card inside the grid, such as column 2, row 2 of 3 by 3, adds no segment, and then no
    // empty path is stroked.
    if (drawn) p.StrokePath();
}

}  // namespace vd::render
