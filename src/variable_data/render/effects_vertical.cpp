// "Text Vertical": each line of the text written as a column, one character
// below the other, the columns one Kern apart; a column taller than the
// row's Max.Ht. is drawn smaller.

#include <cmath>

#include "shared/units.h"
#include "variable_data/render/effects_renderers.h"

namespace vd::render {

void write_var_vtext(RenderContext& context)
{
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    double leading = f.cell(6).isEmpty() ? f.number(9) : f.signed_length_cell(6);
    double max_height = f.signed_length_cell(4);
    if (max_height == 0) max_height = context.ph;
    f.set_font(f.font(EffectsFrame::Styles::FourStyle, Module1::read_number(f.field(9, u'+', 0))));

    QStringList columns;
    const QString text = f.cell(7);
    if (text.isEmpty()) {
        columns.append(f.number_text());
    } else {
        QString t = f.get_text(text, f.record());
        t = EffectsFrame::brackets(f.call_function_marked(t));
        columns = t.split(u'|');
    }

    double y0 = f.origin_y(EffectsFrame::FarEdge::SignOrMinus);
    double x = f.origin_x(EffectsFrame::FarEdge::SignOrMinus);
    const double count = static_cast<double>(columns.size());
    if (leading < 0) {
        leading = -leading;
        y0 += (count - 1) * leading;
    }
    const double block = f.absolute_length_cell(5) * (count - 1);
    const QChar first = f.align_first();
    if (first == u'C') x -= block / 2;
    else if (first == u'R') x -= block;
    const QChar last = f.align_last();
    const double kern = f.signed_length_cell(5);

    for (const QString& column : columns) {
        // The column's characters as a reader sees them: the clusters of the
        // column laid out as one line (a letter with its marks, a syllable,
        // joined letters in their joined forms), from the top in the order
        // they are read. The face does not depend on the size: the line is
        // laid out before the column's size is known.
        const pdf::TextLine laid = pdf.LayOutText(column);
        const std::vector<std::size_t> order = laid.reading_order();
        const double n = static_cast<double>(order.size());
        // A column without height to shrink (no characters, or a leading of
        // 0) keeps its size.
        const double scale = (max_height >= n * leading || n * leading == 0) ? 1.0 : max_height / (n * leading);
        f.set_font(f.font(EffectsFrame::Styles::FourStyle, f.number(9) * scale));

        pdf.SaveGraphicState();
        pdf.TranslateCoords(x, y0);
        if (last == u'C') pdf.TranslateCoords(0, (n - 1) * leading / 2);
        else if (last == u'B') pdf.TranslateCoords(0, (n - 1) * leading);
        f.apply_colours(EffectsFrame::Order::ModeFirst);
        std::mt19937_64 source = new_source(context.run);
        double offset = 0;
        for (const std::size_t c : order) {
            f.random_colours(source);
            pdf.SaveGraphicState();
            if (first == u'C') pdf.TranslateCoords(-pdf.GetClusterWidth(laid, c) / 2, offset);
            else if (first == u'R') pdf.TranslateCoords(-pdf.GetClusterWidth(laid, c), offset);
            else pdf.TranslateCoords(0, offset);
            pdf.WriteTextCluster(0, 0, laid, c);
            pdf.RestoreGraphicState();
            offset -= leading * scale;
            f.yield();
        }
        pdf.RestoreGraphicState();
        x += kern;
        f.yield();
    }
}

}  // namespace vd::render
