// "Text Swing": every character of a line written on its own, shifted up or
// down and turned by a whole number drawn at random within the row's limits.

#include <algorithm>
#include <cmath>

#include "shared/units.h"
#include "variable_data/render/effects_renderers.h"

namespace vd::render {

namespace {

// A swing limit: the leading number of a field cut toward zero. Limits
// beyond 2^53 (no whole number there is exact in a double) are held there,
// so that the number and its negation stay within 64 bits.
std::int64_t swing_limit(QStringView field)
{
    constexpr double kMaxLimit = 9007199254740992.0;  // 2^53
    const double v = Module1::read_number(field);
    return std::isfinite(v) ? static_cast<std::int64_t>(std::trunc(std::clamp(v, -kMaxLimit, kMaxLimit))) : 0;
}

}  // namespace

void write_var_stext(RenderContext& context)
{
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    f.set_font(f.font(EffectsFrame::Styles::FourStyle, f.number(9)));

    // The lines.
    const QStringList lines = f.text_lines();

    // One baseline for every line: the lines of a text cut by "|" are
    // written over each other.
    const double y = f.origin_y(EffectsFrame::FarEdge::SignOrMinus);
    const double max_width = f.signed_length_cell(5);

    for (const QString& raw : lines) {
        const QString line = EffectsFrame::brackets(f.get_text(raw, f.record()));

        const double x = f.origin_x(EffectsFrame::FarEdge::SignOrMinus);
        EffectsFrame::Font font = f.font(EffectsFrame::Styles::FourStyle, f.number(9));
        f.set_font(font);
        double w = f.measure(font, line);
        if (max_width > 0 && w > max_width) {
            font.size = font.size * max_width / w;
            f.set_font(font);
            w = pdf.GetTextWidth(line);
        }

        pdf.SaveGraphicState();
        pdf.TranslateCoords(x, y);
        pdf.RotateCoords(f.number(4), 0, 0);
        const QChar align = f.align_first();
        if (align == u'C') pdf.TranslateCoords(-w / 2, 0);
        else if (align == u'R') pdf.TranslateCoords(-w, 0);

        f.apply_colours(EffectsFrame::Order::ModeFirst);
        std::mt19937_64 source = new_source(context.run);
        const std::int64_t a = swing_limit(f.field(6, u',', 0));
        const std::int64_t v = swing_limit(f.field(6, u',', 1));

        // Each cluster of the line laid out as one, from left to right, with
        // the glyphs the line gives it.
        const pdf::TextLine laid = pdf.LayOutText(line);
        double advance = 0;
        for (size_t i = 0; i < laid.clusters(); ++i) {
            f.random_colours(source);
            pdf.SaveGraphicState();
            pdf.TranslateCoords(advance, 0);
            pdf.TranslateCoords(0, static_cast<double>(draw(source, -v, v)));
            pdf.RotateCoords(static_cast<double>(draw(source, -a, a)), 0, 0);
            pdf.WriteTextCluster(0, 0, laid, i);
            pdf.RestoreGraphicState();
            advance += pdf.GetClusterWidth(laid, i);
            f.yield();
        }
        pdf.RestoreGraphicState();
        f.yield();
    }
}

}  // namespace vd::render
