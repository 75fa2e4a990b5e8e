#pragma once

// What the rectangle, circle, line and tick renderers share: reading the
// cells of a field row, the placement point and the copies, the solid fill
// and stroke colours, the opacity and overprint state, the placement of a
// shape's box and the geometry of a gradient laid over that box.
//
// Everything here runs on the production thread against the run's own PDF
// object; nothing reads a window or writes a global.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "shared/colour_spec.h"
#include "variable_data/render/gradient.h"
#include "variable_data/render/render_context.h"

namespace vd::render {

// The most copies one call of a shape renderer draws; a copy count above it
// is cut to it and reported.
inline constexpr std::int64_t kMaxShapeCopies = 100000;

// ---- Text helpers -------------------------------------------------------

// Field n (from 1) of text split at sep; "" for a field that is not there.
QString field(QStringView text, QChar sep, int n);
// The number the text begins with; 0 when it begins with none.
double num(QStringView text);
// A length in the unit as points, rounded to two decimals (0 for an unknown unit).
double pts(QStringView text, QStringView unit);
// Whole, letter case ignored.
bool same(QStringView a, QStringView b);
// The label font's style number from its style name.
std::int64_t style_number(QStringView style);

// ---- Placement point and copies ----------------------------------------

struct Placement {
    double x = 0, y = 0;           // the first copy's anchor point
    std::int64_t copies = 1;
    double step_x = 0, step_y = 0;
};

// The anchor point from the Y cell and the part of the X cell before "+",
// the copies from the part after it. A copy count above kMaxShapeCopies is
// cut and reported.
Placement read_placement(RenderContext& ctx);

// The label: when the text is not empty, selects the row's font (cells 8 and
// 9), fills the text and returns its width; 0 without a text.
double label_width(RenderContext& ctx, const QString& text);

// ---- Colours and graphics state ----------------------------------------

// Sets one colour of a Color cell ("None", a spot colour of the colour
// list, "Random" or a colour value text) on the fill (stroke false) or the
// stroke side. A spot name the colour list does not hold leaves the colour
// in force and is reported.
void set_colour(RenderContext& ctx, const vd::editor::ColourPart& part, bool stroke);
// True for the item "None", letter case ignored.
bool is_none(QStringView item);

// Puts fill and stroke opacity (alphas) and overprint into a new extended
// graphics state and makes it current.
void set_opacity(RenderContext& ctx, double fill_alpha, double stroke_alpha, bool overprint);

// Where the anchor lies on a shape's box: the fractions of its width (h) and
// height (k) from its lower-left corner.
struct Anchor {
    double h = 0, k = 0;
};
// The anchor of a box painted from its lower-left corner (rectangle, line band,
// tick): "C" and "R" of the first letter, "C" and "T" of the rest of the cell;
// anything else is the left or bottom edge.
Anchor corner_anchor(QStringView align);
// The anchor of a box painted about its centre (circle): "L" and "R", "B" and
// "T"; anything else is the centre.
Anchor centre_anchor(QStringView align);

// Moves the origin to (x, y), turns it by the angle and shifts it so that
// the box from (0, 0) to (w, h) has its anchor on (x, y). With centred true
// the shape is painted about the origin (the circle) instead.
void place_box(RenderContext& ctx, double x, double y, double angle, double w, double h,
               QStringView align, bool centred);

// ---- Gradient geometry -------------------------------------------------

// A gradient laid over a w x h box turned by angle with its anchor on (x, y),
// in page coordinates.
struct GradientGeometry {
    double sx = 0, sy = 0;  // start of the axis
    double dx = 0, dy = 0;  // the axis vector (end minus start)
    double mx = 0, my = 0;  // the centre of the box
};
// along_width: the axis runs along the box's width (the directions "0" and
// "180"), otherwise along its height.
GradientGeometry gradient_geometry(double x, double y, double angle, double w, double h,
                                   Anchor anchor, bool along_width);

// The shadings of a gradient over a box of geometry g, appended to `bands`
// (emptied first): for a linear gradient, axial ones along the axis when its
// direction is "0", "90", "180" or "270" (the last two running backward) and
// none for any other direction; for a radial one, rings of ring_radius about
// the box's centre, extended as ring_extend says.
void gradient_shadings(pdf::PdfEngine& p, const vd::editor::GradientSpec& grad,
                       const GradientGeometry& g, double ring_radius, Extend ring_extend,
                       std::vector<std::int64_t>& bands, const std::function<void()>& yield);

// Reports a gradient fill that lacks some of its eleven items (the missing
// ones read as empty); once per call.
void check_gradient(RenderContext& ctx, const vd::editor::ColourSpec& colours);

// True when the fill item asks for a gradient (it begins with "Linear").
bool is_gradient(QStringView fill);

}  // namespace vd::render
