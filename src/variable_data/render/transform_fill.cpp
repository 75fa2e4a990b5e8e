// "Text Fill" and "Text Repeat": the text repeated side by side over a
// width, written row above row, clipped to a rectangle ("Text Fill") or to a
// band of a number of lines ("Text Repeat").

#include <cmath>

#include "shared/helpers.h"
#include "shared/units.h"
#include "variable_data/render/transform_renderers.h"

namespace vd::render {

namespace {

// The text written as often as it takes to span the width. A text without
// width never spans it and is not repeated.
QString repeated_text(const EffectsFrame& f, const QString& text, double width)
{
    if (!(width > 0)) return QString();
    const double tw = f.pdf().GetTextWidth(text);
    if (!(tw > 0)) {
        // A text of width 0 spans the width with no number of copies; one of
        // negative width (a negative size) with none.
        // A size of 0 is reported by the caller.
        if (tw == 0 && f.pdf().GetFontSize() != 0) f.error(QStringLiteral("Text without width cannot be repeated"));
        return QString();
    }
    double n = std::ceil(width / tw);
    if (!std::isfinite(n)) return QString();
    if (n > static_cast<double>(kMaxRepeatCopies)) {
        f.error(QStringLiteral("Text repeated more than ") + QString::number(kMaxRepeatCopies) +
                QStringLiteral(" times"));
        n = static_cast<double>(kMaxRepeatCopies);
    }
    QString out;
    out.reserve(text.size() * static_cast<qsizetype>(n));
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(n); ++i) {
        out += text;
        f.yield();
    }
    return out;
}

// A count of rows or lines: whole, at least 0, at most the bound.
std::int64_t bounded_count(const EffectsFrame& f, double count)
{
    if (!std::isfinite(count) || count <= 0) return 0;
    if (count > static_cast<double>(kMaxRepeatRows)) {
        f.error(QStringLiteral("Text repeated on more than ") + QString::number(kMaxRepeatRows) +
                QStringLiteral(" lines"));
        return kMaxRepeatRows;
    }
    return static_cast<std::int64_t>(count);
}

// Saves the graphic state, moves the origin to the field origin (a leading
// "-" counts from the far edge) and turns it by the Angle cell. The caller
// restores the state.
void enter_origin(const EffectsFrame& f)
{
    pdf::PdfEngine& pdf = f.pdf();
    const double x = f.origin_x(EffectsFrame::FarEdge::Minus);
    const double y = f.origin_y(EffectsFrame::FarEdge::Minus);
    pdf.SaveGraphicState();
    pdf.TranslateCoords(x, y);
    pdf.RotateCoords(f.number(4), 0, 0);
}

// Where a box of that width starts, by the Align cell's first letter: "C"
// centred on the origin, "R" ending at it, else starting at it.
double align_left(const EffectsFrame& f, double width)
{
    const QChar first = f.align_first();
    if (first == u'C') return -width / 2;
    if (first == u'R') return -width;
    return 0;
}

}  // namespace

void write_var_textfill(RenderContext& context)
{
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    const double width = f.absolute_length_cell(5);
    const double height = f.absolute_length_cell(6);
    enter_origin(f);

    const double size = f.number(9);
    f.set_font(f.font(EffectsFrame::Styles::StyleName, size));

    QString text = f.call_function(f.cell(7));
    if (text.isEmpty()) text = QStringLiteral("[$number]");
    text = EffectsFrame::brackets(f.get_text(text, f.record()));

    const QString repeated = repeated_text(f, text, width);
    // A size below 0 gives no rows; a size of 0 no number of rows that
    // fills the height.
    if (size == 0 && height > 0)
        context.report_once(QStringLiteral("text fill size ") + QString::number(context.run.cr),
                            QStringLiteral("Size 0 cannot fill the height"));
    const std::int64_t rows = size > 0 ? bounded_count(f, std::ceil(height / size)) : 0;

    const double x0 = align_left(f, width);
    double y0 = 0;
    const QChar last = f.align_last();
    if (last == u'C') y0 = -height / 2;
    else if (last == u'T') y0 = -height;

    f.apply_colours(EffectsFrame::Order::StateFirst);
    pdf.Rectangle(x0, y0, width, height, 10);
    pdf.ClipPath(0, 10);

    std::mt19937_64 source = new_source(context.run);
    double baseline = y0;
    for (std::int64_t r = 0; r < rows; ++r) {
        f.random_colours(source);
        pdf.WriteText(x0, baseline, repeated);
        baseline += size;
        f.yield();
    }
    pdf.RestoreGraphicState();
}

void write_var_textrepeat(RenderContext& context)
{
    EffectsFrame f(context);
    pdf::PdfEngine& pdf = f.pdf();

    const double width = f.absolute_length_cell(5);
    const double count = f.number(6);
    enter_origin(f);

    const double size = Module1::read_number(f.field(9, u',', 0));
    double step = f.absolute_length(Module1::read_number(f.field(9, u',', 1)));
    if (step == 0) step = size;
    f.set_font(f.font(EffectsFrame::Styles::StyleName, size));
    if (size == 0 && width > 0)
        context.report_once(QStringLiteral("text repeat size ") + QString::number(context.run.cr),
                            QStringLiteral("Size 0 cannot repeat the text"));

    QString text = f.cell(7);
    if (text.isEmpty()) text = QStringLiteral("[$number]");
    text = EffectsFrame::brackets(f.call_function(f.get_text(text, f.record())));

    const QString repeated = repeated_text(f, text, width);
    const double x0 = align_left(f, width);

    f.apply_colours(EffectsFrame::Order::StateFirst);
    const double descent = pdf.GetDescent();
    pdf.Rectangle(x0, -descent, width, size * count, 10);
    pdf.ClipPath(0, 10);

    // Lines j = 1, 2, ... while j is not above the count.
    const std::int64_t lines = bounded_count(f, std::floor(count));
    std::mt19937_64 source = new_source(context.run);
    double baseline = 0;
    for (std::int64_t j = 0; j < lines; ++j) {
        f.random_colours(source);
        pdf.WriteText(x0, baseline, repeated);
        baseline += step;
        f.yield();
    }
    pdf.RestoreGraphicState();
}

}  // namespace vd::render
