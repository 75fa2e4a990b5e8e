/*
 * Builds shadings from neighbouring colour stops and paints them in a separate, later step.
 * ordered_stops fixes the running order, make_axial or make_rings fills a list of handles, and
 * apply_shadings paints that list once the clipping area is set. The handle list is the only link
 * between the two stages, as nothing is kept here between calls.
 */
#include "variable_data/render/gradient.h"

#include <algorithm>
#include <cmath>

#include "platform/pdf/pdf_engine.h"

namespace vd::render {

namespace {

// Clamping comes before the cast because converting a double outside int's range is undefined. NaN
// and infinities give 0; 0.5 becomes 127.5 and then 127.
int component(double fraction)
{
    const double v = fraction * 255.0;
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::trunc(v), 0.0, 255.0));
}

bool extended(Extend e, size_t index)
{
    return e == Extend::All || (e == Extend::FirstSegment && index == 0);
}

}  // namespace

std::uint32_t shading_colour(const vd::editor::Cmyk& c)
{
    return pdf::PdfEngine::CMYK(component(c[0]), component(c[1]), component(c[2]), component(c[3]));
}

std::vector<vd::editor::GradientStop> ordered_stops(const std::vector<vd::editor::GradientStop>& stops,
                                                    bool reversed)
{
    if (!reversed || stops.empty()) return stops;
    // Read before the reversal: stops at 0, 0.3 and 1 come out at 0, 0.7 and 1.
    const double last = stops.back().position;
    std::vector<vd::editor::GradientStop> out(stops.rbegin(), stops.rend());
    for (auto& s : out) s.position = last - s.position;
    return out;
}

void make_axial(pdf::PdfEngine& pdf, const std::vector<vd::editor::GradientStop>& stops, Point start,
                Point dir, double length, Extend extend, std::vector<std::int64_t>& out,
                const std::function<void()>& yield)
{
    out.clear();
    if (stops.size() < 2) return;
    Point a = start;
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
        // Only the difference of positions counts, so stops at 0.2 and 0.7 over a length of 100
        // begin at `start` and step 50.
        const double step = (stops[k + 1].position - stops[k].position) * length;
        const Point b{a.x + step * dir.x, a.y + step * dir.y};
        const bool ext = extended(extend, k);
        out.push_back(pdf.CreateAxialShading(a.x, a.y, b.x, b.y, 1.0, shading_colour(stops[k].cmyk),
                                             shading_colour(stops[k + 1].cmyk), ext, ext));
        a = b;
        if (yield) yield();
    }
}

void make_rings(pdf::PdfEngine& pdf, const std::vector<vd::editor::GradientStop>& stops, Point centre,
                double outer_radius, double scale, Extend extend, std::vector<std::int64_t>& out,
                const std::function<void()>& yield)
{
    out.clear();
    if (stops.size() < 2) return;
    double outer = outer_radius;
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
        // Carried on unclamped; only the radii passed to the engine are cut at 0. With outer 10,
        // scale 20 and stops 0, 0.6 and 1, the rings run 10 to 0 and then 0 to 0.
        const double inner = outer - (stops[k + 1].position - stops[k].position) * scale;
        const bool ext = extended(extend, k);
        out.push_back(pdf.CreateRadialShading(centre.x, centre.y, std::max(outer, 0.0), centre.x,
                                              centre.y, std::max(inner, 0.0), 1.0,
                                              shading_colour(stops[k].cmyk),
                                              shading_colour(stops[k + 1].cmyk), ext, ext));
        outer = inner;
        if (yield) yield();
    }
}

void apply_shadings(pdf::PdfEngine& pdf, const std::vector<std::int64_t>& shadings,
                    const std::function<void()>& yield)
{
    for (std::int64_t h : shadings) {
        // A negative handle is skipped and the shadings after it are still painted.
        if (h >= 0) pdf.ApplyShading(h);
        if (yield) yield();
    }
}

}  // namespace vd::render
