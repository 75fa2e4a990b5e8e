// "Text Split": each line written twice so that it runs across the join of
// the page's side edges: its first part, up to just past the middle of its
// width, against the right edge, and the whole line against the left edge.

#include <array>
#include <vector>

#include "shared/units.h"
#include "variable_data/render/effects_renderers.h"

namespace vd::render {

namespace {

// The first `count` clusters of the laid line, from the left.
void write_characters(pdf::PdfEngine& pdf, const EffectsFrame& f, const pdf::TextLine& line, qsizetype count,
                      const std::vector<std::array<double, 4>>& fills,
                      const std::vector<std::array<double, 4>>& strokes)
{
    double x = 0;
    for (qsizetype m = 0; m < count; ++m) {
        const auto i = static_cast<std::size_t>(m);
        if (i < fills.size()) pdf.SetFillColor(fills[i]);
        if (i < strokes.size()) pdf.SetStrokeColor(strokes[i]);
        pdf.WriteTextCluster(x, 0, line, i);
        x += pdf.GetClusterWidth(line, i);
        f.yield();
    }
}

}  // namespace

void write_var_sptext(RenderContext& context)
{
    using vd::editor::ColourKind;
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    double leading = f.signed_length_cell(6);
    f.set_font(f.font(EffectsFrame::Styles::FourStyle, f.number(9)));

    const QStringList lines = f.text_lines();

    const double bleed = f.absolute_length_cell(1);
    double y = f.origin_y(EffectsFrame::FarEdge::SignOrMinus);
    if (leading < 0) {
        leading = -leading;
        y += static_cast<double>(lines.size() - 1) * leading;
    }
    const double angle = f.number(4);
    std::mt19937_64 source = new_source(context.run);
    const bool random_fill = f.fill_is(ColourKind::Random);
    const bool random_stroke = f.stroke_is(ColourKind::Random);

    for (const QString& raw : lines) {
        const QString line = EffectsFrame::brackets(f.get_text(raw, f.record()));
        const EffectsFrame::Font font = f.font(EffectsFrame::Styles::FourStyle, f.number(9));
        f.set_font(font);
        const double half = f.measure(font, line) / 2;
        f.set_font(font);
        // The line laid out as one: its clusters from the left.
        const pdf::TextLine laid = pdf.LayOutText(line);
        const qsizetype n = qsizetype(laid.clusters());

        // The left part: characters are added until their sum passes half.
        // The first step asks for the character before the first, which is
        // the empty text; the search stops at the end of the line.
        qsizetype j = 0;
        double sum = 0;
        while (!(sum > half) && j <= n) {
            if (j >= 1) sum += pdf.GetClusterWidth(laid, size_t(j - 1));
            ++j;
            f.yield();
        }
        const qsizetype left = std::min(j, n);

        pdf.SaveGraphicState();
        f.apply_colours(EffectsFrame::Order::ModeFirst);
        pdf.SaveGraphicState();
        pdf.TranslateCoords(context.pw, y);
        pdf.RotateCoords(angle, 0, 0);
        pdf.TranslateCoords(-half - bleed, 0);

        std::vector<std::array<double, 4>> fills, strokes;
        if (random_fill) {
            for (qsizetype m = 0; m < n; ++m) {
                fills.push_back(EffectsFrame::random_colour(source));
                f.yield();
            }
        }
        if (random_stroke) {
            for (qsizetype m = 0; m < n; ++m) {
                strokes.push_back(EffectsFrame::random_colour(source));
                f.yield();
            }
        }
        write_characters(pdf, f, laid, left, fills, strokes);
        pdf.RestoreGraphicState();

        pdf.TranslateCoords(0, y);
        pdf.RotateCoords(angle, 0, 0);
        pdf.TranslateCoords(bleed - half, 0);
        write_characters(pdf, f, laid, n, fills, strokes);
        pdf.RestoreGraphicState();

        y -= leading;
        f.yield();
    }
}

}  // namespace vd::render
