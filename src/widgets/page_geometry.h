#pragma once

// The arithmetic of the preview and measuring panel: the rendered picture's
// size, how it is fitted to the canvas, how a canvas position becomes a
// distance on the page, the texts of measured lengths and angles, and the
// pixel a colour is picked from. Three spaces meet here: picture pixels
// (the page rendered at a resolution, y down), canvas pixels (the visible
// part of the picture stretched over the canvas) and lengths in a unit.

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include "shared/pdf_helpers.h"

namespace vdlayout {

// The panel's length rule: a distance in picture pixels shown as the length
// it stands for at `resolution` dots per inch: the distance converted as if
// it were points into `unit` (rounded to two decimals), times 72 /
// resolution, written "0.00".
QString panel_length(double pixels, double resolution, QStringView unit);

// The picture size at which a page of `page` points renders at `resolution`:
// resolution / 72 × each side, cut toward zero. Empty for a resolution that
// is not above 0 or a side that comes to less than a pixel.
QSize render_size(const Module1::ShownSize& page, double resolution);

// The page area on the canvas: the picture's proportions fitted into
// cmax_w × cmax_h (by width when cmax_h is greater than H / W × cmax_w,
// else by height).
QSizeF fit_picture(double w, double h, double cmax_w, double cmax_h);

// The part of the picture the canvas shows, as the last paint left it.
struct ViewWindow {
    double p_x = 0, p_y = 0, pw_width = 0, pw_height = 0;
};
// The visible window of a w × h picture at zoom z centred on (pc_x, pc_y).
ViewWindow view_window(double w, double h, double z, double pc_x, double pc_y);

// The picture position under canvas position (x, y) of a canvas cw × ch.
QPointF picture_point(const ViewWindow& v, double x, double y, double cw, double ch);

// The origin corners of measured points, by the row of the anchor popup.
enum class Corner { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

// The distances in picture pixels of canvas position (x, y) from the
// corner's vertical edge (x) and horizontal edge (y) of a w × h picture.
QPointF corner_distances(const ViewWindow& v, double x, double y, double cw, double ch, double w,
                         double h, Corner corner);

// An angle in the pattern "000.0": one decimal and at least three digits
// before the point.
QString angle_text(double degrees);

// The angle and distance from point 1 to point 2 as the measuring shows
// them: the angle counter-clockwise from the X axis, 0 up to 360, in
// "000.0" (the arc tangent scaled with pi taken as 3.14159), the distance
// in "0.00". Two coinciding points give "000.0" and "0.00".
struct AngleDistance {
    QString angle, distance;
};
AngleDistance angle_and_distance(double x1, double y1, double x2, double y2);

// The pixel of a picture of `size` under picture position p, clamped to
// the picture. (-1, -1) for an empty picture.
QPoint pick_pixel(const QPointF& p, const QSize& size);

}  // namespace vdlayout
