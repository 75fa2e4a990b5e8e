#pragma once

// The gradient engine shared by every renderer that paints gradients (text,
// shapes, lines, ticks): it turns a list of colour stops and a geometry into
// shadings of the PDF object, one per pair of neighbouring stops, and paints
// them into the clipping area in force. What differs between the renderers
// is passed in: where the stops come from and in which order, the axis or
// the ring geometry, and which shadings are extended at their ends. When the
// opacity is set is the caller's business: the engine sets no state.
//
// Shadings are made in the coordinates in force when they are created and
// painted in those same coordinates whatever transform is in force when they
// are applied.

#include <cstdint>
#include <functional>
#include <vector>

#include "shared/colour_spec.h"

namespace pdf {
class PdfEngine;
}

namespace vd::render {

struct Point {
    double x = 0;
    double y = 0;
};

// Which shadings are extended beyond both their ends.
enum class Extend {
    None,          // no shading
    FirstSegment,  // only the first shading of the list
    All,           // every shading
};

// The packed CMYK colour of a shading stop: each fraction × 255, truncated
// toward zero, kept within 0 to 255.
std::uint32_t shading_colour(const vd::editor::Cmyk& c);

// The stops in the order a gradient runs: as given, or reversed with each
// position p becoming p_last - p (p_last: the position of the last stop of
// the list as given), so the last stop comes first, at 0.
std::vector<vd::editor::GradientStop> ordered_stops(const std::vector<vd::editor::GradientStop>& stops,
                                                    bool reversed);

// Axial shadings along an axis from `start` in the unit direction `dir` over
// `length`: stop k sits at start + (q_k - q_0) × length × dir. Fewer than
// two stops make none. The handles are appended to `out` (emptied first);
// `yield` runs after each shading.
void make_axial(pdf::PdfEngine& pdf, const std::vector<vd::editor::GradientStop>& stops, Point start,
                Point dir, double length, Extend extend, std::vector<std::int64_t>& out,
                const std::function<void()>& yield = {});

// Radial rings around `centre`, from the circle of `outer_radius` inward:
// each pair of stops (p1, p2) makes one ring whose inner radius is the outer
// one less (p2 - p1) × `scale`; the next ring starts where it ended. Radii
// below 0 are taken as 0.
void make_rings(pdf::PdfEngine& pdf, const std::vector<vd::editor::GradientStop>& stops, Point centre,
                double outer_radius, double scale, Extend extend, std::vector<std::int64_t>& out,
                const std::function<void()>& yield = {});

// Paints every shading of the list, first to last, into the clipping area in
// force.
void apply_shadings(pdf::PdfEngine& pdf, const std::vector<std::int64_t>& shadings,
                    const std::function<void()>& yield = {});

}  // namespace vd::render
