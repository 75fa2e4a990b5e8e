// "Text Clip": the lines of the text written in the clipping draw mode, so
// that their glyph outlines restrict what the later rows of the card draw.

#include "shared/units.h"
#include "variable_data/render/transform_renderers.h"

namespace vd::render {

void write_var_textclip(RenderContext& context)
{
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    const double x = f.origin_x(EffectsFrame::FarEdge::Sign);
    const double y0 = f.origin_y(EffectsFrame::FarEdge::Sign);
    const double angle = f.number(4);
    pdf.TranslateCoords(x, y0);
    pdf.RotateCoords(angle, 0, 0);

    const double leading = f.absolute_length_cell(6);
    f.set_font(f.font(EffectsFrame::Styles::StyleName, f.number(9)));

    QStringList lines;
    const QString text = f.cell(7);
    if (text.isEmpty()) {
        lines.append(f.number_text());
    } else {
        lines = EffectsFrame::brackets(f.call_function_marked(f.get_text(text, f.record())))
                    .split(u'|');
    }

    pdf.SetTextDrawMode(7);
    double y = 0;
    for (const QString& line : lines) {
        const double w = pdf.GetTextWidth(line);
        const QChar align = f.align_first();
        if (align == u'L') pdf.WriteText(0, y, line);
        else if (align == u'C') pdf.WriteText(-w / 2, y, line);
        else if (align == u'R') pdf.WriteText(-w, y, line);
        y -= leading;
        f.yield();
    }

    pdf.RotateCoords(-f.number(4), 0, 0);
    pdf.TranslateCoords(-x, -y0);
}

}  // namespace vd::render
