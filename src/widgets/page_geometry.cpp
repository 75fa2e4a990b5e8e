/*
 * Converts between page points, picture pixels and canvas pixels in free functions that keep no
 * state of their own. A picture is sized by render_size and fitted by fit_picture; view_window
 * then tells which part is visible, and the same window serves painting, measuring and colour
 * picking, so all three agree on what lies under a click.
 */
#include "widgets/page_geometry.h"

#include <algorithm>
#include <cmath>

#include "shared/module1.h"
#include "shared/units.h"

namespace vdlayout {

QString panel_length(double pixels, double resolution, QStringView unit) {
    return Module1::fixed_text(Module1::pref_units(pixels, unit) * (72 / resolution), 2);
}

QSize render_size(const Module1::ShownSize& page, double resolution) {
    // The negated test also refuses NaN. A side of 595 points at 150 dpi comes to 1239.58 and is
    // cut to 1239.
    if (!(resolution > 0) || !std::isfinite(resolution)) return {};
    const double w = std::trunc(resolution / 72 * page.width);
    const double h = std::trunc(resolution / 72 * page.height);
    // The layer refuses pictures beyond its own limit; sizes beyond an int
    // never reach it.
    if (!(w >= 1) || !(h >= 1) || w > 1.0e9 || h > 1.0e9) return {};
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

QSizeF fit_picture(double w, double h, double cmax_w, double cmax_h) {
    if (!(w > 0) || !(h > 0)) return {};
    // A 1000 × 2000 picture in 320 × 460 would be 640 high at full width, so the height decides
    // and the result is 230 × 460.
    if (cmax_h > h / w * cmax_w) return QSizeF(cmax_w, h / w * cmax_w);
    return QSizeF(w / h * cmax_h, cmax_h);
}

ViewWindow view_window(double w, double h, double z, double pc_x, double pc_y) {
    ViewWindow v;
    // Zoom 2 on a picture 1000 wide, centred at 500, shows 250 to 750.
    v.p_x = pc_x - w / z / 2;
    v.p_y = pc_y - h / z / 2;
    v.pw_width = w / z;
    v.pw_height = h / z;
    return v;
}

QPointF picture_point(const ViewWindow& v, double x, double y, double cw, double ch) {
    return QPointF(x / cw * v.pw_width + v.p_x, y / ch * v.pw_height + v.p_y);
}

QPointF corner_distances(const ViewWindow& v, double x, double y, double cw, double ch, double w,
                         double h, Corner corner) {
    const double left = x / cw * v.pw_width + v.p_x;
    const double right = w - v.p_x - x / cw * v.pw_width;
    const double top = y / ch * v.pw_height + v.p_y;
    const double bottom = h - v.p_y - y / ch * v.pw_height;
    switch (corner) {
    case Corner::TopLeft: return {left, top};
    case Corner::TopRight: return {right, top};
    case Corner::BottomLeft: return {left, bottom};
    case Corner::BottomRight: return {right, bottom};
    }
    return {left, bottom};
}

QString angle_text(double degrees) {
    QString t = Module1::fixed_text(degrees, 1);
    // The zeros go in behind a minus sign: "-5.0" becomes "-005.0".
    const qsizetype sign = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    while (t.indexOf(QLatin1Char('.')) - sign < 3) t.insert(sign, QLatin1Char('0'));
    return t;
}

AngleDistance angle_and_distance(double x1, double y1, double x2, double y2) {
    const double dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
    if (dx == 0 && dy == 0) return {QStringLiteral("000.0"), QStringLiteral("0.00")};
    // dy / dx is +infinity for a vertical pair, whose arc tangent is a right
    // angle.
    const double a = std::atan(dy / dx) * 180 / Module1::pi;
    double angle;
    // Here a lies between 0 and 90 and the order of the coordinates picks the quadrant: (10, 10)
    // to (0, 0) gives 180 + 45 = "225.0".
    if (x1 <= x2)
        angle = y1 > y2 ? 360 - a : a;
    else
        angle = y2 > y1 ? 180 - a : 180 + a;
    return {angle_text(angle), Module1::fixed_text(std::sqrt(dy * dy + dx * dx), 2)};
}

QPoint pick_pixel(const QPointF& p, const QSize& size) {
    if (size.isEmpty()) return {-1, -1};
    const auto clamp = [](double v, int n) {
        if (!(v > 0)) return 0;  // NaN and negatives
        // The far edge gives v == n, one past the last pixel.
        if (v >= n) return n - 1;
        return static_cast<int>(v);
    };
    return {clamp(p.x(), size.width()), clamp(p.y(), size.height())};
}

}  // namespace vdlayout
